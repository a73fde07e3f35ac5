#include "host/terminal_terminfo.h"

#include <string_view>

#include "pc/keyboard_layout.h"

#if QVZ_HAVE_TERMINFO
#include <curses.h>
#include <term.h>
#include <unistd.h>
#endif

namespace host {

std::vector<TerminfoKey> terminfo_key_entries(const TerminalCaps& caps) {
    struct Meaning {
        std::string_view name;
        std::uint8_t ch;
        std::uint8_t scan;
    };
    static constexpr Meaning kMeanings[] = {
        {"kcuu1", 0, pc::scan::Up},     {"kcud1", 0, pc::scan::Down},
        {"kcub1", 0, pc::scan::Left},   {"kcuf1", 0, pc::scan::Right},
        {"khome", 0, pc::scan::Home},   {"kend", 0, pc::scan::End},
        {"kich1", 0, pc::scan::Ins},    {"kdch1", 0, pc::scan::Del},
        {"kpp", 0, pc::scan::PgUp},     {"knp", 0, 0x51},
        {"kcbt", 0, pc::scan::ShiftTab}, {"kbs", 8, 0x0E},
        {"kent", 13, 0x1C},             {"kLFT5", 0, pc::scan::CtrlLeft},
        {"kRIT5", 0, pc::scan::CtrlRight},
        {"kf1", 0, pc::scan::F1},       {"kf2", 0, pc::scan::F1 + 1},
        {"kf3", 0, pc::scan::F1 + 2},   {"kf4", 0, pc::scan::F1 + 3},
        {"kf5", 0, pc::scan::F1 + 4},   {"kf6", 0, pc::scan::F1 + 5},
        {"kf7", 0, pc::scan::F1 + 6},   {"kf8", 0, pc::scan::F1 + 7},
        {"kf9", 0, pc::scan::F1 + 8},   {"kf10", 0, pc::scan::F10},
        {"kf11", 0, 0x85},              {"kf12", 0, 0x86},
    };
    std::vector<TerminfoKey> keys;
    for (const KeyCapability& cap : caps.terminfo_keys) {
        if (cap.sequence.size() < 2) continue;
        for (const Meaning& m : kMeanings) {
            if (cap.name == m.name) keys.push_back({cap.sequence, m.ch, m.scan});
        }
    }
    return keys;
}

#if QVZ_HAVE_TERMINFO

namespace {

// The key capabilities handed on: the standard ones, then the extended names of keys with
// modifiers (suffix 2 shift ... 8 ctrl+alt+shift, as in the xterm entries).
std::vector<std::string> key_capability_names() {
    std::vector<std::string> names = {"kcuu1", "kcud1", "kcub1", "kcuf1", "khome", "kend",
                                      "kich1", "kdch1", "kpp",   "knp",   "kbs",   "kcbt",
                                      "kent",  "kb2",   "ka1",   "ka3",   "kc1",   "kc3"};
    for (int n = 1; n <= 63; ++n) names.push_back("kf" + std::to_string(n));
    for (const char* key : {"kUP", "kDN", "kLFT", "kRIT", "kHOM", "kEND", "kIC", "kDC", "kPRV",
                            "kNXT"}) {
        names.emplace_back(key);
        for (int modifiers = 3; modifiers <= 7; ++modifiers) {
            names.push_back(key + std::to_string(modifiers));
        }
    }
    return names;
}

// The library takes the names as char*, not const char*, in some versions.
const char* string_cap(const std::string& name) {
    std::string copy = name;
    const char* value = tigetstr(copy.data());
    // 0: absent; (char*)-1: not a string capability (ncurses says so for extended names the
    // entry does not have).
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the library's own "not a string" value.
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
    return value;
}

bool flag_cap(const std::string& name) {
    std::string copy = name;
    return tigetflag(copy.data()) > 0;
}

// A string to send as it is: without the delays ("$<5>", "$<2*/>") that terminfo writes into
// some strings for slow hardware terminals; a terminal emulator needs none.
std::string without_padding(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = p + 2;
            while ((*end >= '0' && *end <= '9') || *end == '.' || *end == '*' || *end == '/') ++end;
            if (*end == '>') {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

int number_cap(const std::string& name) {
    std::string copy = name;
    const int value = tigetnum(copy.data());
    return value >= 0 ? value : -1;
}

}  // namespace

TerminfoResult read_terminfo(const std::string& term, TerminfoEntry& entry) {
    entry = TerminfoEntry();
    std::string name = term;
    int error = 0;
    // errret set: the library reports instead of printing and exiting. The output file is
    // only used to ask for the window size.
    if (setupterm(name.data(), STDOUT_FILENO, &error) != OK) {
        return error == -1 ? TerminfoResult::NoDatabase : TerminfoResult::NoEntry;
    }

    entry.cursor_addressing = string_cap("cup") != nullptr;
    entry.colours = number_cap("colors");
    entry.direct_colour = flag_cap("RGB") || flag_cap("Tc") || number_cap("RGB") > 0 ||
                          string_cap("RGB") != nullptr;
    entry.rep = string_cap("rep") != nullptr;
    entry.ech = string_cap("ech") != nullptr;
    entry.bce = flag_cap("bce");
    entry.cursor_style = string_cap("Ss") != nullptr;
    entry.mouse = string_cap("kmous") != nullptr;
    if (const char* on = string_cap("smkx")) entry.keypad_on = without_padding(on);
    if (const char* off = string_cap("rmkx")) entry.keypad_off = without_padding(off);
    for (const std::string& key : key_capability_names()) {
        if (const char* sequence = string_cap(key); sequence != nullptr && *sequence != '\0') {
            entry.keys.push_back({key, sequence});
        }
    }

    // Everything needed is copied; the library's copy of the entry goes.
    del_curterm(cur_term);
    return TerminfoResult::Found;
}

#else

TerminfoResult read_terminfo(const std::string&, TerminfoEntry& entry) {
    entry = TerminfoEntry();
    return TerminfoResult::NoDatabase;
}

#endif

}  // namespace host
