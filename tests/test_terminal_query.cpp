// The start-up round of questions to the terminal: what is asked of which terminal, and
// which replies count as answers (only those before the DA1 reply that ends the round).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal_query.h"

namespace {

host::TerminalReply csi(char marker, std::vector<int> params, char final, std::string intermediates = "") {
    host::TerminalReply r;
    r.type = host::TerminalReply::Type::Csi;
    r.marker = marker;
    r.params = std::move(params);
    r.final = final;
    r.intermediates = std::move(intermediates);
    return r;
}

}  // namespace

TEST(StartupQuery, AsksForTheKittyFlagsThenTheDa1Sentinel) {
    host::TerminalCaps caps;
    EXPECT_EQ(host::startup_query(caps), "\x1b[?u\x1b[c");
    caps.query_keyboard = false;
    EXPECT_EQ(host::startup_query(caps), "");
}

TEST(StartupQuery, OnlyAnswersBeforeTheDa1ReplyCount) {
    struct Case {
        const char* name;
        std::vector<host::TerminalReply> replies;
        bool ended, kitty;
        int flags;
    };
    const host::TerminalReply da1 = csi('?', {62, 52}, 'c');
    const Case cases[] = {
        {"kitty, then DA1", {csi('?', {0}, 'u'), da1}, true, true, 0},
        {"kitty with flags", {csi('?', {5}, 'u'), da1}, true, true, 5},
        {"DA1 alone: no kitty protocol", {da1}, true, false, 0},
        {"a flags reply after DA1 is not an answer", {da1, csi('?', {1}, 'u')}, true, false, 0},
        {"no DA1 yet", {csi('?', {1}, 'u')}, false, true, 1},
        {"other replies are no answers", {csi('>', {1}, 'u'), csi('?', {2004, 2}, 'y', "$"), csi('>', {41, 379, 0}, 'c')}, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::StartupAnswers answers;
        bool ended = false;
        for (const host::TerminalReply& r : c.replies) {
            const bool end = host::take_reply(r, answers);
            EXPECT_FALSE(end && ended) << "the round ends once";
            ended = ended || end;
        }
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ(answers.da1, c.ended);
        EXPECT_EQ(answers.kitty, c.kitty);
        EXPECT_EQ(answers.kitty_flags, c.flags);
    }
}
