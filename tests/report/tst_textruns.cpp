// Texts drawn from kept glyphs (TextRunCache) print exactly what drawText
// prints: the PDF's page contents are the same to the byte, and its text
// reads back as the page model's.
#include "ReportFixture.h"

#include "report/Page.h"
#include "report/PagePainter.h"
#include "report/ReportEngine.h"
#include "report/TextRunCache.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace report;

namespace {

// The compressed streams of a PDF written by Qt (page contents, fonts),
// inflated, in file order. The metadata, which holds the time of writing, is
// not compressed and is left out.
QList<QByteArray> inflatedStreams(const QByteArray& pdf)
{
    QList<QByteArray> out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = pdf.indexOf("stream\n", from);
        if (start < 0)
            break;
        from = start + 7;
        if (start >= 3 && pdf.mid(start - 3, 3) == "end")
            continue;
        const qsizetype end = pdf.indexOf("endstream", from);
        const qsizetype dict = pdf.lastIndexOf(" obj", start);
        if (end < 0 || dict < 0)
            break;
        if (!pdf.mid(dict, start - dict).contains("/FlateDecode"))
            continue;
        QByteArray data = pdf.mid(from, end - from);
        if (data.endsWith('\n'))
            data.chop(1);
        // qUncompress wants the size first: a bound is enough.
        const quint32 bound = quint32(data.size()) * 64 + 4096;
        QByteArray sized(4, '\0');
        sized[0] = char(bound >> 24);
        sized[1] = char(bound >> 16);
        sized[2] = char(bound >> 8);
        sized[3] = char(bound);
        out << qUncompress(sized + data);
    }
    return out;
}

// Whether two PDFs hold the same compressed streams; the first line that
// differs is shown otherwise.
bool sameStreams(const QByteArray& actualPdf, const QByteArray& expectedPdf)
{
    const QList<QByteArray> actual = inflatedStreams(actualPdf);
    const QList<QByteArray> expected = inflatedStreams(expectedPdf);
    if (expected.isEmpty() || actual.size() != expected.size()) {
        qWarning("%d streams instead of %d", int(actual.size()), int(expected.size()));
        return false;
    }
    for (int i = 0; i < expected.size(); ++i) {
        const QList<QByteArray> a = actual[i].split('\n');
        const QList<QByteArray> e = expected[i].split('\n');
        for (int l = 0; l < std::max(a.size(), e.size()); ++l) {
            const QByteArray al = a.value(l), el = e.value(l);
            if (al != el) {
                qWarning("stream %d, line %d: \"%s\" instead of \"%s\"", i, l, al.left(200).constData(),
                         el.left(200).constData());
                return false;
            }
        }
    }
    return true;
}

// An A4 PDF painted by `paint`, at 1200 dpi (the export's resolution) unless
// told otherwise.
QByteArray pdfOf(const std::function<void(QPainter&)>& paint, int dpi = 1200)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(dpi);
        QPainter painter(&writer);
        paint(painter);
    }
    return buffer.data();
}

QFont font(const QString& family, double points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Text with every kind of space taken out: pdftotext spaces words its own way.
QString squeezed(QString text)
{
    static const QRegularExpression spaces(QStringLiteral("[\\s\\x{00A0}\\x{202F}\\x{2009}]"));
    return text.remove(spaces);
}

} // namespace

class TestTextRuns : public QObject {
    Q_OBJECT

private slots:
    void drawsWhatDrawTextDraws_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("cached");  // drawn by the cache, else left to drawText

        const QList<std::pair<const char*, QFont>> fonts{
            {"Arial 8", font("Arial", 8, false)},
            {"Arial 9.75 gras", font("Arial", 9.75, true)},
            {"DejaVu Sans 13", font("DejaVu Sans", 13, false)},
        };
        // Figures, words with and without kerning pairs or ligatures, spaces
        // at either end, other scripts.
        const QList<std::pair<QString, bool>> texts{
            {"12 345,67", true},
            {"1\u202F234,56 \u20AC", true},
            {"-0,50", true},
            {"12\u00A0345,67\u00A0\u20AC", true},
            {"l\u2019\u00E9tat \u00AB\u00A0d\u00E9j\u00E0\u00A0\u00BB\u2026", true},
            {"11/02/2024", true},
            {"111 111", true},
            {"Commande 4199", true},
            {"Client num\u00E9ro 00000000000017", true},
            {"Lyon (France).......", true},
            {"XX : 3", true},
            {"AVATAR T\u00EAte-\u00E0-t\u00EAte, Vous y \u00EAtes.", true},
            {"office ffi fl", true},
            {"\u00C9lodie L\u00E9v\u00EAque \u0152uvre", true},
            {"  devant", true},
            {"derri\u00E8re  ", true},
            {"\u03A9\u03BC\u03AD\u03B3\u03B1", false},
            {"\u65E5\u672C x", false},
            {"a\tb", false},
            {"avant\u2028apr\u00E8s", false},
        };
        const QList<std::pair<const char*, int>> alignments{
            {"gauche centré", Qt::AlignLeft | Qt::AlignVCenter},
            {"droite centré", Qt::AlignRight | Qt::AlignVCenter},
            {"milieu centré", Qt::AlignHCenter | Qt::AlignVCenter},
            {"gauche haut", Qt::AlignLeft | Qt::AlignTop},
            {"droite bas", Qt::AlignRight | Qt::AlignBottom},
        };
        for (const auto& [fontName, f] : fonts)
            for (const auto& [text, cached] : texts)
                for (const auto& [alignName, flags] : alignments)
                    QTest::addRow("%s « %s » %s", fontName, qPrintable(text), alignName)
                        << f << text << (flags | int(Qt::TextDontClip)) << cached;
        QTest::newRow("retour à la ligne") << fonts[0].second << QString("12 345,67")
                                           << int(Qt::AlignLeft | Qt::TextWordWrap) << false;
        QTest::newRow("coupé au cadre") << fonts[2].second << QString("12 345,67")
                                        << int(Qt::AlignRight | Qt::AlignVCenter) << false;
    }
    void drawsWhatDrawTextDraws()
    {
        // Given a text drawn three times, at positions that fall between
        // device pixels, by drawText and by the cache (the second and third
        // times from what the first kept)
        QFETCH(QFont, font);
        QFETCH(QString, text);
        QFETCH(int, flags);
        QFETCH(bool, cached);
        const QList<QRectF> boxes{QRectF(600.37, 900.81, 2400.5, 130.3), QRectF(600.62, 1031.11, 2400.5, 130.3),
                                  QRectF(3100.05, 1161.4, 1500.25, 97.9)};
        const QByteArray plain = pdfOf([&](QPainter& p) {
            p.setFont(font);
            for (const QRectF& box : boxes)
                p.drawText(box, flags, text);
        });
        int drawnByCache = 0;
        const QByteArray kept = pdfOf([&](QPainter& p) {
            TextRunCache runs;
            p.setFont(font);
            for (const QRectF& box : boxes) {
                if (runs.draw(p, box, flags, text))
                    ++drawnByCache;
                else
                    p.drawText(box, flags, text);
            }
        });
        // Then the pages hold the same glyphs at the same places
        QVERIFY(sameStreams(kept, plain));
        QCOMPARE(drawnByCache, cached ? boxes.size() : 0);
    }

    void manyFontSizes()
    {
        // Given figures shrunk to fit, each in a size of its own (more sizes
        // than the cache keeps fonts), drawn twice round
        auto paint = [](QPainter& p, TextRunCache* runs) {
            for (int round = 0; round < 2; ++round)
                for (int i = 0; i < 2 * TextRunCache::kFonts; ++i) {
                    p.setFont(font("Arial", 6 + i * 0.25, false));
                    const QRectF box(200 + round * 4000, 100 + i * 100, 3000, 90);
                    const QString text = QStringLiteral("%1,50 \u20AC").arg(i * 1111);
                    const int flags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip;
                    if (!runs || !runs->draw(p, box, flags, text))
                        p.drawText(box, flags, text);
                }
        };
        TextRunCache runs;
        // Then they print as drawText prints them
        QVERIFY(sameStreams(pdfOf([&](QPainter& p) { paint(p, &runs); }),
                            pdfOf([&](QPainter& p) { paint(p, nullptr); })));
    }

    void reportPagesUnchanged_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("72 dpi") << 72;
        QTest::newRow("300 dpi") << 300;
        QTest::newRow("600 dpi") << 600;
        QTest::newRow("1200 dpi") << 1200;
    }
    void reportPagesUnchanged()
    {
        // Given a grouped report with totals, its pages painted the plain way
        // and from kept glyphs (one cache for the whole job), on a device of
        // the export's resolution or of a printer's
        QFETCH(int, dpi);
        fixture::FrenchFormats formats;
        auto rows = fixture::people(150, {"Lyon", "Nantes", "Paris"}, 50);
        ReportSettings s = fixture::settings(QStringLiteral("Clients \u00E0 relancer"));
        s.groupExpression = QStringLiteral("VILLE");
        ReportEngine e;
        e.setSettings(s);
        e.setColumns(fixture::columns());
        e.setRows(rows.get());
        e.setPrintDate(QDate(2024, 3, 5));
        const int pages = e.pageCount();
        QVERIFY(pages > 2);
        auto paintAll = [&](TextRunCache* runs) {
            return pdfOf([&](QPainter& p) {
                for (int i = 0; i < pages; ++i) {
                    if (i > 0)
                        static_cast<QPdfWriter*>(p.device())->newPage();
                    PagePainter::paint(p, *e.page(i), false, runs);
                }
            }, dpi);
        };
        TextRunCache runs;
        // Then every page's content and the embedded fonts are the same
        QVERIFY(sameStreams(paintAll(&runs), paintAll(nullptr)));
    }

    void exportReadsBackAsThePageModel()
    {
        // Given the report exported to PDF (which draws from kept glyphs)
        fixture::FrenchFormats formats;
        auto rows = fixture::people(120, {"Lyon", "Saint-\u00C9tienne"}, 40);
        ReportEngine e;
        e.setSettings(fixture::settings(QStringLiteral("\u00C9tat des cr\u00E9ances")));
        e.setColumns(fixture::columns());
        e.setRows(rows.get());
        QTemporaryDir dir;
        const QString pdf = dir.filePath("clients.pdf");
        QVERIFY(e.exportPdf(pdf));
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList read = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
        // Then every page reads back with every text of its items
        QCOMPARE(read.size(), e.pageCount());
        for (int i = 0; i < read.size(); ++i) {
            const QString page = squeezed(read[i]);
            int texts = 0;
            for (const PageItem& item : e.page(i)->items) {
                if (item.kind != PageItem::Kind::Text)
                    continue;
                QVERIFY2(page.contains(squeezed(item.text)),
                         qPrintable(QStringLiteral("page %1 : « %2 »").arg(i + 1).arg(item.text)));
                ++texts;
            }
            QVERIFY(texts > 10);
        }
    }
};

int runTextRunTests(int argc, char** argv)
{
    TestTextRuns tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_textruns.moc"
