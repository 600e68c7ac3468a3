#pragma once
#include <QDialog>
#include <QString>

#include <vector>

class QCheckBox;
class QFrame;
class QListWidget;
class QToolButton;

namespace data {
class TDataRep;
}
namespace db {
class Dataset;
class DatasetModel;
class DataSource;
class Query;
class Table;
} // namespace db
namespace grid {
class ColumnFilter;
class DataGrid;
class GridColumn;
struct FilterChoices;
} // namespace grid

namespace dictionary {

// The dictionary window: reads and edits ParaMPD in a grid, one table at a
// time or all of them, and adds the entries missing for the columns of the
// database ("Mise à jour base"). It works on datasets of its own over the
// data module's connection and reads the data module's TableList. Created,
// shown modally and released by the main window's MajMPDClick.
class TStruMajForm : public QDialog {
    Q_OBJECT
public:
    explicit TStruMajForm(data::TDataRep& dataRep, QWidget* parent = nullptr);
    ~TStruMajForm() override;

    // Controls, by their design names (owned by the window).
    QFrame* MainPanel = nullptr;
    QFrame* PanelDroit = nullptr;
    QToolButton* Quitter = nullptr;
    QListWidget* ListeFichier = nullptr;   // "TOUS", then the table names
    QCheckBox* viewCheck = nullptr;        // three states; only ticked counts
    QToolButton* MajBase = nullptr;
    grid::DataGrid* GridMPD = nullptr;

    // Data (owned by the window).
    db::Table* MPD = nullptr;          // ParaMPD, ID entries hidden by a server-side condition
    db::Query* MPDChamp = nullptr;     // the database's column list
    db::DataSource* StruSource = nullptr;

    // Handlers; each takes the control that raised the event.
    void FormShow(QObject* sender);
    // Applies the highlighted entry of the table list: on a change of entry,
    // and on a click on the highlighted entry after a run switched the
    // choice off.
    void ListeFichierClick(QObject* sender);
    void MajBaseClick(QObject* sender);
    void QuitterClick(QObject* sender);
    // Posts a pending edit. Throws when the post is refused: the window then
    // stays open with the edit still pending.
    void FormClose(QObject* sender);
    // Record filter of MPD, on while a table is chosen or a column filter of
    // the grid is on: the entry's Nom_table is the chosen table's name,
    // compared exactly (when a table is chosen), and every filtered grid
    // column accepts the entry's value.
    bool MPDFilterRecord(db::Dataset& dataSet);
    // The grid's column filters changed: MPD shows the rows that pass them
    // and the table choice. A pending edit is stored first; when that is
    // refused the filters go back to what MPD shows and the error is thrown.
    void GridMPDFilterChange(QObject* sender);
    // The entries of the filter list of grid column `index`: the values of
    // the rows that the table choice and the other columns' filters let
    // through. Stores a pending edit first (throws when refused).
    grid::FilterChoices GridMPDFilterChoices(int index);

    // The name of the chosen table ("" when all tables are shown).
    const QString& chosenTable() const { return FTableChoisie; }

public slots:
    // Every way of closing (Quitter, close box, Escape) comes here: the
    // window closes only when FormClose succeeds.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildDatasets();
    void buildGrid();
    void wireHandlers();
    void syncGridToDataset(int row);
    void sortOnTitle(int column);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Switches MPD's record filter on when the table choice or a column
    // filter needs it, and tests every row again.
    void applyRecordFilter();
    void setRecordFilter(bool on);
    bool recordFilterNeeded() const;
    std::vector<grid::ColumnFilter> gridFilters() const;

    data::TDataRep& m_dataRep;
    db::DatasetModel* m_model = nullptr;
    QString FTableChoisie;
    bool m_choiceStale = false;  // a run switched the table choice off; the list's highlight stayed
    std::vector<grid::ColumnFilter> m_appliedFilters;   // the column filters MPD applies now
    const grid::GridColumn* m_filterLeftAside = nullptr;  // column whose filter MPDFilterRecord skips
    bool m_shownOnce = false;
};

} // namespace dictionary
