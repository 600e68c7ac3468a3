#pragma once
#include "db/ConnectionSettings.h"

namespace data {

// The connection values this build was configured with (driver, server,
// initial database, user, port). Fixed at build time. The password is never
// one of them: see PasswordSource.h.
db::ConnectionSettings deploymentSettings();

// Most rows a report prints ("Select top <limit> * "); 0 for no limit.
// Fixed at build time (TABULON_REPORT_ROW_LIMIT).
int reportRowLimit();

} // namespace data
