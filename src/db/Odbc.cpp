#include "db/Odbc.h"

#include "db/ConnectionSettings.h"
#include "db/FieldType.h"
#include "db/SqlDialect.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlField>

namespace db::odbc {

namespace {

// ODBC's type code of a bit column (SQL_BIT in sql.h).
constexpr int SqlBit = -7;

// An ODBC attribute value, in braces when it holds a character that would
// end or confuse the attribute.
QString attributeValue(const QString& value)
{
    if (!value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') && !value.contains(u'=')
        && value.trimmed() == value)
        return value;
    QString v = value;
    v.replace(u"}"_qs, u"}}"_qs);
    return u'{' + v + u'}';
}

QString driverName(const ConnectionSettings& s)
{
    return s.odbcDriver.trimmed().isEmpty() ? QStringLiteral("FreeTDS") : s.odbcDriver.trimmed();
}

} // namespace

DriverKind driverKind(const QString& odbcDriver)
{
    const QString d = odbcDriver.trimmed();
    if (d.isEmpty() || d.contains(u"FreeTDS", Qt::CaseInsensitive) || d.contains(u"tdsodbc", Qt::CaseInsensitive))
        return DriverKind::FreeTds;
    if (d.contains(u"PostgreSQL", Qt::CaseInsensitive) || d.contains(u"psqlodbc", Qt::CaseInsensitive))
        return DriverKind::PostgreSql;
    return DriverKind::Other;
}

QString connectionString(const ConnectionSettings& s)
{
    const QString driver = QStringLiteral("DRIVER=") + u'{' + QString(driverName(s)).replace(u"}"_qs, u"}}"_qs) + u'}';
    const QString login = QStringLiteral("DATABASE=%1;UID=%2;PWD=%3")
                              .arg(attributeValue(s.database), attributeValue(s.user), attributeValue(s.password));
    switch (driverKind(s.odbcDriver)) {
    case DriverKind::FreeTds:
        return driver
               + QStringLiteral(";SERVER=%1;PORT=%2;")
                     .arg(attributeValue(s.server), QString::number(s.port > 0 ? s.port : 1433))
               + login + QStringLiteral(";TDS_Version=7.4");
    case DriverKind::PostgreSql: {
        // psqlODBC by default reports a boolean as a text of 5 characters,
        // a varchar without length as 255 characters and a text column as
        // 8190: the dataset would take them for texts and cut what it
        // writes there. Booleans as ODBC bits (as SQL Server's bit) and no
        // invented sizes give the columns as PostgreSQL declares them.
        QString text = driver + QStringLiteral(";SERVER=%1;").arg(attributeValue(s.server));
        if (s.port > 0)
            text += QStringLiteral("PORT=%1;").arg(s.port);
        return text + login + QStringLiteral(";BoolsAsChar=0;MaxVarcharSize=0;MaxLongVarcharSize=0");
    }
    case DriverKind::Other:
        break;
    }
    // Microsoft's drivers take the port after the host, separated by a comma.
    const QString server = s.port > 0 ? s.server + u',' + QString::number(s.port) : s.server;
    return driver + QStringLiteral(";SERVER=%1;").arg(attributeValue(server)) + login;
}

void configure(QSqlDatabase& db, const ConnectionSettings& settings)
{
    db.setDatabaseName(connectionString(settings));
    const int timeout = settings.loginTimeoutSeconds > 0 ? settings.loginTimeoutSeconds : 15;
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(timeout));
}

void describeColumn(const QSqlField& column, FieldDef& def)
{
    if (column.typeID() == SqlBit) {
        def.type = FieldType::Boolean;
        def.size = 0;
    }
}

DbErrorFacts classifyDriverError(const QString& text)
{
    // unixODBC: "Can't open lib 'X' : file not found"; Windows' driver
    // manager: "Data source name not found and no default driver specified".
    static const QRegularExpression library(QStringLiteral(R"(Can't open lib '([^']*)')"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (const auto m = library.match(text); m.hasMatch())
        return {DbErrorKind::DriverMissing, m.captured(1)};
    if (text.contains(u"Data source name not found", Qt::CaseInsensitive))
        return {DbErrorKind::DriverMissing, {}};
    return {};
}

std::unique_ptr<SqlDialect> dialectBeforeOpen(const ConnectionSettings& settings)
{
    if (driverKind(settings.odbcDriver) == DriverKind::PostgreSql)
        return std::make_unique<PostgresOdbcDialect>();
    return std::make_unique<SqlServerDialect>();
}

std::unique_ptr<SqlDialect> dialectFor(QSqlDriver::DbmsType dbms)
{
    switch (dbms) {
    case QSqlDriver::MSSqlServer:
        return std::make_unique<SqlServerDialect>();
    case QSqlDriver::PostgreSQL:
        return std::make_unique<PostgresOdbcDialect>();
    default:
        return nullptr;
    }
}

QString unknownDbmsMessage()
{
    return QStringLiteral("La base de données atteinte par le pilote ODBC n'est ni SQL Server ni PostgreSQL : Tabulon "
                          "ne sait pas lui parler. Choisissez un pilote ODBC qui mène à SQL Server ou à PostgreSQL.");
}

} // namespace db::odbc
