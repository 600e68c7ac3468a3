// Spreadsheet export of a report: cells read back from the .xlsx file by
// openpyxl (types, values, number formats, bold rows), the CSV bytes, and
// files that must not be written.
#include "ReportFixture.h"

#include "common/Errors.h"
#include "common/FormatSettings.h"
#include "common/NumberPicture.h"
#include "common/ProtectedFiles.h"
#include "report/Page.h"
#include "report/PageModel.h"
#include "report/PreviewWindow.h"
#include "report/ReportEngine.h"
#include "report/RowSource.h"
#include "report/SheetWriter.h"
#include "report/SpreadsheetExport.h"
#include "support/SheetReader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace report;
using fixtures::readSheet;

namespace {

// Every engine built by towns() gets this print date, so the expected date line "Le : 05/03/2024"
// in both the workbook and the CSV depends on it.
const QDate kPrintDate(2024, 3, 5);

// A file that cannot be opened reads as an empty array rather than failing the test, so a file
// that was never written simply compares unequal to the expected bytes.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only the title, field and width are set here; every other column option keeps its default until
// a caller changes it.
ReportColumn column(const QString& title, const QString& field, int width = 80)
{
    ReportColumn c;
    c.title = title;
    c.fieldName = field;
    c.width = width;
    return c;
}

// Towns of three people, with what a sheet must keep: accents, nulls,
// negative amounts, amounts summing past 2^32, dates, times and flags.
std::unique_ptr<MemoryRowSource> townRows()
{
    // Each row gives its values in the order of these field names. The amounts behind the expected
    // totals: Lyon MONTANT 1234.5 + (-20.25) = 1214.25, Paris -0.004, and GROS 3'000'000'000 +
    // 2'000'000'000 = 5'000'000'000, Paris -7.
    const QStringList fields{"VILLE", "NOM", "MONTANT", "PRIX", "GROS", "ACTIF", "NAISSANCE", "MAJ", "CODE"};
    QList<QVariantList> rows{
        {"Lyon", QString::fromUtf8("Éloïse Müller"), 1234.5, 10.0, qlonglong(3'000'000'000), true,
         QDate(1980, 2, 29), QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)), "A1"},
        {"Lyon", QVariant(), -20.25, 2.5, qlonglong(2'000'000'000), false, QVariant(),
         QDateTime(QDate(2024, 3, 6), QTime(0, 0)), "A2"},
        {"Paris", QString::fromUtf8("Zoé; \"la\"\nsuite"), -0.004, QVariant(), qlonglong(-7), QVariant(),
         QDate(1899, 12, 31), QVariant(), "B1"},
    };
    // The engine only keeps a raw pointer to this source, so towns() stores the returned object in
    // m_rows to keep it alive while the engine uses it.
    return std::make_unique<MemoryRowSource>(fields, rows);
}

// CODE comes first but is hidden, so sheet column 0 is Nom and seven columns are exported; that is
// why each CSV line has six semicolons. Montant is sheet column 1 and Gros is column 3.
QVector<ReportColumn> townColumns()
{
    ReportColumn code = column("Code", "CODE");
    code.visible = false;   // hidden in the grid: never exported
    ReportColumn amount = column("Montant", "MONTANT");
    amount.format.picture = "### ##0.00";
    amount.total = TotalType::Sum;
    amount.totalMask = "### ##0.00";
    ReportColumn price = column("Prix", "PRIX");
    price.format.currency = true;
    ReportColumn big = column("Gros", "GROS", 120);
    big.format.picture = "### ###";
    big.total = TotalType::Sum;
    big.totalMask = "### ###.00 €";
    ReportColumn flag = column("Actif", "ACTIF", 30);
    // With "X;" a true flag shows X and a false one shows nothing, which matches the "true flag"
    // and "false flag is empty" cells.
    flag.format.boolTexts = "X;";
    return {code, column("Nom", "NOM", 160), amount, price, big, flag, column("Né le", "NAISSANCE"),
            column("Modifié", "MAJ")};
}

} // namespace

// QtTest runs the private slots in declaration order, and each data row in turn. xlsxCells relies
// on that order: its first row exports the workbook, and every later row reads the same cached
// copy.
class TestSpreadsheet : public QObject {
    Q_OBJECT

private:
    // Lives from initTestCase to cleanupTestCase, so every test runs under the same formats.
    std::unique_ptr<fixture::FrenchFormats> m_formats;
    // Replaced on each towns() call. It is declared before m_engine, so it is destroyed after the
    // engine that points to it.
    std::unique_ptr<MemoryRowSource> m_rows;
    std::unique_ptr<ReportEngine> m_engine;
    // Holds every file these tests write under a fixed name. Its validity is checked in
    // initTestCase.
    QTemporaryDir m_dir;
    QJsonArray m_sheetRows;   // the towns' workbook, read once
    QString m_sheetName;

    // Builds a fresh engine over fresh rows on every call, so no export reuses the pages of an
    // earlier one. Settings, columns, rows and print date are set in that order. The returned
    // reference stays valid only until the next call.
    ReportEngine& towns(const ReportSettings& settings)
    {
        m_rows = townRows();
        m_engine = std::make_unique<ReportEngine>();
        m_engine->setSettings(settings);
        m_engine->setColumns(townColumns());
        m_engine->setRows(m_rows.get());
        m_engine->setPrintDate(kPrintDate);
        return *m_engine;
    }

    // The title holds ':' and '/', which the sheet-name test needs. The right-hand page title text
    // becomes the bold cell at row 0, column 6, and the note becomes the last sheet row.
    static ReportSettings townSettings()
    {
        ReportSettings s = fixture::settings(QStringLiteral("Ventes: 1/2"));
        s.groupExpression = "VILLE";
        s.bands.pageTitle.right = {QStringLiteral("Nb : 3 (limité aux 3 premières lignes)"), SystemData::None};
        s.rowsLeftOutNote = QStringLiteral("Liste limitée aux 3 premières lignes");
        return s;
    }

    // Overwrites towns.csv on every call and returns an empty string when the export reports
    // failure. fromUtf8 keeps the byte order mark as the first character, which callers compare
    // against.
    QString exportCsv(const ReportSettings& settings)
    {
        const QString path = m_dir.filePath("towns.csv");
        if (!exportSpreadsheet(towns(settings), path, SheetFormat::Csv))
            return {};
        return QString::fromUtf8(fileBytes(path));
    }

private slots:
    // The currency settings here (symbol after the number, two decimals) give the "#,##0.00\" €\""
    // format that localeFormats derives and xlsxCells expects for the Prix column.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_formats = std::make_unique<fixture::FrenchFormats>();
        common::formatSettings().currencyString = QStringLiteral("€");
        common::formatSettings().currencyFormat = 3;
        common::formatSettings().currencyDecimals = 2;
    }
    void cleanupTestCase() { m_formats.reset(); }

    // Each row pairs a report picture with the spreadsheet number code it should become. A space
    // between placeholders becomes ',' grouping, other characters are quoted as literals, and a
    // picture with no digit placeholder gives an empty code.
    void numberFormats_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("code");
        QTest::newRow("grouped digits") << "### ###" << "###,###";
        QTest::newRow("grouped, zero shown") << "### ##0" << "###,##0";
        QTest::newRow("two decimals") << "### ##0.00" << "###,##0.00";
        QTest::newRow("euros") << QString::fromUtf8("### ###.00 €") << QString::fromUtf8("###,###.00\" €\"");
        QTest::newRow("zero forces the digits after it") << "#0##" << "#000";
        QTest::newRow("optional decimals") << "0.0#" << "0.0#";
        QTest::newRow("letters stay letters") << "0 m" << "0\" m\"";
        QTest::newRow("dash between digits") << "##-##" << "##\"-\"##";
        QTest::newRow("quote in a literal") << "0\"" << "0\\\"";
        QTest::newRow("no placeholder: general") << "abc" << "";
        QTest::newRow("empty: general") << "" << "";
    }
    void numberFormats()
    {
        QFETCH(QString, picture);
        QFETCH(QString, code);
        QCOMPARE(sheetNumberFormat(picture), code);
    }

    // Format 3 puts the symbol after the number with a space; format 0 puts it first with no
    // space, and zero decimals drop the ".00". A date picture's MM becomes mm, and the
    // date-and-time form adds " hh:mm:ss".
    void localeFormats()
    {
        common::FormatSettings fs;
        fs.currencyString = QStringLiteral("€");
        fs.currencyDecimals = 2;
        fs.currencyFormat = 3;
        QCOMPARE(sheetCurrencyFormat(fs), QString::fromUtf8("#,##0.00\" €\""));
        fs.currencyFormat = 0;
        fs.currencyDecimals = 0;
        QCOMPARE(sheetCurrencyFormat(fs), QString::fromUtf8("\"€\"#,##0"));
        fs.shortDateFormat = "dd/MM/yyyy";
        QCOMPARE(sheetDateFormat(fs, false), QString("dd/mm/yyyy"));
        QCOMPARE(sheetDateFormat(fs, true), QString("dd/mm/yyyy hh:mm:ss"));
    }

    // The 13 sheet rows run: 0 title, 1 date, 2 blank, 3 column titles, 4 Lyon, 5–6 its rows, 7
    // its total, 8 Paris, 9 its row, 10 its total, 11 grand total, 12 note. An empty kind stands
    // for an empty cell.
    void xlsxCells_data()
    {
        // Row and column of the sheet (from 0), then what openpyxl reads.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("bold");
        // This is the currency format that initTestCase's settings produce, used by the Prix
        // column.
        const QString euros = QString::fromUtf8("#,##0.00\" €\"");
        // This comes from Gros's total mask "### ###.00 €", converted by the same rule as the
        // "euros" case of numberFormats.
        const QString bigTotal = QString::fromUtf8("###,###.00\" €\"");
        auto row = [](const char* name, int r, int c, const char* kind, const QVariant& v, const QString& f,
                      bool bold) { QTest::newRow(name) << r << c << QString(kind) << v << f << bold; };
        row("title", 0, 0, "s", "Ventes: 1/2", "General", true);
        row("count beside the title", 0, 6, "s", "Nb : 3 (limité aux 3 premières lignes)", "General", true);
        row("date line", 1, 0, "s", "Le : 05/03/2024", "General", false);
        row("blank line", 2, 0, "", QVariant(), "General", false);
        row("first column title (hidden column left out)", 3, 0, "s", "Nom", "General", true);
        row("last column title", 3, 6, "s", "Modifié", "General", true);
        row("group header", 4, 0, "s", "Lyon", "General", true);
        row("accents", 5, 0, "s", "Éloïse Müller", "General", false);
        row("amount with its picture", 5, 1, "n", 1234.5, "###,##0.00", false);
        row("currency", 5, 2, "n", 10.0, euros, false);
        row("integer past 2^31", 5, 3, "n", 3e9, "###,###", false);
        row("true flag", 5, 4, "s", "X", "General", false);
        row("date", 5, 5, "d", "1980-02-29T00:00:00", "dd/mm/yyyy", false);
        row("date and time", 5, 6, "d", "2024-03-05T14:30:15", "dd/mm/yyyy hh:mm:ss", false);
        row("null text", 6, 0, "", QVariant(), "General", false);
        row("negative amount", 6, 1, "n", -20.25, "###,##0.00", false);
        row("false flag is empty", 6, 4, "", QVariant(), "General", false);
        row("null date", 6, 5, "", QVariant(), "General", false);
        row("midnight is a date", 6, 6, "d", "2024-03-06T00:00:00", "dd/mm/yyyy", false);
        row("group total", 7, 1, "n", 1214.25, "###,##0.00", true);
        // 5e9 is beyond 2^32 (4,294,967,296), so the total has to be written as a floating number,
        // not a 32-bit integer.
        row("group total past 2^32", 7, 3, "n", 5e9, bigTotal, true);
        row("no total in a column without one", 7, 2, "", QVariant(), "General", false);
        row("second group", 8, 0, "s", "Paris", "General", true);
        row("text with separators and a line break", 9, 0, "s", "Zoé; \"la\"\nsuite", "General", false);
        row("tiny negative keeps its value", 9, 1, "n", -0.004, "###,##0.00", false);
        // Excel's days begin in 1900.
        row("date before the sheet's calendar as text", 9, 5, "s", "31/12/1899", "General", false);
        // Paris's only amount is -0.004, which rounds to 0 at two decimals, so the total cell
        // holds 0.0 rather than a negative value.
        row("total rounding to zero is not negative", 10, 1, "n", 0.0, "###,##0.00", true);
        // 1234.5 − 20.25 − 0.004 = 1214.246, and the sheet stores 1214.25 as the report prints it,
        // not the exact sum.
        row("grand total as printed", 11, 1, "n", 1214.25, "###,##0.00", true);
        // 3e9 + 2e9 − 7 = 4,999,999,993.
        row("grand total past 2^32", 11, 3, "n", 4999999993.0, bigTotal, true);
        row("rows left out", 12, 0, "s", "Liste limitée aux 3 premières lignes", "General", false);
    }
    // The first data row exports and reads the workbook into m_sheetRows, and later rows reuse it,
    // so the export runs once for all rows.
    void xlsxCells()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(bool, bold);
        if (m_sheetRows.isEmpty()) {
            const QString path = m_dir.filePath("towns.xlsx");
            QVERIFY(exportSpreadsheet(towns(townSettings()), path, SheetFormat::Xlsx));
            const QJsonObject sheet = readSheet(path);
            m_sheetRows = sheet.value("rows").toArray();
            m_sheetName = sheet.value("name").toString();
            QCOMPARE(m_sheetRows.size(), 13);
        }
        // An out-of-range row or column yields an empty array, which the next check reports as "no
        // such cell".
        const QJsonArray cell = m_sheetRows.at(row).toArray().at(col).toArray();
        QVERIFY2(!cell.isEmpty(), "no such cell");
        QCOMPARE(cell.at(0).toString(), kind);
        // Numbers are compared as doubles. Strings and dates are compared as text, with dates in
        // ISO form.
        if (kind == "n")
            QCOMPARE(cell.at(1).toDouble(), value.toDouble());
        else if (!kind.isEmpty())
            QCOMPARE(cell.at(1).toString(), value.toString());
        // An empty cell that is not bold has no format worth checking.
        if (!kind.isEmpty() || bold)
            QCOMPARE(cell.at(2).toString(), format);
        QCOMPARE(cell.at(3).toBool(), bold);
    }

    // Rebuilds and re-exports the towns report, then formats each sheet total with the report's
    // masks so that it can be compared with the exact strings printed on the report's pages.
    void xlsxSheetNameAndTotalsMatchTheReport()
    {
        // The towns' workbook of xlsxCells, read again.
        const QString path = m_dir.filePath("again.xlsx");
        ReportEngine& engine = towns(townSettings());
        QVERIFY(exportSpreadsheet(engine, path, SheetFormat::Xlsx));
        const QJsonObject sheet = readSheet(path);
        // "/" and ":" are not allowed in a sheet's name.
        QCOMPARE(sheet.value("name").toString(), QString("Ventes  1 2").simplified());
        const QJsonArray rows = sheet.value("rows").toArray();

        // Every total the report prints, in print order, against the sheet's.
        QStringList printed;
        // Collects the text of every group and grand total item, page by page, in print order.
        for (int i = 0; i < engine.pageCount(); ++i)
            for (const PageItem& item : engine.page(i)->items)
                if (item.role == ItemRole::GroupTotal || item.role == ItemRole::GrandTotal)
                    printed << item.text;
        const QVector<ReportColumn> columns = townColumns();
        // Indexes 2 and 4 are Montant and Gros, because index 0 is the hidden CODE column.
        const QStringList masks{columns[2].totalMask, columns[4].totalMask};
        QStringList sheetTotals;
        for (const QJsonValue& r : rows) {
            const QJsonArray cells = r.toArray();
            // Only totals rows have a bold number in sheet column 1: group headers are bold but
            // text, and data rows are not bold.
            if (!cells.at(1).toArray().at(3).toBool() || cells.at(1).toArray().at(0).toString() != "n")
                continue;   // not a totals row
            // Each totals row adds its Montant total and then its Gros total, so the printed items
            // must alternate in that same order. Three totals rows give the six strings checked
            // below.
            sheetTotals << common::formatPicture(cells.at(1).toArray().at(1).toDouble(), masks[0])
                        << common::formatPicture(cells.at(3).toArray().at(1).toDouble(), masks[1]);
        }
        QCOMPARE(sheetTotals, printed);
        QCOMPARE(sheetTotals.size(), 6);
    }

    // Expects a UTF-8 byte order mark, ';' separators, CRLF line ends and a decimal comma. Numbers
    // carry no picture grouping (1214,25; 5000000000), and -0.004 keeps its full value. The field
    // holding ';', quotes and a line break is quoted with its quotes doubled.
    void csvBytes()
    {
        const QString csv = exportCsv(townSettings());
        const QString expected = QString::fromUtf8(
            "\xEF\xBB\xBF"
            "Ventes: 1/2;;;;;;Nb : 3 (limité aux 3 premières lignes)\r\n"
            "Le : 05/03/2024;;;;;;\r\n"
            ";;;;;;\r\n"
            "Nom;Montant;Prix;Gros;Actif;Né le;Modifié\r\n"
            "Lyon;;;;;;\r\n"
            "Éloïse Müller;1234,5;10;3000000000;X;29/02/1980;05/03/2024 14:30:15\r\n"
            ";-20,25;2,5;2000000000;;;06/03/2024\r\n"
            ";1214,25;;5000000000;;;\r\n"
            "Paris;;;;;;\r\n"
            "\"Zoé; \"\"la\"\"\nsuite\";-0,004;;-7;;31/12/1899;\r\n"
            ";0;;-7;;;\r\n"
            ";1214,25;;4999999993;;;\r\n"
            "Liste limitée aux 3 premières lignes;;;;;;\r\n");
        QCOMPARE(csv, expected);
    }

    // Texts starting with '=', '+', '-' or '@', which a spreadsheet would evaluate, get a leading
    // apostrophe. If such a text also holds ';', the prefixed text is then quoted as well.
    void csvTextsASpreadsheetWouldRun_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("formula") << "=SOMME(A1:A9)" << "'=SOMME(A1:A9)";
        QTest::newRow("plus") << "+33 1 23" << "'+33 1 23";
        QTest::newRow("minus") << "-x" << "'-x";
        QTest::newRow("at") << "@cmd" << "'@cmd";
        QTest::newRow("formula with a separator") << "=A;B" << "\"'=A;B\"";
        QTest::newRow("plain text") << "Lyon" << "Lyon";
    }
    void csvTextsASpreadsheetWouldRun()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        // A single column with the page header hidden, so the file holds only the column title and
        // this one row.
        MemoryRowSource rows({"T"}, {{text}});
        ReportEngine engine;
        ReportSettings s;
        s.bands.pageHeader.visible = BandVisibility::Hidden;
        engine.setSettings(s);
        engine.setColumns({column("Texte", "T")});
        engine.setRows(&rows);
        const QString path = m_dir.filePath("texts.csv");
        QVERIFY(exportSpreadsheet(engine, path, SheetFormat::Csv));
        QCOMPARE(QString::fromUtf8(fileBytes(path)), QString::fromUtf8("\xEF\xBB\xBFTexte\r\n") + written + "\r\n");
    }

    // Heading lines ("Lyon;;;;;;") must appear when the group header band shows, and also when
    // each group starts a page whose title shows the town. With neither, no heading line is
    // written.
    void groupHeadings_data()
    {
        QTest::addColumn<bool>("newPage");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QStringList>("headings");
        QTest::newRow("group header band") << false << true << QStringList{"Lyon", "Paris"};
        QTest::newRow("a page per group: the title band shows the group") << true << false
                                                                          << QStringList{"Lyon", "Paris"};
        QTest::newRow("header hidden, one page") << false << false << QStringList{};
    }
    void groupHeadings()
    {
        QFETCH(bool, newPage);
        QFETCH(bool, header);
        QFETCH(QStringList, headings);
        ReportSettings s = townSettings();
        // The note line is cleared so the only lines left to match are headings and rows.
        s.rowsLeftOutNote.clear();
        if (newPage) {
            s.options.groupForceNewPage = true;
            s.options.allPagesTitle = true;
            s.bands.pageTitle.center = {"VILLE", SystemData::Expression};
        }
        if (!header)
            s.bands.groupHeader.visible = BandVisibility::Hidden;
        // The line break inside Zoé's name is a bare "\n", so splitting on CRLF keeps that record
        // in one piece.
        const QStringList lines = exportCsv(s).split("\r\n");
        QStringList found;
        for (const QString& line : lines)
            if (line == "Lyon;;;;;;" || line == "Paris;;;;;;")
                found << line.section(u';', 0, 0);
        QCOMPARE(found, headings);
        // The sheet's title stays the report's own, whatever the pages show.
        QVERIFY(lines.value(0).startsWith("\xEF\xBB\xBFVentes: 1/2;"));
    }

    // A closing note equal to the rows-left-out note must appear only once, as the last line.
    // Clearing both removes the line entirely.
    void closingLineOnce()
    {
        // The report already ends with the line (no count printed): once.
        ReportSettings s = townSettings();
        s.closingNote = s.rowsLeftOutNote;
        const QString csv = exportCsv(s);
        QCOMPARE(csv.count("Liste limitée aux 3 premières lignes;"), 1);
        QVERIFY(csv.endsWith("Liste limitée aux 3 premières lignes;;;;;;\r\n"));
        // Nothing left out: no such line.
        s.closingNote.clear();
        s.rowsLeftOutNote.clear();
        QVERIFY(!exportCsv(s).contains("Liste limitée"));
    }

    // The three targets run for both formats, plus the long-text case for xlsx only, giving seven
    // rows.
    void filesNotWritten_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("target");   // "missing folder", "database", "stopped", "long text"
        for (SheetFormat f : {SheetFormat::Xlsx, SheetFormat::Csv}) {
            const char* name = f == SheetFormat::Xlsx ? "xlsx" : "csv";
            for (const char* target : {"missing folder", "database", "stopped"})
                QTest::addRow("%s, %s", name, target) << int(f) << QString(target);
        }
        // More than an Excel cell holds: refused rather than cut.
        QTest::addRow("xlsx, long text") << int(SheetFormat::Xlsx) << QString("long text");
    }
    // Every case starts with a file "Demo" holding known bytes. Afterwards that file must be
    // unchanged and must be the only file in the folder, hidden files included, so no temporary or
    // partial file may remain.
    void filesNotWritten()
    {
        QFETCH(int, format);
        QFETCH(QString, target);
        QTemporaryDir dir;
        const QString existing = dir.filePath("Demo");
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("ancien contenu");
        }
        ReportEngine& engine = towns(townSettings());
        const auto sheetFormat = SheetFormat(format);
        if (target == "missing folder") {
            // The "absent" folder is never created. The error must name the path in native
            // separators.
            const QString path = dir.filePath("absent/ventes.xlsx");
            try {
                exportSpreadsheet(engine, path, sheetFormat);
                QFAIL("no error raised");
            } catch (const common::Error& e) {
                QVERIFY2(e.message().startsWith("Impossible d'écrire le fichier"), qPrintable(e.message()));
                QVERIFY(e.message().contains(QDir::toNativeSeparators(path)));
            }
        } else if (target == "database") {
            // The file is released before the verdict, because a failed QVERIFY returns at once
            // and would otherwise leave the file protected.
            common::protectFile(existing, {"-wal", "-shm"});
            bool refused = false;
            try {
                exportSpreadsheet(engine, existing + "-wal", sheetFormat);
            } catch (const common::Error&) {
                refused = true;
            }
            common::releaseFile(existing);
            QVERIFY(refused);
        } else if (target == "long text") {
            // The date line, a blank line and the titles come first: sheet line 4.
            MemoryRowSource rows({"T"}, {{QString(40000, u'a')}});
            ReportEngine longText;
            longText.setColumns({column("Texte", "T")});
            longText.setRows(&rows);
            try {
                exportSpreadsheet(longText, existing, sheetFormat);
                QFAIL("no error raised");
            } catch (const common::Error& e) {
                QVERIFY2(e.message().contains("ligne 4 ") && e.message().contains("CSV"), qPrintable(e.message()));
            }
        } else {
            // Stopped by the progress: the old file stays as it was.
            QVERIFY(!exportSpreadsheet(engine, existing, sheetFormat, [](int, qint64, qint64) { return false; }));
        }
        QCOMPARE(fileBytes(existing), QByteArray("ancien contenu"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"Demo"});
    }

    // An xlsx file starts with the zip signature "PK\x03\x04". A CSV file starts with the byte
    // order mark and the first column title. An empty answer from the chooser means no file is
    // written.
    void previewButton_data()
    {
        QTest::addColumn<QString>("chosen");   // what the file chooser answers
        QTest::addColumn<QString>("written");  // the file then written, empty for none
        QTest::addColumn<QByteArray>("start"); // its first bytes
        QTest::newRow("name without suffix: a workbook") << "ventes" << "ventes.xlsx" << QByteArray("PK\x03\x04");
        QTest::newRow("CSV chosen") << "ventes.CSV" << "ventes.CSV" << QByteArray("\xEF\xBB\xBF" "Clients;");
        QTest::newRow("cancelled") << "" << "" << QByteArray();
    }
    void previewButton()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QByteArray, start);
        QTemporaryDir dir;
        // Given a preview still counting the pages of 400 rows,
        auto rows = fixture::people(400, {"Lyon", "Paris"}, 200);
        ReportEngine engine;
        ReportSettings s = fixture::settings();
        s.groupExpression = "VILLE";
        engine.setSettings(s);
        engine.setColumns(fixture::columns());
        engine.setRows(rows.get());
        PreviewWindow w(engine);
        // Confirms the page count is still under way, so the export runs in the middle of
        // pagination.
        QVERIFY(!engine.pages().isComplete());
        auto* button = w.findChild<QToolButton*>("BtnExportExcel");
        QVERIFY(button);
        QCOMPARE(button->text(), QString("Exporter vers Excel…"));
        // Replaces the file dialog: it answers with a name inside the temporary folder, or an
        // empty string to cancel.
        w.setSpreadsheetFileChooser([&] { return chosen.isEmpty() ? QString() : dir.filePath(chosen); });

        // when its button exports the sheet,
        button->click();

        // then the file holds every row and the report's totals,
        const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // Exactly the chosen file is written, or nothing when the chooser was cancelled.
        QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
        if (written.isEmpty())
            return;
        const QString path = dir.filePath(written);
        QVERIFY(fileBytes(path).startsWith(start));
        if (path.endsWith(".xlsx")) {
            const QJsonArray sheet = readSheet(path).value("rows").toArray();
            // title, date, blank, titles, 2 headers, 400 rows, 2 group totals, grand total
            QCOMPARE(sheet.size(), 4 + 2 + 400 + 2 + 1);
            QCOMPARE(sheet.last().toArray().at(3).toArray().at(1).toDouble(), fixture::amountSum(0, 400));
        }
        // and the preview goes on counting its pages from where it was.
        QTRY_VERIFY(engine.pages().isComplete());
        // An untouched engine over identical rows gives the reference: the same page count and the
        // same last page show that the export did not disturb the preview's counting.
        ReportEngine fresh;
        fresh.setSettings(s);
        fresh.setColumns(fixture::columns());
        auto again = fixture::people(400, {"Lyon", "Paris"}, 200);
        fresh.setRows(again.get());
        QCOMPARE(engine.pageCount(), fresh.pageCount());
        QCOMPARE(fixture::dump(*engine.page(engine.pageCount() - 1)), fixture::dump(*fresh.page(fresh.pageCount() - 1)));
    }
};

// Runs every slot with the given command-line arguments and returns qExec's result, which is zero
// when all tests pass.
int runSpreadsheetTests(int argc, char** argv)
{
    TestSpreadsheet tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_spreadsheet.moc"
