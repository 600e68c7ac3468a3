// The data dictionary: its synchronisation with the database's column list
// and the dictionary window, on SQLite and PostgreSQL.
#include "app/MainForm.h"
#include "data/ConflictMessages.h"
#include "data/DataReport.h"
#include "data/TableList.h"
#include "db/Connection.h"
#include "db/Field.h"
#include "db/Table.h"
#include "dictionary/DictionaryTable.h"
#include "dictionary/MPDMaj.h"
#include "dictionary/Synchronisation.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"
#include "support/DbFixtures.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

using fixtures::Backend;
using Form = dictionary::TStruMajForm;
using State = db::Dataset::State;

namespace {

// One stored dictionary entry, read straight from the table.
struct Entry {
    // The text columns of ParaMPD as entries() reads them. sign holds Type_selection.
    QString table, field, type, description, titre, sign;
    // Field_len, Field_dec and Ordre, read with toInt, so a NULL column reads as 0.
    int len = 0, dec = 0, ordre = 0;
    // Currency and Defaut default to true, so an Entry that matched no row fails every check
    // expecting false. entry() returns exactly such an Entry when nothing matches.
    bool selection = false, visualisation = false, currency = true, defaut = true;
    // Set from isNull on Icone and Description, so a stored NULL can be told apart from a stored
    // empty string.
    bool iconeNull = false, descriptionNull = false;
};

// Adds a backend column with one row each for SQLite, PostgreSQL and ODBC. The data functions of
// tests that only vary by backend call it.
void addBackendRows()
{
    QTest::addColumn<int>("backend");
    QTest::newRow("sqlite") << int(Backend::Sqlite);
    QTest::newRow("postgres") << int(Backend::Postgres);
    QTest::newRow("odbc") << int(Backend::Odbc);
}

// Counts every widget in the application that has the dictionary window's object name, visible or
// hidden. A window that was closed but not destroyed therefore still counts.
int openDictionaryWindows()
{
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == u"StruMajForm")
            ++n;
    return n;
}

} // namespace

// Tests of the synchronisation and the window call START, which builds their own database, data
// module and dictionary window. init only creates the scripted dialogs, so tests of the plain
// naming functions need no database.
class TestDictionary : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void displayName_data();
    void displayName();
    void qualifies_data();
    void qualifies();

    void newEntryFromColumnType_data();
    void newEntryFromColumnType();
    void secondRunAddsNothing_data() { addBackendRows(); }
    void secondRunAddsNothing();
    void runOnlyAdds();
    void caseDifferenceAddsSecondEntry();
    void viewOnly_data();
    void viewOnly();
    void idColumnsGetNoTitleAndStayHidden_data() { addBackendRows(); }
    void idColumnsGetNoTitleAndStayHidden();
    void orderAndTitleWidth();
    void sameTableInTwoSchemas_data();
    void sameTableInTwoSchemas();
    void failureKeepsPostedEntries();
    void longNameCollisionIsReported_data() { addBackendRows(); }
    void longNameCollisionIsReported();
    void awkwardSchemas_data();
    void awkwardSchemas();
    void cleanRunSaysNothing();

    void windowDesign();
    void listAndGridOnShow();
    void tableChoice_data() { addBackendRows(); }
    void tableChoice();
    void runAfterChoosingEmptyTable();
    void longTableNameChoice_data() { addBackendRows(); }
    void longTableNameChoice();
    void clickOnHighlightedEntryAfterRun();
    void closeStoresPendingEdit_data();
    void closeStoresPendingEdit();
    void refusedPostKeepsWindowOpen();
    void entryChangedOnAnotherWorkstation_data();
    void entryChangedOnAnotherWorkstation();
    void pendingEditSurvivesReopening_data();
    void pendingEditSurvivesReopening();
    void rowKeys();
    void unnamedEntryIsRefused_data();
    void unnamedEntryIsRefused();
    void mainWindowOpensAndReleases();
    void destroyingWindowRunsNoHandler();

private:
    // The dialogs that collect errors, messages and questions and give scripted answers. cleanup
    // resets them last, after the window and the data module, which may still report through them
    // while they go.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<fixtures::TempDatabase> m_db;
    std::unique_ptr<data::TDataRep> m_dm;
    // The dictionary window under test. start builds it, and cleanup releases it first because it
    // uses m_dm.
    std::unique_ptr<Form> m_form;

    // A database with the stored tables and the statements of `setup`, an
    // open connection, TableList holding `tables`, and the dictionary window
    // created (not shown) with FormShow done.
    bool start(Backend backend, const QStringList& setup, const QStringList& tables);
    // Sets the view-only box on every call, Unchecked by default, then calls the run handler
    // directly with the button as sender, without a click.
    void run(Qt::CheckState viewOnly = Qt::Unchecked)
    {
        m_form->viewCheck->setCheckState(viewOnly);
        m_form->MajBaseClick(m_form->MajBase);
    }
    // Returns every ParaMPD row that matches the optional SQL condition, in ID order.
    QList<Entry> entries(const QString& where = {});
    // The number of rows that entries() returns for the same condition.
    int count(const QString& where = {}) { return int(entries(where).size()); }
    // Returns the first stored row whose table and field names equal the arguments exactly, case
    // included. When none does, it returns an Entry named "?" with default values.
    Entry entry(const QString& table, const QString& field);
    // Runs the statement beside the data module. On failure it prints the statement and the error
    // as a warning and returns false.
    bool exec(const QString& sql);
    // Field_name of the rows the window's grid shows, in order.
    QStringList shownFields();
    // Nom_table of the rows the window's dataset holds, in its order, so it reflects the current
    // filter and sort.
    QStringList shownTables();
};

// Ends the calling test when start fails. The do/while(0) wrapper makes the macro a single
// statement, so it also works after an if without braces.
#define START(backend, setup, tables)          \
    do {                                        \
        if (!start(backend, setup, tables))     \
            return;                             \
    } while (0)

bool TestDictionary::start(Backend backend, const QStringList& setup, const QStringList& tables)
{
    // Each call replaces the database with a new one for the chosen backend.
    m_db = std::make_unique<fixtures::TempDatabase>(backend);
    // Creates the stored tables together with the setup statements. A failure makes start return
    // false, which ends the test through START.
    if (!fixtures::createWith(*m_db, setup))
        return false;
    m_dm = std::make_unique<data::TDataRep>(m_db->settings());
    // The connection is opened before the window is built, because FormShow below reads the
    // dictionary through it.
    m_dm->MSConnection->open();
    // TableList receives the names exactly as given, including duplicates and their letter case.
    for (const QString& t : tables)
        m_dm->TableList->append(t);
    m_form = std::make_unique<Form>(*m_dm);
    // FormShow is called directly, with the form as sender, so the list and the grid are filled
    // without showing the window.
    m_form->FormShow(m_form.get());
    return true;
}

bool TestDictionary::exec(const QString& sql)
{
    const QString error = m_db->execAside(sql);
    if (!error.isEmpty())
        qWarning("%s : %s", qPrintable(sql), qPrintable(error));
    return error.isEmpty();
}

QList<Entry> TestDictionary::entries(const QString& where)
{
    // The query goes through the data module's connection, the same one the window writes through.
    QSqlQuery q(m_dm->MSConnection->database());
    // The order of the selected columns is the one the value(i) reads below depend on.
    const QString sql = "SELECT Nom_table, Field_name, Field_type, Description, Titre, Type_selection, "
                        "Field_len, Field_dec, Ordre, Selection, Visualisation, Currency, Defaut, Icone "
                        "FROM ParaMPD" + (where.isEmpty() ? QString() : " WHERE " + where) + " ORDER BY ID";
    // A failing query only warns, and the resulting empty list then fails the caller's checks.
    if (!q.exec(sql))
        qWarning("%s", qPrintable(sql));
    QList<Entry> list;
    while (q.next()) {
        Entry e;
        e.table = q.value(0).toString();
        e.field = q.value(1).toString();
        e.type = q.value(2).toString();
        e.description = q.value(3).toString();
        e.descriptionNull = q.value(3).isNull();
        e.titre = q.value(4).toString();
        e.sign = q.value(5).toString();
        e.len = q.value(6).toInt();
        e.dec = q.value(7).toInt();
        e.ordre = q.value(8).toInt();
        e.selection = q.value(9).toBool();
        e.visualisation = q.value(10).toBool();
        e.currency = q.value(11).toBool();
        e.defaut = q.value(12).toBool();
        e.iconeNull = q.value(13).isNull();
        list << e;
    }
    return list;
}

Entry TestDictionary::entry(const QString& table, const QString& field)
{
    // Reads every row on each call and returns the first exact match in ID order.
    const QList<Entry> all = entries();
    for (const Entry& e : all)
        if (e.table == table && e.field == field)
            return e;
    return Entry{QStringLiteral("?"), QStringLiteral("?")};
}

QStringList TestDictionary::shownFields()
{
    QStringList names;
    db::Table& mpd = *m_form->MPD;
    // The column index is looked up by name, and valueAt reads the dataset's rows as filtered and
    // ordered, which are the rows the grid shows.
    const int column = mpd.fieldByName("Field_name")->index();
    for (int row = 0; row < mpd.recordCount(); ++row)
        names << mpd.valueAt(row, column).toString();
    return names;
}

QStringList TestDictionary::shownTables()
{
    QStringList names;
    db::Table& mpd = *m_form->MPD;
    const int column = mpd.fieldByName("Nom_table")->index();
    for (int row = 0; row < mpd.recordCount(); ++row)
        names << mpd.valueAt(row, column).toString();
    return names;
}

void TestDictionary::init()
{
    // Only the dialogs are created here. Tests that need a database or the window call START.
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestDictionary::cleanup()
{
    // Released in dependency order: the window before the data module it uses, the data module
    // before its database, and the dialogs last.
    m_form.reset();
    m_dm.reset();
    m_db.reset();
    m_dialogs.reset();
}

// ---------------------------------------------------------------- names

void TestDictionary::displayName_data()
{
    // Underscores become spaces one for one, so nom__client keeps two spaces, and a lower-case
    // first letter is capitalised, as in date_naissance to Date naissance. An accented first
    // letter or a digit stays as it is, capitals stay capitals, and _code comes back unchanged,
    // leading underscore included.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("shown");
    QTest::newRow("underscore") << "date_naissance" << "Date naissance";
    QTest::newRow("double underscore kept") << "nom__client" << "Nom  client";
    QTest::newRow("upper case kept") << "ID_CLIENT" << "ID CLIENT";
    QTest::newRow("lower id") << "id_client" << "Id client";
    QTest::newRow("leading underscore") << "_code" << "_code";
    QTest::newRow("accented first letter") << QString::fromUtf8("état_civil") << QString::fromUtf8("état civil");
    QTest::newRow("digit first") << "1er_jour" << "1er jour";
    QTest::newRow("trailing underscore") << "nom_" << "Nom ";
    QTest::newRow("empty") << "" << "";
}

void TestDictionary::displayName()
{
    QFETCH(QString, column);
    QFETCH(QString, shown);
    QCOMPARE(dictionary::displayName(column), shown);
}

void TestDictionary::qualifies_data()
{
    // Without view only, a name qualifies when TableList holds it, ignoring case. With view only,
    // it qualifies when it contains "view" in any case, listed or not, so a listed Clients fails.
    // The dotless ı in vıew_x does not count as an i.
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("viewOnly");
    QTest::addColumn<bool>("expected");
    // TableList holds Clients and Review.
    QTest::newRow("listed, other case") << "CLIENTS" << false << true;
    QTest::newRow("not listed") << "Villes" << false << false;
    QTest::newRow("view only: Review") << "Review" << true << true;
    QTest::newRow("view only: v_clients") << "v_clients" << true << false;
    QTest::newRow("view only: unlisted view") << "MesVues_View" << true << true;
    QTest::newRow("view only: listed table") << "Clients" << true << false;
    QTest::newRow("view only: non-ASCII i") << QString::fromUtf8("vıew_x") << true << false;
}

void TestDictionary::qualifies()
{
    QFETCH(QString, table);
    QFETCH(bool, viewOnly);
    QFETCH(bool, expected);
    data::TableList tables;
    tables.append("Clients");
    tables.append("Review");
    QCOMPARE(dictionary::qualifies(table, viewOnly, tables), expected);
}

// ---------------------------------------------------------------- synchronisation

void TestDictionary::newEntryFromColumnType_data()
{
    // Integer-like and floating types give N with sign ">", character types C with "=", datetime
    // and timestamp give D with ">", booleans L with "=", and every other type X with an empty
    // sign.
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("declared");
    QTest::addColumn<int>("len");
    QTest::addColumn<int>("dec");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("sign");
    // Each case gives the declaration to use on SQLite and on PostgreSQL. The ODBC rows reuse the
    // PostgreSQL spelling.
    struct Case { const char* name; const char* sqlite; const char* postgres; int len; int dec; const char* code; const char* sign; };
    const Case cases[] = {
        {"int", "int", "integer", 0, 0, "N", ">"},
        {"varchar(40)", "varchar(40)", "varchar(40)", 40, 0, "C", "="},
        {"float", "float", "float", 0, 0, "N", ">"},
        {"decimal(10,2)", "decimal(10,2)", "decimal(10,2)", 0, 2, "X", ""},
        {"datetime", "datetime", "timestamp", 0, 0, "D", ">"},
        {"bit", "boolean", "boolean", 0, 0, "L", "="},
        {"smallint", "smallint", "smallint", 0, 0, "X", ""},
    };
    for (const Case& c : cases) {
        QTest::addRow("sqlite %s", c.name) << int(Backend::Sqlite) << c.sqlite << c.len << c.dec << c.code << c.sign;
        QTest::addRow("postgres %s", c.name) << int(Backend::Postgres) << c.postgres << c.len << c.dec << c.code << c.sign;
        QTest::addRow("odbc %s", c.name) << int(Backend::Odbc) << c.postgres << c.len << c.dec << c.code << c.sign;
    }
    // Unlimited texts: a type of their own, no length.
    QTest::newRow("sqlite text") << int(Backend::Sqlite) << "text" << 0 << 0 << "X" << "";
    // Unlimited text is expected as X with no length on every backend.
    QTest::newRow("postgres text") << int(Backend::Postgres) << "text" << 0 << 0 << "X" << "";
    QTest::newRow("odbc text") << int(Backend::Odbc) << "text" << 0 << 0 << "X" << "";

    // One declaration, written the same on both databases, gives one entry.
    struct Same { const char* declared; int len; int dec; const char* code; const char* sign; };
    // These declarations are spelled the same on all three backends, for example CHAR alone as C
    // with length 1, and NUMERIC(8,3) as X with 3 decimals and no length.
    const Same same[] = {
        {"TIMESTAMP", 0, 0, "D", ">"},
        {"timestamp without time zone", 0, 0, "D", ">"},
        {"CHARACTER VARYING(15)", 15, 0, "C", "="},
        {"VARCHAR", 0, 0, "C", "="},                  // no length given, none reported
        {"CHAR", 1, 0, "C", "="},                     // char alone is char(1)
        {"CHARACTER(3)", 3, 0, "C", "="},
        {"INTEGER", 0, 0, "N", ">"},
        {"DOUBLE PRECISION", 0, 0, "N", ">"},
        {"BOOLEAN", 0, 0, "L", "="},
        {"REAL", 0, 0, "X", ""},
        {"BIGINT", 0, 0, "X", ""},
        {"NUMERIC(8,3)", 0, 3, "X", ""},
        {"DATE", 0, 0, "X", ""},
        {"TIMESTAMP WITH TIME ZONE", 0, 0, "X", ""},
    };
    for (const Same& c : same) {
        QTest::addRow("sqlite same %s", c.declared) << int(Backend::Sqlite) << c.declared << c.len << c.dec << c.code << c.sign;
        QTest::addRow("postgres same %s", c.declared) << int(Backend::Postgres) << c.declared << c.len << c.dec << c.code << c.sign;
        QTest::addRow("odbc same %s", c.declared) << int(Backend::Odbc) << c.declared << c.len << c.dec << c.code << c.sign;
    }
}

void TestDictionary::newEntryFromColumnType()
{
    QFETCH(int, backend);
    QFETCH(QString, declared);
    QFETCH(int, len);
    QFETCH(int, dec);
    QFETCH(QString, code);
    QFETCH(QString, sign);
    // A single column named premier_champ in a quoted table "Typed", which TableList holds, so
    // exactly one entry can come of the run.
    START(Backend(backend), {"CREATE TABLE \"Typed\" (premier_champ " + declared + ")"}, {"Typed"});

    run();

    QCOMPARE(count(), 1);
    const Entry e = entry("Typed", "premier_champ");
    QCOMPARE(e.len, len);
    QCOMPARE(e.dec, dec);
    QCOMPARE(e.type, code);
    QCOMPARE(e.sign, sign);
    // Selection and Visualisation are set for every type code except X.
    QCOMPARE(e.selection, code != "X");
    QCOMPARE(e.visualisation, code != "X");
    QCOMPARE(e.currency, false);
    QCOMPARE(e.defaut, false);
    QVERIFY(e.iconeNull);
    // Both description and title go through displayName: premier_champ becomes Premier champ.
    QCOMPARE(e.description, QString("Premier champ"));
    QCOMPARE(e.titre, QString("Premier champ"));
    // The first column gets Ordre 3. Later tests show three per column position.
    QCOMPARE(e.ordre, 3);
}

void TestDictionary::secondRunAddsNothing()
{
    QFETCH(int, backend);
    // Names longer than the 30 characters the dictionary stores are stored
    // cut; the next run must still find them.
    const QString longTable = "clients_de_la_region_parisienne_x";   // 33 characters
    // The table name is cut to 30 characters and the column name is cut from 38 to 30.
    const QString longColumn = "numero_de_telephone_portable_du_client";  // 38 characters
    START(Backend(backend),
          QStringList({"CREATE TABLE \"Clients\" (Num int, Nom varchar(30), ID_Client int)",
                       "CREATE TABLE " + longTable + " (" + longColumn + " varchar(20), Ville varchar(30))"}),
          QStringList({"Clients", longTable}));

    run();
    QCOMPARE(count(), 5);
    // The 33-character table name is stored as its first 30 characters, and both of its columns
    // are found under that cut name.
    QCOMPARE(count("Nom_table = '" + longTable.left(30) + "'"), 2);
    // The cut column name finds the entry, which carries the varchar length, 20.
    QCOMPARE(entry(longTable.left(30), longColumn.left(30)).len, 20);

    // The second run must match the cut stored names against the full ones, otherwise it would add
    // both long entries again.
    run();
    QCOMPARE(count(), 5);
    QVERIFY(m_dialogs->errors.isEmpty());
    // The normal view again: ID entries hidden, first row current, no table choice.
    QCOMPARE(m_form->MPD->filterSQL(), dictionary::idHidingCondition());
    // Five entries are stored, and the ID-hiding condition leaves out ID_Client, so four rows are
    // shown.
    QCOMPARE(m_form->MPD->recordCount(), 4);
    QCOMPARE(m_form->MPD->recNo(), 0);
    QVERIFY(!m_form->MPD->filtered());
}

void TestDictionary::runOnlyAdds()
{
    START(Backend::Sqlite, {"CREATE TABLE Clients (Num int, Nom varchar(30), Ville varchar(30))"}, {"Clients"});
    run();
    // Given the user's own title on one entry, another entry deleted, and an
    // entry of a column that no longer exists,
    QVERIFY(exec("UPDATE ParaMPD SET Titre = 'Raison sociale', Field_type = 'X' WHERE Field_name = 'Nom'"));
    // Field_type was also changed to X, unlike the C that Nom's varchar gives, so a run that
    // rewrote the entry would show in the type check below.
    QVERIFY(exec("DELETE FROM ParaMPD WHERE Field_name = 'Ville'"));
    // Adds an entry for a column Clients does not have.
    QVERIFY(exec("INSERT INTO ParaMPD (Nom_table, Field_name, Titre) VALUES ('Clients', 'Ancien', 'Ancien')"));
    // when the run is made again,
    run();
    // the deleted entry is back with the values of a new entry, the others untouched.
    QCOMPARE(count(), 4);
    // Ville is the third column, so it comes back with a fresh title and Ordre 9. The total of
    // four includes the stale Ancien, which the run leaves in place.
    QCOMPARE(entry("Clients", "Ville").titre, QString("Ville"));
    QCOMPARE(entry("Clients", "Ville").ordre, 9);
    QCOMPARE(entry("Clients", "Nom").titre, QString("Raison sociale"));
    QCOMPARE(entry("Clients", "Nom").type, QString("X"));
    QCOMPARE(entry("Clients", "Ancien").titre, QString("Ancien"));
}

void TestDictionary::caseDifferenceAddsSecondEntry()
{
    // The stored entries differ from the real names only in case: 'clients' for the table and
    // 'VILLE' for the column.
    START(Backend::Sqlite,
          QStringList({"CREATE TABLE Clients (Nom varchar(30), Ville varchar(30))",
                       "INSERT INTO ParaMPD (Nom_table, Field_name) VALUES ('clients', 'Nom')",
                       "INSERT INTO ParaMPD (Nom_table, Field_name) VALUES ('Clients', 'VILLE')"}),
          {"Clients"});
    run();
    // The run matches names exactly, so each real column gets a second entry spelled as in the
    // database.
    QCOMPARE(count("Field_name = 'Nom'"), 2);
    QCOMPARE(count("upper(Field_name) = 'VILLE'"), 2);
}

void TestDictionary::viewOnly_data()
{
    // Unticked and grayed both follow TableList, including the view v_clients. Ticked takes names
    // containing "view" whatever the list says, so ClientsView and Review, but not v_clients.
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("expected");   // tables that get entries
    QTest::newRow("unticked: TableList") << int(Qt::Unchecked) << QStringList{"Clients", "Review", "v_clients"};
    QTest::newRow("grayed: as unticked") << int(Qt::PartiallyChecked) << QStringList{"Clients", "Review", "v_clients"};
    QTest::newRow("ticked: VIEW in the name") << int(Qt::Checked) << QStringList{"ClientsView", "Review"};
}

void TestDictionary::viewOnly()
{
    QFETCH(int, state);
    QFETCH(QStringList, expected);
    START(Backend::Sqlite,
          QStringList({"CREATE TABLE Clients (Nom varchar(30))", "CREATE TABLE Review (Note int)",
                       "CREATE VIEW v_clients AS SELECT Nom FROM Clients",
                       "CREATE VIEW ClientsView AS SELECT Nom AS Client FROM Clients"}),
          QStringList({"Clients", "Review", "v_clients"}));
    run(Qt::CheckState(state));
    // Collects the distinct tables of the stored entries and sorts them, so the order in which the
    // run added them does not matter.
    QStringList tables;
    for (const Entry& e : entries())
        if (!tables.contains(e.table))
            tables << e.table;
    tables.sort();
    QCOMPARE(tables, expected);
}

void TestDictionary::idColumnsGetNoTitleAndStayHidden()
{
    QFETCH(int, backend);
    // Four names begin with the letters id in different cases, next to Nom.
    START(Backend(backend),
          {"CREATE TABLE \"Clients\" (\"ID_CLIENT\" int, \"IdClient\" int, \"IDX\" int, id_ville int, "
           "\"Nom\" varchar(30))"},
          {"Clients"});
    run();
    // Every column gets an entry, hidden or not.
    QCOMPARE(count(), 5);
    const Entry upper = entry("Clients", "ID_CLIENT");
    // ID_CLIENT and IDX get an empty description and title. IdClient keeps its name unchanged, and
    // id_ville goes through displayName to Id ville.
    QVERIFY(upper.description.isEmpty());
    QVERIFY(upper.titre.isEmpty());
    QVERIFY(entry("Clients", "IDX").titre.isEmpty());
    QCOMPARE(entry("Clients", "IdClient").description, QString("IdClient"));
    QCOMPARE(entry("Clients", "IdClient").titre, QString("IdClient"));
    QCOMPARE(entry("Clients", "id_ville").titre, QString("Id ville"));
    // The normal view shows none of them, whatever their letter case.
    QCOMPARE(shownFields(), QStringList{"Nom"});
}

void TestDictionary::orderAndTitleWidth()
{
    QStringList columns;
    // Eleven int columns, c1 to c11, come before the long varchar column, which makes it the
    // twelfth.
    for (int i = 1; i <= 11; ++i)
        columns << QString("c%1 int").arg(i);
    columns << "nom_long_de_vingt_cinq_ca varchar(10)";   // 25 characters, the 12th column
    START(Backend::Sqlite, {"CREATE TABLE Large (" + columns.join(", ") + ")"}, {"Large"});
    run();
    QCOMPARE(entry("Large", "c1").ordre, 3);
    const Entry twelfth = entry("Large", "nom_long_de_vingt_cinq_ca");
    // Ordre is three times the column position: c1 gets 3 and the twelfth gets 36.
    QCOMPARE(twelfth.ordre, 36);
    QCOMPARE(twelfth.description, QString("Nom long de vingt cinq ca"));
    // The description keeps all 25 characters, while the title keeps only the first 20.
    QCOMPARE(twelfth.titre, QString("Nom long de vingt ci"));
}

void TestDictionary::sameTableInTwoSchemas_data()
{
    QTest::addColumn<int>("backend");
    QTest::newRow("postgres") << int(Backend::Postgres);
    QTest::newRow("odbc") << int(Backend::Odbc);
}

void TestDictionary::sameTableInTwoSchemas()
{
    QFETCH(int, backend);
    // The same table name exists in the default schema and in autre, and TableList holds clients
    // twice.
    START(Backend(backend),
          QStringList({"CREATE TABLE clients (nom varchar(30), ville varchar(30))", "CREATE SCHEMA autre",
                       "CREATE TABLE autre.clients (nom varchar(40), code int)"}),
          QStringList({"clients", "clients"}));
    run();
    // nom exists in both schemas and still gets one entry, ville and code one each. The duplicate
    // list entry adds nothing, and a second run keeps the total at three.
    QCOMPARE(count(), 3);
    QCOMPARE(count("Field_name = 'nom'"), 1);
    QCOMPARE(count("Field_name = 'code'"), 1);
    QCOMPARE(count("Field_name = 'ville'"), 1);
    run();
    QCOMPARE(count(), 3);
}

void TestDictionary::longNameCollisionIsReported()
{
    QFETCH(int, backend);
    // Given two columns whose names share their first 30 characters (the
    // dictionary's width),
    const QString nord = QStringLiteral("temperature_moyenne_mensuelle_nord");
    // nord has 34 characters and sud 33. Cut to 30, both give temperature_moyenne_mensuelle_.
    const QString sud = QStringLiteral("temperature_moyenne_mensuelle_sud");
    START(Backend(backend), {"CREATE TABLE mesures (" + nord + " int, " + sud + " int, lieu varchar(20))"},
          {"mesures"});
    // Two passes check that the collision is reported on every run, not only on the run that adds
    // entries.
    for (int pass = 1; pass <= 2; ++pass) {
        m_dialogs->messages.clear();
        run();
        // the first gets the entry, and every run names the second in one
        // French message, the full names spelled out.
        QCOMPARE(count(), 2);
        // The two entries are the cut name and lieu. The cut name belongs to nord, the first
        // column, with Ordre 3.
        QCOMPARE(entry("mesures", nord.left(30)).ordre, 3);
        QCOMPARE(m_dialogs->messages.size(), 1);
        const QString message = m_dialogs->messages.first();
        QVERIFY2(message.contains("mesures." + sud), qPrintable(message));
        QVERIFY2(!message.contains("mesures." + nord), qPrintable(message));
        // The same message also gives the run's count: two entries added on the first pass, none
        // on the second.
        QVERIFY2(message.contains(pass == 1 ? "2 entrées ajoutées" : "aucune entrée ajoutée"), qPrintable(message));
    }
}

void TestDictionary::awkwardSchemas_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("tables");   // TableList
    QTest::addColumn<bool>("viewOnly");
    QTest::addColumn<QStringList>("expected"); // "table.column type length", sorted
    QTest::addColumn<QStringList>("skipped");  // views named in the closing message

    // Names keep their spelling; the table list is searched ignoring case.
    const QStringList mixedCase = {
        QString::fromUtf8("CREATE TABLE \"Clients_Été\" (\"Nom_Client\" varchar(20), \"Année\" int, "
                          "\"CodePostal\" char(5))")};
    // Each expected line is table.column, type code and length, sorted, so char(5) shows as C 5
    // and int as N 0.
    const QStringList mixedCaseEntries = {QString::fromUtf8("Clients_Été.Année N 0"),
                                          QString::fromUtf8("Clients_Été.CodePostal C 5"),
                                          QString::fromUtf8("Clients_Été.Nom_Client C 20")};
    // One mixed-case row per backend. TableList holds CLIENTS_Été in other letter case, and the
    // entries keep the database's spelling.
    for (Backend b : fixtures::allBackends) {
        const QString name = fixtures::backendName(b);
        QTest::addRow("%s: mixed case and accents", qPrintable(name))
            << int(b) << mixedCase << QStringList({QString::fromUtf8("CLIENTS_Été")}) << false
            << mixedCaseEntries << QStringList();
    }

    // A view whose table was dropped. SQLite keeps it and cannot list its
    // columns; PostgreSQL drops it with its table.
    const QStringList brokenView = {"CREATE TABLE tmp_t (a int)", "CREATE TABLE garde (b varchar(3))",
                                    "CREATE VIEW ventes_view AS SELECT a FROM tmp_t",
                                    "CREATE VIEW garde_view AS SELECT b FROM garde",
                                    "DROP TABLE tmp_t CASCADE"};
    // The SQLite variant drops tmp_t without CASCADE, so ventes_view stays behind with nothing to
    // read from.
    const QStringList brokenViewSqlite = {"CREATE TABLE tmp_t (a int)", "CREATE TABLE garde (b varchar(3))",
                                          "CREATE VIEW ventes_view AS SELECT a FROM tmp_t",
                                          "CREATE VIEW garde_view AS SELECT b FROM garde", "DROP TABLE tmp_t"};
    // The TableList for the broken-view rows: the table garde and both views.
    const QStringList listed = {"garde", "garde_view", "ventes_view"};
    QTest::newRow("sqlite: broken view skipped and named, the rest synchronised")
        << int(Backend::Sqlite) << brokenViewSqlite << listed << false
        << QStringList({"garde.b C 3", "garde_view.b C 3"}) << QStringList({"ventes_view"});
    // With view only and an empty TableList, garde_view qualifies by its name and is read.
    // ventes_view qualifies too but cannot be read, so it is named in the message.
    QTest::newRow("sqlite: broken view, view only")
        << int(Backend::Sqlite) << brokenViewSqlite << QStringList() << true
        << QStringList({"garde_view.b C 3"}) << QStringList({"ventes_view"});
    // With only garde listed, ventes_view does not qualify, so it is neither read nor named and no
    // message appears.
    QTest::newRow("sqlite: broken view that would not qualify is not named")
        << int(Backend::Sqlite) << brokenViewSqlite << QStringList({"garde"}) << false
        << QStringList({"garde.b C 3"}) << QStringList();
    // c_view outlives garde being recreated without column c. Its columns cannot be listed, so it
    // is skipped and named.
    QTest::newRow("sqlite: view reading a dropped column")
        << int(Backend::Sqlite)
        << QStringList({"CREATE TABLE garde (b varchar(3), c int)", "CREATE VIEW c_view AS SELECT c FROM garde",
                        "DROP TABLE garde", "CREATE TABLE garde (b varchar(3))"})
        << QStringList({"garde", "c_view"}) << false << QStringList({"garde.b C 3"}) << QStringList({"c_view"});
    QTest::newRow("postgres: the view went with its table")
        << int(Backend::Postgres) << brokenView << listed << false
        << QStringList({"garde.b C 3", "garde_view.b C 3"}) << QStringList();
    QTest::newRow("odbc: the view went with its table")
        << int(Backend::Odbc) << brokenView << listed << false
        << QStringList({"garde.b C 3", "garde_view.b C 3"}) << QStringList();
}

void TestDictionary::awkwardSchemas()
{
    QFETCH(int, backend);
    QFETCH(QStringList, setup);
    QFETCH(QStringList, tables);
    QFETCH(bool, viewOnly);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, skipped);
    START(Backend(backend), setup, tables);

    for (int pass = 1; pass <= 2; ++pass) {
        m_dialogs->messages.clear();
        // The messages are cleared on each pass, so the checks only see the message of this run.
        run(viewOnly ? Qt::Checked : Qt::Unchecked);

        QStringList got;
        for (const Entry& e : entries())
            got << QStringLiteral("%1.%2 %3 %4").arg(e.table, e.field, e.type).arg(e.len);
        got.sort();
        QCOMPARE(got, expected);
        QVERIFY(m_dialogs->errors.isEmpty());
        // Only a run that left something out says so, every time.
        if (skipped.isEmpty()) {
            // With nothing skipped, the run must show no message at all.
            QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join('\n')));
            continue;
        }
        QCOMPARE(m_dialogs->messages.size(), 1);
        const QString message = m_dialogs->messages.first();
        // Each skipped view must appear on a line of its own: two spaces, a dash, a space, the
        // name and a newline.
        for (const QString& view : skipped)
            QVERIFY2(message.contains("  - " + view + "\n"), qPrintable(message));
        QVERIFY2(message.contains("vues ont été ignorées"), qPrintable(message));
        // On the first pass the text gives the number added. For example, two expected entries
        // give "2 entrée", which matches inside "2 entrées ajoutées". On the second pass the text
        // is "aucune entrée ajoutée".
        QVERIFY2(message.contains(pass == 1 ? QString("%1 entrée").arg(expected.size()) : "aucune entrée ajoutée"),
                 qPrintable(message));
    }
    // The window shows the normal view afterwards.
    QCOMPARE(m_form->MPD->filterSQL(), dictionary::idHidingCondition());
}

void TestDictionary::cleanRunSaysNothing()
{
    // Nothing is skipped and no names collide, so a run that adds two entries shows no message.
    START(Backend::Sqlite, {"CREATE TABLE Clients (nom varchar(30), ville varchar(30))"}, {"Clients"});
    run();
    QCOMPARE(count(), 2);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestDictionary::failureKeepsPostedEntries()
{
    // Given a database that refuses the entries of one table,
    START(Backend::Sqlite,
          QStringList({"CREATE TABLE Alpha (a1 int, a2 int)", "CREATE TABLE Zeta (z1 int, z2 int)",
                       "CREATE TRIGGER refus BEFORE INSERT ON ParaMPD WHEN NEW.Field_name = 'z2' "
                       "BEGIN SELECT RAISE(ABORT, 'insertion refusée'); END"}),
          QStringList({"Alpha", "Zeta"}));
    // when the run is started by the button,
    m_form->MajBase->click();
    // the error is reported, the entries stored before it stay, and the
    // window holds no half-built entry: it can still be closed.
    QCOMPARE(m_dialogs->errors.size(), 1);
    // The single error carries the trigger's text.
    QVERIFY2(m_dialogs->errors.first().contains("insertion refusée"), qPrintable(m_dialogs->errors.first()));
    // Columns come by ordinal position: every first column was stored before z2.
    QCOMPARE(count("Field_name = 'z2'"), 0);
    // a1 and z1, the first columns of both tables, were stored before the run reached z2.
    QCOMPARE(count("Field_name IN ('a1', 'z1')"), 2);
    QCOMPARE(m_form->MPD->state(), State::Browse);
    // Every entry stays in sight, as stored, until a run ends normally.
    QCOMPARE(m_form->MPD->filterSQL(), QString());
    // The unfiltered dataset shows two rows.
    QCOMPARE(m_form->MPD->recordCount(), 2);
    // Showing and then closing succeeds with no new error, since no refused entry is left pending
    // to post.
    m_form->show();
    m_form->close();
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_dialogs->errors.size(), 1);

    // Once the database accepts them, the next run completes the dictionary.
    QVERIFY(exec("DROP TRIGGER refus"));
    run();
    QCOMPARE(count(), 4);
    QCOMPARE(m_form->MPD->filterSQL(), dictionary::idHidingCondition());
}

// ---------------------------------------------------------------- window

void TestDictionary::windowDesign()
{
    // Empty setup and empty TableList, since only the window's design is checked.
    START(Backend::Sqlite, {}, {});
    Form& f = *m_form;
    QCOMPARE(f.objectName(), QString("StruMajForm"));
    QVERIFY(f.windowTitle().isEmpty());
    QCOMPARE(f.size(), QSize(999, 683));
    QCOMPARE(f.font().family(), QString("Tahoma"));
    QCOMPARE(f.font().pointSize(), 8);
    QCOMPARE(f.Quitter->toolTip(), QString("Quitter"));
    QVERIFY(f.Quitter->text().isEmpty() && !f.Quitter->icon().isNull());
    QCOMPARE(f.MajBase->text(), QString("Mise à jour base"));
    QCOMPARE(f.viewCheck->text(), QString("View only"));
    // Right-to-left layout places the box after its text.
    QCOMPARE(f.viewCheck->layoutDirection(), Qt::RightToLeft);
    // A click goes unticked -> grayed -> ticked -> unticked.
    QVERIFY(f.viewCheck->isTristate());
    // Three clicks starting from Unchecked must visit each state once and end where they began.
    QList<Qt::CheckState> states;
    for (int i = 0; i < 3; ++i) {
        f.viewCheck->click();
        states << f.viewCheck->checkState();
    }
    QCOMPARE(states, (QList<Qt::CheckState>{Qt::PartiallyChecked, Qt::Checked, Qt::Unchecked}));

    grid::DataGrid& g = *f.GridMPD;
    // Thirteen columns in field order. A limit of -1 means none, as the negative-limit checks
    // after showing skip it.
    QCOMPARE(g.columnCount(), 13);
    struct Col { const char* field; const char* title; int min; int max; bool check; };
    const Col expected[] = {
        {"Nom_table", "Fichier", -1, -1, false}, {"Ordre", "Ordre", 10, 40, false},
        {"Field_name", "Champ", -1, -1, false}, {"Description", "Description", -1, -1, false},
        {"Titre", "Titre impression", -1, -1, false}, {"Icone", "Icone", -1, -1, false},
        {"Field_type", "Type", 25, 70, false}, {"Field_len", "Long.", 25, 70, false},
        {"Field_dec", "Dec.", 25, 70, false}, {"Selection", "Sel", 25, 70, true},
        {"Visualisation", "Visu", 25, 70, true}, {"Currency", "€", 25, 70, true},
        {"Defaut", "Defaut", 25, 70, true}};
    for (int i = 0; i < 13; ++i) {
        const grid::GridColumn* c = g.column(i);
        QCOMPARE(c->fieldName(), QString(expected[i].field));
        QCOMPARE(c->titleCaption(), QString::fromUtf8(expected[i].title));
        QCOMPARE(c->widthMin(), expected[i].min);
        QCOMPARE(c->widthMax(), expected[i].max);
        QCOMPARE(c->checkBox(), expected[i].check);
        QVERIFY(c->modelColumn() >= 0);
    }
    QVERIFY(g.stretchMode());
    QVERIFY(g.options().testFlag(grid::GridOption::Editing));
    QVERIFY(g.options().testFlag(grid::GridOption::RowStripes));
    QCOMPARE(g.stripeColor(), QColor(228, 236, 250));
    QVERIFY(g.titleFont().bold());

    // Stretched over the grid's width, within the limits.
    f.show();
    // The column widths and panel geometry below only hold once the window has been laid out and
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.size(), QSize(999, 683));
    QCOMPARE(f.PanelDroit->width(), 150);
    // The right panel is 150 wide and flush with the window's right edge.
    QCOMPARE(f.PanelDroit->x() + 150, 999);
    QCOMPARE(f.Quitter->height(), 36);
    QCOMPARE(f.MajBase->height(), 41);
    // MajBase's bottom edge is the panel's last pixel row.
    QCOMPARE(f.MajBase->geometry().bottom(), f.PanelDroit->height() - 1);
    QVERIFY(f.Quitter->y() < f.ListeFichier->y());
    QVERIFY(f.ListeFichier->y() < f.viewCheck->y());
    QVERIFY(f.viewCheck->y() < f.MajBase->y());
    // Each column must stay within its limits, and the sum of the widths must be within 13 pixels
    // of the stretch width, one per column.
    int total = 0;
    for (int i = 0; i < 13; ++i) {
        const grid::GridColumn* c = g.column(i);
        QVERIFY(c->widthMin() < 0 || c->width() >= c->widthMin());
        QVERIFY(c->widthMax() < 0 || c->width() <= c->widthMax());
        total += c->width();
    }
    QVERIFY2(qAbs(total - g.stretchWidth()) <= 13, qPrintable(QString("%1 / %2").arg(total).arg(g.stretchWidth())));
    // Description is given more width than Champ.
    QVERIFY(g.column(3)->width() > g.column(2)->width());
}

void TestDictionary::listAndGridOnShow()
{
    START(Backend::Sqlite,
          QStringList({"CREATE TABLE Clients (Nom varchar(30), ID_Client int)", "CREATE TABLE Villes (Ville varchar(30))",
                       "INSERT INTO ParaMPD (Nom_table, Field_name, Ordre) VALUES ('Villes', 'Ville', 3)",
                       "INSERT INTO ParaMPD (Nom_table, Field_name, Ordre) VALUES ('Clients', 'Nom', 3)",
                       "INSERT INTO ParaMPD (Nom_table, Field_name, Ordre) VALUES ('Clients', 'iD_Client', 6)"}),
          QStringList({"Villes", "MPDTemp", "mpdArchive", "Clients", "Villes"}));
    // TableList as it was at showing; later changes do not reach the list.
    m_dm->TableList->append("Autre");
    // Autre was appended after FormShow, so it must be missing from the list.
    QStringList items;
    for (int i = 0; i < m_form->ListeFichier->count(); ++i)
        items << m_form->ListeFichier->item(i)->text();
    // TOUS heads the list. MPDTemp is left out, while mpdArchive and the second Villes stay.
    QCOMPARE(items, (QStringList{"TOUS", "Villes", "mpdArchive", "Clients", "Villes"}));
    // Nothing is chosen after showing.
    QCOMPARE(m_form->ListeFichier->currentRow(), -1);
    QVERIFY(m_form->MPD->isActive());
    // iD_Client is hidden despite its odd case. The two remaining rows come in the database's
    // order, with the Fichier column visible.
    QCOMPARE(shownTables(), (QStringList{"Villes", "Clients"}));   // as the database returns them
    QVERIFY(m_form->GridMPD->column(0)->isVisible());
    QCOMPARE(m_form->GridMPD->view()->model()->rowCount(), 2);
}

void TestDictionary::tableChoice()
{
    QFETCH(int, backend);
    // The entries include an Id row and a 'clients' row spelled in lower case, besides Clients and
    // Villes.
    START(Backend(backend),
          QStringList({"INSERT INTO ParaMPD (Nom_table, Field_name, Ordre) VALUES ('Villes', 'Pays', 6)",
                       "INSERT INTO ParaMPD (Nom_table, Field_name, Ordre) VALUES ('Clients', 'Nom', 6)",
                       "INSERT INTO ParaMPD (Nom_table, Field_name, Ordre) VALUES ('Villes', 'Ville', 3)",
                       "INSERT INTO ParaMPD (Nom_table, Field_name, Ordre) VALUES ('Clients', 'Id', 3)",
                       "INSERT INTO ParaMPD (Nom_table, Field_name, Ordre) VALUES ('clients', 'Code', 3)",
                       "INSERT INTO ParaMPD (Nom_table, Field_name, Ordre) VALUES ('Clients', 'Num', 3)"}),
          QStringList({"Clients", "Villes"}));
    Form& f = *m_form;

    f.ListeFichier->setCurrentRow(1);   // Clients, as a click or the keyboard chooses it
    QCOMPARE(f.chosenTable(), QString("Clients"));
    // The Fichier column is hidden while a single table is chosen.
    QVERIFY(!f.GridMPD->column(0)->isVisible());
    QCOMPARE(shownFields(), (QStringList{"Num", "Nom"}));   // exact table name, by Ordre, no ID
    // A choice makes the first shown row current.
    QCOMPARE(f.MPD->recNo(), 0);

    f.ListeFichier->setCurrentRow(0);   // TOUS
    // Choosing TOUS shows every table again, with Fichier visible.
    QVERIFY(f.GridMPD->column(0)->isVisible());
    // Table names ordered without regard to case first, then by Ordre.
    QCOMPARE(shownTables(), (QStringList{"Clients", "Clients", "clients", "Villes", "Villes"}));
    // The Villes rows follow their Ordre values, Ville 3 then Pays 6.
    QCOMPARE(shownFields(), (QStringList{"Num", "Nom", "Code", "Ville", "Pays"}));
    QCOMPARE(f.GridMPD->view()->model()->rowCount(), 5);

    // A click on a title orders the rows by that column.
    emit f.GridMPD->titleClicked(2);
    // Column 2 is Champ, so the rows sort by Field_name alone.
    QCOMPARE(shownFields(), (QStringList{"Code", "Nom", "Num", "Pays", "Ville"}));
}

void TestDictionary::longTableNameChoice()
{
    QFETCH(int, backend);
    // A table whose name is longer than the dictionary's column has its
    // entries stored under the cut name; choosing it by its full name shows them.
    const QString name = QStringLiteral("historique_des_commandes_annulees");   // 33 characters
    // The 33-character name goes into TableList in full.
    START(Backend(backend), {"CREATE TABLE " + name + " (motif varchar(40), montant int)"}, {name});
    run();
    QCOMPARE(count("Nom_table = '" + name.left(30) + "'"), 2);
    // Row 1 is the only table after TOUS, chosen by its full name.
    m_form->ListeFichier->setCurrentRow(1);
    QCOMPARE(shownFields(), (QStringList{"motif", "montant"}));
}

void TestDictionary::clickOnHighlightedEntryAfterRun()
{
    START(Backend::Sqlite,
          QStringList({"CREATE TABLE Clients (nom varchar(30))", "CREATE TABLE Villes (ville varchar(30))"}),
          QStringList({"Clients", "Villes"}));
    Form& f = *m_form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QListWidget& list = *f.ListeFichier;
    // Clicks through the viewport at the item's centre, as a user does. setCurrentRow on the row
    // that is already current would emit no change.
    auto click = [&](int row) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
    };
    // Row 0 is TOUS, row 1 is Clients and row 2 is Villes.
    click(2);   // Villes
    QCOMPARE(f.chosenTable(), QString("Villes"));
    // A run shows every table's entries; the list keeps its highlight.
    run();
    // A run drops the choice, so every table's entries are shown, while the list keeps row 2
    // highlighted.
    QCOMPARE(f.chosenTable(), QString());
    QStringList all = shownFields();
    all.sort();
    QCOMPARE(all, (QStringList{"nom", "ville"}));
    QCOMPARE(list.currentRow(), 2);
    // A click on the highlighted entry applies it again,
    click(2);
    // Clicking the highlighted Villes again reapplies the choice.
    QCOMPARE(f.chosenTable(), QString("Villes"));
    QCOMPARE(shownFields(), QStringList{"ville"});
    // and once applied, a further click on it changes nothing.
    f.MPD->last();
    // The dataset is moved to its last row, so a reapplied choice, which would make the first row
    // current, would show.
    const int row = f.MPD->recNo();
    click(2);
    QCOMPARE(f.MPD->recNo(), row);
}

void TestDictionary::runAfterChoosingEmptyTable()
{
    START(Backend::Sqlite,
          QStringList({"CREATE TABLE Clients (Nom varchar(30))", "CREATE TABLE Villes (Ville varchar(30))",
                       "INSERT INTO ParaMPD (Nom_table, Field_name, Ordre) VALUES ('Clients', 'Nom', 3)"}),
          QStringList({"Clients", "Villes"}));
    Form& f = *m_form;
    // Villes has no entries yet, so the dataset is empty and the Fichier column is hidden.
    f.ListeFichier->setCurrentRow(2);   // Villes: no entries yet
    QCOMPARE(f.MPD->recordCount(), 0);
    QVERIFY(!f.GridMPD->column(0)->isVisible());

    run();
    // Every table's entries are shown; the list and the columns stay as they were.
    QCOMPARE(f.MPD->recordCount(), 2);
    QCOMPARE(f.ListeFichier->currentRow(), 2);
    QVERIFY(!f.GridMPD->column(0)->isVisible());
    QCOMPARE(f.GridMPD->view()->model()->rowCount(), 2);
}

void TestDictionary::closeStoresPendingEdit_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<bool>("cellEditorOpen");   // typed in the cell, not yet committed
    QTest::addColumn<bool>("byQuitter");
    // Covers a row edited through the dataset and a cell editor with uncommitted text, closed by
    // the close box or by Quitter.
    QTest::newRow("sqlite, row edited, close box") << int(Backend::Sqlite) << false << false;
    QTest::newRow("sqlite, cell editor open, Quitter") << int(Backend::Sqlite) << true << true;
    QTest::newRow("postgres, cell editor open, close box") << int(Backend::Postgres) << true << false;
    QTest::newRow("odbc, cell editor open, Quitter") << int(Backend::Odbc) << true << true;
}

void TestDictionary::closeStoresPendingEdit()
{
    QFETCH(int, backend);
    QFETCH(bool, cellEditorOpen);
    QFETCH(bool, byQuitter);
    START(Backend(backend), {"INSERT INTO ParaMPD (Nom_table, Field_name, Titre) VALUES ('Clients', 'Nom', 'Nom')"},
          {"Clients"});
    Form& f = *m_form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    if (cellEditorOpen) {
        QTableView* view = f.GridMPD->view();
        // Column 4 of the grid model is Titre impression.
        const QModelIndex cell = view->model()->index(0, 4);   // Titre impression
        view->setCurrentIndex(cell);
        // Opens the cell editor and changes its text without committing it, so only the close can
        // carry the text to the dataset.
        view->edit(cell);
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText("Client");
    } else {
        // Writing the field directly puts the dataset in Edit without any cell editor.
        f.MPD->fieldByName("Titre")->setAsString("Client");
        QCOMPARE(f.MPD->state(), State::Edit);
    }
    if (byQuitter)
        f.Quitter->click();
    else
        f.close();
    QVERIFY(!f.isVisible());
    QVERIFY(m_dialogs->errors.isEmpty());
    // The close posted the pending title before the window hid.
    QCOMPARE(entry("Clients", "Nom").titre, QString("Client"));
}

void TestDictionary::refusedPostKeepsWindowOpen()
{
    START(Backend::Sqlite,
          QStringList({"INSERT INTO ParaMPD (Nom_table, Field_name, Titre) VALUES ('Clients', 'Nom', 'Nom')",
                       "CREATE TRIGGER refus BEFORE UPDATE ON ParaMPD WHEN NEW.Titre = 'refus' "
                       "BEGIN SELECT RAISE(ABORT, 'titre refusé'); END"}),
          {"Clients"});
    Form& f = *m_form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.MPD->fieldByName("Titre")->setAsString("refus");
    // The close tries to post, and the trigger refuses it. The window stays visible, the error is
    // reported once and the edit remains pending with its value.
    f.close();
    QVERIFY(f.isVisible());
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY(m_dialogs->errors.first().contains("titre refusé"));
    QCOMPARE(f.MPD->state(), State::Edit);
    QCOMPARE(f.MPD->fieldByName("Titre")->asString(), QString("refus"));

    // Corrected, the edit is stored and the window closes.
    f.MPD->fieldByName("Titre")->setAsString("Client");
    f.close();
    QVERIFY(!f.isVisible());
    QCOMPARE(entry("Clients", "Nom").titre, QString("Client"));
}

void TestDictionary::entryChangedOnAnotherWorkstation_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("elsewhere");   // what the other workstation changed meanwhile
    QTest::addColumn<bool>("conflict");
    for (Backend b : fixtures::allBackends) {
        const QString name = fixtures::backendName(b);
        // For each backend there are two rows: a change to another column of the same entry, which
        // must not conflict, and a change to Titre, the column being edited, which must.
        QTest::newRow(qPrintable(name + ", another column")) << int(b) << "Description = 'autre'" << false;
        QTest::newRow(qPrintable(name + ", the same column")) << int(b) << "Titre = 'Autre poste'" << true;
    }
}

void TestDictionary::entryChangedOnAnotherWorkstation()
{
    QFETCH(int, backend);
    QFETCH(QString, elsewhere);
    QFETCH(bool, conflict);
    START(Backend(backend), {"INSERT INTO ParaMPD (Nom_table, Field_name, Titre) VALUES ('Clients', 'Nom', 'Nom')"},
          {"Clients"});
    Form& f = *m_form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.MPD->fieldByName("Titre")->setAsString("Client");
    // The change is made beside the window's dataset, between the edit and its post. The UPDATE
    // has no WHERE because the table holds the one entry.
    QCOMPARE(m_db->execAside("UPDATE ParaMPD SET " + elsewhere), QString());
    f.close();
    if (!conflict) {
        QVERIFY(!f.isVisible());
        QVERIFY(m_dialogs->errors.isEmpty());
        QCOMPARE(entry("Clients", "Nom").titre, QString("Client"));
        return;
    }
    // Refused with the entry named; the edit stays pending, nothing written.
    QVERIFY(f.isVisible());
    // The error is exactly the text entryConflictMessage builds for Clients.Nom.
    QCOMPARE(m_dialogs->errors, QStringList{data::entryConflictMessage("Clients", "Nom")});
    QCOMPARE(f.MPD->state(), State::Edit);
    QCOMPARE(f.MPD->fieldByName("Titre")->asString(), QString("Client"));
    // The other workstation's title stays in the database.
    QCOMPARE(entry("Clients", "Nom").titre, QString("Autre poste"));
    // Cancelled, the window closes.
    f.MPD->cancel();
    f.close();
    QVERIFY(!f.isVisible());
    QCOMPARE(entry("Clients", "Nom").titre, QString("Autre poste"));
}

void TestDictionary::pendingEditSurvivesReopening_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("synchronisation") << "run";
    QTest::newRow("table choice") << "choice";
}

void TestDictionary::pendingEditSurvivesReopening()
{
    QFETCH(QString, action);
    START(Backend::Sqlite,
          QStringList({"CREATE TABLE Clients (Nom varchar(30))",
                       "INSERT INTO ParaMPD (Nom_table, Field_name, Titre) VALUES ('Clients', 'Nom', 'Nom')"}),
          {"Clients"});
    // Given an edit still pending in the grid,
    m_form->MPD->fieldByName("Titre")->setAsString("Client");
    // when the dictionary is reopened by a run or a choice in the list,
    if (action == "run")
        run();
    else
        m_form->ListeFichier->setCurrentRow(1);
    // the edit is stored, not dropped with the rows.
    QVERIFY(m_dialogs->errors.isEmpty());
    // In the choice case, row 1 of the list is Clients. Either way the pending title reached the
    // database.
    QCOMPARE(entry("Clients", "Nom").titre, QString("Client"));
    // A single entry: the run matched the existing Nom entry and added nothing.
    QCOMPARE(count(), 1);
}

void TestDictionary::rowKeys()
{
    START(Backend::Sqlite,
          QStringList({"INSERT INTO ParaMPD (Nom_table, Field_name, Titre) VALUES ('Clients', 'Nom', 'Nom')",
                       "INSERT INTO ParaMPD (Nom_table, Field_name, Titre) VALUES ('Clients', 'Ville', 'Ville')"}),
          {"Clients"});
    Form& f = *m_form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTableView* view = f.GridMPD->view();

    // Deleting asks first; No keeps the row.
    m_dialogs->confirmAnswer = false;
    // Ctrl+Delete deletes the current row, the first one, but only after the scripted question,
    // which here answers no.
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(m_dialogs->questions, QStringList{"Supprimer l'enregistrement ?"});
    QCOMPARE(count(), 2);
    m_dialogs->confirmAnswer = true;
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(count(), 1);

    // Insert starts a row without default values; what is typed is stored.
    QTest::keyClick(view, Qt::Key_Insert);
    QCOMPARE(f.MPD->state(), State::Insert);
    // A NULL Field_type shows that the grid's Insert fills no defaults.
    QVERIFY(f.MPD->fieldByName("Field_type")->isNull());
    f.MPD->fieldByName("Nom_table")->setAsString("Villes");
    f.MPD->fieldByName("Field_name")->setAsString("Pays");
    // Closing posts the typed row.
    f.close();
    QCOMPARE(count(), 2);
    const Entry typed = entry("Villes", "Pays");
    // Description and Icone are stored as NULL, not as empty strings.
    QVERIFY(typed.descriptionNull);
    QVERIFY(typed.iconeNull);
    QVERIFY(m_dialogs->errors.isEmpty());
}

void TestDictionary::unnamedEntryIsRefused_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("table");   // typed in the Fichier column
    QTest::addColumn<QString>("field");   // typed in the Champ column
    QTest::addColumn<bool>("byClosing");  // else by leaving the row
    QTest::addColumn<bool>("thenDrop");   // the user then deletes the row, else completes it
    QTest::newRow("sqlite, no field name, leaving the row") << int(Backend::Sqlite) << "Villes" << "" << false << false;
    QTest::newRow("sqlite, no table name, closing") << int(Backend::Sqlite) << "" << "Pays" << true << false;
    QTest::newRow("sqlite, field name of spaces, closing") << int(Backend::Sqlite) << "Villes" << "   " << true << false;
    QTest::newRow("sqlite, no field name, dropped") << int(Backend::Sqlite) << "Villes" << "" << false << true;
    QTest::newRow("postgres, no field name, closing") << int(Backend::Postgres) << "Villes" << "" << true << false;
    QTest::newRow("postgres, no table name, leaving the row") << int(Backend::Postgres) << "" << "Pays" << false << false;
    QTest::newRow("odbc, no field name, closing") << int(Backend::Odbc) << "Villes" << "" << true << false;
}

void TestDictionary::unnamedEntryIsRefused()
{
    QFETCH(int, backend);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(bool, byClosing);
    QFETCH(bool, thenDrop);
    START(Backend(backend), {"INSERT INTO ParaMPD (Nom_table, Field_name, Titre) VALUES ('Clients', 'Nom', 'Nom')"},
          {"Clients"});
    Form& f = *m_form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTableView* view = f.GridMPD->view();
    // Starts on Titre impression of the first row, so Insert has a current cell.
    view->setCurrentIndex(view->model()->index(0, 4));
    // Types `text` in a cell of the current row as the user does: F2, the
    // text, Return.
    auto typeIn = [&](int column, const QString& text) {
        // Moves to the column in the current row. F2 opens an editor that takes focus, selectAll
        // makes the typed text replace the old value, and Return commits it to the dataset.
        view->setCurrentIndex(view->model()->index(view->currentIndex().row(), column));
        QTest::keyClick(view, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // A QVERIFY failure here returns from the lambda only.
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    };

    // Given a row added with Insert and typed in without one of its names,
    QTest::keyClick(view, Qt::Key_Insert);
    QCOMPARE(f.MPD->state(), State::Insert);
    typeIn(4, "Sans nom");            // Titre impression
    if (!table.isEmpty())
        typeIn(0, table);             // Fichier
    if (!field.isEmpty())
        typeIn(2, field);             // Champ
    // Committing cells does not post the row, so the dataset stays in Insert.
    QCOMPARE(f.MPD->state(), State::Insert);

    // when the user leaves the row or closes the window,
    if (byClosing)
        f.close();
    else
        QTest::keyClick(view, Qt::Key_Down);

    // the entry is refused with a French message that says what to do, it
    // stays pending with what was typed, and the window stays open.
    QCOMPARE(m_dialogs->errors, QStringList{dictionary::DictionaryTable::unnamedEntryMessage()});
    // Nothing was written for the refused row.
    QCOMPARE(count(), 1);
    QCOMPARE(f.MPD->state(), State::Insert);
    QCOMPARE(f.MPD->fieldByName("Titre")->asString(), QString("Sans nom"));
    // QTRY_COMPARE below polls the event loop, so it also sees a cursor that returns to the row
    // only after the key event has been handled.
    QVERIFY(f.isVisible());
    // The grid's cursor stays on (or comes back to) that row.
    QTRY_COMPARE(view->currentIndex().row(), f.MPD->recNo());

    if (thenDrop) {
        // Deleted, it goes and the window closes.
        QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
        // Deleting the inserting row discards it, and the table returns to Browse with nothing
        // written.
        QCOMPARE(f.MPD->state(), State::Browse);
        f.close();
        QVERIFY(!f.isVisible());
        // The close after the drop reports nothing new.
        QCOMPARE(m_dialogs->errors.size(), 1);
        QCOMPARE(count(), 1);
        return;
    }
    // Completed, it is stored when the window closes.
    if (table.isEmpty())
        typeIn(0, "Villes");
    else
        typeIn(2, "Pays");
    // Once the missing name is typed, the close posts the entry with no new error.
    f.close();
    QVERIFY(!f.isVisible());
    QCOMPARE(m_dialogs->errors.size(), 1);
    QCOMPARE(count(), 2);
    QCOMPARE(entry("Villes", "Pays").titre, QString("Sans nom"));
}

void TestDictionary::mainWindowOpensAndReleases()
{
    START(Backend::Sqlite, {"CREATE TABLE Clients (Nom varchar(30))"}, {"Clients"});
    // The test's own window is released first, so the count afterwards only concerns windows the
    // main window opened.
    m_form.reset();
    app::TmainForm main(*m_dm);
    QStringList seen;
    // Stands in for running each dialog modally. It records the dialog's name, shows it so that
    // FormShow runs, runs the synchronisation through the button, then closes the dialog and
    // returns Rejected.
    m_dialogs->onModal = [&](QDialog& dialog) {
        seen << dialog.objectName();
        dialog.show();   // runs FormShow
        auto& form = static_cast<Form&>(dialog);
        form.MajBase->click();
        dialog.close();
        return int(QDialog::Rejected);
    };
    // MajMPD opens the dictionary window modally, which goes through onModal.
    main.MajMPD->click();
    QCOMPARE(seen, QStringList{"StruMajForm"});
    // No dictionary window remains once the modal call returns.
    QCOMPARE(openDictionaryWindows(), 0);
    QVERIFY(m_dialogs->errors.isEmpty());
    // The run inside the dialog added the one entry, Clients.Nom.
    QCOMPARE(count(), 1);
}

// Destroying the window releases its datasets, model and list after the
// window has stopped being a dictionary window: the signals they raise on the
// way out must reach none of its handlers (the sanitizer build catches a
// call on the half-destroyed window).
void TestDictionary::destroyingWindowRunsNoHandler()
{
    START(Backend::Sqlite,
          QStringList({"INSERT INTO ParaMPD (Nom_table, Field_name, Ordre) VALUES ('Clients', 'Nom', 1)",
                       "INSERT INTO ParaMPD (Nom_table, Field_name, Ordre) VALUES ('Clients', 'Ville', 2)",
                       "INSERT INTO ParaMPD (Nom_table, Field_name, Ordre) VALUES ('Villes', 'Pays', 1)"}),
          QStringList({"Clients", "Villes"}));
    Form& f = *m_form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Choosing Clients and making the second row current ensures that a filter and a non-first
    // current row are in place when the window is destroyed.
    f.ListeFichier->setCurrentRow(1);   // Clients
    f.GridMPD->view()->setCurrentIndex(f.GridMPD->view()->model()->index(1, 2));
    QCOMPARE(f.MPD->recNo(), 1);

    f.close();
    QVERIFY(!f.isVisible());
    m_form.reset();
    // The reset destroyed the window, and no error was reported along the way.
    QCOMPARE(openDictionaryWindows(), 0);
    QVERIFY(m_dialogs->errors.isEmpty());
}

QTEST_MAIN(TestDictionary)
#include "tst_dictionary.moc"
