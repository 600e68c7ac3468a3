/*
 * Turns a grid's columns and its dataset into report engines for preview, print and export.
 * newEngine() builds each run afresh from the fixed settings set in the constructor, the columns
 * from reportColumns(), and a row source picked by streamRows and the kind of run. That source is
 * the dataset's fetched rows, kept compact rows for the preview, or a statement reader.
 * countStreamedRows() leaves a counted statement reader and its count for the next run to take up.
 * The engine reads the row source it is given, so the engine is always dropped before the source
 * is replaced.
 */
#include "layout/GridReport.h"
#include "layout/CompactRowSource.h"
#include "layout/DatasetRowSource.h"
#include "layout/StatementRowSource.h"

#include "db/Dataset.h"
#include "db/Field.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"
#include "report/Design.h"
#include "report/PreviewWindow.h"
#include "report/ReportEngine.h"


#include <QPrinter>

namespace layout {

namespace {

QString& designBasePathOverride()
{
    // One path is shared by all GridReports; empty means the report library's own default.
    static QString path;
    return path;
}

Qt::Alignment alignmentOf(grid::ColumnAlignment alignment, const db::Field* field)
{
    switch (alignment) {
    case grid::ColumnAlignment::Left:
        return Qt::AlignLeft;
    case grid::ColumnAlignment::Center:
        return Qt::AlignHCenter;
    case grid::ColumnAlignment::Right:
        return Qt::AlignRight;
    case grid::ColumnAlignment::Field:
        break;
    }
    // The field's own: numbers to the right, everything else to the left.
    return field && db::isNumericType(field->type()) ? Qt::AlignRight : Qt::AlignLeft;
}

// The field's display attributes as the report prints them.
report::ValueFormat formatOf(const db::Field& field)
{
    report::ValueFormat format;
    const db::FieldType type = field.type();
    if (db::isNumericType(type)) {
        // Picture and currency apply only to numeric fields, and currency only to Float and
        // Decimal; true/false texts apply only to Boolean fields.
        format.picture = field.displayFormat();
        format.currency = field.currency()
                          && (type == db::FieldType::Float || type == db::FieldType::Decimal);
    }
    if (type == db::FieldType::Boolean)
        format.boolTexts = field.displayValues();
    return format;
}

} // namespace

GridReport::GridReport(grid::DataGrid* grid, db::Dataset* dataset)
    : m_grid(grid), m_dataset(dataset)
{
    // The fixed settings of the printed grid; ReportSettings already holds
    // the house bands, spelled out here where they are part of the design.
    report::PageSetup& page = settings.page;
    page.width = 210.0;
    page.length = 297.0;
    page.marginBottom = 15.0;
    page.orientation = report::Orientation::Portrait;
    settings.lineColor = QColor(0xC0, 0xC0, 0xC0);
    settings.lineWidth = 1;
    report::ReportOptions& options = settings.options;
    options.firstPageHeader = true;
    options.printIfEmpty = true;
    options.showProgress = true;
    options.modal = true;
    settings.bands.groupFooter.visible = report::BandVisibility::Hidden;
    settings.bands.pageFooter.visible = report::BandVisibility::Hidden;
    settings.preview.showThumbs = true;
}

GridReport::~GridReport() = default;

QPrinter& GridReport::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

QVector<report::ReportColumn> GridReport::reportColumns() const
{
    QVector<report::ReportColumn> columns;
    if (!m_grid)
        return columns;
    const bool haveFields = m_dataset && m_dataset->isActive();
    for (int i = 0; i < m_grid->columnCount(); ++i) {
        const grid::GridColumn* g = m_grid->column(i);
        if (!g->report().visible)
            continue;
        const db::Field* field = haveFields ? m_dataset->findField(g->fieldName()) : nullptr;
        // With an active dataset, a column whose field is not found is left out. Without one,
        // every report-visible column is kept, with no format.
        if (haveFields && !field)
            continue;
        report::ReportColumn c;
        c.title = g->titleCaption();
        c.width = g->width();
        c.alignment = alignmentOf(g->alignment(), field);
        c.dataFont = m_grid->dataFont();
        c.titleFont = m_grid->titleFont();
        // Any total type but Sum prints no total.
        c.total = g->report().totalType == grid::TotalType::Sum ? report::TotalType::Sum
                                                                 : report::TotalType::None;
        c.totalMask = g->report().totalMask;
        c.fieldName = g->fieldName();
        if (field)
            c.format = formatOf(*field);
        columns.push_back(c);
    }
    return columns;
}

report::ReportEngine& GridReport::newEngine(bool stream, bool keep)
{
    // The previous run's engine reads the previous row source: drop it first.
    m_engine.reset();
    // Without streaming, the dataset's own fetched rows are used. A preview with streaming keeps
    // compact rows, given the count if one was just taken.
    if (!stream) {
        m_rows = std::make_unique<DatasetRowSource>(m_dataset);
    } else if (keep) {
        auto rows = std::make_unique<CompactRowSource>(m_dataset);
        if (m_rowsCounted)
            rows->setRowCount(m_streamedCount);
        m_rows = std::move(rows);
    } else if (!m_rowsCounted || !m_rows) {
        m_rows = std::make_unique<StatementRowSource>(m_dataset);
    }
    // A count serves one run only, so the run after it reads afresh.
    m_rowsCounted = false;
    m_engine = std::make_unique<report::ReportEngine>();
    m_engine->setSettings(settings);
    m_engine->setColumns(reportColumns());
    // m_rows keeps the source alive; the engine only gets a pointer to it.
    m_engine->setRows(m_rows.get());
    return *m_engine;
}

void GridReport::Preview(QWidget* parent)
{
    report::showPreview(newEngine(streamRows, true), parent);
}

void GridReport::Print(QWidget* parent)
{
    QPrinter& p = printer();
    // Every print goes out in grey scale.
    p.setColorMode(QPrinter::GrayScale);
    // The job's name in the print queue.
    p.setDocName(settings.title.isEmpty() ? QStringLiteral("Tabulon") : settings.title);
    report::printWithProgress(newEngine(streamRows, false), p, parent);
}

qint64 GridReport::countStreamedRows(bool* leftOut)
{
    // The engine is dropped first, for the same reason as in newEngine().
    m_engine.reset();
    auto source = std::make_unique<StatementRowSource>(m_dataset);
    const qint64 count = source->countRows(leftOut);
    m_rows = std::move(source);
    m_rowsCounted = true;
    m_streamedCount = count;
    return count;
}

bool GridReport::ExportPdf(const QString& path, const report::ReportEngine::Progress& progress)
{
    // The engine's export: report faults first, never over the open
    // database, whole or not at all.
    return newEngine(streamRows, false).exportPdf(path, progress);
}

bool GridReport::ExportSpreadsheet(const QString& path, report::SheetFormat format,
                                   const report::ReportEngine::Progress& progress)
{
    return report::exportSpreadsheet(newEngine(streamRows, false), path, format, progress);
}

void GridReport::SaveReport(const QString& basePath) const
{
    // Saves the settings with the columns as the grid has them now.
    report::saveDesign(settings, reportColumns(), basePath);
}

QString GridReport::designBasePath()
{
    const QString& path = designBasePathOverride();
    // A path set by setDesignBasePath() wins over the library's default.
    return path.isEmpty() ? report::designBasePath() : path;
}

void GridReport::setDesignBasePath(const QString& basePath)
{
    designBasePathOverride() = basePath;
}

} // namespace layout
