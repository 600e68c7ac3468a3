// The search through a report's pages and the preview's search bar: what is
// found (as printed, ignoring case and accents), moving between hits, the
// count shown, and the marks on the page and the thumbnails.
#include "ReportFixture.h"

#include "common/FormatSettings.h"
#include "report/Page.h"
#include "report/PageModel.h"
#include "report/PageView.h"
#include "report/PreviewSearch.h"
#include "report/PreviewWindow.h"
#include "report/ReportEngine.h"
#include "report/ReportSearch.h"
#include "report/TextSearch.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

using namespace report;

namespace {

constexpr int kRows = 240;
constexpr int kLongNameRow = 200;

// Names and towns with accents, ligatures and letter cases; amounts printed
// in the currency format, whose thousands are grouped by a narrow no-break
// space. "elodie" is on the first page, a middle one and the last row;
// "Nantes" on 17 rows.
std::unique_ptr<MemoryRowSource> rows()
{
    QList<QVariantList> out;
    for (int i = 0; i < kRows; ++i) {
        QString name = QStringLiteral("Client %1").arg(i);
        if (i == 3)
            name = QStringLiteral("Élodie Martin");
        else if (i == 120)
            name = QStringLiteral("ELODIE Durand");
        else if (i == kRows - 1)
            name = QStringLiteral("Élodie Dernière");
        else if (i == 60)
            name = QStringLiteral("Œuvres sociales");
        else if (i == kLongNameRow)
            name = QStringLiteral("Bartholomé-Alexandrovitch Longuenom de la Grande Maison du Bout du Monde");
        out.push_back({name, i % 14 == 5 ? QStringLiteral("Nantes") : QStringLiteral("Lyon"), i * 10 + 0.5});
    }
    return std::make_unique<MemoryRowSource>(QStringList{"NOM", "VILLE", "MONTANT"}, out);
}

QVector<ReportColumn> columns()
{
    QFont data("DejaVu Sans");
    data.setPointSize(9);
    QFont title = data;
    title.setBold(true);
    QVector<ReportColumn> cols;
    for (const auto& [t, field, width] : {std::tuple{"Nom", "NOM", 150}, {"Ville", "VILLE", 100},
                                          {"Montant", "MONTANT", 100}}) {
        ReportColumn c;
        c.title = QString::fromUtf8(t);
        c.fieldName = QString::fromLatin1(field);
        c.width = width;
        c.dataFont = data;
        c.titleFont = title;
        cols << c;
    }
    cols[2].alignment = Qt::AlignRight;
    cols[2].format.currency = true;
    return cols;
}

// The hits' drawn texts, in order.
QStringList hitTexts(ReportEngine& engine, const ReportSearch& search)
{
    QStringList out;
    for (const SearchHit& hit : search.hits())
        out << engine.page(hit.page)->items.at(hit.item).text;
    return out;
}

} // namespace

class TestSearch : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<fixture::FrenchFormats> m_formats;
    QChar m_thousands;
    std::unique_ptr<MemoryRowSource> m_rows;
    std::unique_ptr<ReportEngine> m_engine;

    // The search for `text` run to its end from page `fromPage`.
    std::unique_ptr<ReportSearch> searched(const QString& text, int fromPage = 0)
    {
        auto search = std::make_unique<ReportSearch>(*m_engine);
        search->start(text, fromPage);
        search->searchAll();
        return search;
    }

private slots:
    void init()
    {
        m_formats = std::make_unique<fixture::FrenchFormats>();
        m_thousands = common::formatSettings().thousandSeparator;
        common::formatSettings().thousandSeparator = QChar(0x202F);
        m_rows = rows();
        m_engine = std::make_unique<ReportEngine>();
        m_engine->setSettings(fixture::settings());
        m_engine->setColumns(columns());
        m_engine->setRows(m_rows.get());
        m_engine->setPrintDate(QDate(2024, 3, 5));
    }
    void cleanup()
    {
        m_engine.reset();
        common::formatSettings().thousandSeparator = m_thousands;
        m_formats.reset();
    }

    void textMatches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        QTest::newRow("capitals") << "Client 12" << "CLIENT 12" << true;
        QTest::newRow("inside a text") << "Nantes" << "ntes" << true;
        QTest::newRow("letters apart") << "Nantes" << "nates" << false;
        QTest::newRow("query longer than the text") << "abc" << "abcd" << false;
        QTest::newRow("narrow no-break space grouping") << QStringLiteral("1\u202F234,50") << "1 234,50" << true;
        QTest::newRow("no-break space grouping") << QStringLiteral("1\u00A0234") << "1 234" << true;
        QTest::newRow("no-break space typed") << "1 234" << QStringLiteral("1\u00A0234") << true;
        QTest::newRow("tab read as a space") << "a\tb" << "a b" << true;
        QTest::newRow("accent in the text") << "Élodie" << "elodie" << true;
        QTest::newRow("accent in the query") << "ELODIE" << "élodie" << true;
        QTest::newRow("accent kept apart from its letter") << QStringLiteral("E\u0301lodie") << "élodie" << true;
        QTest::newRow("other letter") << "Elodie" << "alodie" << false;
        QTest::newRow("ligature oe, text shorter than the query") << "xœ" << "oe" << true;
        QTest::newRow("ligature ae") << "Lætitia" << "laetitia" << true;
        QTest::newRow("sharp s") << "Straße" << "STRASSE" << true;
        QTest::newRow("capital y with diaeresis") << "ŸVONNE" << "ÿvonne" << true;
        QTest::newRow("letters with no accent to drop") << "Øre Þór" << "øre þor" << true;
        QTest::newRow("typographic ligature") << QStringLiteral("\uFB01n") << "fin" << true;
        QTest::newRow("currency sign") << QStringLiteral("12,00\u00A0€") << "00 €" << true;
        QTest::newRow("currency sign not in the text") << "12,00" << "€" << false;
        QTest::newRow("empty query") << "abc" << "" << false;
    }
    void textMatches()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(bool, found);
        QCOMPARE(TextMatcher(query).matches(text), found);
    }

    void findsWhatIsPrinted_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("texts");  // drawn texts of the hits, in page order
        QTest::addColumn<QList<int>>("rows");    // the row of each hit; -1: not a cell
        const QStringList elodie{"Élodie Martin", "ELODIE Durand", "Élodie Dernière"};
        const QList<int> elodieRows{3, 120, kRows - 1};
        QTest::newRow("case and accents ignored") << "elodie" << elodie << elodieRows;
        QTest::newRow("accented capitals typed") << "ÉLODIE" << elodie << elodieRows;
        QTest::newRow("spaces around the text ignored") << "  Élodie  " << elodie << elodieRows;
        QTest::newRow("ligature written out") << "oeuvres" << QStringList{"Œuvres sociales"} << QList<int>{60};
        QTest::newRow("number as printed, typed with a plain space")
            << "1 230,50" << QStringList{QStringLiteral("1\u202F230,50 €")} << QList<int>{123};
        QTest::newRow("the value as stored is not what is printed") << "1230.5" << QStringList{} << QList<int>{};
        QTest::newRow("hit on the last page") << "dernière" << QStringList{"Élodie Dernière"}
                                              << QList<int>{kRows - 1};
        QTest::newRow("report title") << "clients" << QStringList{"Clients"} << QList<int>{-1};
        QTest::newRow("no hit") << "introuvable" << QStringList{} << QList<int>{};
        QTest::newRow("only spaces: no search") << "   " << QStringList{} << QList<int>{};
    }
    void findsWhatIsPrinted()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, rows);
        const int pages = m_engine->pageCount();
        QVERIFY(pages >= 5);
        const auto search = searched(query);
        QCOMPARE(hitTexts(*m_engine, *search), texts);
        QCOMPARE(search->isComplete(), !query.trimmed().isEmpty());
        QCOMPARE(search->searchedPages(), search->isComplete() ? pages : 0);
        // Each hit is on the page that prints its row.
        for (int i = 0; i < search->hits().size(); ++i) {
            const auto page = m_engine->page(search->hits()[i].page);
            if (rows[i] < 0)
                continue;
            QVERIFY2(page->firstRow <= rows[i] && rows[i] < page->endRow, qPrintable(texts[i]));
        }
        if (rows.contains(kRows - 1))
            QCOMPARE(search->hits().last().page, pages - 1);
    }

    // A text cut with "…" to fit its column is found by what it prints,
    // not by the part left out.
    void shortenedTextFoundAsDrawn()
    {
        const auto start = searched("Bartholomé");
        QCOMPARE(start->hits().size(), 1);
        const SearchHit hit = start->hits().first();
        const QString drawn = m_engine->page(hit.page)->items.at(hit.item).text;
        QVERIFY2(drawn.endsWith(u'…') && !drawn.contains("Monde"), qPrintable(drawn));
        QCOMPARE(searched("du bout du monde")->hits().size(), 0);
    }

    // next() and previous() from the page shown, wrapping at the ends; the
    // hit on or after the starting page becomes current once found.
    void movesBetweenHits_data()
    {
        QTest::addColumn<int>("fromHit");    // the search starts on the page of this "elodie" hit
        QTest::addColumn<int>("pageShift");  // ... moved by this many pages
        QTest::addColumn<QString>("moves");  // n: next, p: previous
        QTest::addColumn<QList<int>>("current");  // the current hit at start and after each move
        QTest::newRow("forward, round to the first") << 0 << 0 << "nnn" << QList<int>{0, 1, 2, 0};
        QTest::newRow("back from the first, round to the last") << 0 << 0 << "pp" << QList<int>{0, 2, 1};
        QTest::newRow("starts on a middle page") << 1 << 0 << "n" << QList<int>{1, 2};
        QTest::newRow("starts between two hits") << 1 << -1 << "pn" << QList<int>{1, 0, 1};
        QTest::newRow("from the last, round to the first") << 2 << 0 << "np" << QList<int>{2, 0, 2};
    }
    void movesBetweenHits()
    {
        QFETCH(int, fromHit);
        QFETCH(int, pageShift);
        QFETCH(QString, moves);
        QFETCH(QList<int>, current);
        const int fromPage = searched("elodie")->hits().at(fromHit).page + pageShift;
        const auto search = searched("elodie", fromPage);
        QCOMPARE(search->hits().size(), 3);
        QVERIFY(search->hits()[0].page < fromPage || fromHit == 0);
        QList<int> seen{search->current()};
        for (const QChar move : moves) {
            // The preview shows the page of the current hit.
            const int shown = search->hits().at(search->current()).page;
            move == u'n' ? search->next(shown) : search->previous(shown);
            seen << search->current();
        }
        QCOMPARE(seen, current);
    }

    // A move asked for before its hit is found waits for it; a new text
    // drops what the former search found.
    void movesWaitAndNewTextCancels()
    {
        ReportSearch search(*m_engine);
        QSignalSpy changed(&search, &ReportSearch::currentChanged);
        // Started on page 1, the search would make the hit after it current;
        // going back before any page is searched waits for page 1.
        search.start("elodie", 1);
        search.previous(1);
        QCOMPARE(search.current(), -1);
        search.searchAll();
        QCOMPARE(search.current(), 0);
        QCOMPARE(changed.size(), 1);

        search.start("nantes", 0);
        QCOMPARE(search.current(), -1);
        QVERIFY(search.hits().isEmpty());
        QVERIFY(!search.searchSome(0));  // one page searched
        QCOMPARE(search.searchedPages(), 1);
        search.start("élodie", 0);
        search.searchAll();
        QCOMPARE(hitTexts(*m_engine, search), (QStringList{"Élodie Martin", "ELODIE Durand", "Élodie Dernière"}));
        QCOMPARE(search.current(), 0);
    }

    // A text typed on from the former one is searched again only where the
    // former was found: it finds what a search of its own finds.
    void narrowedTextFindsTheSame_data()
    {
        QTest::addColumn<QString>("former");
        QTest::addColumn<int>("formerPages");  // pages the former searched before the change; -1: all
        QTest::addColumn<QString>("text");
        QTest::newRow("a letter more, former search done") << "e" << -1 << "elodie";
        QTest::newRow("a letter more, former search midway") << "e" << 2 << "elodie";
        QTest::newRow("accent and capital typed on") << "elo" << -1 << "Élodie";
        QTest::newRow("the same text again") << "nantes" << -1 << "nantes";
        QTest::newRow("former text not held") << "elodie" << -1 << "lodie";
        QTest::newRow("former found nothing") << "zz" << -1 << "zzz";
        QTest::newRow("on from a text found everywhere") << "l" << 3 << "lyon";
    }
    void narrowedTextFindsTheSame()
    {
        QFETCH(QString, former);
        QFETCH(int, formerPages);
        QFETCH(QString, text);
        const auto alone = searched(text);
        ReportSearch search(*m_engine);
        search.start(former, 0);
        if (formerPages < 0)
            search.searchAll();
        for (int i = 0; i < formerPages; ++i)
            search.searchSome(0);
        search.start(text, 0);
        search.searchAll();
        QCOMPARE(search.hits(), alone->hits());
        QCOMPARE(search.current(), alone->current());
        QCOMPARE(search.searchedPages(), m_engine->pageCount());
    }

    // One search after another on the same report, each text unlike the
    // former: what the earlier searches learnt of the pages never hides a hit.
    void laterSearchesFindTheSame()
    {
        ReportSearch search(*m_engine);
        const QStringList texts{"nantes", "elodie", "client 1", "1 230,50", "zzz", "lyon", "Élodie Dernière",
                                "e", "Montant", "bartholomé", "ntes"};
        for (int round = 0; round < 2; ++round) {
            for (const QString& text : texts) {
                search.start(text, 0);
                search.searchAll();
                QCOMPARE(search.hits(), searched(text)->hits());
            }
        }
    }

    // Ctrl+F opens the bar, the count follows the hits, Entrée and
    // Maj+Entrée move (the page shown follows, round the ends), the
    // thumbnails of pages with hits are marked, Échap closes the bar and
    // not the preview.
    void searchBarInThePreview()
    {
        ReportSettings settings = fixture::settings();
        settings.preview.formWidth = 900;  // the preview's width
        m_engine->setSettings(settings);
        PreviewWindow w(*m_engine);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.width(), 900);
        auto* bar = w.findChild<PreviewSearch*>();
        auto* field = w.findChild<QLineEdit*>("SearchField");
        auto* count = w.findChild<QLabel*>("SearchCount");
        auto* view = w.findChild<PageView*>();
        auto* thumbs = w.findChild<QListWidget*>("Thumbnails");
        QVERIFY(bar && field && count && view && thumbs);
        QVERIFY(!bar->isVisible());

        QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        QVERIFY(field->hasFocus());
        QCOMPARE(w.width(), 900);  // the bar is a row of its own
        QTest::keyClicks(field, "NANTES");
        QTRY_COMPARE(count->text(), QString("1 / 17"));
        const ReportSearch& search = bar->search();
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
        QCOMPARE(count->text(), QString("3 / 17"));
        QCOMPARE(w.currentPage(), search.hits()[2].page);
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(count->text(), QString("2 / 17"));
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(count->text(), QString("17 / 17"));
        QCOMPARE(w.currentPage(), search.hits().last().page);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(count->text(), QString("1 / 17"));
        QCOMPARE(w.currentPage(), 0);

        // Thumbnails of the pages with hits, and only those, are marked.
        field->setText("elodie");
        QTRY_COMPARE(count->text(), QString("1 / 3"));
        QTRY_COMPARE(thumbs->count(), m_engine->pageCount());
        QSet<int> hitPages;
        for (const SearchHit& hit : search.hits())
            hitPages << hit.page;
        QCOMPARE(hitPages.size(), 3);
        for (int i = 0; i < thumbs->count(); ++i)
            QCOMPARE(thumbs->item(i)->background().style() != Qt::NoBrush, hitPages.contains(i));

        QTest::keyClicks(field, "x");
        QTRY_COMPARE(count->text(), QString("Aucun résultat"));
        QVERIFY(view->highlights().isEmpty());

        field->setText("elodie");
        QTRY_COMPARE(count->text(), QString("1 / 3"));
        QVERIFY(!view->highlights().isEmpty());
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QVERIFY(w.isVisible());
        QVERIFY(view->highlights().isEmpty());
        for (int i = 0; i < thumbs->count(); ++i)
            QCOMPARE(thumbs->item(i)->background().style(), Qt::NoBrush);
        // Opened again, it finds its text again.
        QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(count->text(), QString("1 / 3"));
    }

    // The page shown marks its hits' boxes, the current one more strongly,
    // and nothing else.
    void highlightsCoverTheHits()
    {
        PreviewWindow w(*m_engine);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* bar = w.findChild<PreviewSearch*>();
        auto* view = w.findChild<PageView*>();
        bar->openSearch();
        w.findChild<QLineEdit*>("SearchField")->setText("nantes");
        QTRY_VERIFY(bar->search().isComplete());
        bar->nextHit();  // the second hit of the first page
        QCOMPARE(w.currentPage(), 0);
        const auto [first, end] = bar->search().hitsOnPage(0);
        QVERIFY(end - first >= 3);
        QList<int> expected;
        for (int i = first; i < end; ++i)
            expected << bar->search().hits()[i].item;
        QCOMPARE(view->highlights(), expected);

        // Left-aligned town names: the right end of each box is bare paper,
        // tinted only where there is a hit.
        const QImage shot = view->grab().toImage();
        auto paper = [&](const PageItem& item) {
            const QRectF r = view->mapFromPage(item.rect);
            return shot.pixelColor(int(r.right()) - 2, int(r.center().y()));
        };
        const Page& page = *view->page();
        const QColor current = paper(page.items[expected[1]]);
        const QColor other = paper(page.items[expected[0]]);
        QVERIFY2(other != Qt::white && other.red() > other.blue() + 40, qPrintable(other.name()));
        QVERIFY2(current.green() < other.green() - 20, qPrintable(current.name() + " " + other.name()));
        for (int i : expected.mid(2))
            QCOMPARE(paper(page.items[i]), other);
        int towns = 0;
        for (int i = 0; i < page.items.size(); ++i) {
            if (page.items[i].text == QLatin1String("Lyon")) {
                QCOMPARE(paper(page.items[i]), QColor(Qt::white));
                ++towns;
            }
        }
        QVERIFY(towns > 10);
    }
};

int runSearchTests(int argc, char** argv)
{
    TestSearch tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_search.moc"
