#pragma once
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

    void setPage(std::shared_ptr<const Page> page);
    const Page* page() const { return m_page.get(); }
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Size of the sheet in pixels at zoom 1.0.
    QSizeF sheetSize() const;
    static constexpr int kMargin = 12;  // px around the sheet

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const Page> m_page;
    double m_zoom = 1.0;
};

} // namespace report
