// The program's entry: answers --help and --version, checks that it runs in a terminal large
// enough, powers the PC on, runs the system on the terminal host and gives the terminal back.
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

#include "host/terminal_caps.h"
#include "host/terminal_host.h"
#include "program/command_line.h"
#include "program/run_system.h"

int main(int argc, char** argv) {
    if (const std::optional<int> answered = answer_command_line(argc, argv)) return *answered;

    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        say("standard input and output must be a terminal");
        return host::kExitCannotRun;
    }
    host::TerminalHost::Options options;
    options.caps = host::describe_terminal(
        [](const char* name) -> const char* { return std::getenv(name); }, host::locale_is_utf8());
    if (const std::string why = host::unusable_terminal(options.caps); !why.empty()) {
        say(why);
        return host::kExitCannotRun;
    }
    host::TerminalSize size;
    if (host::terminal_size(STDOUT_FILENO, size) && host::too_small(size)) {
        say("the terminal is " + std::to_string(size.cols) + " x " + std::to_string(size.rows) +
            "; it needs at least 80 x 25");
        return host::kExitCannotRun;
    }

    host::TerminalHost terminal(options);
    return run_system_on(terminal, host::kExitCannotRun);
}
