#include "report/ReportEngine.h"

#include "common/Errors.h"
#include "report/OutputFile.h"
#include "report/Page.h"
#include "report/PageModel.h"
#include "report/PagePainter.h"
#include "report/ReportLayouter.h"
#include "report/RowSource.h"
#include "report/TextRunCache.h"

#include <QLibrary>
#include <QPageLayout>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <climits>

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

bool ReportEngine::walk(ReportVisitor& visitor)
{
    prepare();
    return m_layouter->walk(visitor);
}

namespace {

// Which pages a print job takes and how many times.
struct PageSelection {
    QPageRanges ranges;  // empty: every page
    int copies = 1;      // sets the job must hold itself (the device makes no copies)
    bool collate = true; // whole sets one after another, else each page repeated
};

// Lays out the report from its first row and paints the selected pages, a
// new page between painted pages. The painter starts on the first selected
// page, so a selection naming no page of the report starts no job at all.
// Returns false when `progress` stopped it; a painter that cannot start or
// finish raises.
bool paintPages(const ReportLayouter& layouter, QPagedPaintDevice& device, const ReportEngine::Progress& progress,
                const PageSelection& selection)
{
    const qint64 total = layouter.rowCountHint();
    QPainter painter;
    // The same texts come back page after page: shaped once for the job.
    TextRunCache runs;
    int painted = 0;
    int laidOut = 0;
    auto paint = [&](const Page& page) {
        if (painted == 0) {
            if (!painter.begin(&device))
                throw common::Error(QStringLiteral("Impossible de commencer l'impression du rapport : "
                                                   "vérifiez l'imprimante choisie puis relancez l'impression."));
        } else {
            device.newPage();
        }
        PagePainter::paint(painter, page, false, &runs);
        ++painted;
        return !progress || progress(painted, page.endRow, total);
    };
    const int sets = selection.collate ? selection.copies : 1;
    const int repeats = selection.collate ? 1 : selection.copies;
    for (int set = 0; set < sets; ++set) {
        LayoutCursor cursor = layouter.start();
        Page page;
        int number = 0;
        const int last = selection.ranges.isEmpty() ? INT_MAX : selection.ranges.lastPage();
        for (;;) {
            layouter.layoutPage(cursor, &page);
            ++number;
            if (selection.ranges.isEmpty() || selection.ranges.contains(number)) {
                for (int r = 0; r < repeats; ++r) {
                    if (!paint(page)) {
                        painter.end();
                        return false;
                    }
                }
            }
            if (ReportLayouter::isLast(cursor) || number >= last)
                break;
        }
        laidOut = std::max(laidOut, number);
        if (painted == 0)
            break;
    }
    if (painted == 0) {
        throw common::Error(QStringLiteral("Aucune page à imprimer : le rapport compte %1 page(s). "
                                           "Choisissez des pages entre 1 et %1.")
                                .arg(laidOut));
    }
    if (!painter.end())
        throw common::Error(QStringLiteral("L'impression du rapport n'a pas pu se terminer : "
                                           "vérifiez l'imprimante choisie puis relancez l'impression."));
    return true;
}

// The device is set to the report's page in its orientation, with no margins
// of its own.
void setUpDevice(QPagedPaintDevice& device, const PageSetup& ps)
{
    device.setPageLayout(QPageLayout(QPageSize(QSizeF(ps.width, ps.length), QPageSize::Millimeter),
                                     ps.orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                              : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

// Whether CUPS refused this thread's last request (false without CUPS).
// Qt's CUPS print support hands the finished job to CUPS and drops the
// answer, so a queue refusing jobs would look printed. The library is the one
// Qt's print support has loaded.
bool cupsRefused()
{
#if defined(Q_OS_UNIX)
    static QLibrary library(QStringLiteral("cups"), 2);
    using LastError = int (*)();
    static const auto lastError = reinterpret_cast<LastError>(library.resolve("cupsLastError"));
    constexpr int FirstClientError = 0x0400;  // IPP status codes below are successes
    return lastError && lastError() >= FirstClientError;
#else
    return false;
#endif
}

} // namespace

bool ReportEngine::paintTo(QPagedPaintDevice& device, const Progress& progress)
{
    // A layout of its own: printing walks the rows once from the start and
    // leaves the preview's page cache alone.
    prepare();
    setUpDevice(device, m_settings.page);
    LayoutCursor cursor = m_layouter->start();
    if (LayoutCursor probe = cursor; ReportLayouter::isLast(probe) && !m_layouter->hasPages())
        return true;  // nothing to print
    return paintPages(*m_layouter, device, progress, {});
}

bool ReportEngine::printTo(QPrinter& printer, const Progress& progress)
{
    prepare();
    const bool system = printer.outputFormat() == QPrinter::NativeFormat;
    if (system) {
        // A stopped queue would keep the job and print it whenever it is
        // started again; a printer that is gone would lose it. Neither gets it.
        const QString name = printer.printerName();
        const QPrinterInfo info = QPrinterInfo::printerInfo(name);
        if (name.isEmpty() || info.isNull())
            throw common::Error(QStringLiteral("L'imprimante « %1 » est introuvable : rien n'a été imprimé. "
                                               "Choisissez une autre imprimante puis relancez l'impression.")
                                    .arg(name));
        if (info.state() == QPrinter::Error || info.state() == QPrinter::Aborted)
            throw common::Error(QStringLiteral("L'imprimante « %1 » est arrêtée : rien n'a été imprimé. "
                                               "Remettez-la en marche ou choisissez une autre imprimante, "
                                               "puis relancez l'impression.")
                                    .arg(name));
    }
    printer.setFullPage(true);
    setUpDevice(printer, m_settings.page);
    LayoutCursor cursor = m_layouter->start();
    if (LayoutCursor probe = cursor; ReportLayouter::isLast(probe) && !m_layouter->hasPages())
        return true;  // nothing to print

    // The pages chosen in the print dialog are ours to pick; copies too when
    // the device cannot make them (a PDF file).
    PageSelection selection;
    if (printer.printRange() == QPrinter::PageRange)
        selection.ranges = printer.pageRanges();
    if (!printer.supportsMultipleCopies()) {
        selection.copies = std::max(1, printer.copyCount());
        selection.collate = printer.collateCopies();
    }
    const bool done = paintPages(*m_layouter, printer, progress, selection);
    if (system) {
        // The print system's own words are not French: only its refusal counts.
        if (cupsRefused())
            throw common::Error(QStringLiteral("L'imprimante « %1 » a refusé l'impression : rien n'a été "
                                               "imprimé. Faites-lui accepter les travaux ou choisissez une "
                                               "autre imprimante, puis relancez l'impression.")
                                    .arg(printer.printerName()));
    }
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        throw common::Error(QStringLiteral("L'impression sur « %1 » a échoué : vérifiez l'imprimante "
                                           "puis relancez l'impression.")
                                .arg(system ? printer.printerName() : printer.outputFileName()));
    return done;
}

bool ReportEngine::exportPdf(const QString& path, const Progress& progress)
{
    prepare();  // report faults first, before any file is touched
    OutputFile file(path);
    bool done = false;
    {
        QPdfWriter writer(&file.device());
        writer.setCreator(QStringLiteral("Tabulon"));
        writer.setTitle(m_settings.title);
        done = paintTo(writer, progress);
    }
    if (!done)
        return false;   // the file is dropped unwritten
    file.commit();
    return true;
}

} // namespace report
