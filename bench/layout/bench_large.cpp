// Figures of large reports and large dictionaries, on generated SQLite
// databases, through the program's own path (layout window, grid-to-report
// component, report engine), with the row limit lifted:
//  - a table of N rows x 8 columns (numbers, texts, dates) for N = 50,000,
//    200,000 and 1,000,000: opening the layout window, the first preview page
//    and the full page count (the preview holds the rows), the PDF export
//    (the rows read as they print), and a plain loop that runs the same query
//    and paints the same cells with QPainter into QPdfWriter; peak RSS of the
//    whole process for each, each measured in a process of its own;
//  - the spreadsheet export of the same table (.xlsx and CSV, the rows read
//    as they are written), and a plain loop that runs the same query and
//    writes the same cells with libxlsxwriter alone;
//  - the preview's search through every page of a report of 420,000 rows
//    (10,000 pages): with the rows already read by the page count, from a
//    fresh window whose rows are read as the search goes, typed a letter
//    at a time, and other texts searched afterwards;
//  - opening the layout of an 8-column report with 40 and with 20,000
//    dictionary entries in all.
// The databases are made once in /var/tmp/tabulon-bench-large and kept;
// "bench_large pgpdf 1000000" exports from a PostgreSQL copy of the table on
// the server of TABULON_PG_HOST/TABULON_PG_PORT, also made once and kept.
// Run without arguments for every figure; "bench_large pdf 200000" runs one,
// "bench_large first 1000000" only the first preview page.
#include "common/Screen.h"
#include "data/DataReport.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "db/Table.h"
#include "layout/CompactRowSource.h"
#include "layout/GridReport.h"
#include "layout/LayoutGlobals.h"
#include "layout/MainReport.h"
#include "report/PageModel.h"
#include "report/PreviewWindow.h"
#include "report/ReportEngine.h"
#include "report/PreviewSearch.h"
#include "report/ReportSearch.h"
#include "DbFixtures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <ctime>

#include <xlsxwriter.h>

namespace {

const QString kFolder = QStringLiteral("/var/tmp/tabulon-bench-large");

double peakRssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

bool exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// The dictionary entries of Big (SQLite reads TRUE and FALSE as 1 and 0).
void addDictionaryEntries(QSqlDatabase& db)
{
    exec(db, QStringLiteral(
                 "INSERT INTO ParaMPD (Nom_table, Field_name, Field_type, Field_len, Field_dec, Titre, Defaut, "
                 "Currency, Ordre) VALUES ('Big','ID','N',8,0,'N°',TRUE,FALSE,1), "
                 "('Big','Client','C',20,0,'Client',TRUE,FALSE,2), ('Big','Ville','C',12,0,'Ville',TRUE,FALSE,3), "
                 "('Big','Montant','N',12,2,'Montant',TRUE,TRUE,4), ('Big','Qte','N',5,0,'Qté',TRUE,FALSE,5), "
                 "('Big','Jour','D',10,0,'Jour',TRUE,FALSE,6), ('Big','Note','C',20,0,'Note',TRUE,FALSE,7), "
                 "('Big','Taux','N',6,3,'Taux',TRUE,FALSE,8)"));
}

// The definition "Big": every row of Big, landscape, grid lines.
void addDefinition(QSqlDatabase& db)
{
    exec(db, QStringLiteral(
                 "INSERT INTO ParaReportSystem (ID, Nom, Titre, Premier_fi, second_fi, from_, Portrait, Grille, "
                 "LigneWrap, MargeG, MargeD, MargeH, PoliceName, PoliceTail, Expression, NewPage) VALUES "
                 "(1, 'Big', 'Grande liste', 'Big', ' ', 'Big', FALSE, TRUE, FALSE, 10, 10, 10, 'Arial', 8, '', "
                 "FALSE)"));
}

// A connection `name` to `database` on the PostgreSQL server of `s`.
QSqlDatabase openPostgres(const QString& name, const db::ConnectionSettings& s, const QString& database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(s.server);
    db.setPort(s.port);
    db.setUserName(s.user);
    db.setDatabaseName(database);
    if (!db.open())
        qFatal("PostgreSQL: %s", qPrintable(db.lastError().text()));
    return db;
}

// A database of `rows` rows in Big and `entries` dictionary entries in all
// (8 for Big, the rest for 50-column tables that do not exist).
QString makeDatabase(qint64 rows, int entries)
{
    const QString name = QStringLiteral("rows%1-dict%2").arg(rows).arg(entries);
    QDir().mkpath(kFolder);
    if (QFile::exists(kFolder + u'/' + name))
        return name;
    const QString tmp = name + QStringLiteral(".part");
    QFile::remove(kFolder + u'/' + tmp);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(kFolder + u'/' + tmp);
        if (!db.open())
            qFatal("cannot create %s", qPrintable(tmp));
        const QString error =
            fixtures::runScript(QStringLiteral("make"), QDir(fixtures::sqlFolder()).filePath("sqlite/tables.sql"));
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        exec(db, QStringLiteral("CREATE TABLE Big (ID INTEGER PRIMARY KEY, Client VARCHAR(30), Ville VARCHAR(20), "
                                "Montant DECIMAL(12,2), Qte INTEGER, Jour DATE, Note VARCHAR(40), Taux DOUBLE)"));
        exec(db, QStringLiteral("BEGIN"));
        exec(db, QStringLiteral(
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                     "INSERT INTO Big SELECT i, 'Client ' || (i % 997), "
                     "CASE i % 5 WHEN 0 THEN 'Lyon' WHEN 1 THEN 'Nantes' WHEN 2 THEN 'Paris' WHEN 3 THEN 'Lille' "
                     "ELSE 'Brest' END, (i % 100000) / 7.0, i % 50, date('2020-01-01', '+' || (i % 2000) || ' days'), "
                     "'Commande ' || i, (i % 1000) / 1000.0 FROM n")
                     .arg(rows));
        addDictionaryEntries(db);
        if (entries > 8)
            exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "INSERT INTO ParaMPD (Nom_table, Field_name, Field_type, Field_len, Titre, "
                                    "Defaut, Ordre) SELECT 'Autre' || (i / 50), 'F' || (i % 50), 'C', 10, 'F', 1, "
                                    "i % 50 FROM n")
                         .arg(entries - 9));
        addDefinition(db);
        exec(db, QStringLiteral("COMMIT"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    QFile::rename(kFolder + u'/' + tmp, kFolder + u'/' + name);
    return name;
}

// The same table, dictionary and definition in a PostgreSQL database
// "tabulon_bench_large_<rows>" on the server of TABULON_PG_HOST and
// TABULON_PG_PORT (user postgres), made once and kept. Empty when no server
// is configured.
db::ConnectionSettings postgresSettings(qint64 rows)
{
    db::ConnectionSettings s;
    if (qEnvironmentVariable("TABULON_PG_HOST").isEmpty())
        return s;
    s.driver = QStringLiteral("QPSQL");
    s.server = qEnvironmentVariable("TABULON_PG_HOST");
    s.port = qEnvironmentVariableIntValue("TABULON_PG_PORT");
    s.user = QStringLiteral("postgres");
    s.database = QStringLiteral("tabulon_bench_large_%1").arg(rows);
    const QString admin = QStringLiteral("pgadmin");
    bool exists = false;
    {
        QSqlDatabase db = openPostgres(admin, s, QStringLiteral("postgres"));
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(s.database));
        exists = q.next();
        q.finish();
        // Made under another name first, renamed once complete.
        if (!exists) {
            exec(db, QStringLiteral("DROP DATABASE IF EXISTS %1_part").arg(s.database));
            exec(db, QStringLiteral("CREATE DATABASE %1_part").arg(s.database));
        }
    }
    QSqlDatabase::removeDatabase(admin);
    if (exists)
        return s;
    {
        QSqlDatabase db = openPostgres(QStringLiteral("make"), s, s.database + QStringLiteral("_part"));
        const QString error = fixtures::runScript(QStringLiteral("make"),
                                                  QDir(fixtures::sqlFolder()).filePath("postgresql/tables.sql"));
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        exec(db, QStringLiteral("CREATE TABLE Big (ID INTEGER PRIMARY KEY, Client VARCHAR(30), Ville VARCHAR(20), "
                                "Montant DECIMAL(12,2), Qte INTEGER, Jour DATE, Note VARCHAR(40), "
                                "Taux DOUBLE PRECISION)"));
        exec(db, QStringLiteral(
                     "INSERT INTO Big SELECT i, 'Client ' || (i % 997), "
                     "CASE i % 5 WHEN 0 THEN 'Lyon' WHEN 1 THEN 'Nantes' WHEN 2 THEN 'Paris' WHEN 3 THEN 'Lille' "
                     "ELSE 'Brest' END, (i % 100000) / 7.0, i % 50, DATE '2020-01-01' + (i % 2000), "
                     "'Commande ' || i, (i % 1000) / 1000.0 FROM generate_series(1, %1) AS i")
                     .arg(rows));
        addDictionaryEntries(db);
        addDefinition(db);
        exec(db, QStringLiteral("VACUUM ANALYZE"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    {
        QSqlDatabase db = openPostgres(admin, s, QStringLiteral("postgres"));
        exec(db, QStringLiteral("ALTER DATABASE %1_part RENAME TO %1").arg(s.database));
    }
    QSqlDatabase::removeDatabase(admin);
    return s;
}

struct Session {
    std::unique_ptr<data::TDataRep> dataRep;
    std::unique_ptr<layout::TMainReportForm> form;
};

db::ConnectionSettings settingsFor(const QString& name)
{
    db::ConnectionSettings s;
    s.driver = QStringLiteral("QSQLITE");
    s.server = kFolder;
    s.database = name;
    return s;
}

// The opening sequence up to the columns, as openReport does it.
void openLayout(Session& s, bool fetchAll)
{
    s.form = std::make_unique<layout::TMainReportForm>(*s.dataRep);
    s.form->ReportRowLimit = 0;
    s.form->Query->setFetchAll(fetchAll);
    s.form->TableReport->setSql({QStringLiteral("Select * from ParaReportSystem where ID=1")});
    layout::CurrentReportName = QStringLiteral("Big");
    s.form->LoadRapport();
    s.form->LoadColonnes();
}

Session connect(const db::ConnectionSettings& settings)
{
    Session s;
    s.dataRep = std::make_unique<data::TDataRep>(settings);
    s.dataRep->MSConnection->open();
    return s;
}

// The preview's report over the layout's query, its rows read as the pages
// need them and kept packed; `n` rows when the count is known beforehand.
struct PreviewReport {
    layout::CompactRowSource rows;
    report::ReportEngine engine;
    PreviewReport(Session& s, qint64 n) : rows(s.form->Query)
    {
        if (n >= 0)
            rows.setRowCount(n);
        engine.setSettings(s.form->GridPrint->settings);
        engine.setColumns(s.form->GridPrint->reportColumns());
        engine.setRows(&rows);
    }
};

Session connect(const QString& name)
{
    return connect(settingsFor(name));
}

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Processor time of the process so far, ms: on a shared machine the wall
// time also counts the other processes' turns.
double cpuMs() { return std::clock() * 1000.0 / CLOCKS_PER_SEC; }

// Processor time of this thread so far, ms.
double threadCpuMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The table's rows, forward only, on a connection `connection` of its own.
QSqlQuery bigRows(const QString& name, const QString& connection)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(kFolder + u'/' + name);
    db.open();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("Select * From Big"));
    return q;
}

// The layout window as the preview and the command line's exports leave it:
// the rows are read from the database as they are needed.
void openStreaming(Session& s)
{
    openLayout(s, false);
    s.form->GridPrint->streamRows = true;
    layout::copyLayoutToGridPrint(*s.form);
}

// The same query, the same cells painted with QPainter into a PDF: the
// floor the report's export is compared with. 8 columns over a landscape A4,
// as many rows a page as the report prints (`perPage`).
int plainLoop(const QString& name, int perPage, const QString& path)
{
    QSqlQuery q = bigRows(name, QStringLiteral("plain"));
    QPdfWriter writer(path);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    const double mm = writer.resolution() / 25.4;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    painter.setFont(font);
    painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 0));
    const double widths[8] = {18, 45, 28, 30, 15, 25, 45, 20};
    const double rowH = 4.2;
    int row = 0, pages = 1;
    QLocale locale;
    while (q.next()) {
        if (row == perPage) {
            writer.newPage();
            ++pages;
            row = 0;
        }
        double x = 10;
        const double y = 30 + row * rowH;
        for (int c = 0; c < 8; ++c) {
            const QRectF rect(x * mm, y * mm, widths[c] * mm, rowH * mm);
            const QVariant v = q.value(c);
            QString text = v.typeId() == QMetaType::Double ? locale.toString(v.toDouble(), 'f', 2) : v.toString();
            painter.drawRect(rect);
            painter.setPen(Qt::black);
            painter.drawText(rect.adjusted(mm, 0, -mm, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
            painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 0));
            x += widths[c];
        }
        ++row;
    }
    painter.end();
    return pages;
}

// The same query written cell by cell with libxlsxwriter alone, in its
// constant-memory mode: numbers as numbers, dates as dates, texts.
void plainXlsxLoop(const QString& name, const QString& path)
{
    QSqlQuery q = bigRows(name, QStringLiteral("plainxlsx"));
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Big");
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00\" €\"");
    lxw_format* day = workbook_add_format(book);
    format_set_num_format(day, "dd/mm/yyyy");
    lxw_row_t row = 0;
    while (q.next()) {
        for (int c = 0; c < 8; ++c) {
            const QVariant v = q.value(c);
            if (c == 5)
                worksheet_write_number(sheet, row, c, QDate(1899, 12, 30).daysTo(v.toDate()), day);
            else if (v.typeId() == QMetaType::QString)
                worksheet_write_string(sheet, row, c, v.toString().toUtf8().constData(), nullptr);
            else
                worksheet_write_number(sheet, row, c, v.toDouble(), c == 3 ? money : nullptr);
        }
        ++row;
    }
    workbook_close(book);
}

int runOne(const QString& what, qint64 n)
{
    QElapsedTimer t;
    if (what == QLatin1String("dict")) {
        Session s = connect(makeDatabase(100, int(n)));
        openLayout(s, false);   // warm-up: fonts, statements
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            t.start();
            openLayout(s, false);
            best = std::min(best, ms(t));
        }
        std::printf("dict %lld open_ms %.1f\n", n, best);
        return 0;
    }
    const QString name = makeDatabase(n, 40);
    if (what == QLatin1String("layout")) {
        Session s = connect(name);
        t.start();
        openLayout(s, false);
        std::printf("layout %lld open_ms %.1f rss_mb %.1f\n", n, ms(t), peakRssMb());
    } else if (what == QLatin1String("preview") || what == QLatin1String("first")) {
        // As the main window's preview: the window's query holds its first
        // rows, the preview's rows are read as pages need them and kept packed.
        Session s = connect(name);
        const double rssBefore = peakRssMb();
        t.start();
        openLayout(s, false);
        const double opened = ms(t);
        s.form->GridPrint->streamRows = true;
        layout::copyLayoutToGridPrint(*s.form);
        const double counted = ms(t);
        PreviewReport shown(s, n);
        report::ReportEngine& engine = shown.engine;
        engine.page(0);
        const double first = ms(t);
        std::printf("preview %lld first page: layout opened %.1f ms, rows counted %.1f ms, page laid out %.1f ms\n",
                    n, opened, counted - opened, first - counted);
        if (what == QLatin1String("first"))
            return 0;
        // The preview window counts the pages from the event loop, its
        // thumbnails in view: the whole count, and the longest the loop waited.
        QElapsedTimer w;
        w.start();
        report::PreviewWindow window(engine);
        window.show();
        // The wait in processor time too: on a busy machine the wall time of
        // a turn also counts the other programs' turns.
        double stall = 0, stallCpu = 0;
        const double windowCpu0 = threadCpuMs();
        while (!engine.pages().isComplete()) {
            QElapsedTimer e;
            e.start();
            const double cpu = threadCpuMs();
            QApplication::processEvents();
            stall = std::max(stall, ms(e));
            stallCpu = std::max(stallCpu, threadCpuMs() - cpu);
        }
        const double windowCount = ms(w);
        const double windowCpu = threadCpuMs() - windowCpu0;
        // The engine's own pagination, the rows read and kept the same way.
        PreviewReport bare(s, -1);
        QElapsedTimer c;
        c.start();
        const double engineCpu0 = threadCpuMs();
        const int pages = bare.engine.pageCount();
        const double count = ms(c);
        const double engineCpu = threadCpuMs() - engineCpu0;
        std::printf("preview %lld first_page_ms %.1f (incl. count pass) window_count_ms %.1f (cpu %.1f) "
                    "engine_count_ms %.1f (cpu %.1f) max_stall_ms %.1f (cpu %.1f) pages %d bytes_per_row %.0f "
                    "rss_mb %.1f (before %.1f)\n",
                    n, first, windowCount, windowCpu, count, engineCpu, stall, stallCpu, pages,
                    double(shown.rows.bytesHeld()) / n, peakRssMb(), rssBefore);
    } else if (what == QLatin1String("search")) {
        // A text found in one row out of 997 ("Client 12" also finds
        // "Client 120" to "Client 129"), as typed in the preview.
        Session s = connect(name);
        openLayout(s, false);
        s.form->GridPrint->streamRows = true;
        layout::copyLayoutToGridPrint(*s.form);
        auto search = [&](bool counted) {
            PreviewReport preview(s, n);
            report::ReportEngine& engine = preview.engine;
            if (counted)
                engine.pageCount();
            const double cpu0 = cpuMs();
            QElapsedTimer w;
            w.start();
            report::ReportSearch finder(engine);
            finder.start(QStringLiteral("client 12"));
            finder.searchAll();
            std::printf("search %lld %s search_ms %.1f cpu_ms %.1f hits %d pages %d rss_mb %.1f\n", n,
                        counted ? "counted" : "fresh", ms(w), cpuMs() - cpu0, int(finder.hits().size()),
                        finder.searchedPages(), peakRssMb());
        };
        search(true);
        search(false);
        // Typed a letter at a time, each search run to its end before the
        // next letter: after the first letter only the pages with hits are
        // searched again.
        PreviewReport typed(s, n);
        typed.engine.pageCount();
        report::ReportSearch finder(typed.engine);
        const QString text = QStringLiteral("client 12");
        QString each;
        for (int i = 1; i <= text.size(); ++i) {
            QElapsedTimer w;
            w.start();
            finder.start(text.left(i));
            finder.searchAll();
            each += QStringLiteral(" \"%1\" %2 ms (%3 hits)").arg(text.left(i)).arg(ms(w), 0, 'f', 0).arg(finder.hits().size());
        }
        std::printf("search %lld typed a letter at a time:%s\n", n, qPrintable(each));
        // In the preview window, typed into its search field once the pages
        // are counted: until every page is searched, and the longest the
        // event loop waited meanwhile.
        {
            PreviewReport shownReport(s, n);
            report::PreviewWindow window(shownReport.engine);
            window.show();
            while (!shownReport.engine.pages().isComplete())
                QApplication::processEvents();
            auto* bar = window.findChild<report::PreviewSearch*>();
            bar->openSearch();
            QElapsedTimer w;
            w.start();
            window.findChild<QLineEdit*>(QStringLiteral("SearchField"))->setText(text);
            double stall = 0;
            double firstHit = -1;
            while (!bar->search().isComplete()) {
                QElapsedTimer e;
                e.start();
                QApplication::processEvents();
                stall = std::max(stall, ms(e));
                if (firstHit < 0 && bar->search().current() >= 0)
                    firstHit = ms(w);
            }
            std::printf("search %lld in the window: %.1f ms, first hit shown after %.1f ms, longest wait of the "
                        "event loop %.1f ms, %d hits\n",
                        n, ms(w), firstHit, stall, int(bar->search().hits().size()));
        }
        // Other texts afterwards: the pages that cannot hold them (a pair of
        // letters they lack) are not laid out again.
        QString others;
        for (const QString& other : {QStringLiteral("élodie"), QStringLiteral("commande 4199"), QStringLiteral("lille")}) {
            QElapsedTimer w;
            w.start();
            finder.start(other);
            finder.searchAll();
            others += QStringLiteral(" \"%1\" %2 ms (%3 hits)").arg(other).arg(ms(w), 0, 'f', 0).arg(finder.hits().size());
        }
        std::printf("search %lld then other texts:%s\n", n, qPrintable(others));
    } else if (what == QLatin1String("pdf") || what == QLatin1String("pgpdf")) {
        // pgpdf: the same export with the rows read from PostgreSQL.
        const bool postgres = what == QLatin1String("pgpdf");
        const db::ConnectionSettings settings = postgres ? postgresSettings(n) : settingsFor(name);
        if (settings.driver.isEmpty()) {
            std::printf("pgpdf %lld: no PostgreSQL server (TABULON_PG_HOST, TABULON_PG_PORT)\n", n);
            return 0;
        }
        Session s = connect(settings);
        const double cpu0 = cpuMs();
        t.start();
        openLayout(s, false);
        s.form->GridPrint->streamRows = true;
        layout::copyLayoutToGridPrint(*s.form);
        const double counted = ms(t);
        const QString path = kFolder + (postgres ? QStringLiteral("/export-pg.pdf") : QStringLiteral("/export.pdf"));
        int pages = 0;
        s.form->GridPrint->ExportPdf(path, [&](int p, qint64, qint64) {
            pages = p;
            return true;
        });
        std::printf("%s %lld export_ms %.1f (layout and count %.1f) cpu_ms %.1f pages %d rss_mb %.1f\n",
                    qPrintable(what), n, ms(t), counted, cpuMs() - cpu0, pages, peakRssMb());
    } else if (what == QLatin1String("xlsx") || what == QLatin1String("csv")) {
        Session s = connect(name);
        const double cpu0 = cpuMs();
        t.start();
        openStreaming(s);
        const bool xlsx = what == QLatin1String("xlsx");
        const QString path = kFolder + (xlsx ? QStringLiteral("/export.xlsx") : QStringLiteral("/export.csv"));
        s.form->GridPrint->ExportSpreadsheet(path, xlsx ? report::SheetFormat::Xlsx : report::SheetFormat::Csv);
        std::printf("%s %lld export_ms %.1f cpu_ms %.1f bytes %lld rss_mb %.1f\n", qPrintable(what), n, ms(t),
                    cpuMs() - cpu0, QFileInfo(path).size(), peakRssMb());
    } else if (what == QLatin1String("plainxlsx")) {
        const double cpu0 = cpuMs();
        t.start();
        const QString path = kFolder + QStringLiteral("/plain.xlsx");
        plainXlsxLoop(name, path);
        std::printf("plainxlsx %lld loop_ms %.1f cpu_ms %.1f bytes %lld rss_mb %.1f\n", n, ms(t), cpuMs() - cpu0,
                    QFileInfo(path).size(), peakRssMb());
    } else if (what == QLatin1String("plain")) {
        const double cpu0 = cpuMs();
        t.start();
        const int pages = plainLoop(name, 42, kFolder + QStringLiteral("/plain.pdf"));
        std::printf("plain %lld loop_ms %.1f cpu_ms %.1f pages %d rss_mb %.1f\n", n, ms(t), cpuMs() - cpu0, pages,
                    peakRssMb());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    common::setScreenOverride(96, 1080);
    const QStringList args = app.arguments();
    if (args.size() >= 3)
        return runOne(args[1], args[2].toLongLong());
    // Every figure, each in a process of its own so that peak RSS is its own.
    QList<QPair<QString, qint64>> runs;
    for (qint64 n : {50000, 200000, 1000000})
        for (const char* what : {"layout", "preview", "pdf", "plain", "pgpdf", "xlsx", "plainxlsx", "csv"})
            runs.append({QString::fromLatin1(what), n});
    runs.append({QStringLiteral("search"), 420000});
    runs.append({QStringLiteral("dict"), 40});
    runs.append({QStringLiteral("dict"), 20000});
    for (const auto& [what, n] : runs) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(args[0], {what, QString::number(n)});
        p.waitForFinished(-1);
        std::fputs(p.readAllStandardOutput().constData(), stdout);
        std::fflush(stdout);
    }
    return 0;
}
