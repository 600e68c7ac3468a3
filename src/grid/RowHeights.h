#pragma once
#include <QFont>
#include <QHash>
#include <QObject>
#include <functional>

class QTableView;

namespace grid {

class CellDelegate;

// The heights of a grid's rows: one line of the data font, or as many lines
// as the row's wrapping cells need (at most a given number of lines), fitted
// for the rows in sight only, so that a large model costs no more than a
// screenful. With user resizing on, a handle at the left of each row lets
// the user drag its height; a row the user sized keeps that height until
// the rows change.
class RowHeights final : public QObject {
public:
    struct Hooks {
        std::function<QFont()> dataFont;
        std::function<bool()> anyVisibleWrap;   // whether a shown column wraps its text
        std::function<void()> geometryChanged;  // rows were resized with the view's signals held
    };
    RowHeights(QTableView* view, CellDelegate* delegate, int maxLines, Hooks hooks, QObject* parent);

    // Takes the bounds of a row from the data font, then fits again.
    void applyFont();
    // Fits the rows in sight once the event loop is free again.
    void schedule();
    // Fits the rows in sight now.
    void fit();
    // The row handle: the user may drag a row's height.
    void setUserResizable(bool on);
    bool userResizable() const { return m_userResizable; }
    // Heights the user gave rows are dropped (the rows changed).
    void forgetUserHeights() { m_userHeights.clear(); }

private:
    void onRowResized(int row, int oldSize, int newSize);

    QTableView* m_view;
    CellDelegate* m_delegate;
    int m_maxLines;
    Hooks m_hooks;
    bool m_pending = false;         // a fitting pass is queued
    bool m_applying = false;        // bounds being set: resizes are not the user's
    bool m_userResizable = false;
    QHash<int, int> m_userHeights;  // row -> px, as the user dragged it
};

} // namespace grid
