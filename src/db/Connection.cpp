/*
 * Wraps one named Qt Sql connection and the SQL dialect that goes with its driver. Construction
 * only picks a unique connection name and a dialect. open() registers the Qt connection on first
 * use, lets the dialect configure it and run its set-up statements, and with ODBC swaps in the
 * dialect of the database actually reached. Datasets register through attachDataset, and close()
 * closes them before the Qt connection, then releases the guarded database file. The Qt connection
 * name leaves Qt's registry only in the destructor, so a reopen reuses it.
 */
#include "db/Connection.h"

#include "common/ProtectedFiles.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Odbc.h"
#include "db/SqlDialect.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace db {

namespace {
// A process-wide atomic counter gives each connection a distinct name: fetchAndAddRelaxed returns
// the old value, so the first call yields "tabulon-1" and the second "tabulon-2".
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("tabulon-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// With ODBC the real database is known only once connected, so a provisional dialect comes from
// the settings; other drivers map straight to theirs. A null result is reported later by dialect()
// as an unknown driver.
std::unique_ptr<SqlDialect> dialectOf(const ConnectionSettings& settings)
{
    if (settings.driver == u"QODBC")
        return odbc::dialectBeforeOpen(settings);
    return SqlDialect::forDriver(settings.driver);
}
} // namespace

Connection::Connection(ConnectionSettings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_connectionName(nextConnectionName()),
      m_dialect(dialectOf(m_settings))
{
}

Connection::~Connection()
{
    // Any exception from close() is swallowed so that removing the Qt connection name below still
    // happens.
    try {
        close();
    } catch (...) {
        // A destructor reports nothing; the connection is dropped below.
    }
    // The name is registered only once open() has run, so a connection never opened has nothing to
    // remove.
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

// Closing first keeps an open connection from running under a dialect that no longer matches; the
// rebuilt dialect may be null for an unknown driver.
void Connection::setSettings(const ConnectionSettings& settings)
{
    close();
    m_settings = settings;
    m_dialect = dialectOf(settings);
}

bool Connection::isOpen() const
{
    // contains() is checked first so that a never-opened connection is not looked up;
    // database(name, false) returns the handle without trying to open it.
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

const SqlDialect& Connection::dialect() const
{
    if (!m_dialect)
        throw DbError(QStringLiteral("Pilote de base de données inconnu : '%1'").arg(m_settings.driver));
    return *m_dialect;
}

void Connection::open()
{
    // An open connection is left as it is, so a name set by setDatabaseName takes effect only
    // after close().
    if (isOpen())
        return;
    // Throws for an unknown driver before anything is registered with Qt.
    const SqlDialect& d = dialect();
    if (!QSqlDatabase::isDriverAvailable(m_settings.driver))
        throw DbError(QStringLiteral("Pilote de base de données non disponible : '%1'").arg(m_settings.driver));
    // The dialect may refuse the settings here, before a Qt connection is added.
    d.checkBeforeOpen(m_settings);
    {
        // Reuses the name registered by an earlier open(), as after close(), instead of adding it
        // twice. The handle lives only in this block, since Qt's removeDatabase expects no handle
        // of the connection still alive.
        QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                              ? QSqlDatabase::database(m_connectionName, false)
                              : QSqlDatabase::addDatabase(m_settings.driver, m_connectionName);
        d.configure(db, m_settings);
        if (!db.open()) {
            // The error is copied before close() so that the thrown message is the open failure's.
            const QSqlError error = db.lastError();
            db.close();
            throw translate(error, ErrorContext::Site::Open);
        }
        // A failing set-up statement closes the connection again, so open() either completes or
        // leaves it closed.
        for (const QString& statement : d.afterOpenStatements(m_settings)) {
            QSqlQuery q(db);
            if (!q.exec(statement)) {
                const QSqlError error = q.lastError();
                q.finish();
                db.close();
                throw translate(error, ErrorContext::Site::Open);
            }
        }
        if (m_settings.driver == u"QODBC") {
            // The ODBC driver may reach SQL Server or PostgreSQL: the
            // statements are those of the database it reports.
            std::unique_ptr<SqlDialect> reached = odbc::dialectFor(db.driver()->dbmsType());
            if (!reached) {
                db.close();
                throw DbError(odbc::unknownDbmsMessage());
            }
            // The provisional dialect is replaced; from here dialect() answers for the reached
            // database until setSettings() rebuilds it.
            m_dialect = std::move(reached);
        }
        // Tuning is done by the final dialect, which with ODBC is the reached database's.
        dialect().tuneConnection(db);
    }
    // The path is kept so that close() can release it; close() skips an empty one.
    m_protectedFile = dialect().databaseFile(m_settings);
    common::protectFile(m_protectedFile, dialect().journalSuffixes());
    emit opened();
}

void Connection::close()
{
    // Datasets first: their statements must be gone before the connection.
    const auto datasets = m_datasets;
    // Iterates over a copy because closing a dataset may lead to datasets being deleted, whose
    // destructors call detachDataset and change m_datasets; pointers to deleted datasets are null
    // and skipped.
    for (const QPointer<Dataset>& ds : datasets)
        if (ds)
            ds->close();
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    // Read before closing, so closed() is emitted only when the connection really was open.
    const bool wasOpen = isOpen();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    if (!m_protectedFile.isEmpty()) {
        common::releaseFile(m_protectedFile);
        m_protectedFile.clear();
    }
    if (wasOpen)
        emit closed();
}

void Connection::setDatabaseName(const QString& name)
{
    m_settings.database = name;
}

QString Connection::databaseName() const
{
    return m_settings.database;
}

int Connection::exec(const QString& sql)
{
    // Checked first so an unopened connection gets the not-connected message rather than a driver
    // error.
    if (!isOpen())
        throw DbError(msg::notConnected());
    QSqlQuery q(database());
    if (!q.exec(dialect().rewrite(sql)))
        throw translate(q.lastError());
    return q.numRowsAffected();
}

DbError Connection::translate(const QSqlError& error, ErrorContext::Site site, const QString& userText) const
{
    ErrorContext context;
    context.site = site;
    context.server = m_settings.server;
    context.database = m_settings.database;
    context.userText = userText;
    // Without a dialect there is nothing to translate with, so the Qt error is wrapped as it is
    // and the server and database context is dropped.
    if (!m_dialect)
        return DbError::fromSql(error);
    return ErrorTranslator::translate(*m_dialect, error, context);
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void Connection::attachDataset(Dataset* dataset)
{
    if (dataset && !m_datasets.contains(dataset))
        m_datasets.append(dataset);
}

void Connection::detachDataset(Dataset* dataset)
{
    // Also prunes entries whose dataset has already been destroyed.
    m_datasets.removeIf([dataset](const QPointer<Dataset>& p) { return !p || p == dataset; });
}

} // namespace db
