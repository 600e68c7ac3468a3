/*
 * Builds and runs the layout window: the constructor creates the toolbar, the scrolling page with
 * its rulers and markers, the column grid and the datasets, then connects the handlers, creates
 * GridPrint and finishes with FormCreate. The build order matters, because each step uses widgets
 * made by the one before it. All placement goes through the global PixelsPerMillimetre, which
 * FormCreate computes and pushes into the page and both rulers. Closing always passes through
 * closeEvent, so the save question runs whether the user closes the window or code rejects it.
 */
#include "layout/MainReport.h"
#include "layout/LayoutGlobals.h"

#include "common/ErrorHandler.h"
#include "common/Icons.h"
#include "common/Screen.h"
#include "data/ConflictMessages.h"
#include "data/DataReport.h"
#include "data/DeploymentSettings.h"
#include "db/DataSource.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "db/Table.h"
#include "grid/ColumnChooser.h"
#include "grid/DataGrid.h"
#include "page/MarginMarker.h"
#include "page/PageBands.h"
#include "page/PageWidget.h"
#include "page/Ruler.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace layout {

namespace {

// Scale colour of the rulers and background of the corner and the left strip.
const QColor RulerColour(133, 167, 231);

// With a 46 px toolbar and 33 px buttons, ButtonTop is (46 - 33) / 2 = 6 by integer division,
// which centres the buttons vertically.
constexpr int ToolbarHeight = 46;
constexpr int ButtonSize = 33;   // flat toolbar buttons, px
constexpr int PictureSize = 24;  // their pictures, px
constexpr int ButtonTop = (ToolbarHeight - ButtonSize) / 2;
// Width of both ruler strips; the page sits at (20, 20), so each ruler's zero falls on the page's
// corner.
constexpr int RulerThickness = 20;

// Makes a flat 33 px square button with a 24 px picture at x = left, centred in the toolbar; the
// parent owns it.
QToolButton* toolButton(QWidget* parent, const QString& name, const QString& iconName,
                        int left, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIcon(common::icon(iconName));
    b->setIconSize(QSize(PictureSize, PictureSize));
    b->setGeometry(left, ButtonTop, ButtonSize, ButtonSize);
    b->setToolTip(hint);
    return b;
}

// Sizes are given in pixels rather than points, so the text keeps the same pixel size at any
// screen dpi.
QFont pixelFont(const QString& family, int pixels, bool bold = false)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A plain child QWidget paints no background unless autoFillBackground is on, so the palette
// change alone would show nothing.
void fillWith(QWidget* w, const QColor& colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

} // namespace

// ReportRowLimit takes the deployment value here, so a caller can still change it before
// LoadRapport.
TMainReportForm::TMainReportForm(data::TDataRep& dataRep, QWidget* parent)
    : QDialog(parent), ReportRowLimit(data::reportRowLimit()), m_dataRep(dataRep)
{
    setObjectName(QStringLiteral("MainReportForm"));
    setWindowTitle(QStringLiteral("ReportForm"));
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setMinimumSize(600, 350);
    resize(836, 558);

    // The page needs a scale to exist; FormCreate computes it again as the
    // window's creation requires.
    PixelsPerMillimetre = common::screenPixelsPerInch() / 25.4;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Creates PanelHaut, which must exist before it is added to the column.
    buildToolbar();
    column->addWidget(PanelHaut);
    // Creates ScrollBox and the page; buildGrid needs the page as the grid's parent and the
    // markers to raise.
    buildPage();
    column->addWidget(ScrollBox, 1);
    // Must come before buildData, which hands the query's model to DbGrid.
    buildGrid();
    buildData();
    // Runs after every widget exists, because it connects to widgets from each build step.
    wireHandlers();
    // GridPrint is created over the finished DbGrid; FormCreate then resets the window state and
    // the scale.
    CreateGridPrint();
    FormCreate(this);
}

TMainReportForm::~TMainReportForm() = default;

void TMainReportForm::buildToolbar()
{
    PanelHaut = new QFrame(this);
    PanelHaut->setObjectName(QStringLiteral("PanelHaut"));
    PanelHaut->setFixedHeight(ToolbarHeight);
    PanelHaut->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelHaut->setLineWidth(1);

    // Left-hand buttons sit at fixed x positions 9, 64, 101, 138 and 183 px.
    SaveReport = toolButton(PanelHaut, QStringLiteral("SaveReport"), QStringLiteral("save"), 9,
                            QStringLiteral("Enregistrer le format du rapport"));
    ChangeFonte = toolButton(PanelHaut, QStringLiteral("ChangeFonte"), QStringLiteral("font"), 64,
                             QStringLiteral("Police "));
    Port = toolButton(PanelHaut, QStringLiteral("Port"), QStringLiteral("portrait"), 101,
                      QStringLiteral("Impression portrait"));
    Pay = toolButton(PanelHaut, QStringLiteral("Pay"), QStringLiteral("landscape"), 138,
                     QStringLiteral("Impression paysage"));
    Colonnes = toolButton(PanelHaut, QStringLiteral("Colonnes"), QStringLiteral("columns"), 183,
                          QStringLiteral("Choix des colonnes"));

    // Portrait and landscape: pressing one releases the other.
    Port->setCheckable(true);
    Pay->setCheckable(true);
    // Both orientation buttons are checkable and grouped, so exactly one of them stays down;
    // portrait starts checked.
    OrientationGroup = new QButtonGroup(this);
    OrientationGroup->setExclusive(true);
    OrientationGroup->addButton(Port);
    OrientationGroup->addButton(Pay);
    Port->setChecked(true);

    Quadrillage = new QCheckBox(QStringLiteral("Quadrillage"), PanelHaut);
    Quadrillage->setObjectName(QStringLiteral("Quadrillage"));
    Quadrillage->move(240, 5);
    // Grid lines are on by default, matching the checked box.
    Quadrillage->setChecked(true);
    LignVariable = new QCheckBox(QStringLiteral("Hauteur de ligne variable"), PanelHaut);
    LignVariable->setObjectName(QStringLiteral("LignVariable"));
    LignVariable->move(239, 24);
    LignVariable->setChecked(true);
    // With no layout, the boxes would keep a default size; each takes the width of its text and 17
    // px of height, so the two rows at y = 5 and y = 24 do not overlap.
    for (QCheckBox* c : {Quadrillage, LignVariable})
        c->resize(c->sizeHint().width(), 17);

    // Preview and print have no tooltip; x = 703, 747 and 802 are design positions that
    // keepRightButtonsAtEdge moves on every resize.
    BtnPreview = toolButton(PanelHaut, QStringLiteral("BtnPreview"), QStringLiteral("preview"), 703,
                            QString());
    btnPrint = toolButton(PanelHaut, QStringLiteral("btnPrint"), QStringLiteral("print"), 747,
                          QString());
    BtnFermer = toolButton(PanelHaut, QStringLiteral("BtnFermer"), QStringLiteral("close"), 802,
                           QStringLiteral("Fermerr la fenêtre"));
    // The three right-hand buttons keep their distance to the right edge as
    // designed for the 836 px client width.
    PanelHaut->installEventFilter(this);
}

void TMainReportForm::buildPage()
{
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    // The contents keep the size fitScrollContents gives them, so scroll bars appear whenever the
    // page is larger than the view.
    ScrollBox->setWidgetResizable(false);
    // Created without a parent; setWidget at the end of this method hands it to the scroll area.
    ScrollContents = new QWidget;
    ScrollContents->setObjectName(QStringLiteral("ScrollContents"));

    PanelTop = new QWidget(ScrollContents);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    RulerCorner = new page::RulerCorner(PanelTop);
    RulerCorner->setObjectName(QStringLiteral("RulerCorner"));
    RulerTop = new page::Ruler(Qt::Horizontal, PixelsPerMillimetre, PanelTop);
    RulerTop->setObjectName(QStringLiteral("RulerTop"));

    PanelLeft = new QWidget(ScrollContents);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    // Only the left strip gets the ruler colour as its background; the top strip keeps its own.
    fillWith(PanelLeft, RulerColour);
    RulerLeft = new page::Ruler(Qt::Vertical, PixelsPerMillimetre, PanelLeft);
    RulerLeft->setObjectName(QStringLiteral("RulerLeft"));

    for (page::Ruler* r : {RulerTop, RulerLeft})
        r->setScaleColor(RulerColour);
    RulerCorner->setScaleColor(RulerColour);

    Report = new page::PageWidget(PixelsPerMillimetre, ScrollContents);
    Report->setObjectName(QStringLiteral("Report"));
    PageHeader = Report->headerBand();
    PageHeader->setObjectName(QStringLiteral("PageHeader"));
    QRSysData1 = PageHeader->dateLabel();
    QRSysData2 = PageHeader->pageLabel();
    BandTitle = Report->titleBand();
    BandTitle->setObjectName(QStringLiteral("BandTitle"));

    TitreRapport = new QLineEdit(BandTitle);
    TitreRapport->setObjectName(QStringLiteral("TitreRapport"));
    TitreRapport->setFrame(false);
    // Initial geometry only; PlaceGridOnPage later sizes the edit and centres it in the title
    // band.
    TitreRapport->setGeometry(107, 10, 522, 22);

    // Design positions; the load places them on the margins.
    LeftMargin = new page::MarginMarker(page::MarginMarker::Direction::Down, Report);
    LeftMargin->setObjectName(QStringLiteral("LeftMargin"));
    LeftMargin->move(30, -3);
    RightMargin = new page::MarginMarker(page::MarginMarker::Direction::Down, Report);
    RightMargin->setObjectName(QStringLiteral("RightMargin"));
    RightMargin->move(144, -3);
    TopMargin = new page::MarginMarker(page::MarginMarker::Direction::Right, Report);
    TopMargin->setObjectName(QStringLiteral("TopMargin"));
    TopMargin->move(-4, 30);

    // The scrolled area follows the page's size.
    connect(Report, &page::PageWidget::laidOut, this, [this] { fitScrollContents(); });
    // The top strip spans the corner piece plus the page's width, and the left strip runs down the
    // page's height below the corner.
    PanelTop->setGeometry(0, 0, Report->width() + RulerThickness, RulerThickness);
    PanelLeft->setGeometry(0, RulerThickness, RulerThickness, Report->height());
    fitRulers();
    // Done last, once the contents hold every child and have been given a size.
    ScrollBox->setWidget(ScrollContents);
}

void TMainReportForm::buildGrid()
{
    // A child of the page, so it scrolls with it; PlaceGridOnPage later replaces this design
    // geometry.
    DbGrid = new grid::DataGrid(Report);
    DbGrid->setObjectName(QStringLiteral("DbGrid"));
    DbGrid->setGeometry(38, 108, 718, 191);
    // Column moving is on so that DbGridColumnMoving can accept or refuse each move.
    DbGrid->setOptions(grid::GridOption::Titles | grid::GridOption::ColumnResize
                       | grid::GridOption::ColumnLines | grid::GridOption::RowLines
                       | grid::GridOption::ColumnMoving);
    // GridReport prints with the grid's data and title fonts, so these fonts also set the printed
    // text.
    DbGrid->setDataFont(pixelFont(QStringLiteral("Arial"), 11));
    DbGrid->setTitleFont(pixelFont(QStringLiteral("Arial"), 11, true));
    // White stripes match the white cells that DbGridPaintColumnCell paints.
    DbGrid->setStripeColor(Qt::white);

    PopupDBGrid = new QMenu(this);
    PopupDBGrid->setObjectName(QStringLiteral("PopupDBGrid"));
    Colonnes1 = PopupDBGrid->addAction(common::icon(QStringLiteral("columns")),
                                       QStringLiteral("&Colonnes"));
    Colonnes1->setObjectName(QStringLiteral("Colonnes1"));
    Polices1 = PopupDBGrid->addAction(common::icon(QStringLiteral("font")),
                                      QStringLiteral("Polices"));
    Polices1->setObjectName(QStringLiteral("Polices1"));
    DbGrid->setPopupMenu(PopupDBGrid);

    // The column chooser works on DbGrid's columns.
    ColonneDialog = new grid::ColumnChooser(DbGrid, this);
    ColonneDialog->setObjectName(QStringLiteral("ColonneDialog"));

    // Markers above the grid and the bands.
    for (page::MarginMarker* m : {LeftMargin, RightMargin, TopMargin})
        m->raise();
}

void TMainReportForm::buildData()
{
    // A child of the window on the data module's connection, so it is deleted along with the
    // window.
    Query = new db::Query(m_dataRep.MSConnection, this);
    Query->setReadOnlyStatement(true);   // the user's FROM/WHERE: one statement, reading only
    Query->setObjectName(QStringLiteral("Query"));
    QuerySource = new db::DataSource(Query, this);
    // DataSource and model both wrap the same Query; the grid shows the rows through the model.
    QueryModel = new db::DatasetModel(Query, this);
    DbGrid->setModel(QueryModel);

    MPD = new db::Table(m_dataRep.MSConnection, this);
    MPD->setObjectName(QStringLiteral("MPD"));
    MPD->setTableName(QStringLiteral("ParaMPD"));
    MPD->setIndexFieldNames(QStringLiteral("NOM_TABLE;ORDRE"));

    TableReport = new db::Table(m_dataRep.MSConnection, this);
    TableReport->setObjectName(QStringLiteral("TableReport"));
    TableReport->setTableName(QStringLiteral("ParaReportSystem"));
    data::nameDefinitionsInConflicts(*TableReport);
}

void TMainReportForm::wireHandlers()
{
    // Every handler runs guarded: an exception goes to the general error
    // handler and never unwinds through Qt.
    auto click = [this](QToolButton* button, void (TMainReportForm::*handler)(QObject*)) {
        connect(button, &QToolButton::clicked, this,
                [this, button, handler] { common::runGuarded([&] { (this->*handler)(button); }); });
    };
    click(SaveReport, &TMainReportForm::SaveReportClick);
    click(ChangeFonte, &TMainReportForm::ChangeFonteClick);
    click(Port, &TMainReportForm::PortClick);
    click(Pay, &TMainReportForm::PortClick);
    click(Colonnes, &TMainReportForm::ColonnesClick);
    click(BtnPreview, &TMainReportForm::BtnPreviewClick);
    click(btnPrint, &TMainReportForm::BtnPreviewClick);
    click(BtnFermer, &TMainReportForm::BtnFermerClick);
    // QCheckBox::clicked fires only on user action, so setChecked calls made during a load do not
    // run this handler.
    connect(Quadrillage, &QCheckBox::clicked, this,
            [this] { common::runGuarded([this] { GrilleBorderExecute(Quadrillage); }); });
    connect(Colonnes1, &QAction::triggered, this,
            [this] { common::runGuarded([this] { ColonnesClick(Colonnes1); }); });
    connect(Polices1, &QAction::triggered, this,
            [this] { common::runGuarded([this] { ChangeFonteClick(Polices1); }); });

    // The markers guard their handlers themselves.
    for (page::MarginMarker* m : {LeftMargin, RightMargin, TopMargin}) {
        // All three markers share one set of handlers, which identify the marker through
        // markerOf(Sender).
        m->setMousePressHandler([this](QObject* s, Qt::MouseButtons b, int x, int y) {
            LeftMarginMouseDown(s, b, x, y);
        });
        m->setMouseMoveHandler([this](QObject* s, Qt::MouseButtons b, int x, int y) {
            LeftMarginMouseMove(s, b, x, y);
        });
        m->setMouseReleaseHandler([this](QObject* s, Qt::MouseButtons b, int x, int y) {
            LeftMarginMouseUp(s, b, x, y);
        });
    }

    // The grid guards its hooks itself.
    DbGrid->setColumnMovingHandler([this](int from, int to, bool& accept) {
        DbGridColumnMoving(DbGrid, from, to, accept);
    });
    DbGrid->setCellPaintHandler([this](grid::CellPaint& cell) { DbGridPaintColumnCell(DbGrid, cell); });
}

// Resets the stored column choice, the flags and the loaded ID, and computes the screen scale
// again. It then pushes the scale into the page and both rulers and rebuilds the ruler frame
// around the page.
void TMainReportForm::FormCreate(QObject*)
{
    FChamp.clear();
    FChampWidth.clear();
    FChampPosition.clear();
    VisualisationNB = true;
    PixelsPerMillimetre = common::screenPixelsPerInch() / 25.4;
    Report->setPixelsPerMillimetre(PixelsPerMillimetre);

    // Ruler frame: the corner piece, the top ruler from x = 20, the left
    // ruler from y = 20, so that both read 0 mm at the page's corner.
    PanelTop->setGeometry(0, 0, PanelTop->width(), RulerThickness);
    // The corner piece fills the 20 × 20 px square where the two strips meet.
    RulerCorner->setGeometry(0, 0, RulerThickness, RulerThickness);
    RulerTop->setPixelsPerMillimetre(PixelsPerMillimetre);
    RulerLeft->setPixelsPerMillimetre(PixelsPerMillimetre);
    PanelLeft->setGeometry(0, RulerThickness, RulerThickness, PanelLeft->height());
    fitRulers();
    // Keeps the top ruler's font size and changes only the family.
    const QFont lettering = [this] {
        QFont f = RulerTop->font();
        f.setFamily(QStringLiteral("Tahoma"));
        return f;
    }();
    for (page::Ruler* r : {RulerTop, RulerLeft}) {
        r->setFont(lettering);
        r->setTextColor(Qt::white);
        r->setTickColor(Qt::white);
        // Zero on each scale is at the ruler's start, which is the page's corner.
        r->setOrigin(0);
    }
    RulerCorner->setFont(lettering);
    RulerCorner->setTextColor(Qt::white);

    // Moves the page into the corner the ruler strips leave free.
    Report->move(RulerThickness, RulerThickness);
    FDragging = false;
    FChange = false;
    // Emptied here; the opening sequence sets it after the window is created.
    CurrentReportName.clear();
    FID = 0;
    // The page moved, so the scrolled area is resized to cover it.
    fitScrollContents();
}

void TMainReportForm::fitRulers()
{
    // The top ruler fills its strip right of the corner piece, the left
    // ruler the whole left strip.
    RulerTop->setGeometry(RulerThickness, 0, std::max(0, PanelTop->width() - RulerThickness),
                          RulerThickness);
    // For example, an 814 px top strip gives a 794 px ruler at x = 20; the max(0, …) keeps the
    // width from going negative when the strip is narrower than 20 px.
    RulerLeft->setGeometry(0, 0, PanelLeft->width(), PanelLeft->height());
}

void TMainReportForm::fitScrollContents()
{
    // Room for the page, the ruler strips beside it and whatever strip the
    // last placement made longer.
    const int w = std::max(Report->x() + Report->width(), PanelTop->x() + PanelTop->width());
    const int h = std::max(Report->y() + Report->height(), PanelLeft->y() + PanelLeft->height());
    ScrollContents->resize(w, h);
}

void TMainReportForm::FormClose(QObject*)
{
    SaveQuestion();
}

void TMainReportForm::closeEvent(QCloseEvent* event)
{
    // A save that fails during the question keeps the window open with its
    // changes, so nothing is lost; otherwise the close is never refused.
    try {
        FormClose(this);
    } catch (...) {
        // The error is reported, and the window stays open with its changes.
        common::handleCurrentException();
        event->ignore();
        return;
    }
    event->accept();
    // done() is called here rather than reject(), which would call close() and re-enter this
    // handler.
    done(QDialog::Rejected);
}

void TMainReportForm::reject()
{
    // Routes every rejection through closeEvent, so the save question runs.
    close();
}

void TMainReportForm::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the layout window; only the close button and the
    // title bar's close do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMainReportForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres only on the first show; later shows keep wherever the user moved the window.
    if (m_centred)
        return;
    m_centred = true;
    // primaryScreen can be null when no screen is available; the window is then left in place.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool TMainReportForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the toolbar move the right-hand buttons; every event still passes on to
    // QDialog.
    if (watched == PanelHaut && event->type() == QEvent::Resize)
        keepRightButtonsAtEdge();
    return QDialog::eventFilter(watched, event);
}

void TMainReportForm::keepRightButtonsAtEdge()
{
    // Distances to the right edge of the 836 px design width.
    const int w = PanelHaut->width();
    // For example, with an 836 px design width and a 900 px toolbar, preview lands at 900 - 133 =
    // 767.
    BtnPreview->move(w - (836 - 703), ButtonTop);
    btnPrint->move(w - (836 - 747), ButtonTop);
    BtnFermer->move(w - (836 - 802), ButtonTop);
}

// Returns the marker that sent the event, or null for any other sender.
page::MarginMarker* TMainReportForm::markerOf(QObject* sender) const
{
    if (sender == TopMargin)
        return TopMargin;
    if (sender == LeftMargin)
        return LeftMargin;
    if (sender == RightMargin)
        return RightMargin;
    return nullptr;
}

} // namespace layout
