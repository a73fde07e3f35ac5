/*
 * Builds the strings that switch the input modes on and off, the second undoing the first in
 * reverse order.
 */
#include "host/terminal_modes.h"

namespace host {

std::string input_modes_on(const TerminalCaps& caps) {
    std::string s = caps.keypad_on;
    if (caps.bracketed_paste) s += "\x1b[?2004h";
    return s;
}

std::string input_modes_off(const TerminalCaps& caps) {
    std::string s;
    if (caps.bracketed_paste) s += "\x1b[?2004l";
    s += caps.keypad_off;
    return s;
}

}  // namespace host
