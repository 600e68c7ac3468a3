/*
 * Drives the layout window and the main window against a temporary SQLite database, then checks
 * what the report engine produced. Before each test, init builds fresh state: a screen override, a
 * temporary placement store, scripted dialogs, a database seeded with the Ventes table and its
 * ParaMPD field descriptions, and a layout window whose query fetches all rows. A typical test
 * inserts a ParaReportSystem definition with addDefinition and loads it with open. It then changes
 * grid columns or page values and calls preview, which presses the preview button and returns the
 * engine kept by GridPrint. Assertions read page texts by role and the engine's settings. The
 * main-window tests drop the layout window and click the main window's tool buttons instead.
 */
#include "layout/GridReport.h"
#include "layout/LayoutGlobals.h"
#include "layout/MainReport.h"

#include "app/MainForm.h"
#include "app/PlacementStore.h"
#include "common/Errors.h"
#include "common/FormatSettings.h"
#include "common/Screen.h"
#include "data/DataReport.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "db/Table.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"
#include "page/PageValues.h"
#include "page/PageWidget.h"
#include "report/Page.h"
#include "report/PreviewWindow.h"
#include "report/ReportEngine.h"
#include "support/DbFixtures.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <memory>

using layout::TMainReportForm;
using report::ItemRole;

namespace {

// Matches the rows init inserts, numbered 0 through RowCount − 1, and the "Nb : 150" counts
// asserted below.
constexpr int RowCount = 150;

// Texts of one role over every page of the report.
QStringList allTexts(report::ReportEngine& engine, ItemRole role)
{
    // Pages are walked in order, so the list keeps report order; comparisons of the whole list,
    // such as the group headers in totals, depend on it.
    QStringList texts;
    for (int i = 0; i < engine.pageCount(); ++i)
        texts << engine.page(i)->texts(role);
    return texts;
}

} // namespace

// Preview and print of the layout window through its grid-to-report
// component, checked on the engine's page model; and the main window's
// modify, preview and print entries end to end. Over a SQLite table of 150
// sales in three towns (50 rows each, stored town by town).
class TestPreview : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and each data row, and cleanup after, so no
    // test sees another's database or window.
    void init();
    void cleanup();

    void previewShowsPagesWithHeader();
    void totals_data();
    void totals();
    void emptyTitleHidesTitleBand();
    void pageSetup_data();
    void pageSetup();
    void secondPreviewKeepsFirstSettings();
    void printCancelledChangesNothing();
    void printToPdf();
    void reportFaultReachesCaller();
    void countAndRowLimit_data();
    void countAndRowLimit();
    void rowsLeftOutOnBothBackends_data();
    void rowsLeftOutOnBothBackends();

    void mainWindowEntries_data();
    void mainWindowEntries();
    void emptyCatalogueDoesNothing();
    void openingFailureGoesToErrorHandler();

private:
    // Created in this order by init; cleanup releases them in reverse so the form goes before the
    // data module and database it was built on.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<fixtures::TempDatabase> m_db;
    std::unique_ptr<data::TDataRep> m_dataRep;
    std::unique_ptr<TMainReportForm> m_form;

    // QCOMPARE inside a helper returns only from the helper: a failed statement records the
    // failure, but the calling test carries on. execAside's returned text is expected to be empty.
    void exec(const QString& sql) { QCOMPARE(m_db->execAside(sql), QString()); }
    // The multi-argument arg in the body fills %2 to %5 in order, so from goes to from_ and
    // expression to Expression. The tests pass a field name as expression to group by it and set
    // newPage for a page per group.
    void addDefinition(int id, const QString& name, const QString& title, const QString& expression = {},
                       bool newPage = false, const QString& from = QStringLiteral("Ventes"));
    // The opening sequence up to the preview: load the definition, build the columns.
    void open(int id, const QString& name);
    grid::GridColumn* column(const QString& field) const
    {
        // The lookup is case-sensitive, so fields must be spelled as in the table, e.g. "Montant".
        return m_form->DbGrid->findColumn(field, Qt::CaseSensitive);
    }
    // Runs a preview; the preview window closes at once.
    report::ReportEngine& preview();
    // Replaces the sales by `rows` rows, a third in each town, in town order.
    void fillSales(int rows);
};

void TestPreview::init()
{
    // 1080 is the screen height that the preview sizing in previewShowsPagesWithHeader is derived
    // from: 1080 − 5 = 1075.
    common::setScreenOverride(96, 1080);
    m_dir = std::make_unique<QTemporaryDir>();
    // Placements go under the temporary folder, so each test starts with no stored placements and
    // leaves none behind.
    app::setPlacementStoreLocation({m_dir->path() + "/store", QStringLiteral("Tabulon")});
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_db = std::make_unique<fixtures::TempDatabase>(fixtures::Backend::Sqlite);
    // The schema is created before any exec, so ParaMPD and ParaReportSystem exist for the inserts
    // below.
    TABULON_CREATE_DB(*m_db);
    exec(QStringLiteral("CREATE TABLE Ventes (Ville VARCHAR(20), Montant DOUBLE, Qte INTEGER, Payee BOOLEAN)"));
    // The seed row 0 plus steps while i < 149 give i = 0 to 149. Integer i / 50 puts rows 0–49 in
    // Lyon, 50–99 in Nantes and 100–149 in Paris, and Payee alternates from 0 on row 0.
    exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO Ventes SELECT CASE i / 50 WHEN 0 THEN 'Lyon' WHEN 1 THEN 'Nantes' ELSE 'Paris' END, "
        "10.25, 2, i % 2 FROM n")
             .arg(RowCount - 1));
    // Titre gives the printed column titles, e.g. Quantité and Payée, and Ordre 1–4 gives the
    // column order asserted in previewShowsPagesWithHeader.
    exec(QStringLiteral(
        "INSERT INTO ParaMPD (Nom_table, Field_name, Field_type, Field_len, Field_dec, Titre, Defaut, Currency, "
        "Ordre) VALUES ('Ventes', 'Ville', 'C', 20, 0, 'Ville', 1, 0, 1), "
        "('Ventes', 'Montant', 'N', 10, 2, 'Montant', 1, 0, 2), "
        "('Ventes', 'Qte', 'C', 5, 0, 'Quantité', 1, 0, 3), "
        "('Ventes', 'Payee', 'L', 3, 0, 'Payée', 1, 0, 4)"));
    m_dataRep = std::make_unique<data::TDataRep>(m_db->settings());
    m_dataRep->MSConnection->open();
    m_form = std::make_unique<TMainReportForm>(*m_dataRep);
    // Fetching everything is the default here; countAndRowLimit and the main-window entries cover
    // fetching as needed.
    m_form->Query->setFetchAll(true);
}

void TestPreview::cleanup()
{
    // The placement store location is reset before the folder holding it is removed, and the
    // screen override is dropped last with zero values.
    m_form.reset();
    m_dataRep.reset();
    m_db.reset();
    m_dialogs.reset();
    app::resetPlacementStoreLocation();
    m_dir.reset();
    common::setScreenOverride(0, 0);
}

void TestPreview::addDefinition(int id, const QString& name, const QString& title, const QString& expression,
                                bool newPage, const QString& from)
{
    // Values are spliced into the SQL text, so names, titles and expressions must not contain a
    // single quote. Portrait, grid, the three margins of 10 and the Arial 8 font are fixed for
    // every definition.
    exec(QStringLiteral("INSERT INTO ParaReportSystem (ID, Nom, Titre, Premier_fi, second_fi, from_, Portrait, "
                        "Grille, LigneWrap, MargeG, MargeD, MargeH, PoliceName, PoliceTail, Expression, NewPage) "
                        "VALUES (%1, '%2', '%3', 'Ventes', ' ', '%4', 1, 1, 0, 10, 10, 10, 'Arial', 8, '%5', %6)")
             .arg(id)
             .arg(name, title, from, expression)
             .arg(newPage ? 1 : 0));
}

void TestPreview::open(int id, const QString& name)
{
    // The definition query must be set before LoadRapport reads it. LoadColonnes comes after, so
    // the grid columns follow the loaded definition.
    m_form->TableReport->setSql({QStringLiteral("Select * from ParaReportSystem where ID=%1").arg(id)});
    layout::CurrentReportName = name;
    m_form->LoadRapport();
    m_form->LoadColonnes();
}

report::ReportEngine& TestPreview::preview()
{
    // The sender decides the action: the same handler prints when passed btnPrint.
    m_form->BtnPreviewClick(m_form->BtnPreview);
    // Modal dialogs go through m_dialogs, so the click returns once the preview is dismissed, and
    // the engine stays readable from GridPrint. qFatal stops the whole program, since there is no
    // engine to return a reference to.
    report::ReportEngine* engine = m_form->GridPrint->lastEngine();
    if (!engine)
        qFatal("no preview ran");
    return *engine;
}

void TestPreview::fillSales(int rows)
{
    // Integer i * 3 / rows splits the rows into thirds in order. For 501 rows, i 0–166 give Lyon,
    // 167–333 Nantes and 334–500 Paris. The seed row i = 0 is always produced, so at least one row
    // is inserted.
    exec(QStringLiteral("DELETE FROM Ventes"));
    exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO Ventes SELECT CASE i * 3 / %2 WHEN 0 THEN 'Lyon' WHEN 1 THEN 'Nantes' ELSE 'Paris' END, "
        "10.25, 2, i % 2 FROM n")
             .arg(rows - 1)
             .arg(rows));
}

void TestPreview::previewShowsPagesWithHeader()
{
    addDefinition(1, "Ventes", "Ventes par ville");
    open(1, "Ventes");
    QSize shownSize;
    QString caption;
    // Size and caption are captured while the dialog is open, because the window is gone once
    // preview returns; returning Rejected closes it.
    m_dialogs->onModal = [&](QDialog& d) {
        shownSize = d.size();
        if (auto* w = qobject_cast<report::PreviewWindow*>(&d))
            caption = w->pageCaption();
        return int(QDialog::Rejected);
    };

    report::ReportEngine& engine = preview();

    // The single modal is the preview window itself.
    QCOMPARE(m_dialogs->modalTitles.size(), 1);
    QVERIFY(caption.startsWith(QStringLiteral("Page 1")));
    // The preview window is the screen's height less 5 px by 900 px.
    QCOMPARE(engine.settings().preview.formHeight, 1075);
    QCOMPARE(engine.settings().preview.formWidth, 900);
    // formWidth is the engine's setting, and shownSize is the size the dialog really had when
    // shown.
    QCOMPARE(shownSize.width(), 900);
    // At least three pages, so that page(2) below exists.
    QVERIFY(engine.pageCount() >= 3);
    const report::Page& third = *engine.page(2);
    // The page header carries the page number, so page index 2 shows 3.
    QCOMPARE(third.texts(ItemRole::PageHeader).first(), QStringLiteral("XX : 3"));
    // The date uses the application's short date format, so the check follows its format settings,
    // not a fixed pattern.
    QVERIFY(third.containsText(QStringLiteral("Le : ")
                               + QDate::currentDate().toString(common::formatSettings().shortDateFormat)));
    // Title and count on the first page only; every row printed once.
    const QStringList titles = engine.page(0)->texts(ItemRole::PageTitle);
    QVERIFY(titles.contains(QStringLiteral("Ventes par ville")));
    QVERIFY(titles.contains(QStringLiteral("Nb : 150")));
    QVERIFY(third.texts(ItemRole::PageTitle).isEmpty());
    // endRow of the last page equals the row count, 150, so no row was dropped at the end.
    QCOMPARE(engine.page(engine.pageCount() - 1)->endRow, qint64(RowCount));
    // Printed columns in grid order with the fields' display formats.
    QCOMPARE(engine.page(0)->texts(ItemRole::ColumnTitle),
             (QStringList{"Ville", "Montant", "Quantité", "Payée"}));
    // (an empty cell, false under "X;", prints no text)
    const QString amount = QStringLiteral("10") + common::formatSettings().decimalSeparator + QStringLiteral("25");
    // Row 0 gives Lyon, the amount and 2, with Payee 0 printing nothing; row 1 then repeats them
    // and prints X for Payee 1. The decimal separator keeps the amount right under any locale,
    // e.g. 10,25 with a comma.
    QCOMPARE(engine.page(0)->texts(ItemRole::Cell).mid(0, 7),
             (QStringList{"Lyon", amount, "2", "Lyon", amount, "2", "X"}));
}

void TestPreview::totals_data()
{
    // expression groups by a field when not empty, newPage asks for a page per group, and sumShown
    // sets the Montant column's visibility; the last three columns are expected outcomes.
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("newPage");
    QTest::addColumn<bool>("sumShown");
    QTest::addColumn<bool>("grandTotals");
    QTest::addColumn<bool>("groupTotals");
    QTest::addColumn<QString>("countCaption");

    // With groups and a visible sum, both totals bands show and the count is written into the
    // title band's right caption.
    QTest::newRow("visible sum, groups with headers") << "Ville" << false << true << true << true << "Nb : 150";
    // The group totals band is switched on; without groups it prints nothing.
    QTest::newRow("visible sum, no groups") << "" << false << true << true << true << "Nb : 150";
    // The title band shows the group; its right caption is left as it was.
    QTest::newRow("visible sum, one group per page") << "Ville" << true << true << false << true << "avant";
    // With Montant hidden, both totals bands stay off and the count caption is written, with or
    // without a page per group.
    QTest::newRow("hidden sum column") << "Ville" << false << false << false << false << "Nb : 150";
    QTest::newRow("hidden sum, one group per page") << "Ville" << true << false << false << false << "Nb : 150";
}

void TestPreview::totals()
{
    QFETCH(QString, expression);
    QFETCH(bool, newPage);
    QFETCH(bool, sumShown);
    addDefinition(1, "Ventes", "Ventes par ville", expression, newPage);
    open(1, "Ventes");
    // The visibility is set after open, because LoadColonnes builds the columns.
    column(QStringLiteral("Montant"))->setVisible(sumShown);
    // A known caption is planted so the case that leaves the caption alone can be told apart from
    // one that overwrites it with the count.
    m_form->GridPrint->settings.bands.pageTitle.right.caption = QStringLiteral("avant");

    report::ReportEngine& engine = preview();

    const report::ReportBands& bands = engine.settings().bands;
    QFETCH(bool, grandTotals);
    QFETCH(bool, groupTotals);
    QCOMPARE(bands.gridTotals.visible == report::BandVisibility::Shown, grandTotals);
    QCOMPARE(bands.groupTotals.visible == report::BandVisibility::Shown, groupTotals);
    QTEST(bands.pageTitle.right.caption, "countCaption");
    // What prints: the sums with their mask, "### ###.00".
    const QString sep = QString(common::formatSettings().decimalSeparator);
    const QStringList grand = allTexts(engine, ItemRole::GrandTotal);
    // 150 × 10.25 = 1537.50, printed under the mask with a space between thousands.
    QCOMPARE(grand.contains(QStringLiteral("1 537") + sep + QStringLiteral("50")), grandTotals);
    const QStringList groups = allTexts(engine, ItemRole::GroupTotal);
    // 50 × 10.25 = 512.50 per town, once for each of the three towns; with no group expression the
    // group totals band prints nothing.
    QCOMPARE(groups.count(QStringLiteral("512") + sep + QStringLiteral("50")),
             groupTotals && !expression.isEmpty() ? 3 : 0);
    if (newPage && !expression.isEmpty()) {
        // One town per page, its name in the title band, no group header.
        QCOMPARE(engine.pageCount(), 3);
        QVERIFY(engine.page(1)->texts(ItemRole::PageTitle).contains(QStringLiteral("Nantes")));
        QVERIFY(allTexts(engine, ItemRole::GroupHeader).isEmpty());
    } else if (!expression.isEmpty()) {
        // Group headers come in the stored town order, as the list keeps report order.
        QCOMPARE(allTexts(engine, ItemRole::GroupHeader), (QStringList{"Lyon", "Nantes", "Paris"}));
    }
}

void TestPreview::emptyTitleHidesTitleBand()
{
    addDefinition(1, "Ventes", "");
    open(1, "Ventes");

    report::ReportEngine& engine = preview();

    QCOMPARE(engine.settings().bands.pageTitle.visible, report::BandVisibility::Hidden);
    QVERIFY(engine.page(0)->texts(ItemRole::PageTitle).isEmpty());
    // The count is printed in the title band, so hiding the band removes the count too.
    QVERIFY(!engine.page(0)->containsText(QStringLiteral("Nb : 150")));
}

void TestPreview::pageSetup_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("lines");
    QTest::addColumn<bool>("variableHeight");

    // Each row flips orientation, grid lines and row height together.
    QTest::newRow("portrait, lines, fixed rows") << false << true << false;
    QTest::newRow("landscape, no lines, variable rows") << true << false << true;
}

void TestPreview::pageSetup()
{
    addDefinition(1, "Ventes", "Ventes");
    open(1, "Ventes");
    QFETCH(bool, landscape);
    QFETCH(bool, lines);
    QFETCH(bool, variableHeight);
    // These page values override the margins of 10 loaded from the definition.
    m_form->Report->setOrientation(landscape ? page::Orientation::Landscape : page::Orientation::Portrait);
    m_form->Report->setValue(page::PageValues::TopMargin, 20);
    m_form->Report->setValue(page::PageValues::LeftMargin, 15);
    m_form->Report->setValue(page::PageValues::RightMargin, 25);
    // The layout's bottom margin is not the printed one.
    m_form->Report->setValue(page::PageValues::BottomMargin, 40);
    m_form->Quadrillage->setChecked(lines);
    m_form->LignVariable->setChecked(variableHeight);

    report::ReportEngine& engine = preview();

    const report::ReportSettings& s = engine.settings();
    QCOMPARE(s.page.marginTop, 20.0);
    QCOMPARE(s.page.marginLeft, 15.0);
    QCOMPARE(s.page.marginRight, 25.0);
    QCOMPARE(s.page.marginBottom, 15.0);
    // Column and row lines both follow the single Quadrillage check box.
    QCOMPARE(s.colLines, lines);
    QCOMPARE(s.rowLines, lines);
    QCOMPARE(s.rowHeight, variableHeight ? report::RowHeightMode::Variable : report::RowHeightMode::Fixed);
    const report::Page& first = *engine.page(0);
    // A4 in millimetres, 210 × 297, swapped for landscape.
    QCOMPARE(first.width, landscape ? 297.0 : 210.0);
    QCOMPARE(first.height, landscape ? 210.0 : 297.0);
    // The columns fill the printable width: 15 mm to width − 25 mm.
    double left = first.width, right = 0;
    for (const report::PageItem& item : first.items)
        if (item.role == ItemRole::ColumnTitle) {
            left = std::min(left, item.rect.left());
            right = std::max(right, item.rect.right());
        }
    // (text boxes sit a cell padding inside their column)
    QVERIFY(left >= 15 && left < 17);
    QVERIFY(right <= first.width - 25 && right > first.width - 27);
    // Nothing below the 15 mm bottom margin.
    for (const report::PageItem& item : first.items)
        QVERIFY(item.rect.bottom() <= first.height - 15 + 1e-6);
    const auto gridLines = std::count_if(first.items.cbegin(), first.items.cend(),
                                         [](const report::PageItem& i) { return i.role == ItemRole::GridLine; });
    // Any grid line at all counts when lines are on, and none may appear when they are off.
    QCOMPARE(gridLines > 0, lines);
}

void TestPreview::secondPreviewKeepsFirstSettings()
{
    addDefinition(1, "Ventes", "Ventes par ville", "Ville", true);
    open(1, "Ventes");
    column(QStringLiteral("Montant"))->setVisible(false);
    preview();  // no totals: the count caption is written
    column(QStringLiteral("Montant"))->setVisible(true);

    // The second run starts from GridPrint's settings as the first run left them, not from a fresh
    // copy.
    report::ReportEngine& engine = preview();

    // With totals and a page per group the caption is left as the first run wrote it.
    QCOMPARE(engine.settings().bands.pageTitle.right.caption, QStringLiteral("Nb : 150"));
    // Two previews and a visibility change leave FChange unset.
    QVERIFY(!m_form->FChange);
}

void TestPreview::printCancelledChangesNothing()
{
    addDefinition(1, "Ventes", "Ventes");
    open(1, "Ventes");
    grid::GridColumn* montant = column(QStringLiteral("Montant"));
    montant->setVisible(false);
    // A copy taken before printing, to show that a cancelled dialog leaves the settings as they
    // were.
    const report::ReportSettings before = m_form->GridPrint->settings;
    // Returning false answers the print dialog with a cancel.
    m_dialogs->onPrinter = [](QPrinter&) { return false; };

    m_form->BtnPreviewClick(m_form->btnPrint);

    QCOMPARE(m_dialogs->printDialogRuns, 1);
    // The column's report visibility is still true although the grid column was hidden, so the
    // grid was not copied into the report settings before the dialog.
    QVERIFY(montant->report().visible);  // not copied from the grid
    QCOMPARE(m_form->GridPrint->settings.title, before.title);
    QCOMPARE(m_form->GridPrint->settings.preview.formHeight, before.preview.formHeight);
    // No engine exists: rendering starts only once the dialog is accepted.
    QCOMPARE(m_form->GridPrint->lastEngine(), nullptr);
    QVERIFY(m_dialogs->modalTitles.isEmpty());
}

void TestPreview::printToPdf()
{
    addDefinition(1, "Ventes", "Ventes par ville");
    open(1, "Ventes");
    const QString pdf = m_dir->path() + QStringLiteral("/ventes.pdf");
    // The print dialog is answered by sending the output to a PDF in the temporary folder.
    m_dialogs->onPrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };

    m_form->BtnPreviewClick(m_form->btnPrint);

    QVERIFY(QFile::exists(pdf));
    QCOMPARE(m_form->GridPrint->printerIndex, -1);  // a file, not a listed printer
    // Printing sets the printer to grayscale, whatever the dialog left.
    QCOMPARE(m_form->GridPrint->printer().colorMode(), QPrinter::GrayScale);
    QVERIFY(m_dialogs->modalTitles.isEmpty());  // printing shows no preview
    // pdftotext is an external tool. The test is skipped, not failed, when it does not finish
    // within 20 s or exits with an error.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(20000) || text.exitCode() != 0)
        QSKIP("pdftotext is not available");
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    // On failure, the first 400 characters of the extracted text are printed for diagnosis.
    QVERIFY2(content.contains(QStringLiteral("Ventes par ville")), qPrintable(content.left(400)));
    QVERIFY(content.contains(QStringLiteral("XX : 1")));
    QVERIFY(content.contains(QStringLiteral("Nb : 150")));
}

void TestPreview::reportFaultReachesCaller()
{
    // A group expression naming no field of the query.
    addDefinition(1, "Ventes", "Ventes", "Vile");
    // Opening succeeds; the fault only shows when the report runs.
    open(1, "Ventes");

    // The error leaves the click handler as common::Error instead of being shown in a dialog, and
    // no preview opens.
    QVERIFY_THROWS_EXCEPTION(common::Error, m_form->BtnPreviewClick(m_form->BtnPreview));
    QVERIFY(m_dialogs->modalTitles.isEmpty());
}

void TestPreview::countAndRowLimit_data()
{
    QTest::addColumn<int>("rows");          // rows the table holds
    QTest::addColumn<int>("limit");         // the window's row limit, 0 for none
    QTest::addColumn<bool>("fetchAll");     // false: rows fetched as needed (modify)
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("pagePerGroup"); // grouped by town, a new page per group
    QTest::addColumn<QString>("select");    // first line of the report data query
    QTest::addColumn<int>("printed");       // rows the report prints
    QTest::addColumn<QString>("count");     // the title band's count, "" for none
    QTest::addColumn<QString>("note");      // the report's closing note

    const QString cut = QStringLiteral("Nb : 500 (limité aux 500 premières lignes)");
    const QString note = QStringLiteral("Liste limitée aux 500 premières lignes");
    // With a limit, the window's data query starts with a top clause of that size; with 0 it stays
    // "Select * ".
    const QString top = QStringLiteral("Select top 500 * ");
    // The count is of the rows printed, however many were fetched before.
    QTest::newRow("150 rows fetched as needed") << 150 << 500 << false << "Ventes" << false << top << 150
                                                << "Nb : 150" << "";
    // 500 rows under a limit of 500 leave nothing out, so the count shows no cut text and no note
    // follows.
    QTest::newRow("exactly the limit is no cut") << 500 << 500 << true << "Ventes" << false << top << 500
                                                 << "Nb : 500" << "";
    // 501 rows under 500: 500 print and the count says the list was cut.
    QTest::newRow("one row past the limit") << 501 << 500 << true << "Ventes" << false << top << 500 << cut
                                            << "";
    QTest::newRow("one row past, fetched as needed") << 501 << 500 << false << "Ventes" << false << top << 500
                                                     << cut << "";
    // No count caption: the report ends with the note instead.
    QTest::newRow("page per group, cut") << 501 << 500 << true << "Ventes" << true << top << 500 << "" << note;
    // With a page per group and nothing left out, there is neither a count nor a note.
    QTest::newRow("page per group, exactly the limit") << 500 << 500 << true << "Ventes" << true << top << 500
                                                       << "" << "";
    QTest::newRow("no title, cut") << 501 << 500 << true << "" << false << top << 500 << "" << note;
    // A limit of 20 over 30 rows shows that both the clause and the texts follow the limit.
    QTest::newRow("another limit") << 30 << 20 << false << "Ventes" << false << "Select top 20 * " << 20
                                   << "Nb : 20 (limité aux 20 premières lignes)" << "";
    // A limit of 0 keeps every row, 501, with a plain count.
    QTest::newRow("no limit") << 501 << 0 << false << "Ventes" << false << "Select * " << 501 << "Nb : 501"
                              << "";
}

void TestPreview::countAndRowLimit()
{
    QFETCH(int, rows);
    QFETCH(int, limit);
    QFETCH(bool, fetchAll);
    QFETCH(QString, title);
    QFETCH(bool, pagePerGroup);
    QFETCH(int, printed);
    QFETCH(QString, count);
    QFETCH(QString, note);
    fillSales(rows);
    addDefinition(1, "Ventes", title, pagePerGroup ? QStringLiteral("Ville") : QString(), pagePerGroup);
    // Fetch mode and row limit are set before open, which builds the query with its top clause,
    // checked next.
    m_form->Query->setFetchAll(fetchAll);
    m_form->ReportRowLimit = limit;
    open(1, "Ventes");
    QTEST(m_form->Query->sql().first(), "select");
    // When fetching as needed and more rows will print than one chunk, the query must not hold
    // them all yet. This shows that the preview reads the rest itself.
    if (!fetchAll && printed > db::Dataset::ChunkSize)
        QVERIFY(m_form->Query->recordCount() < printed);  // more rows to come
    QString status;
    // The status label named PreviewStatus is read while the preview is open.
    m_dialogs->onModal = [&](QDialog& d) {
        if (auto* line = d.findChild<QLabel*>(QStringLiteral("PreviewStatus")))
            status = line->text();
        return int(QDialog::Rejected);
    };

    report::ReportEngine& engine = preview();

    QCOMPARE(engine.page(engine.pageCount() - 1)->endRow, qint64(printed));
    const QStringList titleTexts = allTexts(engine, ItemRole::PageTitle);
    // The filter keeps only texts holding the count, leaving out the report title.
    const QStringList counts = titleTexts.filter(QStringLiteral("Nb : "));
    QCOMPARE(counts.isEmpty() ? QString() : counts.first(), count);
    const QStringList notes = allTexts(engine, ItemRole::ClosingNote);
    QCOMPARE(notes.isEmpty() ? QString() : notes.join('|'), note);
    // The preview says so too whenever rows were left out.
    const bool leftOut = limit > 0 && rows > limit;
    // Rows are left out only with a limit and more rows than it: 501 > 500 yes, 500 > 500 no.
    QCOMPARE(status.contains(QStringLiteral("limitée aux %1 premières lignes").arg(limit)), leftOut);
    // The status stays empty when nothing was left out.
    QCOMPARE(status.isEmpty(), !leftOut);
}

void TestPreview::rowsLeftOutOnBothBackends_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("fetchAll");
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("leftOut");
    // Every backend gets the same four rows; the backend name prefixes each row name so the names
    // stay unique.
    for (auto backend : fixtures::allBackends) {
        const QByteArray name = fixtures::backendName(backend).toUtf8();
        QTest::newRow(name + ", 3 rows under a top 5") << int(backend) << 3 << true << 3 << false;
        QTest::newRow(name + ", exactly 5") << int(backend) << 5 << true << 5 << false;
        QTest::newRow(name + ", 6 rows") << int(backend) << 6 << true << 5 << true;
        QTest::newRow(name + ", 6 rows fetched as needed") << int(backend) << 6 << false << 5 << true;
    }
}

void TestPreview::rowsLeftOutOnBothBackends()
{
    QFETCH(int, backend);
    QFETCH(int, rows);
    QFETCH(bool, fetchAll);
    // A database of its own per row, apart from the one init built.
    fixtures::TempDatabase db{fixtures::Backend(backend)};
    QStringList setup{QStringLiteral("CREATE TABLE Lignes (N INTEGER)")};
    for (int i = 0; i < rows; ++i)
        setup << QStringLiteral("INSERT INTO Lignes VALUES (%1)").arg(i);
    // When createWith reports false, the row returns early and passes with no checks.
    if (!fixtures::createWith(db, setup))
        return;
    data::TDataRep dataRep(db.settings());
    dataRep.MSConnection->open();
    db::Query query(dataRep.MSConnection);
    // With top 5 and detection on, kept is min(rows, 5), and leftOut is rows > 5: 6 rows keep 5
    // and report rows left out.
    query.setSql({QStringLiteral("Select top 5 * "), QStringLiteral("From Lignes")});
    query.setDetectRowsLeftOut(true);
    query.setFetchAll(fetchAll);

    query.open();
    // fetchRemaining reads to the end in the fetch-as-needed case, so its answer is comparable
    // with fetching everything.
    query.fetchRemaining();

    QTEST(query.recordCount(), "kept");
    QTEST(query.rowsLeftOut(), "leftOut");
    // Read again: the same answer, and nothing left over from the first reading.
    query.refresh();
    QTEST(query.recordCount(), "kept");
    QTEST(query.rowsLeftOut(), "leftOut");
    query.close();
    // Closing the query clears the flag.
    QVERIFY(!query.rowsLeftOut());
}

void TestPreview::mainWindowEntries_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("fetchAll");

    // Opening for changes also leaves the query fetching as needed.
    QTest::newRow("modify") << "BtnModif" << false;
    QTest::newRow("preview") << "BtnPreview" << false;
    // The preview and printing read the rows from the database as they need
    // them: the window's query keeps only its first rows.
    QTest::newRow("print") << "btnPrint" << false;
}

void TestPreview::mainWindowEntries()
{
    QFETCH(QString, button);
    QFETCH(bool, fetchAll);
    // Two definitions, so the check on CurrentReportName shows the located one, Ventes, is opened
    // rather than the first.
    addDefinition(1, "Achats", "Achats du mois");
    addDefinition(2, "Ventes", "Ventes par ville");
    // The layout window from init is destroyed; the main window opens its own.
    m_form.reset();
    app::TmainForm main(*m_dataRep);
    main.ComboDatabase->setCurrentText(m_db->settings().database);
    // Selecting the test database and pressing connect loads the definitions; no message may
    // appear.
    main.btnConnexion->click();
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join('\n')));
    // The catalogue is positioned on Ventes before the entry button is pressed.
    QVERIFY(m_dataRep->ReportSystem->locate(QStringLiteral("Nom"), QStringLiteral("Ventes")));

    // What the opened window looked like while it was in use.
    QString shown;
    // Starts opposite the expected value, so the check fails if seeForm never ran.
    bool queryFetchAll = !fetchAll;
    int columns = -1;
    QString firstPageHeader;
    auto seeForm = [&](TMainReportForm* form) {
        queryFetchAll = form->Query->fetchAll();
        columns = form->DbGrid->columnCount();
    };
    // Modify shows the layout window itself as the modal. Preview shows a window whose parent is
    // the layout window, and its engine is read while it is still open.
    m_dialogs->onModal = [&](QDialog& d) {
        shown = d.metaObject()->className();
        if (auto* form = qobject_cast<TMainReportForm*>(&d)) {
            seeForm(form);
        } else if (auto* form = qobject_cast<TMainReportForm*>(d.parentWidget())) {
            seeForm(form);
            firstPageHeader = form->GridPrint->lastEngine()->page(0)->texts(ItemRole::PageTitle).join('|');
        }
        return int(QDialog::Rejected);
    };
    const QString pdf = m_dir->path() + QStringLiteral("/main.pdf");
    // Printing shows no modal, so the layout window is found as a child of the main window while
    // the print dialog runs.
    m_dialogs->onPrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        if (auto* form = main.findChild<TMainReportForm*>())
            seeForm(form);
        return true;
    };

    // The button is found by its object name, taken from the data row.
    main.findChild<QToolButton*>(button)->click();

    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join('\n')));
    QCOMPARE(layout::CurrentReportName, QStringLiteral("Ventes"));
    QCOMPARE(queryFetchAll, fetchAll);
    // Four columns, one for each ParaMPD field of Ventes.
    QCOMPARE(columns, 4);
    if (button == QLatin1String("BtnModif")) {
        QCOMPARE(shown, QStringLiteral("layout::TMainReportForm"));
    } else if (button == QLatin1String("BtnPreview")) {
        QCOMPARE(shown, QStringLiteral("report::PreviewWindow"));
        QCOMPARE(firstPageHeader, QStringLiteral("Ventes par ville|Nb : 150"));
    } else {
        QVERIFY(shown.isEmpty());
        QVERIFY(QFile::exists(pdf));
    }
    // The window was released.
    QCOMPARE(main.findChild<TMainReportForm*>(), nullptr);
}

void TestPreview::emptyCatalogueDoesNothing()
{
    m_form.reset();
    app::TmainForm main(*m_dataRep);
    main.ComboDatabase->setCurrentText(m_db->settings().database);
    main.btnConnexion->click();
    // No definition was inserted, so the catalogue is at its end.
    QVERIFY(m_dataRep->ReportSystem->eof());

    // Each entry is pressed on the empty catalogue in turn.
    for (QToolButton* b : {main.BtnModif, main.BtnPreview, main.btnPrint})
        b->click();

    QVERIFY(m_dialogs->modalTitles.isEmpty());
    QCOMPARE(m_dialogs->printDialogRuns, 0);
    QVERIFY(m_dialogs->errors.isEmpty());
}

void TestPreview::openingFailureGoesToErrorHandler()
{
    // from_ names a table that does not exist, so opening the report's query fails.
    addDefinition(1, "Cassé", "Cassé", {}, false, QStringLiteral("TableAbsente"));
    m_form.reset();
    app::TmainForm main(*m_dataRep);
    main.ComboDatabase->setCurrentText(m_db->settings().database);
    main.btnConnexion->click();

    main.BtnPreview->click();

    // The failure reaches the scripted error handler as one message naming the table, and no
    // layout window is left behind.
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY2(m_dialogs->errors.first().contains(QStringLiteral("TableAbsente")), qPrintable(m_dialogs->errors.first()));
    QVERIFY(m_dialogs->modalTitles.isEmpty());
    QCOMPARE(main.findChild<TMainReportForm*>(), nullptr);
}

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
