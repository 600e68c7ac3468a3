#pragma once
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

namespace report {

// What part of the report an item belongs to; lets callers and tests find
// the header, the totals or a given cell without measuring positions.
enum class ItemRole {
    PageHeader,
    PageTitle,
    ColumnTitle,
    Cell,
    GroupHeader,
    GroupTotal,
    GrandTotal,
    GridLine,
    Border,
    ClosingNote,
};

// One positioned item of a page. Coordinates are millimetres from the top
// left corner of the sheet as printed.
struct PageItem {
    enum class Kind { Text, Line, Box };
    Kind kind = Kind::Text;
    ItemRole role = ItemRole::Cell;
    QRectF rect;     // Text and Box: the box; Line: from topLeft() to bottomRight()
    QString text;
    QFont font;      // point sizes
    int flags = 0;   // Qt::Alignment | Qt::TextWordWrap
    QColor color = Qt::black;
    double penWidth = 0.0;  // mm, lines and boxes
    int column = -1;        // visible column index, for cells and totals
};

// One laid out page.
struct Page {
    int number = 0;       // 1-based
    double width = 0.0;   // mm
    double height = 0.0;  // mm
    qint64 firstRow = 0;  // rows laid out on the page: [firstRow, endRow)
    qint64 endRow = 0;
    QVector<PageItem> items;

    // The texts of the items of one role, in page order.
    QStringList texts(ItemRole role) const;
    // Whether any text item of the page reads exactly `text`.
    bool containsText(const QString& text) const;
};

} // namespace report
