// Opening a definition from the main window: modify, preview, print.
#include "app/MainForm.h"

namespace app {

void TmainForm::BtnModifClick(QObject*) {}

void TmainForm::BtnPreviewClick(QObject*) {}

void TmainForm::btnPrintClick(QObject*) {}

} // namespace app
