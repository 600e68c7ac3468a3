/*
 * Table is a dataset over one database table or over given SQL text. It builds the SELECT it reads
 * from and marks the key column. It turns inserts, updates and deletes into calls on a RowWriter,
 * which is created on first use for the table name and key name. The write methods take a row as
 * values by field index, plus one changed flag per field. They convert each value through the
 * connection's SQL dialect and leave the key column out. Changing the table name or the SQL closes
 * the table; changing the filter reopens it only if it was open.
 */
#include "db/Table.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/RowWriter.h"
#include "db/SqlDialect.h"


namespace db {

Table::Table(Connection* connection, QObject* parent) : Dataset(connection, parent)
{
}

Table::~Table()
{
    close();
    afterClose();
}

void Table::setTableName(const QString& name)
{
    // Closing first and dropping the writer make the next read and the next write both use the new
    // name, since the writer keeps the name it was built with.
    close();
    m_tableName = name;
    m_writer.reset();
}

void Table::setFilterSQL(const QString& condition)
{
    setFilterSQL(condition, {});
}

void Table::setFilterSQL(const QString& condition, const QVariantList& values)
{
    // An unchanged filter costs nothing. A new one reopens an open table at once, while a closed
    // table only takes it at its next open.
    if (condition == m_filterSQL && values == m_filterValues)
        return;
    m_filterSQL = condition;
    m_filterValues = values;
    if (isActive()) {
        close();
        open();
    }
}

void Table::setSql(const QStringList& lines)
{
    // The new text is only read at the next open; the table stays closed.
    close();
    m_sql = lines;
}

QString Table::selectStatement() const
{
    const QString statement = m_sql.join(u'\n');
    // Given SQL wins over the table name. With a filter it is wrapped as a derived table: "SELECT
    // a FROM x" with filter "a > 1" gives "SELECT * FROM (SELECT a FROM x) AS t WHERE a > 1". The
    // filter text is appended as written.
    if (!statement.trimmed().isEmpty()) {
        if (m_filterSQL.trimmed().isEmpty())
            return statement;
        return QStringLiteral("SELECT * FROM (") + statement + QStringLiteral(") AS t WHERE ") + m_filterSQL;
    }
    if (m_tableName.isEmpty())
        throw DbError(QStringLiteral("Aucun nom de table n'est indiqué"));
    // Only the table name is quoted by the dialect; the filter is inserted unchanged.
    QString select = QStringLiteral("SELECT * FROM ") + dialect().quoteIdentifier(m_tableName);
    if (!m_filterSQL.trimmed().isEmpty())
        select += QStringLiteral(" WHERE ") + m_filterSQL;
    return select;
}

void Table::prepareFields(std::vector<FieldDef>& defs)
{
    for (FieldDef& def : defs)
        if (def.name.compare(keyName(), Qt::CaseInsensitive) == 0) {
            def.readOnly = true;
            def.autoIncrement = true;
        }
}

void Table::afterClose()
{
    if (m_writer)
        m_writer->reset();
}

RowWriter& Table::writer()
{
    // Built on first use with the table name and key name current at that moment; setTableName
    // drops it so that a renamed table gets a new one.
    if (!m_writer)
        m_writer = std::make_unique<RowWriter>(m_tableName, keyName());
    return *m_writer;
}

QVariant Table::keyOf(const Row& row) const
{
    // A negative index means the columns read hold no key, so the row cannot be addressed for an
    // update or a delete.
    if (idFieldIndex() < 0)
        throw DbError(QStringLiteral("La table %1 n'a pas de colonne %2 : impossible de retrouver l'enregistrement")
                          .arg(m_tableName, keyName()));
    const QVariant key = row.at(idFieldIndex());
    if (key.isNull())
        throw DbError(msg::rowNotFound(0));
    return key;
}

QVariant Table::writeInsert(const Row& values, const std::vector<bool>& changed)
{
    Connection* connection = requireOpenConnection();
    const SqlDialect& d = dialect();
    std::vector<RowWriter::Column> columns;
    for (int i = 0; i < fieldCount(); ++i) {
        const Field* f = field(i);
        // changed must hold one flag per field. Fields not set, auto-increment fields and the key
        // are left to the database. The Column's third value, the old value, stays empty for an
        // insert.
        if (!changed[i] || f->autoIncrement() || i == idFieldIndex())
            continue;
        columns.push_back({f->name(), d.toDatabase(values[i], f->type()), QVariant()});
    }
    // Returns whatever the writer's insert gives back for the new row.
    return writer().insert(*connection, columns);
}

void Table::writeUpdate(const Row& before, const Row& values, const std::vector<bool>& changed)
{
    Connection* connection = requireOpenConnection();
    const SqlDialect& d = dialect();
    // A column given its value as read again is not written: a window that
    // sets every field on save must not overwrite, nor conflict with, what
    // another workstation changed in the columns it left alone.
    std::vector<RowWriter::Column> columns;
    for (int i = 0; i < fieldCount(); ++i) {
        if (!changed[i] || i == idFieldIndex())
            continue;
        const QVariant value = d.toDatabase(values[i], field(i)->type());
        if (RowWriter::sameValue(value, before[i]))
            continue;
        columns.push_back({field(i)->name(), value, before[i]});
    }
    // When nothing differs, for example every field retyped with its old value, no statement is
    // sent.
    if (columns.empty())
        return;
    // The conflict message is passed as a callable, so it is only built if the writer calls it.
    writer().update(*connection, keyOf(before), columns, [&] { return conflictMessage(before); });
}

void Table::writeDelete(const Row& row)
{
    Connection* connection = requireOpenConnection();
    writer().remove(*connection, keyOf(row));
}

} // namespace db
