#pragma once
#include "db/ConnectionSettings.h"

#include <QString>

namespace data {

// The connection values this build was configured with (driver, server,
// initial database, user, port). Fixed at build time. The password is never
// one of them: see PasswordSource.h.
db::ConnectionSettings deploymentSettings();

// The folder of the SQLite databases: `configured` (fixed at build time);
// when it does not exist on this machine (a program installed from a
// package built elsewhere), the installed demo's folder `installedData`/demo
// when that one exists.
QString sqliteFolder(const QString& configured, const QString& installedData);

// Most rows a report prints ("Select top <limit> * "); 0 for no limit.
// Fixed at build time (TABULON_REPORT_ROW_LIMIT).
int reportRowLimit();

} // namespace data
