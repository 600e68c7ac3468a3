// Preview and print of the layout window: the window's state is copied into
// its grid-to-report component, which then previews or prints the grid.
#include "layout/MainReport.h"
#include "layout/GridReport.h"

#include "common/AppCode.h"
#include "common/Dialogs.h"
#include "common/Rounding.h"
#include "common/Screen.h"
#include "db/Query.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"
#include "page/PageValues.h"
#include "page/PageWidget.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolButton>

namespace layout {

namespace {

report::BandVisibility shownIf(bool on)
{
    return on ? report::BandVisibility::Shown : report::BandVisibility::Hidden;
}

// Index of the printer the dialog chose among the system's printers; -1 when
// it is none of them (a PDF file, say).
int printerIndexOf(const QPrinter& printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat)
        return -1;
    return int(QPrinterInfo::availablePrinterNames().indexOf(printer.printerName()));
}

} // namespace

void copyLayoutToGridPrint(TMainReportForm& form)
{
    GridReport& gridPrint = *form.GridPrint;
    report::ReportSettings& s = gridPrint.settings;

    // Printed columns: those visible in the grid. Totals bands only when a
    // printed column has a total.
    bool hasTotals = false;
    for (int i = 0; i < form.DbGrid->columnCount(); ++i) {
        grid::GridColumn* column = form.DbGrid->column(i);
        column->report().visible = column->isVisible();
        if (column->report().visible && column->report().totalType != grid::TotalType::None)
            hasTotals = true;
    }

    // Margins (mm) and orientation of the layout page; the bottom margin
    // stays the component's 15 mm.
    const page::PageValues& v = form.Report->values();
    s.page.marginLeft = v.leftMargin();
    s.page.marginRight = v.rightMargin();
    s.page.marginTop = v.topMargin();
    s.page.orientation = v.orientation() == page::Orientation::Portrait
                             ? report::Orientation::Portrait
                             : report::Orientation::Landscape;

    s.colLines = form.Quadrillage->isChecked();
    s.rowLines = form.Quadrillage->isChecked();
    s.rowHeight = form.LignVariable->isChecked() ? report::RowHeightMode::Variable
                                                  : report::RowHeightMode::Fixed;

    s.title = form.TitreRapport->text();
    s.bands.pageTitle.visible = shownIf(!s.title.isEmpty());

    // The count is of the rows the report prints: a window opened to modify
    // fetches its rows as they are needed, so the rest is fetched first.
    // A report that streams its rows counts them in one reading that keeps
    // none.
    db::Query& query = *form.Query;
    qint64 rows = 0;
    bool cut = false;
    if (query.isActive() && gridPrint.streamRows) {
        rows = gridPrint.countStreamedRows(&cut);
    } else if (query.isActive()) {
        query.fetchRemaining();
        cut = query.rowsLeftOut();
        rows = query.recordCount();
    }
    QString count = QStringLiteral("Nb : ") + QString::number(rows);
    if (cut)
        count += QStringLiteral(" (limité aux %1 premières lignes)").arg(form.ReportRowLimit);
    // Where no count is printed (one group per page with totals, or no
    // title band), the report ends with a line saying the list was cut.
    const bool countPrinted = form.VisualisationNB && !s.title.isEmpty()
                              && !(hasTotals && s.options.groupForceNewPage);
    s.rowsLeftOutNote =
        cut ? QStringLiteral("Liste limitée aux %1 premières lignes").arg(form.ReportRowLimit) : QString();
    s.closingNote = countPrinted ? QString() : s.rowsLeftOutNote;
    s.preview.status = cut ? QStringLiteral("Liste limitée aux %1 premières lignes : d'autres lignes "
                                            "existent. Précisez la clause Where de l'état pour imprimer "
                                            "les autres.")
                                 .arg(form.ReportRowLimit)
                           : QString();
    if (hasTotals && s.options.groupForceNewPage) {
        // One group per page: the title band shows the group, its right
        // caption is left as it was.
        s.bands.gridTotals.visible = report::BandVisibility::Hidden;
        s.bands.groupTotals.visible = report::BandVisibility::Shown;
    } else if (hasTotals) {
        s.bands.gridTotals.visible = report::BandVisibility::Shown;
        if (form.VisualisationNB)
            s.bands.pageTitle.right = {count, report::SystemData::None};
        s.bands.groupTotals.visible = report::BandVisibility::Shown;
    } else {
        if (form.VisualisationNB)
            s.bands.pageTitle.right = {count, report::SystemData::None};
        s.bands.gridTotals.visible = report::BandVisibility::Hidden;
        s.bands.groupTotals.visible = report::BandVisibility::Hidden;
    }

    s.bands.pageHeader.left = {common::ApplicationCode() + QStringLiteral(" : "),
                               report::SystemData::PageNumber};

    s.preview.formHeight = common::checkedSub(common::screenHeight(), 5);
    s.preview.formWidth = 900;
}

void TMainReportForm::BtnPreviewClick(QObject* Sender)
{
    const bool print = Sender == btnPrint;
    if (print) {
        // Cancelled: nothing changes, not even the columns' report visibility.
        QPrinter& printer = GridPrint->printer();
        if (!common::dialogs().choosePrinter(printer))
            return;
        GridPrint->printerIndex = printerIndexOf(printer);
    }
    copyLayoutToGridPrint(*this);
    if (print)
        GridPrint->Print(this);
    else
        GridPrint->Preview(this);
}

void TMainReportForm::CreateGridPrint()
{
    GridPrint = std::make_shared<GridReport>(DbGrid, Query);
}

} // namespace layout
