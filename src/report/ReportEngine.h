#pragma once
#include "report/ReportColumn.h"
#include "report/ReportSettings.h"

#include <QDate>
#include <QVector>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace report {

class PageModel;
class ReportLayouter;
class ReportVisitor;
class RowSource;
struct Page;

// The report engine: set the settings, the columns and the rows, then ask
// for pages, print them or write a PDF. Nothing is laid out before it is
// needed; the first page of any report is ready at once.
//
// Faults of the report itself (a group expression that does not parse, a
// column naming a field the rows lack) raise a common::Error subclass on the
// first request for pages, before anything is printed.
class ReportEngine {
public:
    ReportEngine();
    ~ReportEngine();

    void setSettings(const ReportSettings& settings);
    const ReportSettings& settings() const { return m_settings; }
    void setColumns(const QVector<ReportColumn>& columns);
    const QVector<ReportColumn>& columns() const { return m_columns; }
    // The rows; not owned, must outlive the engine's use of them.
    void setRows(RowSource* rows);
    void setGroupExpression(const QString& expression);
    // The date printed by SystemData::Date; today when not set.
    void setPrintDate(const QDate& date);

    // Checks and prepares the report; throws on a fault. Called by the
    // requests below when needed.
    void prepare();

    int pageCount();
    std::shared_ptr<const Page> page(int index);
    // The lazily filled page collection behind page() and pageCount().
    PageModel& pages();

    // Progress while printing: pages done so far, rows done, rows in all
    // (-1 when unknown). Return false to stop.
    using Progress = std::function<bool(int pages, qint64 rows, qint64 totalRows)>;

    // Lays out and paints every page in one pass, a new page between pages.
    // The device is set to A4 in the report's orientation with no margins of
    // its own. Returns false when `progress` stopped it.
    bool paintTo(QPagedPaintDevice& device, const Progress& progress = {});
    // The same on a printer set up by the print dialog: only the pages of
    // its page range, and the copies itself when the printer cannot make
    // them. A printer that is gone or stopped, a range naming no page of the
    // report or a job the printer fails raise a common::Error; nothing is
    // sent in the first two cases.
    bool printTo(QPrinter& printer, const Progress& progress = {});
    // Writes the report as a PDF file, whole or not at all: an existing file
    // is replaced only once the new one is complete. An unwritable file, or
    // the open database or one of its journals, raises a common::Error in
    // French; a stop by `progress` returns false and writes nothing.
    bool exportPdf(const QString& path, const Progress& progress = {});

    // Walks the report's rows, group headers and totals once, in print
    // order and without pages (see ReportLayouter::walk). Report faults
    // raise first. Returns false when the visitor stopped it.
    bool walk(ReportVisitor& visitor);

private:
    void invalidate();
    ReportSettings m_settings;
    QVector<ReportColumn> m_columns;
    RowSource* m_rows = nullptr;
    QDate m_printDate;
    std::shared_ptr<const ReportLayouter> m_layouter;
    std::unique_ptr<PageModel> m_pages;
};

} // namespace report
