// The connection step of the main window.
#include "app/MainForm.h"
#include "common/Dialogs.h"
#include "data/DataReport.h"
#include "data/TableList.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/SqlDialect.h"
#include "db/Table.h"

#include <QComboBox>

namespace app {

void TmainForm::btnConnexionClick(QObject*)
{
    data::TDataRep& dm = m_dataRep;
    db::Connection& connection = *dm.MSConnection;

    // Only a refused connection is handled here; any other failure goes to
    // the general error handler. A refusal leaves TableList as it was and
    // the catalogue closed.
    try {
        if (connection.isOpen())
            connection.close();   // closes the catalogue and every other dataset
        connection.setDatabaseName(ComboDatabase->currentText());
        connection.open();
    } catch (const db::DbError& e) {
        common::dialogs().showMessage(e.message());
        return;
    }

    dm.TableList->clear();
    db::Query& query = *dm.Query;
    query.clearSql();
    for (const QString& line : connection.dialect().tableListStatement())
        query.addSql(line);
    query.open();
    query.first();
    while (!query.eof()) {
        const QString name = query.fieldByName(QStringLiteral("TABLE_NAME"))->asString();
        // Our own dictionary tables (MPD...) are left out; the test is
        // case-sensitive and a shorter name is compared whole.
        if (name.left(3) != QLatin1String("MPD"))
            dm.TableList->append(name);
        query.next();
    }
    query.close();

    dm.ReportSystem->open();
}

} // namespace app
