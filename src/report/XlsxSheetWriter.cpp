// The Excel workbook writer, over libxlsxwriter. The library writes a file
// by name: the workbook goes to a temporary file, then to the device.
#include "report/SheetWriter.h"

#include "common/Errors.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLocale>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include <xlsxwriter.h>

namespace report {

namespace {

// Checked in writeRow before each row is written, so the rows used run from index 0 to 1048575.
constexpr int kMaxRows = 1048576;     // rows of an Excel sheet
// Counted in UTF-16 units, as QString::size() counts them; writeText throws above it instead of
// letting the cell be cut.
constexpr int kMaxText = 32767;       // characters of an Excel cell
constexpr int kMaxSheetName = 31;

// Excel's day numbers: 1 is 1 January 1900, and the calendar holds a
// 29 February 1900 that never was, so later days count one more.
double excelDay(const QDate& date)
{
    // Before 1 March 1900 the count starts from 31 December 1899, so 1 January 1900 gives 1 and 28
    // February 1900 gives 59. From then on it starts from 30 December 1899, so 1 March 1900 gives
    // 61 and 60 is left to the 29 February Excel counts.
    if (date < QDate(1900, 3, 1))
        return double(QDate(1899, 12, 31).daysTo(date));
    return double(QDate(1899, 12, 30).daysTo(date));
}

double dayFraction(const QTime& time)
{
    // An invalid time counts as midnight, so a date with no time lands on its whole day number;
    // 12:00 gives 0.5 and 18:00 gives 0.75.
    return time.isValid() ? time.msecsSinceStartOfDay() / 86'400'000.0 : 0.0;
}

// Characters that may not appear in a sheet name and control characters become spaces. Runs of
// space are then collapsed and the name is cut to 31 characters. Apostrophes are stripped from
// both ends, and the spaces left behind are trimmed. For example, "'Ventes: Nord'" becomes "Ventes
// Nord", then "Ventes Nord". A name left empty becomes "Rapport".
QString cleanSheetName(const QString& name)
{
    QString clean = name;
    for (QChar& c : clean)
        if (QStringLiteral("[]:*?/\\").contains(c) || c.category() == QChar::Other_Control)
            c = u' ';
    clean = clean.simplified().left(kMaxSheetName);
    while (clean.startsWith(u'\''))
        clean.remove(0, 1);
    while (clean.endsWith(u'\''))
        clean.chop(1);
    clean = clean.trimmed();
    return clean.isEmpty() ? QStringLiteral("Rapport") : clean;
}

// Calls must come in this order: column widths and frozen rows, then rows top to bottom, then one
// finish(). With constant_memory the library cannot go back to a row once it has been written.
class XlsxSheetWriter final : public SheetWriter {
public:
    // The library assembles the workbook into m_temp. QTemporaryFile removes that file when the
    // writer is destroyed, after finish() has copied it to `out`.
    XlsxSheetWriter(QIODevice& out, const QString& sheetName)
        : m_out(out), m_temp(QDir::tempPath() + QStringLiteral("/tabulon-XXXXXX.xlsx"))
    {
        if (!m_temp.open())
            throw common::Error(QStringLiteral("Impossible de créer le fichier temporaire du classeur dans %1 : "
                                               "libérez de la place sur ce disque puis recommencez.")
                                    .arg(QDir::toNativeSeparators(QDir::tempPath())));
        m_temp.close();   // the library opens it by name
        lxw_workbook_options options = {};
        // Each row goes to disk when the next begins: memory stays flat
        // whatever the number of rows, which must come in order.
        options.constant_memory = LXW_TRUE;
        // Zip64 lets the archive pass the 4 GB limit of plain zip for very large reports.
        options.use_zip64 = LXW_TRUE;
        m_book = workbook_new_opt(QFile::encodeName(m_temp.fileName()).constData(), &options);
        if (!m_book)
            throw common::Error(QStringLiteral("Le classeur Excel n'a pas pu être préparé : "
                                               "libérez de la place sur le disque puis recommencez."));
        // A name the library refuses falls back to "Rapport".
        m_sheet = workbook_add_worksheet(m_book, cleanSheetName(sheetName).toUtf8().constData());
        if (!m_sheet)
            m_sheet = workbook_add_worksheet(m_book, "Rapport");
    }

    ~XlsxSheetWriter() override
    {
        if (m_book)
            lxw_workbook_free(m_book);   // stopped or failed: no file is assembled
    }

    void setColumnWidths(const QVector<int>& pixels) override
    {
        // Columns narrower than 48 pixels are widened to 48.
        for (int i = 0; i < pixels.size(); ++i)
            worksheet_set_column_pixels(m_sheet, lxw_col_t(i), lxw_col_t(i), uint32_t(std::max(48, pixels[i])),
                                        nullptr);
    }

    void freezeRows(int rows) override
    {
        // Rows 0 to rows-1 stay in place while scrolling; no column is frozen.
        if (rows > 0)
            worksheet_freeze_panes(m_sheet, lxw_row_t(rows), 0);
    }

    void writeRow(const QVector<SheetCell>& cells, bool bold) override
    {
        if (m_row >= kMaxRows)
            throw common::Error(QStringLiteral("Le rapport dépasse les %1 lignes qu'une feuille Excel peut tenir : "
                                               "exportez-le en CSV, ou précisez la clause Where de l'état.")
                                    .arg(QLocale(QLocale::French).toString(kMaxRows)));
        const auto row = lxw_row_t(m_row);
        for (int i = 0; i < cells.size(); ++i) {
            const SheetCell& cell = cells[i];
            const auto col = lxw_col_t(i);
            switch (cell.kind) {
            case SheetCell::Kind::Empty:
                break;
            case SheetCell::Kind::Text:
                writeText(row, col, cell.text, bold);
                break;
            case SheetCell::Kind::Number:
                // NaN and infinities have no Excel number, so they are written as the text
                // QString::number gives them.
                if (std::isfinite(cell.number))
                    worksheet_write_number(m_sheet, row, col, cell.number, format(cell.numberFormat, bold));
                else
                    writeText(row, col, QString::number(cell.number), bold);
                break;
            case SheetCell::Kind::Date:
            case SheetCell::Kind::DateTime:
                // A date outside the years 1900 to 9999 has no Excel day number, so the cell's
                // preformatted text is written instead.
                if (!cell.date.isValid() || cell.date.year() < 1900 || cell.date.year() > 9999) {
                    writeText(row, col, cell.text, bold);   // outside Excel's calendar
                    break;
                }
                // The day number plus the fraction of the day, so 1 March 1900 at 06:00 is 61.25.
                worksheet_write_number(m_sheet, row, col, excelDay(cell.date) + dayFraction(cell.time),
                                       format(cell.numberFormat, bold));
                break;
            case SheetCell::Kind::Time:
                worksheet_write_number(m_sheet, row, col, dayFraction(cell.time), format(cell.numberFormat, bold));
                break;
            }
        }
        // Each call takes one row, even when all its cells are empty, which leaves a blank line.
        ++m_row;
    }

    // m_book is cleared first so the destructor does not free it again. workbook_close both writes
    // and frees the workbook. The assembled temporary file is then copied to `out` in 1 MiB
    // chunks, and false is returned on any failed close, open, short write or read error.
    bool finish() override
    {
        lxw_workbook* book = std::exchange(m_book, nullptr);
        if (workbook_close(book) != LXW_NO_ERROR)
            return false;
        QFile in(m_temp.fileName());
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QByteArray chunk;
        while (!(chunk = in.read(1 << 20)).isEmpty())
            if (m_out.write(chunk) != chunk.size())
                return false;
        // read() also returns an empty chunk on a read error, so the loop's end alone does not
        // show the whole file was copied.
        return in.error() == QFileDevice::NoError;
    }

private:
    void writeText(lxw_row_t row, lxw_col_t col, const QString& text, bool bold)
    {
        // An empty text leaves the cell blank.
        if (text.isEmpty())
            return;
        // The row is reported 1-based, as Excel numbers it.
        if (text.size() > kMaxText)
            throw common::Error(QStringLiteral("Une cellule de la ligne %1 de la feuille compte %2 caractères, "
                                               "plus que les %3 qu'une cellule Excel peut tenir : exportez "
                                               "le rapport en CSV.")
                                    .arg(row + 1)
                                    .arg(QLocale(QLocale::French).toString(text.size()),
                                         QLocale(QLocale::French).toString(kMaxText)));
        worksheet_write_string(m_sheet, row, col, text.toUtf8().constData(), format({}, bold));
    }

    // The workbook's format for a number format code and boldness, made once.
    lxw_format* format(const QString& numberFormat, bool bold)
    {
        // Null means the library's default format, so plain cells add nothing to the workbook.
        if (numberFormat.isEmpty() && !bold)
            return nullptr;
        // Each distinct (code, bold) pair adds one format to the workbook; later cells with the
        // same pair reuse it.
        auto& slot = m_formats[{numberFormat, bold}];
        if (!slot) {
            slot = workbook_add_format(m_book);
            if (bold)
                format_set_bold(slot);
            if (!numberFormat.isEmpty())
                format_set_num_format(slot, numberFormat.toUtf8().constData());
        }
        return slot;
    }

    QIODevice& m_out;
    QTemporaryFile m_temp;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    // The index of the next row to write, 0-based.
    int m_row = 0;
    std::map<std::pair<QString, bool>, lxw_format*> m_formats;
};

} // namespace

std::unique_ptr<SheetWriter> makeXlsxWriter(QIODevice& out, const QString& sheetName)
{
    return std::make_unique<XlsxSheetWriter>(out, sheetName);
}

} // namespace report
