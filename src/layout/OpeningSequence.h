#pragma once
#include "report/ReportEngine.h"

#include <QString>

class QWidget;

namespace data {
class TDataRep;
}

namespace layout {

// What the opening sequence does with the definition once it is loaded.
enum class OpenMode {
    Modify,   // shows the layout window modally
    Preview,  // previews the report; the window is never shown
    Print,    // prints it after the print dialog; the window is never shown
    Pdf,      // writes the report to a PDF file; the window is never shown
    Xlsx,     // writes its rows and totals to an Excel workbook; never shown
    Csv,      // the same as CSV text for French spreadsheets; never shown
};

// The opening sequence run on the catalogue's current definition: builds a
// layout window, restricts its definition dataset to that definition's ID,
// loads it (LoadRapport, LoadColonnes) and then acts as `mode` says. The
// window is released when the sequence ends, also on failure. Nothing
// happens when the catalogue is closed or at end of data. `path` is the
// file the Pdf, Xlsx and Csv modes write; the other modes ignore it. Errors
// are thrown to the caller. Print and the file modes read the rows from the
// database as they write them, holding none, and Preview keeps them packed;
// `progress` follows a file mode's pages and rows and stops it by returning
// false (nothing is written then).
void openReport(data::TDataRep& dataRep, OpenMode mode, QWidget* parent = nullptr,
                const QString& path = {}, const report::ReportEngine::Progress& progress = {});

} // namespace layout
