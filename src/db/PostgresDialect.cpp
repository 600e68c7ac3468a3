#include "db/SqlDialect.h"

#include "db/ConnectionSettings.h"
#include "db/Odbc.h"

#include <QRegularExpression>
#include <QSqlDatabase>

namespace db {

void PostgresDialect::configure(QSqlDatabase& db, const ConnectionSettings& s) const
{
    db.setHostName(s.server);
    db.setDatabaseName(s.database);
    db.setUserName(s.user);
    db.setPassword(s.password);
    if (s.port > 0)
        db.setPort(s.port);
    const int timeout = s.loginTimeoutSeconds > 0 ? s.loginTimeoutSeconds : 15;
    db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(timeout));
}

QString PostgresDialect::quoteIdentifier(const QString& name) const
{
    QString n = name.toLower();
    n.replace(u"\""_qs, u"\"\""_qs);
    return u'"' + n + u'"';
}

QString PostgresDialect::rewrite(const QString& statement) const
{
    return rewriteTopAsLimit(statement);
}

SqlDialect::CursorReading PostgresDialect::cursorReading(const QString& name, const QString& statement,
                                                        int rows) const
{
    // QPSQL holds a whole result in memory, or, reading forward, keeps the
    // connection for itself until the last row (another statement drops the
    // rows not yet read). A cursor WITH HOLD outlives the read-only
    // transaction it is declared in: the server keeps the rows, the program
    // reads them a batch at a time, and other statements run between two
    // batches outside any transaction. Only a SELECT (or VALUES) can be
    // declared as a cursor.
    return {{beginReadOnly(), QStringLiteral("DECLARE %1 NO SCROLL CURSOR WITH HOLD FOR\n").arg(name) + statement,
             QStringLiteral("COMMIT")},
            QStringLiteral("FETCH FORWARD %1 FROM %2").arg(rows).arg(name),
            QStringLiteral("CLOSE ") + name};
}

QStringList PostgresDialect::tableListStatement() const
{
    return {QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES where not Table_name like 'sys%' "
                           "and table_schema not in ('pg_catalog', 'information_schema') "),
            QStringLiteral("Order by Table_name")};
}

QStringList PostgresDialect::columnsStatement() const
{
    // Type names as SQL Server reports them, so that the dictionary's type
    // codes come out the same as on SQL Server and SQLite.
    return {QStringLiteral("SELECT table_name AS \"Table\", column_name AS \"Champ\", ")
                + serverTypeNameSql(QStringLiteral("data_type")) + QStringLiteral(" AS \"Type\", ")
                + QStringLiteral("COALESCE(character_maximum_length, ") + lengthWhenNoneSql(QStringLiteral("data_type"))
                + QStringLiteral(") AS \"Longueur\", ordinal_position AS \"Position\", "
                                 "numeric_scale AS \"numeric_scale\""),
            QStringLiteral("FROM INFORMATION_SCHEMA.COLUMNS WHERE table_schema NOT IN ('pg_catalog', 'information_schema')"),
            QStringLiteral("Order by Ordinal_Position")};
}


namespace {

// The SQLSTATE of a statement's failure from PostgreSQL's English message,
// for a driver that does not pass the state on; empty when unknown.
QString stateOfText(const QString& text)
{
    static const struct {
        const char* pattern;
        const char* state;
    } known[] = {
        {R"(relation "[^"]*" does not exist)", "42P01"},
        {R"(syntax error at (or near|end of input))", "42601"},
        {R"(column "[^"]*" (of relation "[^"]*" )?does not exist)", "42703"},
        {R"((function|operator) .* does not exist)", "42883"},
        {R"(in a read-only transaction)", "25006"},
        {R"(could not obtain lock)", "55P03"},
        {R"(deadlock detected)", "40P01"},
        {R"(password authentication failed)", "28P01"},
    };
    for (const auto& k : known) {
        const QRegularExpression re(QString::fromLatin1(k.pattern), QRegularExpression::CaseInsensitiveOption);
        if (re.match(text).hasMatch())
            return QString::fromLatin1(k.state);
    }
    return {};
}

} // namespace

void PostgresOdbcDialect::configure(QSqlDatabase& db, const ConnectionSettings& settings) const
{
    odbc::configure(db, settings);
}

void PostgresOdbcDialect::describeColumn(const QSqlDatabase& db, const QSqlField& column, FieldDef& def) const
{
    PostgresDialect::describeColumn(db, column, def);
    odbc::describeColumn(column, def);
}

DbErrorFacts PostgresOdbcDialect::classifyError(const QString& nativeCode, const QString& text) const
{
    if (const DbErrorFacts driver = odbc::classifyDriverError(text); driver.kind != DbErrorKind::Other)
        return driver;
    return PostgresDialect::classifyError(nativeCode, text);
}

QString PostgresOdbcDialect::serverText(const QString& text) const
{
    // psqlODBC ends the server's message with ";" and a line of its own.
    static const QRegularExpression wrapped(QStringLiteral(R"(;?\s*Error while executing the query\s*$)"));
    QString t = text;
    t.remove(wrapped);
    return t.trimmed();
}

DbErrorFacts PostgresDialect::classifyError(const QString& nativeCode, const QString& text) const
{
    // The SQLSTATE of a failed statement; the libpq text of a failed
    // connection, which has no SQLSTATE. Through ODBC the native code is the
    // driver's own number: the state then comes from the server's text.
    static const QRegularExpression sqlState(QStringLiteral(R"(^[0-9A-Z]{5}$)"));
    QString state = nativeCode.trimmed().toUpper();
    if (!sqlState.match(state).hasMatch())
        state = stateOfText(text);
    auto has = [&](const char* part) { return text.contains(QLatin1String(part), Qt::CaseInsensitive); };
    static const QRegularExpression named(QStringLiteral(R"((?:relation|database)\s+"([^"]*)\"\s+does not exist)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString subject = named.match(text).captured(1);
    if (state == u"42P01")
        return {DbErrorKind::MissingTable, subject.section(u'.', -1)};
    if (state == u"42601" || state == u"42703" || state == u"42883" || state == u"42P10")
        return {DbErrorKind::SyntaxError, {}};
    if (state == u"25006")
        return {DbErrorKind::WriteRefused, {}};
    if (state == u"55P03" || state == u"40P01" || state == u"55006")
        return {DbErrorKind::Locked, {}};
    if (state == u"3D000" || (has("database \"") && has("does not exist")))
        return {DbErrorKind::UnknownDatabase, subject};
    if (state == u"28P01" || state == u"28000" || has("password authentication failed")
        || has("no password supplied") || (has("role \"") && has("does not exist")))
        return {DbErrorKind::LoginFailed, {}};
    if (state.startsWith(u"08") || has("connection refused") || has("could not connect")
        || has("could not translate host name") || has("timeout expired"))
        return {DbErrorKind::ConnectionRefused, {}};
    return {};
}

} // namespace db
