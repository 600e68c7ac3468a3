// Start-up and connection-step figures of the main window.
//
//   bench_app            runs everything and prints the figures
//
// Start-up is measured as the wall time of a child process (this same
// program) from launch until its main window is exposed, for Tabulon's
// start-up (style, data module, main window) and for a minimal Qt program
// showing an empty window of the same size. The connection step is timed in
// process on a SQLite database holding 2,000 tables.
#include "app/MainForm.h"
#include "app/PlacementStore.h"
#include "app/VisualStyle.h"
#include "common/Dialogs.h"
#include "common/ErrorHandler.h"
#include "data/DataReport.h"
#include "data/TableList.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Shows the widget and then waits for its native window to be exposed. windowHandle() stays null
// until show() creates the native window, so it is tested before isExposed(). Each wait for events
// is capped at 5 ms, so the check runs again often. The last processEvents() handles whatever is
// still queued once the window is exposed.
void waitExposed(QWidget& w)
{
    w.show();
    while (!(w.windowHandle() && w.windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
}

// A baseline child process that returns as soon as its window is exposed, without entering an
// event loop. The time the parent measures therefore ends when the process exits.
int childMinimal(int argc, char** argv, bool withText)
{
    QApplication a(argc, argv);
    QWidget w;
    w.resize(690, 502);
    // One line of text: the first text shown loads the font database, a
    // cost every window with text pays and an empty window does not.
    if (withText)
        new QLabel(QStringLiteral("Gestion MPD Impression"), &w);
    waitExposed(w);
    return 0;
}

// Points the placement store at storeRoot, and the SQLite settings at the same folder with
// database "Demo". main creates that database with no numbered tables before any child is
// launched.
int childTabulon(int argc, char** argv, const QString& storeRoot)
{
    common::Application a(argc, argv);
    app::setPlacementStoreLocation({storeRoot, QStringLiteral("Tabulon")});
    app::applyVisualStyle(a, app::kDefaultStyleName);
    db::ConnectionSettings s;
    s.driver = QStringLiteral("QSQLITE");
    s.server = storeRoot;
    s.database = QStringLiteral("Demo");
    data::TDataRep dataRep(s);
    app::TmainForm form(dataRep);
    waitExposed(form);
    return 0;
}

// Takes its argument by value, so sorting leaves the caller's vector alone. It returns the upper
// median: with 7 timings it is the 4th smallest (index 3), and with 11 the 6th. Every caller
// passes at least one timing.
double medianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Relaunches this same executable with mode and arg, so main sends the child down one of its child
// paths. Each timing covers process creation, Qt start-up, exposing the window and exit. A child
// that fails or hits the 60 s limit still adds its time.
double timeChild(const QString& mode, const QString& arg, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QCoreApplication::applicationFilePath(), {mode, arg});
        p.waitForFinished(60000);
        times.push_back(t.nsecsElapsed() / 1e6);
        // A failed child is reported on stderr, but its time stays among the figures.
        if (p.exitCode() != 0)
            std::fprintf(stderr, "child %s failed: %s\n", qPrintable(mode), p.readAllStandardError().constData());
    }
    return medianMs(times);
}

// Writes messages to stderr instead of showing them, confirms every question, turns down font and
// printer choices, and returns 0 from execModal. The connection loop below therefore never stops
// for user input.
class SilentDialogs : public common::DialogSeam {
public:
    void showMessage(const QString& t) override { std::fprintf(stderr, "message: %s\n", qPrintable(t)); }
    void showError(const QString& t) override { std::fprintf(stderr, "error: %s\n", qPrintable(t)); }
    bool confirm(const QString&) override { return true; }
    bool chooseFont(QFont&) override { return false; }
    bool choosePrinter(QPrinter&) override { return false; }
    int execModal(QDialog&) override { return 0; }
};

// Returns an empty string when the file cannot be opened. makeDatabase then creates only the
// numbered tables.
QString storedTablesScript(const QString& sourceDir)
{
    QFile f(sourceDir + QStringLiteral("/sql/sqlite/tables.sql"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The connection named "make" lives in an inner scope, so the database and query objects are
// destroyed before removeDatabase runs. The script is split on ";\n", so each statement must end
// with a semicolon at the end of a line, and blank pieces are skipped. The numbered tables are
// created in one transaction with four-digit names: i = 7 gives Table_0007, and 2000 tables end at
// Table_1999.
void makeDatabase(const QString& path, const QString& tablesScript, int tables)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        for (const QString& st : tablesScript.split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
            if (!st.trimmed().isEmpty())
                q.exec(st);
        db.transaction();
        for (int i = 0; i < tables; ++i)
            q.exec(QStringLiteral("CREATE TABLE Table_%1 (ID int, Nom varchar(30))").arg(i, 4, 10, QChar(u'0')));
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
}

} // namespace

int main(int argc, char** argv)
{
    // The child modes are handled before anything else, so a child sets no environment and creates
    // no temporary folder. --child-tabulon also needs the store folder in argv[2].
    if (argc >= 2 && QByteArray(argv[1]) == "--child-minimal")
        return childMinimal(argc, argv, false);
    if (argc >= 2 && QByteArray(argv[1]) == "--child-minimal-text")
        return childMinimal(argc, argv, true);
    if (argc >= 3 && QByteArray(argv[1]) == "--child-tabulon")
        return childTabulon(argc, argv, QString::fromLocal8Bit(argv[2]));

    // Keeps any platform the caller already chose and otherwise uses offscreen. It is set before
    // the application object is built, and the children launched by QProcess inherit it.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    common::Application a(argc, argv);
    QTemporaryDir dir;
    const QString sourceDir = QStringLiteral(TABULON_SOURCE_DIR);
    const QString tables = storedTablesScript(sourceDir);
    makeDatabase(dir.path() + QStringLiteral("/Demo"), tables, 0);

    const int runs = 7;
    // One discarded run, so the timed runs do not pay for the first load from disk.
    timeChild(QStringLiteral("--child-minimal"), QString(), 1);   // warm the file cache
    const double minimal = timeChild(QStringLiteral("--child-minimal"), QString(), runs);
    const double minimalText = timeChild(QStringLiteral("--child-minimal-text"), QString(), runs);
    const double tabulon = timeChild(QStringLiteral("--child-tabulon"), dir.path(), runs);
    std::printf("start-up to main window shown (median of %d, offscreen)\n", runs);
    std::printf("  minimal Qt program, empty 690x502 window : %8.1f ms\n", minimal);
    std::printf("  the same window with one text label       : %8.1f ms   ratio %.2f\n",
                minimalText, minimalText / minimal);
    std::printf("  Tabulon (style, data module, main window) : %8.1f ms   ratio %.2f (target <= 1.5)\n",
                tabulon, tabulon / minimal);

    // Connection step on 2,000 tables.
    SilentDialogs silent;
    // The silent seam is installed before the data module and window are built, so any message
    // during connection goes to stderr.
    common::setDialogs(&silent);
    makeDatabase(dir.path() + QStringLiteral("/Big"), tables, 2000);
    db::ConnectionSettings s;
    s.driver = QStringLiteral("QSQLITE");
    s.server = dir.path();
    s.database = QStringLiteral("Big");
    data::TDataRep dataRep(s);
    app::TmainForm form(dataRep);
    form.ComboDatabase->setCurrentText(QStringLiteral("Big"));
    std::vector<double> steps;
    for (int i = 0; i < 11; ++i) {
        QElapsedTimer t;
        t.start();
        form.btnConnexionClick(form.btnConnexion);
        steps.push_back(t.nsecsElapsed() / 1e6);
    }
    // Prints the number of tables the data module actually listed after connecting.
    std::printf("connection step, SQLite database with %d tables (median of 11)\n", dataRep.TableList->size());
    std::printf("  btnConnexionClick : %8.2f ms   (target < 100 ms)\n", medianMs(steps));
    // Removes the seam before silent goes out of scope.
    common::setDialogs(nullptr);
    return 0;
}
