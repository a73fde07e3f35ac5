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
    bool da1 = false;        // the DA1 reply came: the round is over
    bool kitty = false;      // the kitty keyboard protocol answered before it
    int kitty_flags = 0;     // the flags it reported
};

// The bytes of the round: the questions the caps allow, then DA1. Empty when the terminal is
// not to be asked anything.
std::string startup_query(const TerminalCaps& caps);

// Takes a reply into the answers. True when it was the DA1 reply (the end of the round).
// Replies after the end of the round change nothing.
bool take_reply(const TerminalReply& reply, StartupAnswers& answers);

}  // namespace host
