// Data-aware controls and the record navigator, on the catalogue table of a
// temporary SQLite database.
#include "data/DataReport.h"
#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "db/Table.h"
#include "dbcontrols/DBCheckBox.h"
#include "dbcontrols/DBComboBox.h"
#include "dbcontrols/DBEdit.h"
#include "dbcontrols/DBMemo.h"
#include "dbcontrols/DBNavigator.h"
#include "support/DbFixtures.h"
#include "support/ScriptedDialogs.h"

#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>
#include <memory>

using fixtures::Backend;
using State = db::Dataset::State;
using Nav = dbcontrols::DBNavigator;

// Each test gets a fresh temporary SQLite database holding the three catalogue rows that init
// inserts. It also gets a data module, whose ReportSystem table and reportSource data source are
// what every control here is bound to. Cleanup releases all of it, so no row, dialog answer or
// open dataset carries over to the next test.
class TestDbControls : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void editShowsCurrentRowAndWrites();
    void typingOnEmptyDatasetStartsNewRow_data();
    void typingOnEmptyDatasetStartsNewRow();
    void comboShowsOnlyItsChoices_data();
    void comboShowsOnlyItsChoices();
    void comboPickStoresChoiceText();
    void checkBoxFollowsBoolean();
    void memoKeepsAtMostColumnWidth();
    void suspendedControlsRefreshOnceOnResume();
    void navigatorButtonsFollowState_data();
    void navigatorButtonsFollowState();
    void navigatorDeleteAsksFirst_data();
    void navigatorDeleteAsksFirst();
    void navigatorInsertGivesDefaultsAndPosts();
    void navigatorRefusedPostReportedAndKept();

private:
    // Declared first, so that on destruction the data module and dialogs go before the database
    // they depend on.
    std::unique_ptr<fixtures::TempDatabase> m_db;
    // The navigator's confirmation and error dialogs end up here: tests set confirmAnswer
    // beforehand and read questions and errors afterwards.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Built from the database's settings with its connection closed, so a control bound before
    // openCatalogue first sees a closed dataset.
    std::unique_ptr<data::TDataRep> m_dm;

    // Both the table and the data source belong to m_dm, so they are only valid between init and
    // cleanup.
    db::Table& table() { return *m_dm->ReportSystem; }
    db::DataSource* source() { return m_dm->reportSource; }
    // Runs the statement beside the data module's connection and expects an empty error string. On
    // failure QCOMPARE records it and returns from this helper only, so the calling test carries
    // on.
    void exec(const QString& sql) { QCOMPARE(m_db->execAside(sql), QString()); }
    // Opens the connection before the table, which reads through it. Afterwards the first row,
    // Alpha, is current.
    void openCatalogue()
    {
        m_dm->MSConnection->open();
        table().open();
    }
    // Reads a column of the definition called `nom` back from the database.
    QVariant storedValue(const QString& nom, const QString& column)
    {
        // The refresh makes the value come from the database rather than from an unposted buffer.
        // The locate then leaves the table on the row it found, and later steps of a test go on
        // editing that row.
        table().refresh();
        // A missing row gives the text "<absent>" instead of a value, so a comparison against a
        // real column value fails visibly.
        if (!table().locate(QStringLiteral("Nom"), nom))
            return QStringLiteral("<absent>");
        return table().fieldByName(column)->value();
    }
};

void TestDbControls::init()
{
    m_db = std::make_unique<fixtures::TempDatabase>(Backend::Sqlite);
    TABULON_CREATE_DB(*m_db);
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // The three rows cover what the tests rely on: Alpha has a listed Premier_fi and NewPage 1,
    // Beta has NewPage NULL, and Gamma has an unlisted name and NewPage 0.
    exec("INSERT INTO ParaReportSystem (Nom, Premier_fi, NewPage) VALUES ('Alpha', 'Clients', 1)");
    exec("INSERT INTO ParaReportSystem (Nom, Premier_fi, NewPage) VALUES ('Beta', 'Villes', NULL)");
    exec("INSERT INTO ParaReportSystem (Nom, Premier_fi, NewPage) VALUES ('Gamma', 'Inconnue', 0)");
    // Created after the inserts, so the data module's dataset reads all three rows when it is
    // later opened.
    m_dm = std::make_unique<data::TDataRep>(m_db->settings());
}

void TestDbControls::cleanup()
{
    // Released in reverse order of creation: the data module, which holds a connection to the
    // database, goes before the database itself.
    m_dm.reset();
    m_dialogs.reset();
    m_db.reset();
}

void TestDbControls::editShowsCurrentRowAndWrites()
{
    dbcontrols::DBEdit edit;
    edit.setDataSource(source());
    edit.setDataField("nom");   // found ignoring case
    // Closed: nothing to show or edit.
    QVERIFY(!edit.isEnabled());
    QCOMPARE(edit.text(), QString());

    openCatalogue();
    QVERIFY(edit.isEnabled());
    QCOMPARE(edit.text(), QString("Alpha"));
    QCOMPARE(edit.maxLength(), 20);   // the width of Nom
    table().next();
    QCOMPARE(edit.text(), QString("Beta"));

    // One keystroke on a browsed row puts the table in Edit and writes straight into the field
    // before any post, so Beta plus X reads BetaX.
    QTest::keyClicks(&edit, "X");
    QCOMPARE(table().state(), State::Edit);
    QCOMPARE(table().fieldByName("Nom")->asString(), QString("BetaX"));
    table().post();
    // After the post, storedValue re-reads BetaX from the database and leaves it current, so the
    // typing below edits that same row.
    QCOMPARE(storedValue("BetaX", "Premier_fi").toString(), QString("Villes"));

    // Longer than the column: the edit refuses the extra characters.
    edit.selectAll();
    // Twenty-five characters replace the selection, but the edit stops at maxLength 20, and the
    // field receives exactly what the edit holds.
    QTest::keyClicks(&edit, QString(25, u'n'));
    QCOMPARE(edit.text(), QString(20, u'n'));
    QCOMPARE(table().fieldByName("Nom")->asString(), QString(20, u'n'));

    // Closing the dataset disables the edit and clears its text, the same state as before
    // openCatalogue.
    table().close();
    QVERIFY(!edit.isEnabled());
    QCOMPARE(edit.text(), QString());
}

void TestDbControls::typingOnEmptyDatasetStartsNewRow_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("expected");
    // The expected value is what the field must hold after the control's first input: the typed
    // "N" for the text controls, the first choice for the combo, and true for the check box.
    QTest::newRow("edit") << "edit" << "Nom" << QVariant("N");
    QTest::newRow("memo") << "memo" << "from_" << QVariant("N");
    QTest::newRow("combo") << "combo" << "Premier_fi" << QVariant("Clients");
    QTest::newRow("check box") << "check" << "NewPage" << QVariant(true);
}

void TestDbControls::typingOnEmptyDatasetStartsNewRow()
{
    QFETCH(QString, control);
    QFETCH(QString, column);
    QFETCH(QVariant, expected);
    // The rows are deleted beside the data module before the table opens, so it opens empty, with
    // no current row to edit.
    exec("DELETE FROM ParaReportSystem");
    openCatalogue();
    QVERIFY(table().isEmpty());

    // A unique_ptr owns whichever control the branch builds, so it is destroyed at the end of the
    // test on every path.
    std::unique_ptr<QWidget> widget;
    if (control == "edit") {
        auto* e = new dbcontrols::DBEdit;
        widget.reset(e);
        e->setDataSource(source());
        e->setDataField(column);
        QTest::keyClicks(e, "N");
    } else if (control == "memo") {
        auto* m = new dbcontrols::DBMemo;
        widget.reset(m);
        m->setDataSource(source());
        m->setDataField(column);
        QTest::keyClicks(m, "N");
    } else if (control == "combo") {
        auto* c = new dbcontrols::DBComboBox;
        widget.reset(c);
        c->setDataSource(source());
        c->setDataField(column);
        c->setChoices({"Clients", "Villes"});
        // With no row the combo selects nothing, so the Down key picks the first choice, Clients.
        QCOMPARE(c->currentIndex(), -1);
        QTest::keyClick(c, Qt::Key_Down);
    } else {
        auto* c = new dbcontrols::DBCheckBox("Nouvelle page");
        widget.reset(c);
        c->setDataSource(source());
        c->setDataField(column);
        c->click();
    }
    // A new row with the defaults of a new definition, then the typed value.
    QCOMPARE(table().state(), State::Insert);
    // The first input appended exactly one row, and the PoliceName and MargeG checks show that the
    // new-definition defaults were set along with the typed value.
    QCOMPARE(table().recordCount(), 1);
    QCOMPARE(table().fieldByName(column)->value(), expected);
    QCOMPARE(table().fieldByName("PoliceName")->asString(), QString("Arial"));
    QCOMPARE(table().fieldByName("MargeG")->asFloat(), 10.0);
    // Posting and then refreshing proves that both the row and the value reached the database, not
    // only the record buffer.
    table().post();
    table().refresh();
    QCOMPARE(table().recordCount(), 1);
    QCOMPARE(table().fieldByName(column)->value(), expected);
}

void TestDbControls::comboShowsOnlyItsChoices_data()
{
    // The choices are Clients, Factures and inconnue2. Alpha stores Clients, an exact match. Gamma
    // stores Inconnue, which only begins a choice and so gives no match. Beta stores Villes, which
    // is not listed.
    QTest::addColumn<QString>("nom");
    QTest::addColumn<int>("index");
    QTest::newRow("stored name is a choice") << "Alpha" << 0;
    QTest::newRow("only the start of a choice") << "Gamma" << -1;
    QTest::newRow("not a choice") << "Beta" << -1;
}

void TestDbControls::comboShowsOnlyItsChoices()
{
    QFETCH(QString, nom);
    QFETCH(int, index);
    openCatalogue();
    dbcontrols::DBComboBox combo;
    combo.setDataSource(source());
    combo.setDataField("Premier_fi");
    combo.setChoices({"Clients", "Factures", "inconnue2"});
    QVERIFY(table().locate("Nom", nom));
    QCOMPARE(combo.currentIndex(), index);
    // With no matching choice the combo shows empty text, not the stored value.
    if (index < 0)
        QCOMPARE(combo.currentText(), QString());
    // Showing never writes: the stored name stays.
    QCOMPARE(table().state(), State::Browse);
}

void TestDbControls::comboPickStoresChoiceText()
{
    // Gamma's name is rewritten in lower case, so the combo must ignore case to match it to
    // Clients.
    exec("UPDATE ParaReportSystem SET Premier_fi = 'clients' WHERE Nom = 'Gamma'");
    openCatalogue();
    dbcontrols::DBComboBox combo;
    combo.setDataSource(source());
    combo.setDataField("Premier_fi");
    // The third choice is a single space, so the text written on a pick is compared character for
    // character with the stored one.
    combo.setChoices({"Clients", "Factures", " "});
    QVERIFY(table().locate("Nom", "Gamma"));
    // Table names are looked up ignoring case; the stored spelling is kept.
    QCOMPARE(combo.currentIndex(), 0);
    QCOMPARE(table().state(), State::Browse);

    // Emitting activated stands in for a user pick of index 2. The combo copies that choice's text
    // into the field, which puts the table in Edit.
    emit combo.activated(2);
    QCOMPARE(table().fieldByName("Premier_fi")->value().toString(), QString(" "));
    table().post();
    QCOMPARE(storedValue("Gamma", "Premier_fi").toString(), QString(" "));
    // After the post the combo shows index 2, the text that was stored.
    QCOMPARE(combo.currentIndex(), 2);
}

void TestDbControls::checkBoxFollowsBoolean()
{
    openCatalogue();
    dbcontrols::DBCheckBox box("Nouvelle page");
    box.setDataSource(source());
    box.setDataField("NewPage");
    QVERIFY(box.isChecked());          // Alpha: true
    table().next();
    QVERIFY(!box.isChecked());         // Beta: null reads false
    // A click on a browsed row starts Edit and writes the flipped boolean into NewPage.
    box.click();
    QCOMPARE(table().state(), State::Edit);
    table().post();
    QCOMPARE(storedValue("Beta", "NewPage"), QVariant(true));
    // storedValue already left Beta current after its refresh, so this locate checks that Beta is
    // still there before the second click.
    QVERIFY(table().locate("Nom", "Beta"));
    box.click();
    table().post();
    // The second click stores false, not NULL.
    QCOMPARE(storedValue("Beta", "NewPage"), QVariant(false));
}

void TestDbControls::memoKeepsAtMostColumnWidth()
{
    openCatalogue();
    dbcontrols::DBMemo memo;
    memo.setDataSource(source());
    memo.setDataField("from_");
    // maxLength follows the width of the from_ column, which is 200.
    QCOMPARE(memo.maxLength(), 200);
    // This offers 150 + 1 + 99 = 250 characters. The memo keeps the first 200: the 150 a's, the
    // newline counted as one character, and 49 b's.
    memo.insertPlainText(QString(150, u'a') + u'\n' + QString(99, u'b'));
    QCOMPARE(memo.toPlainText().size(), 200);
    // The field mirrors the memo's kept text, and the post below stores that same cut text.
    QCOMPARE(table().fieldByName("from_")->asString(), memo.toPlainText());
    table().post();
    QCOMPARE(storedValue("Alpha", "from_").toString(), QString(150, u'a') + u'\n' + QString(49, u'b'));
}

void TestDbControls::suspendedControlsRefreshOnceOnResume()
{
    openCatalogue();
    dbcontrols::DBEdit edit;
    edit.setDataSource(source());
    edit.setDataField("Nom");
    // The spy counts textChanged signals, so a refresh on every move would show up as more than
    // one.
    QSignalSpy changes(&edit, &QLineEdit::textChanged);

    // While controls are disabled, the two moves to Gamma reach no control: the edit keeps Alpha
    // and emits nothing.
    table().disableControls();
    table().next();
    table().next();
    QCOMPARE(edit.text(), QString("Alpha"));
    QCOMPARE(changes.count(), 0);
    // Re-enabling refreshes each bound control once with the current row, Gamma, so two moves give
    // a single textChanged.
    table().enableControls();
    QCOMPARE(edit.text(), QString("Gamma"));
    QCOMPARE(changes.count(), 1);
}

void TestDbControls::navigatorButtonsFollowState_data()
{
    // Enabled buttons, in the order first, prior, next, last, insert,
    // delete, edit, post, cancel, refresh.
    QTest::addColumn<QString>("situation");
    // For example, "first row" has first and prior off, next and last on, insert, delete and edit
    // on, post and cancel off, and refresh on. An empty dataset enables only insert and refresh.
    // Appending moves past the last row, so "inserting" enables the buttons the way the last row
    // does.
    QTest::addColumn<QString>("enabled");
    QTest::newRow("closed") << "closed" << "0000000000";
    QTest::newRow("empty") << "empty" << "0000100001";
    QTest::newRow("first row") << "first" << "0011111001";
    QTest::newRow("middle row") << "middle" << "1111111001";
    QTest::newRow("last row") << "last" << "1100111001";
    QTest::newRow("editing") << "editing" << "0011110110";
    QTest::newRow("inserting") << "inserting" << "1100110110";
}

void TestDbControls::navigatorButtonsFollowState()
{
    QFETCH(QString, situation);
    QFETCH(QString, enabled);
    Nav nav;
    nav.setDataSource(source());
    // The navigator's default size, checked before any dataset is opened.
    QCOMPARE(nav.size(), QSize(240, 25));
    if (situation == "empty")
        exec("DELETE FROM ParaReportSystem");
    // The "first" situation needs no step after opening, since opening leaves the first row
    // current.
    if (situation != "closed")
        openCatalogue();
    if (situation == "middle")
        table().next();
    if (situation == "last")
        table().last();
    if (situation == "editing")
        table().edit();
    if (situation == "inserting")
        table().append();

    QString actual;
    // Builds one character per button in the order of Button, so the result lines up with the data
    // string. Button(b) relies on the buttons being numbered from 0 to ButtonCount - 1.
    for (int b = 0; b < Nav::ButtonCount; ++b)
        actual += nav.button(Nav::Button(b))->isEnabled() ? u'1' : u'0';
    QCOMPARE(actual, enabled);
}

void TestDbControls::navigatorDeleteAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("rowsLeft");
    QTest::newRow("yes deletes") << true << 2;
    QTest::newRow("no keeps") << false << 3;
}

void TestDbControls::navigatorDeleteAsksFirst()
{
    QFETCH(bool, answer);
    QFETCH(int, rowsLeft);
    openCatalogue();
    Nav nav;
    nav.setDataSource(source());
    // The scripted confirmation answers with `answer`, so the click deletes the current row,
    // Alpha, only on yes.
    m_dialogs->confirmAnswer = answer;
    nav.button(Nav::Delete)->click();
    QCOMPARE(m_dialogs->questions, QStringList{"Supprimer l'enregistrement ?"});
    // Refreshes so that the count and the locate come from the database rather than from the
    // dataset's own rows.
    table().refresh();
    QCOMPARE(table().recordCount(), rowsLeft);
    QCOMPARE(table().locate("Nom", "Alpha"), !answer);
}

void TestDbControls::navigatorInsertGivesDefaultsAndPosts()
{
    openCatalogue();
    Nav nav;
    nav.setDataSource(source());
    dbcontrols::DBEdit edit;
    edit.setDataSource(source());
    edit.setDataField("Nom");

    // Insert starts a new row that is filled with the new-definition defaults, Portrait true and
    // PoliceTail 8, while the bound edit shows an empty Nom.
    nav.button(Nav::Insert)->click();
    QCOMPARE(table().state(), State::Insert);
    QCOMPARE(edit.text(), QString());
    QCOMPARE(table().fieldByName("Portrait")->value(), QVariant(true));
    QCOMPARE(table().fieldByName("PoliceTail")->value(), QVariant(8));
    QTest::keyClicks(&edit, "Delta");
    // Post returns the table to Browse with no error reported, and the row reaches the database
    // with PoliceName Arial.
    nav.button(Nav::Post)->click();
    QCOMPARE(table().state(), State::Browse);
    QVERIFY(m_dialogs->errors.isEmpty());
    QCOMPARE(storedValue("Delta", "PoliceName").toString(), QString("Arial"));

    // Cancel drops an edit that was not posted.
    nav.button(Nav::Edit)->click();
    // Edit, then a keystroke, changes the field to DeltaZ only in the buffer.
    QTest::keyClicks(&edit, "Z");
    // Cancel puts the posted value back into the field and the edit, so the edit shows Delta
    // rather than DeltaZ.
    nav.button(Nav::Cancel)->click();
    QCOMPARE(edit.text(), QString("Delta"));
    // storedValue refreshes and finds no DeltaZ row, so nothing reached the database.
    QCOMPARE(storedValue("DeltaZ", "Nom").toString(), QString("<absent>"));
}

void TestDbControls::navigatorRefusedPostReportedAndKept()
{
    // The trigger refuses only an update that sets Nom to 'interdit', so every other post still
    // goes through.
    exec("CREATE TRIGGER refuse BEFORE UPDATE ON ParaReportSystem WHEN NEW.Nom = 'interdit' "
         "BEGIN SELECT RAISE(ABORT, 'nom refusé'); END");
    openCatalogue();
    Nav nav;
    nav.setDataSource(source());
    dbcontrols::DBEdit edit;
    edit.setDataSource(source());
    edit.setDataField("Nom");
    // The selection covers Alpha, the first row, so typing replaces it and puts the table in Edit
    // with Nom set to interdit.
    edit.selectAll();
    QTest::keyClicks(&edit, "interdit");
    nav.button(Nav::Post)->click();

    // The refused post is reported once through the error dialog, and the message carries the
    // database's own text.
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY2(m_dialogs->errors.first().contains("nom refusé"), qPrintable(m_dialogs->errors.first()));
    // The edit stays pending: the table is still in Edit, the typed text is still there and Post
    // is still enabled, so the user can correct it.
    QCOMPARE(table().state(), State::Edit);
    QCOMPARE(edit.text(), QString("interdit"));
    QVERIFY(nav.button(Nav::Post)->isEnabled());
    // Cancel drops the pending edit, and Alpha's row in the database still holds its stored
    // values.
    nav.button(Nav::Cancel)->click();
    QCOMPARE(storedValue("Alpha", "Premier_fi").toString(), QString("Clients"));
}

QTEST_MAIN(TestDbControls)
#include "tst_dbcontrols.moc"
