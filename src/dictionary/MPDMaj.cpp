// The dictionary window: controls, datasets and grid, and their wiring.
#include "dictionary/MPDMaj.h"

#include "common/ErrorHandler.h"
#include "common/Icons.h"
#include "data/ConflictMessages.h"
#include "data/DataReport.h"
#include "data/StoredTables.h"
#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "db/SqlDialect.h"
#include "db/Table.h"
#include "dictionary/DictionaryTable.h"
#include "dictionary/Synchronisation.h"
#include "grid/ColumnFilter.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace dictionary {

namespace {

// Client area in px.
constexpr int ClientWidth = 999;
// Used both by resize and by the centring on the primary screen.
constexpr int ClientHeight = 683;
constexpr int RightPanelWidth = 150;   // px
constexpr int QuitHeight = 36;         // px
constexpr int UpdateHeight = 41;       // px
constexpr int CheckMargin = 25;        // px left and right of "View only"

// Light blue of every other grid row.
const QColor StripeColor(228, 236, 250);

// One grid column: the entry column shown, its title, base width and width
// limits in px (0: the grid's default width; -1: no limit), and whether a
// check box shows it.
struct ColumnDesign {
    // The entry column name, matched by the grid column's field name.
    const char* field;
    const char* title;
    int width;
    int widthMin;
    int widthMax;
    bool checkBox;
};

// Left-to-right order of the grid columns. The four flag columns show as check boxes, and Sel
// keeps the grid's default width because its width is 0.
const ColumnDesign GridColumns[] = {
    {"Nom_table", "Fichier", 32, -1, -1, false},
    {"Ordre", "Ordre", 24, 10, 40, false},
    {"Field_name", "Champ", 53, -1, -1, false},
    {"Description", "Description", 70, -1, -1, false},
    {"Titre", "Titre impression", 44, -1, -1, false},
    {"Icone", "Icone", 23, -1, -1, false},
    {"Field_type", "Type", 31, 25, 70, false},
    {"Field_len", "Long.", 30, 25, 70, false},
    {"Field_dec", "Dec.", 29, 25, 70, false},
    {"Selection", "Sel", 0, 25, 70, true},
    {"Visualisation", "Visu", 27, 25, 70, true},
    {"Currency", "\u20ac", 26, 25, 70, true},
    {"Defaut", "Defaut", 25, 25, 70, true},
};

} // namespace

// The build steps depend on each other. The grid's model needs MPD from buildDatasets and GridMPD
// from buildControls, and wireHandlers connects to the widgets and model made before it.
TStruMajForm::TStruMajForm(data::TDataRep& dataRep, QWidget* parent) : QDialog(parent), m_dataRep(dataRep)
{
    setObjectName(QStringLiteral("StruMajForm"));
    setWindowTitle(QString());
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setModal(true);
    buildDatasets();
    buildControls();
    buildGrid();
    wireHandlers();
    resize(ClientWidth, ClientHeight);
    // Centred on the available area. An area of 1920 x 1040 at the origin has its centre at (959,
    // 519), so the window goes to (460, 178). Without a primary screen the position is left as it
    // is.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(ClientWidth / 2, ClientHeight / 2));
    }
}

TStruMajForm::~TStruMajForm()
{
    // The base classes destroy the children after this body, while the
    // window is no longer a TStruMajForm: a signal they raise on the way out
    // (the model's reset, the list's current row) must not reach a handler.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // The model goes before the dataset it watches.
    if (GridMPD)
        GridMPD->setModel(nullptr);
}

void TStruMajForm::buildDatasets()
{
    // Every dataset shares the data report's connection, and each one is parented to the window so
    // it goes with it.
    db::Connection* connection = m_dataRep.MSConnection;

    MPD = new DictionaryTable(connection, this);
    MPD->setObjectName(QStringLiteral("MPD"));
    setUpDictionary(*MPD);
    // MPD's record filter asks MPDFilterRecord about each row.
    MPD->setOnFilterRecord([this](db::Dataset& dataSet) { return MPDFilterRecord(dataSet); });

    MPDChamp = new db::Query(connection, this);
    MPDChamp->setObjectName(QStringLiteral("MPDChamp"));
    // MPDChamp is a separate query set up on the same connection; it is not behind StruSource.
    setUpColumnList(*MPDChamp, *connection);

    // The data source over MPD for data-aware controls.
    StruSource = new db::DataSource(MPD, this);
    StruSource->setObjectName(QStringLiteral("StruSource"));
}

void TStruMajForm::buildControls()
{
    MainPanel = new QFrame(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    PanelDroit = new QFrame(MainPanel);
    PanelDroit->setObjectName(QStringLiteral("PanelDroit"));
    PanelDroit->setFixedWidth(RightPanelWidth);

    Quitter = new QToolButton(PanelDroit);
    Quitter->setObjectName(QStringLiteral("Quitter"));
    Quitter->setAutoRaise(true);
    Quitter->setIcon(common::icon(QStringLiteral("quit")));
    Quitter->setToolTip(QStringLiteral("Quitter"));
    Quitter->setFixedHeight(QuitHeight);
    Quitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    ListeFichier = new QListWidget(PanelDroit);
    ListeFichier->setObjectName(QStringLiteral("ListeFichier"));
    ListeFichier->setSelectionMode(QAbstractItemView::SingleSelection);

    viewCheck = new QCheckBox(QStringLiteral("View only"), PanelDroit);
    viewCheck->setObjectName(QStringLiteral("viewCheck"));
    viewCheck->setTristate(true);
    viewCheck->setLayoutDirection(Qt::RightToLeft);   // caption left of the box

    MajBase = new QToolButton(PanelDroit);
    MajBase->setObjectName(QStringLiteral("MajBase"));
    MajBase->setAutoRaise(true);
    MajBase->setText(QStringLiteral("Mise à jour base"));
    MajBase->setIcon(common::icon(QStringLiteral("sync")));
    MajBase->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    MajBase->setFixedHeight(UpdateHeight);
    MajBase->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    GridMPD = new grid::DataGrid(MainPanel);
    GridMPD->setObjectName(QStringLiteral("GridMPD"));

    auto* check = new QHBoxLayout;
    check->setContentsMargins(CheckMargin, 0, CheckMargin, 0);
    check->addWidget(viewCheck);

    auto* right = new QVBoxLayout(PanelDroit);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(Quitter);
    // The file list takes the height left between Quitter and MajBase.
    right->addWidget(ListeFichier, 1);
    right->addLayout(check);
    right->addWidget(MajBase);

    auto* main = new QHBoxLayout(MainPanel);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    // The grid takes all the width left by the right panel's fixed 150 px.
    main->addWidget(GridMPD, 1);
    main->addWidget(PanelDroit);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(MainPanel);
}

void TStruMajForm::buildGrid()
{
    // The model reads MPD; the destructor detaches it from the grid before MPD goes.
    m_model = new db::DatasetModel(MPD, this);
    GridMPD->setModel(m_model);
    GridMPD->setDataFont(font());
    GridMPD->setOptions(grid::GridOption::Titles | grid::GridOption::ColumnLines | grid::GridOption::RowLines
                        | grid::GridOption::ColumnResize | grid::GridOption::Editing
                        | grid::GridOption::RowStripes | grid::GridOption::AutoFilter
                        | grid::GridOption::RowResize);
    GridMPD->setStripeColor(StripeColor);
    for (const ColumnDesign& design : GridColumns) {
        grid::GridColumn* col = GridMPD->addColumn();
        col->setFieldName(QString::fromLatin1(design.field));
        col->setTitleCaption(QString::fromUtf8(design.title));
        col->setWordWrap(false);
        // A width of 0 leaves the grid's default width, as for Sel.
        if (design.width > 0)
            col->setWidth(design.width);
        col->setWidthMin(design.widthMin);
        col->setWidthMax(design.widthMax);
        col->setCheckBox(design.checkBox);
    }
    GridMPD->setStretchMode(true);
    // Records the grid's filters as they stand once the columns exist.
    m_appliedFilters = gridFilters();

    QTableView* view = GridMPD->view();
    // The dictionary holds far more rows than fit.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One cell at a time is current and selected, and Tab moves between cells.
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setTabKeyNavigation(true);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Events of the view also pass through this window's eventFilter.
    view->installEventFilter(this);
}

void TStruMajForm::wireHandlers()
{
    // Each button click runs its handler through runGuarded, with the button passed as the sender.
    auto bind = [this](QToolButton* button, void (TStruMajForm::*handler)(QObject*)) {
        connect(button, &QToolButton::clicked, this,
                [this, button, handler] { common::runGuarded([&] { (this->*handler)(button); }); });
    };
    bind(Quitter, &TStruMajForm::QuitterClick);
    bind(MajBase, &TStruMajForm::MajBaseClick);
    // A choice by mouse or keyboard.
    connect(ListeFichier, &QListWidget::currentRowChanged, this,
            [this] { common::runGuarded([this] { ListeFichierClick(ListeFichier); }); });
    // A click on the entry already highlighted changes no row: it applies the
    // choice again when a run has switched it off.
    connect(ListeFichier, &QListWidget::itemClicked, this, [this] {
        // Only when m_choiceStale is set. Otherwise a click on the current entry does nothing,
        // because currentRowChanged has already applied that choice.
        if (m_choiceStale)
            common::runGuarded([this] { ListeFichierClick(ListeFichier); });
    });
    // Filter edits in the grid go to GridMPDFilterChange, and the choices offered for a column's
    // filter come from GridMPDFilterChoices.
    connect(GridMPD, &grid::DataGrid::filterChanged, this,
            [this] { common::runGuarded([this] { GridMPDFilterChange(GridMPD); }); });
    GridMPD->setFilterChoicesHandler([this](int index) { return GridMPDFilterChoices(index); });
    // A click on a title sorts on that column.
    connect(GridMPD, &grid::DataGrid::titleClicked, this,
            [this](int column) { common::runGuarded([&] { sortOnTitle(column); }); });

    // The grid's current row is MPD's current row, both ways: leaving a row
    // stores its edit.
    QTableView* view = GridMPD->view();
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Ignores a move that syncGridToDataset made itself to follow MPD, so the grid and
                // the dataset never chase each other.
                if (!current.isValid() || current.row() == m_model->currentRow())
                    return;
                // Moving MPD's row may store the edit of the row being left. When that fails,
                // runGuarded reports it and the model keeps its row.
                common::runGuarded([&] { m_model->setCurrentRow(current.row()); });
                // The row left could not be stored and stays current: the
                // grid goes back to it once the view has finished moving.
                if (m_model->currentRow() != current.row())
                    QMetaObject::invokeMethod(
                        this, [this] { syncGridToDataset(m_model->currentRow()); }, Qt::QueuedConnection);
            });
    // Each move of MPD's current row moves the grid's current cell.
    connect(m_model, &db::DatasetModel::currentRowChanged, this, &TStruMajForm::syncGridToDataset);
    // A reset clears the view's current cell, so MPD's row is selected again.
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { syncGridToDataset(m_model->currentRow()); });
}

void TStruMajForm::syncGridToDataset(int row)
{
    QTableView* view = GridMPD->view();
    // A row out of range, such as -1 on an empty dataset, leaves the view as it is.
    if (row < 0 || row >= view->model()->rowCount())
        return;
    const QModelIndex current = view->selectionModel()->currentIndex();
    if (current.row() == row)
        return;
    // The current column is kept; with no current cell (column -1) the first column is used.
    const QModelIndex index = view->model()->index(row, std::max(current.column(), 0));
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view->scrollTo(index);
}

void TStruMajForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs on the first show only, after the dialog's own show handling; later shows do
    // nothing more.
    if (!m_shownOnce) {
        m_shownOnce = true;
        common::runGuarded([this] { FormShow(this); });
    }
}

} // namespace dictionary
