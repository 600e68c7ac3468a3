/*
 * Tests the page editor's building blocks: the millimetre page values, the page widget that sizes
 * itself and lays out its header and title bands from those values, the rulers, and the margin
 * markers that hand mouse events to handlers. Each group builds its own objects, so no state is
 * shared between tests. The `_data` slots supply rows that Qt Test runs through the slot of the
 * same name. Pixel checks rely on the 96 dpi scale, where A4 comes to 794 by 1123 pixels.
 */
#include "page/MarginMarker.h"
#include "page/PageBands.h"
#include "page/PageValues.h"
#include "page/PageWidget.h"
#include "page/Ruler.h"

#include "common/Errors.h"
#include "support/ScriptedDialogs.h"

#include <QLabel>
#include <QtTest>

using page::MarginMarker;
using page::Orientation;
using page::PageValues;
using page::PageWidget;
using page::Ruler;

namespace {

// 96 / 25.4 is about 3.7795 px per mm, so 10 mm rounds to 38 px and 210 mm (793.7 px) rounds to
// 794 px.
constexpr double Ppm96 = 96.0 / 25.4;   // pixels per mm at 96 dpi

// One call recorded from a marker handler: which handler fired, the sender it was given, the
// buttons held, and the position relative to the marker.
struct MouseCall {
    QString kind;
    QObject* sender;
    Qt::MouseButtons buttons;
    QPoint pos;
};

} // namespace

class TestPage : public QObject {
    Q_OBJECT

private slots:
    // ---- page values --------------------------------------------------

    void valuesStartAsPortraitA4()
    {
        const PageValues v;
        // Default values in index order; the printable width of 190 is the 210 mm width less two
        // 10 mm side margins.
        const double expected[] = {10, 297, 10, 210, 10, 10, 0};
        for (int i = 0; i < PageValues::Count; ++i)
            QCOMPARE(v.value(i), expected[i]);
        QCOMPARE(v.orientation(), Orientation::Portrait);
        QCOMPARE(v.printableWidth(), 190.0);
    }

    void orientationExchangesWidthAndLength()
    {
        PageValues v;
        v.setValue(PageValues::LeftMargin, 12.5);
        v.setValue(PageValues::TopMargin, 7);
        // Landscape swaps width and length but keeps the margins as they were set.
        v.setOrientation(Orientation::Landscape);
        QCOMPARE(v.value(PageValues::Width), 297.0);
        QCOMPARE(v.value(PageValues::Length), 210.0);
        QCOMPARE(v.value(PageValues::LeftMargin), 12.5);
        QCOMPARE(v.value(PageValues::TopMargin), 7.0);
        // Asking again for the same orientation changes nothing.
        v.setOrientation(Orientation::Landscape);
        QCOMPARE(v.value(PageValues::Width), 297.0);
        // Going back to portrait swaps the two sizes again.
        v.setOrientation(Orientation::Portrait);
        QCOMPARE(v.value(PageValues::Width), 210.0);
        QCOMPARE(v.value(PageValues::Length), 297.0);
    }

    void badValuesAreRefused_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("mm");
        // Both indices lie just outside the valid range, while the NaN and infinity rows use valid
        // indices, so they test the value check alone.
        QTest::newRow("index -1") << -1 << 5.0;
        QTest::newRow("index 7") << 7 << 5.0;
        QTest::newRow("not a number") << 2 << std::nan("");
        QTest::newRow("infinite") << 4 << HUGE_VAL;
    }
    void badValuesAreRefused()
    {
        QFETCH(int, index);
        QFETCH(double, mm);
        PageValues v;
        const PageValues before = v;
        QVERIFY_THROWS_EXCEPTION(common::Error, v.setValue(index, mm));
        // A refused set must leave the object equal to the copy taken before it.
        QVERIFY(v == before);
        // Only out-of-range rows can check reading; the NaN and infinity rows have valid indices.
        if (index < 0 || index >= PageValues::Count)
            QVERIFY_THROWS_EXCEPTION(common::RangeError, v.value(index));
    }

    // ---- page control -------------------------------------------------

    void pageSize_data()
    {
        QTest::addColumn<Orientation>("orientation");
        QTest::addColumn<QSize>("size");
        // 210 mm is 793.7 px and rounds to 794; 297 mm is 1122.5 px and rounds to 1123.
        QTest::newRow("portrait") << Orientation::Portrait << QSize(794, 1123);
        QTest::newRow("landscape") << Orientation::Landscape << QSize(1123, 794);
    }
    void pageSize()
    {
        QFETCH(Orientation, orientation);
        QFETCH(QSize, size);
        PageWidget p(Ppm96);
        p.setOrientation(orientation);
        QCOMPARE(p.size(), size);
        QCOMPARE(p.pageSize(), size);
        // Changing the orientation again resizes the widget each time.
        p.setOrientation(Orientation::Portrait);
        QCOMPARE(p.size(), QSize(794, 1123));
    }

    void bandsAtTopMarginAcrossPrintableWidth_data()
    {
        QTest::addColumn<Orientation>("orientation");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<QRect>("header");
        QTest::addColumn<QRect>("title");
        // 10 mm gives 38 px for x and y; 190 mm of printable width is 718.1 px, so 718; the header
        // is 31 px high, so the title starts at 38 + 31 = 69.
        QTest::newRow("portrait 10/10/10") << Orientation::Portrait << 10.0 << 10.0 << 10.0
                                           << QRect(38, 38, 718, 31) << QRect(38, 69, 718, 40);
        QTest::newRow("landscape 10/10/10") << Orientation::Landscape << 10.0 << 10.0 << 10.0
                                            << QRect(38, 38, 1047, 31) << QRect(38, 69, 1047, 40);
        // 20 mm = 75.59 px, 15 mm = 56.69 px; width (210 - 40) mm = 642.52 px,
        // rounded once after the difference, not as 794 - 57 - 94.
        QTest::newRow("portrait 20/15/25") << Orientation::Portrait << 20.0 << 15.0 << 25.0
                                           << QRect(57, 76, 643, 31) << QRect(57, 107, 643, 40);
        // Left plus right margins (250 mm) exceed the 210 mm page; the bands start at 150 mm
        // (566.9 px, so 567) and their width stops at 0.
        QTest::newRow("margins wider than the page") << Orientation::Portrait << 10.0 << 150.0 << 100.0
                                                     << QRect(567, 38, 0, 31) << QRect(567, 69, 0, 40);
    }
    void bandsAtTopMarginAcrossPrintableWidth()
    {
        QFETCH(Orientation, orientation);
        QFETCH(double, top);
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(QRect, header);
        QFETCH(QRect, title);
        PageWidget p(Ppm96);
        QSignalSpy laidOut(&p, &PageWidget::laidOut);
        p.setOrientation(orientation);
        p.setValue(PageValues::TopMargin, top);
        p.setValue(PageValues::LeftMargin, left);
        p.setValue(PageValues::RightMargin, right);
        // Four setter calls give four layouts, even in the portrait row where every value equals
        // its default, so each setter lays out again without comparing.
        QCOMPARE(laidOut.count(), 4);
        QCOMPARE(p.headerBand()->geometry(), header);
        QCOMPARE(p.titleBand()->geometry(), title);
        // The title band is the one drawing a top line, which the grab test checks at y 69.
        QVERIFY(p.titleBand()->topLine());
    }

    // A title edit put in the title band moves with it.
    void bandChildrenFollow()
    {
        PageWidget p(Ppm96);
        QWidget edit(p.titleBand());
        edit.setGeometry(94, 10, 530, 22);
        p.setValue(PageValues::TopMargin, 20);
        // The band moves to x 38; 20 mm is 76 px for the header, so the title is at 76 + 31 = 107;
        // the child keeps its own 94, 10 offset inside the band.
        QCOMPARE(edit.mapTo(&p, QPoint(0, 0)), QPoint(38 + 94, 76 + 31 + 10));
    }

    void absurdValueLeavesPageAlone()
    {
        PageWidget p(Ppm96);
        const QRect header = p.headerBand()->geometry();
        // A refused margin must change neither the stored value nor the band geometry.
        QVERIFY_THROWS_EXCEPTION(common::RangeError, p.setValue(PageValues::TopMargin, 1e12));
        QCOMPARE(p.value(PageValues::TopMargin), 10.0);
        QCOMPARE(p.headerBand()->geometry(), header);
        // A zero scale is refused and the old scale stays.
        QVERIFY_THROWS_EXCEPTION(common::Error, p.setPixelsPerMillimetre(0));
        QCOMPARE(p.pixelsPerMillimetre(), Ppm96);
    }

    void halfPixelsRoundToEven_data()
    {
        QTest::addColumn<double>("mm");
        QTest::addColumn<int>("px");
        // Exact halves go to the even neighbour: 38.5 to 38, 39.5 to 40, -2.5 to -2, while 38.51
        // is past the half and goes up to 39.
        QTest::newRow("38.5 -> 38") << 38.5 << 38;
        QTest::newRow("39.5 -> 40") << 39.5 << 40;
        QTest::newRow("38.51 -> 39") << 38.51 << 39;
        QTest::newRow("-2.5 -> -2") << -2.5 << -2;
    }
    void halfPixelsRoundToEven()
    {
        QFETCH(double, mm);
        QFETCH(int, px);
        PageWidget p(1.0);   // 1 px per mm makes the halves exact
        QCOMPARE(p.toPixels(mm), px);
        p.setValue(PageValues::TopMargin, mm);
        // Only non-negative rows check the band position.
        if (px >= 0)
            QCOMPARE(p.headerBand()->y(), px);
        // Going back to millimetres divides without rounding: 19 px at 96 dpi is about 5.027 mm.
        QCOMPARE(p.toMillimetres(19), 19.0);
        PageWidget q(Ppm96);
        QCOMPARE(q.toMillimetres(19), 19 / Ppm96);   // not rounded
    }

    void headerBandTexts()
    {
        PageWidget p(Ppm96);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        // Day 5, month 3 prints day first with zero padding.
        p.headerBand()->setDate(QDate(2024, 3, 5));
        const QLabel* date = p.headerBand()->dateLabel();
        const QLabel* number = p.headerBand()->pageLabel();
        QCOMPARE(date->text(), QStringLiteral("Le : 05/03/2024"));
        QCOMPARE(number->text(), QStringLiteral("Page : 1"));
        QCOMPARE(date->font().pointSize(), 10);
        // Both labels sit 4 px in from the band edges; QRect::right is x + width - 1, hence the
        // extra 1.
        QCOMPARE(number->x(), 4);
        QCOMPARE(date->geometry().right(), p.headerBand()->width() - 1 - 4);
        // Still right-aligned after the band is narrowed.
        p.setValue(PageValues::RightMargin, 50);
        QCOMPARE(date->geometry().right(), p.headerBand()->width() - 1 - 4);
    }

    void pageIsWhiteWithTitleLine()
    {
        PageWidget p(Ppm96);
        // The widget renders even though it is never shown.
        const QImage img = p.grab().toImage();
        QCOMPARE(img.pixelColor(5, 5), QColor(Qt::white));
        // Row 69 is where the title band starts at the default margins (38 + 31), and its line is
        // one pixel thick, so row 70 is white again.
        QCOMPARE(img.pixelColor(100, 69), QColor(Qt::black));   // title band's top edge
        QCOMPARE(img.pixelColor(100, 70), QColor(Qt::white));
    }

    // ---- rulers -------------------------------------------------------

    void rulerReadsZeroAtOrigin()
    {
        Ruler r(Qt::Horizontal, Ppm96);
        r.setOrigin(50);
        QCOMPARE(r.millimetresAt(50), 0.0);
        // 10 mm lies 37.8 px past the origin and must read back exactly.
        QCOMPARE(r.millimetresAt(50 + 10 * Ppm96), 10.0);
        const std::vector<Ruler::Tick> ticks = r.ticks(200);
        // From -13 mm (pixel 0 reads -13.2 mm) to 39 mm (pixel 199 reads 39.4 mm).
        QCOMPARE(ticks.front().millimetre, -13);
        QCOMPARE(ticks.back().millimetre, 39);
        QStringList labels;
        for (const auto& t : ticks) {
            if (!t.label.isEmpty())
                labels << t.label;
            if (t.millimetre == 0)
                QCOMPARE(t.position, 50.0);
            // C++ remainders keep the sign, so -5 % 10 is -5 and -5 % 5 is 0, which makes -5 a
            // Five tick, as 5 is.
            if (t.millimetre % 10 == 0)
                QCOMPARE(t.kind, Ruler::Kind::Ten);
            else if (t.millimetre % 5 == 0)
                QCOMPARE(t.kind, Ruler::Kind::Five);
            else
                QCOMPARE(t.kind, Ruler::Kind::Millimetre);
        }
        // Only the multiples of ten are labelled, and -10 through 30 are the ones inside the 200
        // px range.
        QCOMPARE(labels, (QStringList{"-10", "0", "10", "20", "30"}));
    }

    void rulerColours()
    {
        Ruler r(Qt::Vertical, Ppm96);
        r.resize(20, 200);
        QCOMPARE(r.scaleColor(), QColor(133, 167, 231));
        QCOMPARE(r.tickColor(), QColor(Qt::white));
        QCOMPARE(r.textColor(), QColor(Qt::white));
        QCOMPARE(r.font().family(), QStringLiteral("Tahoma"));
        const QImage img = r.grab().toImage();
        // With the origin at 0, row 0 holds the 0 mm tick, and row 2 falls between it and the 1 mm
        // tick at about 3.8 px; column 19 is the ruler's last column.
        QCOMPARE(img.pixelColor(19, 2), QColor(133, 167, 231));   // between ticks
        QCOMPARE(img.pixelColor(19, 0), QColor(Qt::white));       // the 0 mm tick
        page::RulerCorner corner;
        QCOMPARE(corner.toolTip(), QStringLiteral("millimeter"));
        corner.resize(20, 20);
        QCOMPARE(corner.grab().toImage().pixelColor(0, 0), QColor(133, 167, 231));
    }

    // ---- margin markers -----------------------------------------------

    void markerShape()
    {
        MarginMarker side(MarginMarker::Direction::Down);
        MarginMarker top(MarginMarker::Direction::Right);
        QCOMPARE(side.size(), QSize(16, 19));
        QCOMPARE(top.size(), QSize(18, 17));
        QCOMPARE(side.cursor().shape(), Qt::PointingHandCursor);
        // Without auto-fill, the page shows around the marker's shape.
        QVERIFY(!side.autoFillBackground());
    }

    void markerForwardsMouse_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }
    void markerForwardsMouse()
    {
        QFETCH(Qt::MouseButton, button);
        QWidget pageArea;
        pageArea.resize(400, 300);
        auto* marker = new MarginMarker(MarginMarker::Direction::Down, &pageArea);
        marker->move(100, 0);
        QList<MouseCall> calls;
        // Each handler keeps its own copy of the kind but appends to the one shared list.
        const auto record = [&](const QString& kind) {
            return [&calls, kind](QObject* s, Qt::MouseButtons b, int x, int y) {
                calls << MouseCall{kind, s, b, QPoint(x, y)};
            };
        };
        marker->setMousePressHandler(record("down"));
        marker->setMouseMoveHandler(record("move"));
        marker->setMouseReleaseHandler(record("up"));
        pageArea.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pageArea));

        // Real dispatch through the window: the press grabs the mouse, so the
        // moves and the release come to the marker even outside it, with
        // positions relative to the marker.
        QWindow* window = pageArea.windowHandle();
        // The marker is at (100, 0), so the press at (108, 10) reaches the handler as (8, 10).
        QTest::mousePress(window, button, {}, QPoint(108, 10));
        QTest::mouseMove(window, QPoint(150, 12));
        // (180, 40) is well outside the 16 by 19 marker, yet it still comes to the marker as (80,
        // 40).
        QTest::mouseMove(window, QPoint(180, 40));
        QTest::mouseRelease(window, button, {}, QPoint(180, 40));

        // The pointer arriving over the marker is a move with no button held.
        QVERIFY(!calls.isEmpty());
        QCOMPARE(calls[0].kind, QStringLiteral("move"));
        QCOMPARE(calls[0].buttons, Qt::MouseButtons(Qt::NoButton));
        calls.removeFirst();
        // Down, two moves and up make four calls.
        QCOMPARE(calls.size(), 4);
        QCOMPARE(calls[0].kind, QStringLiteral("down"));
        QCOMPARE(calls[0].pos, QPoint(8, 10));
        QCOMPARE(calls[0].buttons, Qt::MouseButtons(button));
        QCOMPARE(calls[1].kind, QStringLiteral("move"));
        QCOMPARE(calls[1].pos, QPoint(50, 12));
        QCOMPARE(calls[1].buttons, Qt::MouseButtons(button));
        // The third call's kind is not checked, only its relative position.
        QCOMPARE(calls[2].pos, QPoint(80, 40));
        QCOMPARE(calls[3].kind, QStringLiteral("up"));
        QCOMPARE(calls[3].buttons, Qt::MouseButtons(button));
        for (const MouseCall& c : calls)
            QCOMPARE(c.sender, marker);
    }

    // The owner moves the marker while dragging; positions stay relative to
    // where the marker is at each event.
    void markerMovedDuringDrag()
    {
        QWidget pageArea;
        pageArea.resize(400, 300);
        auto* marker = new MarginMarker(MarginMarker::Direction::Right, &pageArea);
        // A Right marker is 17 px high, so local y 8 is about its centre.
        marker->move(0, 30);
        QList<int> ys;
        marker->setMousePressHandler([&](QObject*, Qt::MouseButtons, int, int y) { ys << y; });
        marker->setMouseMoveHandler([&](QObject*, Qt::MouseButtons b, int, int y) {
            if (b == Qt::NoButton)
                return;   // hovering
            ys << y;
            marker->move(0, marker->y() + y - 8);   // centre under the pointer
        });
        pageArea.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pageArea));
        QWindow* window = pageArea.windowHandle();
        // Pressing at window y 38 on a marker at y 30 gives a local y of 8.
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(5, 38));
        // The marker is still at 30, so local y is 30, and the handler moves it to 30 + 30 - 8 =
        // 52.
        QTest::mouseMove(window, QPoint(5, 60));
        // Now 70 - 52 = 18, and the marker moves to 52 + 18 - 8 = 62.
        QTest::mouseMove(window, QPoint(5, 70));
        // No release handler is set, so the release adds nothing to the list.
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(5, 70));
        QCOMPARE(ys, (QList<int>{8, 30, 18}));
        QCOMPARE(marker->y(), 62);
    }

    void markerHandlerErrorGoesToErrorHandler()
    {
        // Catches the messages that reach the error handler in its errors list, so nothing blocks
        // the test.
        ScriptedDialogs dialogs;
        MarginMarker marker(MarginMarker::Direction::Down);
        marker.setMousePressHandler([](QObject*, Qt::MouseButtons, int, int) {
            throw common::Error(QStringLiteral("Erreur de vérification des limites"));
        });
        // The exception must not escape the press; its message must arrive exactly once.
        QTest::mousePress(&marker, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(dialogs.errors, QStringList{"Erreur de vérification des limites"});
    }
};

// Creates the application that the widgets need and runs every private slot, each with the rows
// from its data slot.
QTEST_MAIN(TestPage)
#include "tst_page.moc"
