// The command line, run as a script runs it: the built program on a fresh
// copy of the demo database, with no display at all.
#include "DbFixtures.h"
#include "SheetReader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <memory>

namespace {

// Outcome of one program run: exitCode stays -1 when the program did not finish in time, and run
// sets it to -2 when the program crashed, so neither can be mistaken for the program's own 0 or 1.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// The PDF's text as pdftotext reads it, with every kind of space removed and
// the decimal comma made a point, so numbers compare whatever the locale's
// separators.
QString pdfNumbersText(const QString& pdf)
{
    // Returns an empty text when pdftotext fails or takes over 60 seconds; callers treat empty as
    // a failed read.
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Plain, no-break and narrow no-break spaces all go, so a printed "1 234,50 €" becomes
    // "1234.50€" after the next line, the same form SQLite's printf('%.2f') gives.
    text.remove(QRegularExpression("[\\s\\x{00A0}\\x{202F}]"));
    return text.replace(u',', u'.');
}

// The cells of a spreadsheet file as texts, numbers with a decimal point:
// an .xlsx file read by openpyxl, a CSV file split at its separators (the
// demo's texts hold none).
QList<QStringList> sheetCells(const QString& path)
{
    QList<QStringList> rows;
    if (path.endsWith(".csv")) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return rows;
        QByteArray bytes = f.readAll();
        // A CSV file without the UTF-8 byte order mark yields no rows at all, which makes the
        // caller's row-count check fail.
        if (!bytes.startsWith("\xEF\xBB\xBF"))
            return rows;
        // Lines end in CRLF, and lines with no text at all are dropped rather than kept as empty
        // rows.
        for (const QString& line : QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts)) {
            QStringList cells = line.split(u';');
            for (QString& cell : cells)
                if (QRegularExpression("^-?\\d+(,\\d+)?$").match(cell).hasMatch())
                    cell.replace(u',', u'.');
            rows << cells;
        }
        return rows;
    }
    // Each cell of the workbook comes back as a pair whose first element "n" marks a number and
    // whose second is the value.
    const QJsonArray sheet = fixtures::readSheet(path).value("rows").toArray();
    for (const QJsonValue& r : sheet) {
        QStringList cells;
        for (const QJsonValue& c : r.toArray()) {
            const QJsonArray cell = c.toArray();
            // Numbers print with 15 significant digits, so 1234.5 reads "1234.5" and compares by
            // value with the CSV form.
            cells << (cell.at(0).toString() == "n" ? QString::number(cell.at(1).toDouble(), 'g', 15)
                                                   : cell.at(1).toVariant().toString());
        }
        rows << cells;
    }
    return rows;
}

} // namespace

// Runs the built program as a separate process against the demo database made in initTestCase. Qt
// Test runs the slots in the order declared, so the two sync tests, which change that database for
// good, come after every test that expects it as made.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void helpAndVersion_data();
    void helpAndVersion();
    void listGivesCatalogueOrder_data();
    void listGivesCatalogueOrder();
    void pdfWritesReport_data();
    void pdfWritesReport();
    void sheetWritesReport_data();
    void sheetWritesReport();
    void failureLeavesNoFile_data();
    void failureLeavesNoFile();
    void failedReportKeepsOldFile();
    void syncAddsMissingEntries();
    void syncSkipsBrokenView();

private:
    Run run(const QStringList& arguments) const;
    QString scalar(const QString& sql) const;

    // Lives for the whole test case: it holds demo/ and every output file, and is the program's
    // working folder.
    QTemporaryDir m_dir;
    // Absolute path of the demo database inside m_dir.
    QString m_demo;
};

void TestCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFile::exists(TABULON_PROGRAM), TABULON_PROGRAM);
    // The demo database, made by the same script as the program's own.
    const QString script = QDir(fixtures::sqlFolder()).filePath("../scripts/make-demo.sh");
    QProcess make;
    // The script gets the folder to fill and has two minutes; its standard error becomes the
    // failure message.
    make.start("bash", {script, m_dir.filePath("demo")});
    QVERIFY(make.waitForFinished(120000));
    QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());
    m_demo = m_dir.filePath("demo/Demo");
    QVERIFY(QFile::exists(m_demo));
}

Run TestCli::run(const QStringList& arguments) const
{
    QProcess p;
    // No display of any kind, and no platform chosen for the program.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing these shows that the command line needs no display: a run that tried to open one
    // would fail here.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    p.setProcessEnvironment(env);
    // Relative paths in the arguments, such as "demo/Demo", resolve from the test folder.
    p.setWorkingDirectory(m_dir.path());
    p.start(TABULON_PROGRAM, arguments);
    Run r;
    // On timeout the process is killed and awaited, and the run reports exitCode -1 with empty
    // outputs.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Runs statements on the demo database beside the program.
static QString execOn(const QString& path, const QStringList& statements)
{
    QString error;
    {
        // A connection name of its own, and the inner scope ends every handle before
        // removeDatabase, which Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "cli_exec");
        db.setDatabaseName(path);
        if (!db.open())
            error = db.lastError().text();
        for (const QString& sql : statements) {
            QSqlQuery q(db);
            // After the first failure, whether at open or at a statement, the remaining statements
            // are skipped; an empty result means all ran, which is why callers compare it to
            // QString().
            if (error.isEmpty() && !q.exec(sql))
                error = sql + " : " + q.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase("cli_exec");
    return error;
}

QString TestCli::scalar(const QString& sql) const
{
    QString value;
    {
        // A connection name separate from execOn's. A failing query returns "erreur : " plus
        // SQLite's text, so a comparison fails showing the cause; if the file cannot be opened the
        // value is empty.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "cli_aside");
        db.setDatabaseName(m_demo);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0).toString();
            else
                value = "erreur : " + q.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase("cli_aside");
    return value;
}

void TestCli::helpAndVersion_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("shows");
    QTest::newRow("--help") << "--help" << QStringList({"Utilisation", "--pdf", "--xlsx", "--csv", "--list", "--database"});
    QTest::newRow("-h") << "-h" << QStringList({"Utilisation"});
    // The two literals join at compile time, so the expected line is "Tabulon " followed by the
    // version text.
    QTest::newRow("--version") << "--version" << QStringList({"Tabulon " TABULON_VERSION_TEXT});
}

void TestCli::helpAndVersion()
{
    QFETCH(QString, option);
    QFETCH(QStringList, shows);
    const Run r = run({option});
    QCOMPARE(r.exitCode, 0);
    for (const QString& part : shows)
        QVERIFY2(r.out.contains(part), qPrintable(r.out));
}

void TestCli::listGivesCatalogueOrder_data()
{
    // The program runs in the folder that holds demo/.
    QTest::addColumn<QString>("database");
    // An empty entry stands for m_demo, the absolute path.
    QTest::newRow("absolute path") << QString();
    QTest::newRow("path from the current folder") << "demo/Demo";
    QTest::newRow("dotted path") << "./demo/../demo/Demo";
}

void TestCli::listGivesCatalogueOrder()
{
    QFETCH(QString, database);
    const Run r = run({"--list", "--database", database.isEmpty() ? m_demo : database});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The output must be exactly these five names in this order: an extra, missing or moved
    // definition fails.
    QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts),
             QStringList({"Clients", "Clients et factures", QString::fromUtf8("Factures impayées"),
                          "Factures par ville", "Villes"}));
}

void TestCli::pdfWritesReport_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("countSql");
    // printf('%.2f') gives a point and two decimals, e.g. "1234.50", the same form pdfNumbersText
    // leaves in the PDF text.
    QTest::addColumn<QString>("totalSql");   // the printed total, with its decimals
    QTest::addColumn<QString>("unit");       // what follows the total

    QTest::newRow("money totals, with a WHERE")
        << QString::fromUtf8("Factures impayées") << "SELECT COUNT(*) FROM factures WHERE Payee = 0"
        << "SELECT printf('%.2f', SUM(MontantTTC)) FROM factures WHERE Payee = 0"
        << QString::fromUtf8("€");
    // Populations are whole, so the total has no decimals and nothing follows it.
    QTest::newRow("whole numbers, no stored columns")
        << "Villes" << "SELECT COUNT(*) FROM villes" << "SELECT SUM(Population) FROM villes" << "";
}

void TestCli::pdfWritesReport()
{
    QFETCH(QString, definition);
    QFETCH(QString, countSql);
    QFETCH(QString, totalSql);
    QFETCH(QString, unit);

    const QString pdf = m_dir.filePath("sortie.pdf");
    // Removing an older file first makes the exists check prove that this run wrote it.
    QFile::remove(pdf);
    const Run r = run({"--pdf", definition, pdf, "--database", m_demo});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(QFile::exists(pdf));

    const QString text = pdfNumbersText(pdf);
    QVERIFY2(!text.isEmpty(), "pdftotext n'a rien lu");
    const QString count = scalar(countSql);
    const QString total = scalar(totalSql);
    // Spaces are gone from the text, so a printed "Nb : 12" is found as "Nb:12".
    QVERIFY2(text.contains("Nb:" + count), qPrintable(count + " / " + text.left(300)));
    QVERIFY2(text.contains(total + unit), qPrintable(total + " / " + text.right(300)));
}

void TestCli::sheetWritesReport_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("file");
    QTest::newRow("Excel workbook") << "--xlsx" << "impayees.xlsx";
    QTest::newRow("CSV text") << "--csv" << "impayees.csv";
}

void TestCli::sheetWritesReport()
{
    QFETCH(QString, option);
    QFETCH(QString, file);
    const QString path = m_dir.filePath(file);
    QFile::remove(path);
    const Run r = run({option, QString::fromUtf8("Factures impayées"), path, "--database", m_demo});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    // Title and count, date, a blank line, the column titles, the rows, the totals.
    const QList<QStringList> rows = sheetCells(path);
    QVERIFY2(rows.size() > 5, "le fichier ne se relit pas");
    const QString count = scalar("SELECT COUNT(*) FROM factures WHERE Payee = 0");
    QCOMPARE(rows[0].first(), QString::fromUtf8("Factures restant à payer"));
    QCOMPARE(rows[0].last(), "Nb : " + count);
    QVERIFY(rows[1].first().startsWith("Le : "));
    // The column titles are on the fourth row; above zero means the title was found and is not the
    // first column.
    const int ttc = int(rows[3].indexOf("Montant TTC"));
    QVERIFY2(ttc > 0, qPrintable(rows[3].join(u'|')));
    // Four rows before the data (title, date, blank, titles), one per unpaid invoice, and one of
    // totals: 7 unpaid invoices give 12 rows.
    QCOMPARE(rows.size(), 4 + count.toInt() + 1);
    const QString total = scalar("SELECT printf('%.2f', SUM(MontantTTC)) FROM factures WHERE Payee = 0");
    // Compared as numbers, so "1234.5" from the workbook and "1234.50" from SQLite are equal; a
    // short row reads as an empty cell, i.e. 0.
    QCOMPARE(rows.last().value(ttc).toDouble(), total.toDouble());
    // The rows are the database's, the first one included.
    const QString first = scalar("SELECT MontantTTC FROM factures WHERE Payee = 0 LIMIT 1");
    // The first data row must match the first row SQLite returns for the same WHERE, so a wrong
    // header count shows here.
    QCOMPARE(rows[4].value(ttc).toDouble(), first.toDouble());
}

void TestCli::failureLeavesNoFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Empty means there is no path to check.
    QTest::addColumn<QString>("mustNotExist");   // relative to the test folder

    QTest::newRow("unknown name")
        << QStringList({"--pdf", "Inconnue", "inconnue.pdf"})
        << QString::fromUtf8("Aucune définition nommée 'Inconnue'") << "inconnue.pdf";
    QTest::newRow("name differs in letter case only")
        << QStringList({"--pdf", "villes", "villes.pdf"})
        << QString::fromUtf8("Aucune définition nommée 'villes'") << "villes.pdf";
    QTest::newRow("folder that does not exist")
        << QStringList({"--pdf", "Villes", "absent/villes.pdf"})
        << QString::fromUtf8("Impossible d'écrire le fichier") << "absent";
    QTest::newRow("file path that is a folder")
        << QStringList({"--pdf", "Villes", "demo"})
        << QString::fromUtf8("Impossible d'écrire le fichier") << "demo/Demo.pdf";
    QTest::newRow("the database file itself")
        << QStringList({"--pdf", "Villes", "demo/Demo"})
        << QString::fromUtf8("base de données") << "demo/Demo.pdf";
    QTest::newRow("workbook in a folder that does not exist")
        << QStringList({"--xlsx", "Villes", "absent/villes.xlsx"})
        << QString::fromUtf8("Impossible d'écrire le fichier") << "absent";
    QTest::newRow("CSV over the database file")
        << QStringList({"--csv", "Villes", "demo/Demo"})
        << QString::fromUtf8("base de données") << "demo/Demo.csv";
    QTest::newRow("--xlsx without its file")
        << QStringList({"--xlsx", "Villes"}) << QString::fromUtf8("--xlsx attend") << "";
    QTest::newRow("two exports at once")
        << QStringList({"--xlsx", "Villes", "--csv", "Villes", "v.csv"})
        << QString::fromUtf8("Indiquez une seule de ces actions") << "v.csv";
    QTest::newRow("unknown database")
        << QStringList({"--pdf", "Villes", "v.pdf", "--database", "Absente"})
        << QString() << "v.pdf";
    QTest::newRow("neither --pdf nor --list")
        << QStringList() << QString::fromUtf8("Indiquez une seule de ces actions") << "";
    QTest::newRow("--pdf without its file")
        << QStringList({"--pdf", "Villes"}) << QString::fromUtf8("--pdf attend") << "";
    QTest::newRow("unknown option")
        << QStringList({"--pfd", "Villes"}) << QString::fromUtf8("Option inconnue : --pfd") << "";
}

void TestCli::failureLeavesNoFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(QString, mustNotExist);

    const qint64 demoSize = QFileInfo(m_demo).size();
    QStringList args = arguments;
    // Every row but the unknown option and the empty one gets the demo database, so each fails
    // only for the reason its row names.
    if (!args.contains("--database") && !args.contains("--pfd") && !args.isEmpty())
        args << "--database" << m_demo;
    // With no action at all, only the database is given, so the missing action is the one fault.
    const Run r = run(args.isEmpty() ? QStringList({"--database", m_demo}) : args);

    QCOMPARE(r.exitCode, 1);
    QVERIFY2(!r.err.trimmed().isEmpty(), "no message on standard error");
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    if (!mustNotExist.isEmpty())
        QVERIFY(!QFile::exists(m_dir.filePath(mustNotExist)));
    // Nothing half-written was left beside the target, and the database is whole.
    const QStringList leftovers = QDir(m_dir.filePath("demo")).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : leftovers)
        QVERIFY2(name == "Demo" || name.startsWith("Demo-"), qPrintable(name));
    QCOMPARE(QFileInfo(m_demo).size(), demoSize);
    // The demo's villes table holds 12 rows; a run that wrote into the database would change its
    // size or this count.
    QCOMPARE(scalar("SELECT COUNT(*) FROM villes"), QStringLiteral("12"));
}

void TestCli::failedReportKeepsOldFile()
{
    // Given a definition whose query fails, and a file already at the target,
    QTemporaryDir dir;
    // The definition is added to a copy in a folder of its own, so m_demo and m_dir stay as they
    // were.
    const QString copy = dir.filePath("Copie");
    QVERIFY(QFile::copy(m_demo, copy));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "cli_broken");
        db.setDatabaseName(copy);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The definition reads from a table that does not exist, so its query fails when the
        // report is built.
        QVERIFY2(q.exec("INSERT INTO ParaReportSystem (Nom, Titre, Premier_fi, second_fi, from_, Where_) "
                        "VALUES ('Cassée', 'x', 'villes', ' ', 'table_absente', '')"),
                 qPrintable(q.lastError().text()));
    }
    // Runs after the scope closes, once no handle to the connection is left.
    QSqlDatabase::removeDatabase("cli_broken");
    const QString pdf = dir.filePath("ancien.pdf");
    {
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("ancien contenu");
    }
    // when the command line is asked for it,
    const Run r = run({"--pdf", QString::fromUtf8("Cassée"), pdf, "--database", copy});
    // then it fails with the database's message and the old file is untouched.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("table_absente"), qPrintable(r.err));
    QFile old(pdf);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("ancien contenu"));
    // Only the copy and the old PDF remain: no temporary file was left beside the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);   // copy and pdf
}

void TestCli::syncAddsMissingEntries()
{
    // Given a table the dictionary does not know yet,
    QCOMPARE(execOn(m_demo, {"CREATE TABLE releves (compteur varchar(12), index_kwh integer)"}), QString());
    // --sync adds its entries and says so on standard output,
    Run r = run({"--sync", "--database", m_demo});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QRegularExpression("Mise à jour terminée : \\d+ entrées ajoutées")), qPrintable(r.out));
    // The table has two columns, and the dictionary must hold exactly two entries for it.
    QCOMPARE(scalar("SELECT COUNT(*) FROM ParaMPD WHERE Nom_table = 'releves'"), QString("2"));
    // a second run adds nothing,
    r = run({"--sync", "--database", m_demo});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("aucune entrée ajoutée"), qPrintable(r.out));
    // --vues goes with --sync only, and a run that cannot be made fails in French.
    r = run({"--list", "--vues", "--database", m_demo});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("--vues ne va qu'avec --sync"), qPrintable(r.err));
    // A database path that does not exist must fail with a message and print nothing on standard
    // output.
    r = run({"--sync", "--database", m_dir.filePath("absente")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!r.err.isEmpty());
    QVERIFY(r.out.isEmpty());
}

void TestCli::syncSkipsBrokenView()
{
    // Given a view whose table was dropped, beside a table the dictionary
    // does not know yet,
    QCOMPARE(execOn(m_demo, {"CREATE TABLE jetable (a integer)", "CREATE VIEW ventes_view AS SELECT a FROM jetable",
                             "DROP TABLE jetable", "CREATE TABLE compteurs (numero varchar(8))"}),
             QString());
    // --sync synchronises the rest and names the view it left out.
    const Run r = run({"--sync", "--database", m_demo});
    // The view is dropped right after the run, before any check, so a failing check does not leave
    // it in m_demo.
    QCOMPARE(execOn(m_demo, {"DROP VIEW ventes_view"}), QString());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Exactly one entry: the single column of compteurs, since releves was added by
    // syncAddsMissingEntries.
    QVERIFY2(r.out.contains("Mise à jour terminée : 1 entrée ajoutée."), qPrintable(r.out));
    // The left-out view is listed on its own line, after two spaces and a dash.
    QVERIFY2(r.out.contains("  - ventes_view\n"), qPrintable(r.out));
    QCOMPARE(scalar("SELECT COUNT(*) FROM ParaMPD WHERE Nom_table = 'compteurs'"), QString("1"));
}

// A core application only, with no GUI, as a script would run it.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
