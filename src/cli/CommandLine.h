#pragma once

namespace cli {

// The command line of the program: `--pdf "<definition>" <file.pdf>`,
// `--list`, `--database <name or path>`, `--help` and `--version`. No window
// is shown and no display is needed; messages go to standard error in
// French.

// True when the arguments ask for the command line rather than the windows:
// any argument that begins with "--", or -h, -v or -?.
bool isCommandLine(int argc, char** argv);

// Runs the command line and returns the process's exit code: 0 on success,
// 1 on any error. Creates the application object itself, on the offscreen
// platform, so it must be called before any other exists.
int run(int argc, char** argv);

} // namespace cli
