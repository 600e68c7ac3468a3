#pragma once
#include <QString>

class QWidget;

namespace data {
class TDataRep;
}
namespace db {
class Dataset;
}

namespace layout {

class GridReport;

// What the opening sequence does with the definition once it is loaded.
enum class OpenMode {
    Modify,   // shows the layout window modally
    Preview,  // previews the report; the window is never shown
    Print,    // prints it after the print dialog; the window is never shown
    Pdf,      // writes the report to a PDF file; the window is never shown
};

// The opening sequence run on the catalogue's current definition: builds a
// layout window, restricts its definition dataset to that definition's ID,
// loads it (LoadRapport, LoadColonnes) and then acts as `mode` says. The
// window is released when the sequence ends, also on failure. Nothing
// happens when the catalogue is closed or at end of data. `pdfPath` is the
// file the Pdf mode writes; the other modes ignore it. Errors are thrown to
// the caller.
void openReport(data::TDataRep& dataRep, OpenMode mode, QWidget* parent = nullptr,
                const QString& pdfPath = {});

// Writes the report `gridPrint` holds now (its settings and printed columns)
// over the rows of `rows` to the PDF file `path`, whole or not at all: the
// pages go to a temporary file beside it, which replaces `path` only once
// complete. An unwritable file or a report fault raises a common::Error in
// French and leaves `path` as it was.
void writeReportPdf(const GridReport& gridPrint, db::Dataset* rows, const QString& path);

} // namespace layout
