// Catalogue operations of the main window: new, copy, delete, edit.
#include "app/MainForm.h"

namespace app {

void TmainForm::NewReportClick(QObject*) {}

void TmainForm::DelReportClick(QObject*) {}

void TmainForm::GridEtatDblClick(QObject*) {}

} // namespace app
