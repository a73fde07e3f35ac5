#include "host/terminal_query.h"

namespace host {

std::string startup_query(const TerminalCaps& caps) {
    if (!caps.query_keyboard) return "";
    std::string s;
    s += "\x1b[?u";  // kitty keyboard protocol: the flags in force
    s += "\x1b[c";   // DA1: the sentinel every terminal answers
    return s;
}

bool take_reply(const TerminalReply& reply, StartupAnswers& answers) {
    if (answers.da1 || reply.type != TerminalReply::Type::Csi || reply.marker != '?' ||
        !reply.intermediates.empty()) {
        return false;
    }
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

}  // namespace host
