// The program's command line: it takes no arguments, but answers --help (-h) and --version
// without a terminal, as every Unix program does, and refuses anything else. Shared by the
// entry points of every platform.
#pragma once

#include <optional>

// The exit code when the command line has been answered (usage or version printed: 0; a
// wrong argument: 64, with one line on standard error), or nothing when the program is to
// run.
std::optional<int> answer_command_line(int argc, char** argv);
