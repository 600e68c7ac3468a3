/*
 * Builds and removes throwaway test databases: SQLite in a temporary folder, or a uniquely named
 * PostgreSQL database created and dropped through a maintenance connection to the "postgres"
 * database. Every access opens a short-lived, uniquely named Qt Sql connection, uses it, closes it
 * and removes it, so no connection outlives its use. create must succeed before settings or
 * execAside are useful. The destructor drops the PostgreSQL database once create has made it.
 * createWith wraps create and the setup statements with QTest fail or skip reporting.
 */
#include "DbFixtures.h"

#include "db/Odbc.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace fixtures {

namespace {

QString uniqueName(const QString& prefix)
{
    static QAtomicInt counter;
    // Joins the prefix, the process id and a per-process counter starting at 1, e.g.
    // "fixture_4242_1" and then "fixture_4242_2". The atomic counter keeps names distinct across
    // threads, and the pid keeps them distinct across test processes that share one server.
    return QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1) + 1);
}

// Runs `fn` with a short-lived Qt Sql connection to the PostgreSQL server.
template <typename Fn>
QString withPostgres(const QString& database, Fn fn)
{
    const QString name = uniqueName(QStringLiteral("fixture"));
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(qEnvironmentVariable("TABULON_PG_HOST"));
        // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number; create
        // refuses to go on when either variable is empty.
        db.setPort(qEnvironmentVariableIntValue("TABULON_PG_PORT"));
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
        // fn receives both the open handle and its connection name, so a callback such as
        // runScript can look the connection up again by name.
        if (!db.open())
            error = db.lastError().text();
        else
            error = fn(db, name);
        db.close();
    }
    // The handle above lives in an inner scope so that it is destroyed before removeDatabase;
    // removing a connection while a handle still exists makes Qt warn that it is in use.
    QSqlDatabase::removeDatabase(name);
    return error;
}

} // namespace

QString backendName(Backend backend)
{
    switch (backend) {
    case Backend::Sqlite:
        return QStringLiteral("sqlite");
    case Backend::Postgres:
        return QStringLiteral("postgres");
    case Backend::Odbc:
        break;
    }
    // Odbc breaks out of the switch and lands here, as does any value outside the enum.
    return QStringLiteral("odbc");
}

QString sqlFolder()
{
    QString root = qEnvironmentVariable("TABULON_SOURCE_DIR");
#ifdef TABULON_SOURCE_DIR_DEFAULT
    // The compile-time default is used only when the environment gives no folder.
    if (root.isEmpty())
        root = QStringLiteral(TABULON_SOURCE_DIR_DEFAULT);
#endif
    return QDir(root).filePath(QStringLiteral("sql"));
}

bool postgresRequired()
{
    return qEnvironmentVariable("TABULON_PG_REQUIRED") == u"1";
}

bool odbcRequired()
{
    return qEnvironmentVariable("TABULON_ODBC_REQUIRED") == u"1";
}

bool backendRequired(Backend backend)
{
    switch (backend) {
    case Backend::Sqlite:
        return true;
    case Backend::Postgres:
        return postgresRequired();
    case Backend::Odbc:
        break;
    }
    return odbcRequired();
}

QString odbcDriver()
{
    const QString driver = qEnvironmentVariable("TABULON_ODBC_DRIVER");
    return driver.isEmpty() ? QStringLiteral("PostgreSQL Unicode") : driver;
}

QString runScript(const QString& connectionName, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("script introuvable : ") + path;
    const QString text = QString::fromUtf8(file.readAll());
    // Passing false looks up the connection without opening it, so the caller must already have it
    // open.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    QString statement;
    for (const QString& line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        // Lines starting with "--" and lone "GO" separators are dropped before they reach the
        // buffer.
        if (trimmed.startsWith(u"--") || trimmed.compare(u"GO", Qt::CaseInsensitive) == 0)
            continue;
        statement += line + u'\n';
        // A statement ends only at a line whose trimmed text ends in ';'. A semicolon in mid-line
        // does not split, so "a; b;" on one line is sent as a single exec.
        if (trimmed.endsWith(u';')) {
            QSqlQuery q(db);
            if (!q.exec(statement))
                return q.lastError().text() + QStringLiteral("\n") + statement;
            statement.clear();
        }
    }
    // Trailing text that has no final semicolon still runs as a last statement.
    if (!statement.trimmed().isEmpty()) {
        QSqlQuery q(db);
        if (!q.exec(statement))
            return q.lastError().text();
    }
    return QString();
}

TempDatabase::TempDatabase(Backend backend) : m_backend(backend)
{
}

TempDatabase::~TempDatabase()
{
    // The name is set only after CREATE DATABASE succeeded, so only a database this fixture made
    // gets dropped. WITH (FORCE) ends sessions still connected to it, and any error is ignored.
    if (!m_pgDatabase.isEmpty()) {
        const QString name = m_pgDatabase;
        withPostgres(QStringLiteral("postgres"), [&](QSqlDatabase& db, const QString&) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            return QString();
        });
    }
}

bool TempDatabase::create(QString* whyNot)
{
    if (m_backend == Backend::Sqlite) {
        // The folder, and the SQLite file inside it, go away when m_dir is destroyed with the
        // fixture.
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid()) {
            *whyNot = QStringLiteral("dossier temporaire impossible");
            return false;
        }
        // Reset so that a second create keeps no fields from an earlier one.
        m_settings = {};
        m_settings.driver = QStringLiteral("QSQLITE");
        // server holds the folder and database the file name; execAside joins the two back into
        // the file path.
        m_settings.server = m_dir->path();
        m_settings.database = QStringLiteral("Test");
        const QString name = uniqueName(QStringLiteral("sqlite_fixture"));
        QString error;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QDir(m_dir->path()).filePath(QStringLiteral("Test")));
            if (!db.open())
                error = db.lastError().text();
            else
                error = runScript(name, QDir(sqlFolder()).filePath(QStringLiteral("sqlite/tables.sql")));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        if (!error.isEmpty()) {
            *whyNot = error;
            return false;
        }
        return true;
    }

    // Both Postgres and Odbc reach this point and share the same PostgreSQL database.
    if (qEnvironmentVariable("TABULON_PG_HOST").isEmpty() || qEnvironmentVariable("TABULON_PG_PORT").isEmpty()) {
        *whyNot = QStringLiteral("PostgreSQL non configuré (TABULON_PG_HOST/TABULON_PG_PORT)");
        return false;
    }
    // The name goes unquoted into CREATE DATABASE, so it must stay lowercase letters, digits and
    // underscores, as uniqueName produces here.
    const QString database = uniqueName(QStringLiteral("tabulon_test"));
    QString error = withPostgres(QStringLiteral("postgres"), [&](QSqlDatabase& db, const QString&) {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("CREATE DATABASE %1").arg(database)) ? QString() : q.lastError().text();
    });
    if (error.isEmpty()) {
        // Recorded before the script runs, so a failing script still leaves the database to be
        // dropped by the destructor.
        m_pgDatabase = database;
        error = withPostgres(database, [&](QSqlDatabase&, const QString& name) {
            return runScript(name, QDir(sqlFolder()).filePath(QStringLiteral("postgresql/tables.sql")));
        });
    }
    if (!error.isEmpty()) {
        *whyNot = QStringLiteral("PostgreSQL : ") + error;
        return false;
    }
    m_settings = {};
    // The same database is reached either through QPSQL directly or through QODBC and the driver
    // named by odbcDriver.
    m_settings.driver = m_backend == Backend::Odbc ? QStringLiteral("QODBC") : QStringLiteral("QPSQL");
    if (m_backend == Backend::Odbc)
        m_settings.odbcDriver = odbcDriver();
    m_settings.server = qEnvironmentVariable("TABULON_PG_HOST");
    m_settings.port = qEnvironmentVariableIntValue("TABULON_PG_PORT");
    m_settings.database = database;
    m_settings.user = QStringLiteral("postgres");
    // The test server trusts every login; a password given here keeps the
    // connection step from looking for one or asking for it.
    m_settings.password = QStringLiteral("confiance");
    if (m_backend == Backend::Odbc) {
        // The ODBC driver must be there and reach the database.
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
            *whyNot = QStringLiteral("ODBC : pilote Qt QODBC absent (paquet libqt6sql6-odbc)");
            return false;
        }
        // A probe connection opened only to prove that the ODBC path reaches the database, then
        // removed.
        const QString name = uniqueName(QStringLiteral("odbc_probe"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
            db.setDatabaseName(db::odbc::connectionString(m_settings));
            if (!db.open())
                error = db.lastError().text();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        if (!error.isEmpty()) {
            *whyNot = QStringLiteral("ODBC (pilote '%1', paquet odbc-postgresql) : ").arg(m_settings.odbcDriver) + error;
            return false;
        }
    }
    return true;
}

QString TempDatabase::execAside(const QString& sql)
{
    // isPostgres is also true for Odbc, so side statements on an ODBC fixture go through QPSQL
    // directly.
    if (isPostgres(m_backend))
        return withPostgres(m_settings.database, [&](QSqlDatabase& db, const QString&) {
            QSqlQuery q(db);
            return q.exec(sql) ? QString() : q.lastError().text();
        });
    const QString name = uniqueName(QStringLiteral("sqlite_aside"));
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(m_settings.server).filePath(m_settings.database));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql))
                error = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

bool createWith(TempDatabase& db, const QStringList& setup)
{
    QString whyNot;
    if (!db.create(&whyNot)) {
        // An unreachable backend that is not required becomes a skip rather than a failure, just
        // as the TABULON_CREATE_DB macro does.
        if (backendRequired(db.backend()))
            QTest::qFail(qPrintable(whyNot), __FILE__, __LINE__);
        else
            QTest::qSkip(qPrintable(whyNot), __FILE__, __LINE__);
        return false;
    }
    for (const QString& sql : setup) {
        const QString error = db.execAside(sql);
        if (!error.isEmpty()) {
            // Setup stops at the first failing statement and reports that statement together with
            // its error.
            QTest::qFail(qPrintable(sql + " : " + error), __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}

} // namespace fixtures
