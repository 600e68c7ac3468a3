/*
 * Drives the main window through its connect button and checks the table list, the catalogue grid,
 * the password prompt and the stored window placement. Scripted dialogs record every message,
 * error and password question. Each test gets a fresh temporary folder with three SQLite files:
 * Base1 with a catalogue and test tables, Base2 with another table, and SansCatalogue with no
 * catalogue. The placement store also goes in that folder. cleanup tears the objects down in
 * reverse order and restores the global format settings that the placement tests change. The
 * PostgreSQL and ODBC cases build their own temporary databases, form and TDataRep.
 */
#include "app/MainForm.h"
#include "app/PlacementStore.h"
#include "common/FormatSettings.h"
#include "data/DataReport.h"
#include "data/TableList.h"
#include "db/Connection.h"
#include "db/DatasetModel.h"
#include "db/Table.h"
#include "grid/DataGrid.h"
#include "support/DbFixtures.h"
#include "support/ScriptedDialogs.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Runs an SQL script (statements separated by ";" at line ends) on a SQLite file.
void runScript(const QString& path, const QString& script)
{
    // The connection name is made unique from the address of `script`. The inner scope ends the
    // last QSqlDatabase copy before removeDatabase, which Qt requires of a connection it removes.
    const QString name = QStringLiteral("script-%1").arg(quintptr(&script));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        // Statements must end with ";" at a line end; a ";" elsewhere stays inside its statement.
        for (const QString& statement : script.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
            // && binds tighter than ||. A blank piece is skipped, and so is a lone one-line "--"
            // comment. A comment followed by a statement on later lines is run, and SQLite ignores
            // the comment.
            if (statement.trimmed().isEmpty() || statement.trimmed().startsWith(QLatin1String("--")) && !statement.contains(u'\n'))
                continue;
            // On failure QVERIFY returns from runScript only, marking the test failed, and the
            // connection is still removed.
            QVERIFY2(q.exec(statement), qPrintable(statement + " : " + q.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// Empty when the fixture file cannot be read; init checks for that before building any database.
QString storedTablesScript()
{
    QFile f(fixtures::sqlFolder() + QStringLiteral("/sqlite/tables.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

// The main window: the connection step on SQLite and PostgreSQL (also through
// ODBC), the catalogue grid, and the placement kept from one run to the next.
class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void connectionFillsTableList();
    void secondPressGivesSameResult();
    void unknownDatabaseKeepsPreviousList_data();
    void unknownDatabaseKeepsPreviousList();
    void missingCatalogueGoesToErrorHandler();
    void catalogueGridShowsDefinitionsByName();
    void postgresListsEverySchema_data();
    void postgresListsEverySchema();
    void passwordAskedByConnectionButton();
    void placementRestoredOnShow();
    void badStoredWidthKeepsListSeparator();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<data::TDataRep> m_dataRep;
    std::unique_ptr<app::TmainForm> m_form;

    // The SQLite files have no extension; their names are the database names typed into the combo
    // box.
    QString dbPath(const QString& name) const { return m_dir->path() + u'/' + name; }
    void connectTo(const QString& database)
    {
        m_form->ComboDatabase->setCurrentText(database);
        m_form->btnConnexion->click();
    }
};

void TestMainForm::init()
{
    // A new folder per test keeps the databases and stored placements of one test out of the next.
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    app::setPlacementStoreLocation({m_dir->path() + "/store", QStringLiteral("Tabulon")});

    const QString tables = storedTablesScript();
    QVERIFY(!tables.isEmpty());
    // The ";\n" ends the script's last statement before the extra ones. MPDX and MPD_OLD must be
    // left out of the list. mpdx2 and MP must stay in. The Zeta row is inserted before Alpha so
    // the grid's order by name is visible.
    runScript(dbPath("Base1"), tables + QStringLiteral(
        ";\nCREATE TABLE Clients (Num int, Nom varchar(30));\n"
        "CREATE TABLE MPDX (a int);\nCREATE TABLE MPD_OLD (a int);\n"
        "CREATE TABLE mpdx2 (a int);\nCREATE TABLE MP (a int);\n"
        "CREATE VIEW v_clients AS SELECT * FROM Clients;\n"
        "INSERT INTO ParaReportSystem (Nom, Premier_fi, second_fi) VALUES ('Zeta', 'Clients', ' ');\n"
        "INSERT INTO ParaReportSystem (Nom, Premier_fi) VALUES ('Alpha', 'Clients');\n"));
    runScript(dbPath("Base2"), tables + QStringLiteral(";\nCREATE TABLE Factures (Num int);\n"));
    runScript(dbPath("SansCatalogue"), QStringLiteral("CREATE TABLE Villes (Nom varchar(30));\n"));

    db::ConnectionSettings settings;
    settings.driver = QStringLiteral("QSQLITE");
    // For SQLite the server is the folder holding the database files.
    settings.server = m_dir->path();
    settings.database = QStringLiteral("Base1");
    m_dataRep = std::make_unique<data::TDataRep>(settings);
    m_form = std::make_unique<app::TmainForm>(*m_dataRep);
}

void TestMainForm::cleanup()
{
    // The form is built over *m_dataRep, so it goes first, then the data it uses, then the folder
    // its files live in.
    m_form.reset();
    m_dataRep.reset();
    m_dialogs.reset();
    app::resetPlacementStoreLocation();
    data::setPasswordFilePath({});
    // The placement tests change the list separator, which is global.
    common::formatSettings() = common::systemFormatSettings();
    m_dir.reset();
}

void TestMainForm::connectionFillsTableList()
{
    QVERIFY(!m_dataRep->ReportSystem->isActive());
    // No connection yet, so the catalogue grid is empty.
    QCOMPARE(m_form->GridEtat->view()->model()->rowCount(), 0);
    connectTo("Base1");
    QVERIFY2(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty(),
             qPrintable(m_dialogs->messages.join('|') + m_dialogs->errors.join('|')));
    // Names beginning with MPD (case-sensitive) are left out; views are in.
    QCOMPARE(m_dataRep->TableList->toStringList(),
             QStringList({"Clients", "MP", "ParaMPD", "ParaReportSystem", "mpdx2", "v_clients"}));
    QVERIFY(m_dataRep->ReportSystem->isActive());
}

void TestMainForm::secondPressGivesSameResult()
{
    connectTo("Base1");
    const QStringList first = m_dataRep->TableList->toStringList();
    // Equal counts after the second press show the catalogue is reopened, not appended to.
    const int rows = m_dataRep->ReportSystem->recordCount();
    connectTo("Base1");
    QCOMPARE(m_dataRep->TableList->toStringList(), first);
    QCOMPARE(m_dataRep->ReportSystem->recordCount(), rows);
    QVERIFY(m_dialogs->errors.isEmpty());
}

void TestMainForm::unknownDatabaseKeepsPreviousList_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("message");
    // The SQLite driver's own message; the blank name gets the program's French message instead.
    QTest::newRow("unknown name") << "Inconnue" << "unable to open database file";
    QTest::newRow("no name") << "  " << "Aucun nom de base de données n'est indiqué.";
}

void TestMainForm::unknownDatabaseKeepsPreviousList()
{
    QFETCH(QString, database);
    QFETCH(QString, message);
    connectTo("Base1");
    const QStringList before = m_dataRep->TableList->toStringList();
    connectTo(database);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages.first().contains(message), qPrintable(m_dialogs->messages.first()));
    QVERIFY(m_dialogs->errors.isEmpty());
    QCOMPARE(m_dataRep->TableList->toStringList(), before);
    // A failed connection leaves the connection and the catalogue closed, while the previous table
    // list stays.
    QVERIFY(!m_dataRep->MSConnection->isOpen());
    QVERIFY(!m_dataRep->ReportSystem->isActive());
    QCOMPARE(m_form->GridEtat->view()->model()->rowCount(), 0);
    // A blank name makes no file path worth checking.
    if (!database.trimmed().isEmpty())
        QVERIFY(!QFile::exists(dbPath(database)));   // no empty file made
    // The next good connection works as the first did.
    connectTo("Base2");
    QVERIFY(m_dataRep->TableList->contains("Factures"));
}

void TestMainForm::missingCatalogueGoesToErrorHandler()
{
    connectTo("SansCatalogue");
    // A missing catalogue goes to the error handler, not to a message box. The connection stays
    // open and the tables are still listed.
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY(m_dataRep->MSConnection->isOpen());
    QVERIFY(!m_dataRep->ReportSystem->isActive());
    QCOMPARE(m_dataRep->TableList->toStringList(), QStringList({"Villes"}));
}

void TestMainForm::catalogueGridShowsDefinitionsByName()
{
    connectTo("Base1");
    QAbstractItemModel* model = m_form->GridEtat->view()->model();
    // Alpha comes first although Zeta was inserted first: the grid is sorted by name.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nom"));
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Alpha"));
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Zeta"));
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Clients"));
    // Selecting a row in the grid makes it the catalogue's current row.
    m_form->GridEtat->view()->selectRow(1);
    // recNo is 0-based, so the second grid row, Zeta, is record 1.
    QCOMPARE(m_dataRep->ReportSystem->recNo(), 1);
}

void TestMainForm::postgresListsEverySchema_data()
{
    QTest::addColumn<int>("backend");
    QTest::newRow("postgres") << int(fixtures::Backend::Postgres);
    QTest::newRow("odbc") << int(fixtures::Backend::Odbc);
}

void TestMainForm::postgresListsEverySchema()
{
    QFETCH(int, backend);
    fixtures::TempDatabase pg{fixtures::Backend(backend)};
    TABULON_CREATE_DB(pg);
    for (const char* sql : {"CREATE SCHEMA autre", "CREATE TABLE clients (num int)",
                            "CREATE TABLE autre.clients (num int)", "CREATE TABLE \"MPDX\" (a int)",
                            "CREATE TABLE \"mpdx2\" (a int)", "CREATE TABLE \"MP\" (a int)",
                            "CREATE VIEW v_clients AS SELECT * FROM clients"})
        QCOMPARE(pg.execAside(QString::fromLatin1(sql)), QString());
    data::TDataRep dataRep(pg.settings());
    app::TmainForm form(dataRep);
    form.ComboDatabase->setCurrentText(pg.settings().database);
    form.btnConnexion->click();
    QVERIFY2(m_dialogs->messages.isEmpty() && m_dialogs->errors.isEmpty(),
             qPrintable(m_dialogs->messages.join('|') + m_dialogs->errors.join('|')));
    // The same name in two schemas comes twice; system schemas stay out.
    QCOMPARE(dataRep.TableList->toStringList(),
             QStringList({"MP", "clients", "clients", "mpdx2", "parampd", "parareportsystem", "v_clients"}));
    QVERIFY(dataRep.ReportSystem->isActive());
    form.btnConnexion->click();
    // A second press on the same database still lists 7, with no duplicates.
    QCOMPARE(dataRep.TableList->size(), 7);
    // A database the server does not know: its French message, the list
    // kept, the catalogue closed; the next good connection works again.
    form.ComboDatabase->setCurrentText("absente_tabulon");
    form.btnConnexion->click();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages.first().startsWith(
                 QString::fromUtf8("La base de données « absente_tabulon » n'existe pas sur le serveur")),
             qPrintable(m_dialogs->messages.first()));
    QVERIFY(m_dialogs->errors.isEmpty());
    QCOMPARE(dataRep.TableList->size(), 7);
    QVERIFY(!dataRep.ReportSystem->isActive());
    form.ComboDatabase->setCurrentText(pg.settings().database);
    form.btnConnexion->click();
    QVERIFY(dataRep.ReportSystem->isActive());
    QCOMPARE(dataRep.TableList->size(), 7);
}

void TestMainForm::passwordAskedByConnectionButton()
{
    // Given a server login with a user, no password file and no password,
    fixtures::TempDatabase pg(fixtures::Backend::Postgres);
    TABULON_CREATE_DB(pg);
    db::ConnectionSettings login = pg.settings();
    login.password.clear();
    data::setPasswordFilePath(m_dir->path() + "/motdepasse");
    // libpq reads PGPASSFILE. Pointing it at a missing file means no stored password can answer
    // the login.
    qputenv("PGPASSFILE", QFile::encodeName(m_dir->path() + "/pgpass-absent"));
    data::TDataRep dataRep(login);
    app::TmainForm form(dataRep);
    form.ComboDatabase->setCurrentText(login.database);

    // a cancelled prompt connects nothing and says so in the message box;
    form.btnConnexion->click();
    // No onPassword is set yet; the test expects the prompt to end as cancelled.
    QCOMPARE(m_dialogs->passwordQuestions.size(), 1);
    QVERIFY(m_dialogs->passwordQuestions.first().contains("postgres"));
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages.first().contains(QString::fromUtf8("Connexion annulée")),
             qPrintable(m_dialogs->messages.first()));
    QVERIFY(!dataRep.MSConnection->isOpen());
    QVERIFY(!dataRep.ReportSystem->isActive());

    // a typed one connects and is not asked again for the next connection.
    m_dialogs->onPassword = [](QString& password) { password = "tapé"; return true; };
    form.btnConnexion->click();
    // Two presses but only one more question: the typed password is kept for the next connection.
    form.btnConnexion->click();
    // Unset before the checks, so a failing check does not leave it set for later tests.
    qunsetenv("PGPASSFILE");
    QCOMPARE(m_dialogs->passwordQuestions.size(), 2);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY(dataRep.ReportSystem->isActive());
    QCOMPARE(dataRep.MSConnection->settings().password, QString::fromUtf8("tapé"));
}

void TestMainForm::placementRestoredOnShow()
{
    // A negative top is stored and restored as it is, with the frame slightly above the screen
    // edge.
    app::WriteSetting("mainForm", "Top", "-8");
    app::WriteSetting("mainForm", "Left", "30");
    app::WriteSetting("mainForm", "Width", "700");
    app::WriteSetting("mainForm", "Height", "520");
    m_form->show();
    QVERIFY(m_dialogs->errors.isEmpty());
    // Left gives x and Top gives y of the frame, not of the client area.
    QCOMPARE(m_form->frameGeometry(), QRect(30, -8, 700, 520));
    QCOMPARE(common::formatSettings().listSeparator, QChar(u','));
    m_form->move(40, 50);
    m_form->close();
    // The key is written as "Left" and read as "left"; the store matches keys without regard to
    // case.
    QCOMPARE(app::ReadSetting("mainForm", "left", "?"), QStringLiteral("40"));
    QCOMPARE(app::ReadSetting("mainForm", "Top", "?"), QStringLiteral("50"));
}

void TestMainForm::badStoredWidthKeepsListSeparator()
{
    // Set to ';' to show that a failed read of the placement leaves the format settings as they
    // were.
    common::formatSettings().listSeparator = u';';
    app::WriteSetting("mainForm", "Top", "11");
    app::WriteSetting("mainForm", "left", "22");
    app::WriteSetting("mainForm", "Width", "12a");
    const QSize before = m_form->size();
    m_form->show();
    // Height is not stored, and Width fails to read as an integer. That one error is reported, and
    // the size stays at `before`. The position read from the good keys is still applied.
    QCOMPARE(m_dialogs->errors, QStringList({"'12a' n'est pas une valeur entière correcte"}));
    QCOMPARE(m_form->frameGeometry().topLeft(), QPoint(22, 11));
    QCOMPARE(m_form->size(), before);
    QCOMPARE(common::formatSettings().listSeparator, QChar(u';'));
    QVERIFY(m_form->isVisible());
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
