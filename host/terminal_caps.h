// What the terminal in use can do and how it encodes keys, from the environment (TERM,
// COLORTERM, TMUX, STY) and the locale.
#pragma once

#include <string>

#include "host/terminal_colour.h"

namespace host {

// How the cursor shape is set: DECSCUSR, the Linux console's own sequence, or not at all
// (terminals that would show DECSCUSR as text, or that do not know it).
enum class CursorStyle { None, Decscusr, LinuxConsole };

// Whose reading of the ambiguous key sequences applies (CSI 23~ .. 34~, SS3 arrows, ESC Tab).
enum class KeyFamily { Xterm, Rxvt, Linux, Putty };

struct TerminalCaps {
    ColourMode colour = ColourMode::TrueColour;
    bool utf8 = true;
    CursorStyle cursor = CursorStyle::Decscusr;
    KeyFamily keys = KeyFamily::Xterm;
    bool mouse = true;              // ask for mouse reports
    bool meta_sends_escape = false; // ask xterm to send Alt as an ESC prefix (and put it back)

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

TerminalCaps detect_caps(EnvLookup env, bool utf8_locale);

// True when the locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8.
bool locale_is_utf8();

}  // namespace host
