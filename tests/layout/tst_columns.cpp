#include "layout/MainReport.h"

#include "common/Screen.h"
#include "data/DataReport.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Table.h"
#include "grid/ColumnChooser.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"
#include "support/DbFixtures.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QListWidget>
#include <QtTest>
#include <memory>

using layout::TMainReportForm;

namespace {

// One dictionary entry; the columns the column building reads.
struct Entry {
    QString table;
    QString field;
    QString type = QStringLiteral("C");
    QString len = QStringLiteral("10");  // SQL literal: lets a test store a non-number
    int dec = 0;
    QString titre = QStringLiteral("Titre");
    bool defaut = true;
    bool currency = false;
    int ordre = 0;
};

QString sqlText(const QString& s)
{
    QString q = s;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

// The grid's columns as one line: "Name=width" in grid order, hidden ones
// marked with a leading "-".
QString gridState(const grid::DataGrid& g)
{
    QStringList parts;
    for (int i = 0; i < g.columnCount(); ++i) {
        const grid::GridColumn* c = g.column(i);
        parts << (c->isVisible() ? QString() : QStringLiteral("-")) + c->fieldName() + u'='
                     + QString::number(c->width());
    }
    return parts.join(u' ');
}

} // namespace

// Building the layout grid's columns from the dictionary: widths and limits
// from the lengths, type codes, stored column choices, the query fields'
// display formats, and what is left when something fails. The character
// width is fixed at 5.5 px (a sample 110 px wide).
class TestColumns : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void columnsInDictionaryOrder();
    void widthsAndLimits_data();
    void widthsAndLimits();
    void typeCodes_data();
    void typeCodes();
    void storedChoices_data();
    void storedChoices();
    void sameNameInBothTables();
    void longNamesFindTheirQueryField_data();
    void longNamesFindTheirQueryField();
    void longTableNameFindsItsEntries();
    void displayFormats_data();
    void displayFormats();
    void faultyEntrySkipsRestOfRow();
    void queryErrorLeavesAtOnce();
    void endState_data();
    void endState();
    void dictionaryReadForReportTablesOnly_data();
    void dictionaryReadForReportTablesOnly();
    void measuredCharacterWidth();
    void chooserListsEveryTitle_data();
    void chooserListsEveryTitle();

private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<fixtures::TempDatabase> m_db;
    std::unique_ptr<data::TDataRep> m_dataRep;
    std::unique_ptr<TMainReportForm> m_form;

    void exec(const QString& sql) { QCOMPARE(m_db->execAside(sql), QString()); }
    void add(const Entry& e);
    // Four first-table entries A (len 10), B (len 20), C (len 4), D (len 2),
    // all shown by default, and the query over their table.
    void fourColumns();
    // Widths as built: without a model the grid does not stretch.
    void withoutStretching() { m_form->DbGrid->setModel(nullptr); }
};

void TestColumns::init()
{
    common::setScreenOverride(96, 1080);
    TMainReportForm::setCharacterWidthOverride(5.5);
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_db = std::make_unique<fixtures::TempDatabase>(fixtures::Backend::Sqlite);
    TABULON_CREATE_DB(*m_db);
    m_dataRep = std::make_unique<data::TDataRep>(m_db->settings());
    m_dataRep->MSConnection->open();
    m_form = std::make_unique<TMainReportForm>(*m_dataRep);
    exec(QStringLiteral("CREATE TABLE T1 (A INTEGER, B VARCHAR(20), C DOUBLE, D BOOLEAN, "
                        "E DECIMAL(10,2), F SMALLINT)"));
    exec(QStringLiteral("CREATE TABLE T2 (K INTEGER, L DOUBLE)"));
    exec(QStringLiteral("INSERT INTO T1 VALUES (1234, 'un', 1234.5, 1, 12.5, 7)"));
    exec(QStringLiteral("INSERT INTO T2 VALUES (5, 6.25)"));
    m_form->Fichier1 = QStringLiteral("T1");
    m_form->Query->setSql({QStringLiteral("Select * from T1")});
}

void TestColumns::cleanup()
{
    m_form.reset();
    m_dataRep.reset();
    m_db.reset();
    m_dialogs.reset();
    TMainReportForm::setCharacterWidthOverride(0);
    common::setScreenOverride(0, 0);
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TestColumns::add(const Entry& e)
{
    exec(QStringLiteral("INSERT INTO ParaMPD (Nom_table, Field_name, Field_type, Field_len, "
                        "Field_dec, Titre, Defaut, Currency, Ordre) VALUES (%1, %2, %3, %4, %5, %6, "
                        "%7, %8, %9)")
             .arg(sqlText(e.table), sqlText(e.field), sqlText(e.type), e.len)
             .arg(e.dec)
             .arg(sqlText(e.titre))
             .arg(e.defaut ? "TRUE" : "FALSE")
             .arg(e.currency ? "TRUE" : "FALSE")
             .arg(e.ordre));
}

void TestColumns::fourColumns()
{
    const QStringList names{"A", "B", "C", "D"};
    const QStringList lengths{"10", "20", "4", "2"};
    for (int i = 0; i < names.size(); ++i) {
        Entry e{"T1", names[i]};
        e.len = lengths[i];
        e.titre = names[i] + QStringLiteral(" titre");
        e.ordre = i;
        add(e);
    }
}

void TestColumns::columnsInDictionaryOrder()
{
    // Given entries stored out of order, an untitled one, a title of blanks,
    // entries of other tables, and a second table
    add({"T1", "C", "C", "10", 0, "Cé", true, false, 30});
    add({"T1", "A", "C", "10", 0, "Ah", false, false, 10});
    add({"T1", "B", "C", "10", 0, "", true, false, 20});   // no title: no column
    add({"T1", "F", "C", "10", 0, "  ", true, false, 40}); // blanks are a title
    add({"t1", "D", "C", "10", 0, "other case", true, false, 1});
    add({"T2", "L", "C", "10", 0, "Ell", true, false, 2});
    add({"T2", "K", "C", "10", 0, "Ka", true, false, 1});
    add({"T3", "Z", "C", "10", 0, "Zed", true, false, 1});
    m_form->Fichier2 = QStringLiteral("T2");

    m_form->LoadColonnes();

    // Then first-table entries by Ordre, then second-table entries by Ordre
    grid::DataGrid& g = *m_form->DbGrid;
    QStringList order, titles;
    for (int i = 0; i < g.columnCount(); ++i) {
        order << g.column(i)->fieldName();
        titles << g.column(i)->titleCaption();
    }
    QCOMPARE(order, (QStringList{"A", "C", "F", "K", "L"}));
    QCOMPARE(titles, (QStringList{"Ah", "Cé", "  ", "Ka", "Ell"}));
    // Without stored choices Defaut alone decides.
    QVERIFY(!g.column(0)->isVisible());
    QVERIFY(g.column(1)->isVisible());
    // First-table columns get the grid's popup menu, second-table ones none.
    QCOMPARE(g.column(0)->popupMenu(), m_form->PopupDBGrid);
    QCOMPARE(g.column(3)->popupMenu(), nullptr);
    for (int i = 0; i < g.columnCount(); ++i) {
        QCOMPARE(g.column(i)->titleColor(), QColor(Qt::white));
        QVERIFY(g.column(i)->wordWrap());
    }
}

void TestColumns::widthsAndLimits_data()
{
    QTest::addColumn<bool>("secondTable");
    QTest::addColumn<QString>("length");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("widthMin");
    QTest::addColumn<int>("widthMax");

    // 5.5 -> 6, 2.75 -> 3, 16.5 -> 16 (halves to even)
    QTest::newRow("length 1") << false << "1" << 6 << 3 << 16;
    // 16.5 -> 16, 8.25 -> 8, 49.5 -> 50
    QTest::newRow("length 3") << false << "3" << 16 << 8 << 50;
    QTest::newRow("second table, no limits") << true << "3" << 16 << -1 << -1;
    // No length (numbers and dates after a synchronisation) or an unlimited
    // one: 10 characters (55 px), no limits, in either table.
    QTest::newRow("length 0, first table") << false << "0" << 55 << -1 << -1;
    QTest::newRow("null length reads 0, first table") << false << "NULL" << 55 << -1 << -1;
    QTest::newRow("unlimited length, first table") << false << "-1" << 55 << -1 << -1;
    QTest::newRow("length 0, second table") << true << "0" << 55 << -1 << -1;
    QTest::newRow("unlimited length, second table") << true << "-1" << 55 << -1 << -1;
}

void TestColumns::widthsAndLimits()
{
    QFETCH(bool, secondTable);
    QFETCH(QString, length);
    Entry e{secondTable ? "T2" : "T1", secondTable ? "K" : "A"};
    e.len = length;
    add(e);
    if (secondTable)
        m_form->Fichier2 = QStringLiteral("T2");
    withoutStretching();

    m_form->LoadColonnes();

    QCOMPARE(m_form->DbGrid->columnCount(), 1);
    const grid::GridColumn* c = m_form->DbGrid->column(0);
    QVERIFY(c->isVisible());
    QTEST(c->width(), "width");
    QTEST(c->widthMin(), "widthMin");
    QTEST(c->widthMax(), "widthMax");
}

void TestColumns::typeCodes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("dec");
    QTest::addColumn<bool>("currency");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<bool>("sum");
    QTest::addColumn<QString>("mask");

    QTest::newRow("L centred") << "L" << 0 << false << true << false << "";
    QTest::newRow("l is not L") << "l" << 0 << false << false << false << "";
    QTest::newRow("N 2 decimals") << "N" << 2 << false << false << true << "### ###.00";
    QTest::newRow("N 9 decimals, six at most") << "N" << 9 << false << false << true << "### ###.000000";
    QTest::newRow("N no decimals") << "N" << 0 << false << false << true << "### ###";
    QTest::newRow("N negative decimals") << "N" << -2 << false << false << true << "### ###";
    QTest::newRow("N currency whatever the decimals") << "N" << 4 << true << false << true << "### ###.00 €";
    QTest::newRow("n is not N") << "n" << 2 << false << false << false << "";
    QTest::newRow("C plain") << "C" << 2 << true << false << false << "";
}

void TestColumns::typeCodes()
{
    QFETCH(QString, type);
    QFETCH(int, dec);
    QFETCH(bool, currency);
    Entry e{"T1", "A", type};
    e.dec = dec;
    e.currency = currency;
    add(e);

    m_form->LoadColonnes();

    const grid::GridColumn* c = m_form->DbGrid->column(0);
    QVERIFY(c);
    QFETCH(bool, centred);
    QCOMPARE(c->alignment() == grid::ColumnAlignment::Center, centred);
    QFETCH(bool, sum);
    QCOMPARE(c->report().totalType == grid::TotalType::Sum, sum);
    QTEST(c->report().totalMask, "mask");
}

void TestColumns::storedChoices_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("widths");
    QTest::addColumn<QStringList>("positions");
    QTest::addColumn<QString>("expected");

    // Built: A 55 [28..165], B 110 [55..330], C 22 [11..66], D 11 [6..33].
    QTest::newRow("no choice: defaults") << QStringList{} << QStringList{} << QStringList{}
                                         << "A=55 B=110 C=22 D=11";
    QTest::newRow("order restored as saved") << QStringList{"B", "D"} << QStringList{"100", "30"}
                                             << QStringList{"1", "3"} << "-A=55 B=100 -C=22 D=30";
    QTest::newRow("moved in list order") << QStringList{"D", "A"} << QStringList{"20", "60"}
                                         << QStringList{"0", "1"} << "D=20 A=60 -B=110 -C=22";
    QTest::newRow("names match with case") << QStringList{"b", "D"} << QStringList{"100", "30"}
                                           << QStringList{"0", "1"} << "-A=55 D=30 -B=110 -C=22";
    QTest::newRow("unknown name ignored") << QStringList{"Z"} << QStringList{"10"} << QStringList{"0"}
                                          << "-A=55 -B=110 -C=22 -D=11";
    QTest::newRow("width below minimum") << QStringList{"A"} << QStringList{"5"} << QStringList{"0"}
                                         << "A=28 -B=110 -C=22 -D=11";
    QTest::newRow("width above maximum") << QStringList{"A"} << QStringList{"999"} << QStringList{"0"}
                                         << "A=165 -B=110 -C=22 -D=11";
    QTest::newRow("zero and negative widths keep the built one")
        << QStringList{"A", "C"} << QStringList{"0", "-4"} << QStringList{"0", "2"}
        << "A=55 -B=110 C=22 -D=11";
    QTest::newRow("position beyond the end goes last") << QStringList{"A"} << QStringList{"60"}
                                                       << QStringList{"99"} << "-B=110 -C=22 -D=11 A=60";
    QTest::newRow("negative position stays") << QStringList{"C"} << QStringList{"30"}
                                             << QStringList{"-1"} << "-A=55 -B=110 C=30 -D=11";
    QTest::newRow("no width entry: shown only") << QStringList{"C", "D"} << QStringList{"30"}
                                                << QStringList{"0", "0"} << "C=30 -A=55 -B=110 D=11";
    QTest::newRow("no position entry: shown and sized") << QStringList{"C", "D"} << QStringList{"30", "20"}
                                                        << QStringList{"3"} << "-A=55 -B=110 D=20 C=30";
    QTest::newRow("width not an integer: shown only") << QStringList{"C"} << QStringList{"3O"}
                                                      << QStringList{"0"} << "-A=55 -B=110 C=22 -D=11";
    QTest::newRow("position not an integer: not moved") << QStringList{"C"} << QStringList{"30"}
                                                        << QStringList{"x"} << "-A=55 -B=110 C=30 -D=11";
}

void TestColumns::storedChoices()
{
    fourColumns();
    QFETCH(QStringList, names);
    QFETCH(QStringList, widths);
    QFETCH(QStringList, positions);
    m_form->FChamp = names;
    m_form->FChampWidth = widths;
    m_form->FChampPosition = positions;
    withoutStretching();

    m_form->LoadColonnes();

    QTEST(gridState(*m_form->DbGrid), "expected");
    // The stored lists are left as they were.
    QCOMPARE(m_form->FChamp, names);
}

void TestColumns::sameNameInBothTables()
{
    // Given the field K in both tables and a stored choice for K
    add({"T1", "K", "C", "2", 0, "K un", true, false, 1});
    add({"T2", "K", "C", "4", 0, "K deux", true, false, 1});
    m_form->Fichier2 = QStringLiteral("T2");
    m_form->FChamp = QStringList{"K"};
    m_form->FChampWidth = QStringList{"40"};
    m_form->FChampPosition = QStringList{"1"};
    withoutStretching();

    m_form->LoadColonnes();

    // Then the choice applies to the first K only; the other stays hidden
    QCOMPARE(gridState(*m_form->DbGrid), QStringLiteral("-K=22 K=33"));
    QCOMPARE(m_form->DbGrid->column(1)->titleCaption(), QStringLiteral("K un"));
}

void TestColumns::longNamesFindTheirQueryField_data()
{
    QTest::addColumn<int>("backend");
    QTest::newRow("sqlite") << int(fixtures::Backend::Sqlite);
    QTest::newRow("postgres") << int(fixtures::Backend::Postgres);
    QTest::newRow("odbc") << int(fixtures::Backend::Odbc);
}

void TestColumns::longNamesFindTheirQueryField()
{
    QFETCH(int, backend);
    // Given a table whose long column names the dictionary stores cut to 30
    // characters: one alone with its beginning, two sharing it,
    const QString phone = QStringLiteral("numero_de_telephone_portable_du_client");   // 38
    const QString pressure = QStringLiteral("pression_atmospherique_moyenne_hpa");    // 34
    const QString north = QStringLiteral("temperature_moyenne_mensuelle_nord");
    const QString south = QStringLiteral("temperature_moyenne_mensuelle_sud");
    m_form.reset();
    m_dataRep.reset();
    m_db = std::make_unique<fixtures::TempDatabase>(fixtures::Backend(backend));
    TABULON_CREATE_DB(*m_db);
    exec("CREATE TABLE mesures (" + phone + " varchar(20), " + pressure + " double precision, " + north
         + " double precision, " + south + " double precision, lieu varchar(10))");
    exec("INSERT INTO mesures VALUES ('0601020304', 1013.25, 12.5, 14.25, 'Brest')");
    add({"mesures", phone.left(30), "C", "20", 0, "Portable", true, false, 1});
    add({"mesures", pressure.left(30), "N", "8", 1, "Pression", true, false, 2});
    add({"mesures", north.left(30), "N", "6", 2, "Nord", true, false, 3});
    add({"mesures", "lieu", "C", "10", 0, "Lieu", true, false, 4});
    m_dataRep = std::make_unique<data::TDataRep>(m_db->settings());
    m_dataRep->MSConnection->open();
    m_form = std::make_unique<TMainReportForm>(*m_dataRep);
    m_form->Fichier1 = QStringLiteral("mesures");
    m_form->Query->setSql({QStringLiteral("Select * from mesures")});
    // and a layout saved with the full name of the pressure column,
    m_form->FChamp = QStringList{pressure, phone.left(30)};
    m_form->FChampWidth = QStringList{"100", "0"};
    m_form->FChampPosition = QStringList{"0", "1"};
    QAbstractItemModel* model = m_form->DbGrid->model();
    withoutStretching();

    m_form->LoadColonnes();

    // the columns show the query's fields the cut names stand for, and the
    // saved choices, under either name, apply;
    const grid::DataGrid& g = *m_form->DbGrid;
    QCOMPARE(gridState(g), QStringLiteral("%1=100 %2=110 -%3=33 -lieu=55").arg(pressure, phone, north.left(30)));
    QVERIFY(model);
    m_form->DbGrid->setModel(model);
    const grid::GridColumn* phoneColumn = g.findColumn(phone);
    QVERIFY(phoneColumn && phoneColumn->modelColumn() >= 0);
    QCOMPARE(model->index(0, phoneColumn->modelColumn()).data().toString(), QStringLiteral("0601020304"));
    // the cut name that two fields begin with stands for neither;
    QCOMPARE(g.findColumn(north.left(30))->modelColumn(), -1);
    // the unique long field gets the format of its entry, the two others none.
    QCOMPARE(m_form->Query->fieldByName(pressure)->displayFormat(), QStringLiteral("### ##0.0"));
    QCOMPARE(m_form->Query->fieldByName(north)->displayFormat(), QString());
    QCOMPARE(m_form->Query->fieldByName(south)->displayFormat(), QString());
}

void TestColumns::longTableNameFindsItsEntries()
{
    // Given a table whose name is longer than the dictionary's 30 characters,
    // its entries stored under the cut name,
    const QString table = QStringLiteral("historique_des_commandes_annulees");   // 33
    m_form.reset();
    m_dataRep.reset();
    m_db = std::make_unique<fixtures::TempDatabase>(fixtures::Backend::Sqlite);
    TABULON_CREATE_DB(*m_db);
    exec("CREATE TABLE " + table + " (motif varchar(20), montant double precision)");
    exec("INSERT INTO " + table + " VALUES ('Rupture', 12.5)");
    add({table.left(30), "motif", "C", "20", 0, "Motif", true, false, 1});
    add({table.left(30), "montant", "N", "8", 2, "Montant", true, false, 2});
    m_dataRep = std::make_unique<data::TDataRep>(m_db->settings());
    m_dataRep->MSConnection->open();
    m_form = std::make_unique<TMainReportForm>(*m_dataRep);
    m_form->Fichier1 = table;
    m_form->Query->setSql({"Select * from " + table});
    withoutStretching();

    m_form->LoadColonnes();

    // the report named by its full name gets their columns and formats.
    QCOMPARE(m_form->DbGrid->columnCount(), 2);
    QCOMPARE(m_form->DbGrid->column(1)->titleCaption(), QStringLiteral("Montant"));
    QCOMPARE(m_form->Query->fieldByName("montant")->displayFormat(), QStringLiteral("### ##0.00"));
}

void TestColumns::displayFormats_data()
{
    QTest::addColumn<QString>("fichier2");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("currency");
    QTest::addColumn<QString>("values");

    QTest::newRow("float: picture with decimals") << "" << "C" << "### ##0.00" << false << "";
    QTest::newRow("float of a currency entry") << "" << "B" << "" << true << "";
    QTest::newRow("integer: no decimals, no currency") << "" << "A" << "### ###" << false << "";
    QTest::newRow("16-bit integer") << "" << "F" << "### ###" << false << "";
    QTest::newRow("boolean") << "" << "D" << "" << false << "X;";
    QTest::newRow("decimal gets nothing") << "" << "E" << "" << false << "";
    QTest::newRow("second-table entry") << "T2" << "L" << "### ##0.0" << false << "";
    QTest::newRow("second table absent: not consulted") << "" << "L" << "" << false << "";
}

void TestColumns::displayFormats()
{
    QFETCH(QString, fichier2);
    // The entries' types and flags decide nothing: the field's data type does.
    add({"T1", "A", "C", "10", 3, "A", true, true, 1});  // currency entry on an integer
    add({"T1", "B", "N", "10", 2, "B", true, true, 2});  // text field, currency entry
    add({"T1", "C", "N", "10", 2, "C", true, false, 3});
    add({"T1", "D", "L", "1", 0, "D", true, false, 4});
    add({"T1", "E", "N", "10", 2, "E", true, false, 5});
    add({"T1", "F", "N", "10", 2, "F", true, false, 6});
    add({"T2", "L", "N", "10", 1, "L", true, false, 1});
    add({"t1", "C", "N", "10", 5, "wrong case", true, true, 1});
    m_form->Fichier2 = fichier2;
    exec(QStringLiteral("CREATE VIEW V AS SELECT T1.*, T2.L FROM T1, T2"));
    m_form->Query->setSql({QStringLiteral("Select * from V")});

    m_form->LoadColonnes();

    QFETCH(QString, field);
    const db::Field* f = m_form->Query->fieldByName(field);
    QTEST(f->displayFormat(), "format");
    QFETCH(bool, currency);
    // The currency flag shows only on floating-point fields.
    if (f->type() == db::FieldType::Float)
        QCOMPARE(f->currency(), currency);
    else
        QVERIFY(!f->currency());
    QTEST(f->displayValues(), "values");
}

void TestColumns::faultyEntrySkipsRestOfRow()
{
    // Given an entry whose length is not a number, between two good ones
    add({"T1", "A", "C", "10", 0, "Ah", true, false, 1});
    add({"T1", "B", "N", "'douze'", 0, "Bé", true, false, 2});
    add({"T1", "C", "N", "4", 0, "Cé", true, false, 3});
    withoutStretching();

    m_form->LoadColonnes();

    // Then the faulty row keeps its column with what was set before the
    // fault, and the next row is handled in full
    grid::DataGrid& g = *m_form->DbGrid;
    QCOMPARE(g.columnCount(), 3);
    QCOMPARE(g.column(1)->fieldName(), QStringLiteral("B"));
    QCOMPARE(g.column(1)->titleCaption(), QString());
    QCOMPARE(g.column(1)->report().totalType, grid::TotalType::None);
    QCOMPARE(g.column(2)->titleCaption(), QStringLiteral("Cé"));
    QCOMPARE(g.column(2)->width(), 22);
    QCOMPARE(g.column(2)->report().totalMask, QStringLiteral("### ###"));
    QVERIFY(m_form->Query->isActive());
}

void TestColumns::queryErrorLeavesAtOnce()
{
    // Given a report data query that is not valid SQL
    add({"T1", "A", "C", "10", 0, "Ah", true, false, 1});
    m_form->Query->setSql({QStringLiteral("Select top 500 * "), QStringLiteral("From ")});

    // Then the database error reaches the caller
    QVERIFY_THROWS_EXCEPTION(db::DbError, m_form->LoadColonnes());

    // with the columns built so far, stretching still off, the dictionary
    // open and the default cursor
    QCOMPARE(m_form->DbGrid->columnCount(), 1);
    QVERIFY(!m_form->DbGrid->stretchMode());
    QVERIFY(m_form->MPD->isActive());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestColumns::endState_data()
{
    QTest::addColumn<QString>("fichier2");
    QTest::addColumn<bool>("filtered");

    QTest::newRow("no second table: still filtered") << "" << true;
    // The parameters window's "no second table" is one space: a pass that
    // finds nothing, then the whole dictionary.
    QTest::newRow("single-space second table") << " " << false;
    QTest::newRow("second table") << "T2" << false;
}

void TestColumns::endState()
{
    fourColumns();
    QFETCH(QString, fichier2);
    m_form->Fichier2 = fichier2;
    // An outer hourglass is not restored: the build ends on the arrow.
    QApplication::setOverrideCursor(Qt::IBeamCursor);

    m_form->LoadColonnes();

    QCOMPARE(m_form->DbGrid->columnCount(), 4);
    QVERIFY(m_form->Query->isActive());
    QVERIFY(!m_form->MPD->isActive());
    QTEST(m_form->MPD->filtered(), "filtered");
    QCOMPARE(m_form->MPD->indexFieldNames(), QStringLiteral("Field_name"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // Stretching is on again: the 716 px of the grid are shared out, each
    // column held at its maximum (three times its built width).
    QVERIFY(m_form->DbGrid->stretchMode());
    QCOMPARE(gridState(*m_form->DbGrid), QStringLiteral("A=165 B=330 C=66 D=33"));
}

void TestColumns::dictionaryReadForReportTablesOnly_data()
{
    QTest::addColumn<QString>("fichier1");
    QTest::addColumn<QString>("fichier2");
    QTest::addColumn<QList<int>>("readCounts");   // rows each opening of the dictionary read
    QTest::addColumn<QString>("columns");

    QTest::newRow("one table") << "T1" << "" << QList<int>{2} << "A=55 B=110";
    QTest::newRow("two tables") << "T1" << "T2" << QList<int>{2, 1, 3} << "A=55 B=110 K=55";
    // A quote in the name is a bound value's, not SQL's; the letter case counts.
    QTest::newRow("quote in the name") << "L'été" << "" << QList<int>{1} << "Q=55";
    QTest::newRow("other letter case") << "t1" << "" << QList<int>{0} << "";
}

void TestColumns::dictionaryReadForReportTablesOnly()
{
    // Given a dictionary mostly made of other tables' entries
    add({"T1", "A", "C", "10", 0, "A", true, false, 1});
    add({"T1", "B", "C", "20", 0, "B", true, false, 2});
    add({"T2", "K", "C", "10", 0, "K", true, false, 1});
    add({"L'été", "Q", "C", "10", 0, "Q", true, false, 1});
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499) "
                        "INSERT INTO ParaMPD (Nom_table, Field_name, Field_type, Field_len, Titre, Defaut) "
                        "SELECT 'Autre' || (i % 50), 'F' || i, 'C', 10, 'F', 1 FROM n"));
    QFETCH(QString, fichier1);
    QFETCH(QString, fichier2);
    m_form->Fichier1 = fichier1;
    m_form->Fichier2 = fichier2;
    withoutStretching();
    QList<int> readCounts;
    connect(m_form->MPD, &db::Dataset::opened, this, [&] {
        m_form->MPD->fetchRemaining();
        readCounts << m_form->MPD->recordCount();
    });
    m_form->Query->setSql({QStringLiteral("Select * from T1")});

    m_form->LoadColonnes();

    // Then the database selected the report's tables' entries, by a bound
    // condition on the table name
    QTEST(readCounts, "readCounts");
    QVERIFY(m_form->MPD->filterSQL().contains(QStringLiteral("Nom_Table = ?")));
    QVERIFY(!m_form->MPD->filterSQL().contains(fichier1));
    QTEST(gridState(*m_form->DbGrid), "columns");
}

void TestColumns::measuredCharacterWidth()
{
    // Without a fixed value the sample is measured in the window's font.
    TMainReportForm::setCharacterWidthOverride(0);
    const double expected =
        QFontMetricsF(m_form->font()).horizontalAdvance(QStringLiteral("Brovalinthe1234  XW")) / 20.0;
    QCOMPARE(m_form->CharacterWidth(), expected);
    QVERIFY(expected > 0);
}

QTEST_MAIN(TestColumns)
void TestColumns::chooserListsEveryTitle_data()
{
    QTest::addColumn<QStringList>("stored");      // FChamp; widths and places follow
    QTest::addColumn<QStringList>("ticked");      // entries ticked, in list order
    // Every column shown by default: no visibility change announces the last
    // column once its title is set.
    QTest::newRow("no stored choices") << QStringList{} << QStringList{"A titre", "B titre", "C titre", "D titre"};
    QTest::newRow("stored choices, moved") << QStringList{"D", "B"} << QStringList{"D titre", "B titre"};
}

void TestColumns::chooserListsEveryTitle()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, ticked);
    fourColumns();
    m_form->FChamp = stored;
    for (int i = 0; i < stored.size(); ++i) {
        m_form->FChampWidth << QStringLiteral("40");
        m_form->FChampPosition << QString::number(i);
    }

    m_form->LoadColonnes();

    // Every entry reads its column's title, in grid order, ticked when shown.
    const QListWidget* list = m_form->ColonneDialog->list();
    QCOMPARE(list->count(), m_form->DbGrid->columnCount());
    QStringList checked;
    for (int r = 0; r < list->count(); ++r) {
        const grid::GridColumn* c = m_form->DbGrid->column(r);
        QCOMPARE(list->item(r)->text(), c->titleCaption());
        QVERIFY(!list->item(r)->text().isEmpty());
        if (list->item(r)->checkState() == Qt::Checked)
            checked << list->item(r)->text();
    }
    QCOMPARE(checked, ticked);
}

#include "tst_columns.moc"
