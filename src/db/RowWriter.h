#pragma once
#include "db/DbError.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

class QSqlQuery;

namespace db {

class Connection;
class SqlDialect;

// An update that found its row, but not with the values it was read with:
// another workstation changed one of the columns being written since then.
// Nothing was written.
class UpdateConflict : public DbError {
public:
    explicit UpdateConflict(QString message) : DbError(std::move(message)) {}
};

// Writes rows of one table by key: insert, update, delete, with prepared
// statements kept per statement text.
//
// Several workstations share the tables, so an update is optimistic: its
// condition is the key plus, for each column written, the value the column
// had when the row was read (null-safe, as the dialect writes it), or the
// value being written, which another workstation may have written already.
// A column changed to anything else in the meantime makes the update touch
// no row; the row is
// then looked for by key to tell a conflict (UpdateConflict) from a row
// deleted elsewhere (DbError "record not found"). Columns the update does not
// write are not checked, so another workstation's change to them is kept.
class RowWriter {
public:
    struct Column {
        QString name;       // unquoted
        QVariant value;     // value to write, in the database's form
        QVariant asRead;    // value when the row was read, in the same form
    };

    RowWriter(QString table, QString key);
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // Drops the prepared statements (the connection closed or the table changed).
    void reset();

    // Inserts the columns; returns the generated key (null when none came back).
    QVariant insert(Connection& connection, const std::vector<Column>& columns);
    // Updates the row `key` when every column still holds its value as read;
    // `conflictMessage` gives the text of the UpdateConflict otherwise.
    void update(Connection& connection, const QVariant& key, const std::vector<Column>& columns,
                const std::function<QString()>& conflictMessage);
    // Deletes the row `key` (by key only: a delete has no value to lose).
    void remove(Connection& connection, const QVariant& key);

    // The statements as `dialect` writes them, with "?" for the values. The
    // update binds the columns' values, the key, then `checked` in order
    // (the values its condition tests, when not null).
    QString updateStatement(const SqlDialect& dialect, const std::vector<Column>& columns,
                            std::vector<const QVariant*>* checked = nullptr) const;
    QString deleteStatement(const SqlDialect& dialect) const;
    QString countStatement(const SqlDialect& dialect) const;   // rows of key "?"

    // True when two values in the database's form stand for the same stored
    // value (numbers compared as numbers, a null only equal to a null).
    static bool sameValue(const QVariant& a, const QVariant& b);

    // The message of an update that found its row changed elsewhere, when the
    // dataset gives none naming the row.
    static QString defaultConflictMessage();

private:
    QSqlQuery& prepared(Connection& connection, const QString& sql);
    bool rowExists(Connection& connection, const QVariant& key);

    QString m_table;
    QString m_key;
    QHash<QString, QSqlQuery*> m_statements;   // owned
    // The inserts' statements (in m_statements) by the columns they write.
    std::vector<std::pair<QStringList, QSqlQuery*>> m_inserts;
};

} // namespace db
