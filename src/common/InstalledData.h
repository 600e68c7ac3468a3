#pragma once
#include <QString>

namespace common {

// Where an installed Tabulon keeps its read-only data (the SQL creation
// scripts under sql/, the demo database under demo/): <prefix>/share/tabulon
// beside <prefix>/bin, the folder of the program. Empty when the program runs
// from its build folder, which has no such folder beside it.
QString installedDataFolder();
// The same for a program in `programFolder`.
QString installedDataFolder(const QString& programFolder);

// `relative` (as "sql/sqlite/tables.sql") as an absolute path in the
// installed data folder when it is there; else `relative` unchanged (a path
// in the source tree).
QString installedDataPath(const QString& relative);

} // namespace common
