// The whole program (menu, a form, the save, the closing screen) under any keys and mouse
// gestures. Checks: it ends only normally, with the closing screen and the cursor at row 12;
// a run that ends saves exactly one complete report, named by the file-name rule after the
// handle it holds; a run cut short (the input ran out) leaves no file at all, whole or partial.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/application_file.h"
#include "app/program.h"
#include "fuzz_input.h"
#include "fuzz_scratch.h"
#include "fuzz_script.h"
#include "host/scripted_host.h"
#include "pc/keyboard_layout.h"
#include "pc/machine.h"

namespace {

// Ends a run whose input keeps the program busy without waiting for it (a mouse button
// held down gives a code every 200 ms).
struct TimeBudgetSpent {};

class BudgetHost : public host::ScriptedHost {
public:
    host::Micros budget = 0;
    void wait(host::Micros deadline, bool wake_on_input) override {
        if (now() > budget) throw TimeBudgetSpent{};
        ScriptedHost::wait(deadline, wake_on_input);
    }
};

FuzzScratch Scratch;

std::string Read_File(const std::string& name) {
    std::string bytes;
    if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    return bytes;
}

void Check_Report(const std::string& name) {
    const std::string bytes = Read_File(name);
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        FUZZ_CHECK(end != std::string::npos);  // every line ends CR LF
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    FUZZ_CHECK(lines.size() == 38 || lines.size() == 40 || lines.size() == 42);
    FUZZ_CHECK(lines.back() == "<EOI>");
    // Line 19: the 15-character handle label, then the handle as typed.
    const std::string handle = lines[18].substr(15);
    FUZZ_CHECK(handle.size() <= 42);
    for (char c : handle) FUZZ_CHECK(c >= 32 && c <= 126);
    FUZZ_CHECK(Make_App_Name(handle) == name);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Scratch.make();
    std::atexit([] { std::filesystem::remove_all(Scratch.dir); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    pc::Setup setup;
    setup.mouse = in.byte() & 1;
    pc::power_on(setup);
    BudgetHost host;
    pc::attach_host(&host);
    // Mostly a form straight away; now and then Esc or whatever the input starts with.
    static const char kMenuKeys[] = {0, '1', '2', '3', '1', '2', '3', 27};
    if (const char menu_key = kMenuKeys[in.pick(8)]) host.key(static_cast<std::uint8_t>(menu_key), pc::scan_code_of(menu_key));
    const unsigned steps = Script_From(in, host);
    host.budget = 5'000'000 + steps * 600'000ull;

    Scratch.enter();
    bool ended = false;
    int code = -1;
    try {
        code = run_application();
        ended = true;
    } catch (const host::ScriptEnded&) {
    } catch (const TimeBudgetSpent&) {
    }
    const std::set<std::string> names = Names_Here();
    if (ended) {
        FUZZ_CHECK(code == 0);
        FUZZ_CHECK(pc::machine.cursor_col == 1 && pc::machine.cursor_row == 12);
        FUZZ_CHECK(names.size() <= 1);
        for (const std::string& name : names) Check_Report(name);
    } else {
        FUZZ_CHECK(names.empty());
    }
    for (const std::string& name : names) ::unlink(name.c_str());
    Scratch.leave();
    pc::attach_host(nullptr);
    return 0;
}
