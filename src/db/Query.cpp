#include "db/Query.h"

namespace db {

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

QString Query::selectStatement() const
{
    return statement();
}

} // namespace db
