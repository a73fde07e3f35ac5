// The terminal host's options for the slave side of a PtyPair: a true-colour UTF-8 terminal
// with a mouse that answers none of the start-up questions.
#pragma once

#include "host/terminal_host.h"
#include "support/pty_pair.h"

inline host::TerminalHost::Options pty_host_options(const PtyPair& pty, bool signals = false) {
    host::TerminalHost::Options o;
    o.query_timeout = 0;  // nobody answers the start-up questions here
    o.in_fd = pty.slave;
    o.out_fd = pty.slave;
    o.caps.colour = host::ColourMode::TrueColour;
    o.caps.utf8 = true;
    o.caps.mouse = true;
    o.esc_timeout = 5000;
    o.handle_signals = signals;
    return o;
}
