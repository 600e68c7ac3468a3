#pragma once
#include <QHeaderView>

namespace grid {

// The title row of a DataGrid. It paints each title itself, in the header's
// own font (the grid's title font), its background colour and lines, so that
// what the grid shows is what the report prints: a style sheet applied to
// the application would otherwise draw every title in the application font.
//
// With filter buttons on, each title ends with a small drop-down button; a
// press on it raises filterButtonClicked() instead of a title click. A title
// whose model header data says FilteredRole = true shows its button filled
// and its text in the highlight colour.
class TitleHeader : public QHeaderView {
    Q_OBJECT
public:
    // Header data role (bool): the column's filter is on.
    static constexpr int FilteredRole = Qt::UserRole + 40;

    explicit TitleHeader(QWidget* parent = nullptr);

    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& color);

    bool filterButtons() const { return m_filterButtons; }
    void setFilterButtons(bool on);
    // The filter button of a section, in viewport coordinates; empty when
    // the buttons are off or the section is not in sight.
    QRect filterButtonRect(int logicalIndex) const;

signals:
    void filterButtonClicked(int logicalIndex);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect buttonIn(const QRect& section) const;
    bool isFiltered(int logicalIndex) const;

    QColor m_lineColor = QColor(192, 192, 192);
    bool m_filterButtons = false;
    bool m_buttonPressed = false;   // the press went to a filter button
};

} // namespace grid
