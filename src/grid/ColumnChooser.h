#pragma once
#include <QDialog>

class QGroupBox;
class QListWidget;
class QListWidgetItem;

namespace grid {

class DataGrid;

// The column chooser: lists every column of a grid by its title, hidden ones
// and those without a data field included, each ticked when the column is
// visible. Ticking, unticking and reordering (dragging an entry, or
// Shift+Up / Shift+Down) are applied to the grid at once. Only an OK button;
// Escape and the close box answer it too. Run it through
// common::dialogs().execModal(chooser).
class ColumnChooser : public QDialog {
    Q_OBJECT
public:
    explicit ColumnChooser(DataGrid* grid, QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }

    // Number of list rows shown without scrolling: `count` brought to at most
    // the number of entries, then raised to at least MinimumCount.
    void setDefaultCount(int count);
    int defaultCount() const;
    static constexpr int MinimumCount = 4;

    // Lists the grid's columns again (done by itself when the grid's columns change).
    void refresh();

    QListWidget* list() const { return m_list; }
    QGroupBox* frame() const { return m_frame; }

    // Moves the selected entry, and its column, one place up (-1) or down (+1).
    void moveCurrent(int step);

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onItemChanged(QListWidgetItem* item);
    // Entries of the columns at indexes first..last take their titles again.
    void updateTitles(int first, int last);
    void applyListOrder();
    void updateListHeight();

    DataGrid* m_grid;
    QGroupBox* m_frame;
    QListWidget* m_list;
    int m_requestedCount = MinimumCount;
    bool m_filling = false;
};

} // namespace grid
