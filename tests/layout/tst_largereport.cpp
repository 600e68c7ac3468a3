#include "layout/CompactRowSource.h"
#include "layout/DatasetRowSource.h"
#include "layout/GridReport.h"
#include "layout/LayoutGlobals.h"
#include "layout/MainReport.h"
#include "layout/StatementRowSource.h"

#include "common/FormatSettings.h"
#include "common/Screen.h"
#include "data/DataReport.h"
#include "db/Connection.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Table.h"
#include "report/Page.h"
#include "report/PreviewWindow.h"
#include "report/ReportEngine.h"
#include "support/DbFixtures.h"
#include "support/ScriptedDialogs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QProgressDialog>
#include <QTimer>
#include <QTemporaryDir>
#include <QListWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

using layout::TMainReportForm;

namespace {

constexpr int RowCount = 400;

// Every item of every page, one line each, so that two reports compare line
// by line and a difference shows where it is.
QStringList describePages(report::ReportEngine& engine)
{
    QStringList lines;
    for (int i = 0, n = engine.pageCount(); i < n; ++i) {
        const std::shared_ptr<const report::Page> page = engine.page(i);
        lines << QStringLiteral("page %1 rows %2-%3").arg(page->number).arg(page->firstRow).arg(page->endRow);
        for (const report::PageItem& item : page->items) {
            const QRectF r = item.rect;
            lines << QStringLiteral("%1 %2 %3 [%4 %5 %6 %7] {%8} %9")
                         .arg(int(item.kind))
                         .arg(int(item.role))
                         .arg(item.column)
                         .arg(r.x(), 0, 'f', 3)
                         .arg(r.y(), 0, 'f', 3)
                         .arg(r.width(), 0, 'f', 3)
                         .arg(r.height(), 0, 'f', 3)
                         .arg(item.font.toString(), item.text);
        }
    }
    return lines;
}

} // namespace

// Printing and PDF export of large reports: the rows are read from the
// database as they print, none held, and give the same pages as the rows a
// dataset holds; an export stopped by its progress leaves no file. Over a
// table of 400 sales in three towns with numbers, dates and null texts, on
// SQLite and PostgreSQL.
class TestLargeReport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void streamedPagesMatchHeldRows_data();
    void streamedPagesMatchHeldRows();
    void streamedSheetMatchesHeldRows_data();
    void streamedSheetMatchesHeldRows();
    void keptRowsReadBackAsHeld_data();
    void keptRowsReadBackAsHeld();
    void keptDateTimesReadBackExactly();
    void printedTextsAsRecorded_data();
    void printedTextsAsRecorded();
    void printingReadsTheStatementOnce();
    void stoppedExportLeavesNoFile_data();
    void stoppedExportLeavesNoFile();
    void previewExportCancelledFromProgress();
    void thumbnailsPaintedOnlyWhenSeen();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<fixtures::TempDatabase> m_db;
    std::unique_ptr<data::TDataRep> m_dataRep;

    // Creates the database with the sales and their dictionary entries.
    bool createSales(fixtures::Backend backend, int rows = RowCount);
    // Creates a database with the statements of `setup` and opens the data
    // module on it.
    bool createDatabase(fixtures::Backend backend, const QStringList& setup);
    void addDefinition(const QString& expression, bool newPage);
    // A layout window with the definition loaded, as the opening sequence
    // leaves it: every row held, or only the first ones.
    std::unique_ptr<TMainReportForm> openForm(bool fetchAll, int rowLimit = 0);
};

void TestLargeReport::init()
{
    common::setScreenOverride(96, 1080);
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestLargeReport::cleanup()
{
    m_dataRep.reset();
    m_db.reset();
    m_dialogs.reset();
    m_dir.reset();
    common::setScreenOverride(0, 0);
}

bool TestLargeReport::createSales(fixtures::Backend backend, int rows)
{
    const bool pg = backend == fixtures::Backend::Postgres;
    // Towns in order, a third each; every eleventh note null.
    const QString values = QStringLiteral(
        "SELECT CASE i * 3 / %1 WHEN 0 THEN 'Lyon' WHEN 1 THEN 'Nantes' ELSE 'Paris' END, "
        "i * 1.25, i % 7, %2, CASE WHEN i % 11 = 0 THEN NULL ELSE 'note ' || i END ")
                               .arg(rows)
                               .arg(pg ? QStringLiteral("DATE '2024-01-01' + i")
                                       : QStringLiteral("date('2024-01-01', '+' || i || ' days')"));
    const QString insert =
        pg ? QStringLiteral("INSERT INTO Ventes %1 FROM generate_series(0, %2) AS n(i)").arg(values).arg(rows - 1)
           : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                            "INSERT INTO Ventes %1 FROM n")
                 .arg(values)
                 .arg(rows - 1);
    const QStringList setup{
        QStringLiteral("CREATE TABLE Ventes (Ville VARCHAR(20), Montant DECIMAL(10,2), Qte INTEGER, Jour DATE, "
                       "Note VARCHAR(30))"),
        insert,
        QStringLiteral(
            "INSERT INTO ParaMPD (Nom_table, Field_name, Field_type, Field_len, Field_dec, Titre, Defaut, "
            "Currency, Ordre) VALUES ('Ventes', 'Ville', 'C', 20, 0, 'Ville', TRUE, FALSE, 1), "
            "('Ventes', 'Montant', 'N', 10, 2, 'Montant', TRUE, TRUE, 2), "
            "('Ventes', 'Qte', 'N', 5, 0, 'Quantité', TRUE, FALSE, 3), "
            "('Ventes', 'Jour', 'D', 10, 0, 'Jour', TRUE, FALSE, 4), "
            "('Ventes', 'Note', 'C', 30, 0, 'Note', TRUE, FALSE, 5)"),
    };
    return createDatabase(backend, setup);
}

bool TestLargeReport::createDatabase(fixtures::Backend backend, const QStringList& setup)
{
    m_db = std::make_unique<fixtures::TempDatabase>(backend);
    if (!fixtures::createWith(*m_db, setup))
        return false;
    m_dataRep = std::make_unique<data::TDataRep>(m_db->settings());
    m_dataRep->MSConnection->open();
    return true;
}

void TestLargeReport::addDefinition(const QString& expression, bool newPage)
{
    QCOMPARE(m_db->execAside(
                 QStringLiteral("INSERT INTO ParaReportSystem (ID, Nom, Titre, Premier_fi, second_fi, from_, "
                                "Portrait, Grille, LigneWrap, MargeG, MargeD, MargeH, PoliceName, PoliceTail, "
                                "Expression, NewPage) VALUES (1, 'Ventes', 'Ventes par ville', 'Ventes', ' ', "
                                "'Ventes', TRUE, TRUE, FALSE, 10, 10, 10, 'Arial', 8, '%1', %2)")
                     .arg(expression)
                     .arg(newPage ? "TRUE" : "FALSE")),
             QString());
}

std::unique_ptr<TMainReportForm> TestLargeReport::openForm(bool fetchAll, int rowLimit)
{
    auto form = std::make_unique<TMainReportForm>(*m_dataRep);
    form->Query->setFetchAll(fetchAll);
    form->ReportRowLimit = rowLimit;
    form->TableReport->setSql({QStringLiteral("Select * from ParaReportSystem where ID=1")});
    layout::CurrentReportName = QStringLiteral("Ventes");
    form->LoadRapport();
    form->LoadColonnes();
    return form;
}

void TestLargeReport::streamedPagesMatchHeldRows_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("newPage");
    QTest::addColumn<int>("rowLimit");
    QTest::addColumn<int>("printed");
    for (auto backend : {fixtures::Backend::Sqlite, fixtures::Backend::Postgres}) {
        const QByteArray name = fixtures::backendName(backend).toUtf8();
        QTest::newRow(name + ", no groups") << int(backend) << QString() << false << 0 << RowCount;
        QTest::newRow(name + ", groups with totals") << int(backend) << "Ville" << false << 0 << RowCount;
        QTest::newRow(name + ", one group a page") << int(backend) << "Ville" << true << 0 << RowCount;
        // The count says the list was cut, as with held rows.
        QTest::newRow(name + ", row limit") << int(backend) << QString() << false << 250 << 250;
    }
}

void TestLargeReport::streamedPagesMatchHeldRows()
{
    QFETCH(int, backend);
    QFETCH(QString, expression);
    QFETCH(bool, newPage);
    QFETCH(int, rowLimit);
    QFETCH(int, printed);
    if (!createSales(fixtures::Backend(backend)))
        return;
    addDefinition(expression, newPage);

    // The pages the preview shows, from rows the dataset holds.
    auto held = openForm(true, rowLimit);
    held->BtnPreviewClick(held->BtnPreview);
    QVERIFY(held->GridPrint->lastEngine());
    const QStringList expected = describePages(*held->GridPrint->lastEngine());
    QVERIFY(expected.size() > 100);

    // The same report exported from a window that holds its first rows only.
    auto streamed = openForm(false, rowLimit);
    streamed->GridPrint->streamRows = true;
    layout::copyLayoutToGridPrint(*streamed);
    const QString path = m_dir->path() + QStringLiteral("/ventes.pdf");
    qint64 lastRows = -1, total = -2;
    int pages = 0;
    QVERIFY(streamed->GridPrint->ExportPdf(path, [&](int p, qint64 rows, qint64 all) {
        pages = p;
        lastRows = rows;
        total = all;
        return true;
    }));
    QVERIFY(QFileInfo(path).size() > 0);
    // Progress knew the row count from the start and reached it.
    QCOMPARE(total, qint64(printed));
    QCOMPARE(lastRows, qint64(printed));
    // The window's query read no more than its first chunk of rows.
    QVERIFY(streamed->Query->recordCount() <= db::Dataset::ChunkSize);

    report::ReportEngine& engine = *streamed->GridPrint->lastEngine();
    QCOMPARE(engine.pageCount(), pages);
    const QStringList actual = describePages(engine);
    for (int i = 0; i < std::min(expected.size(), actual.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());

    // The preview of a window that holds its first rows only keeps the rows
    // packed: the same pages, turned back and forth.
    auto packed = openForm(false, rowLimit);
    packed->GridPrint->streamRows = true;
    layout::copyLayoutToGridPrint(*packed);
    packed->GridPrint->Preview(nullptr);
    report::ReportEngine& previewed = *packed->GridPrint->lastEngine();
    const int last = previewed.pageCount() - 1;
    QCOMPARE(previewed.page(last)->endRow, qint64(printed));
    QVERIFY(previewed.page(0));
    const QStringList turned = describePages(previewed);
    for (int i = 0; i < std::min(expected.size(), turned.size()); ++i)
        QCOMPARE(turned[i], expected[i]);
    QCOMPARE(turned.size(), expected.size());
    QVERIFY(packed->Query->recordCount() <= db::Dataset::ChunkSize);
}

void TestLargeReport::streamedSheetMatchesHeldRows_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<int>("rowLimit");
    QTest::addColumn<int>("printed");
    for (auto backend : {fixtures::Backend::Sqlite, fixtures::Backend::Postgres}) {
        const QByteArray name = fixtures::backendName(backend).toUtf8();
        QTest::newRow(name + ", groups with totals") << int(backend) << 0 << RowCount;
        QTest::newRow(name + ", row limit") << int(backend) << 250 << 250;
    }
}

void TestLargeReport::streamedSheetMatchesHeldRows()
{
    QFETCH(int, backend);
    QFETCH(int, rowLimit);
    QFETCH(int, printed);
    if (!createSales(fixtures::Backend(backend)))
        return;
    addDefinition(QStringLiteral("Ville"), false);
    auto readAll = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };

    // The sheet of a window that holds every row,
    auto held = openForm(true, rowLimit);
    layout::copyLayoutToGridPrint(*held);
    const QString heldPath = m_dir->filePath("tenues.csv");
    QVERIFY(held->GridPrint->ExportSpreadsheet(heldPath, report::SheetFormat::Csv));
    const QString expected = readAll(heldPath);

    // and the same from a window that holds its first rows only, the others
    // read from the database as they are written.
    auto streamed = openForm(false, rowLimit);
    streamed->GridPrint->streamRows = true;
    layout::copyLayoutToGridPrint(*streamed);
    const QString path = m_dir->filePath("lues.csv");
    qint64 lastRows = -1, total = -2;
    QVERIFY(streamed->GridPrint->ExportSpreadsheet(path, report::SheetFormat::Csv, [&](int, qint64 rows, qint64 all) {
        lastRows = rows;
        total = all;
        return true;
    }));
    QVERIFY(streamed->Query->recordCount() <= db::Dataset::ChunkSize);
    QCOMPARE(total, qint64(printed));
    QCOMPARE(lastRows, qint64(printed));
    const QString actual = readAll(path);
    QCOMPARE(actual, expected);

    // Dates are the database's days, amounts numbers with a decimal comma.
    const QStringList lines = actual.split(QStringLiteral("\r\n"));
    QVERIFY2(lines.contains(QStringLiteral("Lyon;1,25;1;02/01/2024;note 1")), qPrintable(lines.mid(0, 8).join(u'|')));
    // A list cut by the row limit says so on its last line.
    const QString note = QStringLiteral("Liste limitée aux %1 premières lignes;;;;").arg(rowLimit);
    QCOMPARE(lines.contains(note), rowLimit > 0);
    if (rowLimit > 0)
        QCOMPARE(lines.value(lines.size() - 2), note);
}

void TestLargeReport::keptRowsReadBackAsHeld_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<int>("blockBytes");
    for (auto backend : {fixtures::Backend::Sqlite, fixtures::Backend::Postgres}) {
        const QByteArray name = fixtures::backendName(backend).toUtf8();
        QTest::newRow(name + ", every row in one block")
            << int(backend) << int(layout::CompactRowSource::DefaultBlockBytes);
        QTest::newRow(name + ", a few rows a block") << int(backend) << 200;
        QTest::newRow(name + ", each row larger than a block") << int(backend) << 16;
    }
}

// The preview keeps the rows it has read packed in blocks: read back in any
// order, every value is the one the dataset holds, nulls included, whether
// the rows share a block, end one and start the next, or outgrow one.
void TestLargeReport::keptRowsReadBackAsHeld()
{
    QFETCH(int, backend);
    QFETCH(int, blockBytes);
    if (!createSales(fixtures::Backend(backend)))
        return;
    addDefinition(QString(), false);
    auto held = openForm(true);
    db::Query& query = *held->Query;
    QCOMPARE(query.recordCount(), RowCount);

    layout::CompactRowSource kept(&query, blockBytes);
    // The last row first: every row is read and kept; then backwards.
    for (int row = RowCount - 1; row >= 0; --row) {
        QVERIFY(kept.seek(row));
        for (int field = 0; field < query.fieldCount(); ++field) {
            const QVariant expected = query.valueAt(row, field);
            const QVariant actual = kept.value(field);
            QVERIFY2(actual.isNull() == expected.isNull() && (expected.isNull() || actual == expected),
                     qPrintable(QStringLiteral("row %1, %2: %3 instead of %4")
                                    .arg(row)
                                    .arg(query.field(field)->name(), actual.toString(), expected.toString())));
        }
    }
    // The end is known once a row past it was asked for.
    QVERIFY(!kept.seek(RowCount));
    QCOMPARE(kept.rowCount(), qint64(RowCount));
    // Forward again from the start.
    kept.rewind();
    int rows = 0;
    while (kept.next())
        ++rows;
    QCOMPARE(rows, RowCount);
}

// Date-times kept packed read back as the dataset gives them: local or UTC,
// with their milliseconds, with an offset, a time alone, a date alone, a text
// that is no date, and a null.
void TestLargeReport::keptDateTimesReadBackExactly()
{
    const QStringList setup{
        QStringLiteral("CREATE TABLE Instants (N INTEGER, Moment DATETIME, Heure TIME, Jour DATE)"),
        QStringLiteral("INSERT INTO Instants VALUES "
                       "(1, '2024-03-31 02:30:00', '23:59:59.999', '2024-02-29'), "
                       "(2, '2024-01-01T10:00:00.123Z', '00:00:00', '0001-01-01'), "
                       "(3, '2024-07-14T08:15:30+02:00', NULL, '9999-12-31'), "
                       "(4, '1969-12-31 23:59:59.5', '12:00:00', 'pas une date'), "
                       "(5, NULL, '07:08:09', NULL), "
                       "(6, 'pas une date', NULL, '2024-10-27')"),
    };
    if (!createDatabase(fixtures::Backend::Sqlite, setup))
        return;
    db::Query query(m_dataRep->MSConnection);
    query.setSql({QStringLiteral("SELECT N, Moment, Heure, Jour FROM Instants ORDER BY N")});
    query.open();
    QCOMPARE(query.recordCount(), 6);

    layout::CompactRowSource kept(&query);
    for (int row = 5; row >= 0; --row) {
        QVERIFY(kept.seek(row));
        for (int field = 0; field < query.fieldCount(); ++field) {
            const QVariant expected = query.valueAt(row, field);
            const QVariant actual = kept.value(field);
            const QString where = QStringLiteral("row %1, %2: %3 instead of %4")
                                      .arg(row)
                                      .arg(query.field(field)->name(), actual.toString(), expected.toString());
            QVERIFY2(actual.isNull() == expected.isNull(), qPrintable(where));
            if (expected.isNull())
                continue;
            QVERIFY2(actual.typeId() == expected.typeId(), qPrintable(where));
            if (expected.typeId() == QMetaType::QDateTime) {
                // The same instant is not enough: the same written time too.
                const QDateTime a = actual.toDateTime(), e = expected.toDateTime();
                QVERIFY2(a == e && a.timeSpec() == e.timeSpec() && a.offsetFromUtc() == e.offsetFromUtc()
                             && a.time() == e.time(),
                         qPrintable(where));
            } else {
                QVERIFY2(actual == expected, qPrintable(where));
            }
        }
    }
}

void TestLargeReport::printedTextsAsRecorded_data()
{
    QTest::addColumn<bool>("packed");
    QTest::newRow("rows held by the dataset") << false;
    QTest::newRow("rows kept packed by the preview") << true;
}

// Every page of a report of figures, as recorded in printed_texts.txt:
// whole numbers with and without a picture, decimals rounded by a picture
// (exact halves included), amounts of money, plain decimals from tiny to
// beyond 15 digits, dates, date-times with and without a time, negative
// values, nulls, group and grand totals. Each item's text, font and box
// must stay as recorded: reading and formatting values faster must not move
// a single character. With TABULON_RECORD_PAGES set to a file name, the
// pages are written there instead, to record them again after a deliberate
// change.
void TestLargeReport::printedTextsAsRecorded()
{
    QFETCH(bool, packed);
    common::FormatSettings& fs = common::formatSettings();
    const common::FormatSettings saved = fs;
    auto restore = qScopeGuard([&] { fs = saved; });
    fs.decimalSeparator = u',';
    fs.thousandSeparator = u' ';
    fs.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    fs.currencyString = QStringLiteral("€");
    fs.currencyFormat = 3;
    fs.currencyDecimals = 2;

    const int rows = 150;
    const QStringList setup{
        QStringLiteral("CREATE TABLE Mesures (Groupe VARCHAR(10), Entier INTEGER, Reel REAL, Prix REAL, "
                       "Brut DECIMAL(12,4), Jour DATE, Moment DATETIME)"),
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Mesures SELECT CASE i * 3 / %2 WHEN 0 THEN 'Est' WHEN 1 THEN 'Nord' ELSE 'Sud' END, "
            "CASE WHEN i % 13 = 0 THEN NULL ELSE (i - 75) * 12345 + CASE WHEN i % 10 = 0 THEN 1000000000 "
            "ELSE 0 END END, "
            "CASE WHEN i % 17 = 0 THEN NULL ELSE (i - 70) * 1.005 + i / 1000.0 END, "
            "CASE WHEN i % 23 = 0 THEN NULL ELSE (i - 40) * 3.333 END, "
            "CASE i % 6 WHEN 0 THEN i / 7.0 - 10 WHEN 1 THEN i * 1e13 WHEN 2 THEN -i * 0.00001 "
            "WHEN 3 THEN i * 0.5 WHEN 4 THEN -i * 1000.25 ELSE NULL END, "
            "CASE WHEN i % 19 = 0 THEN NULL ELSE date('2023-12-25', '+' || (i * 3) || ' days') END, "
            "CASE WHEN i % 29 = 0 THEN NULL WHEN i % 6 = 0 THEN date('2024-03-30', '+' || i || ' days') "
            "|| ' 00:00:00' ELSE datetime('2024-03-30 22:15:00', '+' || (i * 37) || ' minutes') END FROM n")
            .arg(rows - 1)
            .arg(rows),
        QStringLiteral(
            "INSERT INTO ParaMPD (Nom_table, Field_name, Field_type, Field_len, Field_dec, Titre, Defaut, "
            "Currency, Ordre) VALUES ('Mesures', 'Groupe', 'C', 6, 0, 'Groupe', TRUE, FALSE, 1), "
            "('Mesures', 'Entier', 'N', 12, 0, 'Entier', TRUE, FALSE, 2), "
            "('Mesures', 'Reel', 'N', 10, 2, 'Réel', TRUE, FALSE, 3), "
            "('Mesures', 'Prix', 'N', 12, 2, 'Prix', TRUE, TRUE, 4), "
            "('Mesures', 'Brut', 'N', 16, 4, 'Brut', TRUE, FALSE, 5), "
            "('Mesures', 'Jour', 'D', 10, 0, 'Jour', TRUE, FALSE, 6), "
            "('Mesures', 'Moment', 'D', 19, 0, 'Moment', TRUE, FALSE, 7)"),
        QStringLiteral("INSERT INTO ParaReportSystem (ID, Nom, Titre, Premier_fi, second_fi, from_, Portrait, "
                       "Grille, LigneWrap, MargeG, MargeD, MargeH, PoliceName, PoliceTail, Expression, NewPage) "
                       "VALUES (1, 'Mesures', 'Mesures par groupe', 'Mesures', ' ', 'Mesures', FALSE, TRUE, "
                       "FALSE, 10, 10, 10, 'Arial', 8, 'Groupe', FALSE)"),
    };
    if (!createDatabase(fixtures::Backend::Sqlite, setup))
        return;

    auto form = std::make_unique<TMainReportForm>(*m_dataRep);
    form->Query->setFetchAll(!packed);
    form->TableReport->setSql({QStringLiteral("Select * from ParaReportSystem where ID=1")});
    layout::CurrentReportName = QStringLiteral("Mesures");
    form->LoadRapport();
    form->LoadColonnes();
    layout::copyLayoutToGridPrint(*form);

    std::unique_ptr<report::RowSource> source;
    if (packed)
        source = std::make_unique<layout::CompactRowSource>(form->Query);
    else
        source = std::make_unique<layout::DatasetRowSource>(form->Query);
    report::ReportEngine engine;
    engine.setSettings(form->GridPrint->settings);
    engine.setColumns(form->GridPrint->reportColumns());
    engine.setRows(source.get());
    engine.setPrintDate(QDate(2024, 5, 17));
    const QStringList actual = describePages(engine);
    QVERIFY(actual.size() > 300);

    if (const QString record = qEnvironmentVariable("TABULON_RECORD_PAGES"); !record.isEmpty()) {
        QFile out(record);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write((actual.join(u'\n') + u'\n').toUtf8());
        return;
    }
    QFile in(QFINDTESTDATA("printed_texts.txt"));
    QVERIFY2(in.open(QIODevice::ReadOnly), "printed_texts.txt introuvable");
    QStringList expected = QString::fromUtf8(in.readAll()).split(u'\n');
    if (!expected.isEmpty() && expected.last().isEmpty())
        expected.removeLast();
    for (int i = 0; i < std::min(expected.size(), actual.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());
}

void TestLargeReport::printingReadsTheStatementOnce()
{
    if (!createSales(fixtures::Backend::Sqlite))
        return;
    addDefinition(QStringLiteral("Ville"), false);
    auto form = openForm(false);
    layout::copyLayoutToGridPrint(*form);

    layout::StatementRowSource rows(form->Query);
    bool leftOut = true;
    QCOMPARE(rows.countRows(&leftOut), qint64(RowCount));
    QVERIFY(!leftOut);
    // The database counts the rows: none is read for the count.
    QCOMPARE(rows.statementRuns(), 0);

    report::ReportEngine engine;
    engine.setSettings(form->GridPrint->settings);
    engine.setColumns(form->GridPrint->reportColumns());
    engine.setRows(&rows);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QVERIFY(engine.paintTo(writer));
    // Groups, totals and rows over page ends: all from one forward reading.
    QCOMPARE(rows.statementRuns(), 1);

    // Going back runs the statement again, and reads the same row.
    QVERIFY(rows.seek(5));
    const QString sixth = rows.displayText(4);
    QVERIFY(rows.seek(7));
    QVERIFY(rows.seek(5));
    QCOMPARE(rows.displayText(4), sixth);
    QCOMPARE(rows.displayText(4), QStringLiteral("note 5"));
    QVERIFY(!rows.seek(RowCount));
}

void TestLargeReport::stoppedExportLeavesNoFile_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("stopAt");
    QTest::newRow("new file, stopped at the first page") << false << 1;
    QTest::newRow("new file, stopped later") << false << 3;
    QTest::newRow("file already there") << true << 2;
}

void TestLargeReport::stoppedExportLeavesNoFile()
{
    QFETCH(bool, existing);
    QFETCH(int, stopAt);
    if (!createSales(fixtures::Backend::Sqlite))
        return;
    addDefinition(QString(), false);
    auto form = openForm(false);
    form->GridPrint->streamRows = true;
    layout::copyLayoutToGridPrint(*form);

    QDir folder(m_dir->path() + QStringLiteral("/out"));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    const QString path = folder.filePath(QStringLiteral("ventes.pdf"));
    if (existing) {
        QFile before(path);
        QVERIFY(before.open(QIODevice::WriteOnly));
        before.write("avant");
    }
    int calls = 0;
    QVERIFY(!form->GridPrint->ExportPdf(path, [&](int pages, qint64, qint64) {
        ++calls;
        return pages < stopAt;
    }));
    QCOMPARE(calls, stopAt);
    // Nothing beside it either: the temporary file went too.
    QCOMPARE(folder.entryList(QDir::Files), existing ? QStringList{QStringLiteral("ventes.pdf")} : QStringList());
    if (existing) {
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), QByteArray("avant"));
    }
}

// "Annuler" in the progress dialog of the preview's PDF export stops it and
// no file is left, not even a temporary one.
void TestLargeReport::previewExportCancelledFromProgress()
{
    if (!createSales(fixtures::Backend::Sqlite))
        return;
    addDefinition(QString(), false);
    auto form = openForm(true);
    const QString path = m_dir->path() + QStringLiteral("/export/ventes.pdf");
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    m_dialogs->saveFileAnswer = path;
    QString label;
    bool clicked = false;
    m_dialogs->onModal = [&](QDialog& preview) {
        QTimer canceller;
        canceller.setInterval(0);
        QObject::connect(&canceller, &QTimer::timeout, [&] {
            if (auto* progress = preview.findChild<QProgressDialog*>(QStringLiteral("ReportProgress"))) {
                label = progress->labelText();
                progress->cancel();
            }
        });
        canceller.start();
        auto* pdf = preview.findChild<QToolButton*>(QStringLiteral("BtnExportPdf"));
        if (pdf) {
            pdf->click();
            clicked = true;
        }
        return int(QDialog::Rejected);
    };
    form->BtnPreviewClick(form->BtnPreview);

    QVERIFY(clicked);
    // Pages and rows done, out of the rows in all.
    QVERIFY2(label.contains(QStringLiteral("lignes sur %1").arg(RowCount)), qPrintable(label));
    QVERIFY2(label.startsWith(QStringLiteral("Export du rapport en PDF en cours… page 1,")), qPrintable(label));
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList());
    QCOMPARE(m_dialogs->errors, QStringList());
}

// The preview counts its pages from the event loop; a thumbnail is painted
// only once the list shows it: none while the window is hidden, then the
// ones in view, not the hundreds below.
void TestLargeReport::thumbnailsPaintedOnlyWhenSeen()
{
    if (!createSales(fixtures::Backend::Sqlite, 4000))
        return;
    addDefinition(QString(), false);
    auto form = openForm(true);
    int paintedHidden = -1, paintedShown = -1, thumbnails = 0;
    bool counted = false;
    auto painted = [](const QListWidget& list) {
        int n = 0;
        for (int i = 0; i < list.count(); ++i)
            n += list.item(i)->data(Qt::UserRole).toBool() ? 1 : 0;
        return n;
    };
    m_dialogs->onModal = [&](QDialog& preview) {
        auto* list = preview.findChild<QListWidget*>(QStringLiteral("Thumbnails"));
        if (!list)
            return int(QDialog::Rejected);
        auto* window = qobject_cast<report::PreviewWindow*>(&preview);
        // Counted while hidden: every page gets its place, none is painted.
        counted = QTest::qWaitFor([&] { return !window->pageCaption().endsWith(u'…'); }, 10000);
        thumbnails = list->count();
        paintedHidden = painted(*list);
        preview.resize(600, 500);
        preview.show();
        QTest::qWait(50);
        paintedShown = painted(*list);
        preview.hide();
        return int(QDialog::Rejected);
    };
    form->BtnPreviewClick(form->BtnPreview);

    QVERIFY(counted);
    QVERIFY2(thumbnails > 20, qPrintable(QString::number(thumbnails)));
    QCOMPARE(paintedHidden, 0);
    QVERIFY2(paintedShown >= 1 && paintedShown <= 6, qPrintable(QString::number(paintedShown)));
}

QTEST_MAIN(TestLargeReport)
#include "tst_largereport.moc"
