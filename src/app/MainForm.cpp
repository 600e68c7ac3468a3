/*
 * Builds the main window and keeps its catalogue grid in step with the report catalogue. The
 * constructor creates the controls, binds the grid to a model over `m_dataRep.ReportSystem`, then
 * wires every click through `common::runGuarded` so that a handler's exception does not leave the
 * slot. The grid's selection and the dataset's current row follow each other in both directions,
 * with checks that stop each update from echoing back. The window placement is restored on the
 * first show only and saved on every close, under the section named by the object name.
 */
#include "app/MainForm.h"
#include "app/PlacementStore.h"
#include "common/ErrorHandler.h"
#include "common/FormatSettings.h"
#include "common/Icons.h"
#include "data/DataReport.h"
#include "data/DeploymentSettings.h"
#include "db/Connection.h"
#include "db/DatasetModel.h"
#include "db/Table.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

QPushButton* textButton(const QString& name, const QString& text, const QString& iconName, QWidget* parent)
{
    auto* b = new QPushButton(common::icon(iconName), text, parent);
    b->setObjectName(name);
    b->setIconSize(QSize(24, 24));
    b->setMinimumHeight(34);
    return b;
}

// Image buttons of the right-hand column. The hint names the button; the
// window never displays hints, so it is kept as the accessible description.
QToolButton* imageButton(const QString& name, const QString& hint, const QString& iconName, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(common::icon(iconName));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(36, 36);
    b->setAutoRaise(true);
    b->setAccessibleName(hint.isEmpty() ? name : hint);
    b->setAccessibleDescription(hint);
    return b;
}

} // namespace

TmainForm::TmainForm(data::TDataRep& dataRep, QWidget* parent)
    : QWidget(parent), m_dataRep(dataRep)
{
    // `SaveWindowPlacement` and `RestoreWindowPlacement` use this object name as their store
    // section, so renaming it loses placements that were already saved.
    setObjectName(QStringLiteral("mainForm"));
    setWindowTitle(QStringLiteral("Gestion MPD Impression"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // The order matters: `buildControls` creates `GridEtat`, `buildCatalogueGrid` gives it a
    // model, and `wireHandlers` needs both the buttons and `m_catalogueModel`.
    buildControls();
    buildCatalogueGrid();
    wireHandlers();
    // This is only the size before the first show; `FormShow` then applies whatever measures are
    // stored.
    resize(690, 502);
}

TmainForm::~TmainForm() = default;

void TmainForm::buildControls()
{
    LabelServeur = boldLabel(QStringLiteral("Serveur"), this);
    ComboServeur = new QComboBox(this);
    ComboServeur->setObjectName(QStringLiteral("ComboServeur"));
    LabelDatabase = boldLabel(QStringLiteral("Database"), this);
    ComboDatabase = new QComboBox(this);
    ComboDatabase->setObjectName(QStringLiteral("ComboDatabase"));
    ComboDatabase->setEditable(true);
    // The deployment's database is the single preset item; the box is editable so another name can
    // be typed, and `btnConnexionClick` reads `currentText()`.
    ComboDatabase->addItem(data::deploymentSettings().database);
    ComboDatabase->setCurrentIndex(0);
    for (QComboBox* box : {ComboServeur, ComboDatabase})
        box->setMinimumWidth(180);

    btnConnexion = textButton(QStringLiteral("btnConnexion"), QStringLiteral("Connection"), QStringLiteral("connect"), this);
    MajMPD = textButton(QStringLiteral("MajMPD"), QStringLiteral("MPD"), QStringLiteral("mpd"), this);
    // The button has no text, so the accessible name is set just below, and the fixed width keeps
    // it icon-sized.
    BtnQuit = textButton(QStringLiteral("BtnQuit"), QString(), QStringLiteral("quit"), this);
    BtnQuit->setAccessibleName(QStringLiteral("Quitter"));
    BtnQuit->setFixedWidth(40);

    NewReport = imageButton(QStringLiteral("NewReport"), QStringLiteral("Nouveau rapport"), QStringLiteral("new"), this);
    CopyReport = imageButton(QStringLiteral("CopyReport"), QStringLiteral("Copier le rapport vers un nouveau"), QStringLiteral("copy"), this);
    DelReport = imageButton(QStringLiteral("DelReport"), QStringLiteral("Supprimer le rapport"), QStringLiteral("delete"), this);
    BtnModif = imageButton(QStringLiteral("BtnModif"), QStringLiteral("Modifier"), QStringLiteral("modify"), this);
    // With an empty hint, `imageButton` falls back to the object name as the accessible name.
    BtnPreview = imageButton(QStringLiteral("BtnPreview"), QString(), QStringLiteral("preview"), this);
    btnPrint = imageButton(QStringLiteral("btnPrint"), QString(), QStringLiteral("print"), this);

    GridEtat = new grid::DataGrid(this);
    GridEtat->setObjectName(QStringLiteral("GridEtat"));

    auto* boxes = new QGridLayout;
    boxes->addWidget(LabelServeur, 0, 0);
    boxes->addWidget(ComboServeur, 0, 1);
    boxes->addWidget(LabelDatabase, 1, 0);
    boxes->addWidget(ComboDatabase, 1, 1);
    boxes->setHorizontalSpacing(8);

    auto* top = new QHBoxLayout;
    top->addLayout(boxes);
    top->addStretch(1);
    top->addWidget(btnConnexion, 0, Qt::AlignTop);
    top->addWidget(MajMPD, 0, Qt::AlignTop);
    top->addWidget(BtnQuit, 0, Qt::AlignTop);

    auto* side = new QVBoxLayout;
    for (QToolButton* b : {NewReport, CopyReport, DelReport, BtnModif, BtnPreview, btnPrint})
        side->addWidget(b);
    side->addStretch(1);

    auto* body = new QHBoxLayout;
    // A stretch factor of 1 gives the grid all spare width; the side column keeps the buttons'
    // fixed 36 px.
    body->addWidget(GridEtat, 1);
    body->addLayout(side);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->addLayout(top);
    root->addLayout(body, 1);
}

void TmainForm::buildCatalogueGrid()
{
    m_catalogueModel = new db::DatasetModel(m_dataRep.ReportSystem, this);
    GridEtat->setModel(m_catalogueModel);
    GridEtat->setOptions(grid::GridOption::Titles | grid::GridOption::ColumnLines
                         | grid::GridOption::RowLines | grid::GridOption::ColumnResize);
    // The field name doubles as the column title; the widths are in pixels.
    const struct { const char* field; int width; } columns[] = {
        {"Nom", 121}, {"Premier_fi", 102}, {"second_fi", 102}};
    for (const auto& c : columns) {
        grid::GridColumn* col = GridEtat->addColumn();
        col->setFieldName(QString::fromLatin1(c.field));
        col->setTitleCaption(QString::fromLatin1(c.field));
        col->setWidth(c.width);
    }
    QTableView* view = GridEtat->view();
    // Unlike the layout grid, the catalogue may hold more rows than fit.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setSortIndicatorShown(true);
    // This only sets the starting marker; `wireHandlers` snaps any later change back to it.
    view->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
}

void TmainForm::wireHandlers()
{
    // Works for both button types: the `clicked` signal is taken from the pointed-to class. The
    // control itself is passed as `sender`, which is how one handler can serve two buttons.
    auto bind = [this](auto* control, void (TmainForm::*handler)(QObject*)) {
        connect(control, &std::remove_pointer_t<decltype(control)>::clicked, this,
                [this, control, handler] { common::runGuarded([&] { (this->*handler)(control); }); });
    };
    bind(btnConnexion, &TmainForm::btnConnexionClick);
    bind(MajMPD, &TmainForm::MajMPDClick);
    bind(BtnQuit, &TmainForm::BtnQuitClick);
    bind(NewReport, &TmainForm::NewReportClick);
    // Shares the handler with `NewReport`; `NewReportClick` compares `sender` with `CopyReport` to
    // decide whether to copy the current row.
    bind(CopyReport, &TmainForm::NewReportClick);
    bind(DelReport, &TmainForm::DelReportClick);
    bind(BtnModif, &TmainForm::BtnModifClick);
    bind(BtnPreview, &TmainForm::BtnPreviewClick);
    bind(btnPrint, &TmainForm::btnPrintClick);

    QTableView* view = GridEtat->view();
    // A double-click anywhere on the grid, a row or the empty space below the
    // rows, even before connecting: see eventFilter.
    view->viewport()->installEventFilter(this);
    // The rows are always in ascending order of Nom: a click on a title
    // leaves the sort marker there.
    connect(view->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [view](int section, Qt::SortOrder order) {
                // Resetting emits `sortIndicatorChanged` again with section 0 and ascending order.
                // That call fails this test, so the reset stops there and does not loop.
                if (section != 0 || order != Qt::AscendingOrder)
                    view->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
            });
    // The selected row is the catalogue's current row, both ways.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Stops the echo. `syncGridToDataset` moves the grid's current index, which fires
                // this slot with the row the dataset already has. For example, the dataset moves
                // to row 3, the grid follows to 3, and this test finds 3 == 3.
                if (current.isValid() && current.row() != m_catalogueModel->currentRow())
                    common::runGuarded([&] { m_catalogueModel->setCurrentRow(current.row()); });
            });
    // This is the dataset-to-grid direction: a move made by code, such as an append or a delete,
    // is shown in the grid.
    connect(m_catalogueModel, &db::DatasetModel::currentRowChanged, this, &TmainForm::syncGridToDataset);
    connect(m_catalogueModel, &QAbstractItemModel::modelReset, this,
            [this] { syncGridToDataset(m_catalogueModel->currentRow()); });
}

bool TmainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left double-click on the viewport is caught. Returning true consumes the event, so
    // the view does no default handling of it.
    if (event->type() == QEvent::MouseButtonDblClick && watched == GridEtat->view()->viewport()
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        common::runGuarded([this] { GridEtatDblClick(GridEtat); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TmainForm::syncGridToDataset(int row)
{
    QTableView* view = GridEtat->view();
    // An out-of-range row, such as -1 or any row of an empty catalogue, clears the selection
    // instead of pointing at a row that does not exist.
    if (row < 0 || row >= m_catalogueModel->rowCount()) {
        view->selectionModel()->clear();
        return;
    }
    const QModelIndex index = view->model()->index(row, 0);
    // Setting the index again only when it differs avoids another `currentRowChanged` round trip
    // through the grid-to-dataset slot.
    if (view->selectionModel()->currentIndex().row() != row)
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                           | QItemSelectionModel::Rows);
    // Brings a row chosen by code, for example an appended one, into view.
    view->scrollTo(index);
}

void TmainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // `showEvent` also runs when the window is shown again, so without this flag the placement
    // would be restored over the user's later moves.
    if (!m_shownOnce) {
        m_shownOnce = true;
        common::runGuarded([this] { FormShow(this); });
    }
}

void TmainForm::closeEvent(QCloseEvent* event)
{
    // A failure while saving is reported by `runGuarded` but does not stop the close.
    common::runGuarded([this] { FormClose(this); });
    event->accept();   // the window always closes
}

void TmainForm::FormShow(QObject*)
{
    // A stored value that is not an integer stops here: the list separator
    // then keeps its former value.
    RestoreWindowPlacement(this);
    // The list separator is a process-wide format setting, so it affects every later formatting
    // done with it.
    common::formatSettings().listSeparator = u',';
}

void TmainForm::FormClose(QObject*)
{
    // This stores the outer frame (top, left, width, height) under the `mainForm` section.
    SaveWindowPlacement(this);
}

void TmainForm::BtnQuitClick(QObject*)
{
    // Goes through `closeEvent`, so the placement is saved here too.
    close();
}

} // namespace app
