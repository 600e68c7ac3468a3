#include "db/StatementReader.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/ErrorTranslator.h"
#include "db/SqlDialect.h"
#include "db/StatementGuard.h"

#include <QAtomicInt>
#include <QSqlDriver>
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

namespace {

// A cursor name of its own for each reader of the process.
QString cursorName()
{
    static QAtomicInt counter;
    return QStringLiteral("tabulon_rows_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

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
    const SqlDialect::CursorReading cursor =
        userStatement ? d.cursorReading(cursorName(), d.rewrite(statement), CursorBatchRows)
                      : SqlDialect::CursorReading{};
    if (!cursor.open.isEmpty()) {
        StatementGuard::declareCursor(connection.database(), d, d.rewrite(statement), cursor.open, context);
        m_close = cursor.close;
        // Each batch is read whole by the driver, so that a statement run
        // between two rows leaves the batch as it was.
        m_query.setForwardOnly(false);
        if (!m_query.exec(cursor.fetch)) {
            const QSqlError error = m_query.lastError();
            finishReading();
            throw ErrorTranslator::translate(d, error, context);
        }
        m_fetch = cursor.fetch;
    } else if (values.isEmpty() || userStatement) {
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

StatementReader::~StatementReader()
{
    finishReading();
}

bool StatementReader::step()
{
    if (m_query.next()) {
        ++m_batchRows;
        return true;
    }
    if (m_query.lastError().isValid())
        throw m_connection.translate(m_query.lastError());
    // A batch shorter than asked for was the last one.
    if (m_fetch.isEmpty() || m_batchRows < CursorBatchRows)
        return false;
    m_batchRows = 0;
    if (!m_query.exec(m_fetch))
        throw m_connection.translate(m_query.lastError());
    return step();
}

void StatementReader::finishReading()
{
    m_query.finish();
    m_fetch.clear();
    if (m_close.isEmpty())
        return;
    // The driver outlives neither its connection nor its closing: a
    // connection closed since then has dropped the cursor with it.
    const QSqlDriver* driver = m_query.driver();
    if (driver && driver->isOpen()) {
        QSqlQuery close(driver->createResult());
        close.exec(m_close);
    }
    m_close.clear();
}

bool StatementReader::next()
{
    if (m_done)
        return false;
    if (m_cap >= 0 && m_read >= m_cap) {
        // The row past the cap only tells that rows were left out.
        m_leftOut = step();
        m_done = true;
        finishReading();
        return false;
    }
    if (!step()) {
        m_done = true;
        finishReading();
        return false;
    }
    ++m_read;
    return true;
}

} // namespace db
