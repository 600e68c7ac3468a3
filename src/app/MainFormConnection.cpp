// The connection step of the main window: the data module connects, this
// window shows what went wrong.
#include "app/MainForm.h"
#include "common/Dialogs.h"
#include "data/DataReport.h"
#include "db/DbError.h"

#include <QComboBox>

namespace app {

void TmainForm::btnConnexionClick(QObject*)
{
    data::TDataRep& dm = m_dataRep;

    // Only a refused connection is handled here; any other failure goes to
    // the general error handler. A refusal leaves TableList as it was and
    // the catalogue closed.
    try {
        dm.OpenConnection(ComboDatabase->currentText(), [](const QString& question, QString& password) {
            return common::dialogs().askPassword(question, password);
        });
    } catch (const db::DbError& e) {
        common::dialogs().showMessage(e.message());
        return;
    }
    dm.LoadCatalogue();
}

} // namespace app
