#pragma once
// Temporary databases for tests: a SQLite database in a fresh folder, or a
// fresh PostgreSQL database (when TABULON_PG_HOST/TABULON_PG_PORT say where
// the server listens), reached through Qt's PostgreSQL driver or through
// QODBC and PostgreSQL's ODBC driver, all holding the program's two tables.
// The database is removed when the fixture is destroyed.
#include "db/ConnectionSettings.h"

#include <QString>
#include <QStringList>
#include <QtTest/QTest>
#include <memory>

class QTemporaryDir;

namespace fixtures {

enum class Backend { Sqlite, Postgres, Odbc };
// Every backend, for the rows of a test table.
inline constexpr Backend allBackends[] = {Backend::Sqlite, Backend::Postgres, Backend::Odbc};

QString backendName(Backend backend);
// Folder holding sql/ (the source tree).
QString sqlFolder();
// True when TABULON_PG_REQUIRED=1: a PostgreSQL test must fail, not skip,
// when the server cannot be reached.
bool postgresRequired();
// True when TABULON_ODBC_REQUIRED=1: an ODBC test must fail, not skip, when
// the ODBC driver or the server cannot be reached.
bool odbcRequired();
// True when a test on `backend` that cannot get its database fails rather
// than skips.
bool backendRequired(Backend backend);
// The ODBC driver the ODBC fixtures use: TABULON_ODBC_DRIVER, else
// PostgreSQL's ("PostgreSQL Unicode").
QString odbcDriver();
// A PostgreSQL server is behind the backend (directly or through ODBC).
inline bool isPostgres(Backend backend) { return backend != Backend::Sqlite; }

class TempDatabase {
public:
    explicit TempDatabase(Backend backend);
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    // Creates the database with the stored tables. False, with the reason,
    // when the backend is not available (PostgreSQL not configured or not
    // reachable) or the script failed.
    bool create(QString* whyNot);

    Backend backend() const { return m_backend; }
    // Settings of a connection to this database.
    db::ConnectionSettings settings() const { return m_settings; }
    // Runs one statement on a side connection of its own (not the tested
    // one). Returns the error text, empty on success.
    QString execAside(const QString& sql);

private:
    Backend m_backend;
    db::ConnectionSettings m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pgDatabase;
};

// Creates `db` and runs the `setup` statements on it, for tests that cannot
// use TABULON_CREATE_DB (a helper returning bool). On failure reports it as
// the macro does (a skip for an unreachable PostgreSQL that is not required)
// and returns false; the test function must then return.
bool createWith(TempDatabase& db, const QStringList& setup = {});

// Runs the statements of an SQL script (separated by ";" at the end of a
// line) on the Qt Sql connection named `connectionName`. Returns the first
// error, empty on success.
QString runScript(const QString& connectionName, const QString& path);

} // namespace fixtures

// Creates `fixture`'s database, or skips the test (fails it when PostgreSQL
// is required and cannot be reached).
#define TABULON_CREATE_DB(fixture)                                                        \
    do {                                                                                  \
        QString whyNot_;                                                                  \
        if (!(fixture).create(&whyNot_)) {                                                \
            if (fixtures::backendRequired((fixture).backend()))                           \
                QFAIL(qPrintable(whyNot_));                                               \
            QSKIP(qPrintable(whyNot_));                                                   \
        }                                                                                 \
    } while (0)
