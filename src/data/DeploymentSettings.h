#pragma once
#include "db/ConnectionSettings.h"

namespace data {

// The connection values this build was configured with (driver, server,
// initial database, user, password, port). Fixed at build time; nothing is
// read from the environment or a file.
db::ConnectionSettings deploymentSettings();

} // namespace data
