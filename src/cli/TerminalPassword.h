#pragma once
#include <QString>

namespace cli {

// True when standard input is a terminal, where a password may be asked.
bool stdinIsTerminal();

// Writes `question` to standard error and reads one line from standard input
// without echoing it. False at end of input (the user cancelled).
bool readPasswordFromTerminal(const QString& question, QString& password);

} // namespace cli
