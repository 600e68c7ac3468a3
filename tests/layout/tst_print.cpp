/*
 * Prints the sales report through a real CUPS server and reads back, with pdftotext, the PDF files
 * its cups-pdf queue writes. initTestCase checks once for the server, the queue and the output
 * folder. Each test needing them starts with REQUIRE_CUPS, which skips, or fails when the
 * environment demands a print system. The print helper inserts the report definition and presses
 * the main window's print entry or a layout window's print button, and the scripted dialog seam
 * hands the printer to the test's answer. waitForPdf then polls the output folder until a new file
 * exists and the queue is empty, and the pages are checked for headers, ranges, copies,
 * orientation and totals.
 */
#include "layout/GridReport.h"
#include "layout/LayoutGlobals.h"
#include "layout/MainReport.h"

#include "app/MainForm.h"
#include "app/PlacementStore.h"
#include "common/FormatSettings.h"
#include "common/Screen.h"
#include "common/Translations.h"
#include "data/DataReport.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "db/Table.h"
#include "report/ReportEngine.h"
#include "support/DbFixtures.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>
#include <optional>

using layout::TMainReportForm;

namespace {

// 300 rows in three towns of 100; the grand total 300 × 10.25 = 3075.00 is checked in
// printsOnQueue.
constexpr int RowCount = 300;

QString envOr(const char* name, const QString& fallback)
{
    // An empty variable counts as unset and gives the fallback.
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// The cups-pdf queue of the private CUPS server (scripts/cups-start.sh) and
// the folder it writes its PDF files to.
QString queueName() { return envOr("TABULON_CUPS_QUEUE", QStringLiteral("TabulonPDF")); }
QString outputFolder() { return envOr("TABULON_CUPS_OUT", QStringLiteral("/var/tmp/tabulon-cups/pdf")); }
// Only the exact value 1 turns a missing print system into a failure instead of a skip.
bool cupsRequired() { return qEnvironmentVariable("TABULON_CUPS_REQUIRED") == QLatin1String("1"); }

// Runs a CUPS command against the server of CUPS_SERVER; its output.
QString cups(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    // After 20 s the process is killed and reaped so a hung command cannot block the run; the exit
    // code then reads −1, as the exit is not normal.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Standard output and error are joined so a failure message shows either.
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

QStringList pdfFiles()
{
    // Names are sorted, and callers compare snapshots taken before and after a print.
    return QDir(outputFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

// Jobs of the queue not finished yet.
QString pendingJobs() { return cups(QStringLiteral("lpstat"), {QStringLiteral("-o"), queueName()}).trimmed(); }

// Pages of a PDF file as pdftotext reads them (layout kept).
QStringList pdfPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    // pdftotext ends each page with a form feed, so splitting gives one piece per page plus an
    // empty trailing piece, which is dropped.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Whether the first page's text runs along the long side of the sheet (a
// landscape page), from the boxes pdftotext gives the page and the word
// `word`. A printer may put a landscape page on a sheet fed upright and turn
// its content, as cups-pdf does: the sheet alone does not tell.
std::optional<bool> runsAlongLongSide(const QString& path, const QString& word)
{
    QProcess p;
    // -bbox with -f 1 -l 1 writes an HTML description of page 1 only: the page size, and a box for
    // each word.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch sheet =
        QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\"")).match(html);
    // The word is matched by its exact text, with regex characters escaped; only its first box is
    // used.
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                          "yMax=\"([0-9.]+)\">%1</word>")
                               .arg(QRegularExpression::escape(word)))
            .match(html);
    if (!sheet.hasMatch() || !box.hasMatch())
        return std::nullopt;
    const bool sheetWide = sheet.captured(1).toDouble() > sheet.captured(2).toDouble();
    const bool textAcross = box.captured(3).toDouble() - box.captured(1).toDouble()
                            > box.captured(4).toDouble() - box.captured(2).toDouble();
    // An upright sheet with a horizontal word box gives false == true, so portrait. Landscape
    // content turned onto an upright sheet has a box taller than wide, giving false == false, so
    // landscape.
    return sheetWide == textAcross;
}

} // namespace

// Printing through a real print system: the private CUPS server of the test
// command with its cups-pdf queue. A report of 300 sales is printed through
// the main window's print entry and the layout window's print button, the
// print dialog answered through the dialog seam; the PDF that cups-pdf
// writes is read back. The cups-pdf queue makes no copies itself, so the
// filters put every copy into the PDF.
class TestPrint : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests, so the print system is probed a single time.
    void initTestCase();
    void init();
    void cleanup();

    void printDialogListsQueues();
    void printsOnQueue_data();
    void printsOnQueue();
    void refusedJobIsAnError_data();
    void refusedJobIsAnError();
    void pdfFileTakesRangeAndCopies_data();
    void pdfFileTakesRangeAndCopies();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<fixtures::TempDatabase> m_db;
    std::unique_ptr<data::TDataRep> m_dataRep;
    // Set only by initTestCase; m_whyNoCups holds the first missing prerequisite found.
    bool m_cupsReady = false;
    QString m_whyNoCups;

    void exec(const QString& sql) { QCOMPARE(m_db->execAside(sql), QString()); }
    // Runs the print through the main window's entry or a layout window's
    // button, with the print dialog answered by `answer`.
    void print(bool fromMainWindow, bool portrait, const std::function<void(QPrinter&)>& answer,
               int* pageCount);
    // Waits for the queue to finish its jobs and returns the new PDF file
    // (empty when none came within the time allowed).
    QString waitForPdf(const QStringList& before);
};

// A macro rather than a helper, because QFAIL and QSKIP must return from the test function itself;
// do/while(0) makes it act as one statement.
#define REQUIRE_CUPS()                                                                    \
    do {                                                                                  \
        if (!m_cupsReady) {                                                               \
            if (cupsRequired())                                                           \
                QFAIL(qPrintable(m_whyNoCups));                                           \
            QSKIP(qPrintable(m_whyNoCups));                                               \
        }                                                                                 \
    } while (0)

void TestPrint::initTestCase()
{
    // French translations make the real print dialog show the French button texts checked in
    // printDialogListsQueues.
    QVERIFY(common::installQtFrenchTranslations());
    // Prerequisites are checked in order, and the first one missing gives the reason.
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER")) {
        m_whyNoCups = QStringLiteral("CUPS_SERVER is not set: start scripts/cups-start.sh and set "
                                     "CUPS_SERVER=/var/tmp/tabulon-cups/cups.sock");
    } else if (!QPrinterInfo::availablePrinterNames().contains(queueName())) {
        m_whyNoCups = QStringLiteral("queue %1 not offered by the CUPS server %2 (printers: %3)")
                          .arg(queueName(), qEnvironmentVariable("CUPS_SERVER"),
                               QPrinterInfo::availablePrinterNames().join(QStringLiteral(", ")));
    } else if (!QFileInfo(outputFolder()).isDir()) {
        m_whyNoCups = QStringLiteral("no cups-pdf output folder %1").arg(outputFolder());
    } else {
        m_cupsReady = true;
    }
}

void TestPrint::init()
{
    common::setScreenOverride(96, 1080);
    m_dir = std::make_unique<QTemporaryDir>();
    app::setPlacementStoreLocation({m_dir->path() + "/store", QStringLiteral("Tabulon")});
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_db = std::make_unique<fixtures::TempDatabase>(fixtures::Backend::Sqlite);
    TABULON_CREATE_DB(*m_db);
    exec(QStringLiteral("CREATE TABLE Ventes (Ville VARCHAR(20), Montant DOUBLE, Qte INTEGER)"));
    // Integer i * 3 / 300 puts rows 0–99 in Lyon, 100–199 in Nantes and 200–299 in Paris.
    exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO Ventes SELECT CASE i * 3 / %2 WHEN 0 THEN 'Lyon' WHEN 1 THEN 'Nantes' ELSE 'Paris' END, "
        "10.25, 2 FROM n")
             .arg(RowCount - 1)
             .arg(RowCount));
    exec(QStringLiteral(
        "INSERT INTO ParaMPD (Nom_table, Field_name, Field_type, Field_len, Field_dec, Titre, Defaut, Currency, "
        "Ordre) VALUES ('Ventes', 'Ville', 'C', 20, 0, 'Ville', 1, 0, 1), "
        "('Ventes', 'Montant', 'N', 10, 2, 'Montant', 1, 0, 2), "
        "('Ventes', 'Qte', 'C', 5, 0, 'Quantité', 1, 0, 3)"));
    m_dataRep = std::make_unique<data::TDataRep>(m_db->settings());
    m_dataRep->MSConnection->open();
}

void TestPrint::cleanup()
{
    // A test that stopped the queue or made it refuse jobs puts it back.
    if (m_cupsReady) {
        // Both commands run whatever the test did, and their output is ignored.
        cups(QStringLiteral("cupsenable"), {queueName()});
        cups(QStringLiteral("cupsaccept"), {queueName()});
    }
    m_dataRep.reset();
    m_db.reset();
    m_dialogs.reset();
    app::resetPlacementStoreLocation();
    m_dir.reset();
    common::setScreenOverride(0, 0);
}

void TestPrint::print(bool fromMainWindow, bool portrait, const std::function<void(QPrinter&)>& answer,
                      int* pageCount)
{
    // Inserted with ID 1 on each call, so print may run only once per test; the fresh database
    // from init allows that.
    exec(QStringLiteral("INSERT INTO ParaReportSystem (ID, Nom, Titre, Premier_fi, second_fi, from_, Portrait, "
                        "Grille, LigneWrap, MargeG, MargeD, MargeH, PoliceName, PoliceTail, Expression, NewPage) "
                        "VALUES (1, 'Ventes', 'Ventes par ville', 'Ventes', ' ', 'Ventes', %1, 1, 0, 10, 10, 10, "
                        "'Arial', 8, '', 0)")
             .arg(portrait ? 1 : 0));
    // The lambda captures answer by reference, which holds because it is called only during the
    // click below.
    m_dialogs->onPrinter = [&](QPrinter& printer) {
        answer(printer);
        return true;
    };
    if (fromMainWindow) {
        // The main window is local and is destroyed on return, after the check that the layout
        // window it opened is gone.
        app::TmainForm main(*m_dataRep);
        main.ComboDatabase->setCurrentText(m_db->settings().database);
        main.btnConnexion->click();
        QVERIFY(m_dataRep->ReportSystem->locate(QStringLiteral("Nom"), QStringLiteral("Ventes")));
        main.btnPrint->click();
        QCOMPARE(main.findChild<TMainReportForm*>(), nullptr);  // released
        return;
    }
    // A layout window open for changes, its print button pressed.
    TMainReportForm form(*m_dataRep);
    // Opened as for changes: definition query, report name, then the definition and the columns.
    form.Query->setFetchAll(true);
    form.TableReport->setSql({QStringLiteral("Select * from ParaReportSystem where ID=1")});
    layout::CurrentReportName = QStringLiteral("Ventes");
    form.LoadRapport();
    form.LoadColonnes();
    form.btnPrint->click();
    // Filled only on the layout window path, whose engine stays reachable; the main-window path
    // leaves it untouched, so callers start it at 0.
    if (pageCount && form.GridPrint->lastEngine())
        *pageCount = form.GridPrint->lastEngine()->pageCount();
}

QString TestPrint::waitForPdf(const QStringList& before)
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 200 ms for up to 60 s; it waits for both a new file and no pending job on the
    // queue.
    while (timer.elapsed() < 60000) {
        QStringList added = pdfFiles();
        for (const QString& name : before)
            added.removeAll(name);
        if (!added.isEmpty() && pendingJobs().isEmpty())
            return QDir(outputFolder()).filePath(added.constFirst());
        QTest::qWait(200);
    }
    return QString();
}

void TestPrint::printDialogListsQueues()
{
    REQUIRE_CUPS();
    // The queue must be the default printer, which printsOnQueue relies on when the dialog's
    // choice is left as it is.
    QCOMPARE(QPrinterInfo::defaultPrinterName(), queueName());
    // The real dialog, shown without blocking: the queue is offered, the
    // texts are French.
    QPrinter printer(QPrinter::HighResolution);
    // Shown without blocking so its widgets can be inspected, and rejected at the end.
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("Imprimer"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QStringList offered;
    // Items of every combo box are collected, so the check does not depend on which combo lists
    // the printers.
    for (const QComboBox* combo : dialog.findChildren<QComboBox*>())
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
    QVERIFY2(offered.contains(queueName()), qPrintable(offered.join(QStringLiteral(", "))));
    QStringList buttons;
    for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        buttons << b->text().remove(QLatin1Char('&'));
    QVERIFY2(buttons.contains(QStringLiteral("Annuler")), qPrintable(buttons.join(QStringLiteral(", "))));
    QVERIFY2(buttons.contains(QStringLiteral("Imprimer")), qPrintable(buttons.join(QStringLiteral(", "))));
    dialog.reject();
}

void TestPrint::printsOnQueue_data()
{
    QTest::addColumn<bool>("fromMainWindow");
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<int>("from");  // page range, 0 for every page
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");

    QTest::newRow("main window, default printer") << true << true << 0 << 0 << 1;
    // Pages 2–3 in portrait.
    QTest::newRow("layout window, pages 2-3") << false << true << 2 << 3 << 1;
    // Two copies of every page, landscape.
    QTest::newRow("layout window, 2 copies, landscape") << false << false << 0 << 0 << 2;
}

void TestPrint::printsOnQueue()
{
    REQUIRE_CUPS();
    QFETCH(bool, fromMainWindow);
    QFETCH(bool, portrait);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    const QStringList before = pdfFiles();
    QString chosen;

    int pageCount = 0;
    print(fromMainWindow, portrait,
          [&](QPrinter& printer) {
              // What the dialog leaves when the user takes the queue offered first.
              chosen = printer.printerName();
              // The printer is left as chosen, so the default queue is used.
              if (from > 0) {
                  printer.setPrintRange(QPrinter::PageRange);
                  printer.setFromTo(from, to);
              }
              printer.setCopyCount(copies);
          },
          &pageCount);

    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join('\n')));
    QCOMPARE(m_dialogs->printDialogRuns, 1);
    QCOMPARE(chosen, queueName());  // the default printer
    const QString pdf = waitForPdf(before);
    QVERIFY2(!pdf.isEmpty(), qPrintable(QStringLiteral("no PDF from the queue; jobs: ") + pendingJobs()));
    const QStringList pages = pdfPages(pdf);
    const std::optional<bool> landscape = runsAlongLongSide(pdf, QStringLiteral("Ville"));
    QVERIFY2(landscape.has_value(), qPrintable(pdf));
    // Portrait content must read along the short side, and landscape content along the long side.
    QCOMPARE(*landscape, !portrait);

    const QString sep = QString(common::formatSettings().decimalSeparator);
    // 300 × 10.25 = 3075.00, with a space between thousands.
    const QString total = QStringLiteral("3 075") + sep + QStringLiteral("00");
    if (from > 0) {
        // Range 2–3 gives 3 − 2 + 1 = 2 pages.
        QCOMPARE(pages.size(), to - from + 1);
        QVERIFY2(pages[0].contains(QStringLiteral("XX : 2")), qPrintable(pages[0].left(300)));
        QVERIFY(pages[1].contains(QStringLiteral("XX : 3")));
        // The trailing space keeps a header such as "XX : 12" from matching.
        QVERIFY(!pages.join(QString()).contains(QStringLiteral("XX : 1 ")));
        QVERIFY(!pages.join(QString()).contains(QStringLiteral("Nb : ")));  // the title is on page 1
        return;
    }
    // Each copy spans at least three pages.
    QVERIFY2(pages.size() >= 3 * copies, qPrintable(QString::number(pages.size())));
    if (pageCount > 0)
        QCOMPARE(pages.size(), pageCount * copies);
    // The pages are split into equal copies; with 2 copies of n pages, the copies start at 0 and
    // n.
    const int perCopy = int(pages.size()) / copies;
    for (int c = 0; c < copies; ++c) {
        const QString& first = pages[c * perCopy];
        const QString& last = pages[(c + 1) * perCopy - 1];
        QVERIFY2(first.contains(QStringLiteral("XX : 1")), qPrintable(first.left(300)));
        QVERIFY(first.contains(QStringLiteral("Ventes par ville")));
        QVERIFY(first.contains(QStringLiteral("Nb : %1").arg(RowCount)));
        // The last page of each copy shows perCopy as its number, then the grand total.
        QVERIFY(last.contains(QStringLiteral("XX : %1").arg(perCopy)));
        QVERIFY2(last.contains(total), qPrintable(last.right(400)));
    }
}

void TestPrint::refusedJobIsAnError_data()
{
    // The command stops the queue or makes it refuse jobs before the print; cleanup undoes it.
    QTest::addColumn<QString>("command");  // CUPS command run on the queue first, if any
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("message");

    QTest::newRow("stopped printer") << "cupsdisable" << 0
                                     << QStringLiteral("L'imprimante « %1 » est arrêtée").arg(queueName());
    QTest::newRow("queue refusing jobs") << "cupsreject" << 0
                                         << QStringLiteral("L'imprimante « %1 » a refusé l'impression").arg(queueName());
    // Pages 40–41 lie past the report's end, so there is nothing to print.
    QTest::newRow("pages past the end") << "" << 40 << QStringLiteral("Aucune page à imprimer");
}

void TestPrint::refusedJobIsAnError()
{
    REQUIRE_CUPS();
    QFETCH(QString, command);
    QFETCH(int, from);
    QFETCH(QString, message);
    if (!command.isEmpty()) {
        int rc = -1;
        const QString output = cups(command, {queueName()}, &rc);
        // The command must succeed, so the case really runs on a stopped or refusing queue.
        QVERIFY2(rc == 0, qPrintable(output));
    }
    const QStringList before = pdfFiles();

    // From the main window, in portrait.
    print(true, true,
          [&](QPrinter& printer) {
              if (from > 0) {
                  printer.setPrintRange(QPrinter::PageRange);
                  printer.setFromTo(from, from + 1);
              }
          },
          nullptr);

    // Exactly one error message, starting with the expected French text.
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY2(m_dialogs->errors.first().startsWith(message), qPrintable(m_dialogs->errors.first()));
    // Nothing went to the queue: no job waits, no file came.
    QCOMPARE(pendingJobs(), QString());
    // The output folder holds the same files as before.
    QCOMPARE(pdfFiles(), before);
}

void TestPrint::pdfFileTakesRangeAndCopies_data()
{
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QStringList>("headers");  // page header of each page of the file

    // Collated copies repeat the whole range (2, 3, 2, 3); uncollated copies repeat each page in
    // place (2, 2, 3, 3).
    QTest::newRow("collated") << true << QStringList{"XX : 2", "XX : 3", "XX : 2", "XX : 3"};
    QTest::newRow("page by page") << false << QStringList{"XX : 2", "XX : 2", "XX : 3", "XX : 3"};
}

void TestPrint::pdfFileTakesRangeAndCopies()
{
    // A PDF file makes no copies of its own: the report repeats the pages.
    QFETCH(bool, collate);
    // Printed to a file in the temporary folder, so no CUPS check is made.
    const QString pdf = m_dir->path() + QStringLiteral("/ventes.pdf");
    print(false, true,
          [&](QPrinter& printer) {
              printer.setOutputFormat(QPrinter::PdfFormat);
              printer.setOutputFileName(pdf);
              printer.setPrintRange(QPrinter::PageRange);
              printer.setFromTo(2, 3);
              printer.setCopyCount(2);
              printer.setCollateCopies(collate);
          },
          nullptr);

    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join('\n')));
    QStringList headers;
    for (const QString& page : pdfPages(pdf))
        headers << page.section(QLatin1Char('\n'), 0, 0).section(QStringLiteral("  "), 0, 0).trimmed();
    QTEST(headers, "headers");
}

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
