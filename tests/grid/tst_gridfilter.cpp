// The grid's column filter: the per-column predicate, the list of values
// offered, the drop-down list and the title button; and check-box cells.
#include "grid/CellDelegate.h"
#include "grid/ColumnFilter.h"
#include "grid/DataGrid.h"
#include "grid/FilterPopup.h"
#include "grid/GridColumn.h"
#include "grid/TitleHeader.h"

#include <QListWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using grid::ColumnFilter;
using grid::DataGrid;
using grid::FilterPopup;
using grid::GridColumn;
using grid::GridOption;
using grid::TitleHeader;

// Lets ColumnFilter values be stored in QTest data columns and read with QFETCH.
Q_DECLARE_METATYPE(grid::ColumnFilter)

namespace {

// Rows of (ville, type, actif); a null `type` is an empty cell.
struct Row {
    const char* ville;
    const char* type;
    bool actif;
};

// Row 0 "Paris" and row 5 "paris" differ only by case, row 3 has no type at all, and row 6 has a
// type of two blanks. With these rows, ville "Paris" matches rows 0 and 2, type "N" matches 0, 4
// and 5, and empty type matches 3 and 6.
const Row Rows[] = {
    {"Paris", "N", true},
    {"Lyon", "C", false},
    {"Paris", "C", true},
    {"Nice", nullptr, false},
    {"Lyon", "N", true},
    {"paris", "N", false},
    {"Brest", "  ", true},
};

// Builds 7 rows by 3 columns. A null type leaves that cell unset, so it holds no data rather than
// an empty string. actif is stored as a bool, not as text.
std::unique_ptr<QStandardItemModel> makeModel()
{
    auto m = std::make_unique<QStandardItemModel>(int(std::size(Rows)), 3);
    m->setHorizontalHeaderLabels({"ville", "type", "actif"});
    for (int r = 0; r < int(std::size(Rows)); ++r) {
        m->setData(m->index(r, 0), QString::fromLatin1(Rows[r].ville));
        if (Rows[r].type)
            m->setData(m->index(r, 1), QString::fromLatin1(Rows[r].type));
        m->setData(m->index(r, 2), Rows[r].actif);
    }
    return m;
}

// Collects the popup's entries in list order, including the leading "(Tous)" and "(Vides)" entries
// when present.
QStringList listTexts(const FilterPopup& popup)
{
    QStringList texts;
    for (int r = 0; r < popup.list()->count(); ++r)
        texts << popup.list()->item(r)->text();
    return texts;
}

// Gives the row of the first exact, case-sensitive match, or -1 when no entry has that text.
int rowOf(const FilterPopup& popup, const QString& text)
{
    const auto found = popup.list()->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? -1 : popup.list()->row(found.first());
}

} // namespace

class TestGridFilter : public QObject {
    Q_OBJECT

private:
    // Recreated in init and released in cleanup for every test function, grid before model.
    std::unique_ptr<QStandardItemModel> m_model;
    std::unique_ptr<DataGrid> m_grid;

    // Model rows that pass every column filter, as an owner applies them.
    QList<int> passingRows() const
    {
        // Row numbers come from m_model, but cells are read through the view's model at each
        // filtered column's grid index. Both display text and edit value go to acceptsCell, so
        // check-box columns can be judged on their value.
        QList<int> rows;
        QAbstractItemModel* shown = m_grid->view()->model();
        for (int r = 0; r < m_model->rowCount(); ++r) {
            bool pass = true;
            for (const GridColumn* col : m_grid->filteredColumns()) {
                const int c = m_grid->indexOf(col);
                const QModelIndex cell = shown->index(r, c);
                // Because of the short-circuit, once a row fails, acceptsCell is not called for
                // the remaining columns.
                pass = pass && col->acceptsCell(cell.data(Qt::DisplayRole).toString(), cell.data(Qt::EditRole));
            }
            if (pass)
                rows << r;
        }
        return rows;
    }

private slots:
    void init()
    {
        m_model = makeModel();
        m_grid = std::make_unique<DataGrid>();
        m_grid->setModel(m_model.get());
        const char* fields[] = {"ville", "type", "actif"};
        for (const char* f : fields) {
            GridColumn* c = m_grid->addColumn();
            c->setFieldName(QString::fromLatin1(f));
            c->setTitleCaption(QString::fromLatin1(f).toUpper());
            c->setWidth(90);
        }
        // Column 2 becomes a check box; the tests show that its choices and filters then use "Oui"
        // and "Non".
        m_grid->column(2)->setCheckBox(true);
        // AutoFilter enables the popups and title buttons. optionOffClearsAndHides shows that a
        // grid starts without it.
        m_grid->setOption(GridOption::AutoFilter, true);
        m_grid->resize(300, 200);
        m_grid->show();
    }
    void cleanup()
    {
        m_grid.reset();
        m_model.reset();
    }

    // Each row gives a filter, a shown text and the expected verdict. Value matching is exact and
    // case-sensitive, the empty filter also accepts blank-only text, and a blank value behaves as
    // the empty filter.
    void predicate_data()
    {
        QTest::addColumn<ColumnFilter>("filter");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("off accepts a value") << ColumnFilter() << "x" << true;
        QTest::newRow("off accepts empty") << ColumnFilter() << "" << true;
        QTest::newRow("value, same") << ColumnFilter::value("Paris") << "Paris" << true;
        QTest::newRow("value, other case") << ColumnFilter::value("Paris") << "paris" << false;
        QTest::newRow("value, longer") << ColumnFilter::value("Paris") << "Paris " << false;
        QTest::newRow("value, empty cell") << ColumnFilter::value("Paris") << "" << false;
        QTest::newRow("empty, empty cell") << ColumnFilter::empty() << "" << true;
        QTest::newRow("empty, blank cell") << ColumnFilter::empty() << "   " << true;
        QTest::newRow("empty, value") << ColumnFilter::empty() << "0" << false;
        QTest::newRow("blank value means empty") << ColumnFilter::value("  ") << "" << true;
    }
    void predicate()
    {
        QFETCH(ColumnFilter, filter);
        QFETCH(QString, shown);
        QFETCH(bool, accepted);
        QCOMPARE(filter.accepts(shown), accepted);
    }

    void choicesAreDistinctAndSorted()
    {
        // Values are distinct and sorted, with "Paris" kept apart from "paris". hasEmpty is false
        // here because every ville has text.
        const grid::FilterChoices villes = m_grid->filterChoices(0);
        QCOMPARE(villes.values, (QStringList{"Brest", "Lyon", "Nice", "Paris", "paris"}));
        QVERIFY(!villes.hasEmpty);
        // A null cell and a blank one are both "(Vides)".
        const grid::FilterChoices types = m_grid->filterChoices(1);
        QCOMPARE(types.values, (QStringList{"C", "N"}));
        QVERIFY(types.hasEmpty);
        // Check boxes show no text: they filter on Oui / Non.
        QCOMPARE(m_grid->filterChoices(2).values, (QStringList{"Non", "Oui"}));

        // Numbers as pictures print them, in number order, before texts.
        const QStringList texts{"10", "abc", "2", "1 000", "9,50 €", "-3", "9"};
        QStandardItemModel numbers(int(texts.size()), 1);
        numbers.setHorizontalHeaderLabels({"n"});
        for (int r = 0; r < texts.size(); ++r)
            numbers.setData(numbers.index(r, 0), texts[r]);
        // This grid never sets AutoFilter, yet filterChoices still answers for its column.
        DataGrid g;
        g.setModel(&numbers);
        g.addColumn()->setFieldName("n");
        QCOMPARE(g.filterChoices(0).values, (QStringList{"-3", "2", "9", "9,50 €", "10", "1 000", "abc"}));
    }

    // Trace: ville "Paris" leaves rows 0 and 2. Adding type "N" drops row 2, whose type is "C".
    // Clearing ville leaves the type "N" rows 0, 4 and 5. Empty type (rows 3 and 6) combined with
    // actif "Oui" (rows 0, 2, 4 and 6) leaves only row 6. That is five changes, each announced,
    // and the last carries column 2.
    void filtersCombineWithAnd()
    {
        QSignalSpy changed(m_grid.get(), &DataGrid::filterChanged);
        m_grid->setColumnFilter(0, ColumnFilter::value("Paris"));
        QCOMPARE(passingRows(), (QList<int>{0, 2}));
        m_grid->setColumnFilter(1, ColumnFilter::value("N"));
        QCOMPARE(passingRows(), (QList<int>{0}));
        m_grid->setColumnFilter(0, ColumnFilter());
        QCOMPARE(passingRows(), (QList<int>{0, 4, 5}));
        m_grid->setColumnFilter(1, ColumnFilter::empty());
        m_grid->setColumnFilter(2, ColumnFilter::value("Oui"));
        QCOMPARE(passingRows(), (QList<int>{6}));
        QCOMPARE(changed.count(), 5);
        QCOMPARE(changed.at(4).at(0).toInt(), 2);

        // Setting the same filter again announces nothing.
        m_grid->setColumnFilter(2, ColumnFilter::value("Oui"));
        QCOMPARE(changed.count(), 5);

        // Clearing every filter emits a single signal whose column argument is -1, not one signal
        // per column.
        m_grid->clearColumnFilters();
        QCOMPARE(changed.count(), 6);
        QCOMPARE(changed.last().at(0).toInt(), -1);
        QVERIFY(m_grid->filteredColumns().empty());
        QCOMPARE(passingRows().size(), m_model->rowCount());
    }

    void popupListsAndApplies()
    {
        QSignalSpy changed(m_grid.get(), &DataGrid::filterChanged);
        // On the type column the list is "(Tous)", then "(Vides)" because hasEmpty is true, then
        // the values. With no filter set, row 0 is current.
        FilterPopup* popup = m_grid->showFilterPopup(1);
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        QCOMPARE(listTexts(*popup), (QStringList{"(Tous)", "(Vides)", "C", "N"}));
        QCOMPARE(popup->list()->currentRow(), 0);

        // choose sets the value filter, emits once, hides the popup, and marks only column 1 as
        // filtered in the header data.
        popup->choose(rowOf(*popup, "N"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_grid->columnFilter(1), ColumnFilter::value("N"));
        QVERIFY(!popup->isVisible());
        QAbstractItemModel* shown = m_grid->view()->model();
        QVERIFY(shown->headerData(1, Qt::Horizontal, TitleHeader::FilteredRole).toBool());
        QVERIFY(!shown->headerData(0, Qt::Horizontal, TitleHeader::FilteredRole).toBool());

        // Opened again, it shows the choice; a click on "(Vides)" keeps the empty cells.
        QTRY_VERIFY(!m_grid->filterPopup());   // the closed list is gone
        popup = m_grid->showFilterPopup(1);
        QCOMPARE(popup->list()->currentItem()->text(), QString("N"));
        // Row 1 is "(Vides)". Clicking it sets the empty filter, which passes the unset row 3 and
        // the blank row 6.
        QTest::mouseClick(popup->list()->viewport(), Qt::LeftButton, {},
                          popup->list()->visualItemRect(popup->list()->item(1)).center());
        QCOMPARE(m_grid->columnFilter(1), ColumnFilter::empty());
        QCOMPARE(passingRows(), (QList<int>{3, 6}));

        // "(Tous)" by keyboard clears it.
        popup = m_grid->showFilterPopup(1);
        // Row 1 is current because the empty filter is active. Return on "(Tous)" clears the
        // filter, bringing the count of changes to three: "N", empty, cleared.
        QCOMPARE(popup->list()->currentRow(), 1);
        popup->list()->setCurrentRow(0);
        QTest::keyClick(popup->list(), Qt::Key_Return);
        QVERIFY(!m_grid->columnFilter(1).isActive());
        QVERIFY(!shown->headerData(1, Qt::Horizontal, TitleHeader::FilteredRole).toBool());
        QCOMPARE(changed.count(), 3);
    }

    void popupKeepsAValueNoLongerShown()
    {
        // "Quimper" is in no row. It is still listed, after the other values, so the active filter
        // can be shown as the current entry.
        m_grid->setColumnFilter(0, ColumnFilter::value("Quimper"));
        FilterPopup* popup = m_grid->showFilterPopup(0);
        QCOMPARE(listTexts(*popup), (QStringList{"(Tous)", "Brest", "Lyon", "Nice", "Paris", "paris", "Quimper"}));
        QCOMPARE(popup->list()->currentItem()->text(), QString("Quimper"));
        popup->close();
    }

    void titleButton()
    {
        // Waiting for exposure makes header geometry valid before positions are computed.
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        auto* header = static_cast<TitleHeader*>(m_grid->view()->horizontalHeader());
        QSignalSpy titleClicks(m_grid.get(), &DataGrid::titleClicked);
        // The button shows under the mouse.
        QTest::mouseMove(header->viewport(), QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
        const QRect button = header->filterButtonRect(1);
        QVERIFY(!button.isEmpty());
        QVERIFY(button.right() < header->sectionViewportPosition(1) + header->sectionSize(1));

        // The button opens the list and is no title click,
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, button.center());
        QVERIFY(m_grid->filterPopup());
        QCOMPARE(titleClicks.count(), 0);
        m_grid->filterPopup()->close();
        QTRY_VERIFY(!m_grid->filterPopup());
        // the rest of the title stays a title click.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 10, button.center().y()));
        QCOMPARE(titleClicks.count(), 1);
        QVERIFY(!m_grid->filterPopup());
    }

    void titleKeepsItsRoomUntilHoveredOrFiltered()
    {
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        auto* header = static_cast<TitleHeader*>(m_grid->view()->horizontalHeader());
        // Given a title whose column is just wide enough for its text,
        m_grid->column(0)->setTitleCaption(QStringLiteral("Fichier"));
        // The width is the caption's advance plus 10 pixels, so the title fits only while no
        // button takes room.
        const int text = QFontMetrics(header->font()).horizontalAdvance(QStringLiteral("Fichier"));
        m_grid->column(0)->setWidth(text + 10);
        QTest::mouseMove(m_grid->view()->viewport(), QPoint(5, 5));   // away from the titles
        // the whole title is drawn while the column is neither hovered nor filtered,
        QVERIFY(header->filterButtonRect(0).isEmpty());
        QCOMPARE(header->titleAsDrawn(0), QStringLiteral("Fichier"));
        // the button takes its room under the mouse,
        QTest::mouseMove(header->viewport(), QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QVERIFY(!header->filterButtonRect(0).isEmpty());
        // Once hovered, the button takes space and the title is elided, ending with the horizontal
        // ellipsis U+2026.
        QVERIFY(header->titleAsDrawn(0).endsWith(QChar(0x2026)));
        // and stays shown, filled, while the column is filtered.
        m_grid->setColumnFilter(0, ColumnFilter::value("Lyon"));
        QTest::mouseMove(m_grid->view()->viewport(), QPoint(5, 5));
        // With the mouse gone, the filtered column 0 keeps its button, while the unfiltered column
        // 1 shows none.
        QVERIFY(!header->filterButtonRect(0).isEmpty());
        QVERIFY(header->filterButtonRect(1).isEmpty());
    }

    void optionOffClearsAndHides()
    {
        m_grid->setColumnFilter(0, ColumnFilter::value("Lyon"));
        QSignalSpy changed(m_grid.get(), &DataGrid::filterChanged);
        // Turning AutoFilter off clears the active filter with one signal, hides the buttons, and
        // makes showFilterPopup return null.
        m_grid->setOption(GridOption::AutoFilter, false);
        QCOMPARE(changed.count(), 1);
        QVERIFY(m_grid->filteredColumns().empty());
        auto* header = static_cast<TitleHeader*>(m_grid->view()->horizontalHeader());
        QVERIFY(header->filterButtonRect(0).isEmpty());
        QVERIFY(!m_grid->showFilterPopup(0));

        // A grid starts without it.
        DataGrid plain;
        QVERIFY(!plain.options().testFlag(GridOption::AutoFilter));
    }

    void removingAFilteredColumn()
    {
        m_grid->setColumnFilter(1, ColumnFilter::value("C"));
        m_grid->showFilterPopup(1);
        QSignalSpy changed(m_grid.get(), &DataGrid::filterChanged);
        // Removing the filtered column drops its filter with one signal. Its open popup is closed
        // too, which is awaited because the removal is not immediate.
        m_grid->removeColumn(1);
        QCOMPARE(changed.count(), 1);
        QVERIFY(m_grid->filteredColumns().empty());
        QTRY_VERIFY(!m_grid->filterPopup());   // the list of a column gone is closed
    }

    void checkBoxCentred()
    {
        // Editing is switched on so that clicks and the space bar can change the check box value.
        m_grid->setOption(GridOption::Editing, true);
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        QTableView* view = m_grid->view();
        auto* delegate = qobject_cast<grid::CellDelegate*>(view->itemDelegate());
        QVERIFY(delegate);
        const QModelIndex cell = view->model()->index(1, 2);
        const QRect rect = view->visualRect(cell);
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.rect = rect;
        // The box must be centred in the cell within one pixel on both axes.
        const QRect box = delegate->checkBoxRect(option, cell);
        QVERIFY(!box.isEmpty());
        QVERIFY(qAbs(box.center().x() - rect.center().x()) <= 1);
        QVERIFY(qAbs(box.center().y() - rect.center().y()) <= 1);

        // A click in the box toggles the value; one at the cell's left edge does not.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 2, rect.center().y()));
        QCOMPARE(m_model->index(1, 2).data(), QVariant(false));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
        QCOMPARE(m_model->index(1, 2).data(), QVariant(true));
        // The space bar toggles the current cell.
        view->setCurrentIndex(cell);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(m_model->index(1, 2).data(), QVariant(false));
    }
};

// QTEST_MAIN builds the application object and runs every private slot of the test class, calling
// init and cleanup around each test function.
QTEST_MAIN(TestGridFilter)
#include "tst_gridfilter.moc"
