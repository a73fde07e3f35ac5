#include "host/terminal_query.h"

#include "host/terminal_presenter.h"

namespace host {

namespace {

// Carriage return, a full block (U+2588, East Asian ambiguous width), the cursor position
// request; then the block is blanked again (two cells, whatever it took).
constexpr const char* kWidthProbe = "\r\xe2\x96\x88\x1b[6n\r  \r";

}  // namespace

bool probes_width(const TerminalCaps& caps) { return caps.query_keyboard && caps.utf8; }

std::string startup_query(const TerminalCaps& caps) {
    // A terminal that is asked nothing (dumb) gets no DA1 either.
    if (!caps.query_keyboard) return "";
    std::string s;
    s += "\x1b[?u";  // kitty keyboard protocol: the flags in force
    if (caps.palette_query) s += "\x1b]4;" + std::to_string(kFadeEntry) + ";?\x1b\\";  // the fading colour's entry
    s += "\x1b[5n";  // a device status report: frames can wait for its answer later
    if (probes_width(caps)) s += kWidthProbe;
    s += "\x1b[c";   // DA1: the sentinel every terminal answers
    return s;
}

bool take_reply(const TerminalReply& reply, StartupAnswers& answers) {
    if (answers.da1) return false;
    if (reply.type == TerminalReply::Type::Osc) {
        // OSC 4 ; entry ; colour: the entry can be read, so it can be set.
        const std::string prefix = "4;" + std::to_string(kFadeEntry) + ";";
        if (reply.data.rfind(prefix, 0) == 0 && reply.data.size() > prefix.size()) answers.palette = true;
        return false;
    }
    if (reply.type != TerminalReply::Type::Csi || !reply.intermediates.empty()) return false;
    if (reply.marker == 0) {
        if (reply.final == 'n' && !reply.params.empty() && reply.params[0] == 0) answers.status_report = true;
        if (reply.final == 'R' && reply.params.size() == 2) answers.probe_column = reply.params[1];
        return false;
    }
    if (reply.marker != '?') return false;
    switch (reply.final) {
    case 'u':
        answers.kitty = true;
        answers.kitty_flags = reply.params.empty() ? 0 : reply.params[0];
        return false;
    case 'c':
        answers.da1 = true;
        return true;
    default:
        return false;
    }
}

int probe_width(const StartupAnswers& answers) {
    return answers.probe_column > 0 ? answers.probe_column - 1 : 0;
}

std::string wide_glyphs_refusal() {
    return "the terminal draws the box and block characters two columns wide; set its East "
           "Asian ambiguous-width (CJK width) setting to narrow (xterm: no -cjk_width, "
           "cjkWidth false; GNOME Terminal and other VTE terminals: Ambiguous-width "
           "characters Narrow)";
}

}  // namespace host
