#pragma once
#include "db/ErrorTranslator.h"

#include <QSqlDriver>
#include <QString>
#include <memory>

class QSqlDatabase;
class QSqlField;

namespace db {

struct ConnectionSettings;
struct FieldDef;
class SqlDialect;

// What a connection through Qt's QODBC driver needs whatever the database
// behind the ODBC driver: the connection string, the column types that ODBC
// reports, and the dialect of the database the driver says it reaches.
namespace odbc {

// The ODBC drivers whose connection string differs.
enum class DriverKind {
    FreeTds,      // SQL Server through FreeTDS (the default)
    PostgreSql,   // PostgreSQL's own driver, psqlODBC
    Other,        // any other, e.g. Microsoft's "ODBC Driver 18 for SQL Server"
};
DriverKind driverKind(const QString& odbcDriver);

// A DSN-less connection string for the settings' ODBC driver.
QString connectionString(const ConnectionSettings& settings);
// Sets the connection string and the login time-out on `db` (QODBC).
void configure(QSqlDatabase& db, const ConnectionSettings& settings);

// Corrects what QODBC makes of an ODBC column type: a bit column comes as an
// unsigned integer, and is a boolean.
void describeColumn(const QSqlField& column, FieldDef& def);

// A failure of the ODBC driver manager itself (a driver not installed),
// whatever the database; DbErrorKind::Other when the text is not one.
DbErrorFacts classifyDriverError(const QString& text);

// The dialect used until the connection opens (its connection string and
// the texts of a failed open): from the ODBC driver's name, SQL Server's
// unless it is PostgreSQL's own driver.
std::unique_ptr<SqlDialect> dialectBeforeOpen(const ConnectionSettings& settings);
// The dialect of the database that an open QODBC connection reaches, from
// the DBMS the ODBC driver reports; nullptr for a database Tabulon does not
// speak to.
std::unique_ptr<SqlDialect> dialectFor(QSqlDriver::DbmsType dbms);
// The French error for such a database.
QString unknownDbmsMessage();

} // namespace odbc
} // namespace db
