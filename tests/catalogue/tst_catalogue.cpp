// The catalogue operations of the main window (new, copy, delete, edit by
// double-click) and the parameters window, on SQLite and PostgreSQL.
#include "app/MainForm.h"
#include "catalogue/NouveauReport.h"
#include "common/ErrorHandler.h"
#include "data/ConflictMessages.h"
#include "data/DataReport.h"
#include "data/TableList.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/Table.h"
#include "dbcontrols/DBCheckBox.h"
#include "dbcontrols/DBComboBox.h"
#include "dbcontrols/DBEdit.h"
#include "dbcontrols/DBMemo.h"
#include "dbcontrols/DBNavigator.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"
#include "layout/GridReport.h"
#include "layout/MainReport.h"
#include "support/DbFixtures.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

using fixtures::Backend;
using State = db::Dataset::State;
using Form = catalogue::TNouveauReportForm;

namespace {

int openParameterWindows()
{
    // Counts every live widget in the application carrying the parameters window's object name, so
    // zero means the window was deleted, not merely hidden.
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == u"NouveauReportForm")
            ++n;
    return n;
}

// The next control that takes focus with Tab after `w`, skipping its own
// inner widgets.
QWidget* nextTabStop(QWidget* w)
{
    // Follows the focus chain from `w` until it comes back round to `w`. It skips `w`'s own
    // children, such as a combo box's line edit, and disabled controls, and returns the focus
    // proxy if one is set so it compares equal to the listed control.
    for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
        if ((n->focusPolicy() & Qt::TabFocus) && !w->isAncestorOf(n) && n->isEnabled())
            return n->focusProxy() ? n->focusProxy() : n;
    return nullptr;
}

void addBackendRows()
{
    // Stored as int so the column needs no metatype for `Backend`. Tests cast it back with
    // `Backend(backend)`.
    QTest::addColumn<int>("backend");
    QTest::newRow("sqlite") << int(Backend::Sqlite);
    QTest::newRow("postgres") << int(Backend::Postgres);
    QTest::newRow("odbc") << int(Backend::Odbc);
}

} // namespace

// Each test builds its own database, data module and main window through `start`. `init` only
// makes the dialog recorder, and `cleanup` destroys everything.
class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void parametersWindowDesign();
    void newStoresDefinitionAtOnce_data() { addBackendRows(); }
    void newStoresDefinitionAtOnce();
    void copyKeepsEveryValueAndNull_data() { addBackendRows(); }
    void copyKeepsEveryValueAndNull();
    void copyOnEmptyCatalogue_data() { addBackendRows(); }
    void copyOnEmptyCatalogue();
    void deleteRemovesAtOnceWithoutQuestion_data() { addBackendRows(); }
    void deleteRemovesAtOnceWithoutQuestion();
    void deleteOnEmptyCatalogue();
    void deleteWhileInsertingCancelsInsertion();
    void doubleClickShowsCurrentAfterRefresh_data() { addBackendRows(); }
    void doubleClickShowsCurrentAfterRefresh();
    void unknownFirstTableShowsEmptyAndStays();
    void editsStoredOnClose_data() { addBackendRows(); }
    void editsStoredOnClose();
    void refusedPostKeepsWindowOpen_data() { addBackendRows(); }
    void refusedPostKeepsWindowOpen();
    void changedOnAnotherWorkstation_data();
    void changedOnAnotherWorkstation();
    void failuresEndOperationCleanly_data();
    void failuresEndOperationCleanly();
    void copyAfterSaveCopiesSavedLayout_data() { addBackendRows(); }
    void copyAfterSaveCopiesSavedLayout();
    void doubleClickBelowRows_data();
    void doubleClickBelowRows();
    void sortMarkerStaysOnNom();
    void postedDefinitionTakesItsPlaceByNom_data() { addBackendRows(); }
    void postedDefinitionTakesItsPlaceByNom();

private:
    // Records the messages, errors, questions and modal window titles shown. Tests set `onModal`
    // to act on a modal window and return its result code.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<fixtures::TempDatabase> m_db;
    std::unique_ptr<data::TDataRep> m_dm;
    // Refers to the data module, which is built from the database's settings, so these three are
    // made in this order and destroyed in reverse.
    std::unique_ptr<app::TmainForm> m_main;

    // A database with the stored tables and two user tables, the data
    // module, the main window, and the connection step done.
    bool start(Backend backend);
    db::Table& catalogue() { return *m_dm->ReportSystem; }
    // The helper returns an empty string on success and the error text otherwise, so a failed
    // statement shows its error in the comparison.
    void exec(const QString& sql) { QCOMPARE(m_db->execAside(sql), QString()); }
    // Re-reads the catalogue and makes the definition of `id` current.
    bool reread(const QVariant& id)
    {
        catalogue().refresh();
        // Located by ID rather than by row, because a refresh may reorder the rows.
        return catalogue().locate(QStringLiteral("ID"), id);
    }
    // A double-click on the catalogue grid's current row.
    void doubleClickCatalogue()
    {
        QTableView* view = m_main->GridEtat->view();
        // Aims at the centre of the current row's cell, as a user's double-click would.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->currentIndex()).center());
    }
    QVariant column(const QString& name) { return catalogue().fieldByName(name)->value(); }
};

// `start` has already recorded a failure when it returns false, so the test just returns. The
// do/while makes the macro one statement.
#define START(backend)                      \
    do {                                    \
        if (!start(backend))                \
            return;                         \
    } while (0)

bool TestCatalogue::start(Backend backend)
{
    m_db = std::make_unique<fixtures::TempDatabase>(backend);
    // Besides the stored tables, two user tables for the table-choice combo boxes. The helper
    // reports false when the database cannot be set up.
    if (!fixtures::createWith(*m_db, {"CREATE TABLE Clients (Num integer, Nom varchar(30))",
                                      "CREATE TABLE Villes (Nom varchar(30))"}))
        return false;
    m_dm = std::make_unique<data::TDataRep>(m_db->settings());
    m_main = std::make_unique<app::TmainForm>(*m_dm);
    // Connects the way a user does, picking the database name and clicking the connection button.
    m_main->ComboDatabase->setCurrentText(m_db->settings().database);
    m_main->btnConnexion->click();
    // An active catalogue is the only sign the connection worked. Otherwise the failure message
    // gathers what the recorder captured, since the connection step reports through dialogs.
    if (!catalogue().isActive()) {
        QTest::qFail(qPrintable("connexion : " + m_dialogs->messages.join(" / ") + m_dialogs->errors.join(" / ")),
                     __FILE__, __LINE__);
        return false;
    }
    return true;
}

void TestCatalogue::init()
{
    // A new recorder per test, so messages from an earlier test are not counted.
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestCatalogue::cleanup()
{
    // Reverse of construction order: the window before the data module it uses, then the database,
    // then the recorder.
    m_main.reset();
    m_dm.reset();
    m_db.reset();
    m_dialogs.reset();
}

void TestCatalogue::parametersWindowDesign()
{
    START(Backend::Sqlite);
    // Built directly on the data module's report source, without the main window, so its design
    // can be checked without a modal loop.
    Form form(m_dm->reportSource);
    QCOMPARE(form.objectName(), QString("NouveauReportForm"));
    QCOMPARE(form.windowTitle(), QString("Paramètres état"));
    QCOMPARE(form.size(), QSize(532, 572));
    QCOMPARE(form.font().family(), QString("Segoe UI"));
    QCOMPARE(form.font().pointSize(), 9);
    for (QLabel* label : form.findChildren<QLabel*>())
        QVERIFY2(label->font().bold(), qPrintable(label->text()));

    // Tab order, bound column, width in px and maximum length in characters.
    struct Expect { QWidget* control; const char* column; int width; int maxLength; };
    // Listed in the expected tab order. `maxLength` is checked only for edits and memos, so the 0
    // given for the combo boxes and check box is unused.
    const Expect edits[] = {
        {form.DBEditNom, "Nom", 264, 20},
        {form.DBEditTitre, "Titre", 400, 60},
        {form.ComboFichier1, "Premier_fi", 145, 0},
        {form.ComboFichier2, "second_fi", 145, 0},
        {form.DBEditListeChamp, "ListeChamp", 500, 300},
        {form.DBEditListeTaill, "ListeTaill", 500, 80},
        {form.DBEditListePosit, "ListePosit", 500, 80},
        {form.DBMemoSelect, "Select_", 399, 200},
        {form.DBMemoFrom, "from_", 401, 200},
        {form.DBEditOrderBy, "OrderBy_", 500, 200},
        {form.DBEditExpression, "Expression", 500, 100},
        {form.DBCheckNewPage, "NewPage", 97, 0},
    };
    QWidget* previous = nullptr;
    for (const Expect& e : edits) {
        const QString what = e.control->objectName();
        // The check box may be wider than 97 px only if its size hint asks for more.
        if (e.control == form.DBCheckNewPage)   // widened when its caption needs more in the font at hand
            QCOMPARE(e.control->width(), std::max(e.width, e.control->sizeHint().width()));
        else
            QCOMPARE(e.control->width(), e.width);
        if (auto* edit = qobject_cast<dbcontrols::DBEdit*>(e.control)) {
            QCOMPARE(edit->dataField(), QString(e.column));
            QCOMPARE(edit->maxLength(), e.maxLength);
        } else if (auto* memo = qobject_cast<dbcontrols::DBMemo*>(e.control)) {
            QCOMPARE(memo->dataField(), QString(e.column));
            QCOMPARE(memo->maxLength(), e.maxLength);
        } else if (auto* combo = qobject_cast<dbcontrols::DBComboBox*>(e.control)) {
            QCOMPARE(combo->dataField(), QString(e.column));
        } else if (auto* box = qobject_cast<dbcontrols::DBCheckBox*>(e.control)) {
            QCOMPARE(box->dataField(), QString(e.column));
            QCOMPARE(box->text(), QString("Nouvelle page"));
        }
        if (previous)
            QVERIFY2(nextTabStop(previous) == e.control, qPrintable(what));
        previous = e.control;
    }
    // After the last field, focus goes to the quit button.
    QCOMPARE(nextTabStop(form.DBCheckNewPage), form.BtnQuit);
    QCOMPARE(form.DBMemoSelect->height(), 68);
    QCOMPARE(form.DBMemoFrom->height(), 98);
    QCOMPARE(form.BtnQuit->size(), QSize(39, 37));
    // `right()` is x + width − 1, so this puts the button's right edge 8 px inside the form's
    // right edge.
    QCOMPARE(form.BtnQuit->geometry().right(), form.width() - 1 - 8);
    QCOMPARE(form.BtnQuit->y(), 8);
    QCOMPARE(form.DBNavigator->size(), QSize(240, 25));
    QVERIFY(form.DBNavigator->x() > form.ComboFichier2->geometry().right());
    for (QWidget* w : form.findChildren<QWidget*>())
        if (w->isWindow() == false && w->parentWidget() == &form)
            QVERIFY2(form.rect().contains(w->geometry()), qPrintable(w->objectName()));
}

void TestCatalogue::newStoresDefinitionAtOnce()
{
    QFETCH(int, backend);
    START(Backend(backend));
    // One existing definition, so after New the count goes from 1 to 2.
    exec("INSERT INTO ParaReportSystem (Nom) VALUES ('Existant')");
    catalogue().refresh();

    QVariant idDuringWindow;
    State stateDuringWindow = State::Inactive;
    m_dialogs->onModal = [&](QDialog& dialog) {
        auto& form = static_cast<Form&>(dialog);
        // Captured while the window is open, to show the row was already stored before it
        // appeared.
        idDuringWindow = catalogue().fieldByName("ID")->value();
        stateDuringWindow = catalogue().state();
        // The window shows the new definition, defaults included.
        [&] {
            QCOMPARE(form.DBEditNom->text(), QString());
            QVERIFY(!form.DBCheckNewPage->isChecked());
        }();
        return int(QDialog::Rejected);   // closed without typing anything
    };
    m_main->NewReport->click();

    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join('\n')));
    QCOMPARE(m_dialogs->modalTitles, QStringList{"Paramètres état"});
    // Browse with a non-null ID means the new row was posted, not left pending.
    QCOMPARE(stateDuringWindow, State::Browse);   // posted before the window shows
    QVERIFY(!idDuringWindow.isNull());
    QCOMPARE(openParameterWindows(), 0);          // released by the handler
    QVERIFY(!catalogue().controlsDisabled());

    QVERIFY(reread(idDuringWindow));
    QCOMPARE(catalogue().recordCount(), 2);
    // Nom is left null, while the layout fields get their defaults: portrait, wrap and grid on, 10
    // mm margins, Arial 8.
    QVERIFY(column("Nom").isNull());
    QVERIFY(column("Titre").isNull());
    QVERIFY(column("ListeChamp").isNull());
    QCOMPARE(column("NewPage").toBool(), false);
    QVERIFY(!column("NewPage").isNull());
    QCOMPARE(column("Portrait").toBool(), true);
    QCOMPARE(column("LigneWrap").toBool(), true);
    QCOMPARE(column("Grille").toBool(), true);
    QCOMPARE(column("MargeG").toDouble(), 10.0);
    QCOMPARE(column("MargeD").toDouble(), 10.0);
    QCOMPARE(column("MargeH").toDouble(), 10.0);
    QCOMPARE(column("PoliceName").toString(), QString("Arial"));
    QCOMPARE(column("PoliceTail").toInt(), 8);
}

void TestCatalogue::copyKeepsEveryValueAndNull()
{
    QFETCH(int, backend);
    START(Backend(backend));
    // The source mixes values with NULLs in text, numeric and boolean columns, plus a second table
    // of a single space, so the copy must keep each one exactly.
    exec("INSERT INTO ParaReportSystem (Nom, Titre, Titrenlig, PageTitre, Premier_fi, second_fi, trois_fi, "
         "Select_, from_, Where_, GroupBy_, OrderBy_, MargeG, MargeD, MargeH, Portrait, Grille, LigneWrap, "
         "PoliceName, PoliceTail, Expression, NewPage, ListeChamp, ListeTaill, ListePosit, ListeForma) VALUES "
         "('Source', 'Le titre', 3, NULL, 'Clients', ' ', 'T3', 'sel', 'Clients c', 'c.Num > 1', NULL, 'Nom', "
         "12.5, NULL, 7, false, NULL, false, 'Courier', NULL, 'Ville', true, 'NUM,NOM', '60,180', '0,1', NULL)");
    exec("INSERT INTO ParaReportSystem (Nom) VALUES ('Autre')");
    catalogue().refresh();
    QVERIFY(catalogue().locate("Nom", "Source"));
    const QVariant sourceId = column("ID");

    m_main->CopyReport->click();
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join('\n')));
    QCOMPARE(m_dialogs->modalTitles.size(), 1);
    const QVariant copyId = column("ID");
    QVERIFY(!copyId.isNull());
    QVERIFY(copyId != sourceId);
    // The copy must leave the after-insert handler attached again.
    QVERIFY(catalogue().hasAfterInsert());

    QVERIFY(reread(sourceId));
    // Snapshotted by field index, then compared index by index with the copy's fields, skipping
    // ID.
    std::vector<QVariant> source;
    for (int i = 0; i < catalogue().fieldCount(); ++i)
        source.push_back(catalogue().field(i)->value());
    QVERIFY(reread(copyId));
    QCOMPARE(catalogue().recordCount(), 3);
    for (int i = 0; i < catalogue().fieldCount(); ++i) {
        const db::Field* f = catalogue().field(i);
        if (f->name().compare("ID", Qt::CaseInsensitive) == 0)
            continue;
        // A null stays null: none of the defaults of a new definition.
        QVERIFY2(f->value().isNull() == source[i].isNull(), qPrintable(f->name()));
        QVERIFY2(f->value() == source[i], qPrintable(f->name() + " : " + f->value().toString()));
    }
    QCOMPARE(column("Nom").toString(), QString("Source"));
    QVERIFY(column("MargeD").isNull());
    QVERIFY(column("PoliceTail").isNull());
    // The single space is kept as it is, not trimmed to empty.
    QCOMPARE(column("second_fi").toString(), QString(" "));
}

void TestCatalogue::copyOnEmptyCatalogue()
{
    QFETCH(int, backend);
    START(Backend(backend));
    // A copy on an empty catalogue has nothing to copy from. The new row has every field but ID
    // null, with none of the new-definition defaults.
    QVERIFY(catalogue().isEmpty());
    m_main->CopyReport->click();
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join('\n')));
    const QVariant id = column("ID");
    QVERIFY(reread(id));
    QCOMPARE(catalogue().recordCount(), 1);
    for (int i = 0; i < catalogue().fieldCount(); ++i) {
        const db::Field* f = catalogue().field(i);
        if (f->name().compare("ID", Qt::CaseInsensitive) != 0)
            QVERIFY2(f->isNull(), qPrintable(f->name()));
    }
}

void TestCatalogue::deleteRemovesAtOnceWithoutQuestion()
{
    QFETCH(int, backend);
    START(Backend(backend));
    exec("INSERT INTO ParaReportSystem (Nom) VALUES ('A')");
    exec("INSERT INTO ParaReportSystem (Nom) VALUES ('B')");
    catalogue().refresh();
    QVERIFY(catalogue().locate("Nom", "A"));
    m_main->DelReport->click();
    // Delete asks no confirmation question.
    QVERIFY(m_dialogs->questions.isEmpty());
    QVERIFY(m_dialogs->errors.isEmpty());
    // Refreshed so the counts come from the database rather than the cached rows.
    catalogue().refresh();
    QCOMPARE(catalogue().recordCount(), 1);
    QVERIFY(!catalogue().locate("Nom", "A"));
    QVERIFY(catalogue().locate("Nom", "B"));
}

void TestCatalogue::deleteOnEmptyCatalogue()
{
    START(Backend::Sqlite);
    m_main->DelReport->click();
    QCOMPARE(m_dialogs->errors,
             QStringList{"Impossible d'effectuer cette opération sur un ensemble de données vide"});
}

void TestCatalogue::deleteWhileInsertingCancelsInsertion()
{
    START(Backend::Sqlite);
    exec("INSERT INTO ParaReportSystem (Nom) VALUES ('Garde')");
    catalogue().refresh();
    // The catalogue is put into insert state with an unposted row.
    catalogue().append();
    catalogue().fieldByName("Nom")->setAsString("Brouillon");
    // Delete in insert state cancels the pending row, so only 'Garde' stays stored.
    m_main->DelReport->click();
    QVERIFY(m_dialogs->errors.isEmpty());
    QCOMPARE(catalogue().state(), State::Browse);
    catalogue().refresh();
    QCOMPARE(catalogue().recordCount(), 1);
    QVERIFY(catalogue().locate("Nom", "Garde"));
}

void TestCatalogue::doubleClickShowsCurrentAfterRefresh()
{
    QFETCH(int, backend);
    START(Backend(backend));
    exec("INSERT INTO ParaReportSystem (Nom, Titre, Premier_fi, second_fi) VALUES ('Alpha', 'A', 'Clients', ' ')");
    // Lower-case 'villes', to check that the combo box matches the stored name without regard to
    // case.
    exec("INSERT INTO ParaReportSystem (Nom, Titre, Premier_fi, second_fi) VALUES ('Beta', 'B', 'villes', 'Clients')");
    catalogue().refresh();
    QVERIFY(catalogue().locate("Nom", "Beta"));
    // Changed by someone else since the catalogue was read.
    exec("UPDATE ParaReportSystem SET Titre = 'Changé' WHERE Nom = 'Beta'");
    // 'Aaa' sorts before 'Beta', so after a refresh Beta is at another row. The window must still
    // show Beta, with the title changed since the read.
    exec("INSERT INTO ParaReportSystem (Nom) VALUES ('Aaa')");

    QString nom, titre, first, second;
    QStringList choices1, choices2;
    m_dialogs->onModal = [&](QDialog& dialog) {
        auto& form = static_cast<Form&>(dialog);
        nom = form.DBEditNom->text();
        titre = form.DBEditTitre->text();
        first = form.ComboFichier1->currentText();
        second = form.ComboFichier2->currentText();
        choices1 = form.ComboFichier1->choices();
        choices2 = form.ComboFichier2->choices();
        return int(QDialog::Rejected);
    };
    doubleClickCatalogue();

    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join('\n')));
    QCOMPARE(nom, QString("Beta"));
    QCOMPARE(titre, QString("Changé"));
    const QStringList tables = m_dm->TableList->toStringList();
    QVERIFY(tables.contains("Clients", Qt::CaseInsensitive));
    QCOMPARE(choices1, tables);
    // The second combo box offers the same tables plus a single-space entry at the end.
    QCOMPARE(choices2, tables + QStringList{" "});
    QCOMPARE(first.compare("villes", Qt::CaseInsensitive), 0);
    QCOMPARE(second.compare("Clients", Qt::CaseInsensitive), 0);
    QCOMPARE(openParameterWindows(), 0);
    // Two rows inserted by the test plus 'Aaa' added behind the catalogue's back.
    QCOMPARE(catalogue().recordCount(), 3);
}

void TestCatalogue::unknownFirstTableShowsEmptyAndStays()
{
    START(Backend::Sqlite);
    exec("INSERT INTO ParaReportSystem (Nom, Premier_fi) VALUES ('Gamma', 'Inconnue')");
    catalogue().refresh();
    int index = 0;
    // Start values the window cannot produce, so -1 and an empty text prove what it set.
    QString shown = "?";
    m_dialogs->onModal = [&](QDialog& dialog) {
        auto& form = static_cast<Form&>(dialog);
        index = form.ComboFichier1->currentIndex();
        shown = form.ComboFichier1->currentText();
        // Shown so the quit button acts on a visible window, as for a user.
        form.show();
        form.BtnQuit->click();
        return form.result();
    };
    doubleClickCatalogue();
    // A stored table name missing from the list shows no selection.
    QCOMPARE(index, -1);
    QCOMPARE(shown, QString());
    catalogue().refresh();
    QVERIFY(catalogue().locate("Nom", "Gamma"));
    // Closing without touching the combo box keeps the unknown name stored.
    QCOMPARE(column("Premier_fi").toString(), QString("Inconnue"));
}

void TestCatalogue::editsStoredOnClose()
{
    QFETCH(int, backend);
    START(Backend(backend));
    exec("INSERT INTO ParaReportSystem (Nom, Titre, Premier_fi, second_fi, NewPage) "
         "VALUES ('Alpha', 'Ancien', 'Clients', 'Villes', false)");
    catalogue().refresh();
    const QVariant id = column("ID");

    bool closed = false;
    m_dialogs->onModal = [&](QDialog& dialog) {
        auto& form = static_cast<Form&>(dialog);
        form.show();
        // Selects the old title so the typed text replaces it rather than adding to it.
        form.DBEditTitre->selectAll();
        QTest::keyClicks(form.DBEditTitre, "Nouveau titre");
        QTest::keyClicks(form.DBMemoFrom, "Clients c");
        form.DBCheckNewPage->click();
        // Emits `activated` with the last index to act as a user's choice; setting the index alone
        // would not emit it.
        emit form.ComboFichier2->activated(form.ComboFichier2->count() - 1);   // the single space
        form.BtnQuit->click();
        // True when the quit button both saved and closed the window.
        closed = !form.isVisible();
        return form.result();
    };
    doubleClickCatalogue();
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join('\n')));
    QVERIFY(closed);
    QCOMPARE(catalogue().state(), State::Browse);
    QVERIFY(reread(id));
    QCOMPARE(column("Titre").toString(), QString("Nouveau titre"));
    QCOMPARE(column("from_").toString(), QString("Clients c"));
    QCOMPARE(column("NewPage"), QVariant(true));
    QCOMPARE(column("second_fi").toString(), QString(" "));
    QCOMPARE(column("Premier_fi").toString(), QString("Clients"));

    // Unticking stores false.
    m_dialogs->onModal = [&](QDialog& dialog) {
        auto& form = static_cast<Form&>(dialog);
        form.show();
        form.DBCheckNewPage->click();
        form.BtnQuit->click();
        return form.result();
    };
    doubleClickCatalogue();
    QVERIFY(reread(id));
    QCOMPARE(column("NewPage"), QVariant(false));
}

void TestCatalogue::changedOnAnotherWorkstation_data()
{
    QTest::addColumn<int>("backend");
    // A change to another column made elsewhere is merged with the local title. A change to the
    // same column, the title, is a conflict.
    QTest::addColumn<QString>("elsewhere");   // what the other workstation changed meanwhile
    QTest::addColumn<bool>("conflict");
    for (Backend b : fixtures::allBackends) {
        const QString name = fixtures::backendName(b);
        QTest::newRow(qPrintable(name + ": the FROM text")) << int(b) << "from_ = 'Villes v'" << false;
        QTest::newRow(qPrintable(name + ": the title")) << int(b) << "Titre = 'Autre poste'" << true;
    }
}

void TestCatalogue::changedOnAnotherWorkstation()
{
    QFETCH(int, backend);
    QFETCH(QString, elsewhere);
    QFETCH(bool, conflict);
    START(Backend(backend));
    exec("INSERT INTO ParaReportSystem (Nom, Titre, from_) VALUES ('Alpha', 'Ancien', 'Clients c')");
    catalogue().refresh();
    QVERIFY(catalogue().locate("Nom", "Alpha"));
    const QVariant id = column("ID");

    bool openAfterSave = false;
    QString textAfterSave;
    m_dialogs->onModal = [&](QDialog& dialog) {
        auto& form = static_cast<Form&>(dialog);
        form.show();
        form.DBEditTitre->selectAll();
        QTest::keyClicks(form.DBEditTitre, "Mon titre");
        // Runs while the window holds an unsaved edit, as another workstation would. The statement
        // has no WHERE, but the table holds only this row.
        exec("UPDATE ParaReportSystem SET " + elsewhere);
        form.BtnQuit->click();
        // On conflict the window stays open and keeps the typed title.
        openAfterSave = form.isVisible();
        textAfterSave = form.DBEditTitre->text();
        if (openAfterSave) {
            // The navigator's cancel drops the edit; the window then closes.
            form.DBNavigator->BtnClick(dbcontrols::DBNavigator::Cancel);
            form.BtnQuit->click();
        }
        return form.result();
    };
    doubleClickCatalogue();

    QVERIFY(reread(id));
    if (!conflict) {
        QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join('\n')));
        QVERIFY(!openAfterSave);
        QCOMPARE(column("Titre").toString(), QString("Mon titre"));
        QCOMPARE(column("from_").toString(), QString("Villes v"));
        return;
    }
    QVERIFY(openAfterSave);
    QCOMPARE(textAfterSave, QString("Mon titre"));
    // Exactly one error, the conflict message built for this definition's name.
    QCOMPARE(m_dialogs->errors, QStringList{data::definitionConflictMessage("Alpha")});
    // The other workstation's title is what stays stored.
    QCOMPARE(column("Titre").toString(), QString("Autre poste"));
    QCOMPARE(catalogue().state(), State::Browse);
}

void TestCatalogue::refusedPostKeepsWindowOpen()
{
    QFETCH(int, backend);
    START(Backend(backend));
    exec("INSERT INTO ParaReportSystem (Nom, Titre, Premier_fi) VALUES ('Alpha', 'Ancien', 'Clients')");
    exec("INSERT INTO ParaReportSystem (Nom, Titre) VALUES ('Beta', 'Autre')");
    // PostgreSQL refuses the title through a CHECK constraint. The other backends get a trigger
    // that aborts any update to it.
    if (fixtures::isPostgres(Backend(backend)))
        exec("ALTER TABLE ParaReportSystem ADD CONSTRAINT titre_permis CHECK (Titre <> 'interdit')");
    else
        exec("CREATE TRIGGER titre_permis BEFORE UPDATE ON ParaReportSystem WHEN NEW.Titre = 'interdit' "
             "BEGIN SELECT RAISE(ABORT, 'titre_permis'); END");
    catalogue().refresh();
    QVERIFY(catalogue().locate("Nom", "Alpha"));
    const QVariant id = column("ID");

    bool openAfterRefusal = false;
    State stateAfterRefusal = State::Inactive;
    QString textAfterRefusal;
    int errorsAfterRefusal = 0;
    bool closedAtLast = false;
    m_dialogs->onModal = [&](QDialog& dialog) {
        auto& form = static_cast<Form&>(dialog);
        form.show();
        form.DBEditTitre->selectAll();
        QTest::keyClicks(form.DBEditTitre, "interdit");
        // The first Quit tries to save and is refused. The window stays open in Edit state with
        // the typed text and one error shown.
        form.BtnQuit->click();
        openAfterRefusal = form.isVisible();
        stateAfterRefusal = catalogue().state();
        textAfterRefusal = form.DBEditTitre->text();
        errorsAfterRefusal = int(m_dialogs->errors.size());
        // Escape (reject) is refused the same way.
        QTest::keyClick(&form, Qt::Key_Escape);
        openAfterRefusal = openAfterRefusal && form.isVisible();
        form.DBEditTitre->selectAll();
        // A permitted title, after which Quit saves and closes.
        QTest::keyClicks(form.DBEditTitre, "Permis");
        form.BtnQuit->click();
        closedAtLast = !form.isVisible();
        return form.result();
    };
    doubleClickCatalogue();

    QVERIFY(openAfterRefusal);
    QCOMPARE(stateAfterRefusal, State::Edit);
    QCOMPARE(textAfterRefusal, QString("interdit"));
    QCOMPARE(errorsAfterRefusal, 1);
    QCOMPARE(m_dialogs->errors.size(), 2);
    QVERIFY2(m_dialogs->errors.first().contains("titre_permis"), qPrintable(m_dialogs->errors.first()));
    QVERIFY(closedAtLast);
    QVERIFY(reread(id));
    QCOMPARE(column("Titre").toString(), QString("Permis"));
    // Only the edited column changed, and the other definition is untouched.
    QCOMPARE(column("Premier_fi").toString(), QString("Clients"));
    QVERIFY(catalogue().locate("Nom", "Beta"));
    QCOMPARE(column("Titre").toString(), QString("Autre"));
}

void TestCatalogue::failuresEndOperationCleanly_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("connected");
    QTest::newRow("new, not connected") << "new" << false;
    QTest::newRow("copy, not connected") << "copy" << false;
    QTest::newRow("double-click, not connected") << "dblclick" << false;
    QTest::newRow("new refused by the database") << "new" << true;
    QTest::newRow("copy refused by the database") << "copy" << true;
}

void TestCatalogue::failuresEndOperationCleanly()
{
    QFETCH(QString, operation);
    QFETCH(bool, connected);
    START(Backend::Sqlite);
    exec("INSERT INTO ParaReportSystem (Nom) VALUES ('Alpha')");
    // Every insert is refused.
    exec("CREATE TRIGGER refus BEFORE INSERT ON ParaReportSystem "
         "BEGIN SELECT RAISE(ABORT, 'insertion refusée'); END");
    catalogue().refresh();
    if (!connected)
        m_dm->MSConnection->close();

    if (operation == "new")
        m_main->NewReport->click();
    else if (operation == "copy")
        m_main->CopyReport->click();
    else
        doubleClickCatalogue();

    // Each failure is reported once. The refusal's text comes through only when the database was
    // reached.
    QCOMPARE(m_dialogs->errors.size(), 1);
    if (connected)
        QVERIFY2(m_dialogs->errors.first().contains("insertion refusée"), qPrintable(m_dialogs->errors.first()));
    QVERIFY(m_dialogs->modalTitles.isEmpty());     // the window is not shown
    QCOMPARE(openParameterWindows(), 0);           // and it is released
    QVERIFY(!catalogue().controlsDisabled());      // the display is resumed
    QVERIFY(catalogue().hasAfterInsert());         // the defaults are attached again
    if (connected) {
        // No refused row left pending; the catalogue works on.
        QCOMPARE(catalogue().state(), State::Browse);
        QCOMPARE(catalogue().recordCount(), 1);
        exec("DROP TRIGGER refus");
        // With the trigger gone, New works again: no further error and one more row.
        m_main->NewReport->click();
        QCOMPARE(m_dialogs->errors.size(), 1);
        catalogue().refresh();
        QCOMPARE(catalogue().recordCount(), 2);
    }
}

void TestCatalogue::copyAfterSaveCopiesSavedLayout()
{
    QFETCH(int, backend);
    START(Backend(backend));
    const QTemporaryDir exportDir;
    // Points layout files into a temporary directory for this test. The empty path at the end
    // resets it.
    layout::GridReport::setDesignBasePath(exportDir.path() + QStringLiteral("/Report"));
    // Given a definition over Clients, both its columns shown by default
    exec("INSERT INTO ParaMPD (Nom_table, Field_name, Field_type, Field_len, Field_dec, Titre, Defaut, "
         "Currency, Ordre) VALUES ('Clients', 'Num', 'N', 6, 0, 'Numéro', true, false, 1), "
         "('Clients', 'Nom', 'C', 30, 0, 'Nom', true, false, 2)");
    exec("INSERT INTO ParaReportSystem (Nom, Titre, Premier_fi, second_fi, from_, Portrait, Grille, LigneWrap, "
         "MargeG, MargeD, MargeH, PoliceName, PoliceTail) "
         "VALUES ('Clients', 'Avant', 'Clients', ' ', 'Clients', true, true, false, 10, 10, 10, 'Arial', 8)");
    catalogue().refresh();
    QVERIFY(catalogue().locate(QStringLiteral("Nom"), QStringLiteral("Clients")));
    const QVariant sourceId = column("ID");

    // When its layout is changed and saved in the layout window
    m_dialogs->onModal = [&](QDialog& dialog) {
        // Only the layout window is acted on. Any other modal window is just rejected.
        if (auto* form = qobject_cast<layout::TMainReportForm*>(&dialog)) {
            // Hiding Num leaves only Nom in the saved column list.
            form->DbGrid->findColumn(QStringLiteral("Num"), Qt::CaseSensitive)->setVisible(false);
            form->TitreRapport->setText(QStringLiteral("Après"));
            form->SaveReport->click();
        }
        return int(QDialog::Rejected);
    };
    // Opens the layout window on the current definition.
    m_main->BtnModif->click();
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join('\n')));

    // the catalogue shows the saved layout on the same definition
    QCOMPARE(column("ID"), sourceId);
    QCOMPARE(column("Titre").toString(), QStringLiteral("Après"));
    QCOMPARE(column("ListeChamp").toString(), QStringLiteral("Nom"));

    // and a copy made right away copies it
    m_main->CopyReport->click();
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join('\n')));
    QVERIFY(column("ID") != sourceId);
    QVERIFY(reread(column("ID")));
    QCOMPARE(column("Nom").toString(), QStringLiteral("Clients"));
    QCOMPARE(column("Titre").toString(), QStringLiteral("Après"));
    QCOMPARE(column("ListeChamp").toString(), QStringLiteral("Nom"));
    QVERIFY(!column("ListeTaill").toString().isEmpty());
    QCOMPARE(column("ListePosit").toString(), QStringLiteral("1"));
    layout::GridReport::setDesignBasePath(QString());
}


void TestCatalogue::doubleClickBelowRows_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("empty");
    QTest::newRow("before connecting") << false << true;
    QTest::newRow("empty catalogue") << true << true;
    QTest::newRow("below the rows") << true << false;
}

void TestCatalogue::doubleClickBelowRows()
{
    QFETCH(bool, connected);
    QFETCH(bool, empty);
    // Given the main window shown, with or without a connection and rows,
    if (connected) {
        START(Backend::Sqlite);
        if (!empty) {
            exec("INSERT INTO ParaReportSystem (Nom) VALUES ('Ventes')");
            catalogue().refresh();
        }
    } else {
        // Default connection settings and no connection step, so the catalogue stays closed.
        m_dm = std::make_unique<data::TDataRep>(db::ConnectionSettings{});
        m_main = std::make_unique<app::TmainForm>(*m_dm);
    }
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    // when the user double-clicks the grid's empty space below the rows,
    QTableView* view = m_main->GridEtat->view();
    // 5 px above the bottom of the viewport, which the next line checks holds no row.
    const QPoint below(20, view->viewport()->height() - 5);
    QVERIFY(!view->indexAt(below).isValid());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, below);
    // then the edit runs as on a row: before connecting it reports the
    // closed catalogue, otherwise the parameters window is shown.
    if (connected) {
        QCOMPARE(m_dialogs->modalTitles, QStringList{QStringLiteral("Paramètres état")});
        QVERIFY(m_dialogs->errors.isEmpty());
    } else {
        QCOMPARE(m_dialogs->modalTitles, QStringList());
        // Without a connection the edit reports the closed catalogue once and shows no window.
        QCOMPARE(m_dialogs->errors.size(), 1);
    }
}

void TestCatalogue::sortMarkerStaysOnNom()
{
    START(Backend::Sqlite);
    exec("INSERT INTO ParaReportSystem (Nom, Premier_fi) VALUES ('B', 'Villes')");
    exec("INSERT INTO ParaReportSystem (Nom, Premier_fi) VALUES ('A', 'Clients')");
    catalogue().refresh();
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    QHeaderView* header = m_main->GridEtat->view()->horizontalHeader();
    auto clickTitle = [&](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2));
    };
    // Clicks on another title, then twice on Nom, leave the marker where the
    // rows are ordered: Nom, ascending.
    for (int section : {1, 0, 0}) {
        clickTitle(section);
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }
    // The test expects 'A' as the current row after the clicks.
    QCOMPARE(column("Nom").toString(), QString("A"));
}

void TestCatalogue::postedDefinitionTakesItsPlaceByNom()
{
    QFETCH(int, backend);
    START(Backend(backend));
    exec("INSERT INTO ParaReportSystem (Nom) VALUES ('B')");
    exec("INSERT INTO ParaReportSystem (Nom) VALUES ('D')");
    catalogue().refresh();
    auto names = [&] {
        QStringList list;
        // Reads Nom row by row in the dataset's order, which is the order the grid shows.
        const int nom = catalogue().fieldByName("Nom")->index();
        for (int row = 0; row < catalogue().recordCount(); ++row)
            list << catalogue().valueAt(row, nom).toString();
        return list;
    };
    // The grid view's current row, compared with the dataset's record number to check they agree.
    auto gridRow = [&] { return m_main->GridEtat->view()->currentIndex().row(); };
    // A copy of D is stored next to it and is the current row, in the grid too,
    QVERIFY(catalogue().locate("Nom", "D"));
    const QVariant original = column("ID");
    m_main->CopyReport->click();
    // The copy takes its place by name, next to the D it came from, and becomes current.
    QCOMPARE(names(), (QStringList{"B", "D", "D"}));
    QVERIFY(column("ID") != original);
    QCOMPARE(gridRow(), catalogue().recNo());
    // renamed C in the parameters window, it moves between B and D and stays current;
    catalogue().edit();
    catalogue().fieldByName("Nom")->setAsString("C");
    catalogue().post();
    QCOMPARE(names(), (QStringList{"B", "C", "D"}));
    QCOMPARE(column("Nom").toString(), QString("C"));
    // Renamed C, the row moves between B and D, to row 1 in both the dataset and the grid.
    QCOMPARE(gridRow(), 1);
    // a new definition, its name still empty, comes first.
    m_main->NewReport->click();
    // A new definition with an empty name sorts first and becomes current at row 0.
    QCOMPARE(names().first(), QString());
    QCOMPARE(catalogue().recNo(), 0);
    QCOMPARE(gridRow(), 0);
}

int runExpressionCheckTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        // Scoped so the catalogue suite and everything it built are destroyed before the next
        // suite runs.
        TestCatalogue catalogue;
        status |= QTest::qExec(&catalogue, argc, argv);
    }
    // Each suite returns its failure count, and OR-ing them makes the exit status non-zero if
    // either suite failed.
    status |= runExpressionCheckTests(argc, argv);
    return status;
}

#include "tst_catalogue.moc"
