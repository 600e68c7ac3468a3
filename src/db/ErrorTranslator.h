#pragma once
#include "db/DbError.h"

#include <QString>

class QSqlError;

namespace db {

class SqlDialect;

// The common failures a database reports, told apart by each dialect from
// its native codes and texts (SqlDialect::classifyError).
enum class DbErrorKind {
    Other,               // shown as the server gave it
    CannotOpen,          // the file or the database cannot be opened
    NotADatabase,        // the file is not a database of this kind
    MissingTable,        // subject: the table's name
    Locked,              // busy or locked by another user
    ReadOnly,            // a write on a database opened read-only
    WriteRefused,        // a write inside a read-only statement (a report's query)
    ConnectionRefused,   // nothing answers at the server's address
    UnknownDatabase,     // subject: the database's name
    LoginFailed,         // wrong user or password
    SyntaxError,         // bad SQL text, unknown column
    MultipleStatements,  // more than one statement where one is run
    DriverMissing,       // the ODBC driver is not installed; subject: its name
};

struct DbErrorFacts {
    DbErrorKind kind = DbErrorKind::Other;
    QString subject;     // the table or database named by the server, if any
};

// Where the failing statement came from, so that the message can say what to
// correct.
struct ErrorContext {
    enum class Site { Open, Statement, UserStatement };
    Site site = Site::Statement;
    QString server;      // as given in the connection settings
    QString database;
    QString userText;    // UserStatement: the statement as written, before the dialect rewrote it
};

// French messages for database failures: a first line that says what went
// wrong and what to do, then the server's own text on a second line. Kinds
// the dialect does not recognise keep the server's text alone.
class ErrorTranslator {
public:
    static DbError translate(const SqlDialect& dialect, const QSqlError& error, const ErrorContext& context);
    static QString message(const DbErrorFacts& facts, const ErrorContext& context, const QString& serverText,
                           const QString& creationScript);
    // The refusal of a statement that holds more than one (checked before it
    // is sent), and of one that would write (SQL Server's keywords).
    static QString multipleStatements();
    static QString writingStatement(const QString& word);
};

} // namespace db
