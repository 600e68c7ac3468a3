#include "db/Query.h"

#include <QRegularExpression>
#include <limits>

namespace db {

namespace {

// Where the row count of "Select [distinct] top n ..." is written: captured
// group 2 is n.
QRegularExpressionMatch matchTop(const QString& statement)
{
    static const QRegularExpression top(QStringLiteral(R"(^(\s*select\s+(?:distinct\s+)?top\s+)(\d+)\b)"),
                                        QRegularExpression::CaseInsensitiveOption);
    return top.match(statement);
}

// n of the statement's TOP n; -1 when it has none or n is too large to ask
// for one more row.
int topCount(const QRegularExpressionMatch& m)
{
    if (!m.hasMatch())
        return -1;
    bool ok = false;
    const int n = m.captured(2).toInt(&ok);
    return ok && n < std::numeric_limits<int>::max() ? n : -1;
}

} // namespace

Query::Query(Connection* connection, QObject* parent) : Dataset(connection, parent)
{
}

void Query::clearSql()
{
    close();
    m_lines.clear();
}

void Query::addSql(const QString& line)
{
    close();
    m_lines.append(line);
}

void Query::setSql(const QStringList& lines)
{
    close();
    m_lines = lines;
}

QString Query::statement() const
{
    return m_lines.join(u'\n');
}

void Query::setDetectRowsLeftOut(bool on)
{
    m_detectRowsLeftOut = on;
}

QString Query::selectStatement() const
{
    QString text = statement();
    if (!m_detectRowsLeftOut)
        return text;
    const QRegularExpressionMatch m = matchTop(text);
    const int n = topCount(m);
    if (n >= 0)
        text.replace(m.capturedStart(2), m.capturedLength(2), QString::number(n + 1));
    return text;
}

int Query::rowCap() const
{
    return m_detectRowsLeftOut ? topCount(matchTop(statement())) : -1;
}

} // namespace db
