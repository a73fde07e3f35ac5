#include "host/terminal_caps.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string_view>

namespace host {

namespace {

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

std::string_view value_of(EnvLookup env, const char* name) {
    const char* v = env(name);
    return v == nullptr ? std::string_view() : std::string_view(v);
}

bool names_utf8(std::string_view codeset) {
    std::string lower;
    for (char c : codeset) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return contains(lower, "utf-8") || contains(lower, "utf8");
}

}  // namespace

TerminalCaps detect_caps(EnvLookup env, bool utf8_locale) {
    TerminalCaps caps;
    const std::string_view term = value_of(env, "TERM");
    const std::string_view colorterm = value_of(env, "COLORTERM");
    const bool in_tmux = !value_of(env, "TMUX").empty();
    const bool in_screen = !in_tmux && !value_of(env, "STY").empty();

    caps.utf8 = utf8_locale;

    if (colorterm == "truecolor" || colorterm == "24bit") {
        caps.colour = ColourMode::TrueColour;
    } else if (contains(term, "256color") || contains(term, "-256")) {
        caps.colour = ColourMode::Indexed256;
    } else {
        caps.colour = ColourMode::Ansi16;
    }

    const bool linux_console = starts_with(term, "linux");
    const bool dec_terminal = starts_with(term, "vt") || term == "dumb" || term.empty();
    if (linux_console) {
        caps.cursor = CursorStyle::LinuxConsole;
    } else if (dec_terminal || starts_with(term, "putty") || in_screen) {
        caps.cursor = CursorStyle::None;
    } else {
        caps.cursor = CursorStyle::Decscusr;
    }

    if (starts_with(term, "rxvt")) {
        caps.keys = KeyFamily::Rxvt;
    } else if (linux_console) {
        caps.keys = KeyFamily::Linux;
    } else if (starts_with(term, "putty")) {
        caps.keys = KeyFamily::Putty;
    } else {
        caps.keys = KeyFamily::Xterm;
    }

    // Without a terminfo entry to go by, what the usual entries of these names say.
    const bool xterm_like = starts_with(term, "xterm") || starts_with(term, "vte") ||
                            starts_with(term, "kitty") || starts_with(term, "alacritty") ||
                            starts_with(term, "foot") || starts_with(term, "mlterm") ||
                            starts_with(term, "ms-terminal");
    const bool multiplexer = in_tmux || in_screen || starts_with(term, "screen") ||
                             starts_with(term, "tmux");
    caps.rep = !multiplexer && (xterm_like || starts_with(term, "putty-256color"));
    caps.ech = !dec_terminal || starts_with(term, "vt2") || starts_with(term, "vt3") ||
               starts_with(term, "vt4");
    caps.bce = !multiplexer && !starts_with(term, "kitty") && !dec_terminal;
    caps.bright_background = !linux_console;
    // The Linux console shows an OSC it does not know as text; GNU screen drops it.
    caps.palette_query = !linux_console && !dec_terminal &&
                         (in_tmux || (!in_screen && !starts_with(term, "screen")));
    caps.mouse = !dec_terminal;
    caps.meta_sends_escape = starts_with(term, "xterm") && !in_tmux && !in_screen;
    return caps;
}

bool locale_is_utf8() {
    if (std::setlocale(LC_CTYPE, "") != nullptr) return names_utf8(nl_langinfo(CODESET));
    // The locale named in the environment is not installed: go by its name.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') return names_utf8(v);
    }
    return false;
}

}  // namespace host
