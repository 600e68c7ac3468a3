#pragma once
#include <QString>
#include <QStringList>

namespace common {

// Files the program must never write over nor open itself while they are in
// use: an open SQLite database and its journal files. Closing any handle on
// the database file drops every POSIX lock the process holds on it, and
// overwriting it loses the user's data.
//
// Paths are compared by their canonical form (links and "." / ".." resolved),
// so another spelling of the same file is recognised.

// Registers `path` and the files named `path` + each of `suffixes`. Each call
// adds one registration; releaseFile() removes one.
void protectFile(const QString& path, const QStringList& suffixes = {});
void releaseFile(const QString& path);

// True when `target` is a registered file or one of its registered companions.
bool isProtectedFile(const QString& target);

// Throws common::Error with a French message when `target` is protected.
void refuseProtectedFile(const QString& target);

} // namespace common
