/*
 * A dialog that previews a report: a tool bar, a column of thumbnails, a scroll area holding a
 * PageView, the search bar row and an optional status line. Pages come from the engine's PageModel
 * and are counted step by step. The constructor counts one page and shows it, then a zero-interval
 * timer runs paginateSome in time slices. Thumbnails are added in batches as white placeholders
 * and painted only when they are in view. showPage is the central path: it settles the index, then
 * updates the view, the highlights, the zoom, the thumbnails and the caption. The free functions
 * prepare the engine, then print or export, reporting progress through a ProgressDialog whose
 * callback can cancel.
 */
#include "report/PreviewWindow.h"

#include <QResizeEvent>
#include <QShowEvent>

#include "common/Dialogs.h"
#include "common/ErrorHandler.h"
#include "report/Page.h"
#include "report/PageModel.h"
#include "report/PagePainter.h"
#include "report/PageView.h"
#include "report/PreviewSearch.h"
#include "report/ReportEngine.h"
#include "report/SpreadsheetExport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>
#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace report {

namespace {

// The list is 40 px wider than this, and its icons are 1.42 times as tall as they are wide.
constexpr int kThumbWidth = 110;  // px
// Pages are counted in slices of the event loop, each at most this long,
// so the window answers while a long report is counted: well under the
// 50 ms a user notices, with room for the other work of the same turn and
// for a machine busy with other programs.
constexpr qint64 kSliceNs = 8'000'000;
// The thumbnail list takes the pages counted so far at most this often
// while counting goes on: each addition lays the whole list out again.
constexpr qint64 kThumbSyncNs = 250'000'000;
// And at most this many places at a time (about 1 ms of work), so that a
// turn of the event loop stays short however fast pages are counted.
constexpr int kThumbBatch = 1000;

// Text-only buttons, so no icon space is reserved.
QToolButton* button(QWidget* parent, const QString& text, const QString& objectName)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(objectName);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

PreviewWindow::PreviewWindow(ReportEngine& engine, QWidget* parent) : QDialog(parent), m_engine(engine)
{
    setWindowTitle(QStringLiteral("Aperçu avant impression"));
    const PreviewSettings& ps = engine.settings().preview;
    // The stored size is raised to at least 300 × 200, so zero or negative settings still give a
    // usable window.
    resize(std::max(300, ps.formWidth), std::max(200, ps.formHeight));
    setWindowModality(engine.settings().options.modal ? Qt::ApplicationModal : Qt::NonModal);
    // buildUi must come first: showPage and syncThumbnails use m_view, m_thumbs and m_search.
    buildUi();

    // The page count is found in idle steps; the first page shows at once.
    m_paginator = new QTimer(this);
    // An interval of 0 makes the timer fire whenever the event loop has nothing else to do.
    m_paginator->setInterval(0);
    connect(m_paginator, &QTimer::timeout, this, [this] { common::runGuarded([this] { paginateSome(); }); });
    // Counting one page first makes page 0 available to showPage(0) below.
    m_engine.pages().paginate(1);
    syncThumbnails();
    showPage(0);
    // The timer runs only while pages remain to be counted; paginateSome stops it.
    if (!m_engine.pages().isComplete())
        m_paginator->start();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::buildUi()
{
    auto* bar = new QHBoxLayout;
    // Each button's slot is called through its member pointer inside runGuarded.
    auto guarded = [this](QToolButton* b, void (PreviewWindow::*slot)()) {
        connect(b, &QToolButton::clicked, this, [this, slot] { common::runGuarded([this, slot] { (this->*slot)(); }); });
    };
    auto* first = button(this, QStringLiteral("|<"), "BtnFirst");
    auto* prev = button(this, QStringLiteral("<"), "BtnPrevious");
    auto* next = button(this, QStringLiteral(">"), "BtnNext");
    auto* last = button(this, QStringLiteral(">|"), "BtnLast");
    first->setToolTip(QStringLiteral("Première page"));
    prev->setToolTip(QStringLiteral("Page précédente"));
    next->setToolTip(QStringLiteral("Page suivante"));
    last->setToolTip(QStringLiteral("Dernière page"));
    guarded(first, &PreviewWindow::firstPage);
    guarded(prev, &PreviewWindow::previousPage);
    guarded(next, &PreviewWindow::nextPage);
    guarded(last, &PreviewWindow::lastPage);

    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName("PageNumber");
    // The range stays 1..1 until pages are counted; updateCaption widens it.
    m_pageBox->setRange(1, 1);
    // Without keyboard tracking, typing "12" signals once, on Enter or when focus leaves, instead
    // of jumping to page 1 first.
    m_pageBox->setKeyboardTracking(false);
    // The box is 1-based and showPage is 0-based.
    connect(m_pageBox, &QSpinBox::valueChanged, this,
            [this](int v) { common::runGuarded([this, v] { showPage(v - 1); }); });
    m_caption = new QLabel(this);
    m_caption->setObjectName("PageCaption");

    // The three zooms in one list: as three buttons they took the room the
    // export and search buttons need within the preview's 900 pixels.
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName("ZoomChoice");
    m_zoomBox->setToolTip(QStringLiteral("Zoom de la page affichée : toute sa largeur, la page entière ou sa taille réelle"));
    // Each entry carries its Zoom value as an int, which the activated handler reads back.
    m_zoomBox->addItem(QStringLiteral("Largeur"), int(Zoom::FitWidth));
    m_zoomBox->addItem(QStringLiteral("Page entière"), int(Zoom::FitPage));
    m_zoomBox->addItem(QStringLiteral("100 %"), int(Zoom::Actual));
    // activated fires only on the user's choice, so setting the index from setZoom does not loop.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        common::runGuarded([this, index] { setZoom(Zoom(m_zoomBox->itemData(index).toInt())); });
    });

    auto* print = button(this, QStringLiteral("Imprimer"), "BtnPrint");
    auto* pdf = button(this, QStringLiteral("Exporter en PDF"), "BtnExportPdf");
    auto* close = button(this, QStringLiteral("Fermer"), "BtnClose");
    guarded(print, &PreviewWindow::print);
    guarded(pdf, &PreviewWindow::exportPdf);
    auto* sheet = button(this, QStringLiteral("Exporter vers Excel…"), "BtnExportExcel");
    guarded(sheet, &PreviewWindow::exportSpreadsheet);
    connect(close, &QToolButton::clicked, this, &QDialog::accept);

    for (QWidget* w : std::initializer_list<QWidget*>{first, prev, m_pageBox, m_caption, next, last})
        bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(m_zoomBox);
    // buildSearch creates m_search, which must exist before it is added to the root layout below.
    buildSearch(bar);
    bar->addStretch(1);
    for (QWidget* w : {print, pdf, sheet, close})
        bar->addWidget(w);

    m_thumbs = new QListWidget(this);
    m_thumbs->setObjectName("Thumbnails");
    // Icon mode running top to bottom without wrapping gives a single column, which the halving
    // search in renderVisibleThumbnails relies on.
    m_thumbs->setViewMode(QListView::IconMode);
    m_thumbs->setFlow(QListView::TopToBottom);
    m_thumbs->setWrapping(false);
    m_thumbs->setMovement(QListView::Static);
    // Uniform sizes let the list lay out many items without measuring each one.
    m_thumbs->setUniformItemSizes(true);
    m_thumbs->setIconSize(QSize(kThumbWidth, int(kThumbWidth * 1.42)));
    m_thumbs->setFixedWidth(kThumbWidth + 40);
    m_thumbs->setVisible(m_engine.settings().preview.showThumbs);
    // Row -1 means no current row, which has no page to show.
    connect(m_thumbs, &QListWidget::currentRowChanged, this,
            [this](int row) { common::runGuarded([this, row] { if (row >= 0) showPage(row); }); });
    // Scrolling brings new thumbnails into view, and these get painted.
    connect(m_thumbs->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { common::runGuarded([this] { renderVisibleThumbnails(); }); });

    // Created without a parent; setWidget hands it to the scroll area.
    m_view = new PageView;
    m_view->setObjectName("PageView");
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName("PageArea");
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* body = new QHBoxLayout;
    body->addWidget(m_thumbs);
    body->addWidget(m_scroll, 1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(bar);
    root->addWidget(m_search);
    root->addLayout(body, 1);
    const QString status = m_engine.settings().preview.status;
    // The status line is added only when the settings give one.
    if (!status.isEmpty()) {
        auto* line = new QLabel(status, this);
        line->setObjectName("PreviewStatus");
        line->setWordWrap(true);
        root->addWidget(line);
    }
}

void PreviewWindow::setPdfFileChooser(std::function<QString()> chooser)
{
    m_pdfChooser = std::move(chooser);
}

QString PreviewWindow::pageCaption() const
{
    const PageModel& pages = m_engine.pages();
    if (pages.knownPageCount() == 0)
        return QStringLiteral("Page 0 / 0");
    // Example: page index 2 with 12 pages known while counting goes on gives "Page 3 / 12…".
    return QStringLiteral("Page %1 / %2%3")
        .arg(m_current + 1)
        .arg(pages.knownPageCount())
        .arg(pages.isComplete() ? QString() : QStringLiteral("…"));
}

void PreviewWindow::updateCaption()
{
    // At least 1, so the range is never 1..0 before any page is known.
    const int known = std::max(1, m_engine.pages().knownPageCount());
    {
        // Blocked so that setting the value does not fire valueChanged and call showPage again.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setRange(1, known);
        m_pageBox->setValue(m_current + 1);
    }
    // The spin box beside it holds the page shown: the label gives the count
    // ("/ 12"), the whole caption is its tool tip.
    const QString caption = pageCaption();
    // Keeps the text from the slash on, e.g. "/ 12…".
    m_caption->setText(caption.mid(caption.indexOf(u'/')));
    m_caption->setToolTip(caption);
}

void PreviewWindow::showPage(int index)
{
    PageModel& pages = m_engine.pages();
    // A negative index shows the first page.
    auto page = pages.page(std::max(0, index));
    if (!page) {
        // Past the end: the last page.
        index = std::max(0, pages.pageCount() - 1);
        page = pages.page(index);
    }
    // The view then shows an empty sheet and the current index is 0.
    m_current = page ? std::max(0, index) : 0;
    m_view->setPage(page);
    // Highlights are set after setPage, which clears them.
    showHighlights();
    // Pages may differ in size, so the fit factor is computed again for the new one.
    setZoom(m_zoom);
    // The thumbnail row has to exist before it can be made current.
    syncThumbnails();
    {
        // Blocked so currentRowChanged does not call showPage a second time.
        const QSignalBlocker block(m_thumbs);
        m_thumbs->setCurrentRow(m_current);
    }
    updateCaption();
}

void PreviewWindow::setZoom(Zoom zoom)
{
    m_zoom = zoom;
    {
        const QSignalBlocker quiet(m_zoomBox);
        m_zoomBox->setCurrentIndex(m_zoomBox->findData(int(zoom)));
    }
    const QSizeF sheet = m_view->sheetSize();
    // Example: a viewport 800 px wide leaves 776 px; a 794 px sheet then gets a FitWidth factor of
    // about 0.977.
    const QSize room = m_scroll->viewport()->size() - QSize(2 * PageView::kMargin, 2 * PageView::kMargin);
    double factor = 1.0;
    if (zoom == Zoom::FitWidth)
        factor = room.width() / sheet.width();
    else if (zoom == Zoom::FitPage)
        factor = std::min(room.width() / sheet.width(), room.height() / sheet.height());
    // PageView clamps the factor, so a collapsed viewport still gives a positive zoom.
    m_view->setZoom(factor);
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The Actual zoom does not depend on the window's size.
    if (m_zoom != Zoom::Actual)
        setZoom(m_zoom);
}

void PreviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Thumbnails wait for the list to be seen; it is laid out by then.
    QTimer::singleShot(0, this, [this] { common::runGuarded([this] { renderVisibleThumbnails(); }); });
    if (m_zoom != Zoom::Actual)
        setZoom(m_zoom);
}

void PreviewWindow::firstPage() { showPage(0); }
// Going past the end needs no check here: showPage falls back to the last page.
void PreviewWindow::previousPage() { showPage(std::max(0, m_current - 1)); }
void PreviewWindow::nextPage() { showPage(m_current + 1); }
void PreviewWindow::lastPage() { showPage(m_engine.pages().pageCount() - 1); }

void PreviewWindow::paginateSome()
{
    QElapsedTimer slice;
    slice.start();
    PageModel& pages = m_engine.pages();
    bool complete = pages.isComplete();
    // Each paginate(1) counts one page and reports whether the count is complete; the loop ends
    // after one page at least when the slice runs out.
    while (!complete && slice.nsecsElapsed() < kSliceNs)
        complete = pages.paginate(1);
    // Once every page is counted, the list catches up batch by batch.
    if (complete || !m_thumbSync.isValid() || m_thumbSync.nsecsElapsed() >= kThumbSyncNs) {
        m_thumbSync.start();
        syncThumbnails(kThumbBatch);
    }
    // The timer stops only when counting is complete and the list has caught up; e.g. 5000 pages
    // take five more ticks of 1000 items.
    if (complete && m_thumbs->count() >= pages.knownPageCount())
        m_paginator->stop();
    // Refreshed every tick, so the count grows and loses its "…" when done.
    updateCaption();
}

void PreviewWindow::syncThumbnails(int most)
{
    // Computed in 64 bits so count + most cannot overflow int; e.g. 5000 known, 1200 listed, most
    // 1000 gives 2200.
    const int known = int(std::min<qint64>(m_engine.pages().knownPageCount(), qint64(m_thumbs->count()) + most));
    const QSize icon = m_thumbs->iconSize();
    QPixmap blank(icon);
    blank.fill(Qt::white);
    while (m_thumbs->count() < known) {
        auto* item = new QListWidgetItem(QIcon(blank), QString::number(m_thumbs->count() + 1));
        // UserRole records whether the real thumbnail has been painted.
        item->setData(Qt::UserRole, false);  // not painted yet
        m_thumbs->addItem(item);
        // Hits already found for this page colour the new item at once.
        markThumbnail(m_thumbs->count() - 1);
    }
    renderVisibleThumbnails();
}

// Thumbnails are painted only for the pages the list shows, and only once
// the list is on screen. The list runs top to bottom: the first item in view
// is found by halving, so the cost does not grow with the page count.
void PreviewWindow::renderVisibleThumbnails()
{
    // Nothing is painted while the list is hidden (thumbnails off) or empty.
    if (!m_thumbs->isVisible() || m_thumbs->count() == 0)
        return;
    const QRect visible = m_thumbs->viewport()->rect();
    // Finds the lowest index whose bottom is not above the viewport's top; items lie in increasing
    // y order.
    int low = 0, high = m_thumbs->count() - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (m_thumbs->visualItemRect(m_thumbs->item(middle)).bottom() < visible.top())
            low = middle + 1;
        else
            high = middle;
    }
    // Walks down until an item starts below the viewport.
    for (int i = low; i < m_thumbs->count(); ++i) {
        QListWidgetItem* item = m_thumbs->item(i);
        const QRect rect = m_thumbs->visualItemRect(item);
        if (rect.top() > visible.bottom())
            break;
        // Painted items are skipped; markThumbnail clears the flag when hits change.
        if (item->data(Qt::UserRole).toBool() || !rect.intersects(visible))
            continue;
        auto page = m_engine.pages().page(i);
        // A page that is not available stays unpainted and is tried again on a later pass.
        if (!page)
            continue;
        // Painted at the screen's resolution: on a screen of 2 device pixels
        // per pixel, twice as many pixels each way, or the icon is blurred.
        const qreal ratio = m_thumbs->devicePixelRatioF();
        // Sized in device pixels; setting the ratio lets the painter work in icon pixels.
        QImage image(m_thumbs->iconSize() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        int currentHit = -1;
        const QVector<int> hits = m_search->highlightedItems(i, &currentHit);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            const double pxPerMm = image.logicalDpiX() / 25.4;
            const QSizeF room = image.deviceIndependentSize();
            // Keeps the page's proportions: at 96 dpi a 210 × 297 mm page is about 794 × 1123 px,
            // and a 110 × 156 icon gives min(0.1386, 0.1390) = 0.1386.
            const double scale = std::min(room.width() / (page->width * pxPerMm),
                                          room.height() / (page->height * pxPerMm));
            painter.scale(scale, scale);
            PagePainter::paint(painter, *page, true);
            PagePainter::paintHighlights(painter, *page, hits, currentHit);
        }
        item->setIcon(QIcon(QPixmap::fromImage(image)));
        item->setData(Qt::UserRole, true);
        // Whether hits were drawn, so markThumbnail can repaint a thumbnail whose hits have gone
        // away.
        item->setData(kHitsPaintedRole, !hits.isEmpty());
    }
}

void PreviewWindow::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // False means the printer choice was cancelled; nothing is printed.
    if (!common::dialogs().choosePrinter(printer))
        return;
    printWithProgress(m_engine, printer, this);
}

void PreviewWindow::exportPdf()
{
    // An injected chooser replaces the save dialog; an empty path means cancelled.
    QString path = m_pdfChooser ? m_pdfChooser()
                                : common::dialogs().chooseSaveFile(QStringLiteral("Exporter en PDF"),
                                                                   QStringLiteral("Documents PDF (*.pdf)"),
                                                                   QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    // The test ignores case, so "Rapport.PDF" is kept as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    exportPdfWithProgress(m_engine, path, this);
}

void PreviewWindow::setSpreadsheetFileChooser(std::function<QString()> chooser)
{
    m_sheetChooser = std::move(chooser);
}

void PreviewWindow::exportSpreadsheet()
{
    QString path = m_sheetChooser ? m_sheetChooser()
                                  : common::dialogs().chooseSaveFile(
                                        QStringLiteral("Exporter vers Excel"),
                                        QStringLiteral("Classeurs Excel (*.xlsx);;Fichiers CSV (*.csv)"),
                                        QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    // Only the xlsx format gets an extension appended; a csv path is used as chosen.
    const SheetFormat format = sheetFormatFor(path);
    if (format == SheetFormat::Xlsx && !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    exportSpreadsheetWithProgress(m_engine, path, format, this);
}

void showPreview(ReportEngine& engine, QWidget* parent)
{
    engine.prepare();  // a faulty report fails before any window opens
    // The window lives on the stack; execModal returns once it is closed.
    PreviewWindow window(engine, parent);
    common::dialogs().execModal(window);
}

bool printWithProgress(ReportEngine& engine, QPrinter& printer, QWidget* parent)
{
    engine.prepare();
    // With progress turned off, printing runs without any dialog.
    if (!engine.settings().options.showProgress)
        return engine.printTo(printer);
    ProgressDialog progress(QStringLiteral("Impression"), QStringLiteral("Impression du rapport en cours"),
                            parent);
    return engine.printTo(printer, progress.follower());
}

bool exportPdfWithProgress(ReportEngine& engine, const QString& path, QWidget* parent)
{
    engine.prepare();
    // The PDF export shows its progress dialog whatever the showProgress option says.
    ProgressDialog progress(QStringLiteral("Export PDF"), QStringLiteral("Export du rapport en PDF en cours"),
                            parent);
    return engine.exportPdf(path, progress.follower());
}

ProgressDialog::ProgressDialog(const QString& title, const QString& doing, QWidget* parent)
    : m_doing(doing), m_dialog(std::make_unique<QProgressDialog>(doing + u'…', QStringLiteral("Annuler"), 0, 0,
                                                                  parent))
{
    m_dialog->setObjectName(QStringLiteral("ReportProgress"));
    m_dialog->setWindowTitle(title);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    // Reaching the maximum neither resets nor hides the dialog; it lasts until this object is
    // destroyed.
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    // Shown only when the work lasts; a short report never flashes it.
    m_dialog->setMinimumDuration(300);
    m_dialog->setValue(0);
}

ProgressDialog::~ProgressDialog() = default;

bool ProgressDialog::update(int pages, qint64 rows, qint64 total)
{
    if (total > 0) {
        // Both values are clamped to INT_MAX and rows never passes total; e.g. 1200 of 5000 rows
        // gives 1200 / 5000.
        m_dialog->setMaximum(int(std::min<qint64>(total, INT_MAX)));
        m_dialog->setValue(int(std::min<qint64>(std::min(rows, total), INT_MAX)));
    }
    // A sheet has rows only, no pages.
    const QString page = pages > 0 ? QStringLiteral(" page %1,").arg(pages) : QString();
    // A negative total means it is unknown: e.g. "Impression… page 3, 1200 lignes" instead of "…
    // sur 5000".
    m_dialog->setLabelText(total >= 0 ? QStringLiteral("%1…%2 %3 lignes sur %4").arg(m_doing, page).arg(rows).arg(total)
                                      : QStringLiteral("%1…%2 %3 lignes").arg(m_doing, page).arg(rows));
    // A page takes a few milliseconds: "Annuler" is seen well within 100 ms.
    QApplication::processEvents();
    // Once the user has cancelled, each later call returns false.
    return !m_dialog->wasCanceled();
}

ReportEngine::Progress ProgressDialog::follower()
{
    // The callback refers to this object, so it is valid only while the ProgressDialog lives,
    // which in the functions above covers the engine call.
    return [this](int pages, qint64 rows, qint64 total) { return update(pages, rows, total); };
}

} // namespace report
