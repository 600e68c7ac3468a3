/*
 * Assembles the connection values fixed at build time. When the configured SQLite folder is absent
 * it moves to the installed demo folder, and it supplies SQL Server's port for ODBC.
 */
#include "data/DeploymentSettings.h"

#include "DeploymentValues.h"
#include "db/Odbc.h"

#include "common/InstalledData.h"

#include <QFileInfo>

namespace data {

db::ConnectionSettings deploymentSettings()
{
    db::ConnectionSettings s;
    s.driver = QString::fromUtf8(TABULON_DEPLOY_DRIVER);
    s.server = QString::fromUtf8(TABULON_DEPLOY_SERVER);
    s.database = QString::fromUtf8(TABULON_DEPLOY_NAME);
    s.user = QString::fromUtf8(TABULON_DEPLOY_USER);
    s.odbcDriver = QString::fromUtf8(TABULON_DEPLOY_ODBC_DRIVER);
    s.port = TABULON_DEPLOY_PORT;
    // For SQLite the server field holds the folder of the database files.
    if (s.driver == u"QSQLITE")
        s.server = sqliteFolder(s.server, common::installedDataFolder());
    s.loginTimeoutSeconds = 15;
    // SQL Server's port unless the ODBC driver is PostgreSQL's, whose own
    // default applies.
    if (s.port == 0 && s.driver == u"QODBC" && db::odbc::driverKind(s.odbcDriver) != db::odbc::DriverKind::PostgreSql)
        s.port = 1433;
    return s;
}

QString sqliteFolder(const QString& configured, const QString& installedData)
{
    // The configured folder wins whenever it exists. Otherwise <installedData>/demo is taken only
    // if it exists too, and the configured folder is returned unchanged as a last resort.
    if (QFileInfo(configured).isDir() || installedData.isEmpty())
        return configured;
    const QString demo = installedData + QStringLiteral("/demo");
    return QFileInfo(demo).isDir() ? demo : configured;
}

int reportRowLimit()
{
    return TABULON_DEPLOY_ROW_LIMIT;
}

} // namespace data
