#pragma once
#include <QStringList>

namespace common {

// Makes the windows' design fonts available where the system lacks them.
// Tahoma and MS Sans Serif come from metric-compatible files that Debian
// installs outside the font configuration (package fonts-wine); Segoe UI,
// which no free font matches, falls back to Tahoma, whose narrow letters keep
// captions within their controls (the system's usual fallback is wider).
// Returns the families it registered. Call once, before any window is built.
QStringList installDesignFonts();

} // namespace common
