/*
 * Specialises the dialect for SQL Server reached through ODBC. Connection setup, the connection
 * string and part of the column description and error classification go through the odbc helpers,
 * and the rest is SQL Server's own: bracket quoting, an OUTPUT INSERTED clause for generated IDs,
 * error numbers and message texts, and an explicit null test. Read-only statements are refused
 * when they hold several statements or any listed writing keyword.
 */
#include "db/SqlDialect.h"

#include "db/ConnectionSettings.h"
#include "db/DbError.h"
#include "db/Odbc.h"
#include "db/StatementGuard.h"

#include <QRegularExpression>
#include <QSqlDatabase>

namespace db {


QString SqlServerDialect::connectionString(const ConnectionSettings& s)
{
    return odbc::connectionString(s);
}

void SqlServerDialect::configure(QSqlDatabase& db, const ConnectionSettings& settings) const
{
    odbc::configure(db, settings);
}

void SqlServerDialect::describeColumn(const QSqlDatabase& db, const QSqlField& column, FieldDef& def) const
{
    // The base description runs first, so the ODBC step sees, and can override, the generic type
    // and size.
    SqlDialect::describeColumn(db, column, def);
    odbc::describeColumn(column, def);
}

QString SqlServerDialect::quoteIdentifier(const QString& name) const
{
    QString n = name;
    // A closing bracket is doubled so the name cannot end the quoting early: "a]b" becomes
    // "[a]]b]".
    n.replace(u"]"_qs, u"]]"_qs);
    return u'[' + n + u']';
}

QStringList SqlServerDialect::columnsStatement() const
{
    // Delegates to the base statement unchanged.
    return SqlDialect::columnsStatement();
}

QString SqlServerDialect::insertReturningId(const QString& table, const QStringList& columns,
                                            const QString& idColumn) const
{
    // OUTPUT has to sit before VALUES or DEFAULT VALUES, so it is passed to columnsAndMarks as
    // `between`, giving "INSERT INTO [t] ([a]) OUTPUT INSERTED.[id] VALUES (?)".
    const QString output = QStringLiteral(" OUTPUT INSERTED.") + quoteIdentifier(idColumn);
    if (columns.isEmpty())
        return QStringLiteral("INSERT INTO ") + quoteIdentifier(table) + output + QStringLiteral(" DEFAULT VALUES");
    return QStringLiteral("INSERT INTO ") + quoteIdentifier(table) + u' ' + columnsAndMarks(columns, output);
}


DbErrorFacts SqlServerDialect::classifyError(const QString& nativeCode, const QString& text) const
{
    // The driver-level classification comes first; only a result of kind Other goes on to the
    // server's own numbers and texts.
    if (const DbErrorFacts driver = odbc::classifyDriverError(text); driver.kind != DbErrorKind::Other)
        return driver;
    // SQL Server's error numbers (FreeTDS's own for a server it cannot reach).
    static const QRegularExpression number(QStringLiteral(R"(\d+)"));
    // Takes the first run of digits in the native code; with no digits the capture is empty and
    // gives 0, so only the text tests can then match.
    const int code = number.match(nativeCode).captured(0).toInt();
    auto has = [&](const char* part) { return text.contains(QLatin1String(part), Qt::CaseInsensitive); };
    // Keeps the last dotted part of the name, so "Invalid object name 'dbo.Clients'" reports
    // "Clients".
    static const QRegularExpression objectName(QStringLiteral(R"(Invalid object name '(?:[^']*\.)?([^'.]+)')"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression databaseName(QStringLiteral(R"re(Cannot open database "([^"]+)")re"),
                                                 QRegularExpression::CaseInsensitiveOption);
    // The tests run in order and the first match wins; each one accepts either the number or the
    // message text.
    if (code == 208 || has("Invalid object name"))
        return {DbErrorKind::MissingTable, objectName.match(text).captured(1)};
    if (code == 102 || code == 156 || code == 170 || code == 207 || has("Incorrect syntax near")
        || has("Invalid column name"))
        return {DbErrorKind::SyntaxError, {}};
    if (code == 4060 || has("Cannot open database"))
        return {DbErrorKind::UnknownDatabase, databaseName.match(text).captured(1)};
    if (code == 18456 || has("Login failed"))
        return {DbErrorKind::LoginFailed, {}};
    if (code == 20009 || code == 20012 || has("Adaptive Server is unavailable") || has("Unable to connect"))
        return {DbErrorKind::ConnectionRefused, {}};
    // These two are recognised by number only, with no text test.
    if (code == 1205 || code == 1222)
        return {DbErrorKind::Locked, {}};
    if (code == 3906 || has("database is read-only"))
        return {DbErrorKind::ReadOnly, {}};
    return {};
}

void SqlServerDialect::checkReadOnlyStatement(const QString& statement) const
{
    // The multiple-statement refusal runs before the keyword test, so a batch is reported as such
    // even when it also holds a writing word.
    const SqlScan scan = scanSql(statement);
    if (scan.multiple)
        throw DbError(ErrorTranslator::multipleStatements());
    // QStringList::contains compares exactly and case-sensitively, so a word from scan.words
    // matches only in this upper-case spelling.
    static const QStringList writing = {
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("MERGE"),
        QStringLiteral("TRUNCATE"), QStringLiteral("DROP"), QStringLiteral("CREATE"), QStringLiteral("ALTER"),
        QStringLiteral("EXEC"), QStringLiteral("EXECUTE"), QStringLiteral("INTO"), QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"), QStringLiteral("DENY"), QStringLiteral("BACKUP"), QStringLiteral("RESTORE"),
        QStringLiteral("SHUTDOWN"), QStringLiteral("KILL"), QStringLiteral("DBCC"), QStringLiteral("BULK"),
        QStringLiteral("OPENROWSET"), QStringLiteral("OPENQUERY"), QStringLiteral("OPENDATASOURCE"),
        QStringLiteral("WRITETEXT"), QStringLiteral("UPDATETEXT"), QStringLiteral("RECONFIGURE"),
        QStringLiteral("DISABLE"), QStringLiteral("ENABLE"), QStringLiteral("USE"), QStringLiteral("SET"),
        QStringLiteral("BEGIN"), QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"), QStringLiteral("WAITFOR"),
    };
    // The first listed word found throws, and the error names that word.
    for (const QString& word : scan.words)
        if (writing.contains(word))
            throw DbError(ErrorTranslator::writingStatement(word));
}

QString SqlServerDialect::sameValueCondition(const QString& column, bool readIsNull) const
{
    // For a null read value the condition is "col IS NULL" with no marker, so nothing is bound for
    // it; otherwise it is "col = ?".
    return readIsNull ? column + QStringLiteral(" IS NULL") : column + QStringLiteral(" = ?");
}

} // namespace db
