#include "db/StatementReader.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/ErrorTranslator.h"
#include "db/SqlDialect.h"
#include "db/StatementGuard.h"

#include <QSqlError>
#include <QSqlRecord>

namespace db {

bool needsConversion(FieldType type)
{
    switch (type) {
    case FieldType::Boolean:
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::Float:
    case FieldType::Decimal:
        return true;
    default:
        return false;
    }
}

StatementReader::StatementReader(Connection& connection, const QString& statement, bool userStatement, int cap,
                                 const QVariantList& values)
    : m_connection(connection), m_query(connection.database()), m_cap(cap)
{
    const SqlDialect& d = connection.dialect();
    // Forward only: the driver keeps no rows already read.
    m_query.setForwardOnly(true);
    ErrorContext context;
    context.site = userStatement ? ErrorContext::Site::UserStatement : ErrorContext::Site::Statement;
    context.server = connection.settings().server;
    context.database = connection.settings().database;
    context.userText = statement;
    if (values.isEmpty() || userStatement) {
        StatementGuard::exec(m_query, connection.database(), d, d.rewrite(statement), userStatement, context);
    } else {
        if (!m_query.prepare(d.rewrite(statement)))
            throw ErrorTranslator::translate(d, m_query.lastError(), context);
        for (const QVariant& value : values)
            m_query.addBindValue(value);
        if (!m_query.exec())
            throw ErrorTranslator::translate(d, m_query.lastError(), context);
    }
    d.describeColumns(connection.database(), m_query.record(), m_fields);
    if (d.numbersMayComeAsText())
        for (const FieldDef& f : m_fields)
            m_numberAsText.push_back(isIntegerType(f.type) ? 1 : isNumericType(f.type) ? 2 : 0);
}

QVariant StatementReader::value(int column) const
{
    QVariant v = m_query.value(column);
    if (column < int(m_numberAsText.size()) && m_numberAsText[column] && v.typeId() == QMetaType::QString) {
        // The driver's text of a number: a point before the decimals.
        bool ok = false;
        const QString text = v.toString();
        if (m_numberAsText[column] == 1) {
            const qlonglong n = text.toLongLong(&ok);
            if (ok)
                return QVariant(n);
        } else {
            const double d = text.toDouble(&ok);
            if (ok)
                return QVariant(d);
        }
    }
    return v;
}

QStringList fromColumnNames(Connection& connection, const QString& fromText)
{
    StatementReader reader(connection, connection.dialect().noRowsSelect(fromText), true, 0);
    QStringList names;
    for (const FieldDef& def : reader.fields())
        names << def.name;
    return names;
}

bool StatementReader::next()
{
    if (m_done)
        return false;
    if (m_cap >= 0 && m_read >= m_cap) {
        // The row past the cap only tells that rows were left out.
        m_leftOut = m_query.next();
        if (!m_leftOut && m_query.lastError().isValid())
            throw m_connection.translate(m_query.lastError());
        m_done = true;
        m_query.finish();
        return false;
    }
    if (!m_query.next()) {
        if (m_query.lastError().isValid())
            throw m_connection.translate(m_query.lastError());
        m_done = true;
        m_query.finish();
        return false;
    }
    ++m_read;
    return true;
}

} // namespace db
