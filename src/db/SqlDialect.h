#pragma once
#include "db/ErrorTranslator.h"
#include "db/FieldType.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class QSqlDatabase;
class QSqlField;
class QSqlRecord;

namespace db {

struct ConnectionSettings;

// A column-list statement (line by line) and the views it leaves out.
struct ColumnList {
    QStringList statement;
    QStringList leftOutViews;
};

// One declared SQL type as SQL Server names it in INFORMATION_SCHEMA.COLUMNS.
// SQLite and PostgreSQL report their columns under these names, so that one
// declared type gives the same dictionary entry on every database.
struct ServerTypeName {
    const char* declared;   // lower case, without "(...)": "character varying"
    const char* server;     // SQL Server's DATA_TYPE: "varchar"
    bool character;         // a character type: its "(n)" is the length
    int lengthWhenNone;     // length of a character type declared without "(n)"; 0 none
};
const std::vector<ServerTypeName>& serverTypeNames();
// SQL: "CASE <expr> WHEN 'character varying' THEN 'varchar' ... ELSE <expr> END".
QString serverTypeNameSql(const QString& expr);
// SQL: the length of a character type declared without one, from its
// declared name <expr> ("CASE <expr> WHEN 'char' THEN 1 ... ELSE NULL END").
QString lengthWhenNoneSql(const QString& expr);
// SQL: the declared names of the character types, quoted, comma-separated.
QString characterTypesSql();

// Everything in our SQL that differs from one database to another. Callers
// never write a database-specific statement themselves.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    virtual QString name() const = 0;

    // Prepares `db` (driver already chosen) from the settings: database name,
    // host, port, options. Called before QSqlDatabase::open().
    virtual void configure(QSqlDatabase& db, const ConnectionSettings& settings) const = 0;
    // Checks made before opening (SQLite: the database file must exist).
    // Throws DbError.
    virtual void checkBeforeOpen(const ConnectionSettings& settings) const;
    // Statements run right after a successful open, in order.
    virtual QStringList afterOpenStatements(const ConnectionSettings&) const { return {}; }
    // Settings read from the open database and applied to this connection
    // only (never to the database itself). Throws DbError.
    virtual void tuneConnection(QSqlDatabase&) const {}
    // The file that holds the database, when it is a file of this machine
    // (SQLite); its journal files are that name followed by journalSuffixes().
    virtual QString databaseFile(const ConnectionSettings&) const { return {}; }
    virtual QStringList journalSuffixes() const { return {}; }

    // A table or column name quoted for this database.
    virtual QString quoteIdentifier(const QString& name) const = 0;

    // ---- errors
    // The kind of a failure from the server's native code and its texts
    // (database text and driver text, one per line).
    virtual DbErrorFacts classifyError(const QString& nativeCode, const QString& text) const;
    // The server's message as the user should read it, without what the
    // driver wraps around it.
    virtual QString serverText(const QString& text) const { return text; }
    // The script (in the source tree) that creates Tabulon's tables.
    virtual QString creationScript() const = 0;

    // ---- read-only statements (a report's data)
    // Throws DbError (French) when `statement` is not a single statement, or
    // could change data where the database runs several without a separator.
    virtual void checkReadOnlyStatement(const QString& statement) const;
    // Opens and ends the read-only transaction the statement runs in; empty
    // when the database has none (the single statement is a SELECT).
    virtual QString beginReadOnly() const { return {}; }
    virtual QString endReadOnly() const { return {}; }
    // Reading a read-only statement through a server-side cursor, `rows` at
    // a time, where the driver would otherwise hold the whole result:
    // `open` declares the cursor `name` inside the read-only transaction
    // (the cursor outlives it; the last statement ends the transaction, also
    // when it fails), `fetch` reads its next rows, `close` drops it. `open`
    // is empty where the driver reads rows as they come.
    struct CursorReading {
        QStringList open;
        QString fetch;
        QString close;
    };
    virtual CursorReading cursorReading(const QString&, const QString&, int) const { return {}; }

    // The statement as this database understands it: "SELECT TOP n ..."
    // becomes "SELECT ... LIMIT n" where TOP is not known.
    virtual QString rewrite(const QString& statement) const { return statement; }
    // A report's statement over `fromText` ("Select * From ...") in a form
    // that reads no row, for its column names: by default the report's own
    // "Select top 0 * " line, rewritten for this database.
    virtual QString noRowsSelect(const QString& fromText) const;

    // The table-list statement of the connection step, line by line: tables
    // and views in every user schema whose name is not like 'sys%', ordered
    // by name; one result column TABLE_NAME.
    virtual QStringList tableListStatement() const;

    // The column-list statement of the dictionary synchronisation, line by
    // line: result columns Table, Champ, Type (SQL Server type names),
    // Longueur, Position, numeric_scale, ordered by ordinal position.
    virtual QStringList columnsStatement() const = 0;
    // The column list to run now on `db`: columnsStatement(), less the views
    // whose columns the database cannot list at the moment (SQLite: a view
    // reading a table or column that was dropped makes the whole list fail),
    // which are named in leftOutViews. Throws DbError when the database
    // cannot be asked.
    virtual ColumnList columnList(const QSqlDatabase& db) const;

    // Type and declared text width (characters) of a result column, from
    // what the driver reports and, where the driver hides it (SQLite), from
    // the declared type of the column in its table.
    virtual void describeColumn(const QSqlDatabase& db, const QSqlField& column, FieldDef& def) const;
    // The same for every column of a result (one look-up per table where
    // declared types are read from the schema).
    virtual void describeColumns(const QSqlDatabase& db, const QSqlRecord& record, std::vector<FieldDef>& defs) const;

    // INSERT that gives back the generated ID as the single value of a
    // single row. `columns` are quoted here; values are positional '?'.
    // By default the standard "RETURNING" clause (SQLite, PostgreSQL).
    virtual QString insertReturningId(const QString& table, const QStringList& columns,
                                      const QString& idColumn) const;

    // The condition of an update that a column (quoted) still holds the
    // value it was read with, nulls equal to each other: one '?' marker for
    // that value, or none when this database tests a null without it
    // (`readIsNull`). By default SQLite's null-safe "IS".
    virtual QString sameValueCondition(const QString& column, bool readIsNull) const;

    // "(a, b) VALUES (?, ?)" with the columns quoted; "" for no column.
    QString columnsAndMarks(const QStringList& columns, const QString& between = {}) const;

    // The value bound for a column of type `type` (SQLite keeps dates as
    // text 'yyyy-MM-dd hh:mm:ss').
    virtual QVariant toDatabase(const QVariant& value, FieldType type) const;
    // True when the driver may give the values of a numeric column as text
    // (ODBC gives a real as text): they are read as numbers, so that rows
    // sort and compare by value.
    virtual bool numbersMayComeAsText() const { return false; }
    // The value read for a column of declared type `type`.
    virtual QVariant fromDatabase(const QVariant& value, FieldType type) const;
    // The field type of a result column from Qt's type, or from a declared
    // SQL type name ("varchar(20)", "double precision"...) when known.
    static FieldType fieldTypeOf(int qtMetaTypeId, const QString& declaredType = {});
    // The width in "varchar(20)" (20), or 0.
    static int declaredWidth(const QString& declaredType);

    // One dialect per Qt Sql driver name; nullptr for an unknown driver.
    static std::unique_ptr<SqlDialect> forDriver(const QString& driver);
};

class SqliteDialect : public SqlDialect {
public:
    QString name() const override { return QStringLiteral("SQLite"); }
    void configure(QSqlDatabase& db, const ConnectionSettings& settings) const override;
    void checkBeforeOpen(const ConnectionSettings& settings) const override;
    QStringList afterOpenStatements(const ConnectionSettings& settings) const override;
    void tuneConnection(QSqlDatabase& db) const override;
    QString databaseFile(const ConnectionSettings& settings) const override;
    QStringList journalSuffixes() const override;
    QString quoteIdentifier(const QString& name) const override;
    DbErrorFacts classifyError(const QString& nativeCode, const QString& text) const override;
    QString creationScript() const override { return QStringLiteral("sql/sqlite/tables.sql"); }
    QString rewrite(const QString& statement) const override;
    QStringList tableListStatement() const override;
    QStringList columnsStatement() const override;
    ColumnList columnList(const QSqlDatabase& db) const override;
    void describeColumns(const QSqlDatabase& db, const QSqlRecord& record, std::vector<FieldDef>& defs) const override;
    QVariant toDatabase(const QVariant& value, FieldType type) const override;
    QVariant fromDatabase(const QVariant& value, FieldType type) const override;

    // The database file of the settings: server folder + "/" + database.
    static QString databasePath(const ConnectionSettings& settings);
    // True when the database is opened read-only: asked by the settings, or
    // a file or folder this process may not write (access(W_OK), which also
    // holds for root on an immutable file or a read-only mount).
    static bool opensReadOnly(const ConnectionSettings& settings);
    // The schema name of the user's database on a read-only connection. The
    // connection's own main database is then an empty one in memory, so
    // that the INFORMATION_SCHEMA views can still be created.
    static QString readOnlySchema() { return QStringLiteral("base"); }
};

class SqlServerDialect : public SqlDialect {
public:
    QString name() const override { return QStringLiteral("SQL Server"); }
    void configure(QSqlDatabase& db, const ConnectionSettings& settings) const override;
    QString quoteIdentifier(const QString& name) const override;
    DbErrorFacts classifyError(const QString& nativeCode, const QString& text) const override;
    QString creationScript() const override { return QStringLiteral("sql/sqlserver/tables.sql"); }
    // T-SQL runs statements written one after the other without ";": a
    // writing keyword anywhere outside strings and quoted names is refused.
    void checkReadOnlyStatement(const QString& statement) const override;
    QStringList columnsStatement() const override;
    QString insertReturningId(const QString& table, const QStringList& columns,
                              const QString& idColumn) const override;
    // T-SQL has no null-safe comparison: an explicit null test.
    QString sameValueCondition(const QString& column, bool readIsNull) const override;
    // ODBC's column types (a bit column is a boolean).
    void describeColumn(const QSqlDatabase& db, const QSqlField& column, FieldDef& def) const override;
    bool numbersMayComeAsText() const override { return true; }

    // The ODBC connection string for the settings' ODBC driver (FreeTDS,
    // port 1433, by default).
    static QString connectionString(const ConnectionSettings& settings);
};

class PostgresDialect : public SqlDialect {
public:
    QString name() const override { return QStringLiteral("PostgreSQL"); }
    void configure(QSqlDatabase& db, const ConnectionSettings& settings) const override;
    // Our tables are created with unquoted names, which PostgreSQL folds to
    // lower case: the lower-cased name is quoted.
    QString quoteIdentifier(const QString& name) const override;
    DbErrorFacts classifyError(const QString& nativeCode, const QString& text) const override;
    QString creationScript() const override { return QStringLiteral("sql/postgresql/tables.sql"); }
    QString beginReadOnly() const override { return QStringLiteral("START TRANSACTION READ ONLY"); }
    QString endReadOnly() const override { return QStringLiteral("ROLLBACK"); }
    CursorReading cursorReading(const QString& name, const QString& statement, int rows) const override;
    QString sameValueCondition(const QString& column, bool) const override
    {
        return column + QStringLiteral(" IS NOT DISTINCT FROM ?");
    }
    QString rewrite(const QString& statement) const override;
    QStringList tableListStatement() const override;
    QStringList columnsStatement() const override;
};

// PostgreSQL reached through an ODBC driver (psqlODBC): PostgreSQL's SQL,
// with ODBC's connection string and column types. Its errors carry no
// SQLSTATE, so they are told apart by their texts.
class PostgresOdbcDialect : public PostgresDialect {
public:
    QString name() const override { return QStringLiteral("PostgreSQL (ODBC)"); }
    void configure(QSqlDatabase& db, const ConnectionSettings& settings) const override;
    void describeColumn(const QSqlDatabase& db, const QSqlField& column, FieldDef& def) const override;
    bool numbersMayComeAsText() const override { return true; }
    DbErrorFacts classifyError(const QString& nativeCode, const QString& text) const override;
    QString serverText(const QString& text) const override;
};

// "SELECT TOP n rest" -> "SELECT rest LIMIT n" (also "select distinct top n").
// Statements without TOP are returned unchanged.
QString rewriteTopAsLimit(const QString& statement);

} // namespace db
