// The program's entry: answers --help and --version, checks that it runs in a terminal large
// enough, powers the PC on, runs the system on the terminal host and gives the terminal back.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <unistd.h>

#include "app/program.h"
#include "host/terminal_caps.h"
#include "host/terminal_host.h"
#include "pc/machine.h"

namespace {

void say(const std::string& text) {
    const std::string line = "apply: " + text + "\n";
    std::fputs(line.c_str(), stderr);
}

constexpr int kExitUsage = 64;    // a wrong command line (sysexits EX_USAGE)
constexpr int kExitOutput = 74;   // --help or --version could not be written (EX_IOERR)

constexpr const char* kUsage =
    "Usage: apply [--help | --version]\n"
    "\n"
    "Fills in the QVZ group's application form, full screen, in this terminal\n"
    "(at least 80 x 25), and saves the answers in the current directory as a file\n"
    "named after the handle given in the first field, HANDLE.APP.\n"
    "\n"
    "Keys: on the menu 1, 2 or 3 chooses a form; Esc leaves without an application.\n"
    "In a form Tab, Enter or Down goes to the next field, Shift-Tab or Up to the\n"
    "previous one; Left, Right, Home and End move in the field; Ins switches insert\n"
    "and overwrite; Alt-D clears the field, Alt-E erases all fields; F10 saves and\n"
    "finishes. Where the terminal keeps F10 for itself, press Esc and then 0 (Esc\n"
    "and a digit act as F1..F10).\n"
    "\n"
    "Exit status: 0 saved, or left from the menu; 1 not saved; 2 form definition\n"
    "error; 3 cannot run here (not a terminal, too small, unusable terminal type);\n"
    "4 terminal lost; 64 wrong command line; 70 internal error.\n"
    "\n"
    "See apply(1).\n";

enum class Request { Run, Help, Version, Wrong };

// The program takes no arguments; --help (-h) and --version are answered without a
// terminal, and "--" alone ends the options as usual.
Request read_command_line(int argc, char** argv, std::string& complaint) {
    int first = 1;
    if (first < argc && std::string_view(argv[first]) == "--") ++first;
    if (first >= argc) return Request::Run;
    const std::string_view arg = argv[first];
    if (first == 1 && argc == 2) {
        if (arg == "--help" || arg == "-h") return Request::Help;
        if (arg == "--version") return Request::Version;
    }
    if (first == 1 && arg.size() > 1 && arg[0] == '-') {
        complaint = "unknown option '" + std::string(arg) + "'";
    } else {
        complaint = "unexpected argument '" + std::string(arg) + "'";
    }
    complaint += " (apply --help tells what it takes)";
    return Request::Wrong;
}

// Writes text to standard output; a write that fails (a full disk, a closed pipe) is
// reported, as a script relying on the output would want.
int print(const char* text) {
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        say(std::string("cannot write to standard output: ") + std::strerror(errno));
        return kExitOutput;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string complaint;
    switch (read_command_line(argc, argv, complaint)) {
        case Request::Help: return print(kUsage);
        case Request::Version: return print("apply " QVZ_VERSION "\n");
        case Request::Wrong: say(complaint); return kExitUsage;
        case Request::Run: break;
    }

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
