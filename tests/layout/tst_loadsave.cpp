/*
 * Tests the layout window TMainReportForm against a temporary SQLite database. Each test inserts
 * one ParaReportSystem row and points the form's TableReport at it by ID. It then calls
 * LoadRapport, changes widgets or grid columns, and either calls SaveRapport or clicks SaveReport.
 * A separate query reads the stored row back. init builds fixed screen and character-width values,
 * scripted dialogs, the database, the data module whose connection the form uses, and a design
 * export directory; cleanup removes them with the form first and sets the global overrides back to
 * zero or empty. A failed save shows up in two ways: a thrown common::Error when SaveRapport is
 * called directly, or an entry in the scripted dialogs' error list when the button or the close
 * path handles it.
 */
#include "layout/GridReport.h"
#include "layout/LayoutGlobals.h"
#include "layout/MainReport.h"

#include "common/Errors.h"
#include "common/Screen.h"
#include "data/ConflictMessages.h"
#include "data/DataReport.h"
#include "db/Connection.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Table.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"
#include "page/MarginMarker.h"
#include "page/PageValues.h"
#include "page/PageWidget.h"
#include "report/Design.h"
#include "support/DbFixtures.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

using layout::TMainReportForm;

namespace {

// ID given to every definition row the tests insert; load and stored default to it, so single-row
// tests never name it.
constexpr int DefinitionId = 7;

// Wanted state of one grid column for setColumns: field name, pixel width and whether it shows.
// Hidden columns stay in the grid so the tests can check that saves skip them.
struct GridColumnSpec {
    QString field;
    int width;
    bool visible;
};

} // namespace

// Loading a stored definition into the layout window, saving the layout
// back, the save button with its design export, and the question asked
// before the window closes; over a temporary SQLite database.
class TestLoadSave : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadCopiesTheDefinition();
    // Each _data slot feeds rows to the slot of the same name that follows it; QFETCH and QTEST
    // read the columns it declares.
    void queryText_data();
    void queryText();
    void grouping_data();
    void grouping();
    void definitionNotFound();
    void saveStoresVisibleColumns();
    void saveWithoutVisibleColumns();
    void savedLayoutLoadsBack();
    void listTooLongIsRefused();
    void saveOfMissingRowWritesNothing();
    void saveQuestion_data();
    void saveQuestion();
    void failedSaveKeepsWindowOpen();
    void saveButtonExportsDesign();
    void unwritableExportKeepsChange();
    void failedSaveSkipsExport();
    void twoWorkstationsSave_data();
    void twoWorkstationsSave();

private:
    // Records the questions and errors the form shows, and supplies confirmAnswer as the reply to
    // its question; init creates it before the form.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<fixtures::TempDatabase> m_db;
    // Data module whose MSConnection both the form and stored() use; the form is built on a
    // reference to it, so cleanup resets the form first.
    std::unique_ptr<data::TDataRep> m_dataRep;
    std::unique_ptr<TMainReportForm> m_form;
    // Temporary directory under which GridReport writes the exported design (.tbr, .txt);
    // QTemporaryDir removes it with its files when reset.
    std::unique_ptr<QTemporaryDir> m_exportDir;

    // execAside returns an empty string on success and the error text otherwise, so any failing
    // statement fails the current test with its message.
    void exec(const QString& sql) { QCOMPARE(m_db->execAside(sql), QString()); }
    // A definition of table T1 with the given column values (SQL literals).
    void addDefinition(const QString& columns, const QString& values);
    // What the opening sequence does before it runs LoadRapport.
    void load(TMainReportForm& form, const QString& name, int id = DefinitionId);
    // Replaces every grid column with the given specs in list order, so a spec's position in the
    // list is the column index the save sees.
    void setColumns(const QList<GridColumnSpec>& columns);
    // One column of the stored row, read back from the database.
    QVariant stored(const QString& column);
};

void TestLoadSave::init()
{
    // Fixed screen values and a fixed character width keep pixel and millimetre conversions the
    // same on every machine; loadCopiesTheDefinition computes its marker position from the 96
    // given here.
    common::setScreenOverride(96, 1080);
    TMainReportForm::setCharacterWidthOverride(5.5);
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_db = std::make_unique<fixtures::TempDatabase>(fixtures::Backend::Sqlite);
    TABULON_CREATE_DB(*m_db);
    m_dataRep = std::make_unique<data::TDataRep>(m_db->settings());
    // The connection is opened before the form is built on this data module.
    m_dataRep->MSConnection->open();
    m_form = std::make_unique<TMainReportForm>(*m_dataRep);
    m_exportDir = std::make_unique<QTemporaryDir>();
    // Every design export goes under the temporary directory. Tests read designBasePath() back
    // rather than rebuilding the path, and unwritableExportKeepsChange points it at a missing
    // subdirectory.
    layout::GridReport::setDesignBasePath(m_exportDir->path() + QStringLiteral("/Report"));
    // T1 is the table every definition names as its source; its two rows are the count that
    // appears in the exported page title.
    exec(QStringLiteral("CREATE TABLE T1 (A INTEGER, B VARCHAR(20), C DOUBLE, D BOOLEAN)"));
    exec(QStringLiteral("INSERT INTO T1 VALUES (1, 'un', 1.5, 1), (2, 'deux', 2.5, 0)"));
}

void TestLoadSave::cleanup()
{
    // The form, data module and database go in reverse order of creation, because each is built on
    // the one made before it.
    m_form.reset();
    m_dataRep.reset();
    m_db.reset();
    m_dialogs.reset();
    m_exportDir.reset();
    // Global overrides are set back to zero or empty values so none lasts past this test.
    layout::GridReport::setDesignBasePath(QString());
    TMainReportForm::setCharacterWidthOverride(0);
    common::setScreenOverride(0, 0);
}

void TestLoadSave::addDefinition(const QString& columns, const QString& values)
{
    // Every row is named 'Ventes' with T1 as both Premier_fi and from_. columns and values are
    // pasted into the SQL unquoted, so callers pass SQL literals in matching order, e.g. columns
    // "Titre" with values "'Avant'".
    exec(QStringLiteral("INSERT INTO ParaReportSystem (ID, Nom, Premier_fi, from_, %1) "
                        "VALUES (%2, 'Ventes', 'T1', 'T1', %3)")
             .arg(columns)
             .arg(DefinitionId)
             .arg(values));
}

void TestLoadSave::load(TMainReportForm& form, const QString& name, int id)
{
    // The ID selects the row; LoadRapport then matches the name against Nom, which is why
    // definitionNotFound gets nothing for 'Vente' against 'Ventes'.
    form.TableReport->setSql({QStringLiteral("Select * from ParaReportSystem where ID=") + QString::number(id)});
    layout::CurrentReportName = name;
    form.LoadRapport();
}

void TestLoadSave::setColumns(const QList<GridColumnSpec>& columns)
{
    grid::DataGrid& g = *m_form->DbGrid;
    g.clearColumns();
    for (const GridColumnSpec& wanted : columns) {
        grid::GridColumn* c = g.addColumn();
        c->setFieldName(wanted.field);
        c->setWidth(wanted.width);
        c->setVisible(wanted.visible);
    }
}

QVariant TestLoadSave::stored(const QString& column)
{
    db::Query q(m_dataRep->MSConnection);
    // Always the DefinitionId row, read through a fresh query, so it shows what was written to the
    // database rather than what the form's TableReport holds.
    q.setSql({QStringLiteral("Select * from ParaReportSystem where ID=%1").arg(DefinitionId)});
    q.open();
    return q.fieldByName(column)->value();
}

void TestLoadSave::loadCopiesTheDefinition()
{
    // ListeChamp quotes "a b" and yields three names, while the width and position lists hold two
    // each; the load accepts lists of different lengths.
    addDefinition(QStringLiteral("Titre, Portrait, Grille, LigneWrap, MargeG, MargeD, MargeH, PoliceName, "
                                 "PoliceTail, second_fi, ListeChamp, ListeTaill, ListePosit"),
                  QStringLiteral("'Chiffre du mois', 0, 0, 0, 12.34, 7.5, 21.125, 'Liberation Serif', 14, "
                                 "'T2', 'B,\"a b\",D', '100,30', '1,3'"));

    // The name differs in letter case only: the definition is found.
    load(*m_form, QStringLiteral("VENTES"));

    TMainReportForm& f = *m_form;
    QCOMPARE(f.FID, DefinitionId);
    QCOMPARE(f.TitreRapport->text(), QStringLiteral("Chiffre du mois"));
    // Portrait 0 checks Pay, unchecks Port and makes the page landscape.
    QVERIFY(f.Pay->isChecked());
    QVERIFY(!f.Port->isChecked());
    QCOMPARE(f.Report->orientation(), page::Orientation::Landscape);
    QVERIFY(!f.Quadrillage->isChecked());
    QVERIFY(!f.LignVariable->isChecked());
    // Margins are real millimetres, not rounded.
    QCOMPARE(f.Report->values().leftMargin(), 12.34);
    QCOMPARE(f.Report->values().rightMargin(), 7.5);
    QCOMPARE(f.Report->values().topMargin(), 21.125);
    // Both grid fonts take name and size; the title font stays bold.
    QCOMPARE(f.DbGrid->dataFont().family(), QStringLiteral("Liberation Serif"));
    QCOMPARE(f.DbGrid->dataFont().pointSize(), 14);
    QCOMPARE(f.DbGrid->titleFont().family(), QStringLiteral("Liberation Serif"));
    QCOMPARE(f.DbGrid->titleFont().pointSize(), 14);
    QVERIFY(f.DbGrid->titleFont().bold());
    // Fichier1 comes from Premier_fi and Fichier2 from second_fi.
    QCOMPARE(f.Fichier1, QStringLiteral("T1"));
    QCOMPARE(f.Fichier2, QStringLiteral("T2"));
    QCOMPARE(f.FChamp, (QStringList{"B", "a b", "D"}));
    QCOMPARE(f.FChampWidth, (QStringList{"100", "30"}));
    QCOMPARE(f.FChampPosition, (QStringList{"1", "3"}));
    // Loading is no change of the layout, lines off included.
    QVERIFY(!f.FChange);
    // TableReport is closed again after the row is read.
    QVERIFY(!f.TableReport->isActive());
    // The markers sit on the loaded margins of the landscape page.
    QCOMPARE(f.LeftMargin->x() + f.LeftMargin->width() / 2, qRound(12.34 * 96 / 25.4));
}

void TestLoadSave::queryText_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("lines");

    // Where_ values are SQL literals: an empty string and NULL both leave the query at two lines,
    // and a filter adds a third line starting "Where ".
    QTest::newRow("no where: two lines") << "''" << QStringList{"Select top 500 * ", "From T1"};
    QTest::newRow("null where: two lines") << "NULL" << QStringList{"Select top 500 * ", "From T1"};
    QTest::newRow("where") << "'A > 1'" << QStringList{"Select top 500 * ", "From T1", "Where A > 1"};
}

void TestLoadSave::queryText()
{
    QFETCH(QString, where);
    addDefinition(QStringLiteral("Where_"), where);

    load(*m_form, QStringLiteral("Ventes"));

    // QTEST compares with the 'lines' column of the current row; loading sets the query text but
    // does not open it.
    QTEST(m_form->Query->sql(), "lines");
    QVERIFY(!m_form->Query->isActive());
}

void TestLoadSave::grouping_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("newPage");
    QTest::addColumn<QString>("groupExpression");
    QTest::addColumn<bool>("forceNewPage");
    QTest::addColumn<QString>("titleCenter");
    QTest::addColumn<bool>("groupHeaderHidden");
    QTest::addColumn<QString>("groupHeaderLeft");

    // An empty Expression ignores NewPage. With an expression, NewPage moves it from the group
    // header to the page title centre and hides the header; without NewPage it stays in the
    // header's left caption.
    QTest::newRow("no expression, new page asked") << "" << true << "" << false << "" << false << "";
    QTest::newRow("groups with headers") << "B" << false << "B" << false << "" << false << "B";
    QTest::newRow("one group per page") << "B" << true << "B" << true << "B" << true << "";
}

void TestLoadSave::grouping()
{
    QFETCH(QString, expression);
    QFETCH(bool, newPage);
    // The expression is pasted inside quotes, so an empty one stores '' rather than NULL.
    addDefinition(QStringLiteral("Titre, Expression, NewPage"),
                  QStringLiteral("'Titre', '%1', %2").arg(expression).arg(newPage ? 1 : 0));

    load(*m_form, QStringLiteral("Ventes"));

    const report::ReportSettings& s = m_form->GridPrint->settings;
    QTEST(s.groupExpression, "groupExpression");
    QTEST(s.options.groupForceNewPage, "forceNewPage");
    // allPagesTitle follows the same flag as groupForceNewPage, so one data column serves both
    // checks.
    QTEST(s.options.allPagesTitle, "forceNewPage");
    QTEST(s.bands.pageTitle.center.caption, "titleCenter");
    QFETCH(bool, forceNewPage);
    // The centre data switches between the group expression and the report title on the same flag.
    QCOMPARE(s.bands.pageTitle.center.data,
             forceNewPage ? report::SystemData::Expression : report::SystemData::ReportTitle);
    QFETCH(bool, groupHeaderHidden);
    QCOMPARE(s.bands.groupHeader.visible == report::BandVisibility::Hidden, groupHeaderHidden);
    QTEST(s.bands.groupHeader.left.caption, "groupHeaderLeft");
    // The header's left cell is an expression in every row; only its caption changes.
    QCOMPARE(s.bands.groupHeader.left.data, report::SystemData::Expression);
}

void TestLoadSave::definitionNotFound()
{
    addDefinition(QStringLiteral("Titre, ListeChamp"), QStringLiteral("'Titre', 'A'"));

    // Renamed since the catalogue was read: "Vente" is no whole match.
    load(*m_form, QStringLiteral("Vente"));

    TMainReportForm& f = *m_form;
    // Nothing is copied when the name does not match: FID stays 0 and every copied value stays
    // empty.
    QCOMPARE(f.FID, 0);
    QVERIFY(f.Fichier1.isEmpty());
    QVERIFY(f.FChamp.isEmpty());
    QVERIFY(f.TitreRapport->text().isEmpty());
    QVERIFY(f.Query->sql().isEmpty());
    QVERIFY(!f.TableReport->isActive());
    // The columns then come from nowhere and no query runs.
    f.LoadColonnes();
    QCOMPARE(f.DbGrid->columnCount(), 0);
    QVERIFY(!f.Query->isActive());
}

void TestLoadSave::saveStoresVisibleColumns()
{
    addDefinition(QStringLiteral("Titre"), QStringLiteral("'Avant'"));
    load(*m_form, QStringLiteral("Ventes"));
    // Only B and D show. The save writes their names and widths in grid order and their grid
    // indexes 1 and 3 as positions, dropping the hidden A and C.
    setColumns({{"A", 40, false}, {"B", 120, true}, {"C", 50, false}, {"D", 35, true}});
    m_form->TitreRapport->setText(QStringLiteral("Après"));
    // Pay checked is stored as Portrait false.
    m_form->Pay->setChecked(true);
    m_form->Quadrillage->setChecked(false);
    m_form->LignVariable->setChecked(true);
    // Margins with three decimals are compared exactly after the round trip, so the save stores
    // them unrounded.
    m_form->Report->setValue(page::PageValues::LeftMargin, 12.345);
    m_form->Report->setValue(page::PageValues::RightMargin, 8.2);
    m_form->Report->setValue(page::PageValues::TopMargin, 19.99);
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPointSize(11);
    m_form->DbGrid->setDataFont(font);

    m_form->SaveRapport();

    QCOMPARE(stored("ListeChamp").toString(), QStringLiteral("B,D"));
    QCOMPARE(stored("ListeTaill").toString(), QStringLiteral("120,35"));
    QCOMPARE(stored("ListePosit").toString(), QStringLiteral("1,3"));
    // The form's FChamp is updated to the list just stored.
    QCOMPARE(m_form->FChamp, (QStringList{"B", "D"}));
    QCOMPARE(stored("Titre").toString(), QStringLiteral("Après"));
    QCOMPARE(stored("Portrait").toBool(), false);
    QCOMPARE(stored("Grille").toBool(), false);
    QCOMPARE(stored("LigneWrap").toBool(), true);
    QCOMPARE(stored("MargeG").toDouble(), 12.345);
    QCOMPARE(stored("MargeD").toDouble(), 8.2);
    QCOMPARE(stored("MargeH").toDouble(), 19.99);
    QCOMPARE(stored("PoliceName").toString(), QStringLiteral("Liberation Mono"));
    QCOMPARE(stored("PoliceTail").toInt(), 11);
    QVERIFY(!m_form->TableReport->isActive());
}

void TestLoadSave::saveWithoutVisibleColumns()
{
    addDefinition(QStringLiteral("ListeChamp, ListeTaill, ListePosit"), QStringLiteral("'A', '10', '0'"));
    load(*m_form, QStringLiteral("Ventes"));
    // With no visible column, all three lists are stored empty, replacing the loaded 'A', '10',
    // '0'.
    setColumns({{"A", 40, false}, {"B", 120, false}});
    // The design font is given in pixels: its size is stored in points.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    m_form->DbGrid->setDataFont(font);

    m_form->SaveRapport();

    QCOMPARE(stored("ListeChamp").toString(), QString());
    QCOMPARE(stored("ListeTaill").toString(), QString());
    QCOMPARE(stored("ListePosit").toString(), QString());
    QCOMPARE(stored("PoliceTail").toInt(), 8);  // 11 px at 96 dpi = 8.25 pt
}

void TestLoadSave::savedLayoutLoadsBack()
{
    // Given dictionary entries A..D (A and C not shown by default)
    const QStringList names{"A", "B", "C", "D"};
    // Ordre i gives the initial order A, B, C, D; Defaut i % 2 is what leaves A and C hidden.
    for (int i = 0; i < names.size(); ++i)
        exec(QStringLiteral("INSERT INTO ParaMPD (Nom_table, Field_name, Field_type, Field_len, Titre, "
                            "Defaut, Ordre) VALUES ('T1', '%1', 'C', 10, '%1', %2, %3)")
                 .arg(names[i])
                 .arg(i % 2)
                 .arg(i));
    addDefinition(QStringLiteral("Titre"), QStringLiteral("'Titre'"));
    load(*m_form, QStringLiteral("Ventes"));
    // Builds the grid from the dictionary rows inserted above.
    m_form->LoadColonnes();

    // When D is moved first, C shown, and the layout saved and opened again
    grid::DataGrid& g = *m_form->DbGrid;
    // Index 2 is C before the move. Moving index 3 (D) to 0 gives D, A, B, C, with A still hidden.
    g.column(2)->setVisible(true);
    g.moveColumn(3, 0);
    // Recorded after the changes so the widths are the grid's current ones; each entry is
    // name=width in visible order.
    QStringList savedOrder;
    for (int i = 0; i < g.columnCount(); ++i)
        if (g.column(i)->isVisible())
            savedOrder << g.column(i)->fieldName() + u'=' + QString::number(g.column(i)->width());
    m_form->SaveRapport();

    // A second form on the same data module, so nothing held in m_form can make the reload pass.
    TMainReportForm again(*m_dataRep);
    load(again, QStringLiteral("Ventes"));
    again.LoadColonnes();

    // Then the same columns show in the same order; the widths stored were
    // the stretched ones and they stretch to the same again
    QStringList reloaded;
    for (int i = 0; i < again.DbGrid->columnCount(); ++i)
        if (again.DbGrid->column(i)->isVisible())
            reloaded << again.DbGrid->column(i)->fieldName() + u'='
                            + QString::number(again.DbGrid->column(i)->width());
    QCOMPARE(reloaded, savedOrder);
    // Three visible columns: D, B and C.
    QCOMPARE(savedOrder.size(), 3);
}

void TestLoadSave::listTooLongIsRefused()
{
    addDefinition(QStringLiteral("Titre, ListeChamp, ListeTaill, ListePosit"),
                  QStringLiteral("'Avant', 'A', '10', '0'"));
    load(*m_form, QStringLiteral("Ventes"));
    // 21 visible columns 100 px wide: "100,100,..." is 21 × 4 − 1 = 83
    // characters, the width column holds 80.
    QList<GridColumnSpec> columns;
    for (int i = 0; i < 21; ++i)
        columns.push_back({QStringLiteral("F%1").arg(i), 100, true});
    setColumns(columns);
    m_form->TitreRapport->setText(QStringLiteral("Après"));
    // Kept to show that a refused save leaves FChamp as it was loaded.
    const QStringList before = m_form->FChamp;

    try {
        // The length check throws common::Error naming the column and both lengths before anything
        // is written, as the unchanged Titre below shows.
        m_form->SaveRapport();
        QFAIL("a list longer than its column was saved");
    } catch (const common::Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("ListeTaill")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("83 caractères pour 80")), qPrintable(e.message()));
    }

    // Nothing of the row changed, the lists included, and the table is closed.
    QCOMPARE(stored("Titre").toString(), QStringLiteral("Avant"));
    QCOMPARE(stored("ListeTaill").toString(), QStringLiteral("10"));
    QCOMPARE(m_form->FChamp, before);
    QVERIFY(!m_form->TableReport->isActive());
    // State Inactive as well as isActive() false: the refused save leaves the table in no other
    // state.
    QCOMPARE(m_form->TableReport->state(), db::Dataset::State::Inactive);
}

void TestLoadSave::saveOfMissingRowWritesNothing()
{
    addDefinition(QStringLiteral("Titre"), QStringLiteral("'Avant'"));
    load(*m_form, QStringLiteral("Ventes"));
    // The row goes away after loading while the form still holds its ID.
    exec(QStringLiteral("DELETE FROM ParaReportSystem"));
    m_form->TitreRapport->setText(QStringLiteral("Après"));

    // Deleted since it was loaded (on another workstation): the save says
    // so instead of passing for done, and writes nothing.
    try {
        m_form->SaveRapport();
        QFAIL("the save of a deleted definition passed for done");
    } catch (const common::Error& e) {
        // The expected text is built with definitionDeletedMessage and the report name, so the
        // test does not depend on its wording.
        QCOMPARE(e.message(), data::definitionDeletedMessage(QStringLiteral("Ventes")));
    }
    QVERIFY(!m_form->TableReport->isActive());
    db::Query q(m_dataRep->MSConnection);
    q.setSql({QStringLiteral("Select count(*) from ParaReportSystem")});
    q.open();
    // A count of 0 shows the save did not insert a new row in place of the deleted one.
    QCOMPARE(q.field(0)->asInteger(), 0);

    // The save button then neither exports nor clears the change mark.
    m_form->FChange = true;
    // Through the button, the same error reaches the dialogs instead of being thrown.
    m_form->SaveReport->click();
    QCOMPARE(m_dialogs->errors, QStringList{data::definitionDeletedMessage(QStringLiteral("Ventes"))});
    QVERIFY(m_form->FChange);
    // .tbr is the design file the button exports after a successful save.
    QVERIFY(!QFile::exists(layout::GridReport::designBasePath() + QStringLiteral(".tbr")));

    // Nothing loaded: nothing to save, nothing said.
    TMainReportForm empty(*m_dataRep);
    // A form that never loaded a definition returns from SaveRapport without throwing.
    empty.SaveRapport();
}

void TestLoadSave::saveQuestion_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("saved");

    // The question is asked only when FChange is set and a definition is loaded; the row is saved
    // only when the answer is also Yes.
    QTest::newRow("changed, Yes") << true << true << true << true << true;
    QTest::newRow("changed, No") << true << true << false << true << false;
    QTest::newRow("unchanged") << false << true << true << false << false;
    // 'Autre' matches no row, so the window closes without the question even though FChange is
    // set.
    QTest::newRow("changed, nothing loaded") << true << false << true << false << false;
}

void TestLoadSave::saveQuestion()
{
    QFETCH(bool, loaded);
    QFETCH(bool, changed);
    QFETCH(bool, answer);
    addDefinition(QStringLiteral("Titre"), QStringLiteral("'Avant'"));
    load(*m_form, loaded ? QStringLiteral("Ventes") : QStringLiteral("Autre"));
    m_form->TitreRapport->setText(QStringLiteral("Après"));
    m_form->FChange = changed;
    m_dialogs->confirmAnswer = answer;
    // The close path runs on a shown window; qWaitForWindowExposed waits until it is on screen.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

    // The form's close handling asks its question through ScriptedDialogs, which replies with
    // confirmAnswer.
    m_form->close();

    // The window closes in every case.
    QVERIFY(!m_form->isVisible());
    QFETCH(bool, asked);
    // The question text is compared exactly, and it is asked at most once per close.
    QCOMPARE(m_dialogs->questions,
             asked ? QStringList{QStringLiteral("Enregistrer le format du rapport ?")} : QStringList{});
    QFETCH(bool, saved);
    QCOMPARE(stored("Titre").toString(), saved ? QStringLiteral("Après") : QStringLiteral("Avant"));
}

void TestLoadSave::failedSaveKeepsWindowOpen()
{
    addDefinition(QStringLiteral("Titre"), QStringLiteral("'Avant'"));
    load(*m_form, QStringLiteral("Ventes"));
    // The same 21 columns as listTooLongIsRefused, so the save on close fails on the ListeTaill
    // length.
    QList<GridColumnSpec> columns;
    for (int i = 0; i < 21; ++i)
        columns.push_back({QStringLiteral("F%1").arg(i), 100, true});
    setColumns(columns);
    m_form->FChange = true;
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

    // Yes, but the save fails: the error is shown and the window stays,
    // still marked as changed
    m_form->close();
    QVERIFY(m_form->isVisible());
    // The close path catches the error and shows it through the dialogs rather than letting it out
    // of close().
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY(m_form->FChange);

    // and the next close asks again; No closes without saving
    m_dialogs->confirmAnswer = false;
    m_form->close();
    QVERIFY(!m_form->isVisible());
    // Two questions in all: one for the failed close and one for this close.
    QCOMPARE(m_dialogs->questions.size(), 2);
}

void TestLoadSave::saveButtonExportsDesign()
{
    addDefinition(QStringLiteral("Titre, Portrait, MargeG"), QStringLiteral("'Ventes du mois', 0, 14.5"));
    load(*m_form, QStringLiteral("Ventes"));
    // The query is opened so the export can count its two T1 rows into the page title caption.
    m_form->Query->open();
    setColumns({{"A", 40, false}, {"B", 120, true}, {"C", 60, true}});
    // The total settings on C's report are carried into the exported design's column.
    m_form->DbGrid->column(2)->report().totalType = grid::TotalType::Sum;
    m_form->DbGrid->column(2)->report().totalMask = QStringLiteral("### ###.00");
    m_form->FChange = true;
    // A design exported earlier is replaced.
    const QString base = layout::GridReport::designBasePath();
    {
        // A stale .tbr is written first; loading the design afterwards shows it was overwritten.
        QFile old(base + QStringLiteral(".tbr"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    m_form->SaveReport->click();

    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join('\n')));
    // A successful save followed by a successful export clears FChange.
    QVERIFY(!m_form->FChange);
    QCOMPARE(stored("ListeChamp").toString(), QStringLiteral("B,C"));
    QVERIFY(QFile::exists(base + QStringLiteral(".txt")));
    // The design is the report as it would print now.
    const report::Design design = report::loadDesign(base + QStringLiteral(".tbr"));
    QCOMPARE(design.settings.title, QStringLiteral("Ventes du mois"));
    QCOMPARE(design.settings.page.orientation, report::Orientation::Landscape);
    QCOMPARE(design.settings.page.marginLeft, 14.5);
    // No bottom margin is set anywhere in this test, yet the design carries 15.0.
    QCOMPARE(design.settings.page.marginBottom, 15.0);
    QCOMPARE(design.settings.bands.pageTitle.right.caption, QStringLiteral("Nb : 2"));
    // Only the printed columns: B and C.
    QCOMPARE(design.columns.size(), 2);
    QCOMPARE(design.columns[0].fieldName, QStringLiteral("B"));
    QCOMPARE(design.columns[0].width, 120);
    QCOMPARE(design.columns[1].fieldName, QStringLiteral("C"));
    QCOMPARE(design.columns[1].total, report::TotalType::Sum);
    QCOMPARE(design.columns[1].totalMask, QStringLiteral("### ###.00"));
}

void TestLoadSave::unwritableExportKeepsChange()
{
    addDefinition(QStringLiteral("Titre"), QStringLiteral("'Avant'"));
    load(*m_form, QStringLiteral("Ventes"));
    m_form->TitreRapport->setText(QStringLiteral("Après"));
    m_form->FChange = true;
    // The directory 'absent' is never created, so writing the design fails after the definition is
    // already saved.
    layout::GridReport::setDesignBasePath(m_exportDir->path() + QStringLiteral("/absent/Report"));

    m_form->SaveReport->click();

    // The definition is saved, the export error shown, the change kept.
    QCOMPARE(stored("Titre").toString(), QStringLiteral("Après"));
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY2(m_dialogs->errors.first().startsWith(QStringLiteral("Impossible d'écrire le fichier")),
             qPrintable(m_dialogs->errors.first()));
    // FChange stays set because the export failed, even though the row was written.
    QVERIFY(m_form->FChange);
}

void TestLoadSave::failedSaveSkipsExport()
{
    addDefinition(QStringLiteral("Titre"), QStringLiteral("'Avant'"));
    load(*m_form, QStringLiteral("Ventes"));
    QList<GridColumnSpec> columns;
    for (int i = 0; i < 21; ++i)
        columns.push_back({QStringLiteral("F%1").arg(i), 100, true});
    // 21 columns of 100 px overflow ListeTaill, so SaveRapport fails and the button stops there.
    setColumns(columns);
    m_form->FChange = true;

    m_form->SaveReport->click();

    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY(m_form->FChange);
    // No design file appears: the export is not attempted after a failed save.
    QVERIFY(!QFile::exists(layout::GridReport::designBasePath() + QStringLiteral(".tbr")));
}

// Expands to main(), which creates the application object QtTest needs for widgets and runs every
// private slot in order, each between init and cleanup.
QTEST_MAIN(TestLoadSave)

void TestLoadSave::twoWorkstationsSave_data()
{
    // What each of two windows changes before it saves, A first.
    QTest::addColumn<QString>("changeA");
    QTest::addColumn<QString>("changeB");
    QTest::addColumn<bool>("conflict");
    // A's save always succeeds. B's later save is refused only when both windows changed the same
    // value; changes to different values are merged.
    QTest::newRow("margins then title: both kept") << "margin" << "title" << false;
    QTest::newRow("title then margins and lines: both kept") << "title" << "margin,lines" << false;
    QTest::newRow("both the title: second refused") << "title" << "title" << true;
    QTest::newRow("both the margins: second refused") << "margin" << "margin,title" << true;
    // A's width 90 and B's 60 both differ from the stored 120, so both windows changed ListeTaill.
    QTest::newRow("both the printed columns: second refused") << "columns" << "columns" << true;
}

void TestLoadSave::twoWorkstationsSave()
{
    QFETCH(QString, changeA);
    QFETCH(QString, changeB);
    QFETCH(bool, conflict);
    addDefinition(QStringLiteral("Titre, MargeG, Grille, ListeChamp, ListeTaill, ListePosit"),
                  QStringLiteral("'Avant', 10, 1, 'B', '120', '1'"));
    // Workstation B: its own data module and connection on the same file.
    data::TDataRep otherRep(m_db->settings());
    otherRep.MSConnection->open();
    TMainReportForm other(otherRep);
    // Both windows load before either saves, so each starts from 'Avant', margin 10 and gridlines
    // on.
    load(*m_form, QStringLiteral("Ventes"));
    load(other, QStringLiteral("Ventes"));
    // Applies the named changes to one window. 'title', 'margin', 'lines' and 'columns' may be
    // combined in one comma-separated string and are matched by contains().
    auto change = [](TMainReportForm& form, const QString& what, const QString& title, double margin, int width) {
        if (what.contains(QLatin1String("title")))
            form.TitreRapport->setText(title);
        if (what.contains(QLatin1String("margin")))
            form.Report->setValue(page::PageValues::LeftMargin, margin);
        if (what.contains(QLatin1String("lines")))
            form.Quadrillage->setChecked(false);
        // The grid is rebuilt every time to match the stored lists B, 120, 1, so only the
        // 'columns' change makes the column lists differ from the row.
        form.DbGrid->clearColumns();
        grid::GridColumn* c = form.DbGrid->addColumn();
        c->setFieldName(QStringLiteral("A"));
        c->setWidth(40);
        c->setVisible(false);
        c = form.DbGrid->addColumn();
        c->setFieldName(QStringLiteral("B"));
        c->setWidth(what.contains(QLatin1String("columns")) ? width : 120);
        c->setVisible(true);
    };
    change(*m_form, changeA, QStringLiteral("Titre de A"), 22, 90);
    change(other, changeB, QStringLiteral("Titre de B"), 33, 60);

    m_form->SaveRapport();
    if (!conflict) {
        // B's unchanged values equal what it loaded, so they do not overwrite A's changes; e.g.
        // after A sets margin 22, B's title-only save leaves MargeG at 22.
        other.SaveRapport();
        if (changeA.contains(QLatin1String("margin")))
            QCOMPARE(stored("MargeG").toDouble(), 22.0);
        if (changeB.contains(QLatin1String("margin")))
            QCOMPARE(stored("MargeG").toDouble(), 33.0);
        QCOMPARE(stored("Titre").toString(), changeA.contains(QLatin1String("title"))   ? QStringLiteral("Titre de A")
                                             : changeB.contains(QLatin1String("title")) ? QStringLiteral("Titre de B")
                                                                                        : QStringLiteral("Avant"));
        // Grille ends false only when B turned the gridlines off.
        QCOMPARE(stored("Grille").toBool(), !changeB.contains(QLatin1String("lines")));
        return;
    }
    try {
        other.SaveRapport();
        QFAIL("the second save overwrote the first");
    } catch (const common::Error& e) {
        // The message is compared exactly and names the definition.
        QCOMPARE(e.message(), QStringLiteral("La définition 'Ventes' a été modifiée sur un autre poste depuis son "
                                             "ouverture ; rouvrez-la pour voir ses nouvelles valeurs."));
    }
    // A's save is whole, nothing of B's is written, and B still shows its layout.
    QCOMPARE(stored("Titre").toString(), changeA.contains(QLatin1String("title")) ? QStringLiteral("Titre de A")
                                                                                  : QStringLiteral("Avant"));
    QCOMPARE(stored("MargeG").toDouble(), changeA.contains(QLatin1String("margin")) ? 22.0 : 10.0);
    QCOMPARE(stored("ListeTaill").toString(), changeA.contains(QLatin1String("columns")) ? QStringLiteral("90")
                                                                                        : QStringLiteral("120"));
    if (changeB.contains(QLatin1String("title")))
        QCOMPARE(other.TitreRapport->text(), QStringLiteral("Titre de B"));
    // The refused save leaves B's table closed.
    QVERIFY(!other.TableReport->isActive());
    // B reopens the definition and saves again: now it is B's turn.
    load(other, QStringLiteral("Ventes"));
    change(other, changeB, QStringLiteral("Titre de B"), 33, 60);
    other.SaveRapport();
    if (changeB.contains(QLatin1String("title")))
        QCOMPARE(stored("Titre").toString(), QStringLiteral("Titre de B"));
    // A's next save, from its layout as it saved it, changes nothing of B's.
    m_form->SaveRapport();
    if (changeB.contains(QLatin1String("title")))
        QCOMPARE(stored("Titre").toString(), QStringLiteral("Titre de B"));
}

#include "tst_loadsave.moc"
