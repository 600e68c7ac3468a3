// The main window's entry to the data dictionary.
#include "app/MainForm.h"

namespace app {

void TmainForm::MajMPDClick(QObject*) {}

} // namespace app
