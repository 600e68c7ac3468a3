/*
 * Supplies the application code as one constant string, the same on every call.
 */
#include "common/AppCode.h"

namespace common {

QString ApplicationCode() { return QStringLiteral("XX"); }

} // namespace common
