#pragma once
#include "db/ConnectionSettings.h"

namespace data {

// The connection values this build was configured with (driver, server,
// initial database, user, port). Fixed at build time. The password is never
// one of them: see PasswordSource.h.
db::ConnectionSettings deploymentSettings();

} // namespace data
