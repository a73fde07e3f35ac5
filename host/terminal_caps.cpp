#include "host/terminal_caps.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string_view>

#include "host/terminal_terminfo.h"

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

namespace {

// What the environment says beside TERM.
struct Surroundings {
    bool colorterm_direct;  // COLORTERM asks for 24-bit colour
    bool in_tmux;
    bool in_screen;
    bool linux_console;
};

// What the entry says, over the rules: colour depth (unless COLORTERM asked for 24-bit
// colour), cursor shapes (the Linux console keeps its own sequence; tmux always takes
// DECSCUSR and passes it on, whatever TERM claims), the output short cuts (never inside tmux
// or screen, whose own entries lack them, whatever TERM claims), mouse reports, the keypad
// mode and keys.
void apply_entry(const TerminfoEntry& entry, const Surroundings& around, TerminalCaps& caps) {
    caps.cursor_addressing = entry.cursor_addressing;
    if (!around.colorterm_direct) {
        if (entry.direct_colour || entry.colours >= 0x1000000) {
            caps.colour = ColourMode::TrueColour;
        } else if (entry.colours >= 256) {
            caps.colour = ColourMode::Indexed256;
        } else {
            caps.colour = ColourMode::Ansi16;
        }
    }
    if (!around.linux_console) {
        caps.cursor =
            entry.cursor_style || around.in_tmux ? CursorStyle::Decscusr : CursorStyle::None;
    }
    const bool multiplexer = around.in_tmux || around.in_screen;
    caps.rep = entry.rep && !multiplexer;
    caps.ech = entry.ech;
    caps.bce = entry.bce && !multiplexer;
    caps.mouse = entry.mouse;
    caps.keypad_on = entry.keypad_on;
    caps.keypad_off = entry.keypad_off;
    caps.terminfo_keys = entry.keys;
}

std::string terminal_name(EnvLookup env) {
    const std::string_view term = value_of(env, "TERM");
    // No TERM at all: a plain VT100, what every terminal emulator can at least do.
    return term.empty() ? std::string("vt100") : std::string(term);
}

}  // namespace

TerminalCaps detect_caps(EnvLookup env, bool utf8_locale, const TerminfoEntry* entry) {
    TerminalCaps caps;
    caps.term = terminal_name(env);
    const std::string_view term = caps.term;
    const std::string_view colorterm = value_of(env, "COLORTERM");
    const bool colorterm_direct = colorterm == "truecolor" || colorterm == "24bit";
    const bool in_tmux = !value_of(env, "TMUX").empty();
    const bool in_screen = !in_tmux && !value_of(env, "STY").empty();

    caps.utf8 = utf8_locale;

    if (colorterm_direct) {
        caps.colour = ColourMode::TrueColour;
    } else if (contains(term, "256color") || contains(term, "-256")) {
        caps.colour = ColourMode::Indexed256;
    } else {
        caps.colour = ColourMode::Ansi16;
    }

    const bool linux_console = starts_with(term, "linux");
    const bool dec_terminal = starts_with(term, "vt") || term == "dumb";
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
    } else if (term == "st" || starts_with(term, "st-")) {
        caps.keys = KeyFamily::St;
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
    // Terminals that do not know these modes ignore them; inside tmux or screen Alt as an ESC
    // prefix does not reach the outer terminal, but costs nothing either. The Linux console
    // sends ESC already and knows no bracketed paste.
    const bool dumb = term == "dumb";
    caps.meta_sends_escape = !dumb && !linux_console;
    caps.bracketed_paste = !dumb && !linux_console;
    caps.query_keyboard = !dumb;

    // A dumb terminal prints what it gets, line by line.
    caps.cursor_addressing = term != "dumb";
    if (starts_with(term, "rxvt")) {
        caps.keypad_on = "\x1b=";
        caps.keypad_off = "\x1b>";
    } else if (starts_with(term, "kitty")) {
        caps.keypad_on = "\x1b[?1h";
        caps.keypad_off = "\x1b[?1l";
    } else if (linux_console || term == "dumb") {
        caps.keypad_on.clear();
        caps.keypad_off.clear();
    }

    if (entry != nullptr) {
        apply_entry(*entry, {colorterm_direct, in_tmux, in_screen, linux_console}, caps);
    }
    return caps;
}

TerminalCaps describe_terminal(EnvLookup env, bool utf8_locale) {
    TerminfoEntry entry;
    const bool found = read_terminfo(terminal_name(env), entry) == TerminfoResult::Found;
    return detect_caps(env, utf8_locale, found ? &entry : nullptr);
}

std::string unusable_terminal(const TerminalCaps& caps) {
    if (caps.cursor_addressing) return "";
    return "TERM=" + caps.term +
           ": this terminal cannot move its cursor to a given place, so the form cannot be "
           "drawn; set TERM to the terminal's real type (xterm-256color, for instance)";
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
