// How the report engine fits what it prints to the room it has: figures
// whole or "###", texts cut with "…", rows taller than a page.
#include "ReportFixture.h"

#include "common/FormatSettings.h"
#include "common/NumberPicture.h"
#include "report/Page.h"
#include "report/PagePainter.h"
#include "report/ReportEngine.h"
#include "report/TextMeasurer.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;
using fixture::cells;
using fixture::dump;
using fixture::money;

namespace {

// Dark pixels that painting `item` alone at `dpi` puts left or right of its
// box.
int inkOutside(const PageItem& item, int dpi)
{
    Page page;
    page.items << item;
    const double pxPerMm = dpi / 25.4;
    const QRectF box(item.rect.x() * pxPerMm, item.rect.y() * pxPerMm, item.rect.width() * pxPerMm,
                     item.rect.height() * pxPerMm);
    const int margin = int(box.width()) + 20;  // room for a text twice too wide
    QImage image(int(box.width()) + 2 * margin, int(box.height()) + 20, QImage::Format_Grayscale8);
    // Qt takes the image's logical resolution from these values, so point-sized fonts are drawn at
    // the size they would have on a device of `dpi`; 300 dpi gives qRound(300 / 0.0254) = 11811
    // dots per metre.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    // Moves the item's pixel box so that its left edge falls on x = margin and its top 10 px below
    // the image's top edge, leaving `margin` columns of white on each side to catch overflowing
    // ink.
    painter.translate(margin - box.x(), 10 - box.y());
    PagePainter::paint(painter, page);
    painter.end();
    int outside = 0;
    // Only horizontal overflow is counted: a pixel darker than mid-grey (below 128) counts when it
    // lies left of `margin` or right of `margin + box.width()`, at any height.
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (line[x] < 128 && (x < margin || x > margin + box.width()))
                ++outside;
    }
    // Zero means every dark pixel fell within the box's horizontal span.
    return outside;
}

} // namespace

// QtTest calls initTestCase and cleanupTestCase once around the whole class, and init and cleanup
// around each test function, so every test row gets a freshly built engine.
class TestReportFit : public QObject {
    Q_OBJECT

private:
    // Kept for the whole run; its lifetime brackets every test, so the formats it sets hold while
    // any test builds a page.
    std::unique_ptr<fixture::FrenchFormats> m_formats;
    // Rebuilt in init, so nothing laid out by one test row is seen by the next.
    std::unique_ptr<ReportEngine> m_e;

private slots:
    void initTestCase()
    {
        m_formats = std::make_unique<fixture::FrenchFormats>();
    }
    void cleanupTestCase() { m_formats.reset(); }
    void init() { m_e = std::make_unique<ReportEngine>(); }
    void cleanup() { m_e.reset(); }

    void figuresWholeTextsCutWithEllipsis_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<ItemRole>("role");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<RowHeightMode>("mode");
        QTest::addColumn<double>("room");  // inner width / natural width of the expected text
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("outcome");  // whole, smaller, hashes, elided
        const int right = Qt::AlignRight, centre = Qt::AlignHCenter, left = Qt::AlignLeft;
        const auto fixed = RowHeightMode::Fixed, variable = RowHeightMode::Variable;
        // Room 1.2 gives 20% more inner width than the text needs, so it prints unchanged in its
        // own font.
        QTest::newRow("number that fits") << QVariant(2147483654LL) << "### ### ### ###" << ItemRole::Cell << "N"
                                          << right << fixed << 1.2 << "2 147 483 654" << "whole";
        // At 0.8 the font has to shrink by about a fifth, which stays above the 60% floor the test
        // enforces, so the figure stays whole.
        QTest::newRow("number in a smaller font") << QVariant(2147483654LL) << "### ### ### ###" << ItemRole::Cell
                                                  << "N" << right << fixed << 0.8 << "2 147 483 654" << "smaller";
        // At 0.5 the figure would need a font under 60% of its size, so it gives way to hashes
        // instead of shrinking further.
        QTest::newRow("number too wide") << QVariant(2147483654LL) << "### ### ### ###" << ItemRole::Cell << "N"
                                         << right << fixed << 0.5 << "2 147 483 654" << "hashes";
        QTest::newRow("decimal number") << QVariant(2328.60) << "### ##0.00" << ItemRole::Cell << "N" << right
                                        << fixed << 0.7 << "2 328,60" << "smaller";
        QTest::newRow("number in a variable row") << QVariant(2147483654LL) << "### ### ### ###"
                                                  << ItemRole::Cell << "N" << right << variable << 0.75
                                                  << "2 147 483 654" << "smaller";
        // A grand total is measured with the title font rather than the data font, so the same
        // room ratios apply to its bold face.
        QTest::newRow("bold total smaller") << QVariant(85078.0) << "### ###" << ItemRole::GrandTotal << "N"
                                            << right << fixed << 0.8 << "85 078" << "smaller";
        QTest::newRow("bold total too wide") << QVariant(85078.0) << "### ###" << ItemRole::GrandTotal << "N"
                                             << right << fixed << 0.45 << "85 078" << "hashes";
        QTest::newRow("date") << QVariant(QDate(2024, 12, 22)) << "" << ItemRole::Cell << "D" << centre << fixed
                              << 0.9 << "2024-12-22" << "smaller";
        QTest::newRow("long text") << QVariant("Une désignation bien trop longue") << "" << ItemRole::Cell << "T"
                                   << left << fixed << 0.5 << "Une désignation bien trop longue" << "elided";
        QTest::newRow("right-aligned text") << QVariant("Saint-Étienne-du-Rouvray") << "" << ItemRole::Cell
                                            << "T" << right << fixed << 0.6 << "Saint-Étienne-du-Rouvray"
                                            << "elided";
        QTest::newRow("centred title") << QVariant(1) << "" << ItemRole::ColumnTitle << "Drapeau" << centre
                                       << fixed << 0.55 << "Drapeau" << "elided";
        QTest::newRow("right-aligned title") << QVariant(1) << "" << ItemRole::ColumnTitle << "Montant" << right
                                             << fixed << 0.7 << "Montant" << "elided";
        // A title holding a figure is expected to break over lines rather than end in "…".
        QTest::newRow("number in a title") << QVariant(1) << "" << ItemRole::ColumnTitle << "CA 2024" << centre
                                           << fixed << 0.4 << "CA 2024" << "broken";
    }
    void figuresWholeTextsCutWithEllipsis()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, picture);
        QFETCH(ItemRole, role);
        QFETCH(QString, title);
        QFETCH(int, alignment);
        QFETCH(RowHeightMode, mode);
        QFETCH(double, room);
        QFETCH(QString, expected);
        QFETCH(QString, outcome);
        // One column holding the case, as wide as `room` times the natural
        // width of the expected text in the font it prints with; a second one
        // takes the rest of the page.
        ReportColumn c = fixture::columns()[3];
        c.title = title;
        c.fieldName = "V";
        c.alignment = Qt::Alignment(alignment);
        c.format = {};
        c.format.picture = picture;
        c.total = role == ItemRole::GrandTotal ? TotalType::Sum : TotalType::None;
        c.totalMask = picture;
        // Cells print in the data font, titles and totals in the title font; the room ratio is
        // taken against that face.
        const QFont used = printFont(role == ItemRole::Cell ? c.dataFont : c.titleFont);
        TextMeasurer measure;
        // For example, a text 30 units wide with room 0.5 gives an inner width of 15.
        const double inner = measure.width(used, expected) * room;
        const double printable = 190.0;
        // Column widths are held in thousandths; the column is 2 units wider than the item box, so
        // inner 15 gives 17000, and the box-width check below confirms the 2-unit difference.
        c.width = int(std::lround((inner + 2.0) * 1000));
        ReportColumn filler = fixture::columns()[1];
        filler.fieldName = "F";
        // The filler makes both columns add up to the 190-unit printable width, so the case column
        // keeps exactly the width it was given.
        filler.width = int(std::lround((printable - inner - 2.0) * 1000));
        // A single row: field V carries the case value, F a plain "x" for the filler.
        MemoryRowSource rows({"V", "F"}, {{value, "x"}});
        ReportSettings s = fixture::settings();
        s.rowHeight = mode;
        m_e->setSettings(s);
        m_e->setColumns({c, filler});
        m_e->setRows(&rows);
        const auto page = m_e->page(0);
        const PageItem* item = nullptr;
        // Keeps the last text item of the wanted role in the first column; a title and its cell
        // share column 0, so the role tells them apart.
        for (const PageItem& i : page->items)
            if (i.kind == PageItem::Kind::Text && i.role == role && i.column == 0)
                item = &i;
        QVERIFY(item);
        QVERIFY2(qAbs(item->rect.width() - inner) < 0.01, qPrintable(QString::number(item->rect.width())));
        // The painter is never asked to clip what the page holds.
        QVERIFY(item->flags & Qt::TextDontClip);
        QVERIFY(!(item->flags & Qt::TextWordWrap));
        // Widest line in the font actually used, so a title broken over several lines is judged
        // line by line.
        double drawn = 0.0;
        for (const QString& line : item->text.split('\n'))
            drawn = std::max(drawn, measure.width(item->font, line));
        if (outcome == "whole") {
            QCOMPARE(item->text, expected);
            QCOMPARE(item->font.pointSizeF(), used.pointSizeF());
        } else if (outcome == "smaller") {
            QCOMPARE(item->text, expected);
            QVERIFY(item->font.pointSizeF() < used.pointSizeF());
            // Shrinking stops at 60% of the printing size: a 10 pt face may go down to 6 pt, not
            // below.
            QVERIFY(item->font.pointSizeF() >= used.pointSizeF() * 0.6 - 1e-9);
            QCOMPARE(item->font.bold(), used.bold());
        } else if (outcome == "hashes") {
            // One to three hashes in the unchanged font stand for a figure that cannot fit even at
            // the floor size.
            QVERIFY2(QRegularExpression("^#{1,3}$").match(item->text).hasMatch(), qPrintable(item->text));
            QCOMPARE(item->font, used);
        } else if (outcome == "broken") {
            // Over several lines, every character kept.
            QVERIFY2(item->text.count('\n') >= 1, qPrintable(item->text));
            // Spaces are dropped on both sides because a break may take the place of a space.
            QCOMPARE(QString(item->text).remove('\n').remove(' '), QString(expected).remove(' '));
        } else {
            // U+2026 is the horizontal ellipsis; what precedes it must be a non-empty beginning of
            // the expected text.
            QVERIFY2(item->text.endsWith(QChar(0x2026)), qPrintable(item->text));
            const QString kept = item->text.chopped(1);
            QVERIFY(!kept.isEmpty());
            QVERIFY2(expected.startsWith(kept), qPrintable(item->text));
            QCOMPARE(item->font, used);
        }
        // A lone "#" is the only text exempt from the width limit.
        if (item->text != "#")
            QVERIFY2(drawn <= item->rect.width() + 1e-9, qPrintable(item->text));
        // Painted on a screen, a printer or a PDF, its ink stays in its box.
        for (int dpi : {72, 96, 144, 300, 1200})
            QVERIFY2(inkOutside(*item, dpi) == 0, qPrintable(QStringLiteral("%1 dpi").arg(dpi)));
    }

    void narrowColumnsInAPdf()
    {
        // Columns far too narrow for their figures and texts: the PDF's text
        // layer holds every printed word whole (figures shrunk, "###", or a
        // text's beginning with "…").
        QList<QVariantList> data;
        // Ids start at 2147483654, above the 32-bit signed maximum 2147483647, so each is carried
        // as a 64-bit value.
        for (int i = 0; i < 40; ++i)
            data.push_back({2147483654LL + i, QStringLiteral("Désignation très longue %1").arg(i), 2328.60 * (i + 1),
                            QDate(2024, 12, 22).addDays(i)});
        MemoryRowSource rows({"ID", "NOM", "MONTANT", "DATE"}, data);
        QVector<ReportColumn> cols = fixture::columns();
        cols[0].width = 14;
        cols[0].format.picture = "### ### ### ###";
        cols[1].width = 20;
        // The third column is reused for the date, centred under a long title.
        cols[2].fieldName = "DATE";
        cols[2].title = "Date de facture";
        cols[2].alignment = Qt::AlignHCenter;
        cols[2].width = 15;
        cols[3].width = 14;
        cols[3].totalMask = "### ### ##0.00";
        // Scales every width by ten, so the first column ends up at 140.
        for (ReportColumn& c : cols)
            c.width *= 10;
        // A wide last column takes up the rest of the page width.
        ReportColumn wide = fixture::columns()[1];
        wide.title = "Reste";
        wide.width = 1000;
        cols << wide;
        m_e->setSettings(fixture::settings());
        m_e->setColumns(cols);
        m_e->setRows(&rows);
        QTemporaryDir dir;
        // Setting TABULON_NARROW_PDF keeps the PDF at a chosen path; otherwise it goes into the
        // temporary directory, which is removed when the test ends.
        const QString pdf = qEnvironmentVariable("TABULON_NARROW_PDF", dir.filePath("narrow.pdf"));
        QVERIFY(m_e->exportPdf(pdf));
        QProcess p;
        // With "-" as output, pdftotext writes the page text to standard output; -layout keeps
        // each line's words in printed order.
        p.start("pdftotext", {"-layout", pdf, "-"});
        // Waits up to 30 seconds for the tool to finish.
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        const auto page = m_e->page(0);
        int figures = 0;
        for (const PageItem& i : page->items) {
            // Hash fills are skipped: they stand for figures that were not printed.
            if (i.kind != PageItem::Kind::Text || i.text.startsWith("#"))
                continue;
            // Columns 0 and 3 hold the ids and the amounts, the two figure columns.
            if (i.role == ItemRole::Cell && (i.column == 0 || i.column == 3)) {
                ++figures;
                QVERIFY2(text.contains(i.text), qPrintable(i.text));
            }
        }
        // At least one figure must have printed whole, so the check above cannot pass with nothing
        // to compare.
        QVERIFY(figures > 0);
    }

    void rowTallerThanAPage_data()
    {
        QTest::addColumn<bool>("grouped");
        QTest::newRow("plain rows") << false;
        QTest::newRow("a group of its own") << true;
    }
    void rowTallerThanAPage()
    {
        // A cell of 3,000 words with variable row height goes on over the
        // next pages below repeated column titles; every word prints once and
        // nothing goes past the bottom margin.
        QFETCH(bool, grouped);
        QStringList words;
        // Every word is distinct, so counting each one shows whether any part of the cell was
        // printed twice or dropped.
        for (int i = 0; i < 3000; ++i)
            words << QStringLiteral("mot%1").arg(i);
        // Amounts 1, 2 and 3 make the grand total of 6 checked on the last page.
        QList<QVariantList> data{{1, "Avant", "Lyon", 1.0},
                                 {2, words.join(' '), "Paris", 2.0},
                                 {3, "Après", "Paris", 3.0}};
        MemoryRowSource rows(fixture::fields(), data);
        ReportSettings s = fixture::settings();
        s.rowHeight = RowHeightMode::Variable;
        s.colLines = s.rowLines = true;
        // Grouping by town puts Lyon (the first row) and Paris (the last two) under headers of
        // their own.
        if (grouped)
            s.groupExpression = "VILLE";
        m_e->setSettings(s);
        m_e->setColumns(fixture::columns());
        m_e->setRows(&rows);
        const int count = m_e->pageCount();
        QVERIFY(count >= 3);
        QMap<QString, int> seen;
        QStringList ids;
        for (int p = 0; p < count; ++p) {
            const auto page = m_e->page(p);
            QCOMPARE(page->texts(ItemRole::ColumnTitle), QStringList({"N°", "Nom", "Ville", "Montant"}));
            for (const PageItem& i : page->items) {
                // 15 units is the bottom margin; normalized() gives a correct bottom even for a
                // rectangle of negative height.
                QVERIFY2(i.rect.normalized().bottom() <= page->height - 15.0 + 1e-6,
                         qPrintable(QStringLiteral("page %1: %2").arg(p + 1).arg(i.rect.normalized().bottom())));
                // Whitespace splitting also splits the newlines inserted when the cell wraps.
                if (i.kind == PageItem::Kind::Text && i.role == ItemRole::Cell && i.column == 1)
                    for (const QString& w : i.text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                        ++seen[w];
                if (i.kind == PageItem::Kind::Text && i.role == ItemRole::Cell && i.column == 0)
                    ids << i.text;
            }
        }
        for (const QString& w : words)
            QVERIFY2(seen.value(w) == 1, qPrintable(w + ": " + QString::number(seen.value(w))));
        // The group header stands on the page where the tall row begins.
        if (grouped) {
            const auto first = m_e->page(0);
            QCOMPARE(first->texts(ItemRole::GroupHeader), QStringList({"Lyon", "Paris"}));
            // The trailing space matches only the word "mot0", showing that the tall row starts on
            // the first page.
            QVERIFY(cells(*first, 1).join(' ').contains("mot0 "));
        }
        QCOMPARE(seen.value("Avant"), 1);
        QCOMPARE(seen.value("Après"), 1);
        // 3000 generated words plus "Avant" and "Après": the name column holds no other word on
        // any page.
        QCOMPARE(seen.size(), 3002);
        // The row's other cells print once, on its first part.
        QCOMPARE(ids, QStringList({"1", "2", "3"}));
        QCOMPARE(m_e->page(count - 1)->texts(ItemRole::GrandTotal), QStringList{money(6.0)});
        // Laid out alone, a middle page is the same as when walked to.
        ReportEngine alone;
        MemoryRowSource again(fixture::fields(), data);
        alone.setSettings(s);
        alone.setColumns(fixture::columns());
        alone.setRows(&again);
        QCOMPARE(dump(*alone.page(1)), dump(*m_e->page(1)));
    }

    void longWordInAWrappedCellKeepsEveryCharacter()
    {
        // A reference longer than its column, in a variable-height row, is
        // broken between characters over several lines: nothing is lost.
        const QString reference = "FR7630006000011234567890189";
        MemoryRowSource rows(fixture::fields(), {{1, reference, "Lyon", 1.0}});
        ReportSettings s = fixture::settings();
        s.rowHeight = RowHeightMode::Variable;
        auto cols = fixture::columns();
        cols[1].width = 12;  // far narrower than the reference
        m_e->setSettings(s);
        m_e->setColumns(cols);
        m_e->setRows(&rows);
        const QStringList shown = cells(*m_e->page(0), 1);
        QCOMPARE(shown.size(), 1);
        const QStringList lines = shown.first().split('\n');
        QVERIFY(lines.size() > 1);
        // Joined with nothing: breaks add no hyphen or space, and no character is dropped.
        QCOMPARE(lines.join(QString()), reference);
        TextMeasurer measure;
        // Every line must fit the width of the cell's box in the font it is drawn with.
        for (const PageItem& i : m_e->page(0)->items)
            if (i.role == ItemRole::Cell && i.column == 1)
                for (const QString& line : lines)
                    QVERIFY(measure.width(i.font, line) <= i.rect.width() + 1e-9);
    }

};

int runFittingTests(int argc, char** argv)
{
    TestReportFit tests;
    // qExec returns 0 when every test passes, otherwise a non-zero count of failures.
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_reportfit.moc"
