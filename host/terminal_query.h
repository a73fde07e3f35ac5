// The questions put to the terminal at start, in one round trip: each question is sent, then
// the primary device attributes request (DA1), which every terminal answers, in order, after
// the answers to the questions before it. So whatever answer arrives before the DA1 reply is
// an answer, and DA1 alone means "not supported"; a terminal that never answers DA1 is given
// up on after a time-out. Replies come mixed with what the user types: the host keeps that.
// Pure: replies go in, answers come out.
#pragma once

#include <string>

#include "host/host.h"
#include "host/terminal_caps.h"
#include "host/terminal_decoder.h"

namespace host {

// How long the start waits for the DA1 reply before it carries on without.
constexpr Micros kStartupQueryTimeout = 500000;

struct StartupAnswers {
    bool da1 = false;            // the DA1 reply came: the round is over
    bool kitty = false;          // the kitty keyboard protocol answered before it
    int kitty_flags = 0;         // the flags it reported
    bool palette = false;        // the palette entry of the fading colour answered (OSC 4)
    bool status_report = false;  // a device status report answered (CSI 0 n)
    int probe_column = 0;        // the cursor's column after the width probe; 0: no report
};

// The bytes of the round: the questions the caps allow, then DA1. Empty when the terminal is
// not to be asked anything.
std::string startup_query(const TerminalCaps& caps);

// Whether the round holds the width probe: a block glyph written at the start of the line,
// then a cursor position request (the host tells the decoder to await one report).
bool probes_width(const TerminalCaps& caps);

// Takes a reply into the answers. True when it was the DA1 reply (the end of the round).
// Replies after the end of the round change nothing.
bool take_reply(const TerminalReply& reply, StartupAnswers& answers);

// How many columns the probe glyph took: 1 as it should, 2 where the terminal draws the
// East Asian ambiguous-width characters (the box and block glyphs among them) wide; 0 when
// the terminal gave no position.
int probe_width(const StartupAnswers& answers);

// Why the program cannot run in a terminal that draws those glyphs two columns wide.
std::string wide_glyphs_refusal();

}  // namespace host
