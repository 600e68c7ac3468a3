#pragma once
#include <QHeaderView>

namespace grid {

// The title row of a DataGrid. It paints each title itself, in the header's
// own font (the grid's title font), its background colour and lines, so that
// what the grid shows is what the report prints: a style sheet applied to
// the application would otherwise draw every title in the application font.
//
// With filter buttons on, a title shows a small drop-down button at its end
// while the mouse is over it or while its column is filtered, so that an
// unfiltered title keeps its whole width for its text; a press on the button
// raises filterButtonClicked() instead of a title click. A title whose model
// header data says FilteredRole = true shows its button filled and its text
// in the highlight colour.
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
    // the buttons are off, the section is not in sight, or its button is not
    // shown (column neither filtered nor under the mouse).
    QRect filterButtonRect(int logicalIndex) const;
    // The title of a section as it is drawn: whole, or cut with "…" when its
    // room (the section less its button and sort marker) is too narrow.
    QString titleAsDrawn(int logicalIndex) const;

signals:
    void filterButtonClicked(int logicalIndex);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Where the parts of a title go within its section's rectangle.
    struct TitleParts {
        QRect button;  // empty when no button is shown
        QRect arrow;   // empty when no sort marker is shown
        QRect text;
    };
    TitleParts partsIn(const QRect& section, int logicalIndex) const;
    QRect buttonIn(const QRect& section) const;
    bool buttonShown(int logicalIndex) const;
    bool isFiltered(int logicalIndex) const;
    QString elidedTitle(int logicalIndex, int width) const;

    QColor m_lineColor = QColor(192, 192, 192);
    bool m_filterButtons = false;
    bool m_buttonPressed = false;   // the press went to a filter button
    int m_hovered = -1;             // section under the mouse, -1 none
};

} // namespace grid
