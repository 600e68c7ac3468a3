// Times the dictionary synchronisation through the dictionary window's
// handler on a SQLite database (WAL, as Tabulon makes them) of <tables>
// tables of <columns> columns each: a first run that adds every entry, then
// a second run that adds nothing.
// Usage: bench_dictionary [tables, default 200] [columns, default 15, at most 20]
#include "data/DataReport.h"
#include "data/TableList.h"
#include "db/Connection.h"
#include "db/Table.h"
#include "dictionary/MPDMaj.h"
#include "dictionary/Synchronisation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <ctime>
#include <algorithm>
#include <functional>

namespace {

constexpr int MostColumns = 20;

// The column types of every table, in order: a mix of the types the
// dictionary gives each code to.
const char* const ColumnTypes[MostColumns] = {
    "int", "varchar(30)", "varchar(60)", "float", "datetime", "boolean", "decimal(10,2)", "int",
    "varchar(10)", "text", "int", "float", "varchar(20)", "smallint", "datetime",
    "varchar(40)", "int", "char(2)", "float", "varchar(15)"};

bool runScript(QSqlDatabase& db, const QString& script)
{
    QString statement;
    for (const QString& line : script.split(u'\n')) {
        if (line.trimmed().startsWith(QLatin1String("--")))
            continue;
        statement += line + u'\n';
        if (line.trimmed().endsWith(u';')) {
            QSqlQuery q(db);
            if (!q.exec(statement)) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                return false;
            }
            statement.clear();
        }
    }
    return true;
}

bool createDatabase(const QString& path, int tables, int columnsPerTable)
{
    QFile file(QStringLiteral(TABULON_SOURCE_DIR "/sql/sqlite/tables.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString script = QString::fromUtf8(file.readAll()) + u'\n';
    for (int t = 0; t < tables; ++t) {
        QStringList columns;
        for (int c = 0; c < columnsPerTable; ++c)
            columns << QStringLiteral("champ_%1_%2 %3").arg(t).arg(c).arg(QLatin1String(ColumnTypes[c]));
        script += QStringLiteral("CREATE TABLE Table%1 (%2);\n").arg(t, 3, 10, QChar(u'0')).arg(columns.join(u", "));
    }
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("create"));
        db.setDatabaseName(path);
        ok = db.open() && runScript(db, script);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("create"));
    return ok;
}

// Processor time of the last timedMs(), ms: on a shared machine the wall
// time also counts the other programs' turns.
double lastCpuMs = 0;

double timedMs(const std::function<void()>& work)
{
    QElapsedTimer t;
    const std::clock_t cpu = std::clock();
    t.start();
    work();
    lastCpuMs = double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC;
    return double(t.nsecsElapsed()) / 1e6;
}

int storedEntries(db::Connection& connection)
{
    QSqlQuery q(connection.database());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM ParaMPD")) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int tables = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    const int columnsPerTable = argc > 2 ? std::clamp(QString::fromLocal8Bit(argv[2]).toInt(), 1, MostColumns) : 15;

    QTemporaryDir dir;
    const QString name = QStringLiteral("bench.sqlite");
    if (!dir.isValid() || !createDatabase(dir.filePath(name), tables, columnsPerTable)) {
        std::fprintf(stderr, "cannot create the database\n");
        return 1;
    }

    db::ConnectionSettings settings;
    settings.driver = QStringLiteral("QSQLITE");
    settings.server = dir.path();
    settings.database = name;
    data::TDataRep dataRep(settings);
    dataRep.MSConnection->open();
    for (int t = 0; t < tables; ++t)
        dataRep.TableList->append(QStringLiteral("Table%1").arg(t, 3, 10, QChar(u'0')));

    dictionary::TStruMajForm form(dataRep);
    form.FormShow(&form);

    std::printf("Dictionary synchronisation, SQLite, %d tables x %d columns\n", tables, columnsPerTable);
    const double first = timedMs([&] { form.MajBaseClick(form.MajBase); });
    const int added = storedEntries(*dataRep.MSConnection);
    std::printf("  first run : %9.1f ms (processor %.1f ms), %d entries added (%.3f ms per entry)\n", first,
                lastCpuMs, added, added > 0 ? first / added : 0.0);
    const double second = timedMs([&] { form.MajBaseClick(form.MajBase); });
    const int after = storedEntries(*dataRep.MSConnection);
    std::printf("  second run: %9.1f ms (processor %.1f ms), %d entries added\n", second, lastCpuMs, after - added);
    std::printf("  shown after the run: %d entries\n", form.MPD->recordCount());

    // Each view is asked for its columns on its own before the column list
    // runs (a view whose table was dropped is left out): one view per table,
    // one of them broken. The views are not in TableList: nothing is added.
    QSqlQuery q(dataRep.MSConnection->database());
    bool viewsMade = q.exec(QStringLiteral("CREATE TABLE jetable (x int)"))
                     && q.exec(QStringLiteral("CREATE VIEW vue_cassee AS SELECT x FROM jetable"))
                     && q.exec(QStringLiteral("DROP TABLE jetable"));
    for (int t = 0; t + 1 < tables && viewsMade; ++t)
        viewsMade = q.exec(QStringLiteral("CREATE VIEW vue%1 AS SELECT * FROM Table%1").arg(t, 3, 10, QChar(u'0')));
    dictionary::SyncReport report;
    const double third = timedMs([&] {
        report = dictionary::synchronise(*form.MPD, *form.MPDChamp, *dataRep.TableList, false);
    });
    std::printf("  run with %d views, one broken: %9.1f ms, %d entries added\n", tables, third, report.added);
    return added == tables * columnsPerTable && after == added && viewsMade && report.added == 0 ? 0 : 2;
}
