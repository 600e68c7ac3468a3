// Catalogue operations of the main window: new, copy, delete, edit.
#include "app/MainForm.h"

#include "catalogue/NouveauReport.h"
#include "common/Dialogs.h"
#include "data/DataReport.h"
#include "data/TableList.h"
#include "db/Field.h"
#include "db/Table.h"
#include "dbcontrols/DBComboBox.h"

#include <QToolButton>
#include <memory>
#include <utility>
#include <vector>

namespace app {

namespace {

// Suspends the display of a dataset's bound controls for a scope; they are
// refreshed once when it ends, also when the scope ends by an exception.
class ControlsSuspended {
public:
    explicit ControlsSuspended(db::Dataset& dataset) : m_dataset(dataset) { m_dataset.disableControls(); }
    ~ControlsSuspended()
    {
        try {
            m_dataset.enableControls();
        } catch (...) {
            // The controls re-read the row on their next change.
        }
    }
    ControlsSuspended(const ControlsSuspended&) = delete;
    ControlsSuspended& operator=(const ControlsSuspended&) = delete;

private:
    db::Dataset& m_dataset;
};

// Detaches the catalogue's after-insert handler for a scope, so the row
// appended there gets none of the defaults of a new definition.
class AfterInsertDetached {
public:
    explicit AfterInsertDetached(data::TDataRep& dataRep) : m_dataRep(dataRep)
    {
        m_dataRep.ReportSystem->clearAfterInsert();
    }
    ~AfterInsertDetached() { m_dataRep.attachReportSystemAfterInsert(); }
    AfterInsertDetached(const AfterInsertDetached&) = delete;
    AfterInsertDetached& operator=(const AfterInsertDetached&) = delete;

private:
    data::TDataRep& m_dataRep;
};

using ColumnValues = std::vector<std::pair<QString, QVariant>>;

// Every column of the current row but the generated key, nulls included,
// in the order of the column definitions.
ColumnValues currentRowValues(db::Dataset& dataset)
{
    ColumnValues values;
    for (int i = 0; i < dataset.fieldCount(); ++i) {
        const db::Field* f = dataset.field(i);
        if (f->autoIncrement() || f->name().compare(db::Table::keyName(), Qt::CaseInsensitive) == 0)
            continue;
        values.emplace_back(f->name(), f->value());
    }
    return values;
}

// The first list offers the user tables; the second the same names and a
// single space, the choice of a report with one table only.
void setTableChoices(catalogue::TNouveauReportForm& form, const data::TableList& tables)
{
    QStringList second = tables.toStringList();
    form.ComboFichier1->setChoices(tables.toStringList());
    second << QStringLiteral(" ");
    form.ComboFichier2->setChoices(second);
}

} // namespace

void TmainForm::NewReportClick(QObject* sender)
{
    const bool copy = sender == CopyReport;
    db::Table& catalogue = *m_dataRep.ReportSystem;

    ColumnValues source;
    if (copy)
        source = currentRowValues(catalogue);

    // Released when this handler ends, whether it shows the window or fails.
    auto form = std::make_unique<catalogue::TNouveauReportForm>(m_dataRep.reportSource);
    {
        ControlsSuspended suspended(catalogue);
        bool appended = false;
        try {
            if (copy) {
                AfterInsertDetached detached(m_dataRep);
                catalogue.append();
            } else {
                catalogue.append();   // ReportSystemAfterInsert sets the defaults
            }
            appended = true;
            for (const auto& [column, value] : source)
                catalogue.fieldByName(column)->setValue(value);
            // Stored at once: the definition exists whatever the user then does.
            catalogue.post();
        } catch (...) {
            // A row the database refused is not left pending behind a window
            // that is never shown.
            if (appended && catalogue.state() == db::Dataset::State::Insert)
                catalogue.cancel();
            throw;
        }
        setTableChoices(*form, *m_dataRep.TableList);
    }
    common::dialogs().execModal(*form);
}

void TmainForm::DelReportClick(QObject*)
{
    // No question: the definition goes at once. While a row is being
    // inserted this cancels the insertion instead.
    m_dataRep.ReportSystem->remove();
}

void TmainForm::GridEtatDblClick(QObject*)
{
    db::Table& catalogue = *m_dataRep.ReportSystem;
    auto form = std::make_unique<catalogue::TNouveauReportForm>(m_dataRep.reportSource);
    catalogue.refresh();
    {
        ControlsSuspended suspended(catalogue);
        setTableChoices(*form, *m_dataRep.TableList);
    }
    common::dialogs().execModal(*form);
}

} // namespace app
