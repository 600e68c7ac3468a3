// The dictionary window's rows under the table choice and the grid's column
// filters together.
#include "common/ErrorHandler.h"
#include "data/DataReport.h"
#include "data/TableList.h"
#include "db/Connection.h"
#include "db/Field.h"
#include "db/Table.h"
#include "dictionary/MPDMaj.h"
#include "grid/ColumnFilter.h"
#include "grid/DataGrid.h"
#include "grid/FilterPopup.h"
#include "grid/GridColumn.h"
#include "support/DbFixtures.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

using fixtures::Backend;
using Form = dictionary::TStruMajForm;
using grid::ColumnFilter;

namespace {

// Places of the grid columns used here.
constexpr int TypeColumn = 6;    // "Type", Field_type
constexpr int VisuColumn = 10;   // "Visu", a check box

// Entries of two tables: (table, column, type, Ordre, Visualisation).
const QStringList Entries{
    "('Clients', 'Num', 'N', 1, 1)",  "('Clients', 'Nom', 'C', 2, 1)", "('Clients', 'Code', 'N', 3, 0)",
    "('Villes', 'Ville', 'C', 1, 0)", "('Villes', 'Cp', 'N', 2, 1)",
};

QStringList insertEntries()
{
    QStringList sql;
    for (const QString& values : Entries)
        sql << "INSERT INTO ParaMPD (Nom_table, Field_name, Field_type, Ordre, Visualisation) VALUES " + values;
    return sql;
}

} // namespace

class TestDictionaryFilter : public QObject {
    Q_OBJECT
private slots:
    void init() { m_dialogs = std::make_unique<ScriptedDialogs>(); }
    void cleanup()
    {
        m_form.reset();
        m_dm.reset();
        m_db.reset();
        m_dialogs.reset();
    }

    void filterIsOnInTheDictionaryGrid();
    void tableChoiceAndColumnFilter();
    void allTablesKeepsColumnFilter();
    void synchronisationKeepsColumnFilter_data();
    void synchronisationKeepsColumnFilter();
    void refusedEditKeepsFiltersAsShown();

private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<fixtures::TempDatabase> m_db;
    std::unique_ptr<data::TDataRep> m_dm;
    std::unique_ptr<Form> m_form;

    // A SQLite database with the statements of `setup`, TableList holding
    // Clients and Villes, and the window created with FormShow done.
    bool start(const QStringList& setup)
    {
        m_db = std::make_unique<fixtures::TempDatabase>(Backend::Sqlite);
        if (!fixtures::createWith(*m_db, setup))
            return false;
        m_dm = std::make_unique<data::TDataRep>(m_db->settings());
        m_dm->MSConnection->open();
        m_dm->TableList->append("Clients");
        m_dm->TableList->append("Villes");
        m_form = std::make_unique<Form>(*m_dm);
        m_form->FormShow(m_form.get());
        return true;
    }

    // "table.column" of the rows MPD shows, in order; the grid must show
    // as many.
    QStringList shown()
    {
        QStringList rows;
        db::Table& mpd = *m_form->MPD;
        const int table = mpd.fieldByName("Nom_table")->index();
        const int column = mpd.fieldByName("Field_name")->index();
        for (int row = 0; row < mpd.recordCount(); ++row)
            rows << mpd.valueAt(row, table).toString() + "." + mpd.valueAt(row, column).toString();
        if (m_form->GridMPD->view()->model()->rowCount() != rows.size())
            rows << QStringLiteral("(the grid shows %1 rows)").arg(m_form->GridMPD->view()->model()->rowCount());
        return rows;
    }

    // Opens the filter list of a grid column as its title button does
    // (an error goes to the general error handler); null when none opens.
    grid::FilterPopup* openList(int column)
    {
        grid::FilterPopup* popup = nullptr;
        common::runGuarded([&] { popup = m_form->GridMPD->showFilterPopup(column); });
        return popup;
    }

    // Picks `text` in the filter list of a grid column, as the user does.
    bool pick(int column, const QString& text)
    {
        grid::FilterPopup* popup = openList(column);
        if (!popup)
            return false;
        const auto found = popup->list()->findItems(text, Qt::MatchExactly);
        if (found.isEmpty()) {
            popup->close();
            return false;
        }
        popup->choose(popup->list()->row(found.first()));
        return true;
    }

    QStringList offered(int column)
    {
        grid::FilterPopup* popup = openList(column);
        QStringList texts;
        if (!popup)
            return texts;
        for (int r = 0; r < popup->list()->count(); ++r)
            texts << popup->list()->item(r)->text();
        popup->close();
        return texts;
    }
};

#define START(setup)          \
    do {                      \
        if (!start(setup))    \
            return;           \
    } while (0)

void TestDictionaryFilter::filterIsOnInTheDictionaryGrid()
{
    START(insertEntries());
    QVERIFY(m_form->GridMPD->options().testFlag(grid::GridOption::AutoFilter));
    // Before any filter nothing is filtered: every entry of every table.
    QVERIFY(!m_form->MPD->filtered());
    QCOMPARE(shown().size(), Entries.size());
    // The check-box column is offered as Oui / Non.
    QCOMPARE(offered(VisuColumn), (QStringList{"(Tous)", "Non", "Oui"}));
}

void TestDictionaryFilter::tableChoiceAndColumnFilter()
{
    START(insertEntries());
    Form& f = *m_form;
    f.ListeFichier->setCurrentRow(1);   // Clients
    QCOMPARE(shown(), (QStringList{"Clients.Num", "Clients.Nom", "Clients.Code"}));
    // The list offers what the chosen table's rows show.
    QCOMPARE(offered(TypeColumn), (QStringList{"(Tous)", "C", "N"}));

    QVERIFY(pick(TypeColumn, "N"));
    QCOMPARE(shown(), (QStringList{"Clients.Num", "Clients.Code"}));
    // The dataset's navigation walks the same rows as the grid.
    QCOMPARE(f.MPD->recNo(), 0);
    f.MPD->next();
    QCOMPARE(f.MPD->fieldByName("Field_name")->asString(), QString("Code"));
    f.MPD->next();
    QVERIFY(f.MPD->eof());

    // A second column: AND.
    QVERIFY(pick(VisuColumn, "Oui"));
    QCOMPARE(shown(), (QStringList{"Clients.Num"}));
    QVERIFY(pick(VisuColumn, "(Tous)"));

    // Another table: the column filter stays.
    f.ListeFichier->setCurrentRow(2);   // Villes
    QCOMPARE(shown(), (QStringList{"Villes.Cp"}));
    QCOMPARE(f.GridMPD->columnFilter(TypeColumn), ColumnFilter::value("N"));

    // Clearing the column filter keeps the table choice.
    QVERIFY(pick(TypeColumn, "(Tous)"));
    QCOMPARE(shown(), (QStringList{"Villes.Ville", "Villes.Cp"}));
    QCOMPARE(f.chosenTable(), QString("Villes"));
    QVERIFY(m_dialogs->errors.isEmpty());
}

void TestDictionaryFilter::allTablesKeepsColumnFilter()
{
    START(insertEntries());
    Form& f = *m_form;
    f.ListeFichier->setCurrentRow(1);   // Clients
    QVERIFY(pick(TypeColumn, "C"));
    QCOMPARE(shown(), (QStringList{"Clients.Nom"}));

    f.ListeFichier->setCurrentRow(0);   // TOUS: only the table choice goes
    QCOMPARE(f.chosenTable(), QString());
    QCOMPARE(shown(), (QStringList{"Clients.Nom", "Villes.Ville"}));
    QVERIFY(f.GridMPD->column(0)->isVisible());

    QVERIFY(pick(TypeColumn, "(Tous)"));
    QVERIFY(!f.MPD->filtered());
    QCOMPARE(shown().size(), Entries.size());
}

void TestDictionaryFilter::synchronisationKeepsColumnFilter_data()
{
    QTest::addColumn<int>("listRow");   // the list's entry chosen before the run
    QTest::newRow("all tables") << 0;
    QTest::newRow("a table chosen") << 1;
}

void TestDictionaryFilter::synchronisationKeepsColumnFilter()
{
    QFETCH(int, listRow);
    START(QStringList({"CREATE TABLE Clients (Num int, Nom varchar(30))",
                       "CREATE TABLE Villes (Ville varchar(30), Cp int)",
                       "INSERT INTO ParaMPD (Nom_table, Field_name, Field_type, Ordre) VALUES ('Clients', 'Num', 'N', 1)"}));
    Form& f = *m_form;
    f.ListeFichier->setCurrentRow(listRow);
    QVERIFY(pick(TypeColumn, "N"));
    QCOMPARE(shown(), (QStringList{"Clients.Num"}));

    f.MajBaseClick(f.MajBase);
    QVERIFY(m_dialogs->errors.isEmpty());
    // The run adds Nom, Ville and Cp and switches the table choice off; the
    // column filter still applies, to every table's entries.
    QCOMPARE(f.chosenTable(), QString());
    QCOMPARE(f.GridMPD->columnFilter(TypeColumn), ColumnFilter::value("N"));
    QStringList rows = shown();
    rows.sort();
    QCOMPARE(rows, (QStringList{"Clients.Num", "Villes.Cp"}));
    QCOMPARE(f.MPD->recNo(), 0);
    QCOMPARE(f.ListeFichier->currentRow(), listRow);

    // The entries that the filter hides were stored all the same.
    QVERIFY(pick(TypeColumn, "(Tous)"));
    QCOMPARE(shown().size(), 4);
}

void TestDictionaryFilter::refusedEditKeepsFiltersAsShown()
{
    QStringList setup = insertEntries();
    setup << "CREATE TRIGGER refus BEFORE UPDATE ON ParaMPD WHEN NEW.Titre = 'refus' "
             "BEGIN SELECT RAISE(ABORT, 'titre refusé'); END";
    START(setup);
    Form& f = *m_form;
    QVERIFY(pick(TypeColumn, "C"));
    // The list of a filtered column offers the other values too.
    QCOMPARE(offered(TypeColumn), (QStringList{"(Tous)", "C", "N"}));
    const auto checkUnchanged = [&] {
        QCOMPARE(f.MPD->state(), db::Dataset::State::Edit);
        QCOMPARE(f.MPD->fieldByName("Titre")->asString(), QString("refus"));
        QCOMPARE(f.GridMPD->columnFilter(TypeColumn), ColumnFilter::value("C"));
        QStringList rows = shown();
        rows.sort();
        QCOMPARE(rows, (QStringList{"Clients.Nom", "Villes.Ville"}));
    };
    f.MPD->fieldByName("Titre")->setAsString("refus");

    // Opening the list stores the pending edit first; refused, no list
    // opens and nothing changes.
    QVERIFY(!openList(TypeColumn));
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY(m_dialogs->errors.first().contains("titre refusé"));
    checkUnchanged();

    // A filter set otherwise is refused the same way: the title goes back
    // to the filter the rows obey.
    f.GridMPD->setColumnFilter(TypeColumn, ColumnFilter::value("N"));
    QCOMPARE(m_dialogs->errors.size(), 2);
    checkUnchanged();

    // Corrected, the filter applies.
    f.MPD->fieldByName("Titre")->setAsString("Nom");
    QVERIFY(pick(TypeColumn, "N"));
    QStringList rows = shown();
    rows.sort();
    QCOMPARE(rows, (QStringList{"Clients.Code", "Clients.Num", "Villes.Cp"}));
    QCOMPARE(m_dialogs->errors.size(), 2);
}

QTEST_MAIN(TestDictionaryFilter)
#include "tst_dictionaryfilter.moc"
