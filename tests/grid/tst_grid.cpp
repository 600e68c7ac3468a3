/*
 * Exercises the data grid's columns, width limits, stretching, cell painting, row heights, title
 * mouse handling, editing and column chooser against a QStandardItemModel whose header texts name
 * the fields. Each slot starts from init's fresh ScriptedDialogs, a five-field three-row model and
 * a shown 600 px grid, and cleanup destroys the grid first. Helpers build columns, read the grid's
 * own column order and the view's visual order, and sum visible widths. Tests can then compare
 * what the grid records with what the QTableView shows. Data-driven slots pair a _data table with
 * a body that fetches each row.
 */
#include "grid/CellDelegate.h"
#include "grid/ColumnChooser.h"
#include "grid/ColumnStretch.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"

#include "support/ScriptedDialogs.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>
#include <numeric>

using grid::ColumnChooser;
using grid::DataGrid;
using grid::GridColumn;
using grid::GridOption;

namespace {

// A model whose header texts name the fields, as a query's would.
std::unique_ptr<QStandardItemModel> makeModel(const QStringList& fields, int rows)
{
    // Cell (r, c) holds the field name followed by the row number, e.g. field f2 row 1 holds
    // "f21", so a shown cell tells which field and row the view reads.
    auto m = std::make_unique<QStandardItemModel>(rows, int(fields.size()));
    // These header labels are what each GridColumn's field name is matched against.
    m->setHorizontalHeaderLabels(fields);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < fields.size(); ++c)
            m->setData(m->index(r, c), QStringLiteral("%1%2").arg(fields[c]).arg(r));
    // Tests that build a local model unbind the grid with setModel(nullptr) before the returned
    // model goes out of scope.
    return m;
}

// Titles of the grid's columns in order, joined: "ABC".
QString order(const DataGrid& g)
{
    // Reads the grid's own column list by index, so it reports the order that setIndex and the
    // chooser keep.
    QString s;
    for (int i = 0; i < g.columnCount(); ++i)
        s += g.column(i)->titleCaption();
    return s;
}

// Titles the view shows, in visual order.
QString viewOrder(const DataGrid& g)
{
    QString s;
    // Maps each visual position back to its logical section through the header; comparing this
    // with order() checks that the grid and the view agree.
    const QHeaderView* h = g.view()->horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        s += g.view()->model()->headerData(h->logicalIndex(v), Qt::Horizontal).toString();
    return s;
}

// Field name, title and width are set in this order on a column the grid has just appended; with a
// model already bound, the width reaches the view section at once, as widthLimits checks.
GridColumn* addColumn(DataGrid& g, const QString& field, const QString& title, int width)
{
    GridColumn* c = g.addColumn();
    c->setFieldName(field);
    c->setTitleCaption(title);
    c->setWidth(width);
    return c;
}

// Hidden columns are skipped because stretching shares the inner width among visible columns only;
// tests compare this sum with the width given to setInnerWidth.
int sumVisibleWidths(const DataGrid& g)
{
    int s = 0;
    for (int i = 0; i < g.columnCount(); ++i)
        if (g.column(i)->isVisible())
            s += g.column(i)->width();
    return s;
}

} // namespace

// Each private slot is one Qt Test case; the three members are rebuilt by init before each case
// and released by cleanup after it.
class TestGrid : public QObject {
    Q_OBJECT

private:
    // Fields f0..f4 over three rows, recreated for every test.
    std::unique_ptr<QStandardItemModel> m_model;
    // Released first in cleanup, before the model it may still be bound to.
    std::unique_ptr<DataGrid> m_grid;
    // Records errors and modal dialogs instead of showing message boxes; tests read errors and
    // modalTitles and may script onModal.
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    // Grid of five columns A..E over fields f0..f4, 100 px each, stretching off.
    void buildFive()
    {
        // QChar('A' + i) gives titles A..E and fields f0..f4, so order() of an untouched grid is
        // "ABCDE".
        for (int i = 0; i < 5; ++i)
            addColumn(*m_grid, QStringLiteral("f%1").arg(i), QString(QChar('A' + i)), 100);
    }
    // Gives the grid an inner width of `inner` px (the single border takes 1 px a side).
    void setInnerWidth(int inner)
    {
        // The view's frame counts on both sides: with a 1 px frame, an inner width of 1200 needs a
        // 1202 px widget; the height stays fixed at 191.
        m_grid->resize(inner + 2 * m_grid->view()->frameWidth(), 191);
        // A QCOMPARE inside a helper returns only from the helper, so the calling test goes on
        // after this check fails.
        QCOMPARE(m_grid->stretchWidth(), inner);
    }

private slots:
    void init()
    {
        // Created first in each test; every error and dialog assertion reads from this instance.
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_model = makeModel({"f0", "f1", "f2", "f3", "f4"}, 3);
        m_grid = std::make_unique<DataGrid>();
        // 600 px wide to start; tests that need an exact inner width call setInnerWidth.
        m_grid->resize(600, 191);
        m_grid->show();   // a shown grid gets its resize events
    }
    // Reverse order of dependence: the grid goes before the model it may be bound to, and the
    // dialogs last.
    void cleanup()
    {
        m_grid.reset();
        m_model.reset();
        m_dialogs.reset();
    }

    // ---- width limits -------------------------------------------------

    void widthLimits_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("expected");
        // -1 stands for no limit on that side, which is also what a new column starts with, as
        // columnCollection shows.
        struct Case { const char* name; int min, max, given, expected; };
        const Case cases[] = {
            {"below min", 50, 200, 10, 50},
            {"above max", 50, 200, 500, 200},
            {"inside", 50, 200, 120, 120},
            {"no limits", -1, -1, 5000, 5000},
            {"min only", 50, -1, 10, 50},
            {"max only", -1, 80, 500, 80},
            {"exactly at max", 50, 200, 200, 200},
        };
        // Every case runs twice, once through GridColumn::setWidth and once through the header as
        // a user drag does; e.g. "userResize: above max" gives 500 and expects 200.
        for (const char* path : {"setWidth", "userResize"})
            for (const Case& c : cases)
                QTest::addRow("%s: %s", path, c.name) << path << c.min << c.max << c.given << c.expected;
    }
    void widthLimits()
    {
        QFETCH(QString, path);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, given);
        QFETCH(int, expected);
        // The model is bound before the column is added, so the width goes straight to the view
        // section.
        m_grid->setModel(m_model.get());
        GridColumn* c = addColumn(*m_grid, "f0", "A", 100);
        c->setWidthMin(min);
        c->setWidthMax(max);
        if (path == "setWidth")
            c->setWidth(given);
        else  // what the header does when the user drags a title edge
            m_grid->view()->horizontalHeader()->resizeSection(0, given);
        // Both the column's record and the view's section must hold the clamped width; a header
        // resize beyond a limit is pulled back to it.
        QCOMPARE(c->width(), expected);
        QCOMPARE(m_grid->view()->columnWidth(0), expected);
    }

    void settingLimitBringsWidthIn()
    {
        GridColumn* c = addColumn(*m_grid, "f0", "A", 100);
        // Width 100 under a max of 80 is brought down to 80 at once, not at the next resize.
        c->setWidthMax(80);
        QCOMPARE(c->width(), 80);
        // A minimum above the maximum raises the maximum with it.
        c->setWidthMin(90);
        QCOMPARE(c->width(), 90);
        QCOMPARE(c->widthMax(), 90);
        // A maximum below the minimum lowers the minimum.
        c->setWidthMax(50);
        QCOMPARE(c->widthMin(), 50);
        QCOMPARE(c->width(), 50);
        // Any negative minimum is stored as -1, no limit; width 10 is then accepted because only
        // the maximum 50 remains and 10 is under it.
        c->setWidthMin(-7);
        QCOMPARE(c->widthMin(), -1);
        c->setWidth(10);
        QCOMPARE(c->width(), 10);
    }

    // ---- column order -------------------------------------------------

    void moveByIndex_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");
        // Moving B from 1 to 3 takes it out, shifts C and D back one and puts B after D: ACDBE.
        QTest::newRow("forward, between shift back") << 1 << 3 << "ACDBE";
        QTest::newRow("backward, between shift on") << 3 << 0 << "DABCE";
        QTest::newRow("to itself") << 2 << 2 << "ABCDE";
        QTest::newRow("to last index") << 0 << 4 << "BCDEA";
        // A target past the end is clamped to the last place, index 4.
        QTest::newRow("beyond the end goes last") << 1 << 99 << "ACDEB";
        // A negative target leaves the order unchanged rather than failing.
        QTest::newRow("negative leaves in place") << 2 << -1 << "ABCDE";
    }
    void moveByIndex()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);
        m_grid->setModel(m_model.get());
        buildFive();
        GridColumn* moved = m_grid->column(from);
        // setIndex moves a column within the grid's collection; order() and viewOrder() must both
        // show the new order.
        moved->setIndex(to);
        QCOMPARE(order(*m_grid), expected);
        QCOMPARE(viewOrder(*m_grid), expected);
        // The view shows each column's own field under its own title.
        for (int i = 0; i < 5; ++i) {
            const GridColumn* c = m_grid->column(i);
            // View cell (0, i) must read the field name plus "0", e.g. "f1" + "0" for B wherever
            // it was moved, so data follows its column rather than staying at its old place.
            QCOMPARE(m_grid->view()->model()->index(0, i).data().toString(), c->fieldName() + "0");
        }
    }

    void columnCollection()
    {
        buildFive();
        QCOMPARE(m_grid->columnCount(), 5);
        // findColumn matches field names ignoring case by default: "F3" finds f3, titled D, but
        // not when asked case-sensitive.
        QCOMPARE(m_grid->findColumn("F3")->titleCaption(), QStringLiteral("D"));
        QCOMPARE(m_grid->findColumn("F3", Qt::CaseSensitive), nullptr);
        // An index past the end gives nullptr rather than failing.
        QCOMPARE(m_grid->column(5), nullptr);
        QCOMPARE(m_grid->column(4)->index(), 4);
        m_grid->clearColumns();
        QCOMPARE(m_grid->columnCount(), 0);
        // Defaults of a fresh column: visible, word wrap on, no width limits, no total and
        // alignment taken from the field's value.
        GridColumn* c = m_grid->addColumn();
        QVERIFY(c->isVisible());
        QVERIFY(c->wordWrap());
        QCOMPARE(c->widthMin(), -1);
        QCOMPARE(c->widthMax(), -1);
        QCOMPARE(c->report().totalType, grid::TotalType::None);
        QCOMPARE(c->alignment(), grid::ColumnAlignment::Field);
    }

    // Columns find their data by header text ignoring case, whether built
    // before or after the model, and follow a model whose columns change.
    void fieldNameFindsModelColumn()
    {
        // Columns are built before any model is set; F2 must still be found once f2 exists.
        addColumn(*m_grid, "F2", "Deux", 80);
        addColumn(*m_grid, "nothing", "Vide", 80);
        m_grid->setModel(m_model.get());
        QAbstractItemModel* shown = m_grid->view()->model();
        QCOMPARE(shown->index(1, 0).data().toString(), QStringLiteral("f21"));
        // modelColumn is the model's index of the matched header, 2 for f2; a name with no
        // matching header gives -1 and its cells carry no data.
        QCOMPARE(m_grid->column(0)->modelColumn(), 2);
        QCOMPARE(m_grid->column(1)->modelColumn(), -1);
        QVERIFY(!shown->index(1, 1).data().isValid());
        // The view's header shows the column's title, not the model's field name.
        QCOMPARE(shown->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Deux"));

        // Inserting a model column at 0 moves f2 to index 3; the grid follows it, so view column 0
        // still reads row 1 of f2, "f21".
        m_model->insertColumn(0);
        m_model->setHeaderData(0, Qt::Horizontal, "first");
        QCOMPARE(m_grid->column(0)->modelColumn(), 3);
        QCOMPARE(shown->index(1, 0).data().toString(), QStringLiteral("f21"));
        // The rebuild after the model's change keeps the widths.
        QCOMPARE(m_grid->view()->columnWidth(0), 80);
    }

    void fieldAlignment()
    {
        // Row 0 of f1 gets a double while f0 keeps text; with the default Field alignment, text
        // goes left and the number right.
        m_model->setData(m_model->index(0, 1), 12.5);
        m_grid->setModel(m_model.get());
        addColumn(*m_grid, "f0", "T", 50);
        addColumn(*m_grid, "f1", "N", 50);
        const QAbstractItemModel* shown = m_grid->view()->model();
        const auto align = [&](int col) {
            // Only the horizontal bits are compared, so the vertical part of the alignment role
            // does not matter.
            return Qt::Alignment(shown->index(0, col).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        };
        QCOMPARE(align(0), Qt::AlignLeft);
        QCOMPARE(align(1), Qt::AlignRight);
        // An explicit alignment on the column overrides the one taken from the value.
        m_grid->column(1)->setAlignment(grid::ColumnAlignment::Center);
        QCOMPARE(align(1), Qt::AlignHCenter);
    }

    // ---- visibility ---------------------------------------------------

    void hideAndShowKeepWidth()
    {
        m_grid->setModel(m_model.get());
        buildFive();
        GridColumn* c = m_grid->column(2);
        c->setWidth(77);
        // Hiding goes through the view's column hiding, and the column's recorded width of 77 is
        // kept for when it is shown again.
        c->setVisible(false);
        QVERIFY(m_grid->view()->isColumnHidden(2));
        QCOMPARE(c->width(), 77);   // hiding is not a resize to 0
        c->setVisible(true);
        QVERIFY(!m_grid->view()->isColumnHidden(2));
        // Shown again, the view section gets back the 77 px rather than a default width.
        QCOMPARE(m_grid->view()->columnWidth(2), 77);
    }

    // ---- stretching ---------------------------------------------------

    void shareWidth_data()
    {
        QTest::addColumn<QList<int>>("bases");
        QTest::addColumn<QList<int>>("mins");
        QTest::addColumn<QList<int>>("maxs");
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("expected");
        const QList<int> none{-1, -1, -1};
        // Shares keep the bases' proportions: 100, 200 and 300 sum to 600, and a total of 1200
        // doubles each.
        QTest::newRow("proportional") << QList<int>{100, 200, 300} << none << none << 1200
                                      << QList<int>{200, 400, 600};
        // Three equal shares of 100 are 33.33 each; the spare pixel goes to the first column so
        // the sum is exactly the total.
        QTest::newRow("rounding adds up") << QList<int>{1, 1, 1} << none << none << 100
                                          << QList<int>{34, 33, 33};
        // Column 0 is held at its max 150; the remaining 750 goes to the other two, 375 each.
        QTest::newRow("max held, rest shared") << QList<int>{100, 100, 100} << none
                                               << QList<int>{150, -1, -1} << 900
                                               << QList<int>{150, 375, 375};
        // Column 0 is held at its min 250, leaving 350 for two, 175 each.
        QTest::newRow("min held, rest shared") << QList<int>{100, 100, 100}
                                               << QList<int>{250, -1, -1} << none << 600
                                               << QList<int>{250, 175, 175};
        // With every column capped at 50 the sum is 150, short of 600: limits win and the total is
        // not reached.
        QTest::newRow("limits win over total") << QList<int>{100, 100, 100} << none
                                               << QList<int>{50, 50, 50} << 600
                                               << QList<int>{50, 50, 50};
        // Zero bases give no proportions, so the 90 px is shared equally, 30 each.
        QTest::newRow("all bases zero share equally") << QList<int>{0, 0, 0} << none << none << 90
                                                      << QList<int>{30, 30, 30};
        // A negative total gives zero to every column rather than negative widths.
        QTest::newRow("negative total") << QList<int>{10, 20, 30} << none << none << -5
                                        << QList<int>{0, 0, 0};
        // Holding column 0 at 120 leaves 780 for two, 390 each, which passes column 1's max of
        // 200; it is held too and column 2 takes 900 - 120 - 200 = 580.
        QTest::newRow("holding a max pushes another past its max")
            << QList<int>{100, 100, 100} << none << QList<int>{120, 200, -1} << 900
            << QList<int>{120, 200, 580};
    }
    void shareWidth()
    {
        QFETCH(QList<int>, bases);
        QFETCH(QList<int>, mins);
        QFETCH(QList<int>, maxs);
        QFETCH(int, total);
        QFETCH(QList<int>, expected);
        // Each StretchItem is built as {base, min, max}, in that order.
        std::vector<grid::StretchItem> items;
        for (int i = 0; i < bases.size(); ++i)
            items.push_back({bases[i], mins[i], maxs[i]});
        // shareWidth is a free function, checked here without any grid or view.
        const std::vector<int> out = grid::shareWidth(items, total);
        QCOMPARE(QList<int>(out.begin(), out.end()), expected);
    }

    void stretchSharesInnerWidth()
    {
        m_grid->setModel(m_model.get());
        addColumn(*m_grid, "f0", "A", 100);
        addColumn(*m_grid, "f1", "B", 200);
        addColumn(*m_grid, "f2", "C", 300);
        setInnerWidth(1200);
        // Off while building: nothing moves.
        QCOMPARE(m_grid->column(0)->width(), 100);
        // Turning stretching on shares 1200 px by the bases 100:200:300, giving 200, 400 and 600.
        m_grid->setStretchMode(true);
        QCOMPARE(m_grid->column(0)->width(), 200);
        QCOMPARE(m_grid->column(1)->width(), 400);
        QCOMPARE(m_grid->column(2)->width(), 600);
        QCOMPARE(m_grid->view()->columnWidth(2), 600);
        // Proportions are those of when stretching began: no drift through
        // a wider and back to the first size, even with a column held at a limit.
        m_grid->column(0)->setWidthMax(250);
        // At 2400 column 0's proportional 400 is cut to its max of 250 and the rest goes to the
        // other two, so the sum is still 2400.
        setInnerWidth(2400);
        QCOMPARE(m_grid->column(0)->width(), 250);
        QCOMPARE(sumVisibleWidths(*m_grid), 2400);
        // Back at 1200 the widths match the first stretch because the bases remembered when
        // stretching began are reused, not the widths of the wider run.
        setInnerWidth(1200);
        QCOMPARE(m_grid->column(0)->width(), 200);
        QCOMPARE(m_grid->column(1)->width(), 400);
        QCOMPARE(m_grid->column(2)->width(), 600);
    }

    void stretchLeavesHiddenColumns()
    {
        m_grid->setModel(m_model.get());
        buildFive();
        m_grid->column(1)->setVisible(false);
        setInnerWidth(800);
        // Four visible columns of equal base share 800, 200 each, while hidden column B keeps its
        // 100.
        m_grid->setStretchMode(true);
        QCOMPARE(m_grid->column(1)->width(), 100);
        QCOMPARE(m_grid->column(0)->width(), 200);
        QCOMPARE(sumVisibleWidths(*m_grid), 800);
        // Showing it again shares the width among five.
        m_grid->column(1)->setVisible(true);
        QCOMPARE(m_grid->column(1)->width(), 160);
        QCOMPARE(sumVisibleWidths(*m_grid), 800);
    }

    // A hidden grid gets no resize events: it stretches when asked and when shown.
    void hiddenGridStretchesOnRequestAndShow()
    {
        // Hidden before anything else, so none of the later resizes reach the grid as resize
        // events.
        m_grid->hide();
        m_grid->setModel(m_model.get());
        buildFive();
        m_grid->setStretchMode(true);
        setInnerWidth(1000);
        // Asked explicitly, the grid stretches to the 1000 px set while hidden.
        m_grid->stretchColumns();
        QCOMPARE(sumVisibleWidths(*m_grid), 1000);
        setInnerWidth(500);
        // Showing stretches to the width current at that moment, 500, not the 1000 of the last
        // explicit stretch.
        m_grid->show();
        QCOMPARE(sumVisibleWidths(*m_grid), 500);
    }

    void stretchNeedsModel()
    {
        buildFive();
        setInnerWidth(1000);
        // Without a model, turning stretching on leaves the 100 px widths untouched.
        m_grid->setStretchMode(true);
        QCOMPARE(m_grid->column(0)->width(), 100);
        // Binding a model then stretches at once: five bases of 100 share 1000, 200 each.
        m_grid->setModel(m_model.get());
        QCOMPARE(m_grid->column(0)->width(), 200);
    }

    void stretchFortyColumns()
    {
        QStringList fields;
        for (int i = 0; i < 40; ++i)
            fields << QStringLiteral("c%1").arg(i);
        auto model = makeModel(fields, 20);
        m_grid->setModel(model.get());
        for (int i = 0; i < 40; ++i) {
            // Bases rise by 3 from 20, minima by one every two columns from 5 and maxima by 4 from
            // 60; e.g. column 10 has base 50, min 10, max 100.
            GridColumn* c = addColumn(*m_grid, fields[i], fields[i], 20 + 3 * i);
            c->setWidthMin(5 + i / 2);
            c->setWidthMax(60 + 4 * i);
        }
        // 1047 is not a multiple of 40, so the shares must round and still add up to it exactly.
        setInnerWidth(1047);
        m_grid->setStretchMode(true);
        QCOMPARE(sumVisibleWidths(*m_grid), 1047);
        for (int i = 0; i < 40; ++i) {
            const GridColumn* c = m_grid->column(i);
            QVERIFY(c->width() >= c->widthMin() && c->width() <= c->widthMax());
        }
        // Widths stay in the order of their bases.
        for (int i = 1; i < 40; ++i)
            QVERIFY(m_grid->column(i)->width() + 1 >= m_grid->column(i - 1)->width());
        // The local model dies at the end of the slot, so the grid is unbound from it first.
        m_grid->setModel(nullptr);
    }

    // ---- lines, border, painting --------------------------------------

    void linesAndBorder_data()
    {
        QTest::addColumn<bool>("columnLines");
        QTest::addColumn<bool>("rowLines");
        QTest::newRow("both") << true << true;
        QTest::newRow("columns only") << true << false;
        QTest::newRow("rows only") << false << true;
        QTest::newRow("none") << false << false;
    }
    void linesAndBorder()
    {
        QFETCH(bool, columnLines);
        QFETCH(bool, rowLines);
        m_grid->setModel(m_model.get());
        buildFive();
        // Red lines against white cells let one pixel's colour tell whether a line was drawn.
        m_grid->setLineColor(QColor(255, 0, 0));
        m_grid->setCellPaintHandler([](grid::CellPaint& cell) {
            cell.background = Qt::white;
            cell.text = Qt::white;  // no text in the way of the pixels read
        });
        m_grid->setOption(GridOption::ColumnLines, columnLines);
        m_grid->setOption(GridOption::RowLines, rowLines);
        // The border follows the column-lines flag here, so Single should give a boxed frame and
        // None no frame.
        m_grid->setBorder(columnLines ? grid::GridBorder::Single : grid::GridBorder::None);
        QCOMPARE(m_grid->view()->frameShape(), columnLines ? QFrame::Box : QFrame::NoFrame);

        const QTableView* v = m_grid->view();
        const QImage img = v->viewport()->grab().toImage();
        // Sampled pixels: the last pixel column of cell (0,0) at mid height for a column line, its
        // last pixel row at mid width for a row line, and its middle, which must stay white.
        const int rowMid = v->rowViewportPosition(0) + v->rowHeight(0) / 2;
        const int colRight = v->columnViewportPosition(0) + v->columnWidth(0) - 1;
        const int rowBottom = v->rowViewportPosition(0) + v->rowHeight(0) - 1;
        const int colMid = v->columnWidth(0) / 2;
        const QColor red(255, 0, 0);
        QCOMPARE(img.pixelColor(colRight, rowMid) == red, columnLines);
        QCOMPARE(img.pixelColor(colMid, rowBottom) == red, rowLines);
        QCOMPARE(img.pixelColor(colMid, rowMid), QColor(Qt::white));
    }

    // The owner's hook decides the colours, whatever the selection.
    void cellPaintHook()
    {
        m_grid->setModel(m_model.get());
        buildFive();
        // Lines off, so only cell backgrounds are under the sampled pixels.
        m_grid->setOption(GridOption::ColumnLines, false);
        m_grid->setOption(GridOption::RowLines, false);
        QList<int> selectedRows;
        // Records every row painted as selected and paints row 1 blue whatever its selection, so
        // the style's selection colour never shows through.
        m_grid->setCellPaintHandler([&](grid::CellPaint& cell) {
            if (cell.selected)
                selectedRows << cell.row;
            cell.background = cell.row == 1 ? QColor(0, 0, 255) : QColor(Qt::white);
            cell.text = Qt::black;
        });
        m_grid->view()->selectRow(1);
        const QTableView* v = m_grid->view();
        const QImage img = v->viewport()->grab().toImage();
        const auto at = [&](int row) {
            // Two pixels in and one below the row's top, inside the cell's background.
            return img.pixelColor(2, v->rowViewportPosition(row) + 1);
        };
        QCOMPARE(at(0), QColor(Qt::white));
        QCOMPARE(at(1), QColor(0, 0, 255));
        QVERIFY(selectedRows.contains(1));
        QVERIFY(!selectedRows.contains(0));
    }

    void throwingPaintHookIsReportedOnce()
    {
        m_grid->setModel(m_model.get());
        buildFive();
        // Every cell painted throws; two full grabs paint many cells, yet exactly one "boom" must
        // be recorded.
        m_grid->setCellPaintHandler([](grid::CellPaint&) { throw std::runtime_error("boom"); });
        m_grid->view()->viewport()->grab();
        m_grid->view()->viewport()->grab();
        QCOMPARE(m_dialogs->errors, QStringList{"boom"});
    }

    void rowHeightUpToEightLines()
    {
        auto model = makeModel({"t"}, 2);
        // Two hundred short words in a 60 px column wrap onto many lines; row 1's single word
        // stays on one.
        model->setData(model->index(0, 0), QString("mot ").repeated(200));
        model->setData(model->index(1, 0), QString("court"));
        m_grid->setModel(model.get());
        GridColumn* c = addColumn(*m_grid, "t", "Texte", 60);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        QTableView* v = m_grid->view();
        // Row heights are fitted from the event loop after showing, so QTRY_VERIFY waits for that
        // instead of checking once.
        QTRY_VERIFY(v->rowHeight(0) > v->rowHeight(1));   // fitted from the event loop
        const int line = QFontMetrics(m_grid->dataFont()).lineSpacing();
        QVERIFY2(v->rowHeight(0) > 2 * line, qPrintable(QString::number(v->rowHeight(0))));
        // Capped at MaxRowLines lines of the data font plus 4 px.
        QVERIFY(v->rowHeight(0) <= DataGrid::MaxRowLines * line + 4);
        QVERIFY(v->rowHeight(1) < 2 * line);
        // Without word wrap the long text is one line, and an explicit fit brings row 0 back under
        // two lines.
        c->setWordWrap(false);
        m_grid->fitRowHeights();
        QVERIFY(v->rowHeight(0) < 2 * line);
        // Unbound before the local model is destroyed.
        m_grid->setModel(nullptr);
    }

    // With the row handle on, the user drags a row's height; the grid keeps
    // it when it fits the rows again, until the rows change. Without it
    // there is no handle.
    void rowHandleResizesRows()
    {
        auto model = makeModel({"t"}, 3);
        m_grid->setModel(model.get());
        addColumn(*m_grid, "t", "Texte", 80);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        QTableView* v = m_grid->view();
        // The vertical header is the row handle; it stays hidden until RowResize is switched on.
        QVERIFY(!v->verticalHeader()->isVisible());
        m_grid->setOption(GridOption::RowResize, true);
        QVERIFY(v->verticalHeader()->isVisible());
        m_grid->fitRowHeights();
        const int one = v->rowHeight(0);
        // Given the handle's edge between the first two rows, dragged down,
        QWidget* handle = v->verticalHeader()->viewport();
        // One pixel above the top of row 1 is row 0's bottom edge in the handle, where a press
        // starts a resize.
        const QPoint edge(handle->width() / 2, v->rowViewportPosition(1) - 1);
        QTest::mousePress(handle, Qt::LeftButton, {}, edge);
        QTest::mouseMove(handle, edge + QPoint(0, 30));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, edge + QPoint(0, 30));
        // the first row is taller, and stays so when the grid fits its rows,
        QVERIFY2(v->rowHeight(0) >= one + 25, qPrintable(QString::number(v->rowHeight(0))));
        const int dragged = v->rowHeight(0);
        m_grid->fitRowHeights();
        // Fitting again keeps the dragged height of row 0 and leaves row 1 at the fitted height.
        QCOMPARE(v->rowHeight(0), dragged);
        QCOMPARE(v->rowHeight(1), one);
        // until the rows change.
        model->insertRow(3);
        // Inserting a row changes the rows, so this fit forgets the dragged height and row 0 is
        // back to the fitted one.
        m_grid->fitRowHeights();
        QCOMPARE(v->rowHeight(0), one);
    }

    // A number or a date too wide for its cell is shown whole in a smaller
    // font (down to 60 %) or as "###", never in part; a text keeps its
    // beginning and ends with "…", whatever its alignment. Also with the
    // application's style sheet, which restyles the table.
    void cellsNeverShowPartOfAFigure_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<double>("room");  // cell width / natural width of the text
        QTest::addColumn<bool>("styleSheet");
        QTest::addColumn<QString>("outcome");  // whole, smaller, hashes, elided
        const int right = Qt::AlignRight | Qt::AlignVCenter, left = Qt::AlignLeft | Qt::AlignVCenter,
                  centre = Qt::AlignCenter;
        // Room 1.5 needs no fitting; 0.8 fits once the font shrinks to 80 % or less, above the 60
        // % floor; 0.4 would need 40 %, below it, so the figure becomes hashes.
        QTest::newRow("number that fits") << QVariant(2147483654LL) << right << 1.5 << false << "whole";
        QTest::newRow("number in a smaller font") << QVariant(2147483654LL) << right << 0.8 << false << "smaller";
        QTest::newRow("number too wide") << QVariant(2147483654LL) << right << 0.4 << false << "hashes";
        QTest::newRow("decimal number, style sheet") << QVariant(2328.60) << right << 0.8 << true << "smaller";
        QTest::newRow("number too wide, style sheet") << QVariant(85078.25) << right << 0.4 << true << "hashes";
        QTest::newRow("date") << QVariant(QDate(2024, 12, 22)) << centre << 0.8 << false << "smaller";
        // Texts are elided, never shrunk or hashed: at half the room the beginning stays and an
        // ellipsis ends it.
        QTest::newRow("long text") << QVariant("Une désignation bien trop longue") << left << 0.5 << false
                                   << "elided";
        QTest::newRow("right-aligned text, style sheet") << QVariant("Saint-Étienne-du-Rouvray") << right << 0.5
                                                         << true << "elided";
    }
    void cellsNeverShowPartOfAFigure()
    {
        QFETCH(QVariant, value);
        QFETCH(int, alignment);
        QFETCH(double, room);
        QFETCH(bool, styleSheet);
        QFETCH(QString, outcome);
        if (styleSheet) {
            // The source tree comes from an environment variable, or two levels above this file's
            // folder when it is unset.
            const QString source = qEnvironmentVariable(
                "TABULON_SOURCE_DIR", QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../..");
            QFile qss(source + "/src/app/styles/Windows11ModernLight.qss");
            QVERIFY2(qss.open(QIODevice::ReadOnly), qPrintable(qss.fileName()));
            qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
        }
        // The guard clears the application style sheet on every exit, including a failed check
        // returning early, so later tests run unstyled.
        auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        auto model = makeModel({"v"}, 1);
        // Set with EditRole, the value keeps its type, number, date or text, for the delegate to
        // see.
        model->setData(model->index(0, 0), value, Qt::EditRole);
        model->setData(model->index(0, 0), alignment, Qt::TextAlignmentRole);
        m_grid->setModel(model.get());
        // One line per cell, so a value too wide cannot wrap onto a second line instead of being
        // fitted.
        addColumn(*m_grid, "v", "Valeur", 100)->setWordWrap(false);  // one line per cell
        QFont f = m_grid->dataFont();
        // A fixed 9 pt font makes the 60 % floor a definite 5.4 pt.
        f.setPointSize(9);
        m_grid->setDataFont(f);
        auto* delegate = qobject_cast<grid::CellDelegate*>(m_grid->view()->itemDelegate());
        QVERIFY(delegate);
        const QModelIndex cell = m_grid->view()->model()->index(0, 0);
        QStyleOptionViewItem opt;
        opt.initFrom(m_grid->view()->viewport());
        opt.widget = m_grid->view();
        opt.font = f;
        opt.textElideMode = Qt::ElideMiddle;  // whatever the view asks, the beginning stays
        // A 2000 px cell is wider than any of these values, giving the text as shown unfitted.
        opt.rect = QRect(0, 0, 2000, 24);
        // The text as a wide cell shows it, and its width in the cell's font.
        const grid::CellDelegate::CellText wide = delegate->shownText(opt, cell);
        QVERIFY(!wide.text.isEmpty());
        QCOMPARE(wide.font, f);
        const double natural = QFontMetricsF(f).horizontalAdvance(wide.text);
        // Cell width is the natural text width times room plus 8 px, e.g. a 100 px text at room
        // 0.8 gives an 88 px cell.
        opt.rect.setWidth(int(natural * room) + 8);
        const grid::CellDelegate::CellText shown = delegate->shownText(opt, cell);
        const double drawn = QFontMetricsF(shown.font).horizontalAdvance(shown.text);
        if (outcome == "whole") {
            QCOMPARE(shown.text, wide.text);
            QCOMPARE(shown.font, f);
        } else if (outcome == "smaller") {
            QCOMPARE(shown.text, wide.text);
            QVERIFY(shown.font.pointSizeF() < f.pointSizeF());
            // 1e-9 absorbs floating-point error when the font sits exactly at 60 %.
            QVERIFY(shown.font.pointSizeF() >= f.pointSizeF() * 0.6 - 1e-9);
        } else if (outcome == "hashes") {
            // One to three hash marks and nothing else.
            QVERIFY2(QRegularExpression("^#{1,3}$").match(shown.text).hasMatch(), qPrintable(shown.text));
        } else {
            QVERIFY2(shown.text.endsWith(QChar(0x2026)), qPrintable(shown.text));
            // chopped(1) drops the ellipsis; what is left must begin the full text, so eliding
            // happens at the end whatever the alignment or elide mode.
            QVERIFY2(wide.text.startsWith(shown.text.chopped(1)), qPrintable(shown.text));
            QVERIFY(shown.text.size() > 1);
        }
        // Whatever the outcome, the drawn width in the chosen font must stay under the cell width.
        QVERIFY2(drawn < opt.rect.width(), qPrintable(QStringLiteral("%1 > %2").arg(drawn).arg(opt.rect.width())));
        // And painting the cell goes through the same fitting.
        QImage image(opt.rect.size(), QImage::Format_ARGB32);
        QPainter painter(&image);
        // Painting must go through with the fitted text; no pixels are checked.
        delegate->paint(&painter, opt, cell);
        m_grid->setModel(nullptr);
    }

    // The remembered cell height must be the delegate's own size hint at
    // every width, around the width where the text stops fitting on one line
    // most of all, and whichever width was asked before.
    void cellHeightMatchesSizeHint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("italic");
        QTest::newRow("one word") << "Dupont" << false;
        QTest::newRow("several words") << "Martin et fils, quincaillerie" << false;
        QTest::newRow("italic, ending in f") << "chef du bief" << true;
        QTest::newRow("italic, wide letters") << "WWW MMM fff WWW" << true;
        QTest::newRow("line break") << "ligne une\nligne deux" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("number") << "1 234,50" << false;
    }

    void cellHeightMatchesSizeHint()
    {
        QFETCH(QString, text);
        QFETCH(bool, italic);
        auto model = makeModel({"t"}, 1);
        model->setData(model->index(0, 0), text);
        QFont f = m_grid->dataFont();
        f.setItalic(italic);
        m_grid->setDataFont(f);
        m_grid->setModel(model.get());
        addColumn(*m_grid, "t", "Texte", 60);
        auto* delegate = qobject_cast<grid::CellDelegate*>(m_grid->view()->itemDelegate());
        QVERIFY(delegate);
        const QModelIndex cell = m_grid->view()->model()->index(0, 0);
        QStyleOptionViewItem opt;
        opt.initFrom(m_grid->view()->viewport());
        opt.font = f;
        // Width 0 here; each call sets the width it checks.
        opt.rect = QRect(0, 0, 0, 20);
        // Twelve pixels above the text's advance, as the width where it stops fitting on one line;
        // the loops go 8 px past that.
        const int natural = QFontMetrics(f).horizontalAdvance(text) + 12;
        const auto expected = [&](int width) {
            QStyleOptionViewItem o = opt;
            o.rect.setWidth(width);
            return delegate->sizeHint(o, cell).height();
        };
        // Widths downwards, then upwards, then alternating far apart.
        for (int w = natural + 8; w >= 1; --w)
            QCOMPARE(delegate->cellHeight(opt, cell, w), expected(w));
        // Upwards after downwards, so a height remembered at a narrower width must not answer for
        // a wider one.
        for (int w = 1; w <= natural + 8; ++w)
            QCOMPARE(delegate->cellHeight(opt, cell, w), expected(w));
        // Alternating between a wide and a narrow width, so each call follows one far from it.
        for (int w = 1; w <= natural / 2; ++w) {
            QCOMPARE(delegate->cellHeight(opt, cell, natural + 8 - w), expected(natural + 8 - w));
            QCOMPARE(delegate->cellHeight(opt, cell, w), expected(w));
        }
        m_grid->setModel(nullptr);
    }

    // Row heights follow the cells' text and the font, however the grid
    // has measured them before.
    void rowHeightFollowsChanges()
    {
        auto model = makeModel({"t", "u"}, 3);
        m_grid->setModel(model.get());
        addColumn(*m_grid, "t", "Texte", 80);
        addColumn(*m_grid, "u", "Autre", 80);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        QTableView* v = m_grid->view();
        m_grid->fitRowHeights();
        // Short cells in both columns fit on one line, so every row gets the same fitted height.
        const int one = v->rowHeight(1);
        QCOMPARE(v->rowHeight(0), one);

        // A cell's text grows after it was measured.
        model->setData(model->index(1, 1), QString("mot ").repeated(12));
        // Twelve words in the 80 px column u wrap onto several lines; the row refits from the
        // event loop with no explicit fit, and row 0 is left as it was.
        QTRY_VERIFY(v->rowHeight(1) > one);
        QCOMPARE(v->rowHeight(0), one);
        // ...and shrinks back.
        model->setData(model->index(1, 1), QString("court"));
        QTRY_COMPARE(v->rowHeight(1), one);

        // A wider column takes the same text on fewer lines.
        model->setData(model->index(2, 0), QString("mot ").repeated(6));
        QTRY_VERIFY(v->rowHeight(2) > one);
        const int wrapped = v->rowHeight(2);
        // At 600 px the six words fit on one line; back at 80 they wrap as before, to the same
        // height.
        m_grid->column(0)->setWidth(600);
        QTRY_COMPARE(v->rowHeight(2), one);
        m_grid->column(0)->setWidth(80);
        QTRY_COMPARE(v->rowHeight(2), wrapped);

        // A larger font makes every row taller.
        QFont big = m_grid->dataFont();
        // Doubles the pixel size the current font actually resolves to.
        big.setPixelSize(QFontInfo(big).pixelSize() * 2);
        m_grid->setDataFont(big);
        QTRY_VERIFY(v->rowHeight(0) > one);
        // Unbound before the local model is destroyed.
        m_grid->setModel(nullptr);
    }

    void fonts()
    {
        QFont f("Arial");
        f.setPixelSize(11);
        m_grid->setDataFont(f);
        // Until the owner sets one, the title font follows the data font, bold and at the same 11
        // px, and the header uses it.
        QVERIFY(m_grid->titleFont().bold());
        QCOMPARE(m_grid->titleFont().pixelSize(), 11);
        QCOMPARE(m_grid->view()->horizontalHeader()->font().bold(), true);
        QFont t("Courier");
        t.setItalic(true);
        m_grid->setTitleFont(t);
        QVERIFY(m_grid->titleFont().italic());
        m_grid->setDataFont(f);
        QVERIFY(m_grid->titleFont().italic());   // once set, the title font is the owner's
    }

    // ---- mouse on the titles ------------------------------------------

    void dragTitleRaisesMovingHook_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accepted") << true << "BCADE";
        QTest::newRow("refused") << false << "ABCDE";
    }
    void dragTitleRaisesMovingHook()
    {
        QFETCH(bool, accept);
        QFETCH(QString, expected);
        m_grid->setModel(m_model.get());
        buildFive();
        QList<QPair<int, int>> moves;
        // The hook gets the from and to indexes and decides through ok; refusing leaves the order
        // as it was.
        m_grid->setColumnMovingHandler([&](int from, int to, bool& ok) {
            moves << qMakePair(from, to);
            ok = accept;
        });
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        QWidget* titles = m_grid->view()->horizontalHeader()->viewport();
        // Five pixels down is inside the title row.
        const int y = 5;
        // Title A (0..99) dropped onto the right half of C (200..299).
        QTest::mousePress(titles, Qt::LeftButton, {}, QPoint(50, y));
        // Intermediate moves carry the drag across B to C before the release.
        QTest::mouseMove(titles, QPoint(120, y));
        QTest::mouseMove(titles, QPoint(200, y));
        QTest::mouseMove(titles, QPoint(270, y));
        QTest::mouseRelease(titles, Qt::LeftButton, {}, QPoint(270, y));
        // Exactly one hook call, for 0 to 2, however many mouse moves the drag took.
        QCOMPARE(moves, (QList<QPair<int, int>>{{0, 2}}));
        QCOMPARE(order(*m_grid), expected);
        QCOMPARE(viewOrder(*m_grid), expected);
    }

    void resizingTitleIsNoMove()
    {
        m_grid->setModel(m_model.get());
        buildFive();
        // A max of 130 means the 60 px drag from 100 must stop at 130.
        m_grid->column(0)->setWidthMax(130);
        int hooks = 0;
        m_grid->setColumnMovingHandler([&](int, int, bool&) { ++hooks; });
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        QWidget* titles = m_grid->view()->horizontalHeader()->viewport();
        // Drag the edge between A and B 60 px to the right.
        QTest::mousePress(titles, Qt::LeftButton, {}, QPoint(99, 5));
        QTest::mouseMove(titles, QPoint(130, 5));
        QTest::mouseMove(titles, QPoint(159, 5));
        QTest::mouseRelease(titles, Qt::LeftButton, {}, QPoint(159, 5));
        // A resize drag never reaches the moving hook.
        QCOMPARE(hooks, 0);
        QCOMPARE(m_grid->column(0)->width(), 130);     // held at its maximum
        QCOMPARE(m_grid->view()->columnWidth(0), 130);
        QCOMPARE(order(*m_grid), QStringLiteral("ABCDE"));
    }

    void titleClickSignal()
    {
        m_grid->setModel(m_model.get());
        buildFive();
        QSignalSpy spy(m_grid.get(), &DataGrid::titleClicked);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        // x 150 lies in title B (100..199), so the signal carries column index 1.
        QTest::mouseClick(m_grid->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(150, 5));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
    }

    // ---- editing seam (dictionary window) -----------------------------

    void editingAndCheckBoxes()
    {
        auto model = makeModel({"nom", "actif"}, 2);
        model->setData(model->index(0, 1), true);
        model->setData(model->index(1, 1), false);
        m_grid->setModel(model.get());
        addColumn(*m_grid, "nom", "Nom", 60);
        // A check-box column shows its bool as a check state and no display text.
        addColumn(*m_grid, "actif", "Actif", 30)->setCheckBox(true);
        QAbstractItemModel* shown = m_grid->view()->model();
        QCOMPARE(shown->index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(!shown->index(0, 1).data(Qt::DisplayRole).isValid());
        // Cells are read-only until the Editing option is on.
        QVERIFY(!(shown->flags(shown->index(0, 0)) & Qt::ItemIsEditable));

        m_grid->setOption(GridOption::Editing, true);
        QVERIFY(shown->flags(shown->index(0, 0)) & Qt::ItemIsEditable);
        QVERIFY(shown->flags(shown->index(0, 1)) & Qt::ItemIsUserCheckable);
        // Checking in the view writes true into the source model's bool.
        QVERIFY(shown->setData(shown->index(1, 1), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(model->index(1, 1).data(), QVariant(true));
        QVERIFY(shown->setData(shown->index(1, 0), "neuf", Qt::EditRole));
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("neuf"));
        // A read-only column stays non-editable even with Editing on.
        m_grid->column(0)->setReadOnly(true);
        QVERIFY(!(shown->flags(shown->index(0, 0)) & Qt::ItemIsEditable));
        // Unbound before the local model is destroyed.
        m_grid->setModel(nullptr);
    }

    // ---- column chooser -----------------------------------------------

    void chooserListsColumns()
    {
        m_grid->setModel(m_model.get());
        buildFive();
        m_grid->column(3)->setVisible(false);
        // A column with no field name still gets an entry, under its title.
        addColumn(*m_grid, "", "Sans champ", 50);
        ColumnChooser chooser(m_grid.get());
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Colonnes à imprimer"));
        QCOMPARE(chooser.frame()->title(), QStringLiteral("Colonnes"));
        QCOMPARE(chooser.findChildren<QPushButton*>().size(), 1);
        QListWidget* list = chooser.list();
        // One entry per column in grid order, hidden ones included, each ticked when its column is
        // visible.
        QCOMPARE(list->count(), 6);
        QCOMPARE(list->item(5)->text(), QStringLiteral("Sans champ"));
        QCOMPARE(list->item(3)->checkState(), Qt::Unchecked);
        QCOMPARE(list->item(2)->checkState(), Qt::Checked);
        // A column added while it exists shows up.
        addColumn(*m_grid, "f0", "Encore", 50);
        QCOMPARE(list->count(), 7);
    }

    void chooserAppliesAtOnce()
    {
        m_grid->setModel(m_model.get());
        buildFive();
        ColumnChooser chooser(m_grid.get());
        QListWidget* list = chooser.list();
        // Runs when the chooser goes modal; it returns -1 if unticking B did not hide it at once,
        // which fails the comparison with Accepted below.
        m_dialogs->onModal = [&](QDialog&) {
            // Untick B, tick it back, untick D.
            list->item(1)->setCheckState(Qt::Unchecked);
            if (m_grid->column(1)->isVisible())
                return -1;
            list->item(1)->setCheckState(Qt::Checked);
            list->item(3)->setCheckState(Qt::Unchecked);
            return int(QDialog::Accepted);
        };
        QCOMPARE(common::dialogs().execModal(chooser), int(QDialog::Accepted));
        // Exactly one modal dialog was opened, under the chooser's title.
        QCOMPARE(m_dialogs->modalTitles, QStringList{"Colonnes à imprimer"});
        QVERIFY(m_grid->column(1)->isVisible());
        QVERIFY(!m_grid->column(3)->isVisible());
        QVERIFY(m_grid->view()->isColumnHidden(3));
    }

    void chooserReorders()
    {
        m_grid->setModel(m_model.get());
        buildFive();
        ColumnChooser chooser(m_grid.get());
        QListWidget* list = chooser.list();
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        list->setFocus();
        list->setCurrentRow(0);
        // Shift+Down moves the current entry and its column down a place: twice takes A from first
        // to third, BCADE, and the current row follows to 2.
        QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(order(*m_grid), QStringLiteral("BCADE"));
        QCOMPARE(list->currentRow(), 2);
        QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(order(*m_grid), QStringLiteral("BACDE"));
        // An unshifted arrow only moves the selection.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(order(*m_grid), QStringLiteral("BACDE"));
        // A drop inside the list moves the row in the list's model.
        QVERIFY(list->model()->moveRow(QModelIndex(), 4, QModelIndex(), 0));
        QCOMPARE(order(*m_grid), QStringLiteral("EBACD"));
        QCOMPARE(viewOrder(*m_grid), QStringLiteral("EBACD"));
        // Ticks follow their entries.
        list->item(0)->setCheckState(Qt::Unchecked);
        QVERIFY(!m_grid->findColumn("f4")->isVisible());
    }

    void chooserEscapeAnswers()
    {
        buildFive();
        ColumnChooser chooser(m_grid.get());
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        // Escape closes the chooser, and its result is Accepted rather than the Rejected QDialog
        // usually gives.
        QTest::keyClick(&chooser, Qt::Key_Escape);
        QVERIFY(!chooser.isVisible());
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
    }

    void chooserDefaultCount_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        // The expected count is the smaller of the request and the entries, but never under 4: 2
        // entries give 4, none give 4, a negative request gives 4.
        QTest::newRow("35 of 40") << 40 << 35 << 35;
        QTest::newRow("2 entries raised to 4") << 2 << 2 << 4;
        QTest::newRow("more than the entries") << 10 << 35 << 10;
        QTest::newRow("no entries") << 0 << 35 << 4;
        QTest::newRow("negative") << 6 << -3 << 4;
    }
    void chooserDefaultCount()
    {
        QFETCH(int, entries);
        QFETCH(int, requested);
        QFETCH(int, expected);
        for (int i = 0; i < entries; ++i)
            addColumn(*m_grid, QString(), QStringLiteral("c%1").arg(i), 20);
        ColumnChooser chooser(m_grid.get());
        chooser.setDefaultCount(requested);
        QCOMPARE(chooser.defaultCount(), expected);
        const QListWidget* list = chooser.list();
        // The row height comes from the list's first row, or from the font height plus 4 px when
        // the list is empty.
        const int row = entries > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height() + 4;
        // The list is sized to show exactly the default count of rows plus its frame on both
        // sides, e.g. 35 rows of 18 px with a 1 px frame would give 632 px.
        QCOMPARE(list->height(), expected * row + 2 * list->frameWidth());
    }
};

// QTEST_MAIN builds the application object the widgets need and runs the private slots in
// declaration order.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
