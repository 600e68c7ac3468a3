// A grid over a live dataset (SQLite): every change of the dataset's rows
// reaches the grid's view as a change the view can follow, with the
// selection kept on valid cells and no model warning.
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"

#include "db/Connection.h"
#include "db/DatasetModel.h"
#include "db/Field.h"
#include "db/Table.h"
#include "support/DbFixtures.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QTableView>
#include <QtTest>
#include <functional>

using fixtures::Backend;

namespace {

// Three dictionary rows shown in a grid of three columns, the last row
// selected, as the catalogue and the dictionary window show theirs.
struct Env {
    // Declared first, so it is built before, and destroyed after, the connection, table, model and
    // grid that use its database.
    fixtures::TempDatabase fixture{Backend::Sqlite};
    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<db::Table> table;
    std::unique_ptr<db::DatasetModel> model;
    std::unique_ptr<grid::DataGrid> grid;
    std::unique_ptr<QAbstractItemModelTester> sourceTester;
    // sourceTester watches the dataset model. viewTester watches whatever model the grid's view
    // holds, which need not be the dataset model itself.
    std::unique_ptr<QAbstractItemModelTester> viewTester;

    // Returns false with the fixture's reason in whyNot when the database cannot be created,
    // before anything else is built. The three inserted rows are a, b and c with Ordre 1 to 3.
    bool create(QString* whyNot)
    {
        if (!fixture.create(whyNot))
            return false;
        connection = std::make_unique<db::Connection>(fixture.settings());
        connection->open();
        connection->exec("INSERT INTO ParaMPD (Nom_table, Field_name, Ordre) VALUES "
                         "('t', 'a', 1), ('t', 'b', 2), ('t', 'c', 3)");
        table = std::make_unique<db::Table>(connection.get());
        table->setTableName("ParaMPD");
        table->setIndexFieldNames("Ordre");
        table->open();
        model = std::make_unique<db::DatasetModel>(table.get());
        grid = std::make_unique<grid::DataGrid>();
        for (const char* field : {"Nom_table", "Field_name", "Ordre"}) {
            grid::GridColumn* c = grid->addColumn();
            c->setFieldName(QString::fromLatin1(field));
            c->setTitleCaption(QString::fromLatin1(field));
        }
        // Columns are added before the model is set. The view's model is read only after setModel,
        // so viewTester watches the model the view really ends up with.
        grid->setModel(model.get());
        grid->resize(400, 200);
        grid->show();
        // Both models checked at every signal: counts announced must match
        // the counts reported.
        sourceTester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        viewTester = std::make_unique<QAbstractItemModelTester>(
            grid->view()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Starting with the last of the three rows selected makes any step that shrinks the rows
        // leave a selection that would point past the end unless the grid moves or drops it.
        selectRow(2);
        return true;
    }

    // Sets the current index at column 0 of the given row with ClearAndSelect | Rows, so that
    // whole row becomes the only selection. The row must exist in the view's model, or the index
    // is invalid.
    void selectRow(int row)
    {
        QTableView* view = grid->view();
        view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect
                                                    | QItemSelectionModel::Rows);
    }

    // append, then the three fields, then post. Each step using this expects the row count to grow
    // by exactly one.
    void addRow(const QString& champ, int ordre)
    {
        table->append();
        table->fieldByName("Nom_table")->setAsString("t");
        table->fieldByName("Field_name")->setAsString(champ);
        table->fieldByName("Ordre")->setValue(ordre);
        table->post();
    }

    // A tester must not outlive the model it watches, so both go first. The grid goes before the
    // model it shows, and the model before the table it wraps. The connection and fixture then
    // fall to member destruction in reverse declaration order.
    ~Env()
    {
        viewTester.reset();
        sourceTester.reset();
        grid.reset();
        model.reset();
        table.reset();
    }
};

using Step = std::function<void(Env&)>;

} // namespace

// Lets a std::function step be stored in a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(Step)

class TestGridDataset : public QObject {
    Q_OBJECT
private slots:
    // Each row is a step run on a freshly created Env, plus the row count both models must then
    // report. For example, "refresh after rows deleted elsewhere" removes every row with Ordre >
    // 1, leaving only a; the selection that was on row 2 must not survive as a dangling index.
    void rowChangesReachTheView_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<int>("rows");
        QTest::newRow("append") << Step([](Env& e) { e.addRow("d", 4); }) << 4;
        // A pending new row that is cancelled is discarded, so the count returns to 3.
        QTest::newRow("append then cancel") << Step([](Env& e) {
            e.table->append();
            e.table->cancel();
        }) << 3;
        QTest::newRow("refresh") << Step([](Env& e) { e.table->refresh(); }) << 3;
        QTest::newRow("refresh after a row added elsewhere") << Step([](Env& e) {
            e.connection->exec("INSERT INTO ParaMPD (Nom_table, Field_name, Ordre) VALUES ('t', 'z', 0)");
            e.table->refresh();
        }) << 4;
        QTest::newRow("refresh after rows deleted elsewhere") << Step([](Env& e) {
            e.connection->exec("DELETE FROM ParaMPD WHERE Ordre > 1");
            e.table->refresh();
        }) << 1;
        // Selecting the new row 3 puts the selection on the last row at the moment the dataset is
        // reloaded.
        QTest::newRow("append, then refresh") << Step([](Env& e) {
            e.addRow("d", 4);
            e.selectRow(3);
            e.table->refresh();
        }) << 4;
        QTest::newRow("delete") << Step([](Env& e) {
            e.table->last();
            e.table->remove();
        }) << 2;
        // The append and the refresh both happen between disableControls and enableControls, yet
        // the view must still end with all 4 rows.
        QTest::newRow("append while suspended") << Step([](Env& e) {
            e.table->disableControls();
            e.addRow("d", 4);
            e.table->refresh();
            e.table->enableControls();
        }) << 4;
        QTest::newRow("close and open") << Step([](Env& e) {
            e.table->close();
            e.table->open();
        }) << 3;
    }

    void rowChangesReachTheView()
    {
        QFETCH(Step, step);
        QFETCH(int, rows);
        // Installed before Env is built, so warnings during setup fail the test too. The pattern
        // catches messages about invalid indexes and about unbalanced endInsertRows or
        // endRemoveRows calls.
        QTest::failOnWarning(QRegularExpression("Invalid index|endInsertRows|endRemoveRows"));
        Env e;
        QString whyNot;
        if (!e.create(&whyNot))
            QFAIL(qPrintable(whyNot));
        step(e);
        // Lets any queued work the step posted reach the view before the counts are read.
        QCoreApplication::processEvents();
        QAbstractItemModel* shown = e.grid->view()->model();
        // The view's model and the dataset model must both agree with the expected count, not just
        // with each other.
        QCOMPARE(shown->rowCount(), rows);
        QCOMPARE(e.model->rowCount(), rows);
        // Every cell the view's selection still names exists.
        for (const QModelIndex& i : e.grid->view()->selectionModel()->selectedIndexes())
            QVERIFY2(i.isValid() && i.row() < rows, qPrintable(QString::number(i.row())));
        // The view shows the dataset's rows, in its order.
        for (int r = 0; r < rows; ++r)
            QCOMPARE(shown->index(r, 1).data().toString(),
                     e.table->valueAt(r, e.table->fieldByName("Field_name")->index()).toString());
    }
};

QTEST_MAIN(TestGridDataset)
#include "tst_griddataset.moc"
