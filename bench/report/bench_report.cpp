// Prints the cost of a report of N rows written to PDF by the engine and by
// a plain QPainter -> QPdfWriter loop drawing the same texts, and the time to
// the first page at 50,000 rows. Each measure runs in a process of its own so
// that the peak memory (VmHWM) belongs to it alone. Besides the elapsed time
// each run reports the processor time it used, which other programs running
// on the machine disturb much less.
//
//   bench_report                 runs everything and prints a table
//   bench_report engine N file   one engine run
//   bench_report plain N file    one plain loop run
//   bench_report first N         first page laid out and painted on an image
//   bench_report engine-narrow N file, plain-narrow N file
//                                the same with columns too narrow for their
//                                figures: the engine shrinks them or prints
//                                "###" (check its PDF with inkcheck.py), the
//                                plain loop lets the painter clip them
//   bench_report search N text   a search for `text` through every page of
//                                N rows (610,000 rows: 10,000 pages),
//                                beside the page count alone and every page
//                                laid out with its items
#include "common/FormatSettings.h"
#include "common/NumberPicture.h"
#include "report/Page.h"
#include "report/PagePainter.h"
#include "report/PageModel.h"
#include "report/ReportEngine.h"
#include "report/ReportSearch.h"
#include "report/RowSource.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

using namespace report;

namespace {

const QString kCities[] = {"Lyon", "Paris", "Marseille", "Toulouse", "Nice", "Nantes", "Strasbourg"};

// N rows made up on demand: id, 30-character name, 20-character city,
// amount, flag, date. Nothing is stored, so memory shows the engine alone.
class GeneratedRows final : public RowSource {
public:
    explicit GeneratedRows(qint64 count) : m_count(count) {}
    int fieldCount() const override { return 6; }
    QString fieldName(int f) const override
    {
        static const char* names[] = {"ID", "NOM", "VILLE", "MONTANT", "ACTIF", "DATE"};
        return QString::fromLatin1(names[f]);
    }
    void rewind() override { m_row = -1; }
    bool next() override { return ++m_row < m_count || (m_row = m_count, false); }
    bool seek(qint64 row) override
    {
        if (row < 0 || row >= m_count)
            return false;
        m_row = row;
        return true;
    }
    qint64 rowCount() const override { return m_count; }
    QVariant value(int f) const override { return valueOf(m_row, f); }
    QString displayText(int f) const override { return textOf(m_row, f); }

    static QVariant valueOf(qint64 r, int f)
    {
        switch (f) {
        case 0: return r + 1;
        case 1: return QStringLiteral("Client numéro %1").arg(r + 1, 14, 10, QChar(u'0'));
        case 2: return (kCities[r % 7] + QStringLiteral(" (France)")).leftJustified(20, u'.');
        case 3: return (r % 1000) * 1.25;
        case 4: return r % 3 == 0;
        default: return QDate(2000, 1, 1).addDays(r % 5000);
        }
    }
    static QString textOf(qint64 r, int f)
    {
        const QVariant v = valueOf(r, f);
        switch (f) {
        case 3: return common::formatPicture(v.toDouble(), "### ##0.00");
        case 4: return v.toBool() ? "X" : "";
        case 5: return v.toDate().toString("dd/MM/yyyy");
        default: return v.toString();
        }
    }

private:
    qint64 m_count;
    qint64 m_row = -1;
};

// Columns too narrow for the numbers, amounts and dates they hold.
bool g_narrow = false;

QVector<ReportColumn> columns()
{
    QFont data("DejaVu Sans");
    data.setPointSize(8);
    QFont title = data;
    title.setBold(true);
    const char* titles[] = {"N°", "Nom", "Ville", "Montant", "Actif", "Date"};
    const int wide[] = {50, 210, 150, 90, 40, 80};
    const int narrow[] = {22, 300, 150, 30, 40, 42};
    const int* widths = g_narrow ? narrow : wide;
    QVector<ReportColumn> cols;
    for (int i = 0; i < 6; ++i) {
        ReportColumn c;
        c.title = titles[i];
        c.field = i;
        c.width = widths[i];
        c.dataFont = data;
        c.titleFont = title;
        cols << c;
    }
    cols[3].alignment = Qt::AlignRight;
    cols[3].total = TotalType::Sum;
    cols[3].totalMask = "### ##0.00";
    cols[4].alignment = Qt::AlignHCenter;
    return cols;
}

ReportSettings settings(qint64 n)
{
    ReportSettings s;
    s.title = "Clients";
    s.bands.pageTitle.right.caption = QStringLiteral("Nb : %1").arg(n);
    s.options.showProgress = false;
    return s;
}

// Processor time used by this process so far, ms.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

long peakKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

int runEngine(qint64 n, const QString& path)
{
    GeneratedRows rows(n);
    ReportEngine engine;
    engine.setSettings(settings(n));
    engine.setColumns(columns());
    engine.setRows(&rows);
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuMs();
    int pages = 0;
    engine.exportPdf(path, [&](int p, qint64, qint64) { pages = p; return true; });
    std::printf("ms=%lld cpu_ms=%.1f pages=%d peak_kb=%ld\n", t.elapsed(), cpuMs() - cpu0, pages, peakKb());
    return 0;
}

// The same page drawn by hand: header, title with count, column titles on
// every page, the rows, the final sum.
int runPlain(qint64 n, const QString& path)
{
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuMs();
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    const double s = writer.logicalDpiX() / 25.4;  // px per mm
    const auto cols = columns();
    QFont header = QApplication::font();
    header.setPointSizeF(9);
    QFont title = header;
    title.setPointSizeF(9.75);
    title.setBold(true);
    const QFontMetricsF fm(cols[0].dataFont, &writer);
    const double rowH = fm.height() + 1.0 * s;
    double total = 0;
    for (const auto& c : cols)
        total += c.width;
    QVector<double> x, w;
    double at = 10 * s;
    for (const auto& c : cols) {
        x << at;
        w << c.width / total * 190 * s;
        at += w.last();
    }
    const QString date = QDate::currentDate().toString("dd/MM/yyyy");
    double sum = 0;
    int page = 0;
    qint64 r = 0;
    const double bottom = (297 - 15) * s;
    do {
        if (page > 0)
            writer.newPage();
        ++page;
        double y = 10 * s;
        p.setFont(header);
        p.drawText(QRectF(10 * s, y, 190 * s, 6 * s), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("XX : %1").arg(page));
        p.drawText(QRectF(10 * s, y, 190 * s, 6 * s), Qt::AlignRight | Qt::AlignVCenter, "Le : " + date);
        y += 6 * s;
        if (page == 1) {
            p.setFont(title);
            p.drawLine(QPointF(10 * s, y), QPointF(200 * s, y));
            p.drawText(QRectF(10 * s, y, 190 * s, 9 * s), Qt::AlignCenter, "Clients");
            p.drawText(QRectF(13 * s, y, 184 * s, 9 * s), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Nb : %1").arg(n));
            y += 9 * s;
        }
        p.setFont(cols[0].titleFont);
        for (int c = 0; c < cols.size(); ++c)
            p.drawText(QRectF(x[c] + s, y, w[c] - 2 * s, rowH), int(cols[c].alignment) | Qt::AlignVCenter, cols[c].title);
        y += rowH;
        p.setFont(cols[0].dataFont);
        for (; r < n && y + rowH <= bottom; ++r, y += rowH) {
            for (int c = 0; c < cols.size(); ++c)
                p.drawText(QRectF(x[c] + s, y, w[c] - 2 * s, rowH), int(cols[c].alignment) | Qt::AlignVCenter,
                           GeneratedRows::textOf(r, c));
            sum += GeneratedRows::valueOf(r, 3).toDouble();
        }
        if (r == n && y + rowH <= bottom) {
            p.setFont(cols[0].titleFont);
            p.drawText(QRectF(x[3] + s, y, w[3] - 2 * s, rowH), Qt::AlignRight | Qt::AlignVCenter,
                       common::formatPicture(sum, "### ##0.00"));
            break;
        }
    } while (true);
    p.end();
    std::printf("ms=%lld cpu_ms=%.1f pages=%d peak_kb=%ld\n", t.elapsed(), cpuMs() - cpu0, page, peakKb());
    return 0;
}

int runFirst(qint64 n)
{
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuMs();
    GeneratedRows rows(n);
    ReportEngine engine;
    engine.setSettings(settings(n));
    engine.setColumns(columns());
    engine.setRows(&rows);
    const auto page = engine.page(0);
    QImage image(794, 1123, QImage::Format_RGB32);  // A4 at 96 dpi
    QPainter painter(&image);
    PagePainter::paint(painter, *page, true);
    painter.end();
    std::printf("ms=%lld cpu_ms=%.1f pages=1 peak_kb=%ld\n", t.elapsed(), cpuMs() - cpu0, peakKb());
    return 0;
}

// The search of the preview through every page, and for comparison the
// page count alone (what the preview finds in the background) and every
// page laid out with its items but not searched.
int runSearch(qint64 n, const QString& text)
{
    GeneratedRows rows(n);
    auto engine = [&] {
        auto e = std::make_unique<ReportEngine>();
        e->setSettings(settings(n));
        e->setColumns(columns());
        e->setRows(&rows);
        return e;
    };
    QElapsedTimer t;
    double cpu0 = 0;
    auto begin = [&] {
        t.start();
        cpu0 = cpuMs();
    };
    auto e1 = engine();
    begin();
    const int pages = e1->pageCount();
    std::printf("page count alone: %lld ms (cpu %.0f ms), %d pages\n", t.elapsed(), cpuMs() - cpu0, pages);
    auto e2 = engine();
    begin();
    Page page;
    qint64 items = 0;
    for (int i = 0; e2->pages().layOut(i, page); ++i)
        items += page.items.size();
    std::printf("every page laid out: %lld ms (cpu %.0f ms), %lld items\n", t.elapsed(), cpuMs() - cpu0, items);
    auto e3 = engine();
    begin();
    ReportSearch search(*e3);
    search.start(text);
    search.searchAll();
    std::printf("search \"%s\": %lld ms (cpu %.0f ms), %d hits on %d pages, peak %.1f MB\n", qPrintable(text),
                t.elapsed(), cpuMs() - cpu0, int(search.hits().size()), search.searchedPages(), peakKb() / 1024.0);
    return 0;
}

struct Figures {
    double ms = 0;
    double cpuMs = 0;
    int pages = 0;
    long peakKb = 0;
};

Figures child(const QStringList& args)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(-1);
    Figures f;
    for (const QByteArray& part : p.readAllStandardOutput().trimmed().split(' ')) {
        const auto kv = part.split('=');
        if (kv.size() != 2)
            continue;
        if (kv[0] == "ms") f.ms = kv[1].toDouble();
        if (kv[0] == "cpu_ms") f.cpuMs = kv[1].toDouble();
        if (kv[0] == "pages") f.pages = kv[1].toInt();
        if (kv[0] == "peak_kb") f.peakKb = kv[1].toLong();
    }
    return f;
}

int runAll()
{
    QTemporaryDir dir;
    std::printf("%8s %10s %10s %7s %9s %9s %7s %7s %10s %10s\n", "rows", "engine ms", "plain ms", "ratio",
                "cpu ms", "plain cpu", "ratio", "pages", "engine MB", "plain MB");
    const std::pair<qint64, QString> runs[] = {{500, ""}, {5000, ""}, {50000, ""}, {500, "-narrow"},
                                               {50000, "-narrow"}};
    for (const auto& [n, variant] : runs) {
        // Best of three of each, alternated, to damp the noise of a shared machine.
        Figures e{1e18, 1e18}, pl{1e18, 1e18};
        for (int k = 0; k < 3; ++k) {
            const Figures fe = child({"engine" + variant, QString::number(n), dir.filePath("e.pdf")});
            const Figures fp = child({"plain" + variant, QString::number(n), dir.filePath("p.pdf")});
            e.cpuMs = std::min(e.cpuMs, fe.cpuMs);
            pl.cpuMs = std::min(pl.cpuMs, fp.cpuMs);
            if (fe.ms < e.ms) e = Figures{fe.ms, e.cpuMs, fe.pages, fe.peakKb};
            if (fp.ms < pl.ms) pl = Figures{fp.ms, pl.cpuMs, fp.pages, fp.peakKb};
        }
        std::printf("%8lld %10.0f %10.0f %7.2f %9.0f %9.0f %7.2f %3d/%-3d %10.1f %10.1f %s\n", n, e.ms, pl.ms,
                    e.ms / std::max(1.0, pl.ms), e.cpuMs, pl.cpuMs, e.cpuMs / std::max(1.0, pl.cpuMs), e.pages,
                    pl.pages, e.peakKb / 1024.0, pl.peakKb / 1024.0, variant.isEmpty() ? "" : "narrow columns");
    }
    const Figures first = child({"first", "50000"});
    std::printf("first page at 50000 rows: %.0f ms (peak %.1f MB)\n", first.ms, first.peakKb / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args[0].endsWith("-narrow")) {
        g_narrow = true;
        args[0].chop(7);
    }
    if (args.size() >= 3 && args[0] == "engine")
        return runEngine(args[1].toLongLong(), args[2]);
    if (args.size() >= 3 && args[0] == "plain")
        return runPlain(args[1].toLongLong(), args[2]);
    if (args.size() >= 3 && args[0] == "search")
        return runSearch(args[1].toLongLong(), args[2]);
    if (args.size() >= 2 && args[0] == "first")
        return runFirst(args[1].toLongLong());
    return runAll();
}
