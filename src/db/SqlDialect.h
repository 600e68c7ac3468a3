#pragma once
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
    virtual QStringList afterOpenStatements() const { return {}; }

    // A table or column name quoted for this database.
    virtual QString quoteIdentifier(const QString& name) const = 0;

    // The statement as this database understands it: "SELECT TOP n ..."
    // becomes "SELECT ... LIMIT n" where TOP is not known.
    virtual QString rewrite(const QString& statement) const { return statement; }

    // The table-list statement of the connection step, line by line: tables
    // and views in every user schema whose name is not like 'sys%', ordered
    // by name; one result column TABLE_NAME.
    virtual QStringList tableListStatement() const;

    // The column-list statement of the dictionary synchronisation, line by
    // line: result columns Table, Champ, Type (SQL Server type names),
    // Longueur, Position, numeric_scale, ordered by ordinal position.
    virtual QStringList columnsStatement() const = 0;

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

    // "(a, b) VALUES (?, ?)" with the columns quoted; "" for no column.
    QString columnsAndMarks(const QStringList& columns, const QString& between = {}) const;

    // The value bound for a column of type `type` (SQLite keeps dates as
    // text 'yyyy-MM-dd hh:mm:ss').
    virtual QVariant toDatabase(const QVariant& value, FieldType type) const;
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
    QStringList afterOpenStatements() const override;
    QString quoteIdentifier(const QString& name) const override;
    QString rewrite(const QString& statement) const override;
    QStringList tableListStatement() const override;
    QStringList columnsStatement() const override;
    void describeColumns(const QSqlDatabase& db, const QSqlRecord& record, std::vector<FieldDef>& defs) const override;
    QVariant toDatabase(const QVariant& value, FieldType type) const override;
    QVariant fromDatabase(const QVariant& value, FieldType type) const override;

    // The database file of the settings: server folder + "/" + database.
    static QString databasePath(const ConnectionSettings& settings);
};

class SqlServerDialect : public SqlDialect {
public:
    QString name() const override { return QStringLiteral("SQL Server"); }
    void configure(QSqlDatabase& db, const ConnectionSettings& settings) const override;
    QString quoteIdentifier(const QString& name) const override;
    QStringList columnsStatement() const override;
    QString insertReturningId(const QString& table, const QStringList& columns,
                              const QString& idColumn) const override;

    // The ODBC connection string (FreeTDS driver, port 1433 by default).
    static QString connectionString(const ConnectionSettings& settings);
};

class PostgresDialect : public SqlDialect {
public:
    QString name() const override { return QStringLiteral("PostgreSQL"); }
    void configure(QSqlDatabase& db, const ConnectionSettings& settings) const override;
    // Our tables are created with unquoted names, which PostgreSQL folds to
    // lower case: the lower-cased name is quoted.
    QString quoteIdentifier(const QString& name) const override;
    QString rewrite(const QString& statement) const override;
    QStringList tableListStatement() const override;
    QStringList columnsStatement() const override;
};

// "SELECT TOP n rest" -> "SELECT rest LIMIT n" (also "select distinct top n").
// Statements without TOP are returned unchanged.
QString rewriteTopAsLimit(const QString& statement);

} // namespace db
