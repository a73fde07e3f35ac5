// What both entry points do once their host is chosen: power the PC on, run the system on that
// host, give the terminal or console back, and turn the way the run ended into the exit code.
#pragma once

#include <cstdio>
#include <exception>
#include <string>

#include "app/program.h"
#include "pc/machine.h"

// One line on standard error, behind the program's name.
inline void say(const std::string& text) {
    const std::string line = "apply: " + text + "\n";
    std::fputs(line.c_str(), stderr);
}

// Runs the system on `host` (a terminal or console host with start and finish). A host that
// cannot start gives `cannot_run`; an internal error gives 70.
template <class Host>
int run_system_on(Host& host, int cannot_run) {
    pc::power_on();
    pc::attach_host(&host);
    std::string error;
    if (!host.start(error)) {
        say(error);
        return cannot_run;
    }

    int code = 0;
    try {
        code = run_application();
    } catch (const pc::ProgramEnd& end) {
        code = end.exit_code;
    } catch (const std::exception& e) {
        host.finish();
        say(std::string("internal error: ") + e.what());
        return 70;
    }
    host.finish();
    pc::attach_host(nullptr);
    if (!pc::exit_message().empty()) say(pc::exit_message());
    return code;
}
