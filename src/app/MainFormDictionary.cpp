// The main window's entry to the data dictionary.
#include "app/MainForm.h"

#include "common/Dialogs.h"
#include "dictionary/MPDMaj.h"

#include <memory>

namespace app {

void TmainForm::MajMPDClick(QObject*)
{
    // Created for this one showing and released when it has closed.
    auto form = std::make_unique<dictionary::TStruMajForm>(m_dataRep);
    common::dialogs().execModal(*form);
}

} // namespace app
