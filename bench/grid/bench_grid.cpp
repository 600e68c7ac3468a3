// Prints the time of a full column stretch of a 40-column grid and of a full
// re-placement of the on-screen page (bands laid out again after a margin
// change). Run on the offscreen platform: QT_QPA_PLATFORM=offscreen.
#include "grid/ColumnStretch.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"
#include "page/PageValues.h"
#include "page/PageWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <cstdio>

namespace {

double perRunMs(qint64 ns, int runs) { return double(ns) / 1e6 / runs; }

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    constexpr int Columns = 40;
    constexpr int Rows = 500;
    constexpr int Runs = 200;

    QStandardItemModel model(Rows, Columns);
    QStringList fields;
    for (int c = 0; c < Columns; ++c)
        fields << QStringLiteral("champ%1").arg(c);
    model.setHorizontalHeaderLabels(fields);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c)
            model.setData(model.index(r, c), QStringLiteral("valeur %1 %2").arg(r).arg(c));

    // Pure sharing of the width among 40 columns with limits.
    std::vector<grid::StretchItem> items;
    for (int c = 0; c < Columns; ++c)
        items.push_back({20 + 3 * c, 5 + c / 2, 60 + 4 * c});
    QElapsedTimer t;
    t.start();
    long long sink = 0;
    for (int i = 0; i < Runs * 50; ++i)
        sink += grid::shareWidth(items, 700 + i % 400).front();
    std::printf("shareWidth, 40 columns:                %.4f ms per call (%lld)\n",
                perRunMs(t.nsecsElapsed(), Runs * 50), sink % 7);

    // The grid itself, shown, over 500 rows: each resize re-stretches every
    // column and pushes the widths to the view.
    grid::DataGrid g;
    g.setModel(&model);
    for (int c = 0; c < Columns; ++c) {
        grid::GridColumn* col = g.addColumn();
        col->setFieldName(fields[c]);
        col->setTitleCaption(fields[c]);
        col->setWidth(20 + 3 * c);
        col->setWidthMin(5 + c / 2);
        col->setWidthMax(60 + 4 * c);
    }
    g.resize(718, 191);
    g.show();
    QApplication::processEvents();
    g.setStretchMode(true);
    t.restart();
    for (int i = 0; i < Runs; ++i)
        g.resize(i % 2 ? 718 : 1047, 191);
    std::printf("DataGrid stretch, 40 columns, %d rows: %.3f ms per resize\n", Rows,
                perRunMs(t.nsecsElapsed(), Runs));
    t.restart();
    for (int i = 0; i < Runs; ++i) {
        g.resize(i % 2 ? 718 : 1047, 191);
        QApplication::processEvents();   // includes the row height pass and painting
    }
    std::printf("  same with events processed:          %.3f ms per resize\n",
                perRunMs(t.nsecsElapsed(), Runs));

    // Page re-placement: a margin change lays out the page and both bands.
    page::PageWidget p(96.0 / 25.4);
    p.show();
    QApplication::processEvents();
    t.restart();
    for (int i = 0; i < Runs * 10; ++i)
        p.setValue(page::PageValues::LeftMargin, 10 + (i % 20));
    std::printf("PageWidget re-placement:               %.4f ms per margin change\n",
                perRunMs(t.nsecsElapsed(), Runs * 10));
    t.restart();
    for (int i = 0; i < Runs; ++i)
        p.setOrientation(i % 2 ? page::Orientation::Portrait : page::Orientation::Landscape);
    std::printf("PageWidget orientation switch:         %.4f ms per switch\n",
                perRunMs(t.nsecsElapsed(), Runs));
    g.setModel(nullptr);
    return 0;
}
