#include "db/SqlDialect.h"

#include "db/ConnectionSettings.h"

#include <QSqlDatabase>

namespace db {

namespace {
// An ODBC attribute value, in braces when it holds a character that would
// end or confuse the attribute.
QString odbcValue(const QString& value)
{
    if (!value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') && !value.contains(u'=')
        && value.trimmed() == value)
        return value;
    QString v = value;
    v.replace(u"}"_qs, u"}}"_qs);
    return u'{' + v + u'}';
}
} // namespace

QString SqlServerDialect::connectionString(const ConnectionSettings& s)
{
    const int port = s.port > 0 ? s.port : 1433;
    return QStringLiteral("DRIVER={FreeTDS};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5;TDS_Version=7.4")
        .arg(odbcValue(s.server))
        .arg(port)
        .arg(odbcValue(s.database), odbcValue(s.user), odbcValue(s.password));
}

void SqlServerDialect::configure(QSqlDatabase& db, const ConnectionSettings& settings) const
{
    db.setDatabaseName(connectionString(settings));
    const int timeout = settings.loginTimeoutSeconds > 0 ? settings.loginTimeoutSeconds : 15;
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(timeout));
}

QString SqlServerDialect::quoteIdentifier(const QString& name) const
{
    QString n = name;
    n.replace(u"]"_qs, u"]]"_qs);
    return u'[' + n + u']';
}

QStringList SqlServerDialect::columnsStatement() const
{
    return SqlDialect::columnsStatement();
}

QString SqlServerDialect::insertReturningId(const QString& table, const QStringList& columns,
                                            const QString& idColumn) const
{
    const QString output = QStringLiteral(" OUTPUT INSERTED.") + quoteIdentifier(idColumn);
    if (columns.isEmpty())
        return QStringLiteral("INSERT INTO ") + quoteIdentifier(table) + output + QStringLiteral(" DEFAULT VALUES");
    return QStringLiteral("INSERT INTO ") + quoteIdentifier(table) + u' ' + columnsAndMarks(columns, output);
}

} // namespace db
