// The data module and the stored tables: comma-text lists, TableList, and
// TDataRep's catalogue on SQLite and PostgreSQL.
#include "DbFixtures.h"

#include "common/InstalledData.h"
#include "data/CommaText.h"
#include "data/DataReport.h"
#include "data/DeploymentSettings.h"
#include "data/StoredTables.h"
#include "data/TableList.h"
#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/Table.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest/QtTest>

using fixtures::Backend;

// Each slot with a _data twin runs once per row of that twin. Each database slot builds its own
// temporary database through fixtures::TempDatabase, so no state carries over from one slot to the
// next.
class TestData : public QObject {
    Q_OBJECT
private slots:
    void encode_data();
    void encode();
    void installedDemoFolder_data();
    void installedDemoFolder();
    void decode_data();
    void decode();
    void roundTripRandom();
    void decodeGarbage();
    void typeCodes_data();
    void typeCodes();
    void tableList();
    void moduleCreateDestroy();
    void catalogue_data();
    void catalogue();
    void catalogueMissingColumn();
};

// A program installed under <prefix>/bin, built on another machine, finds
// the demo under <prefix>/share/tabulon/demo when the folder configured at
// build time does not exist here; a build-tree run keeps its own folder.
void TestData::installedDemoFolder_data()
{
    QTest::addColumn<bool>("configuredExists");
    QTest::addColumn<bool>("installedData");   // <prefix>/share/tabulon
    QTest::addColumn<bool>("installedDemo");   // <prefix>/share/tabulon/demo
    // Expected outcome: true when sqliteFolder should return <prefix>/share/tabulon/demo instead
    // of the configured path.
    QTest::addColumn<bool>("usesInstalled");
    QTest::newRow("build tree: configured folder") << true << false << false << false;
    QTest::newRow("configured folder wins over the installed one") << true << true << true << false;
    QTest::newRow("installed elsewhere: installed demo") << false << true << true << true;
    // The installed data folder alone is not enough: without its demo subfolder the configured
    // path comes back, even though it does not exist.
    QTest::newRow("installed without demo: configured, the open says it is missing") << false << true << false
                                                                                      << false;
    QTest::newRow("nothing anywhere: configured") << false << false << false << false;
}

void TestData::installedDemoFolder()
{
    QFETCH(bool, configuredExists);
    QFETCH(bool, installedData);
    QFETCH(bool, installedDemo);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Both paths sit in one fresh temporary directory, so only the folders a row's flags ask for
    // exist.
    const QString configured = dir.filePath("build/demo");
    const QString prefix = dir.filePath("usr");
    // bin always exists because installedDataFolder is handed <prefix>/bin, as the running
    // program's own folder would be.
    QVERIFY(QDir().mkpath(prefix + "/bin"));
    if (configuredExists)
        QVERIFY(QDir().mkpath(configured));
    if (installedData)
        QVERIFY(QDir().mkpath(prefix + "/share/tabulon"));
    if (installedDemo)
        QVERIFY(QDir().mkpath(prefix + "/share/tabulon/demo"));
    const QString data = common::installedDataFolder(prefix + "/bin");
    // Expected empty exactly when <prefix>/share/tabulon is absent, whether or not demo exists.
    QCOMPARE(data.isEmpty(), !installedData);
    QFETCH(bool, usesInstalled);
    // Row three traced: configured absent, data non-empty, demo present, so the installed demo
    // path is expected. In row two the configured folder exists and wins.
    QCOMPARE(data::sqliteFolder(configured, data), usesInstalled ? prefix + "/share/tabulon/demo" : configured);
}

void TestData::encode_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty list") << QStringList() << "";
    // A lone empty item must be quoted. Otherwise it would encode to the same empty text as the
    // empty list above.
    QTest::newRow("one empty item") << QStringList{""} << "\"\"";
    QTest::newRow("layout example") << QStringList{"NUM", "NOM", "COMMUNE"} << "NUM,NOM,COMMUNE";
    QTest::newRow("blank inside is quoted") << QStringList{"a b", "c"} << "\"a b\",c";
    QTest::newRow("quote doubled") << QStringList{"dit \"x\""} << "\"dit \"\"x\"\"\"";
    QTest::newRow("comma quoted") << QStringList{"a,b"} << "\"a,b\"";
    QTest::newRow("empty among others") << QStringList{"a", "", "b"} << "a,,b";
    QTest::newRow("trailing empty") << QStringList{"a", ""} << "a,";
    QTest::newRow("control character quoted") << QStringList{"a\tb"} << "\"a\tb\"";
    QTest::newRow("accents unquoted") << QStringList{"Prénom", "Année"} << "Prénom,Année";
}

void TestData::encode()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QCOMPARE(data::CommaText::encode(items), text);
    // Every encode row is also a round trip: decoding the expected text must give back the
    // original list.
    QCOMPARE(data::CommaText::decode(text), items);
}

void TestData::decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    // Hand-written text may separate items with unquoted blanks, which encode never produces, so
    // "a b" reads as two items.
    QTest::newRow("unquoted blank separates") << "a b,c" << QStringList{"a", "b", "c"};
    QTest::newRow("empty middle item") << "a,,b" << QStringList{"a", "", "b"};
    QTest::newRow("comma last") << "a," << QStringList{"a", ""};
    // A comma followed only by a blank adds no empty last item, while "a," adds one. These two
    // rows pin that difference.
    QTest::newRow("comma then space") << "a, " << QStringList{"a"};
    QTest::newRow("leading blanks skipped") << " x,y" << QStringList{"x", "y"};
    QTest::newRow("quoted keeps blanks") << "\" a \",b " << QStringList{" a ", "b"};
    QTest::newRow("unclosed quote runs to the end") << "\"abc,d" << QStringList{"abc,d"};
    // The closing quote ends the item even without a comma, so the b that follows starts a new
    // one.
    QTest::newRow("text after closing quote starts an item") << "\"a\"b,c" << QStringList{"a", "b", "c"};
    QTest::newRow("only blanks") << " \t " << QStringList();
    QTest::newRow("lone comma") << "," << QStringList{"", ""};
}

void TestData::decode()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(data::CommaText::decode(text), items);
}

void TestData::roundTripRandom()
{
    // Any list survives encode then decode, empty items and blanks included.
    QRandomGenerator rng(20240611);
    // Mixes the characters that drive quoting (comma, double quote, blank, tab and a control
    // character) with plain and accented letters.
    const QString alphabet = QStringLiteral("ab ,\"\t\x01Zé_-0");
    for (int run = 0; run < 2000; ++run) {
        QStringList items;
        // bounded(6) gives 0 to 5, so empty lists and empty items both occur. The fixed seed makes
        // every run draw the same lists.
        const int count = rng.bounded(6);
        for (int i = 0; i < count; ++i) {
            QString item;
            const int len = rng.bounded(6);
            for (int k = 0; k < len; ++k)
                item += alphabet.at(rng.bounded(alphabet.size()));
            items << item;
        }
        const QString text = data::CommaText::encode(items);
        QCOMPARE(data::CommaText::decode(text), items);
    }
}

void TestData::decodeGarbage()
{
    // Reading never fails and always terminates, whatever the text.
    QRandomGenerator rng(7);
    for (int run = 0; run < 2000; ++run) {
        QString text;
        const int len = rng.bounded(40);
        for (int k = 0; k < len; ++k)
            text += QChar(char16_t(rng.bounded(0, 130)));
        const QStringList items = data::CommaText::decode(text);
        // n characters may yield at most n+1 items; a lone comma gives two from one. A decode that
        // emitted items without consuming text would break this bound.
        QVERIFY(items.size() <= text.size() + 1);
    }
}

void TestData::typeCodes_data()
{
    QTest::addColumn<QString>("sqlType");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("sign");
    QTest::newRow("varchar") << "varchar" << "C" << "=";
    QTest::newRow("char") << "char" << "C" << "=";
    QTest::newRow("datetime") << "datetime" << "D" << ">";
    QTest::newRow("bit") << "bit" << "L" << "=";
    QTest::newRow("int") << "int" << "N" << ">";
    QTest::newRow("float") << "float" << "N" << ">";
    // Types outside the known set get X and an empty sign.
    QTest::newRow("decimal") << "decimal" << "X" << "";
    QTest::newRow("nvarchar") << "nvarchar" << "X" << "";
    // Matching is case-sensitive: "INT" falls to X like any unknown name.
    QTest::newRow("upper case is another type") << "INT" << "X" << "";
}

void TestData::typeCodes()
{
    QFETCH(QString, sqlType);
    QFETCH(QString, code);
    QFETCH(QString, sign);
    QCOMPARE(data::typeCodeOf(sqlType), code);
    QCOMPARE(data::comparisonSign(code), sign);
}

void TestData::tableList()
{
    data::TableList list;
    list.append("clients");
    list.append("Factures");
    // Duplicates are kept: the size becomes 3, and indexOf returns the first match.
    list.append("clients");   // same name from another schema
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.toStringList(), QStringList({"clients", "Factures", "clients"}));
    // indexOf ignores case, so "FACTURES" finds "Factures" at position 1.
    QCOMPARE(list.indexOf("FACTURES"), 1);
    QCOMPARE(list.indexOf("CLIENTS"), 0);
    QCOMPARE(list.indexOf("villes"), -1);
    list.clear();
    QVERIFY(list.isEmpty());
}

void TestData::moduleCreateDestroy()
{
    fixtures::TempDatabase fixture{Backend::Sqlite};
    TABULON_CREATE_DB(fixture);
    // Building the module is expected not to touch the database: connection closed, catalogue
    // inactive, list allocated and empty.
    data::TDataRep module(fixture.settings());
    QVERIFY(!module.MSConnection->isOpen());
    QVERIFY(!module.ReportSystem->isActive());
    QVERIFY(module.TableList && module.TableList->isEmpty());
    // reportSource is expected to feed from the ReportSystem dataset itself, the same pointer.
    QCOMPARE(module.reportSource->dataset(), module.ReportSystem);
    // The catalogue declares 27 field definitions and paraMpdColumns 15 columns. Changing either
    // table's columns means changing these counts.
    QCOMPARE(module.ReportSystem->fieldDefs().size(), size_t(27));
    QCOMPARE(data::paraMpdColumns().size(), size_t(15));

    module.MSConnection->open();
    module.ReportSystem->open();
    module.TableList->append("x");
    // Creating again closes the connection and starts an empty list.
    module.DataModuleCreate(&module);
    QVERIFY(!module.MSConnection->isOpen());
    QVERIFY(!module.ReportSystem->isActive());
    QVERIFY(module.TableList->isEmpty());
    module.MSConnection->open();
    module.ReportSystem->open();
    // After destroy, TableList is expected to be null, not merely empty as after create.
    module.DataModuleDestroy(&module);
    QVERIFY(!module.MSConnection->isOpen());
    QVERIFY(!module.ReportSystem->isActive());
    QVERIFY(!module.TableList);
}

void TestData::catalogue_data()
{
    // Backends travel as int through the QTest data and are cast back in catalogue().
    QTest::addColumn<int>("backend");
    QTest::newRow("sqlite") << int(Backend::Sqlite);
    QTest::newRow("postgres") << int(Backend::Postgres);
    QTest::newRow("odbc") << int(Backend::Odbc);
}

void TestData::catalogue()
{
    QFETCH(int, backend);
    fixtures::TempDatabase fixture{Backend(backend)};
    TABULON_CREATE_DB(fixture);
    data::TDataRep module(fixture.settings());
    module.MSConnection->open();
    // Rows are inserted before the dataset opens, so the open reads them, out of order and in
    // mixed case.
    module.MSConnection->exec("INSERT INTO ParaReportSystem (Nom) VALUES ('Villes'), ('clients'), ('Achats')");
    module.ReportSystem->open();
    db::Table& rs = *module.ReportSystem;

    // Ordered by Nom.
    QStringList names;
    for (rs.first(); !rs.eof(); rs.next())
        names << rs.fieldByName("Nom")->asString();
    // Byte order would put lowercase "clients" after "Villes", so the expected order shows Nom
    // sorted ignoring case.
    QCOMPARE(names, QStringList({"Achats", "clients", "Villes"}));

    // Appended with the handler: the values of a new definition, then stored.
    rs.append();
    // An explicit false, not null: the new-record values fill it.
    QCOMPARE(rs.fieldByName("NewPage")->asBoolean(), false);
    QVERIFY(!rs.fieldByName("NewPage")->isNull());
    QCOMPARE(rs.fieldByName("Portrait")->asBoolean(), true);
    QCOMPARE(rs.fieldByName("LigneWrap")->asBoolean(), true);
    QCOMPARE(rs.fieldByName("Grille")->asBoolean(), true);
    QCOMPARE(rs.fieldByName("MargeG")->asFloat(), 10.0);
    QCOMPARE(rs.fieldByName("MargeD")->asFloat(), 10.0);
    QCOMPARE(rs.fieldByName("MargeH")->asFloat(), 10.0);
    QCOMPARE(rs.fieldByName("PoliceName")->asString(), QString("Arial"));
    QCOMPARE(rs.fieldByName("PoliceTail")->asInteger(), 8);
    QVERIFY(rs.fieldByName("ListeChamp")->isNull());
    // The name is 37 characters. Post is expected to keep its first 20 rather than refuse it.
    rs.fieldByName("Nom")->setAsString("Un nom bien trop long pour la colonne");
    rs.post();
    // Read after post, so the key the database assigned is expected in the current row.
    const int id = rs.fieldByName("ID")->asInteger();
    QVERIFY(id > 0);
    QCOMPARE(rs.fieldByName("Nom")->asString(), QString("Un nom bien trop lon"));   // 20 characters

    // Detached: every column of the new row is null until set.
    rs.clearAfterInsert();
    rs.append();
    for (int i = 0; i < rs.fieldCount(); ++i)
        QVERIFY2(rs.field(i)->isNull(), qPrintable(rs.field(i)->name()));
    rs.cancel();
    // Re-attaching brings the new-record values back, checked by PoliceTail returning to 8.
    module.attachReportSystemAfterInsert();
    rs.append();
    QCOMPARE(rs.fieldByName("PoliceTail")->asInteger(), 8);
    rs.cancel();

    // Closing the connection closes the catalogue.
    module.MSConnection->close();
    QVERIFY(!rs.isActive());
    module.MSConnection->open();
    rs.open();
    // Four rows: the three inserted plus the one posted. The cancelled appends left nothing.
    QCOMPARE(rs.recordCount(), 4);
    // Locating the posted ID after reopening shows the margin default was stored, not only held in
    // memory.
    QVERIFY(rs.locate("ID", id));
    QCOMPARE(rs.fieldByName("MargeG")->asFloat(), 10.0);
}

void TestData::catalogueMissingColumn()
{
    fixtures::TempDatabase fixture{Backend::Sqlite};
    TABULON_CREATE_DB(fixture);
    // An empty string means the statement succeeded. The column is dropped before the module
    // exists, so the module meets the altered table on its first open.
    QCOMPARE(fixture.execAside("ALTER TABLE ParaReportSystem DROP COLUMN ListeForma"), QString());
    data::TDataRep module(fixture.settings());
    module.MSConnection->open();
    // The open is expected to throw db::DbError naming the dropped column. QFAIL catches the case
    // where it opens anyway.
    try {
        module.ReportSystem->open();
        QFAIL("catalogue opened without a column");
    } catch (const db::DbError& err) {
        QVERIFY2(err.message().contains("ListeForma"), qPrintable(err.message()));
    }
    // A failed open must leave the dataset inactive, not half-open.
    QVERIFY(!module.ReportSystem->isActive());
}

QTEST_MAIN(TestData)
#include "tst_data.moc"
