#pragma once
#include <QString>
#include <QStringList>

class QSqlDatabase;
class QSqlQuery;

namespace db {

class SqlDialect;
struct ErrorContext;

// The words of an SQL text outside its strings, quoted names and comments,
// and whether a second statement follows a ";".
struct SqlScan {
    bool multiple = false;
    QStringList words;   // upper-cased, in order
};
SqlScan scanSql(const QString& sql);

// Runs a dataset's statement on `query`. A read-only statement (a report's
// data, built from the user's FROM and WHERE) is first checked by the
// dialect, which refuses more than one statement or a writing one, then run
// in a read-only transaction where the database has one. Throws DbError in
// French (see ErrorTranslator).
class StatementGuard {
public:
    // `query` is a query on `db`.
    static void exec(QSqlQuery& query, const QSqlDatabase& db, const SqlDialect& dialect,
                     const QString& statement, bool readOnly, const ErrorContext& context);
    // The same check for a read-only statement read through a server-side
    // cursor, then the dialect's statements that declare it (`open` of
    // SqlDialect::cursorReading()); after a failure the read-only
    // transaction is ended.
    static void declareCursor(const QSqlDatabase& db, const SqlDialect& dialect, const QString& statement,
                              const QStringList& open, const ErrorContext& context);
};

} // namespace db
