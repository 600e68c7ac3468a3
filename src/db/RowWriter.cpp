/*
 * Writes single rows of one table by key through prepared statements cached per statement text in
 * m_statements, which the writer owns; m_inserts also points into that cache, indexed by column
 * names. update() builds an optimistic statement whose condition checks each written column, binds
 * values in the order updateStatement() lists them, and on zero rows counts the key to tell a
 * conflict from a deleted row. A statement is finished after each run so the cached query can be
 * run again. reset() must clear both caches together, since m_inserts holds pointers that reset()
 * deletes.
 */
#include "db/RowWriter.h"

#include "db/Connection.h"
#include "db/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace db {

namespace {

bool isNumber(const QVariant& v)
{
    // Bool is a number here, so true and 1 compare equal in sameValue.
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

RowWriter::RowWriter(QString table, QString key) : m_table(std::move(table)), m_key(std::move(key))
{
}

RowWriter::~RowWriter()
{
    reset();
}

void RowWriter::reset()
{
    m_inserts.clear();
    // The queries are owned; m_inserts was cleared just before, since its pointers would otherwise
    // dangle.
    qDeleteAll(m_statements);
    m_statements.clear();
}

QString RowWriter::defaultConflictMessage()
{
    return QStringLiteral("L'enregistrement a été modifié sur un autre poste depuis sa lecture ; "
                          "relisez-le pour voir ses nouvelles valeurs, puis refaites la modification.");
}

bool RowWriter::sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // Integers of different widths compare as long long; a float or double on either side makes
    // both doubles, so 5 and 5.0 are equal.
    if (isNumber(a) && isNumber(b)) {
        if (a.typeId() == QMetaType::Double || a.typeId() == QMetaType::Float || b.typeId() == QMetaType::Double
            || b.typeId() == QMetaType::Float)
            return a.toDouble() == b.toDouble();
        return a.toLongLong() == b.toLongLong();
    }
    if (a.typeId() == b.typeId())
        return a == b;
    // Mixed types fall back to text: the string "5" and the integer 5 give "5" and are equal.
    return a.toString() == b.toString();
}

QSqlQuery& RowWriter::prepared(Connection& connection, const QString& sql)
{
    // operator[] adds a null slot for a new text; on a failed prepare the slot is removed again so
    // that the next call prepares afresh instead of using a null pointer.
    QSqlQuery*& q = m_statements[sql];
    if (!q) {
        q = new QSqlQuery(connection.database());
        if (!q->prepare(sql)) {
            const QSqlError error = q->lastError();
            delete q;
            m_statements.remove(sql);
            throw connection.translate(error);
        }
    }
    return *q;
}

QVariant RowWriter::insert(Connection& connection, const std::vector<Column>& columns)
{
    // An insert's statement is found by its columns, not by its text:
    // building the text (quoted names, markers) cost as much as running the
    // insert when thousands of rows are inserted one by one. A table sees
    // few different sets of columns.
    QStringList names;
    names.reserve(qsizetype(columns.size()));
    for (const Column& c : columns)
        names << c.name;
    // Linear search by column names in order; a different order of the same columns makes a second
    // statement.
    auto known = std::find_if(m_inserts.begin(), m_inserts.end(),
                              [&](const auto& insert) { return insert.first == names; });
    if (known == m_inserts.end()) {
        QSqlQuery& statement = prepared(connection, connection.dialect().insertReturningId(m_table, names, m_key));
        known = m_inserts.insert(m_inserts.end(), {names, &statement});
    }
    QSqlQuery& q = *known->second;
    for (size_t k = 0; k < columns.size(); ++k)
        q.bindValue(int(k), columns[k].value);
    if (!q.exec())
        throw connection.translate(q.lastError());
    QVariant id;
    // The generated key, when the dialect's statement returns one, is the first column of the
    // first row.
    if (q.next())
        id = q.value(0);
    q.finish();
    return id;
}

void RowWriter::update(Connection& connection, const QVariant& key, const std::vector<Column>& columns,
                       const std::function<QString()>& conflictMessage)
{
    // With nothing to write, no statement runs and no conflict is checked.
    if (columns.empty())
        return;
    std::vector<const QVariant*> checked;   // values bound in the condition, in order
    const QString sql = updateStatement(connection.dialect(), columns, &checked);
    QSqlQuery& q = prepared(connection, sql);
    // Binding order must match updateStatement: the new values, the key, then the checked values
    // in the order collected.
    int k = 0;
    for (const Column& c : columns)
        q.bindValue(k++, c.value);
    q.bindValue(k++, key);
    for (const QVariant* v : checked)
        q.bindValue(k++, *v);
    if (!q.exec())
        throw connection.translate(q.lastError());
    const int affected = q.numRowsAffected();
    q.finish();
    if (affected == 1)
        return;
    // Zero rows with the key still present means a checked column changed; zero rows with no key,
    // or more than one row, is reported as not found with the count.
    if (affected == 0 && rowExists(connection, key))
        throw UpdateConflict(conflictMessage ? conflictMessage() : defaultConflictMessage());
    throw DbError(msg::rowNotFound(affected));
}

QString RowWriter::updateStatement(const SqlDialect& d, const std::vector<Column>& columns,
                                   std::vector<const QVariant*>* checked) const
{
    QStringList assignments, conditions;
    // The key condition comes first, so the key is bound right after the assigned values.
    conditions << d.quoteIdentifier(m_key) + QStringLiteral(" = ?");
    for (const Column& c : columns) {
        const QString column = d.quoteIdentifier(c.name);
        assignments << column + QStringLiteral(" = ?");
        // The column still holds its value as read, or already holds the
        // value being written (two workstations making the same change lose
        // nothing).
        const QString asRead = d.sameValueCondition(column, c.asRead.isNull());
        const QString already = d.sameValueCondition(column, c.value.isNull());
        conditions << u'(' + asRead + QStringLiteral(" OR ") + already + u')';
        // Only conditions with a marker bind a value; the pointers refer into `columns`, which
        // must outlive their binding.
        if (checked && asRead.contains(u'?'))
            checked->push_back(&c.asRead);
        if (checked && already.contains(u'?'))
            checked->push_back(&c.value);
    }
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(d.quoteIdentifier(m_table), assignments.join(u", "), conditions.join(u" AND "));
}

QString RowWriter::deleteStatement(const SqlDialect& d) const
{
    return QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(d.quoteIdentifier(m_table), d.quoteIdentifier(m_key));
}

QString RowWriter::countStatement(const SqlDialect& d) const
{
    return QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(d.quoteIdentifier(m_table), d.quoteIdentifier(m_key));
}

bool RowWriter::rowExists(Connection& connection, const QVariant& key)
{
    QSqlQuery& q = prepared(connection, countStatement(connection.dialect()));
    q.bindValue(0, key);
    if (!q.exec())
        throw connection.translate(q.lastError());
    // True when the count is above zero.
    const bool found = q.next() && q.value(0).toLongLong() > 0;
    q.finish();
    return found;
}

void RowWriter::remove(Connection& connection, const QVariant& key)
{
    QSqlQuery& q = prepared(connection, deleteStatement(connection.dialect()));
    q.bindValue(0, key);
    if (!q.exec())
        throw connection.translate(q.lastError());
    const int affected = q.numRowsAffected();
    q.finish();
    // Any count but one, including zero for a row already deleted elsewhere, throws with that
    // count.
    if (affected != 1)
        throw DbError(msg::rowNotFound(affected));
}

} // namespace db
