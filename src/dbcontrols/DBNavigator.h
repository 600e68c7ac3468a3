#pragma once
#include <QWidget>
#include <array>

class QToolButton;

namespace db {
class DataSource;
class Dataset;
} // namespace db

namespace dbcontrols {

class FieldDataLink;

// Record navigator, 240 x 25 px: ten picture buttons that move through the
// rows of the dataset behind a data source and edit it. A button is enabled
// only when its action applies:
//   closed dataset        nothing;
//   no row                insert and refresh;
//   first / prior         not on the first row;
//   next / last           not on the last row;
//   delete                a row is there (an inserted row is cancelled);
//   edit                  browsing a row;
//   post / cancel         editing or inserting;
//   refresh               browsing.
// Only table datasets are written back, so on any other dataset the editing
// buttons stay disabled. Delete asks "Supprimer l'enregistrement ?" first.
// Every action runs through the general error handler.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    static constexpr int ButtonCount = 10;

    explicit DBNavigator(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;

    QToolButton* button(Button which) const { return m_buttons[which]; }
    // Runs the action of a button as a click would (errors reported).
    void BtnClick(Button which);

private:
    void runAction(Button which);
    void updateButtons();

    std::array<QToolButton*, ButtonCount> m_buttons{};
    // Follows the dataset behind the data source; no field is bound.
    FieldDataLink* m_link = nullptr;
};

} // namespace dbcontrols
