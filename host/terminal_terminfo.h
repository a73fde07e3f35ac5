// The terminal's own description from the terminfo database, read through the ncurses
// terminfo library (libtinfo). Only what the terminal host uses is kept, copied out of the
// library's storage, so an entry can be read, compared and tested like any other value.
#pragma once

#include <cstdint>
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

// A key of the entry as the BIOS keyboard buffer holds it: the character (0 for an extended
// key) and the scan code, with the bytes the terminal sends for it.
struct TerminfoKey {
    std::string sequence;
    std::uint8_t ch = 0;
    std::uint8_t scan = 0;
};

// The keys of the forms and menu among the entry's key capabilities (cursor keys, Home,
// End, Ins, Del, PgUp, PgDn, Shift-Tab, Backspace, keypad Enter, F1-F12, Ctrl-Left and
// Ctrl-Right), for the key decoder to add to its own tables. Sequences that are a single
// byte (kbs as DEL or BS) are left to the decoder, which reads them already.
std::vector<TerminfoKey> terminfo_key_entries(const TerminalCaps& caps);

// Reads the entry named `term` (searching TERMINFO, ~/.terminfo, TERMINFO_DIRS and the
// system database, as every ncurses program does).
TerminfoResult read_terminfo(const std::string& term, TerminfoEntry& entry);

}  // namespace host
