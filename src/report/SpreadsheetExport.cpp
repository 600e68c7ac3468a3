/*
 * Exports a report to a spreadsheet by letting the report engine walk it with a visitor that turns
 * each callback into sheet rows. exportSpreadsheet prepares the engine, opens the output file,
 * picks a CSV or XLSX writer, walks the report through SheetBuilder, adds the rows-left-out note,
 * reports progress a last time, finishes the writer and commits the file. SheetBuilder::begin must
 * come first: it fixes the row width and the per-column number formats that row() and totals()
 * index into. Progress is asked every kProgressRows data rows and once at the end; a false answer
 * makes the export return false without committing the file.
 */
#include "report/SpreadsheetExport.h"

#include "common/FormatSettings.h"
#include "common/NumberPicture.h"
#include "report/OutputFile.h"
#include "report/PreviewWindow.h"
#include "report/ReportColumn.h"
#include "report/ReportVisitor.h"
#include "report/SheetWriter.h"
#include "report/VariantKinds.h"

#include <QDateTime>

namespace report {

namespace {

// Rows written between two progress reports.
constexpr qint64 kProgressRows = 1000;

// Turns the walked report into sheet rows.
class SheetBuilder final : public ReportVisitor {
public:
    SheetBuilder(SheetWriter& out, const ReportEngine::Progress& progress)
        : m_out(out), m_progress(progress), m_fs(common::formatSettings()),
          m_dateFormat(sheetDateFormat(m_fs, false)), m_dateTimeFormat(sheetDateFormat(m_fs, true))
    {
    }

    void begin(const ReportHead& head) override
    {
        m_total = head.rowCount;
        m_columns = head.columns;
        // At least one cell wide, so line() and the title row always have a cell 0 to write into,
        // even for a report without columns.
        m_width = std::max<int>(1, int(m_columns.size()));
        QVector<int> widths;
        for (const ReportColumn* c : m_columns) {
            widths << c->width;
            const ValueFormat& f = c->format;
            // One format code per column for its cells: the locale's currency code for a currency
            // column, else the code of its picture, which is empty for a picture without "#" or
            // "0".
            m_formats << (f.currency ? sheetCurrencyFormat(m_fs) : sheetNumberFormat(f.picture));
            m_totalFormats << sheetNumberFormat(c->totalMask);
        }
        m_out.setColumnWidths(widths);

        int lines = 0;
        if (!head.title.isEmpty() || !head.caption.isEmpty()) {
            QVector<SheetCell> cells(m_width);
            cells[0] = SheetCell::ofText(head.title);
            // The caption goes in the last cell; with one column it shares cell 0 with the title,
            // e.g. title "Ventes" and caption "12 lignes" give "Ventes 12 lignes".
            if (!head.caption.isEmpty())
                cells[m_width > 1 ? m_width - 1 : 0] = SheetCell::ofText(
                    head.title.isEmpty() || m_width > 1 ? head.caption : head.title + u' ' + head.caption);
            m_out.writeRow(cells, true);
            ++lines;
        }
        if (!head.date.isEmpty()) {
            m_out.writeRow(line(head.date), false);
            ++lines;
        }
        // A blank row separates the heading lines from the table, only when there were heading
        // lines.
        if (lines > 0) {
            m_out.writeRow(QVector<SheetCell>(m_width), false);
            ++lines;
        }
        QVector<SheetCell> titles(m_width);
        for (int i = 0; i < m_columns.size(); ++i)
            titles[i] = SheetCell::ofText(m_columns[i]->title);
        // Keeps the heading rows and the titles row in view: with a title and a date, lines ends
        // at 3 (blank row included) and freezeRows(4) is asked.
        m_out.freezeRows(lines + 1);
        m_out.writeRow(titles, true);
    }

    void groupHeader(const QString& text) override { m_out.writeRow(line(text), true); }

    bool row(const QVector<ReportCell>& cells) override
    {
        // One buffer reused for every row; it relies on a row having no more cells than begin()
        // saw columns, as m_formats is indexed by cell.
        QVector<SheetCell>& out = m_cells;
        out.resize(m_width);
        for (int i = 0; i < cells.size(); ++i)
            out[i] = cellOf(cells[i], m_formats[i]);
        m_out.writeRow(out, false);
        ++m_rows;
        // Asked at 1000, 2000… rows; its answer is returned so that a false stops the walk.
        if (m_progress && m_rows % kProgressRows == 0)
            return m_progress(0, m_rows, m_total);
        return true;
    }

    void totals(bool, const QVector<double>& sums) override
    {
        QVector<SheetCell> cells(m_width);
        // Only summed columns get a cell; the sum is passed through the total mask so the cell
        // holds the number the report prints, and a missing sum reads as 0.
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns[i]->total == TotalType::Sum)
                cells[i] = SheetCell::ofNumber(common::picturedValue(sums.value(i), m_columns[i]->totalMask),
                                               m_totalFormats[i]);
        m_out.writeRow(cells, true);
    }

    void closingNote(const QString& text) override
    {
        m_out.writeRow(line(text), false);
        // Remembered so that endWith() does not repeat a note the report already wrote.
        m_notes << text;
    }

    // The last line, unless the report's own closing line already said it.
    void endWith(const QString& note)
    {
        if (!note.isEmpty() && !m_notes.contains(note))
            m_out.writeRow(line(note), false);
    }

    // A last report so the count reaches its end when the rows are not a multiple of 1000; true
    // when no progress is followed.
    bool reportEnd() { return !m_progress || m_progress(0, m_rows, m_total); }

private:
    QVector<SheetCell> line(const QString& text) const
    {
        QVector<SheetCell> cells(m_width);
        cells[0] = SheetCell::ofText(text);
        return cells;
    }

    SheetCell cellOf(const ReportCell& cell, const QString& numberFormat) const
    {
        const QVariant& v = cell.value;
        SheetCell out;
        // A null value gives an empty cell.
        if (v.isNull())
            return out;
        switch (v.typeId()) {
        case QMetaType::Bool:
            return SheetCell::ofText(cell.text);
        case QMetaType::QDate:
            out.kind = SheetCell::Kind::Date;
            out.date = v.toDate();
            out.numberFormat = m_dateFormat;
            break;
        case QMetaType::QDateTime: {
            const QDateTime moment = v.toDateTime();
            // A date-time at midnight becomes a plain date cell with the date-only format.
            const bool withTime = moment.time() != QTime(0, 0);
            out.kind = withTime ? SheetCell::Kind::DateTime : SheetCell::Kind::Date;
            out.date = moment.date();
            out.time = moment.time();
            out.numberFormat = withTime ? m_dateTimeFormat : m_dateFormat;
            break;
        }
        case QMetaType::QTime:
            out.kind = SheetCell::Kind::Time;
            out.time = v.toTime();
            out.numberFormat = QStringLiteral("hh:mm:ss");
            break;
        default:
            if (isNumeric(v))
                return SheetCell::ofNumber(v.toDouble(), numberFormat);
            return SheetCell::ofText(cell.text);
        }
        // What a sheet without such a date shows instead.
        out.text = out.date.isValid() ? out.date.toString(m_fs.shortDateFormat) : v.toString();
        return out;
    }

    SheetWriter& m_out;
    const ReportEngine::Progress& m_progress;
    const common::FormatSettings m_fs;
    const QString m_dateFormat;      // of a date
    const QString m_dateTimeFormat;  // of a date with its time
    QVector<const ReportColumn*> m_columns;
    QVector<QString> m_formats;       // number format of each column's cells
    QVector<QString> m_totalFormats;  // and of its totals
    int m_width = 1;
    qint64 m_rows = 0;
    qint64 m_total = -1;
    QStringList m_notes;
    QVector<SheetCell> m_cells;
};

} // namespace

SheetFormat sheetFormatFor(const QString& path)
{
    // "Ventes.CSV" gives Csv, "ventes.xls" gives Xlsx.
    return path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? SheetFormat::Csv : SheetFormat::Xlsx;
}

bool exportSpreadsheet(ReportEngine& engine, const QString& path, SheetFormat format,
                       const ReportEngine::Progress& progress)
{
    engine.prepare();  // report faults first, before any file is touched
    OutputFile file(path);
    const std::unique_ptr<SheetWriter> writer = format == SheetFormat::Csv
                                                    ? makeCsvWriter(file.device())
                                                    : makeXlsxWriter(file.device(), engine.settings().title);
    SheetBuilder builder(*writer, progress);
    // A false walk means progress stopped it; the file is not committed.
    if (!engine.walk(builder))
        return false;
    builder.endWith(engine.settings().rowsLeftOutNote);
    if (!builder.reportEnd())
        return false;
    if (!writer->finish())
        file.unwritable();
    file.commit();
    return true;
}

bool exportSpreadsheetWithProgress(ReportEngine& engine, const QString& path, SheetFormat format,
                                   QWidget* parent)
{
    // Prepared before the dialog is built, so a fault in the report is raised before any dialog
    // shows; exportSpreadsheet prepares again.
    engine.prepare();
    ProgressDialog progress(QStringLiteral("Export vers Excel"),
                            QStringLiteral("Export du rapport vers un tableur en cours"), parent);
    return exportSpreadsheet(engine, path, format, progress.follower());
}

} // namespace report
