#pragma once
#include "db/Field.h"

#include <QSqlQuery>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace db {

class Connection;

// Runs one SELECT and reads its rows forward, one at a time, without keeping
// them: what a dataset fetches into memory, and what a printed report reads
// straight from the database. The statement runs through StatementGuard
// (a user's statement only as one read-only statement); failures are
// DbErrors in French.
//
// `cap` is the most rows read, -1 for all; with a cap, the row after the
// last one kept is read only to tell whether rows were left out.
//
// A user's statement is read through a server-side cursor where the dialect
// has one (PostgreSQL), CursorBatchRows rows at a time: the program never
// holds more than a batch, and other statements may run on the connection
// between two rows. The cursor is dropped at the end of the rows or with the
// reader.
class StatementReader {
public:
    static constexpr int CursorBatchRows = 2000;

    // `values` are bound in order to the statement's "?" placeholders (never
    // with a user's statement, which has none of ours).
    StatementReader(Connection& connection, const QString& statement, bool userStatement, int cap = -1,
                    const QVariantList& values = {});
    ~StatementReader();
    StatementReader(const StatementReader&) = delete;
    StatementReader& operator=(const StatementReader&) = delete;

    // The columns as the dialect describes them.
    std::vector<FieldDef>& fields() { return m_fields; }

    // Makes the next row current; false at the end (or at the cap).
    bool next();
    // Value of column `column` of the current row as the driver gives it;
    // columns whose type needsConversion() go through the dialect's
    // fromDatabase() before they are shown.
    // A number that the driver gives as text (a real through ODBC) is given
    // as a number.
    QVariant value(int column) const;
    // Rows read so far.
    qint64 rowsRead() const { return m_read; }
    bool atEnd() const { return m_done; }
    // Once at the end: the cap left rows out.
    bool rowsLeftOut() const { return m_leftOut; }

private:
    // Makes the driver's next row current, reading the cursor's next batch
    // when the current one is used up; false at the end. Throws DbError.
    bool step();
    // The rows are all read (or no longer wanted): the driver's result and
    // the cursor go.
    void finishReading();

    Connection& m_connection;
    QSqlQuery m_query;
    QString m_fetch;         // the cursor's statements; empty when read without one
    QString m_close;
    int m_batchRows = 0;     // rows the current batch has given
    std::vector<FieldDef> m_fields;
    // Numeric columns whose values may come as text: 1 integer, 2 real (the
    // fields may be moved out by the reader's user).
    std::vector<char> m_numberAsText;
    int m_cap;
    qint64 m_read = 0;
    bool m_done = false;
    bool m_leftOut = false;
};

// The column names of a report over `fromText` (its "Select * From ..."),
// found by running that statement once through the guard in a form that
// reads no row. Throws DbError in French.
QStringList fromColumnNames(Connection& connection, const QString& fromText);

// Whether values of a column of this type go through the dialect's
// conversion when read.
bool needsConversion(FieldType type);

} // namespace db
