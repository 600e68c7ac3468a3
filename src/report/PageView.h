#pragma once
#include <QVector>
#include <QWidget>
#include <memory>

namespace report {

struct Page;

// Shows one page as a white sheet at a zoom factor (1.0: real size at the
// screen's resolution), with a grey margin around it.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    // A new page shows no highlights until it is given its own.
    void setPage(std::shared_ptr<const Page> page);
    const Page* page() const { return m_page.get(); }
    // Items of the page marked as search hits, `currentItem` more strongly.
    void setHighlights(QVector<int> items, int currentItem = -1);
    const QVector<int>& highlights() const { return m_highlights; }
    // A box of the page in millimetres as the widget shows it, in pixels.
    QRectF mapFromPage(const QRectF& mm) const;
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Size of the sheet in pixels at zoom 1.0.
    QSizeF sheetSize() const;
    static constexpr int kMargin = 12;  // px around the sheet

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Left edge of the sheet in the widget, px: centred when there is room.
    double sheetLeft() const;

    std::shared_ptr<const Page> m_page;
    double m_zoom = 1.0;
    QVector<int> m_highlights;
    int m_currentHighlight = -1;
};

} // namespace report
