#pragma once
#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QCloseEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QToolButton;

namespace data {
class TDataRep;
}
namespace db {
class DataSource;
class DatasetModel;
class Query;
class Table;
}
namespace grid {
class ColumnChooser;
class DataGrid;
struct CellPaint;
}
namespace page {
class MarginMarker;
class PageBand;
class PageHeaderBand;
class PageWidget;
class Ruler;
class RulerCorner;
}

namespace layout {

// The grid-to-report component that previews and prints the grid. Defined
// with the preview and print code (MainReportPreview.cpp and its headers).
class GridReport;

// The layout window: an A4 page at screen scale inside a scrolling area, with
// millimetre rulers along its top and left edges, three draggable margin
// markers, a mock-up of the printed page header, the report title and the
// report's column grid.
//
// The window is built in one file per concern:
//  - MainReport.cpp          controls, creation and closing
//  - MainReportGeometry.cpp  placement of markers, grid and title; cell painting
//  - MainReportDesigner.cpp  the user's actions: markers, lines, orientation,
//                            columns, font, column moves, close button
//  - MainReportColumns.cpp   building the grid's columns from the dictionary
//  - MainReportLoadSave.cpp  loading and saving a definition, the save question
//  - MainReportPreview.cpp   preview and print
//
// All sizes are screen pixels; the window is not rescaled for the screen's
// dpi. Page values are millimetres; PixelsPerMillimetre converts.
class TMainReportForm : public QDialog {
    Q_OBJECT
public:
    // The data module is the caller's and must outlive the window; the
    // window's datasets all use its connection.
    explicit TMainReportForm(data::TDataRep& dataRep, QWidget* parent = nullptr);
    ~TMainReportForm() override;

    data::TDataRep& dataRep() const { return m_dataRep; }

    // ---- window state
    QStringList FChamp;          // stored column choice: field names
    QStringList FChampWidth;     // widths in px, parallel to FChamp
    QStringList FChampPosition;  // places among all grid columns, parallel to FChamp
    int FID = 0;                 // ID of the loaded definition; 0 = none loaded
    // The definition's row as loaded (then as last saved): a save writes only
    // what changed since, and only if no other workstation changed it meanwhile.
    QVector<QVariant> FLoadedRow;
    QString Fichier1;            // first source table of the report
    QString Fichier2;            // second source table, may be empty
    bool FChange = false;        // the layout has unsaved changes
    bool FDragging = false;      // a margin marker is being dragged
    int FdragOfs = 0;            // half the dragged marker's size, px
    bool VisualisationNB = true; // record count in the printed title band
    // Most rows the report data query reads ("Select top <n> * "), 0 for
    // all; the deployment value unless set before LoadRapport.
    int ReportRowLimit;

    // ---- toolbar
    QFrame* PanelHaut = nullptr;
    QToolButton* SaveReport = nullptr;
    QToolButton* ChangeFonte = nullptr;
    QToolButton* Port = nullptr;         // portrait; exclusive with Pay, initially down
    QToolButton* Pay = nullptr;          // landscape
    QButtonGroup* OrientationGroup = nullptr;
    QToolButton* Colonnes = nullptr;
    QCheckBox* Quadrillage = nullptr;
    QCheckBox* LignVariable = nullptr;
    QToolButton* BtnPreview = nullptr;   // kept at the right edge
    QToolButton* btnPrint = nullptr;     // kept at the right edge
    QToolButton* BtnFermer = nullptr;    // kept at the right edge

    // ---- scrolling area and page
    QScrollArea* ScrollBox = nullptr;
    QWidget* ScrollContents = nullptr;   // what scrolls: ruler strips and page
    QWidget* PanelTop = nullptr;
    page::RulerCorner* RulerCorner = nullptr;
    page::Ruler* RulerTop = nullptr;
    QWidget* PanelLeft = nullptr;
    page::Ruler* RulerLeft = nullptr;
    page::PageWidget* Report = nullptr;
    page::MarginMarker* LeftMargin = nullptr;
    page::MarginMarker* RightMargin = nullptr;
    page::MarginMarker* TopMargin = nullptr;
    page::PageHeaderBand* PageHeader = nullptr;
    QLabel* QRSysData1 = nullptr;        // "Le : " and the date, in PageHeader
    QLabel* QRSysData2 = nullptr;        // "Page : " and the number, in PageHeader
    page::PageBand* BandTitle = nullptr;
    QLineEdit* TitreRapport = nullptr;
    grid::DataGrid* DbGrid = nullptr;

    // ---- grid popup menu and column chooser
    QMenu* PopupDBGrid = nullptr;
    QAction* Colonnes1 = nullptr;        // "&Colonnes"
    QAction* Polices1 = nullptr;         // "Polices"
    grid::ColumnChooser* ColonneDialog = nullptr;

    // ---- data (all children of the window, on the data module's connection)
    db::Query* Query = nullptr;          // the report's rows
    db::DataSource* QuerySource = nullptr;
    db::DatasetModel* QueryModel = nullptr;  // item model over Query, shown by DbGrid
    db::Table* MPD = nullptr;            // "ParaMPD", ordered by "NOM_TABLE;ORDRE"
    db::Table* TableReport = nullptr;    // "ParaReportSystem"

    // The grid-to-report component; created by CreateGridPrint().
    std::shared_ptr<GridReport> GridPrint;

    // ---- creation and closing (MainReport.cpp)
    void FormCreate(QObject* Sender);
    // Runs the save question, then lets the window close.
    void FormClose(QObject* Sender);

    // ---- geometry (MainReportGeometry.cpp)
    // Sizes the ruler strips to the page and centres the markers on the margins.
    void PlaceMarginMarkers();
    // Puts the grid on the printable width under the two bands and sizes and
    // centres the title edit in the title band.
    void PlaceGridOnPage();
    // Every data cell white with black text, selected or not.
    void DbGridPaintColumnCell(QObject* Sender, grid::CellPaint& Cell);

    // ---- designer actions (MainReportDesigner.cpp)
    // Shared by the three markers; X and Y are px relative to the marker.
    void LeftMarginMouseDown(QObject* Sender, Qt::MouseButtons Button, int X, int Y);
    void LeftMarginMouseMove(QObject* Sender, Qt::MouseButtons Buttons, int X, int Y);
    void LeftMarginMouseUp(QObject* Sender, Qt::MouseButtons Button, int X, int Y);
    // Grid lines and border from Quadrillage; Sender may be null (no change marked).
    void GrilleBorderExecute(QObject* Sender);
    void PortClick(QObject* Sender);
    void ColonnesClick(QObject* Sender);
    void ChangeFonteClick(QObject* Sender);
    void DbGridColumnMoving(QObject* Sender, int FromIndex, int ToIndex, bool& Accept);
    void BtnFermerClick(QObject* Sender);

    // ---- column building (MainReportColumns.cpp)
    void LoadColonnes();
    // Width of one character, px: the sample "Brovalinthe1234  XW" in the
    // window's font divided by 20, unrounded. Tests may fix it (0 measures).
    double CharacterWidth() const;
    static void setCharacterWidthOverride(double px);

    // ---- loading and saving (MainReportLoadSave.cpp)
    void LoadRapport();
    void SaveRapport();
    void SaveReportClick(QObject* Sender);
    // The question asked before closing when the layout has unsaved changes.
    void SaveQuestion();

    // ---- preview and print (MainReportPreview.cpp)
    void BtnPreviewClick(QObject* Sender);
    // Creates GridPrint over DbGrid; run once while the window is built.
    void CreateGridPrint();

    // Limits of a marker drag, mm.
    static constexpr double MinimumMargin = 5.0;
    static constexpr double MinimumPrintableWidth = 60.0;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // Any programmatic rejection closes the window through closeEvent, so
    // the save question always runs.
    void reject() override;

private:
    // Writes the layout into the definition's row; false when the row is gone.
    bool writeLayout();
    // Reads the data module's catalogue again, keeping its current row.
    void refreshCatalogue();
    void buildToolbar();
    void buildPage();
    void buildGrid();
    void buildData();
    void wireHandlers();
    void keepRightButtonsAtEdge();
    void fitRulers();
    void fitScrollContents();
    page::MarginMarker* markerOf(QObject* sender) const;

    data::TDataRep& m_dataRep;
    bool m_centred = false;
};

} // namespace layout
