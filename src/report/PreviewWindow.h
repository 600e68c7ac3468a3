#pragma once
#include <QDialog>
#include <functional>

class QLabel;
class QResizeEvent;
class QShowEvent;
class QPrinter;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QTimer;

namespace report {

class PageView;
class ReportEngine;

// The print preview: the current page beside a column of page thumbnails,
// page navigation, zoom (fit width, whole page, 100 %), printing and export
// to PDF. Pages are laid out and painted only when shown; the page count is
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
    // "Page 3 / 12" as shown in the tool bar.
    QString pageCaption() const;

    // Asks where to write the PDF; empty for cancel. Tests replace it so no
    // file dialog opens.
    void setPdfFileChooser(std::function<QString()> chooser);

    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    // Print through the print dialog of the dialog seam, with progress.
    void print();
    void exportPdf();

protected:
    // A fitting zoom follows the window's size, the first show included.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    void updateCaption();
    void paginateSome();
    void syncThumbnails();
    void renderVisibleThumbnails();

    ReportEngine& m_engine;
    int m_current = 0;
    Zoom m_zoom = Zoom::FitWidth;
    std::function<QString()> m_pdfChooser;
    PageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QListWidget* m_thumbs = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_caption = nullptr;
    QTimer* m_paginator = nullptr;
};

// Shows the report's preview modally (through the dialog seam) and returns
// when it is closed.
void showPreview(ReportEngine& engine, QWidget* parent = nullptr);

// Prints the report on `printer`, with a progress dialog when the settings
// ask for one (the user may stop it). Returns false when stopped.
bool printWithProgress(ReportEngine& engine, QPrinter& printer, QWidget* parent = nullptr);

} // namespace report
