// The terminal's own description from the terminfo database, read through the ncurses
// terminfo library (libtinfo). Only what the terminal host uses is kept, copied out of the
// library's storage, so an entry can be read, compared and tested like any other value.
#pragma once

#include <string>
#include <vector>

#include "host/terminal_caps.h"

namespace host {

struct TerminfoEntry {
    bool cursor_addressing = false;  // cup: the cursor can be moved to any cell
    int colours = -1;                // colors#, -1 when absent
    bool direct_colour = false;      // RGB (flag, number or string) or tmux's Tc flag
    bool rep = false;                // rep: repeat the character just written
    bool ech = false;                // ech: blank cells from the cursor
    bool bce = false;                // bce: erased cells take the current background
    bool cursor_style = false;       // Ss: DECSCUSR-style cursor shapes
    bool mouse = false;              // kmous: the terminal reports the mouse
    std::string keypad_on;           // smkx
    std::string keypad_off;          // rmkx
    std::vector<KeyCapability> keys; // the key capabilities the entry defines
};

enum class TerminfoResult {
    Found,       // the entry for that name was read
    NoEntry,     // the database has no entry of that name
    NoDatabase,  // no terminfo database, or the program was built without the library
};

// Reads the entry named `term` (searching TERMINFO, ~/.terminfo, TERMINFO_DIRS and the
// system database, as every ncurses program does).
TerminfoResult read_terminfo(const std::string& term, TerminfoEntry& entry);

}  // namespace host
