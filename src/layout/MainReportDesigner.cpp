#include "layout/MainReport.h"
#include "layout/LayoutGlobals.h"
#include "layout/PageGeometry.h"

#include "common/Dialogs.h"
#include "common/Rounding.h"
#include "grid/ColumnChooser.h"
#include "grid/DataGrid.h"
#include "page/MarginMarker.h"
#include "page/PageValues.h"
#include "page/PageWidget.h"

#include <QCheckBox>
#include <QFont>
#include <QFontDialog>
#include <QToolButton>

namespace layout {

namespace {

// Most rows the column chooser shows without scrolling.
constexpr int ChooserRows = 35;

// The font the font dialog shows, and gives back when confirmed unchanged,
// for `font`.
QFont fontDialogShows(const QFont& font)
{
    QFontDialog dialog;
    dialog.setCurrentFont(font);
    return dialog.currentFont();
}

} // namespace

// A drag runs from the press on a marker to the release. The marker follows
// the pointer (its centre under it) while the limits allow; the page values
// change only at the release.

void TMainReportForm::LeftMarginMouseDown(QObject* Sender, Qt::MouseButtons, int X, int Y)
{
    page::MarginMarker* marker = markerOf(Sender);
    if (!marker)
        return;
    // The marker jumps to centre under the pointer; no limit is tested here.
    if (marker == TopMargin) {
        FdragOfs = common::half(marker->height());
        marker->move(marker->x(), common::checkedSub(common::checkedAdd(marker->y(), Y), FdragOfs));
    } else {
        FdragOfs = common::half(marker->width());
        marker->move(common::checkedSub(common::checkedAdd(marker->x(), X), FdragOfs), marker->y());
    }
    FDragging = true;
}

void TMainReportForm::LeftMarginMouseMove(QObject* Sender, Qt::MouseButtons, int X, int Y)
{
    if (!FDragging)
        return;
    page::MarginMarker* marker = markerOf(Sender);
    if (!marker)
        return;
    const bool top = marker == TopMargin;
    // Pointer position on the page: px, then mm without rounding.
    const int p = top ? common::checkedAdd(marker->y(), Y) : common::checkedAdd(marker->x(), X);
    const double mm = p / PixelsPerMillimetre;
    const MarkerKind kind = top ? MarkerKind::Top
                                : (marker == LeftMargin ? MarkerKind::Left : MarkerKind::Right);
    if (!markerMayMove(kind, mm, Report->values(), MinimumMargin, MinimumPrintableWidth))
        return;  // stays at its last accepted position
    if (top)
        marker->move(marker->x(), common::checkedSub(p, FdragOfs));
    else
        marker->move(common::checkedSub(p, FdragOfs), marker->y());
}

void TMainReportForm::LeftMarginMouseUp(QObject* Sender, Qt::MouseButtons, int, int)
{
    page::MarginMarker* marker = markerOf(Sender);
    if (!marker)
        return;
    FDragging = false;
    // The marker's centre becomes the margin, unrounded, in mm.
    if (marker == TopMargin) {
        const int c = common::checkedAdd(marker->y(), FdragOfs);
        Report->setValue(page::PageValues::TopMargin, c / PixelsPerMillimetre);
    } else {
        const int c = common::checkedAdd(marker->x(), FdragOfs);
        if (marker == LeftMargin)
            Report->setValue(page::PageValues::LeftMargin, c / PixelsPerMillimetre);
        else
            Report->setValue(page::PageValues::RightMargin,
                             Report->value(page::PageValues::Width) - c / PixelsPerMillimetre);
    }
    // The markers stay where they were dropped; only the grid and title move.
    PlaceGridOnPage();
    FChange = true;
}

void TMainReportForm::GrilleBorderExecute(QObject* Sender)
{
    const bool lines = Quadrillage->isChecked();
    DbGrid->setOption(grid::GridOption::ColumnLines, lines);
    DbGrid->setOption(grid::GridOption::RowLines, lines);
    DbGrid->setBorder(lines ? grid::GridBorder::Single : grid::GridBorder::None);
    // Applying a loaded definition calls this with no sender: no change then.
    if (Sender == Quadrillage)
        FChange = true;
}

void TMainReportForm::PortClick(QObject* Sender)
{
    Report->setOrientation(Sender == Port ? page::Orientation::Portrait
                                          : page::Orientation::Landscape);
    PlaceMarginMarkers();
    PlaceGridOnPage();
    FChange = true;
}

void TMainReportForm::ColonnesClick(QObject*)
{
    const int n = DbGrid->columnCount();
    ColonneDialog->setDefaultCount(n < ChooserRows ? n : ChooserRows);
    // The chooser applies every change to the grid at once; its result is
    // of no interest.
    common::dialogs().execModal(*ColonneDialog);
    FChange = true;
}

void TMainReportForm::ChangeFonteClick(QObject*)
{
    const QFont current = DbGrid->dataFont();
    QFont font = current;
    if (common::dialogs().chooseFont(font)) {
        // The font dialog shows a family it does not list (Arial where only
        // its look-alike is installed) as another one of its own. What the
        // user left as the dialog showed it stays as it was stored.
        const QFont shown = fontDialogShows(current);
        if (font == shown)
            font = current;
        else if (font.family() == shown.family())
            font.setFamily(current.family());
        DbGrid->setDataFont(font);
        QFont title = font;
        title.setBold(true);
        title.setItalic(false);
        title.setUnderline(false);
        title.setStrikeOut(false);
        DbGrid->setTitleFont(title);
    }
    // Marked changed even when the dialog was cancelled.
    FChange = true;
}

void TMainReportForm::DbGridColumnMoving(QObject*, int, int, bool&)
{
    // The move goes ahead as the grid proposes it.
    FChange = true;
}

void TMainReportForm::BtnFermerClick(QObject*)
{
    close();
}

} // namespace layout
