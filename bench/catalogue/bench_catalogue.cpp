// Creates, copies and deletes report definitions through the main window's
// catalogue handlers on SQLite (the parameters window is answered at once),
// then writes the same rows with plain Qt Sql on a database of its own, and
// prints both timings. Usage: bench_catalogue [count, default 1000]
#include "app/MainForm.h"
#include "catalogue/NouveauReport.h"
#include "common/Dialogs.h"
#include "common/ErrorHandler.h"
#include "data/DataReport.h"
#include "data/StoredTables.h"
#include "db/DataSource.h"
#include "db/Table.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <functional>

namespace {

// Answers every modal window at once and counts what would have been shown.
class InstantDialogs final : public common::DialogSeam {
public:
    // Counts both messages and errors, and lastError keeps the most recent text of either kind.
    int errors = 0;
    int windows = 0;
    QString lastError;
    void showMessage(const QString& text) override { lastError = text; ++errors; }
    void showError(const QString& text) override { lastError = text; ++errors; }
    bool confirm(const QString&) override { return true; }
    bool chooseFont(QFont&) override { return false; }
    bool choosePrinter(QPrinter&) override { return false; }
    // Counts the window and answers Rejected at once. main expects exactly 2 × count windows, one
    // per create and one per copy, with none for delete.
    int execModal(QDialog&) override
    {
        ++windows;
        return QDialog::Rejected;
    }
};

// Reads the stored-tables script and adds a Clients table. It joins lines into statements,
// skipping lines that start with "--", and runs a statement when a line ends with ';'. Text after
// the last ';' never runs. After the first failure, ok && q.exec() short-circuits, so later
// statements are not run at all. The scoped connection is closed before removeDatabase.
bool createDatabase(const QString& path)
{
    QFile file(QStringLiteral(TABULON_SOURCE_DIR "/sql/sqlite/tables.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString script = QString::fromUtf8(file.readAll()) + QStringLiteral("\nCREATE TABLE Clients (Num integer, Nom varchar(30));");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("create"));
        db.setDatabaseName(path);
        ok = db.open();
        QString statement;
        for (const QString& line : script.split(u'\n')) {
            if (line.trimmed().startsWith(QLatin1String("--")))
                continue;
            statement += line + u'\n';
            if (line.trimmed().endsWith(u';')) {
                QSqlQuery q(db);
                ok = ok && q.exec(statement);
                statement.clear();
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("create"));
    return ok;
}

// Wall time of work in milliseconds, from the nanosecond timer.
double timed(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// create, copy and remove are totals in ms for count operations; resume is divided by count (see
// below).
struct Figures {
    double create = 0, copy = 0, remove = 0;
    double resume = 0;   // one suspend/resume of the catalogue display, with every row loaded
};

// The handlers of the main window, with the parameters window.
Figures throughHandlers(const QString& folder, int count, InstantDialogs& seam)
{
    db::ConnectionSettings settings;
    settings.driver = QStringLiteral("QSQLITE");
    settings.server = folder;
    settings.database = QStringLiteral("Handlers");
    data::TDataRep dm(settings);
    app::TmainForm main(dm);
    main.ComboDatabase->setCurrentText(settings.database);
    main.btnConnexion->click();
    if (!dm.ReportSystem->isActive()) {
        std::fprintf(stderr, "connexion impossible : %s\n", qPrintable(seam.lastError));
        std::exit(1);
    }
    Figures f;
    f.create = timed([&] {
        for (int i = 0; i < count; ++i)
            main.NewReport->click();
    });
    f.copy = timed([&] {
        for (int i = 0; i < count; ++i)
            main.CopyReport->click();
    });
    // The grid re-reads the whole catalogue when its display resumes.
    f.resume = timed([&] {
        // The total is divided by count, so f.resume is one pair. At that point the catalogue
        // holds 2 × count definitions, the figure main prints.
        for (int i = 0; i < count; ++i) {
            dm.ReportSystem->disableControls();
            dm.ReportSystem->enableControls();
        }
    }) / count;
    // Deletion runs after the resume loop, so the loop sees every created and copied row.
    f.remove = timed([&] {
        for (int i = 0; i < count; ++i)
            main.DelReport->click();
    });
    return f;
}

// The same rows written with plain Qt Sql: insert with the defaults, read a
// row and insert it again without its ID, delete by ID.
Figures plainQtSql(const QString& path, int count)
{
    Figures f;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery pragma(db);
        // Sets the same journal and sync modes that main's header line states for both sides.
        pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));

        QVector<qlonglong> ids;
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO ParaReportSystem (NewPage, Portrait, LigneWrap, Grille, MargeG, "
                                      "MargeD, MargeH, PoliceName, PoliceTail) VALUES (?,?,?,?,?,?,?,?,?)"));
        f.create = timed([&] {
            for (int i = 0; i < count; ++i) {
                // Values are bound by position in the order newDefinitionValues yields them, so
                // that order must match the nine columns named in the INSERT.
                for (const auto& [column, value] : data::newDefinitionValues())
                    insert.addBindValue(value);
                insert.exec();
                // The new IDs are kept for the copy and delete loops.
                ids << insert.lastInsertId().toLongLong();
            }
        });

        // Auto-increment columns are left out, so each copied row gets a new ID from SQLite.
        QStringList columns;
        for (const db::FieldDef& def : data::paraReportSystemColumns())
            if (!def.autoIncrement)
                columns << def.name;
        QSqlQuery read(db);
        read.prepare(QStringLiteral("SELECT * FROM ParaReportSystem WHERE ID = ?"));
        QSqlQuery copy(db);
        copy.prepare(QStringLiteral("INSERT INTO ParaReportSystem (%1) VALUES (%2)")
                         .arg(columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u',')));
        f.copy = timed([&] {
            // Each copy reads the row inserted just before it: source becomes the last insert ID,
            // so the copies form a chain that starts at the first created row.
            qlonglong source = ids.first();
            for (int i = 0; i < count; ++i) {
                read.addBindValue(source);
                read.exec();
                read.next();
                const QSqlRecord rec = read.record();
                for (const QString& c : columns)
                    copy.addBindValue(rec.value(c));
                // Releases the read before the insert and before the next rebinding of the read
                // statement.
                read.finish();
                copy.exec();
                source = copy.lastInsertId().toLongLong();
                ids << source;
            }
        });

        QSqlQuery del(db);
        del.prepare(QStringLiteral("DELETE FROM ParaReportSystem WHERE ID = ?"));
        f.remove = timed([&] {
            for (int i = 0; i < count; ++i) {
                // ids holds count created IDs followed by count copied IDs. Popping from the end
                // count times therefore deletes exactly the copies and leaves the created rows.
                del.addBindValue(ids.takeLast());
                del.exec();
            }
        });
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    return f;
}

// Per-definition microseconds are 1000 × ms / count: for example, 500 ms over 1000 definitions
// prints 500 us. The ratio is handlers time over plain time.
void print(const char* what, double handlers, double plain, int count)
{
    std::printf("%-8s handlers %8.1f ms (%6.0f us/definition)   plain Qt Sql %8.1f ms (%5.0f us)   ratio %5.2f\n",
                what, handlers, 1000.0 * handlers / count, plain, 1000.0 * plain / count, handlers / plain);
}

} // namespace

int main(int argc, char** argv)
{
    common::Application application(argc, argv);
    // Text that is not a number makes toInt() return 0.
    const int count = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1000;
    QTemporaryDir dir;
    // Two separate files, so the plain Qt Sql rows never mix with the rows written through the
    // handlers.
    if (!createDatabase(QDir(dir.path()).filePath(QStringLiteral("Handlers")))
        || !createDatabase(QDir(dir.path()).filePath(QStringLiteral("Plain")))) {
        std::fprintf(stderr, "base de test impossible\n");
        return 1;
    }
    InstantDialogs seam;
    common::setDialogs(&seam);

    const Figures handlers = throughHandlers(dir.path(), count, seam);
    const Figures plain = plainQtSql(QDir(dir.path()).filePath(QStringLiteral("Plain")), count);

    // The part of the handlers' time spent building and releasing windows.
    db::DataSource noSource;
    const double windows = timed([&] {
        for (int i = 0; i < count; ++i)
            catalogue::TNouveauReportForm form(&noSource);
    });

    std::printf("%d definitions, SQLite (WAL, synchronous NORMAL)\n", count);
    print("create", handlers.create, plain.create, count);
    print("copy", handlers.copy, plain.copy, count);
    print("delete", handlers.remove, plain.remove, count);
    print("total", handlers.create + handlers.copy + handlers.remove,
          plain.create + plain.copy + plain.remove, count);
    std::printf("parameters windows built and released alone: %.1f ms (%.0f us each)\n",
                windows, 1000.0 * windows / count);
    std::printf("one suspend/resume of the catalogue display at %d definitions: %.0f us\n",
                2 * count, 1000.0 * handlers.resume);
    std::printf("windows shown: %d, errors: %d%s%s\n", seam.windows, seam.errors,
                seam.errors ? " - " : "", qPrintable(seam.lastError));
    common::setDialogs(nullptr);
    // Returns success only with no error and exactly one window per create and per copy.
    return seam.errors == 0 && seam.windows == 2 * count ? 0 : 1;
}
