// What the terminal in use can do and how it encodes keys: from its terminfo entry where
// there is one, else from rules on the name in TERM; and from the environment (COLORTERM,
// TMUX, STY) and the locale.
#pragma once

#include <string>
#include <vector>

#include "host/terminal_colour.h"

namespace host {

// How the cursor shape is set: DECSCUSR, the Linux console's own sequence, or not at all
// (terminals that would show DECSCUSR as text, or that do not know it).
enum class CursorStyle { None, Decscusr, LinuxConsole };

// Whose reading of the ambiguous key sequences applies (CSI 23~ .. 34~, SS3 arrows, ESC Tab,
// st's CSI P and CSI 4h without the application keypad mode).
enum class KeyFamily { Xterm, Rxvt, Linux, Putty, St };

// A key capability of the terminfo entry: its name (kcuu1, kf10, kLFT5, ...) and the bytes
// the terminal sends for that key.
struct KeyCapability {
    std::string name;
    std::string sequence;
};

struct TerminalCaps {
    // The name the capabilities are for (TERM, or vt100 when TERM is unset or empty).
    std::string term = "xterm";
    // The cursor can be put on any cell; a terminal that cannot is refused.
    bool cursor_addressing = true;
    // Keypad transmit mode on and off (smkx, rmkx): with it on, the entry's key
    // capabilities describe what the keys send.
    std::string keypad_on = "\x1b[?1h\x1b=";
    std::string keypad_off = "\x1b[?1l\x1b>";
    // The entry's key capabilities, a second source for the key decoder; empty without an
    // entry.
    std::vector<KeyCapability> terminfo_keys;

    ColourMode colour = ColourMode::TrueColour;
    bool utf8 = true;
    CursorStyle cursor = CursorStyle::Decscusr;
    KeyFamily keys = KeyFamily::Xterm;
    bool mouse = true;              // ask for mouse reports
    bool meta_sends_escape = false; // ask for Alt as an ESC prefix (and put the old value back)
    bool bracketed_paste = true;    // ask for pastes between markers
    bool query_keyboard = true;     // ask whether the kitty keyboard protocol is there

    // Output short cuts the terminal understands (terminfo rep, ech, bce).
    bool rep = false;   // CSI n b repeats the character just written
    bool ech = false;   // CSI n X blanks cells from the cursor
    bool bce = false;   // erased cells take the current background colour
    // Backgrounds 100-107 are bright (the Linux console shows them as 40-47).
    bool bright_background = true;
    // The terminal may be asked about its palette (OSC 4) at start; `palette` is set when
    // it answered, and then the fading colour is drawn through one palette entry.
    bool palette_query = false;
    bool palette = false;
};

// A view of the environment, so that detection can be tested.
using EnvLookup = const char* (*)(const char* name);

struct TerminfoEntry;

// The capabilities from the rules on TERM, with `entry` (the terminfo entry for the same
// name, or null when there is none) taking precedence where it has something to say.
// COLORTERM still selects 24-bit colour, and inside tmux the cursor shape is always set.
TerminalCaps detect_caps(EnvLookup env, bool utf8_locale, const TerminfoEntry* entry = nullptr);

// The same, with the entry looked up in the terminfo database.
TerminalCaps describe_terminal(EnvLookup env, bool utf8_locale);

// Why the program cannot draw on this terminal (one line), or "" when it can.
std::string unusable_terminal(const TerminalCaps& caps);

// True when the locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8.
bool locale_is_utf8();

}  // namespace host
