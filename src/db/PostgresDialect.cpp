#include "db/SqlDialect.h"

#include "db/ConnectionSettings.h"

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


DbErrorFacts PostgresDialect::classifyError(const QString& nativeCode, const QString& text) const
{
    // The SQLSTATE of a failed statement; the libpq text of a failed
    // connection, which has no SQLSTATE.
    const QString state = nativeCode.trimmed().toUpper();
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
