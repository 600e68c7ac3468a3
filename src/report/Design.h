#pragma once
#include "report/ReportColumn.h"
#include "report/ReportSettings.h"

#include <QString>
#include <QVector>

namespace report {

// A report's design: everything needed to print it again from the same rows.
struct Design {
    ReportSettings settings;
    QVector<ReportColumn> columns;
};

// Where the layout window exports the design: "D:\Temp\Report" on Windows,
// "/tmp/Report" elsewhere (the extensions are added).
QString designBasePath();

// Writes the design as two text files beside each other, replacing any:
//  - basePath + ".tbr": the complete design, UTF-8 JSON:
//      { "format": "tabulon-report", "version": 1,
//        "settings": { "page": {...}, "bands": { "pageHeader": {...}, ... },
//                      "options": {...}, "groupExpression": "...", ... },
//        "columns": [ { "title", "width", "alignment", "dataFont",
//                       "titleFont", "total", "totalMask", "fieldName",
//                       "field", "format": {...}, "visible" }, ... ] }
//    fonts as QFont::toString(), colours as "#rrggbb";
//  - basePath + ".txt": a short description for people (title, page,
//    grouping, one line per column).
// A file that cannot be written raises common::Error
// "Impossible d'écrire le fichier <path>"; a file is replaced only once its
// new text is complete.
void saveDesign(const ReportSettings& settings, const QVector<ReportColumn>& columns,
                const QString& basePath);

// Reads a ".tbr" design back. Raises common::Error when the file cannot be
// read, is not a design, or comes from a newer version.
Design loadDesign(const QString& path);
// The same from the file's bytes; `path` only names the file in messages.
Design parseDesign(const QByteArray& bytes, const QString& path);

} // namespace report
