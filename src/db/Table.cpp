#include "db/Table.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace db {

namespace {

// Runs an update or delete by key: it must touch exactly one row, else the
// row was changed or deleted by someone else and nothing is reported as done.
void execOnOneRow(QSqlQuery& q, const Connection& connection)
{
    if (!q.exec())
        throw connection.translate(q.lastError());
    const int affected = q.numRowsAffected();
    q.finish();
    if (affected != 1)
        throw DbError(msg::rowNotFound(affected));
}

} // namespace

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
    close();
    m_tableName = name;
}

void Table::setFilterSQL(const QString& condition)
{
    setFilterSQL(condition, {});
}

void Table::setFilterSQL(const QString& condition, const QVariantList& values)
{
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
    close();
    m_sql = lines;
}

QString Table::selectStatement() const
{
    const QString statement = m_sql.join(u'\n');
    if (!statement.trimmed().isEmpty()) {
        if (m_filterSQL.trimmed().isEmpty())
            return statement;
        return QStringLiteral("SELECT * FROM (") + statement + QStringLiteral(") AS t WHERE ") + m_filterSQL;
    }
    if (m_tableName.isEmpty())
        throw DbError(QStringLiteral("Aucun nom de table n'est indiqué"));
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
    qDeleteAll(m_statements);
    m_statements.clear();
}

QSqlQuery& Table::cachedStatement(const QString& sql)
{
    QSqlQuery*& q = m_statements[sql];
    if (!q) {
        q = new QSqlQuery(requireOpenConnection()->database());
        if (!q->prepare(sql)) {
            const QSqlError error = q->lastError();
            delete q;
            m_statements.remove(sql);
            throw requireOpenConnection()->translate(error);
        }
    }
    return *q;
}

QVariant Table::keyOf(const Row& row) const
{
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
    requireOpenConnection();
    const SqlDialect& d = dialect();
    QStringList columns;
    std::vector<int> indexes;
    for (int i = 0; i < fieldCount(); ++i) {
        const Field* f = field(i);
        if (!changed[i] || f->autoIncrement() || i == idFieldIndex())
            continue;
        columns << f->name();
        indexes.push_back(i);
    }
    QSqlQuery& q = cachedStatement(d.insertReturningId(m_tableName, columns, keyName()));
    for (size_t k = 0; k < indexes.size(); ++k)
        q.bindValue(int(k), d.toDatabase(values[indexes[k]], field(indexes[k])->type()));
    if (!q.exec())
        throw requireOpenConnection()->translate(q.lastError());
    QVariant id;
    if (q.next())
        id = q.value(0);
    q.finish();
    return id;
}

void Table::writeUpdate(const Row& before, const Row& values, const std::vector<bool>& changed)
{
    requireOpenConnection();
    const SqlDialect& d = dialect();
    QStringList assignments;
    std::vector<int> indexes;
    for (int i = 0; i < fieldCount(); ++i) {
        if (!changed[i] || i == idFieldIndex())
            continue;
        assignments << d.quoteIdentifier(field(i)->name()) + QStringLiteral(" = ?");
        indexes.push_back(i);
    }
    if (indexes.empty())
        return;
    const QVariant key = keyOf(before);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(d.quoteIdentifier(m_tableName), assignments.join(u", "), d.quoteIdentifier(keyName()));
    QSqlQuery& q = cachedStatement(sql);
    int k = 0;
    for (int i : indexes)
        q.bindValue(k++, d.toDatabase(values[i], field(i)->type()));
    q.bindValue(k, key);
    execOnOneRow(q, *requireOpenConnection());
}

void Table::writeDelete(const Row& row)
{
    requireOpenConnection();
    const SqlDialect& d = dialect();
    const QVariant key = keyOf(row);
    QSqlQuery& q = cachedStatement(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                       .arg(d.quoteIdentifier(m_tableName), d.quoteIdentifier(keyName())));
    q.bindValue(0, key);
    execOnOneRow(q, *requireOpenConnection());
}

} // namespace db
