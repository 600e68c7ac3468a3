// Opening a definition from the main window: modify, preview, print. Each
// builds a layout window for the catalogue's current definition, loads it,
// builds its columns, then shows the window or previews or prints the
// report without showing it, and releases the window, also on failure.
#include "app/MainForm.h"

#include "common/Dialogs.h"
#include "data/DataReport.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Table.h"
#include "layout/LayoutGlobals.h"
#include "layout/MainReport.h"

#include <QToolButton>
#include <memory>

namespace app {

namespace {

enum class OpenMode { Modify, Preview, Print };

void openReport(data::TDataRep& dataRep, OpenMode mode, QWidget* parent)
{
    db::Table& catalogue = *dataRep.ReportSystem;
    if (!catalogue.isActive() || catalogue.eof())
        return;

    const auto form = std::make_unique<layout::TMainReportForm>(dataRep, parent);
    form->Query->setFetchAll(mode != OpenMode::Modify);
    form->TableReport->setSql(
        {QStringLiteral("Select * from ParaReportSystem where ID=")
         + QString::number(catalogue.fieldByName(QStringLiteral("ID"))->asInteger())});
    layout::CurrentReportName = catalogue.fieldByName(QStringLiteral("Nom"))->asString();
    form->LoadRapport();
    form->LoadColonnes();
    switch (mode) {
    case OpenMode::Modify:
        common::dialogs().execModal(*form);
        break;
    case OpenMode::Preview:
        form->BtnPreviewClick(form->BtnPreview);
        break;
    case OpenMode::Print:
        form->BtnPreviewClick(form->btnPrint);
        break;
    }
}

} // namespace

void TmainForm::BtnModifClick(QObject*)
{
    openReport(m_dataRep, OpenMode::Modify, this);
}

void TmainForm::BtnPreviewClick(QObject*)
{
    openReport(m_dataRep, OpenMode::Preview, this);
}

void TmainForm::btnPrintClick(QObject*)
{
    openReport(m_dataRep, OpenMode::Print, this);
}

} // namespace app
