// The program's entry on Windows: answers --help and --version, powers the PC on, runs the
// system in the console and gives the console back. The console host checks that it runs in
// a console large enough.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "app/program.h"
#include "host/windows_console_host.h"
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

    host::WindowsConsoleHost console;
    pc::power_on();
    pc::attach_host(&console);
    std::string error;
    if (!console.start(error)) {
        say(error);
        return host::WindowsConsoleHost::kExitCannotRun;
    }

    int code = 0;
    try {
        code = run_application();
    } catch (const pc::ProgramEnd& end) {
        code = end.exit_code;
    } catch (const std::exception& e) {
        console.finish();
        say(std::string("internal error: ") + e.what());
        return 70;
    }
    console.finish();
    pc::attach_host(nullptr);
    if (!pc::exit_message().empty()) say(pc::exit_message());
    return code;
}
