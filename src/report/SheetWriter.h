#pragma once
#include <QDate>
#include <QString>
#include <QTime>
#include <QVector>
#include <memory>

class QIODevice;

namespace common {
struct FormatSettings;
}

namespace report {

// One cell of a spreadsheet row.
struct SheetCell {
    enum class Kind { Empty, Text, Number, Date, DateTime, Time };
    Kind kind = Kind::Empty;
    QString text;         // Text; also what a date outside the sheet's calendar shows
    double number = 0.0;  // Number
    QDate date;           // Date, DateTime
    QTime time;           // DateTime, Time
    // Number format code of a Number ("#,##0.00"); empty for the general one.
    QString numberFormat;

    static SheetCell ofText(const QString& text);
    static SheetCell ofNumber(double number, const QString& numberFormat = {});
};

// Writes one sheet, row after row, to a device in a spreadsheet file format.
// Rows are written as they come and not kept. A row too many or a cell too
// long for the format raises a common::Error in French.
class SheetWriter {
public:
    virtual ~SheetWriter();

    // Before the first row: widths of the columns in screen pixels, and the
    // rows kept in view when the sheet scrolls (those above `rows`).
    virtual void setColumnWidths(const QVector<int>& pixels) = 0;
    virtual void freezeRows(int rows) = 0;
    virtual void writeRow(const QVector<SheetCell>& cells, bool bold) = 0;
    // Completes the file on the device; false when the device or the disk
    // refused it. Nothing may be written after.
    virtual bool finish() = 0;
};

// An Excel workbook (.xlsx) of one sheet named `sheetName` (cut and cleaned
// to what Excel accepts; "Rapport" when nothing is left).
std::unique_ptr<SheetWriter> makeXlsxWriter(QIODevice& out, const QString& sheetName);
// Text for French spreadsheets: UTF-8 with a byte order mark, ";" between
// cells, decimal comma, dates as dd/MM/yyyy, CR LF between rows. A text
// holding ";", a quote or a line break is quoted; one that a spreadsheet
// would read as a formula ("=", "+", "-", "@" first) gets a leading "'".
std::unique_ptr<SheetWriter> makeCsvWriter(QIODevice& out);

// Spreadsheet number format codes.
// The code of a number picture ("### ##0.00" gives "###,##0.00": the gap
// between groups of three becomes the sheet's thousands separator, other
// literals are quoted); empty for a picture with no "#" or "0".
QString sheetNumberFormat(const QString& picture);
// The code of the locale's currency format ("#,##0.00\" €\"").
QString sheetCurrencyFormat(const common::FormatSettings& fs);
// The code of the locale's short date ("dd/mm/yyyy"), with the time after it.
QString sheetDateFormat(const common::FormatSettings& fs, bool withTime);

} // namespace report
