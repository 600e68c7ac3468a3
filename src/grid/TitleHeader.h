#pragma once
#include <QHeaderView>

namespace grid {

// The title row of a DataGrid. It paints each title itself, in the header's
// own font (the grid's title font), its background colour and lines, so that
// what the grid shows is what the report prints: a style sheet applied to
// the application would otherwise draw every title in the application font.
class TitleHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TitleHeader(QWidget* parent = nullptr);

    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& color);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QColor m_lineColor = QColor(192, 192, 192);
};

} // namespace grid
