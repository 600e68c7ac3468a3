#pragma once
#include "report/ReportColumn.h"
#include "report/ReportSettings.h"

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
class ReportEngine;
}

namespace layout {

class DatasetRowSource;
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
    // Writes the report as it would print now to the PDF file `path`, whole
    // or not at all (see report::ReportEngine::exportPdf).
    void ExportPdf(const QString& path);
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
    report::ReportEngine& newEngine();

    grid::DataGrid* m_grid;
    db::Dataset* m_dataset;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<DatasetRowSource> m_rows;
    std::unique_ptr<report::ReportEngine> m_engine;
};

// Copies the layout window's state into its GridPrint before a preview, a
// print or an export: printed columns, margins and orientation, lines, row
// height, title, totals bands, record count, page-header caption and
// preview size.
void copyLayoutToGridPrint(TMainReportForm& form);

} // namespace layout
