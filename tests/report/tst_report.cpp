// The report engine seen through its page model, its design files, its PDF
// output and its preview window.
#include "ReportFixture.h"
#include "support/ScriptedDialogs.h"

#include "common/FormatSettings.h"
#include "common/NumberPicture.h"
#include "report/Design.h"
#include "report/Expression.h"
#include "report/Page.h"
#include "report/PageModel.h"
#include "report/PreviewWindow.h"
#include "report/ReportEngine.h"
#include "report/TextMeasurer.h"

#include <QFile>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;
using fixture::cells;
using fixture::dump;
using fixture::money;

// Each runner executes one test class and returns its qExec status, which main combines.
int runExpressionTests(int argc, char** argv);
int runFittingTests(int argc, char** argv);
int runSpreadsheetTests(int argc, char** argv);
int runSearchTests(int argc, char** argv);
int runTextRunTests(int argc, char** argv);

namespace {

// A fixed print date keeps the header text "Le : 05/03/2024" the same on every run.
const QDate kPrintDate(2024, 3, 5);

} // namespace

// These tests drive a ReportEngine through its settings, columns, rows and print date, then
// inspect the laid-out pages, design files, PDF output and preview window.
class TestReport : public QObject {
    Q_OBJECT

private:
    // The French formats live from initTestCase to cleanupTestCase. Dialogs and engine are rebuilt
    // for each test function in init.
    std::unique_ptr<fixture::FrenchFormats> m_formats;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // The engine is given a raw pointer to the rows, so this member keeps the row source alive
    // while the engine reads it.
    std::unique_ptr<MemoryRowSource> m_rows;
    std::unique_ptr<ReportEngine> m_e;

    // The engine set up with `rows` people and the fixture's columns.
    ReportEngine& engine(int rows, const ReportSettings& settings = fixture::settings())
    {
        // Each call replaces the rows and sets settings, columns, rows and print date again on the
        // same engine. This lets one test run many sizes in turn.
        m_rows = fixture::people(rows);
        m_e->setSettings(settings);
        m_e->setColumns(fixture::columns());
        m_e->setRows(m_rows.get());
        m_e->setPrintDate(kPrintDate);
        return *m_e;
    }

private slots:
    void initTestCase()
    {
        m_formats = std::make_unique<fixture::FrenchFormats>();
    }
    void cleanupTestCase() { m_formats.reset(); }
    void init()
    {
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_e = std::make_unique<ReportEngine>();
    }
    void cleanup()
    {
        m_e.reset();
        m_dialogs.reset();
    }

    // Pages must follow each other without gap or overlap, print every row once, and repeat the
    // header and column titles.
    void pagesCoverEveryRowOnceWithHeaders()
    {
        ReportEngine& e = engine(500);
        const int count = e.pageCount();
        QVERIFY(count > 3);
        qint64 expectedFirst = 0;
        int printed = 0;
        for (int i = 0; i < count; ++i) {
            const auto page = e.page(i);
            QVERIFY(page);
            // Each page starts where the previous one ended, so no row is skipped or printed
            // twice.
            QCOMPARE(page->firstRow, expectedFirst);
            expectedFirst = page->endRow;
            const QStringList ids = cells(*page, 0);
            printed += ids.size();
            if (!ids.isEmpty())
                QCOMPARE(ids.first(), QString::number(page->firstRow + 1));
            QCOMPARE(page->texts(ItemRole::PageHeader),
                     QStringList({QStringLiteral("XX : %1").arg(i + 1), "Le : 05/03/2024"}));
            QCOMPARE(page->texts(ItemRole::ColumnTitle), QStringList({"N°", "Nom", "Ville", "Montant"}));
        }
        QCOMPARE(printed, 500);
        QCOMPARE(expectedFirst, qint64(500));
        // Asking one page past the end gives a null page.
        QVERIFY(!e.page(count));
        QVERIFY(e.page(2)->containsText("XX : 3"));
    }

    void pageLaidOutAloneMatchesPagesInOrder()
    {
        // Given two engines over the same rows
        auto rowsA = fixture::people(700, {"Lyon", "Paris", "Nice"}, 37);
        auto rowsB = fixture::people(700, {"Lyon", "Paris", "Nice"}, 37);
        ReportSettings s = fixture::settings();
        s.groupExpression = "VILLE";
        ReportEngine a, b;
        for (auto [e, rows] : {std::pair{&a, rowsA.get()}, std::pair{&b, rowsB.get()}}) {
            e->setSettings(s);
            e->setColumns(fixture::columns());
            e->setRows(rows);
            e->setPrintDate(kPrintDate);
        }
        // When one asks for page 7 first and the other walks pages 1 to 7
        const auto alone = a.page(6);
        std::shared_ptr<const Page> walked;
        for (int i = 0; i <= 6; ++i)
            walked = b.page(i);
        // Then both pages are the same, totals carried over included
        QVERIFY(alone && walked);
        QCOMPARE(dump(*alone), dump(*walked));
        QCOMPARE(a.pageCount(), b.pageCount());
        // And the last page ends with the grand total of every row
        const auto last = a.page(a.pageCount() - 1);
        // The last page's grand total covers all 700 rows.
        QCOMPARE(last->texts(ItemRole::GrandTotal), QStringList{money(fixture::amountSum(0, 700))});
    }

    void titleBand_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("allPages");
        QTest::addColumn<QStringList>("firstPage");
        QTest::addColumn<QStringList>("secondPage");
        QTest::newRow("title on the first page") << "Clients" << false
                                                 << QStringList{"Clients", "Nb : 120"} << QStringList{};
        QTest::newRow("title on every page") << "Clients" << true << QStringList{"Clients", "Nb : 120"}
                                             << QStringList{"Clients", "Nb : 120"};
        // An empty title hides the whole band, including the count placed on its right.
        QTest::newRow("empty title hides band and count") << "" << false << QStringList{} << QStringList{};
    }
    void titleBand()
    {
        QFETCH(QString, title);
        QFETCH(bool, allPages);
        ReportSettings s = fixture::settings(title);
        s.bands.pageTitle.right.caption = "Nb : 120";
        s.options.allPagesTitle = allPages;
        ReportEngine& e = engine(120, s);
        QVERIFY(e.pageCount() >= 2);
        QTEST(e.page(0)->texts(ItemRole::PageTitle), "firstPage");
        QTEST(e.page(1)->texts(ItemRole::PageTitle), "secondPage");
    }

    void columnsAndTotals_data()
    {
        // The column index to hide, or -1 to hide none. Index 3 is the summed amount column.
        QTest::addColumn<int>("hide");  // column index to hide, -1 none
        QTest::addColumn<BandVisibility>("totals");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("grandTotal");
        const QString sum = money(fixture::amountSum(0, 30));
        QTest::newRow("visible sum column") << -1 << BandVisibility::Auto
                                            << QStringList{"N°", "Nom", "Ville", "Montant"} << QStringList{sum};
        QTest::newRow("hidden column not printed") << 2 << BandVisibility::Auto
                                                   << QStringList{"N°", "Nom", "Montant"} << QStringList{sum};
        // Hiding the summed column removes the totals even when the totals band is set to Shown.
        QTest::newRow("hidden sum column prints no totals")
            << 3 << BandVisibility::Shown << QStringList{"N°", "Nom", "Ville"} << QStringList{};
        QTest::newRow("totals band hidden") << -1 << BandVisibility::Hidden
                                            << QStringList{"N°", "Nom", "Ville", "Montant"} << QStringList{};
    }
    void columnsAndTotals()
    {
        QFETCH(int, hide);
        QFETCH(BandVisibility, totals);
        ReportSettings s = fixture::settings();
        s.bands.gridTotals.visible = totals;
        ReportEngine& e = engine(30, s);
        auto cols = fixture::columns();
        if (hide >= 0)
            cols[hide].visible = false;
        e.setColumns(cols);
        QCOMPARE(e.pageCount(), 1);
        const auto page = e.page(0);
        QTEST(page->texts(ItemRole::ColumnTitle), "titles");
        QTEST(page->texts(ItemRole::GrandTotal), "grandTotal");
        // Cells use the column's display picture, not the raw value.
        if (hide != 3)
            QCOMPARE(cells(*page, cols[2].visible ? 3 : 2).first(), money(10.5));
        // The printed columns fill the printable width whatever their screen widths.
        double right = 0;
        for (const PageItem& i : page->items)
            if (i.role == ItemRole::ColumnTitle)
                right = std::max(right, i.rect.right());
        // The rightmost title ends at 210 mm of width minus the 10 mm right margin minus 1 mm of
        // cell padding.
        QVERIFY(qAbs(right - (210 - 10 - 1.0)) < 0.01);  // cell padding 1 mm
    }

    void groupsWithHeaders()
    {
        // Lyon x3, Paris x2, Lyon x2: Lyon again is a new group, as the value
        // differs from the previous row's.
        QList<QVariantList> data;
        // Groups break whenever a row's value differs from the previous row's, so the second run
        // of Lyon gets its own header and total.
        const QStringList cities{"Lyon", "Lyon", "Lyon", "Paris", "Paris", "Lyon", "Lyon"};
        for (int i = 0; i < cities.size(); ++i)
            data.push_back({i + 1, QStringLiteral("Client %1").arg(i + 1), cities[i], (i + 1) * 10 + 0.5});
        MemoryRowSource rows(fixture::fields(), data);
        ReportSettings s = fixture::settings();
        s.groupExpression = "ville";  // field names ignore case
        s.bands.groupHeader.left.caption = "VILLE";
        m_e->setSettings(s);
        m_e->setColumns(fixture::columns());
        m_e->setRows(&rows);
        QCOMPARE(m_e->pageCount(), 1);
        const auto page = m_e->page(0);
        QCOMPARE(page->texts(ItemRole::GroupHeader), QStringList({"Lyon", "Paris", "Lyon"}));
        // Rows 0-2, 3-4 and 5-6 are the three groups. Each total sums only its own rows.
        QCOMPARE(page->texts(ItemRole::GroupTotal),
                 QStringList({money(fixture::amountSum(0, 3)), money(fixture::amountSum(3, 5)),
                              money(fixture::amountSum(5, 7))}));
        QCOMPARE(page->texts(ItemRole::GrandTotal), QStringList{money(fixture::amountSum(0, 7))});
        // Each header stands above its group's first row.
        double lastHeader = -1, parisRow = -1;
        for (const PageItem& i : page->items) {
            if (i.role == ItemRole::GroupHeader && i.text == "Paris")
                lastHeader = i.rect.y();
            if (i.role == ItemRole::Cell && i.text == "Client 4")
                parisRow = i.rect.y();
        }
        // The Paris header must be higher on the page than Client 4, the first Paris row.
        QVERIFY(lastHeader >= 0 && lastHeader < parisRow);
    }

    void groupsOnePagePerGroup()
    {
        // As the layout window sets a group per page: title shows the group
        // value on every page, no group header, group totals only.
        ReportSettings s = fixture::settings();
        s.groupExpression = "VILLE";
        s.options.groupForceNewPage = true;
        s.options.allPagesTitle = true;
        // The title's center shows the value of the expression VILLE, so each page's title names
        // its group.
        s.bands.pageTitle.center = {"VILLE", SystemData::Expression};
        s.bands.groupHeader.visible = BandVisibility::Hidden;
        s.bands.gridTotals.visible = BandVisibility::Hidden;
        m_rows = fixture::people(130, {"Lyon", "Paris"}, 100);
        m_e->setSettings(s);
        m_e->setColumns(fixture::columns());
        m_e->setRows(m_rows.get());
        const int count = m_e->pageCount();
        QVERIFY(count >= 3);
        QStringList pageCities;
        int groupTotals = 0;
        for (int i = 0; i < count; ++i) {
            const auto page = m_e->page(i);
            const QString city = page->texts(ItemRole::PageTitle).value(0);
            pageCities << city;
            const QStringList rowCities = cells(*page, 2);
            QVERIFY(!rowCities.isEmpty());
            // Every city cell on a page matches the city in that page's title.
            QCOMPARE(QStringList(rowCities).filter(city).size(), rowCities.size());
            QVERIFY(page->texts(ItemRole::GroupHeader).isEmpty());
            QVERIFY(page->texts(ItemRole::GrandTotal).isEmpty());
            groupTotals += page->texts(ItemRole::GroupTotal).size();
        }
        QCOMPARE(pageCities.first(), "Lyon");
        QCOMPARE(pageCities.last(), "Paris");
        // Paris has fewer rows than a page, so it fills exactly one page, which its new-page group
        // start opens.
        QCOMPARE(pageCities.filter("Paris").size(), 1);  // Paris starts its own page
        QCOMPARE(groupTotals, 2);
        // The last group covers rows 100 to 129, and only its total is on the last page.
        QCOMPARE(m_e->page(count - 1)->texts(ItemRole::GroupTotal),
                 QStringList{money(fixture::amountSum(100, 130))});
    }

    void closingNoteEndsTheReport_data()
    {
        QTest::addColumn<QString>("groupExpression");
        QTest::addColumn<bool>("newPagePerGroup");
        QTest::newRow("after the grand total") << "" << false;
        // With one page per group, the note must follow the last group's totals.
        QTest::newRow("after the last group's totals") << "VILLE" << true;
    }
    void closingNoteEndsTheReport()
    {
        QFETCH(QString, groupExpression);
        QFETCH(bool, newPagePerGroup);
        const QString note = QStringLiteral("Liste limitée aux 500 premières lignes");
        ReportSettings s = fixture::settings();
        s.closingNote = note;
        s.groupExpression = groupExpression;
        s.options.groupForceNewPage = newPagePerGroup;
        m_rows = fixture::people(90, {"Lyon", "Paris"}, 50);
        m_e->setSettings(s);
        m_e->setColumns(fixture::columns());
        m_e->setRows(m_rows.get());
        const int count = m_e->pageCount();
        int notes = 0;
        for (int i = 0; i < count; ++i)
            notes += m_e->page(i)->texts(ItemRole::ClosingNote).size();
        // The note is printed exactly once in the whole report.
        QCOMPARE(notes, 1);
        // Last thing of the last page, below the totals, at the left margin,
        // in the page header's lettering.
        const auto last = m_e->page(count - 1);
        const PageItem* noteItem = nullptr;
        double lowestOther = 0;
        for (const PageItem& i : last->items) {
            if (i.role == ItemRole::ClosingNote)
                noteItem = &i;
            else
                lowestOther = std::max(lowestOther, i.rect.normalized().bottom());
        }
        QVERIFY(noteItem);
        QCOMPARE(noteItem->text, note);
        // The note's top lies at or below the lowest bottom of every other item on the last page,
        // within 1e-6 mm.
        QVERIFY(noteItem->rect.top() >= lowestOther - 1e-6);
        QCOMPARE(noteItem->rect.left(), s.page.marginLeft);
        QCOMPARE(int(noteItem->flags & Qt::AlignHorizontal_Mask), int(Qt::AlignLeft));
        // The note is lettered in the print form of the page header's font.
        QCOMPARE(noteItem->font, printFont(s.bands.pageHeader.font));
        QVERIFY(!last->texts(groupExpression.isEmpty() ? ItemRole::GrandTotal : ItemRole::GroupTotal).isEmpty());
    }

    void closingNoteGoesToANewPageWhenFull()
    {
        // Among reports of 40 to 160 rows, some fill their last page to the
        // bottom: there the note starts a page of its own, within the margins.
        ReportSettings plain = fixture::settings();
        ReportSettings noted = plain;
        noted.closingNote = QStringLiteral("Fin de la liste");
        int pushed = 0;
        // Trying every size from 40 to 160 rows makes sure some report fills its last page to the
        // bottom margin.
        for (int n = 40; n <= 160; ++n) {
            // Each size is laid out first without the note, then on the same engine with it, to
            // see whether the note adds a page.
            ReportEngine& e = engine(n, plain);
            const int without = e.pageCount();
            e.setSettings(noted);
            const int with = e.pageCount();
            QVERIFY(with == without || with == without + 1);
            const auto last = e.page(with - 1);
            QCOMPARE(last->texts(ItemRole::ClosingNote), QStringList{"Fin de la liste"});
            for (const PageItem& i : last->items)
                QVERIFY(i.rect.normalized().bottom() <= last->height - 15.0 + 1e-6);
            // A page added for the note holds only the note, with no cells and no grand total.
            if (with == without + 1) {
                ++pushed;
                QVERIFY(last->texts(ItemRole::Cell).isEmpty());
                QVERIFY(last->texts(ItemRole::GrandTotal).isEmpty());
            }
        }
        // At least one size must have pushed the note to a new page, or the case above went
        // untested.
        QVERIFY(pushed > 0);
        // No note: nothing printed for it.
        QVERIFY(engine(10, plain).page(0)->texts(ItemRole::ClosingNote).isEmpty());
    }

    void nullAndEmptyTextAreOneGroup()
    {
        QList<QVariantList> data;
        const QVariantList cities{QVariant(), QString(""), QString(""), QVariant()};
        for (int i = 0; i < cities.size(); ++i)
            data.push_back({i + 1, QStringLiteral("Client %1").arg(i + 1), cities[i], 10.0});
        MemoryRowSource rows(fixture::fields(), data);
        ReportSettings s = fixture::settings();
        s.groupExpression = "VILLE";
        // A fixed caption prints even for a null or empty group value, so the header count shows
        // how many groups there were.
        s.bands.groupHeader.left = {"Groupe", SystemData::None};  // a fixed caption, to count the headers
        m_e->setSettings(s);
        m_e->setColumns(fixture::columns());
        m_e->setRows(&rows);
        const auto page = m_e->page(0);
        QCOMPARE(page->texts(ItemRole::GroupHeader), QStringList{"Groupe"});
        // The four rows of 10.0 form one group, so its total is 40.
        QCOMPARE(page->texts(ItemRole::GroupTotal), QStringList{money(40.0)});
    }

    void margins_data()
    {
        QTest::addColumn<Orientation>("orientation");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("portrait") << Orientation::Portrait << 10.0 << 10.0 << 10.0 << 210.0 << 297.0;
        // In landscape the page size is swapped to 297 by 210 mm.
        QTest::newRow("landscape top 20 left 15 right 25")
            << Orientation::Landscape << 20.0 << 15.0 << 25.0 << 297.0 << 210.0;
    }
    void margins()
    {
        QFETCH(Orientation, orientation);
        QFETCH(double, top);
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(double, width);
        QFETCH(double, height);
        ReportSettings s = fixture::settings();
        s.page.orientation = orientation;
        s.page.marginTop = top;
        s.page.marginLeft = left;
        s.page.marginRight = right;
        // Column and row lines are drawn so that ruled edges also have to respect the margins.
        s.colLines = s.rowLines = true;
        ReportEngine& e = engine(300, s);
        QVERIFY(e.pageCount() > 1);
        const auto page = e.page(0);
        QCOMPARE(page->width, width);
        QCOMPARE(page->height, height);
        double minX = 1e9, maxX = 0, minY = 1e9, maxY = 0;
        for (const PageItem& i : page->items) {
            const QRectF r = i.rect.normalized();
            minX = std::min(minX, r.left());
            maxX = std::max(maxX, r.right());
            minY = std::min(minY, r.top());
            maxY = std::max(maxY, r.bottom());
        }
        QVERIFY(qAbs(minX - left) < 1e-6);
        QVERIFY(qAbs(maxX - (width - right)) < 1e-6);
        QVERIFY(qAbs(minY - top) < 1e-6);
        // Bottom margin 15 mm, and a full page uses the room down to it.
        QVERIFY(maxY <= height - 15.0 + 1e-6);
        // A full page must come within 8 mm of the bottom margin, so the margin is used and not
        // left as empty room.
        QVERIFY(maxY > height - 15.0 - 8.0);
    }

    void emptyReport_data()
    {
        QTest::addColumn<bool>("printIfEmpty");
        QTest::addColumn<int>("pages");
        QTest::newRow("still printed") << true << 1;
        QTest::newRow("nothing when not printed if empty") << false << 0;
    }
    void emptyReport()
    {
        QFETCH(bool, printIfEmpty);
        ReportSettings s = fixture::settings();
        s.options.printIfEmpty = printIfEmpty;
        ReportEngine& e = engine(0, s);
        QTEST(e.pageCount(), "pages");
        if (printIfEmpty) {
            const auto page = e.page(0);
            QVERIFY(page->containsText("XX : 1"));
            QCOMPARE(page->texts(ItemRole::ColumnTitle).size(), 4);
            // The empty report still prints the header and the four column titles, with no cells.
            QVERIFY(page->texts(ItemRole::Cell).isEmpty());
        } else {
            // With printIfEmpty off there are no pages at all, so page 0 is null.
            QVERIFY(!e.page(0));
        }
    }

    void rowHeight_data()
    {
        QTest::addColumn<RowHeightMode>("mode");
        QTest::addColumn<bool>("longRowTaller");
        QTest::newRow("fixed") << RowHeightMode::Fixed << false;
        QTest::newRow("variable wraps the long text") << RowHeightMode::Variable << true;
    }
    void rowHeight()
    {
        QFETCH(RowHeightMode, mode);
        QFETCH(bool, longRowTaller);
        // Row 2's name is repeated three times so it needs several lines in its column when rows
        // may grow.
        QList<QVariantList> data{{1, "Court", "Lyon", 1.0},
                                 {2, QString("un texte bien trop long pour tenir sur une seule ligne ").repeated(3),
                                  "Lyon", 2.0},
                                 {3, "Court", "Lyon", 3.0}};
        MemoryRowSource rows(fixture::fields(), data);
        ReportSettings s = fixture::settings();
        s.rowHeight = mode;
        m_e->setSettings(s);
        m_e->setColumns(fixture::columns());
        m_e->setRows(&rows);
        QVector<double> heights;
        for (const PageItem& i : m_e->page(0)->items)
            if (i.role == ItemRole::Cell && i.column == 0)
                heights << i.rect.height();
        QCOMPARE(heights.size(), 3);
        QCOMPARE(heights[0], heights[2]);
        // A variable row holding the long text is more than twice as tall as a short row. A fixed
        // row is not.
        QCOMPARE(heights[1] > heights[0] * 2, longRowTaller);
    }

    void faultsRaisedBeforePrinting_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown column field") << "INCONNU" << ""
                                              << "Le champ 'INCONNU' de la colonne 'Nom' est absent des données du rapport.";
        QTest::newRow("group expression cut short") << "NOM" << "VILLE +"
                                                    << "Expression de groupe incorrecte : expression incomplète (position 8)";
        QTest::newRow("group expression unknown field") << "NOM" << "UPPER(VILE)"
                                                        << "Expression de groupe incorrecte : champ inconnu 'VILE' (position 7)";
    }
    void faultsRaisedBeforePrinting()
    {
        QFETCH(QString, field);
        QFETCH(QString, expression);
        ReportSettings s = fixture::settings();
        s.groupExpression = expression;
        ReportEngine& e = engine(10, s);
        auto cols = fixture::columns();
        // Column 1 is given the tested field name, which is unknown to the rows in the first data
        // row.
        cols[1].fieldName = field;
        e.setColumns(cols);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("r.pdf");
        try {
            e.exportPdf(pdf);
            QFAIL("no error raised");
        } catch (const common::Error& error) {
            QTEST(error.message(), "message");
        }
        // A fault found before printing leaves no PDF file behind.
        QVERIFY(!QFile::exists(pdf));
    }

    void modelRows()
    {
        QStandardItemModel model(2, 2);
        model.setHorizontalHeaderLabels({"Nom", "Montant"});
        model.setData(model.index(0, 0), "Dupont");
        model.setData(model.index(0, 1), 12.5);
        model.setData(model.index(1, 0), "Durand");
        model.setData(model.index(1, 1), 7.5);
        // Field names come from the model's horizontal header labels, and lookup ignores case.
        ModelRowSource rows(&model);
        QCOMPARE(rows.fieldIndex("montant"), 1);
        ReportColumn name, amount;
        name.title = "Nom";
        // One column is bound by field name and the other by field index, so both ways of binding
        // are read from the model.
        name.fieldName = "NOM";
        amount.title = "Montant";
        amount.field = 1;
        amount.total = TotalType::Sum;
        amount.totalMask = "### ##0.00";
        m_e->setSettings(fixture::settings());
        m_e->setColumns({name, amount});
        m_e->setRows(&rows);
        const auto page = m_e->page(0);
        QCOMPARE(cells(*page, 0), QStringList({"Dupont", "Durand"}));
        // 12.5 + 7.5 gives a grand total of 20.
        QCOMPARE(page->texts(ItemRole::GrandTotal), QStringList{money(20.0)});
    }

    void designRoundTrip()
    {
        QTemporaryDir dir;
        const QString base = dir.filePath("Report");
        ReportSettings s = fixture::settings("Ventes");
        s.page.orientation = Orientation::Landscape;
        s.page.marginTop = 20;
        s.colLines = true;
        s.rowHeight = RowHeightMode::Variable;
        s.groupExpression = "COPY(VILLE, 1, 2)";
        s.options.groupForceNewPage = true;
        s.bands.pageTitle.right.caption = "Nb : 90";
        s.closingNote = "Fin de la liste";
        auto cols = fixture::columns();
        cols[2].visible = false;
        cols[1].format.boolTexts = "X;";
        // A stale design of the same name is replaced.
        saveDesign(fixture::settings("Ancien"), fixture::columns(), base);
        saveDesign(s, cols, base);
        // saveDesign writes base + ".tbr", which loadDesign reads back, and base + ".txt", a text
        // summary naming the report.
        QVERIFY(QFile::exists(base + ".txt"));
        QFile txt(base + ".txt");
        QVERIFY(txt.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(txt.readAll()).contains("Rapport : Ventes"));

        const Design loaded = loadDesign(base + ".tbr");
        auto rowsA = fixture::people(90, {"Lyon", "Paris"}, 40);
        auto rowsB = fixture::people(90, {"Lyon", "Paris"}, 40);
        ReportEngine original, reread;
        original.setSettings(s);
        original.setColumns(cols);
        original.setRows(rowsA.get());
        original.setPrintDate(kPrintDate);
        reread.setSettings(loaded.settings);
        reread.setColumns(loaded.columns);
        reread.setRows(rowsB.get());
        reread.setPrintDate(kPrintDate);
        QCOMPARE(reread.pageCount(), original.pageCount());
        // The reread engine must lay out every page exactly as the engine built from the settings
        // in memory.
        for (int i = 0; i < original.pageCount(); ++i)
            QCOMPARE(dump(*reread.page(i)), dump(*original.page(i)));
    }

    void designFileErrors()
    {
        QTemporaryDir dir;
        try {
            // The directory "absent" is never created, so writing fails and the error names the
            // Report.tbr file.
            saveDesign(fixture::settings(), fixture::columns(), dir.filePath("absent/Report"));
            QFAIL("no error raised");
        } catch (const common::Error& error) {
            QVERIFY2(error.message().startsWith("Impossible d'écrire le fichier "), qPrintable(error.message()));
            QVERIFY(error.message().contains("Report.tbr"));
        }
        QFile bad(dir.filePath("bad.tbr"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("{\"format\": \"autre\"}");
        bad.close();
        // A file in another format, and a file that does not exist, are both refused with
        // common::Error.
        QVERIFY_THROWS_EXCEPTION(common::Error, loadDesign(bad.fileName()));
        QVERIFY_THROWS_EXCEPTION(common::Error, loadDesign(dir.filePath("absent.tbr")));
        QCOMPARE(designBasePath(), QStringLiteral("/tmp/Report"));
    }

    void pdfReadsBack()
    {
        ReportEngine& e = engine(80);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("clients.pdf");
        int progressCalls = 0;
        // The callback always returns true, so the export runs to the end. It counts one call per
        // page written.
        QVERIFY(e.exportPdf(pdf, [&](int, qint64, qint64) { return ++progressCalls > 0; }));
        QCOMPARE(progressCalls, e.pageCount());
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains("XX : 1"), qPrintable(text.left(400)));
        QVERIFY(text.contains("Le : 05/03/2024"));
        QVERIFY(text.contains("Client 17"));
        QVERIFY(text.contains(money(fixture::amountSum(0, 80))));
        // pdftotext ends each page with a form feed, so the count of form feeds equals the page
        // count.
        QCOMPARE(text.count(QChar(u'\f')), e.pageCount());
    }

    // A PDF export is written whole or not at all: stopped halfway (or
    // failing), it leaves the file that was there and nothing beside it.
    void pdfStoppedKeepsOldFile()
    {
        ReportEngine& e = engine(200);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("clients.pdf");
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("ancien");
        old.close();
        QVERIFY(e.pageCount() > 2);
        // The callback returns false once two pages are done, so the export stops and reports
        // failure.
        QVERIFY(!e.exportPdf(pdf, [](int pages, qint64, qint64) { return pages < 2; }));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("ancien"));
        // QDir::Hidden also lists hidden files, so a temporary file left beside the PDF would show
        // here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"clients.pdf"});
    }

    void previewNavigatesAndPrints()
    {
        ReportSettings s = fixture::settings();
        s.preview.formHeight = 1075;
        s.preview.formWidth = 900;
        ReportEngine& e = engine(400, s);
        PreviewWindow w(e);
        QCOMPARE(w.windowTitle(), QString("Aperçu avant impression"));
        QCOMPARE(w.size(), QSize(900, 1075));
        QVERIFY(w.pageCaption().startsWith("Page 1 / "));
        // Pages are counted while the window is shown. Until counting is complete the caption does
        // not give the final total.
        QTRY_VERIFY(e.pages().isComplete());
        const int n = e.pageCount();
        QCOMPARE(w.pageCaption(), QStringLiteral("Page 1 / %1").arg(n));
        w.nextPage();
        QCOMPARE(w.pageCaption(), QStringLiteral("Page 2 / %1").arg(n));
        w.lastPage();
        QCOMPARE(w.currentPage(), n - 1);
        // Moving past the last page, or before the first, leaves the current page unchanged.
        w.nextPage();  // stays on the last page
        QCOMPARE(w.currentPage(), n - 1);
        w.firstPage();
        w.previousPage();
        QCOMPARE(w.currentPage(), 0);

        QTemporaryDir dir;
        // Print, cancelled in the print dialog: nothing written.
        const QString printed = dir.filePath("printed.pdf");
        // Returning false plays a print dialog that the user cancelled.
        m_dialogs->onPrinter = [](QPrinter&) { return false; };
        w.print();
        // The dialog ran even though the print was cancelled.
        QCOMPARE(m_dialogs->printDialogRuns, 1);
        // Print on the chosen printer (a PDF file here).
        m_dialogs->onPrinter = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        };
        w.print();
        QVERIFY(QFileInfo(printed).size() > 1000);
        // Export through the file hook.
        const QString exported = dir.filePath("export");
        // The chooser returns a path without an extension. The export writes it with ".pdf" added.
        w.setPdfFileChooser([&] { return exported; });
        w.exportPdf();
        QVERIFY(QFileInfo(exported + ".pdf").size() > 1000);
    }

    // The thumbnail list takes the counted pages a batch at a time; once
    // every page is counted it catches up with the last of them, also when
    // the report has many more pages than one batch.
    void previewThumbnailsCatchUpWithManyPages()
    {
        ReportSettings s = fixture::settings();
        // With ID as the group and a new page per group, each of the 2600 rows gets its own page.
        s.groupExpression = "ID";   // one row, one group, one page
        s.options.groupForceNewPage = true;
        ReportEngine& e = engine(2600, s);
        PreviewWindow w(e);
        auto* thumbs = w.findChild<QListWidget*>(QStringLiteral("Thumbnails"));
        QVERIFY(thumbs);
        QTRY_VERIFY_WITH_TIMEOUT(e.pages().isComplete(), 30000);
        QCOMPARE(e.pageCount(), 2600);
        // The list fills a batch at a time, so QTRY waits until it has caught up with every
        // counted page.
        QTRY_COMPARE(thumbs->count(), 2600);
        QCOMPARE(thumbs->item(2599)->text(), QStringLiteral("2600"));
        QCOMPARE(w.pageCaption(), QStringLiteral("Page 1 / 2600"));
    }

    void previewRunsThroughTheDialogSeam()
    {
        ReportEngine& e = engine(5);
        // ScriptedDialogs records the modal window's title instead of waiting for a user, so
        // showPreview returns here.
        showPreview(e);
        QCOMPARE(m_dialogs->modalTitles.size(), 1);
        QCOMPARE(m_dialogs->modalTitles.first(), QString("Aperçu avant impression"));
    }
};

int main(int argc, char** argv)
{
    // One QApplication serves every test class run below.
    QApplication app(argc, argv);
    int status = 0;
    {
        // The block ends TestReport before the other classes run.
        TestReport report;
        status |= QTest::qExec(&report, argc, argv);
    }
    // Each class's status is ORed in, so any failure leaves a nonzero exit status.
    status |= runFittingTests(argc, argv);
    status |= runExpressionTests(argc, argv);
    status |= runSpreadsheetTests(argc, argv);
    status |= runSearchTests(argc, argv);
    status |= runTextRunTests(argc, argv);
    return status;
}

#include "tst_report.moc"
