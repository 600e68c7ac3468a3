/*
 * Lays the layout page out from its page values. PlaceMarginMarkers sizes the ruler panels and
 * moves the three margin markers to the positions placeMarkers computes. PlaceGridOnPage sets the
 * grid's and the title's horizontal placement from placeGrid. DbGridPaintColumnCell paints every
 * grid cell black on white.
 */
#include "layout/MainReport.h"
#include "layout/LayoutGlobals.h"
#include "layout/PageGeometry.h"

#include "grid/DataGrid.h"
#include "page/MarginMarker.h"
#include "page/PageBands.h"
#include "page/PageWidget.h"

#include <QLineEdit>

namespace layout {

void TMainReportForm::PlaceMarginMarkers()
{
    const MarkerPlacement m = placeMarkers(Report->values(), PixelsPerMillimetre, Report->size(),
                                           TopMargin->size(), LeftMargin->size());
    PanelTop->resize(m.panelTopWidth, PanelTop->height());
    PanelLeft->resize(PanelLeft->width(), m.panelLeftHeight);
    fitRulers();
    // Each marker moves along one axis only: the top marker up and down, the side markers left and
    // right.
    TopMargin->move(TopMargin->x(), m.topMarkerTop);
    LeftMargin->move(m.leftMarkerLeft, LeftMargin->y());
    RightMargin->move(m.rightMarkerLeft, RightMargin->y());
    fitScrollContents();
}

void TMainReportForm::PlaceGridOnPage()
{
    const GridPlacement g = placeGrid(Report->values(), PixelsPerMillimetre, PageHeader->height(),
                                      BandTitle->height(), BandTitle->width(),
                                      TitreRapport->width());
    // The grid keeps its height; only its left, top and width come from the placement.
    DbGrid->setGeometry(g.gridLeft, g.gridTop, g.gridWidth, DbGrid->height());
    // A hidden grid gets no resize event: share the new width out now.
    DbGrid->stretchColumns();
    // The title keeps its vertical position and height.
    TitreRapport->setGeometry(g.titleLeft, TitreRapport->y(), g.titleWidth, TitreRapport->height());
}

void TMainReportForm::DbGridPaintColumnCell(QObject*, grid::CellPaint& Cell)
{
    // The grid looks like the printed page: no highlight on screen.
    Cell.background = Qt::white;
    Cell.text = Qt::black;
}

} // namespace layout
