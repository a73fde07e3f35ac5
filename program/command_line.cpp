#include "program/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#ifndef QVZ_VERSION
#define QVZ_VERSION "unknown"
#endif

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

std::optional<int> answer_command_line(int argc, char** argv) {
    std::string complaint;
    switch (read_command_line(argc, argv, complaint)) {
        case Request::Help: return print(kUsage);
        case Request::Version: return print("apply " QVZ_VERSION "\n");
        case Request::Wrong: say(complaint); return kExitUsage;
        case Request::Run: break;
    }
    return std::nullopt;
}
