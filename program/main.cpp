// The program's entry: answers --help and --version, checks that it runs in a terminal large
// enough, powers the PC on, runs the system on the terminal host and gives the terminal back.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <unistd.h>

#include "app/program.h"
#include "host/terminal_caps.h"
#include "host/terminal_host.h"
#include "pc/machine.h"
#include "program/command_line.h"

namespace {

void say(const std::string& text) {
    const std::string line = "apply: " + text + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace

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

    pc::power_on();
    pc::attach_host(&terminal);
    std::string error;
    if (!terminal.start(error)) {
        say(error);
        return host::kExitCannotRun;
    }

    int code = 0;
    try {
        code = run_application();
    } catch (const pc::ProgramEnd& end) {
        code = end.exit_code;
    } catch (const std::exception& e) {
        terminal.finish();
        say(std::string("internal error: ") + e.what());
        return 70;
    }
    terminal.finish();
    pc::attach_host(nullptr);
    if (!pc::exit_message().empty()) say(pc::exit_message());
    return code;
}
