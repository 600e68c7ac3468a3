#pragma once
#include "report/ReportEngine.h"

#include <QDialog>
#include <QElapsedTimer>
#include <climits>
#include <functional>
#include <memory>

class QHBoxLayout;
class QComboBox;
class QLabel;
class QProgressDialog;
class QResizeEvent;
class QShowEvent;
class QPrinter;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QTimer;

namespace report {

class PageView;
class PreviewSearch;
class ReportEngine;

// The print preview: the current page beside a column of page thumbnails,
// page navigation, zoom (fit width, whole page, 100 %), a search through
// every page (Ctrl+F), printing and export to PDF. Pages are laid out and painted only when shown; the page count is
// found in the background while the first page is already on screen.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    enum class Zoom { FitWidth, FitPage, Actual };

    // The engine is not owned; its settings give the window's size.
    explicit PreviewWindow(ReportEngine& engine, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    int currentPage() const { return m_current; }  // 0-based
    void showPage(int index);
    void setZoom(Zoom zoom);
    Zoom zoom() const { return m_zoom; }
    // "Page 3 / 12": the tool bar shows the page in its spin box and "/ 12"
    // beside it, with this caption as the tool tip.
    QString pageCaption() const;

    // Asks where to write the PDF; empty for cancel. Tests replace it so no
    // file dialog opens.
    void setPdfFileChooser(std::function<QString()> chooser);
    // The same for "Exporter vers Excel…": a name ending in ".csv" writes
    // CSV, any other an Excel workbook (".xlsx" added when missing).
    void setSpreadsheetFileChooser(std::function<QString()> chooser);

    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    // Print through the print dialog of the dialog seam, with progress.
    void print();
    void exportPdf();
    void exportSpreadsheet();

protected:
    // A fitting zoom follows the window's size, the first show included.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    void updateCaption();
    void paginateSome();
    // Gives the thumbnail list a place for each page counted so far, at
    // most `most` more.
    void syncThumbnails(int most = INT_MAX);
    void renderVisibleThumbnails();
    // The search bar and what it shows on the page and the thumbnails.
    void buildSearch(QHBoxLayout* bar);
    void showHit(int page, int item);
    void showHighlights();
    void updateHighlights(int fromPage, int toPage);
    // Marks the thumbnail of a page with hits, and has it painted again when
    // the hits it shows have changed.
    void markThumbnail(int page);

    ReportEngine& m_engine;
    int m_current = 0;
    Zoom m_zoom = Zoom::FitWidth;
    std::function<QString()> m_pdfChooser;
    std::function<QString()> m_sheetChooser;
    PageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QListWidget* m_thumbs = nullptr;
    QElapsedTimer m_thumbSync;   // since the thumbnail list last took the counted pages
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_caption = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QTimer* m_paginator = nullptr;
    PreviewSearch* m_search = nullptr;
    // Thumbnail item data: painted with search hits on it.
    static constexpr int kHitsPaintedRole = Qt::UserRole + 1;
};

// Shows the report's preview modally (through the dialog seam) and returns
// when it is closed.
void showPreview(ReportEngine& engine, QWidget* parent = nullptr);

// Prints the report on `printer`, with a progress dialog when the settings
// ask for one (the user may stop it). Returns false when stopped.
bool printWithProgress(ReportEngine& engine, QPrinter& printer, QWidget* parent = nullptr);
// Writes the report to the PDF file `path` with a progress dialog; stopped,
// it leaves no file (and an existing one as it was) and returns false.
bool exportPdfWithProgress(ReportEngine& engine, const QString& path, QWidget* parent = nullptr);

// The progress dialog of a print or an export (object name
// "ReportProgress"): pages and rows done, and "Annuler", which stops the
// work at the end of the page being painted. It shows after 300 ms.
class ProgressDialog {
public:
    ProgressDialog(const QString& title, const QString& doing, QWidget* parent);
    ~ProgressDialog();
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    // Shows where the work is; false once the user has stopped it.
    bool update(int pages, qint64 rows, qint64 total);
    // update() as the engine's progress; valid while the dialog lives.
    ReportEngine::Progress follower();

private:
    QString m_doing;
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace report
