#include "report/ReportEngine.h"

#include "common/Errors.h"
#include "common/ProtectedFiles.h"
#include "report/Page.h"
#include "report/PageModel.h"
#include "report/PagePainter.h"
#include "report/ReportLayouter.h"
#include "report/RowSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace report {

ReportEngine::ReportEngine() = default;
ReportEngine::~ReportEngine() = default;

void ReportEngine::invalidate()
{
    m_pages.reset();
    m_layouter.reset();
}

void ReportEngine::setSettings(const ReportSettings& settings)
{
    m_settings = settings;
    invalidate();
}

void ReportEngine::setColumns(const QVector<ReportColumn>& columns)
{
    m_columns = columns;
    invalidate();
}

void ReportEngine::setRows(RowSource* rows)
{
    m_rows = rows;
    invalidate();
}

void ReportEngine::setGroupExpression(const QString& expression)
{
    m_settings.groupExpression = expression;
    invalidate();
}

void ReportEngine::setPrintDate(const QDate& date)
{
    m_printDate = date;
    invalidate();
}

void ReportEngine::prepare()
{
    if (m_pages)
        return;
    m_layouter = std::make_shared<const ReportLayouter>(m_settings, m_columns, m_rows, m_printDate);
    m_pages = std::make_unique<PageModel>(m_layouter);
}

PageModel& ReportEngine::pages()
{
    prepare();
    return *m_pages;
}

int ReportEngine::pageCount()
{
    return pages().pageCount();
}

std::shared_ptr<const Page> ReportEngine::page(int index)
{
    return pages().page(index);
}

bool ReportEngine::paintTo(QPagedPaintDevice& device, const Progress& progress)
{
    // A layout of its own: printing walks the rows once from the start and
    // leaves the preview's page cache alone.
    prepare();
    const ReportLayouter& layouter = *m_layouter;
    const PageSetup& ps = m_settings.page;
    device.setPageLayout(QPageLayout(QPageSize(QSizeF(ps.width, ps.length), QPageSize::Millimeter),
                                     ps.orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                              : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    LayoutCursor cursor = layouter.start();
    if (LayoutCursor probe = cursor; ReportLayouter::isLast(probe) && !layouter.hasPages())
        return true;  // nothing to print

    const qint64 total = layouter.rowCountHint();
    QPainter painter;
    if (!painter.begin(&device))
        throw common::Error(QStringLiteral("Impossible de commencer l'impression du rapport."));
    Page page;
    int done = 0;
    for (;;) {
        layouter.layoutPage(cursor, &page);
        PagePainter::paint(painter, page);
        ++done;
        if (progress && !progress(done, page.endRow, total)) {
            painter.end();
            return false;
        }
        if (ReportLayouter::isLast(cursor))
            break;
        device.newPage();
    }
    painter.end();
    return true;
}

bool ReportEngine::printTo(QPrinter& printer, const Progress& progress)
{
    printer.setFullPage(true);
    return paintTo(printer, progress);
}

bool ReportEngine::exportPdf(const QString& path, const Progress& progress)
{
    prepare();  // report faults first, before any file is touched
    common::refuseProtectedFile(path);   // never over the open database or its journals
    {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            throw common::Error(QStringLiteral("Impossible d'écrire le fichier %1")
                                    .arg(QDir::toNativeSeparators(path)));
    }
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Tabulon"));
    writer.setTitle(m_settings.title);
    return paintTo(writer, progress);
}

} // namespace report
