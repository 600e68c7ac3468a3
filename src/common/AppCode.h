#pragma once
#include <QString>

namespace common {

// Process-wide code of the application: names its settings branch and opens
// the left caption of every printed page header.
QString ApplicationCode();

} // namespace common
