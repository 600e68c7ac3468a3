#pragma once
#include "report/ReportColumn.h"
#include "report/ReportEngine.h"
#include "report/ReportSettings.h"
#include "report/SpreadsheetExport.h"

#include <QString>
#include <QVector>
#include <memory>

class QPrinter;
class QWidget;

namespace db {
class Dataset;
}
namespace grid {
class DataGrid;
}
namespace report {
class RowSource;
}

namespace layout {

class TMainReportForm;

// The grid-to-report component of the layout window: it turns a grid's
// printed columns and the dataset behind the grid into a report of our
// report engine, then previews it, prints it or exports its design.
//
// The owner writes `settings` and `printerIndex` before each run; they stay
// as written from one run to the next. The defaults are the house layout of
// a printed grid: A4 portrait, bottom margin 15 mm, "XX : <page>" and
// "Le : <date>" in the page header, bold title band with a line along its
// top, silver lines 1 px wide, no page footer, no group footer, every column
// scaled so that together they fill the printable width.
//
// A printed column is a grid column whose report visibility is set, in grid
// order, with its title, width (screen px, scaled to the page), alignment,
// the grid's data and title fonts, its total and mask, and the display
// format of the dataset field it shows. A column naming a field the dataset
// does not have (a dictionary entry of a dropped column) prints nothing and
// is left out, as the grid shows it empty.
class GridReport {
public:
    // Neither is owned; both must outlive the component's runs.
    GridReport(grid::DataGrid* grid, db::Dataset* dataset);
    ~GridReport();
    GridReport(const GridReport&) = delete;
    GridReport& operator=(const GridReport&) = delete;

    report::ReportSettings settings;
    // Index of the chosen printer among the system's printers; -1 for the
    // printer the print dialog set up without a list entry (a file, say).
    int printerIndex = -1;
    // On (a report run without showing the window): Print() and ExportPdf()
    // read the rows straight from the dataset's statement as they print
    // them, holding none, and Preview() keeps the rows it has read packed,
    // reading more as pages are asked for. Off: the rows the dataset holds,
    // as the grid shows them.
    bool streamRows = false;

    // The printer Print() prints on; the print dialog sets it up.
    QPrinter& printer();

    // Columns as they print now (report visibility of each grid column).
    QVector<report::ReportColumn> reportColumns() const;

    // Shows the report in the preview window, modally, and returns when the
    // user closes it. Report faults (an unknown field in the group
    // expression...) raise before any window opens.
    void Preview(QWidget* parent = nullptr);
    // Prints on printer(), in grey scale, with progress, as the print dialog
    // set it up (printer, page range, copies); the job is named after the
    // title. A printer that is gone or stopped, or a page range past the
    // report's end, raises a French common::Error and sends nothing.
    void Print(QWidget* parent = nullptr);
    // Writes the report as the preview would show it to the PDF file `path`,
    // whole or not at all: the pages go to a temporary file beside it, which
    // replaces `path` only once complete. Returns false, leaving `path` as it
    // was, when `progress` stopped it. An unwritable file or a report fault
    // raises a common::Error in French and leaves `path` as it was.
    bool ExportPdf(const QString& path, const report::ReportEngine::Progress& progress = {});
    // Writes the report's rows, group headers and totals to the spreadsheet
    // file `path` (see report::exportSpreadsheet), under the same terms as
    // ExportPdf().
    bool ExportSpreadsheet(const QString& path, report::SheetFormat format,
                           const report::ReportEngine::Progress& progress = {});

    // Number of rows the report prints, with streamRows: the dataset's
    // statement is read once to count them, keeping none; `leftOut` tells
    // whether its cap left rows out. The next Print or ExportPdf reuses the
    // count for its progress.
    qint64 countStreamedRows(bool* leftOut);

    // Writes the design of the report as it would print now to
    // basePath + ".tbr" and ".txt", replacing them.
    void SaveReport(const QString& basePath) const;

    // The engine of the last Preview or Print, kept until the next run (its
    // pages can be looked at afterwards); null before the first run.
    report::ReportEngine* lastEngine() const { return m_engine.get(); }

    // Where the layout window exports the design: the fixed path, unless a
    // test has set another base path (empty: the fixed one again).
    static QString designBasePath();
    static void setDesignBasePath(const QString& basePath);

private:
    // `keep`: the rows read are kept for the preview's page turning.
    report::ReportEngine& newEngine(bool stream, bool keep);

    grid::DataGrid* m_grid;
    db::Dataset* m_dataset;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<report::RowSource> m_rows;
    bool m_rowsCounted = false;   // m_rows is a streaming source that knows its count
    qint64 m_streamedCount = -1;  // what countStreamedRows() found
    std::unique_ptr<report::ReportEngine> m_engine;
};

// Copies the layout window's state into its GridPrint before a preview, a
// print or an export: printed columns, margins and orientation, lines, row
// height, title, totals bands, record count, page-header caption and
// preview size.
void copyLayoutToGridPrint(TMainReportForm& form);

} // namespace layout
