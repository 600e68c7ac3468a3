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
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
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
    const int index = ListeFichier->currentRow();
    if (index <= 0) {
        MPD->setIndexFieldNames(QStringLiteral("Nom_Table,Ordre"));
        FTableChoisie.clear();
        MPD->setFiltered(false);
        GridMPD->column(0)->setVisible(true);
    } else {
        FTableChoisie = ListeFichier->item(index)->text();
        MPD->setFiltered(true);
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
    synchronise(*MPD, *MPDChamp, *m_dataRep.TableList, viewCheck->checkState() == Qt::Checked);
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
    return dataSet.fieldByName(QStringLiteral("Nom_table"))->asString() == FTableChoisie;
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
