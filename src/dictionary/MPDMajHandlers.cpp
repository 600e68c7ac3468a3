// The dictionary window's handlers: showing, the table choice, the
// synchronisation, sorting, row keys and closing.
#include "dictionary/MPDMaj.h"

#include "common/Dialogs.h"
#include "common/ErrorHandler.h"
#include "data/DataReport.h"
#include "data/TableList.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Table.h"
#include "dictionary/DatasetGuards.h"
#include "dictionary/Synchronisation.h"
#include "grid/ColumnFilter.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTableView>

namespace dictionary {

namespace {

const QString AllTables = QStringLiteral("TOUS");

// Shows the wait cursor for a scope.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

void TStruMajForm::FormShow(QObject*)
{
    ListeFichier->clear();
    ListeFichier->addItem(AllTables);
    if (const data::TableList* tables = m_dataRep.TableList)
        for (const QString& name : tables->toStringList())
            if (!name.startsWith(QLatin1String("MPD")))
                ListeFichier->addItem(name);
    MPD->open();
}

void TStruMajForm::ListeFichierClick(QObject*)
{
    GridMPD->commitPendingEdit();
    // Closing would drop an edit still pending.
    postPending(*MPD);
    ControlsSuspended suspended(*MPD);
    MPD->close();
    m_choiceStale = false;
    const int index = ListeFichier->currentRow();
    if (index <= 0) {
        MPD->setIndexFieldNames(QStringLiteral("Nom_Table,Ordre"));
        // Only the table choice goes; the column filters stay.
        FTableChoisie.clear();
        applyRecordFilter();
        GridMPD->column(0)->setVisible(true);
    } else {
        FTableChoisie = ListeFichier->item(index)->text();
        applyRecordFilter();
        GridMPD->column(0)->setVisible(false);
        MPD->setIndexFieldNames(QStringLiteral("Ordre"));
    }
    MPD->open();
    MPD->first();
}

void TStruMajForm::MajBaseClick(QObject*)
{
    GridMPD->commitPendingEdit();
    WaitCursor wait;
    // The run switches the table choice off (the list keeps its highlight)
    // and the record filter with it; the column filters apply again after
    // it, also when it stops on an error, since the grid still shows them.
    FTableChoisie.clear();
    m_choiceStale = true;
    SyncReport report;
    try {
        report = synchronise(*MPD, *MPDChamp, *m_dataRep.TableList, viewCheck->checkState() == Qt::Checked);
    } catch (...) {
        if (MPD->isActive())
            common::runGuarded([this] { applyRecordFilter(); });
        throw;
    }
    if (!GridMPD->filteredColumns().empty()) {
        ControlsSuspended suspended(*MPD);
        applyRecordFilter();
        MPD->first();
    }
    // A clean run says nothing; one that left columns out says which.
    if (!report.isClean())
        common::dialogs().showMessage(report.message());
}

void TStruMajForm::QuitterClick(QObject*)
{
    close();
}

void TStruMajForm::FormClose(QObject*)
{
    GridMPD->commitPendingEdit();
    if (MPD->isActive())
        postPending(*MPD);
}

bool TStruMajForm::MPDFilterRecord(db::Dataset& dataSet)
{
    if (!FTableChoisie.isEmpty()) {
        // A table name longer than the dictionary's column is stored cut.
        const db::Field& table = *dataSet.fieldByName(QStringLiteral("Nom_table"));
        if (table.asString() != storedForm(table, FTableChoisie))
            return false;
    }
    for (const grid::GridColumn* col : GridMPD->filteredColumns()) {
        if (col == m_filterLeftAside)
            continue;
        const db::Field* field = dataSet.fieldByName(col->fieldName());
        if (!col->acceptsCell(field->displayText(), field->value()))
            return false;
    }
    return true;
}

std::vector<grid::ColumnFilter> TStruMajForm::gridFilters() const
{
    std::vector<grid::ColumnFilter> filters;
    for (int i = 0; i < GridMPD->columnCount(); ++i)
        filters.push_back(GridMPD->columnFilter(i));
    return filters;
}

bool TStruMajForm::recordFilterNeeded() const
{
    if (!FTableChoisie.isEmpty())
        return true;
    for (const grid::GridColumn* col : GridMPD->filteredColumns())
        if (col != m_filterLeftAside)
            return true;
    return false;
}

void TStruMajForm::setRecordFilter(bool on)
{
    if (on && MPD->filtered() && MPD->isActive())
        MPD->setOnFilterRecord([this](db::Dataset& dataSet) { return MPDFilterRecord(dataSet); });   // tests every row again
    else
        MPD->setFiltered(on);
}

void TStruMajForm::applyRecordFilter()
{
    setRecordFilter(recordFilterNeeded());
    m_appliedFilters = gridFilters();
}

grid::FilterChoices TStruMajForm::GridMPDFilterChoices(int index)
{
    const grid::GridColumn* col = GridMPD->column(index);
    if (!col || !MPD->isActive() || !recordFilterNeeded())
        return GridMPD->filterChoices(index);
    GridMPD->commitPendingEdit();
    postPending(*MPD);
    // MPD shows for a moment the rows that pass every restriction but this
    // column's filter; the current row stays current (it passes both).
    ControlsSuspended suspended(*MPD);
    grid::FilterChoicesBuilder choices;
    m_filterLeftAside = col;
    try {
        setRecordFilter(recordFilterNeeded());
        const db::Field* field = MPD->fieldByName(col->fieldName());
        const int at = field->index();
        for (int row = 0; row < MPD->recordCount(); ++row) {
            const QVariant value = MPD->valueAt(row, at);
            choices.add(col->filterText(field->displayTextFor(value), value));
        }
    } catch (...) {
        m_filterLeftAside = nullptr;
        setRecordFilter(recordFilterNeeded());
        throw;
    }
    m_filterLeftAside = nullptr;
    setRecordFilter(recordFilterNeeded());
    return choices.take();
}

void TStruMajForm::GridMPDFilterChange(QObject*)
{
    try {
        GridMPD->commitPendingEdit();
        if (MPD->isActive())
            postPending(*MPD);
    } catch (...) {
        // The rows stay as they are: so do the titles.
        const QSignalBlocker quiet(GridMPD);
        for (int i = 0; i < GridMPD->columnCount() && std::size_t(i) < m_appliedFilters.size(); ++i)
            GridMPD->setColumnFilter(i, m_appliedFilters[std::size_t(i)]);
        throw;
    }
    ControlsSuspended suspended(*MPD);
    applyRecordFilter();
    if (MPD->isActive())
        MPD->first();
}

void TStruMajForm::done(int result)
{
    try {
        FormClose(this);
    } catch (...) {
        // The edit stays pending and the window open, so nothing typed is lost.
        common::handleCurrentException();
        return;
    }
    QDialog::done(result);
}

void TStruMajForm::sortOnTitle(int column)
{
    const grid::GridColumn* col = GridMPD->column(column);
    if (col && MPD->isActive())
        MPD->setIndexFieldNames(col->fieldName());
}

bool TStruMajForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != GridMPD->view() || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The grid's own row keys: Insert adds a row (no default values),
    // Ctrl+Delete deletes the current one after a confirmation.
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
        common::runGuarded([this] {
            if (MPD->isActive())
                MPD->insert();
        });
        return true;
    }
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
        common::runGuarded([this] {
            if (MPD->isActive() && !MPD->isEmpty()
                && common::dialogs().confirm(QStringLiteral("Supprimer l'enregistrement ?")))
                MPD->remove();
        });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace dictionary
