// The program's entry on Windows: answers --help and --version, powers the PC on, runs the
// system in the console and gives the console back. The console host checks that it runs in
// a console large enough.
#include <optional>
#include <string>

#include "host/windows_console_host.h"
#include "program/command_line.h"
#include "program/run_system.h"

int main(int argc, char** argv) {
    if (const std::optional<int> answered = answer_command_line(argc, argv)) return *answered;

    host::WindowsConsoleHost console;
    return run_system_on(console, host::WindowsConsoleHost::kExitCannotRun);
}
