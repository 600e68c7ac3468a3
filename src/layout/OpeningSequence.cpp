// The opening sequence shared by the main window's modify, preview and print
// buttons and by the command line's PDF and spreadsheet exports.
#include "layout/OpeningSequence.h"

#include "common/Dialogs.h"
#include "data/DataReport.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Table.h"
#include "layout/GridReport.h"
#include "layout/LayoutGlobals.h"
#include "layout/MainReport.h"

#include <QToolButton>
#include <memory>

namespace layout {

void openReport(data::TDataRep& dataRep, OpenMode mode, QWidget* parent, const QString& path,
                const report::ReportEngine::Progress& progress)
{
    db::Table& catalogue = *dataRep.ReportSystem;
    if (!catalogue.isActive() || catalogue.eof())
        return;

    const auto form = std::make_unique<TMainReportForm>(dataRep, parent);
    // Previewing, printing and PDF export never show the window's grid: its
    // query keeps only its first rows (for its fields), and the report reads
    // the rows from the database as it needs them: printing holds none, the
    // preview keeps those it has read, packed, to turn its pages.
    const bool stream = mode != OpenMode::Modify;
    form->Query->setFetchAll(false);
    form->GridPrint->streamRows = stream;
    form->TableReport->setSql(
        {QStringLiteral("Select * from ParaReportSystem where ID=")
         + QString::number(catalogue.fieldByName(QStringLiteral("ID"))->asInteger())});
    CurrentReportName = catalogue.fieldByName(QStringLiteral("Nom"))->asString();
    form->LoadRapport();
    form->LoadColonnes();
    switch (mode) {
    case OpenMode::Modify:
        common::dialogs().execModal(*form);
        break;
    case OpenMode::Preview:
        form->BtnPreviewClick(form->BtnPreview);
        break;
    case OpenMode::Print:
        form->BtnPreviewClick(form->btnPrint);
        break;
    case OpenMode::Pdf:
        // What the preview shows, written to a file instead of a window.
        copyLayoutToGridPrint(*form);
        form->GridPrint->ExportPdf(path, progress);
        break;
    case OpenMode::Xlsx:
    case OpenMode::Csv:
        copyLayoutToGridPrint(*form);
        form->GridPrint->ExportSpreadsheet(
            path, mode == OpenMode::Xlsx ? report::SheetFormat::Xlsx : report::SheetFormat::Csv, progress);
        break;
    }
}

} // namespace layout
