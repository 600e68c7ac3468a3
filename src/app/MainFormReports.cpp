// Opening a definition from the main window: modify, preview, print. Each
// runs the opening sequence on the catalogue's current definition.
#include "app/MainForm.h"

#include "layout/OpeningSequence.h"

namespace app {

void TmainForm::BtnModifClick(QObject*)
{
    layout::openReport(m_dataRep, layout::OpenMode::Modify, this);
}

void TmainForm::BtnPreviewClick(QObject*)
{
    layout::openReport(m_dataRep, layout::OpenMode::Preview, this);
}

void TmainForm::btnPrintClick(QObject*)
{
    layout::openReport(m_dataRep, layout::OpenMode::Print, this);
}

} // namespace app
