#include "layout/LayoutGlobals.h"
#include "layout/MainReport.h"

#include "app/VisualStyle.h"

#include "common/Errors.h"
#include "common/Rounding.h"
#include "common/Screen.h"
#include "data/DataReport.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "grid/ColumnChooser.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"
#include "page/MarginMarker.h"
#include "page/PageBands.h"
#include "page/PageValues.h"
#include "page/PageWidget.h"
#include "page/Ruler.h"
#include "support/DbFixtures.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

using layout::TMainReportForm;
using page::PageValues;

namespace {

// Counts the paint events one widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

constexpr double Ppm96 = 96.0 / 25.4;

// Top-left corner of `w` in the coordinates of `ancestor`.
QPoint posIn(const QWidget* w, const QWidget* ancestor)
{
    return w->mapTo(ancestor, QPoint(0, 0));
}

} // namespace

// The layout window: its composition, the placement of markers, grid and
// title on the page, and the designer's actions, at 96 pixels per inch over
// a temporary SQLite database.
class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void creationState();
    void toolbar_data();
    void toolbar();
    void rightButtonsFollowTheEdge();
    void rulersReadZeroAtPageCorner();
    void placement_data();
    void placement();
    void halfPixelRoundsToEven_data();
    void halfPixelRoundsToEven();
    void titleEditComparesWithItsCurrentWidth();
    void placementOutOfRangeRaises();

    void markerDrag_data();
    void markerDrag();
    void dragThroughTheWindow();
    void pressAndReleaseWithoutMoving();
    void moveWithoutPressDoesNothing();

    void gridLines();
    void gridBorderWithStyleSheet();
    void orientationButtons();
    void orientationSwitchPaintsOnce();
    void fontDialog_data();
    void fontDialog();
    void fontConfirmedUnchanged_data();
    void fontConfirmedUnchanged();
    void columnChooser_data();
    void columnChooser();
    void columnResizeAndMove();
    void cellsPaintedWhite();
    void closeButtonCloses();
    void gridShowsQueryRows();

private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<fixtures::TempDatabase> m_db;
    std::unique_ptr<data::TDataRep> m_dataRep;
    std::unique_ptr<TMainReportForm> m_form;

    // Page values as a load leaves them, then the placement routines.
    void loadGeometry(page::Orientation orientation, double top = 10, double left = 10,
                      double right = 10);
    // Fills the grid from a small table of the database.
    void openSample();
    page::MarginMarker* marker(const QString& name) const;
    // The pointer's position on the page, as mouse coordinates on the marker.
    static QPoint onMarker(const page::MarginMarker* m, QPoint pagePos) { return pagePos - m->pos(); }
};

void TestLayout::init()
{
    common::setScreenOverride(96, 1080);
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_db = std::make_unique<fixtures::TempDatabase>(fixtures::Backend::Sqlite);
    TABULON_CREATE_DB(*m_db);
    m_dataRep = std::make_unique<data::TDataRep>(m_db->settings());
    m_dataRep->MSConnection->open();
    layout::CurrentReportName = QStringLiteral("left over from an earlier window");
    m_form = std::make_unique<TMainReportForm>(*m_dataRep);
}

void TestLayout::cleanup()
{
    m_form.reset();
    m_dataRep.reset();
    m_db.reset();
    m_dialogs.reset();
    common::setScreenOverride(0, 0);
}

void TestLayout::loadGeometry(page::Orientation orientation, double top, double left, double right)
{
    m_form->Report->setOrientation(orientation);
    m_form->Report->setValue(PageValues::TopMargin, top);
    m_form->Report->setValue(PageValues::LeftMargin, left);
    m_form->Report->setValue(PageValues::RightMargin, right);
    m_form->PlaceMarginMarkers();
    m_form->PlaceGridOnPage();
}

void TestLayout::openSample()
{
    QCOMPARE(m_db->execAside(QStringLiteral(
                 "CREATE TABLE Sample (Code TEXT, Nom TEXT, Montant REAL)")), QString());
    QCOMPARE(m_db->execAside(QStringLiteral(
                 "INSERT INTO Sample VALUES ('A1', 'Dupont', 12.5), ('B2', 'Martin', 7)")), QString());
    m_form->Query->setSql({QStringLiteral("Select * From Sample")});
    m_form->Query->open();
    for (const QString& name : {QStringLiteral("Code"), QStringLiteral("Nom"), QStringLiteral("Montant")}) {
        grid::GridColumn* c = m_form->DbGrid->addColumn();
        c->setFieldName(name);
        c->setTitleCaption(name);
        c->setWidth(100);
    }
}

page::MarginMarker* TestLayout::marker(const QString& name) const
{
    if (name == QLatin1String("top"))
        return m_form->TopMargin;
    return name == QLatin1String("left") ? m_form->LeftMargin : m_form->RightMargin;
}

// ---- composition

void TestLayout::creationState()
{
    TMainReportForm& f = *m_form;
    QCOMPARE(f.windowTitle(), QStringLiteral("ReportForm"));
    QCOMPARE(f.size(), QSize(836, 558));
    QCOMPARE(f.minimumSize(), QSize(600, 350));
    QCOMPARE(f.font().pixelSize(), 11);
    QVERIFY(f.FChamp.isEmpty() && f.FChampWidth.isEmpty() && f.FChampPosition.isEmpty());
    QCOMPARE(f.FID, 0);
    QVERIFY(!f.FChange);
    QVERIFY(!f.FDragging);
    QVERIFY(f.VisualisationNB);
    QVERIFY(layout::CurrentReportName.isEmpty());
    QCOMPARE(layout::PixelsPerMillimetre, Ppm96);

    // The page and what the design puts on it before any load.
    QCOMPARE(f.Report->pos(), QPoint(20, 20));
    QCOMPARE(f.Report->size(), QSize(794, 1123));
    QCOMPARE(f.Report->orientation(), page::Orientation::Portrait);
    QCOMPARE(f.LeftMargin->geometry(), QRect(30, -3, 16, 19));
    QCOMPARE(f.RightMargin->geometry(), QRect(144, -3, 16, 19));
    QCOMPARE(f.TopMargin->geometry(), QRect(-4, 30, 18, 17));
    QCOMPARE(f.TitreRapport->geometry(), QRect(107, 10, 522, 22));
    QVERIFY(!f.TitreRapport->hasFrame());
    QCOMPARE(f.DbGrid->geometry(), QRect(38, 108, 718, 191));
    QCOMPARE(f.PageHeader->height(), 31);
    QCOMPARE(f.BandTitle->height(), 40);
    QVERIFY(f.BandTitle->topLine());

    // Grid: lines, resizing and moving by the user, no editing; Arial 11 px, titles bold.
    const grid::GridOptions options = f.DbGrid->options();
    QVERIFY(options.testFlag(grid::GridOption::Titles));
    QVERIFY(options.testFlag(grid::GridOption::ColumnLines));
    QVERIFY(options.testFlag(grid::GridOption::RowLines));
    QVERIFY(options.testFlag(grid::GridOption::ColumnResize));
    QVERIFY(options.testFlag(grid::GridOption::ColumnMoving));
    QVERIFY(!options.testFlag(grid::GridOption::Editing));
    QCOMPARE(f.DbGrid->dataFont().family(), QStringLiteral("Arial"));
    QCOMPARE(f.DbGrid->dataFont().pixelSize(), 11);
    QVERIFY(!f.DbGrid->dataFont().bold());
    QCOMPARE(f.DbGrid->titleFont().pixelSize(), 11);
    QVERIFY(f.DbGrid->titleFont().bold());

    QCOMPARE(f.DbGrid->popupMenu(), f.PopupDBGrid);
    QCOMPARE(f.Colonnes1->text(), QStringLiteral("&Colonnes"));
    QCOMPARE(f.Polices1->text(), QStringLiteral("Polices"));
}

void TestLayout::toolbar_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("left");
    QTest::addColumn<QString>("hint");
    QTest::newRow("save") << "SaveReport" << 9 << "Enregistrer le format du rapport";
    QTest::newRow("font, trailing space") << "ChangeFonte" << 64 << "Police ";
    QTest::newRow("portrait") << "Port" << 101 << "Impression portrait";
    QTest::newRow("landscape") << "Pay" << 138 << "Impression paysage";
    QTest::newRow("columns") << "Colonnes" << 183 << "Choix des colonnes";
    QTest::newRow("preview") << "BtnPreview" << 703 << "";
    QTest::newRow("print") << "btnPrint" << 747 << "";
    QTest::newRow("close, as spelt") << "BtnFermer" << 802 << "Fermerr la fenêtre";
}

void TestLayout::toolbar()
{
    QFETCH(QString, name);
    QFETCH(int, left);
    QFETCH(QString, hint);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->PanelHaut->height(), 46);
    auto* button = m_form->PanelHaut->findChild<QToolButton*>(name);
    QVERIFY(button);
    QCOMPARE(button->x(), left);
    QCOMPARE(button->size(), QSize(33, 33));
    QVERIFY(button->autoRaise());
    QCOMPARE(button->toolTip(), hint);
    QVERIFY(!button->icon().isNull());
}

void TestLayout::rightButtonsFollowTheEdge()
{
    QVERIFY(m_form->Quadrillage->isChecked());
    QVERIFY(m_form->LignVariable->isChecked());
    QCOMPARE(m_form->Quadrillage->pos(), QPoint(240, 5));
    QCOMPARE(m_form->LignVariable->pos(), QPoint(239, 24));
    QVERIFY(m_form->Port->isChecked());
    QVERIFY(!m_form->Pay->isChecked());

    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->resize(1000, 600);
    QTRY_COMPARE(m_form->BtnFermer->x(), 1000 - 34);
    QCOMPARE(m_form->btnPrint->x(), 1000 - 89);
    QCOMPARE(m_form->BtnPreview->x(), 1000 - 133);
    QCOMPARE(m_form->Colonnes->x(), 183);  // left-hand buttons stay put
}

void TestLayout::rulersReadZeroAtPageCorner()
{
    loadGeometry(page::Orientation::Portrait);
    const TMainReportForm& f = *m_form;
    const QWidget* area = f.ScrollContents;
    QCOMPARE(f.RulerCorner->geometry(), QRect(0, 0, 20, 20));
    QCOMPARE(posIn(f.RulerCorner, area), QPoint(0, 0));
    // The pixel of each ruler that sits over the page's corner reads 0 mm.
    const int topAtPage = posIn(f.Report, area).x() - posIn(f.RulerTop, area).x();
    const int leftAtPage = posIn(f.Report, area).y() - posIn(f.RulerLeft, area).y();
    QCOMPARE(f.RulerTop->millimetresAt(topAtPage), 0.0);
    QCOMPARE(f.RulerLeft->millimetresAt(leftAtPage), 0.0);
    QCOMPARE(posIn(f.RulerTop, area), QPoint(20, 0));
    QCOMPARE(posIn(f.RulerLeft, area), QPoint(0, 20));
    // The strips span the page exactly.
    QCOMPARE(f.PanelTop->width(), 794 + 20);
    QCOMPARE(f.RulerTop->width(), 794);
    QCOMPARE(f.PanelLeft->height(), 1123);
    QCOMPARE(f.RulerLeft->height(), 1123);
    // Lettering Tahoma in white, white ticks, the blue scale.
    const QColor blue(133, 167, 231);
    for (const page::Ruler* r : {f.RulerTop, f.RulerLeft}) {
        QCOMPARE(r->scaleColor(), blue);
        QCOMPARE(r->tickColor(), QColor(Qt::white));
        QCOMPARE(r->textColor(), QColor(Qt::white));
        QCOMPARE(r->font().family(), QStringLiteral("Tahoma"));
    }
    QCOMPARE(f.RulerCorner->scaleColor(), blue);
    QCOMPARE(f.RulerCorner->textColor(), QColor(Qt::white));
    QCOMPARE(f.PanelLeft->palette().color(QPalette::Window), blue);
}

// ---- placement

void TestLayout::placement_data()
{
    QTest::addColumn<page::Orientation>("orientation");
    QTest::addColumn<QSize>("pageSize");
    QTest::addColumn<int>("topMarkerTop");
    QTest::addColumn<int>("leftMarkerLeft");
    QTest::addColumn<int>("rightMarkerLeft");
    QTest::addColumn<QRect>("grid");
    QTest::addColumn<int>("titleLeft");
    QTest::addColumn<int>("titleWidth");
    QTest::newRow("portrait A4, 10 mm margins")
        << page::Orientation::Portrait << QSize(794, 1123) << 30 << 30 << 748
        << QRect(38, 108, 718, 191) << 94 << 530;
    QTest::newRow("landscape A4, 10 mm margins")
        << page::Orientation::Landscape << QSize(1123, 794) << 30 << 30 << 1077
        << QRect(38, 108, 1047, 191) << 258 << 530;
}

void TestLayout::placement()
{
    QFETCH(page::Orientation, orientation);
    QFETCH(QSize, pageSize);
    QFETCH(int, topMarkerTop);
    QFETCH(int, leftMarkerLeft);
    QFETCH(int, rightMarkerLeft);
    QFETCH(QRect, grid);
    QFETCH(int, titleLeft);
    QFETCH(int, titleWidth);

    loadGeometry(orientation);
    const TMainReportForm& f = *m_form;
    QCOMPARE(f.Report->size(), pageSize);
    QCOMPARE(f.PanelTop->width(), pageSize.width() + 20);
    QCOMPARE(f.PanelLeft->height(), pageSize.height());
    // Each marker's other coordinate is left alone.
    QCOMPARE(f.TopMargin->pos(), QPoint(-4, topMarkerTop));
    QCOMPARE(f.LeftMargin->pos(), QPoint(leftMarkerLeft, -3));
    QCOMPARE(f.RightMargin->pos(), QPoint(rightMarkerLeft, -3));
    QCOMPARE(f.DbGrid->geometry(), grid);
    QCOMPARE(f.BandTitle->width(), grid.width());
    QCOMPARE(f.TitreRapport->geometry(), QRect(titleLeft, 10, titleWidth, 22));
    // The scrolled area holds the rulers and the whole page.
    QVERIFY(f.ScrollContents->width() >= pageSize.width() + 20);
    QVERIFY(f.ScrollContents->height() >= pageSize.height() + 20);
}

void TestLayout::halfPixelRoundsToEven_data()
{
    // At 101.6 pixels per inch a millimetre is exactly 4 px.
    QTest::addColumn<double>("topMargin");
    QTest::addColumn<int>("topMarkerTop");
    QTest::addColumn<int>("gridTop");
    QTest::newRow("40.5 px goes down to 40") << 10.125 << 40 - 8 << 40 + 70;
    QTest::newRow("41.5 px goes up to 42") << 10.375 << 42 - 8 << 42 + 70;
}

void TestLayout::halfPixelRoundsToEven()
{
    QFETCH(double, topMargin);
    QFETCH(int, topMarkerTop);
    QFETCH(int, gridTop);
    common::setScreenOverride(101.6, 1080);
    m_form = std::make_unique<TMainReportForm>(*m_dataRep);
    QCOMPARE(layout::PixelsPerMillimetre, 4.0);
    loadGeometry(page::Orientation::Portrait, topMargin);
    QCOMPARE(m_form->TopMargin->y(), topMarkerTop);
    QCOMPARE(m_form->DbGrid->y(), gridTop);
}

void TestLayout::titleEditComparesWithItsCurrentWidth()
{
    TMainReportForm& f = *m_form;
    loadGeometry(page::Orientation::Portrait);
    QCOMPARE(f.TitreRapport->width(), 530);

    // A band narrower than the edit: the edit shrinks to the band less 4 px.
    f.BandTitle->resize(400, 40);
    f.PlaceGridOnPage();
    QCOMPARE(f.TitreRapport->width(), 396);
    QCOMPARE(f.TitreRapport->x(), 2);

    // A band wider than the edit but narrower than 530: back to 530, sticking out.
    f.BandTitle->resize(450, 40);
    f.PlaceGridOnPage();
    QCOMPARE(f.TitreRapport->width(), 530);
    QCOMPARE(f.TitreRapport->x(), -40);

    // The same band again: now the edit is wider than it.
    f.PlaceGridOnPage();
    QCOMPARE(f.TitreRapport->width(), 446);
    QCOMPARE(f.TitreRapport->x(), 2);
}

void TestLayout::placementOutOfRangeRaises()
{
    TMainReportForm& f = *m_form;
    loadGeometry(page::Orientation::Portrait);
    const QPoint top = f.TopMargin->pos();
    const QRect grid = f.DbGrid->geometry();
    // A scale that turns 10 mm into more pixels than 32 bits hold.
    layout::PixelsPerMillimetre = 1e9;
    QVERIFY_THROWS_EXCEPTION(common::RangeError, f.PlaceMarginMarkers());
    QVERIFY_THROWS_EXCEPTION(common::RangeError, f.PlaceGridOnPage());
    // Nothing was half applied.
    QCOMPARE(f.TopMargin->pos(), top);
    QCOMPARE(f.DbGrid->geometry(), grid);
    layout::PixelsPerMillimetre = Ppm96;
}

// ---- dragging the margin markers

void TestLayout::markerDrag_data()
{
    // Pointer positions are pixels on the page (x for the side markers, y
    // for the top one): `accepted` is the last one the marker follows,
    // `refused` one just past the limit. The margin stored at the release
    // comes from the accepted position, in mm, unrounded.
    QTest::addColumn<page::Orientation>("orientation");
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("accepted");
    QTest::addColumn<int>("refused");
    QTest::addColumn<int>("valueIndex");
    QTest::addColumn<double>("margin");
    const auto P = page::Orientation::Portrait;
    const auto L = page::Orientation::Landscape;
    QTest::newRow("top: 19 px (5.03 mm) yes, 18 px (4.76 mm) no")
        << P << "top" << 19 << 18 << int(PageValues::TopMargin) << 19 / Ppm96;
    QTest::newRow("top: below the bottom margin, not past the page")
        << P << "top" << 1122 << 1124 << int(PageValues::TopMargin) << 1122 / Ppm96;
    QTest::newRow("left: 5 mm at least")
        << P << "left" << 19 << 18 << int(PageValues::LeftMargin) << 19 / Ppm96;
    QTest::newRow("left: up to 140 mm in portrait")
        << P << "left" << 529 << 530 << int(PageValues::LeftMargin) << 529 / Ppm96;
    QTest::newRow("left: up to 227 mm in landscape")
        << L << "left" << 857 << 858 << int(PageValues::LeftMargin) << 857 / Ppm96;
    QTest::newRow("right: 70 mm from the page's left edge at least")
        << P << "right" << 265 << 264 << int(PageValues::RightMargin) << 210 - 265 / Ppm96;
    QTest::newRow("right: margin of 5 mm at least")
        << P << "right" << 774 << 775 << int(PageValues::RightMargin) << 210 - 774 / Ppm96;
    QTest::newRow("right: margin of 5 mm at least in landscape")
        << L << "right" << 1103 << 1104 << int(PageValues::RightMargin) << 297 - 1103 / Ppm96;
}

void TestLayout::markerDrag()
{
    QFETCH(page::Orientation, orientation);
    QFETCH(QString, which);
    QFETCH(int, accepted);
    QFETCH(int, refused);
    QFETCH(int, valueIndex);
    QFETCH(double, margin);

    TMainReportForm& f = *m_form;
    loadGeometry(orientation);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    page::MarginMarker* m = marker(which);
    const bool top = which == QLatin1String("top");
    const PageValues before = f.Report->values();
    const QRect gridBefore = f.DbGrid->geometry();
    auto pagePoint = [&](int at) {
        const QPoint centre = m->geometry().center();
        return top ? QPoint(centre.x(), at) : QPoint(at, centre.y());
    };

    // Pressed at its centre, the marker does not jump.
    const QPoint start = m->pos();
    QTest::mousePress(m, Qt::LeftButton, {}, QPoint(m->width() / 2, m->height() / 2));
    QVERIFY(f.FDragging);
    QCOMPARE(f.FdragOfs, top ? m->height() / 2 : m->width() / 2);
    QCOMPARE(m->pos(), start);

    QTest::mouseMove(m, onMarker(m, pagePoint(accepted)));
    const QPoint followed = top ? QPoint(start.x(), accepted - f.FdragOfs)
                                : QPoint(accepted - f.FdragOfs, start.y());
    QCOMPARE(m->pos(), followed);
    // Past the limit the marker stays where it last was.
    QTest::mouseMove(m, onMarker(m, pagePoint(refused)));
    QCOMPARE(m->pos(), followed);
    // Nothing but the marker moves during the drag.
    QCOMPARE(f.Report->values(), before);
    QCOMPARE(f.DbGrid->geometry(), gridBefore);
    QVERIFY(!f.FChange);

    QTest::mouseRelease(m, Qt::LeftButton, {}, onMarker(m, pagePoint(refused)));
    QVERIFY(!f.FDragging);
    QVERIFY(f.FChange);
    QCOMPARE(m->pos(), followed);  // not placed again
    QCOMPARE(f.Report->value(valueIndex), margin);
    // The grid follows the new margins; the bands too.
    const PageValues& v = f.Report->values();
    QCOMPARE(f.DbGrid->x(), common::R(v.leftMargin() * Ppm96));
    QCOMPARE(f.DbGrid->y(), common::R(v.topMargin() * Ppm96) + 70);
    QCOMPARE(f.DbGrid->width(), common::R(v.printableWidth() * Ppm96));
    QCOMPARE(f.BandTitle->geometry().left(), f.DbGrid->x());
    QCOMPARE(f.PageHeader->y(), common::R(v.topMargin() * Ppm96));
}

void TestLayout::dragThroughTheWindow()
{
    // Through the window as the user does it: the pointer leaves the marker
    // and keeps going right, far past the 140 mm limit.
    TMainReportForm& f = *m_form;
    loadGeometry(page::Orientation::Portrait);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QWindow* window = f.windowHandle();
    page::MarginMarker* m = f.LeftMargin;
    auto inWindow = [&](QPoint pagePos) { return f.Report->mapTo(&f, pagePos); };

    const QPoint grab = m->geometry().center();
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(grab));
    QVERIFY(f.FDragging);
    for (int x = grab.x(); x <= 700; x += 7)
        QTest::mouseMove(window, inWindow(QPoint(x, grab.y())));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(QPoint(700, grab.y())));
    QVERIFY(!f.FDragging);
    // The last accepted step: within 7 px below the 140 mm line.
    const double left = f.Report->value(PageValues::LeftMargin);
    QVERIFY2(left <= 140.0 && left > 140.0 - 7 / Ppm96, qPrintable(QString::number(left)));
}

void TestLayout::pressAndReleaseWithoutMoving()
{
    // Pressed at its left edge, the marker jumps to centre under the pointer
    // and that becomes the margin without any limit test: from 5 mm the left
    // margin ends under 5 mm.
    TMainReportForm& f = *m_form;
    loadGeometry(page::Orientation::Portrait, 10, 5, 10);
    page::MarginMarker* m = f.LeftMargin;
    QCOMPARE(m->x(), 19 - 8);
    QTest::mousePress(m, Qt::LeftButton, {}, QPoint(0, 9));
    QCOMPARE(m->x(), 19 - 16);
    QTest::mouseRelease(m, Qt::LeftButton, {}, QPoint(8, 9));
    QCOMPARE(f.Report->value(PageValues::LeftMargin), 11 / Ppm96);
    QVERIFY(f.Report->value(PageValues::LeftMargin) < 5);
    QVERIFY(f.FChange);
    QCOMPARE(f.DbGrid->x(), 11);

    // Any button drags: the right one on the top marker.
    QTest::mousePress(f.TopMargin, Qt::RightButton, {}, QPoint(9, 16));
    QCOMPARE(f.TopMargin->y(), 30 + 16 - 8);
    QTest::mouseRelease(f.TopMargin, Qt::RightButton, {}, QPoint(9, 8));
    QCOMPARE(f.Report->value(PageValues::TopMargin), (38 + 8) / Ppm96);
}

void TestLayout::moveWithoutPressDoesNothing()
{
    TMainReportForm& f = *m_form;
    loadGeometry(page::Orientation::Portrait);
    const QPoint at = f.RightMargin->pos();
    QTest::mouseMove(f.RightMargin, QPoint(2, 5));
    QTest::mouseMove(f.RightMargin, QPoint(-100, 5));
    QCOMPARE(f.RightMargin->pos(), at);
    QVERIFY(!f.FChange);
}

// ---- other actions

void TestLayout::gridLines()
{
    TMainReportForm& f = *m_form;
    auto lines = [&] {
        const grid::GridOptions o = f.DbGrid->options();
        return o.testFlag(grid::GridOption::ColumnLines) && o.testFlag(grid::GridOption::RowLines);
    };
    auto noLines = [&] {
        const grid::GridOptions o = f.DbGrid->options();
        return !o.testFlag(grid::GridOption::ColumnLines) && !o.testFlag(grid::GridOption::RowLines);
    };

    // Applied from a loaded definition: no sender, no change.
    f.Quadrillage->setChecked(false);
    f.GrilleBorderExecute(nullptr);
    QVERIFY(noLines());
    QCOMPARE(f.DbGrid->border(), grid::GridBorder::None);
    QVERIFY(!f.FChange);

    // The user's click: lines and border back, and the layout changed.
    f.Quadrillage->click();
    QVERIFY(f.Quadrillage->isChecked());
    QVERIFY(lines());
    QCOMPARE(f.DbGrid->border(), grid::GridBorder::Single);
    QVERIFY(f.FChange);

    f.FChange = false;
    f.Quadrillage->click();
    QVERIFY(noLines());
    QCOMPARE(f.DbGrid->border(), grid::GridBorder::None);
    QVERIFY(f.FChange);
}

void TestLayout::gridBorderWithStyleSheet()
{
    // The application's look: its style sheet draws a border of its own
    // around grids, whatever their frame says.
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    app::applyVisualStyle(*application, app::kDefaultStyleName);
    const auto restoreLook = qScopeGuard([application] { application->setStyleSheet(QString()); });
    TMainReportForm& f = *m_form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTableView* view = f.DbGrid->view();
    // Colour of the view's outermost pixel row at the bottom, middle.
    auto bottomEdge = [view] {
        const QImage image = view->grab().toImage();
        return QColor(image.pixel(image.width() / 2, image.height() - 1));
    };
    const QColor sheetBorder(0xE0, 0xE0, 0xE0);

    for (bool lines : {false, true, false}) {
        if (f.Quadrillage->isChecked() != lines)
            f.Quadrillage->click();
        QApplication::processEvents();
        // No border: the view's contents reach its edges, and nothing grey
        // is drawn there.
        QCOMPARE(view->contentsRect() == view->rect(), !lines);
        QCOMPARE(bottomEdge() == sheetBorder, lines);
    }
}

void TestLayout::orientationButtons()
{
    TMainReportForm& f = *m_form;
    loadGeometry(page::Orientation::Portrait, 12, 15, 20);
    f.Pay->click();
    QVERIFY(f.Pay->isChecked());
    QVERIFY(!f.Port->isChecked());
    QCOMPARE(f.Report->orientation(), page::Orientation::Landscape);
    QCOMPARE(f.Report->size(), QSize(1123, 794));
    // The margins keep their mm; markers and grid are placed again.
    QCOMPARE(f.Report->value(PageValues::LeftMargin), 15.0);
    QCOMPARE(f.Report->value(PageValues::RightMargin), 20.0);
    QCOMPARE(f.RightMargin->x(), common::R(277 * Ppm96) - 8);
    QCOMPARE(f.DbGrid->width(), common::R(262 * Ppm96));
    QCOMPARE(f.PanelTop->width(), 1123 + 20);
    QVERIFY(f.FChange);

    f.FChange = false;
    f.Port->click();
    QVERIFY(!f.Pay->isChecked());
    QCOMPARE(f.Report->size(), QSize(794, 1123));
    QCOMPARE(f.RightMargin->x(), common::R(190 * Ppm96) - 8);
    QCOMPARE(f.PanelLeft->height(), 1123);
    QVERIFY(f.FChange);
}

void TestLayout::orientationSwitchPaintsOnce()
{
    // A switch changes the page, the rulers, the bands and the grid: all of it
    // is painted in one pass, and nothing deferred (a late layout of the
    // scrolling area, the grid's row-height pass) paints it a second time.
    TMainReportForm& f = *m_form;
    openSample();
    loadGeometry(page::Orientation::Portrait);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // No blinking caret in the title edit while paints are counted.
    f.Port->setFocus();
    QTest::qWait(50);
    for (QToolButton* button : {f.Pay, f.Port}) {
        PaintCounter grid(f.DbGrid->view()->viewport());
        PaintCounter page(f.Report);
        PaintCounter ruler(f.RulerTop);
        button->click();
        QTest::qWait(100);
        QCOMPARE(grid.count, 1);
        QCOMPARE(page.count, 1);
        QCOMPARE(ruler.count, 1);
    }
}

void TestLayout::fontDialog_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("fromPopup");
    QTest::newRow("chosen, toolbar") << true << false;
    QTest::newRow("chosen, popup") << true << true;
    QTest::newRow("cancelled still marks a change") << false << false;
}

void TestLayout::fontDialog()
{
    QFETCH(bool, confirm);
    QFETCH(bool, fromPopup);
    TMainReportForm& f = *m_form;
    QFont offered;
    m_dialogs->onFont = [&](QFont& font) {
        offered = font;
        font = QFont(QStringLiteral("Courier New"), 14);
        font.setItalic(true);
        font.setUnderline(true);
        return confirm;
    };
    const QFont data = f.DbGrid->dataFont();
    const QFont title = f.DbGrid->titleFont();
    if (fromPopup)
        f.Polices1->trigger();
    else
        f.ChangeFonte->click();

    QCOMPARE(m_dialogs->fontDialogRuns, 1);
    QCOMPARE(offered, data);  // starts from the grid's data font
    QVERIFY(f.FChange);
    if (!confirm) {
        QCOMPARE(f.DbGrid->dataFont(), data);
        QCOMPARE(f.DbGrid->titleFont(), title);
        return;
    }
    QCOMPARE(f.DbGrid->dataFont().family(), QStringLiteral("Courier New"));
    QVERIFY(f.DbGrid->dataFont().italic());
    // Titles: the chosen font, then bold only.
    const QFont t = f.DbGrid->titleFont();
    QCOMPARE(t.family(), QStringLiteral("Courier New"));
    QCOMPARE(t.pointSize(), 14);
    QVERIFY(t.bold());
    QVERIFY(!t.italic());
    QVERIFY(!t.underline());
}

void TestLayout::fontConfirmedUnchanged_data()
{
    QTest::addColumn<QString>("stored");    // the grid's font family before the dialog
    QTest::addColumn<QString>("action");    // what the user does in the dialog
    QTest::addColumn<QString>("family");    // the family the grid keeps
    QTest::addColumn<int>("size");          // its size, points

    // Arial is not installed here: the dialog shows another family for it.
    QTest::newRow("Arial, confirmed as shown") << "Arial" << "none" << "Arial" << 8;
    QTest::newRow("Arial, real dialog confirmed") << "Arial" << "real" << "Arial" << 8;
    QTest::newRow("Arial, only the size changed") << "Arial" << "size" << "Arial" << 12;
    QTest::newRow("Arial, another family picked") << "Arial" << "family" << "DejaVu Serif" << 8;
    QTest::newRow("installed family, confirmed as shown") << "DejaVu Sans" << "none" << "DejaVu Sans" << 8;
}

void TestLayout::fontConfirmedUnchanged()
{
    QFETCH(QString, stored);
    QFETCH(QString, action);
    TMainReportForm& f = *m_form;
    QFont font = f.DbGrid->dataFont();
    font.setFamily(stored);
    font.setPointSize(8);
    f.DbGrid->setDataFont(font);
    // What the font dialog gives back when confirmed: the font as it shows it.
    auto asShown = [](const QFont& start) {
        QFontDialog dialog;
        dialog.setCurrentFont(start);
        return dialog.currentFont();
    };
    m_dialogs->onFont = [&](QFont& chosen) {
        chosen = asShown(chosen);
        if (action == QLatin1String("size"))
            chosen.setPointSize(12);
        else if (action == QLatin1String("family"))
            chosen.setFamily(QStringLiteral("DejaVu Serif"));
        return true;
    };
    if (action == QLatin1String("real")) {
        // The program's own dialog, accepted as soon as it shows.
        common::setDialogs(nullptr);
        QTimer::singleShot(50, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFontDialog*>(w); dialog && dialog->isVisible())
                    dialog->accept();
        });
    }

    f.ChangeFonte->click();
    common::setDialogs(m_dialogs.get());

    QTEST(f.DbGrid->dataFont().family(), "family");
    QTEST(f.DbGrid->dataFont().pointSize(), "size");
    QTEST(f.DbGrid->titleFont().family(), "family");
    QVERIFY(f.DbGrid->titleFont().bold());
    QVERIFY(f.FChange);
}

void TestLayout::columnChooser_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::newRow("40 columns show 35 rows") << 40 << 35;
    QTest::newRow("35 columns show 35 rows") << 35 << 35;
    QTest::newRow("34 columns show 34 rows") << 34 << 34;
    QTest::newRow("2 columns show the minimum of 4") << 2 << 4;
}

void TestLayout::columnChooser()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    TMainReportForm& f = *m_form;
    for (int i = 0; i < columns; ++i)
        f.DbGrid->addColumn()->setTitleCaption(QStringLiteral("C%1").arg(i));
    int shown = -1;
    int listed = -1;
    m_dialogs->onModal = [&](QDialog& dialog) {
        auto* chooser = qobject_cast<grid::ColumnChooser*>(&dialog);
        if (chooser) {
            shown = chooser->defaultCount();
            listed = chooser->list()->count();
        }
        return int(QDialog::Accepted);  // closed without changing anything
    };
    f.Colonnes->click();
    QCOMPARE(m_dialogs->modalTitles, QStringList{QStringLiteral("Colonnes à imprimer")});
    QCOMPARE(shown, rows);
    QCOMPARE(listed, columns);
    QVERIFY(f.FChange);

    f.FChange = false;
    f.Colonnes1->trigger();
    QCOMPARE(m_dialogs->modalTitles.size(), 2);
    QVERIFY(f.FChange);
}

void TestLayout::columnResizeAndMove()
{
    TMainReportForm& f = *m_form;
    openSample();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QHeaderView* header = f.DbGrid->view()->horizontalHeader();

    // Resizing is the grid's own business.
    header->resizeSection(1, 150);
    QCOMPARE(f.DbGrid->column(1)->width(), 150);
    QVERIFY(!f.FChange);

    // Moving a column goes through the hook, which accepts it.
    header->moveSection(0, 2);
    QCOMPARE(f.DbGrid->column(2)->fieldName(), QStringLiteral("Code"));
    QVERIFY(f.FChange);
}

void TestLayout::cellsPaintedWhite()
{
    TMainReportForm& f = *m_form;
    grid::CellPaint cell;
    cell.selected = true;
    cell.background = QColor(Qt::blue);
    cell.text = QColor(Qt::white);
    f.DbGrid->cellPaintHandler()(cell);
    QCOMPARE(cell.background, QColor(Qt::white));
    QCOMPARE(cell.text, QColor(Qt::black));
}

void TestLayout::closeButtonCloses()
{
    TMainReportForm& f = *m_form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Escape does not close the layout window.
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(f.isVisible());
    f.BtnFermer->click();
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Rejected));
    QVERIFY(!f.FChange);
}

void TestLayout::gridShowsQueryRows()
{
    TMainReportForm& f = *m_form;
    openSample();
    QCOMPARE(f.DbGrid->column(1)->modelColumn(), 1);
    QTableView* view = f.DbGrid->view();
    QCOMPARE(view->model()->rowCount(), 2);
    QCOMPARE(view->model()->index(1, 1).data().toString(), QStringLiteral("Martin"));
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
