// Figures of the layout window's interactions, offscreen at 96 dpi:
//  - dragging the left margin marker across the page: 500 move events and
//    the release, each dispatched as a real mouse event and followed by the
//    repaint it causes;
//  - full re-placements (orientation switch: page, markers, grid, title) with
//    a 40-column grid stretching over the printable width, and how many times
//    each switch paints the grid and the page: once back to back, and once
//    more with the event loop left idle after each switch, so that a repaint
//    deferred to a timer or a late layout pass is counted too.
// Targets: under 1 ms per move event, under 5 ms per full re-placement, one
// paint per switch.
// Instructions per switch: run under
//   valgrind --tool=callgrind --toggle-collect='*replacementFigures*' bench_layout
// and divide the total by the number of switches (104, warm-up included).
#include "SampleWindow.h"

#include "common/Screen.h"
#include "grid/DataGrid.h"
#include "layout/MainReport.h"
#include "page/MarginMarker.h"
#include "page/PageWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <cstdio>

namespace {

void send(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button,
          Qt::MouseButtons held)
{
    const QPointF global = target->mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

double dragFigures(layout::TMainReportForm& form, int moves, double& releaseMs)
{
    page::MarginMarker* m = form.LeftMargin;
    const QPoint grab(m->width() / 2, m->height() / 2);
    send(m, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    QApplication::processEvents();
    // Back and forth between 20 and 520 px on the page: every step accepted.
    QElapsedTimer timer;
    timer.start();
    int x = m->geometry().center().x();
    int step = 1;
    for (int i = 0; i < moves; ++i) {
        x += step;
        if (x >= 520 || x <= 20)
            step = -step;
        const QPoint local(x - m->x(), grab.y());
        send(m, QEvent::MouseMove, local, Qt::NoButton, Qt::LeftButton);
        QApplication::processEvents();
    }
    const double perMove = timer.nsecsElapsed() / 1e6 / moves;
    timer.restart();
    send(m, QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    releaseMs = timer.nsecsElapsed() / 1e6;
    return perMove;
}

// Counts the paint events one widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* watched) : m_watched(watched) { watched->installEventFilter(this); }
    ~PaintCounter() override { m_watched->removeEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    QWidget* m_watched;
    int m_count = 0;
};

struct PaintFigures {
    double grid = 0;  // paints of the grid's cell area per switch
    double page = 0;  // paints of the page per switch
};

// Switches with the event loop left idle for `idleMs` after each one.
PaintFigures paintsPerSwitch(layout::TMainReportForm& form, int rounds, int idleMs)
{
    QTest::qWait(idleMs);
    PaintCounter grid(form.DbGrid->view()->viewport());
    PaintCounter page(form.Report);
    for (int i = 0; i < rounds; ++i) {
        (i % 2 == 0 ? form.Pay : form.Port)->click();
        QApplication::processEvents();
        if (idleMs > 0)
            QTest::qWait(idleMs);
    }
    return {double(grid.count()) / rounds, double(page.count()) / rounds};
}

double replacementFigures(layout::TMainReportForm& form, int rounds)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        (i % 2 == 0 ? form.Pay : form.Port)->click();
        QApplication::processEvents();
    }
    return timer.nsecsElapsed() / 1e6 / rounds;
}

// One re-placement taken apart, ms per round.
struct Split {
    double orientation = 0;
    double placement = 0;
    double events = 0;
    double rowFit = 0;
};

Split splitFigures(layout::TMainReportForm& form, int rounds)
{
    QElapsedTimer t;
    qint64 orientation = 0, placement = 0, events = 0, rowFit = 0;
    for (int i = 0; i < rounds; ++i) {
        t.start();
        form.Report->setOrientation(i % 2 ? page::Orientation::Portrait : page::Orientation::Landscape);
        orientation += t.nsecsElapsed();
        t.start();
        form.PlaceMarginMarkers();
        form.PlaceGridOnPage();
        placement += t.nsecsElapsed();
        t.start();
        QApplication::processEvents();
        events += t.nsecsElapsed();
        t.start();
        form.DbGrid->fitRowHeights();
        rowFit += t.nsecsElapsed();
    }
    const double n = rounds * 1e6;
    return {orientation / n, placement / n, events / n, rowFit / n};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    common::setScreenOverride(96, 1080);

    SampleWindow drag(6, 30);
    drag.form->show();
    if (!QTest::qWaitForWindowExposed(drag.form.get()))
        return 1;
    double releaseMs = 0;
    dragFigures(*drag.form, 50, releaseMs);  // warm-up
    const double perMove = dragFigures(*drag.form, 500, releaseMs);
    std::printf("marker drag, 6 columns x 30 rows: %.3f ms per move event (500 moves), "
                "release %.3f ms\n", perMove, releaseMs);

    SampleWindow wide(40, 30);
    wide.form->show();
    if (!QTest::qWaitForWindowExposed(wide.form.get()))
        return 1;
    dragFigures(*wide.form, 50, releaseMs);
    const double perMoveWide = dragFigures(*wide.form, 500, releaseMs);
    std::printf("marker drag, 40 columns x 30 rows: %.3f ms per move event (500 moves), "
                "release with stretch %.3f ms\n", perMoveWide, releaseMs);

    replacementFigures(*wide.form, 4);  // warm-up
    double perPlacement = 0;
    PaintFigures backToBack;
    {
        PaintCounter grid(wide.form->DbGrid->view()->viewport());
        PaintCounter page(wide.form->Report);
        perPlacement = replacementFigures(*wide.form, 100);
        backToBack = {grid.count() / 100.0, page.count() / 100.0};
    }
    std::printf("full re-placement (orientation switch), 40 stretched columns: %.3f ms each "
                "(100 switches)\n", perPlacement);
    const Split split = splitFigures(*wide.form, 100);
    std::printf("  of which: page orientation %.3f ms, PlaceMarginMarkers + PlaceGridOnPage %.3f ms,"
                " events and repaint %.3f ms (grid row-height pass alone %.3f ms)\n",
                split.orientation, split.placement, split.events, split.rowFit);
    std::printf("  paints per switch, back to back: grid %.2f, page %.2f\n", backToBack.grid,
                backToBack.page);
    const PaintFigures idle = paintsPerSwitch(*wide.form, 20, 30);
    std::printf("  paints per switch, event loop idle 30 ms after each (20 switches): grid %.2f, "
                "page %.2f\n", idle.grid, idle.page);
    std::printf("targets: move < 1 ms %s, re-placement < 5 ms %s, one paint per switch %s\n",
                perMove < 1.0 && perMoveWide < 1.0 ? "met" : "MISSED",
                perPlacement < 5.0 ? "met" : "MISSED (see the split: the placement itself is the second figure)",
                backToBack.grid <= 1.0 && idle.grid <= 1.0 && idle.page <= 1.0 ? "met" : "MISSED");
    return 0;
}
