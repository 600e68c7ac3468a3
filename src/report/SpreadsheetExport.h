#pragma once
#include "report/ReportEngine.h"

#include <QString>

class QWidget;

namespace report {

enum class SheetFormat {
    Xlsx,  // an Excel workbook
    Csv,   // text for French spreadsheets (see makeCsvWriter)
};

// Csv for a name ending in ".csv" (any letter case), Xlsx otherwise.
SheetFormat sheetFormatFor(const QString& path);

// Writes the report to the spreadsheet file `path` as one sheet: the title
// (and the count the title band prints) and the date above the table, the
// printed columns' titles, then the rows, group headers, group totals and
// grand totals as the printed report holds them, walked by the same engine.
// Numbers are numeric cells whose format is the column's number picture (or
// the currency format), dates are date cells, other values the report's
// text (a boolean "X" or nothing). Group headers and totals are rows of
// their own in bold; totals hold the values the report prints, not
// formulas. A report whose row limit left rows out ends with a line that
// says so. Rows are read and written as they come, none kept.
//
// The file is written whole or not at all, as exportPdf(). Progress is given
// (0, rows written, rows in all or -1). Returns false when progress stopped
// it; report faults, an unwritable file, the open database as target or a
// sheet too large raise a French common::Error, and leave `path` as it was.
bool exportSpreadsheet(ReportEngine& engine, const QString& path, SheetFormat format,
                       const ReportEngine::Progress& progress = {});

// The same with a progress dialog that can stop it.
bool exportSpreadsheetWithProgress(ReportEngine& engine, const QString& path, SheetFormat format,
                                   QWidget* parent = nullptr);

} // namespace report
