// The start-up round of questions to the terminal: what is asked of which terminal, and
// which replies count as answers (only those before the DA1 reply that ends the round).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal_decoder.h"
#include "host/terminal_query.h"

namespace {

// Builds by hand what the decoder would deliver, so take_reply can be tested apart from decoding:
// csi('?', {62, 52}, 'c') stands for the bytes ESC [ ? 62 ; 52 c.
host::TerminalReply csi(char marker, std::vector<int> params, char final, std::string intermediates = "") {
    host::TerminalReply r;
    r.type = host::TerminalReply::Type::Csi;
    r.marker = marker;
    r.params = std::move(params);
    r.final = final;
    r.intermediates = std::move(intermediates);
    return r;
}

host::TerminalCaps xterm_caps() {
    host::TerminalCaps caps;
    caps.utf8 = true;
    caps.palette_query = true;
    caps.query_keyboard = true;
    return caps;
}

// The answers to what a terminal sent, decoded as the host decodes them.
host::StartupAnswers answers_to(const std::string& replies, const host::TerminalCaps& caps) {
    host::TerminalDecoder decoder(caps.keys, caps.utf8, 50000);
    // Must come before feed: ESC [ 1 ; 2 R is both a cursor report and xterm's Shift-F3, and the
    // kitty row below sends exactly those bytes as its report.
    if (host::probes_width(caps)) decoder.await_cursor_report();
    std::vector<host::InputEvent> events;
    decoder.feed(replies, 0, events);
    host::StartupAnswers answers;
    for (const host::InputEvent& e : events) {
        EXPECT_EQ(e.kind, host::InputEvent::Kind::Reply) << "no reply was taken for a key";
        // The check above does not stop the test when it fails, so this condition keeps an event
        // of another kind from being taken as a reply.
        if (e.kind == host::InputEvent::Kind::Reply) host::take_reply(e.reply, answers);
    }
    return answers;
}

}  // namespace

TEST(StartupQuery, AsksWhatTheCapsAllowThenTheDa1Sentinel) {
    host::TerminalCaps caps;
    caps.utf8 = true;
    caps.palette_query = true;
    // In order: keyboard flags, colour 4, status report, then the width probe. The probe returns
    // to column 1, prints one block glyph, asks for the cursor position and blanks two columns,
    // enough for a wide glyph. DA1 comes last because its reply closes the round.
    EXPECT_EQ(host::startup_query(caps), "\x1b[?u\x1b]4;4;?\x1b\\\x1b[5n\r\xe2\x96\x88\x1b[6n\r  \r\x1b[c");
    caps.palette_query = false;
    caps.utf8 = false;  // CP437 bytes are one column each: nothing to measure
    EXPECT_EQ(host::startup_query(caps), "\x1b[?u\x1b[5n\x1b[c");
    caps.query_keyboard = false;
    // With no question left to ask, the sentinel is not sent either.
    EXPECT_EQ(host::startup_query(caps), "");
}

TEST(StartupQuery, OnlyAnswersBeforeTheDa1ReplyCount) {
    struct Case {
        const char* name;
        std::vector<host::TerminalReply> replies;
        bool ended, kitty;
        int flags;
    };
    // The '?' marker matters: the last row has a reply that also ends in 'c' but carries '>', and
    // it must not end the round.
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
            // True only for the reply that ends the round. In the fourth row the flags reply after
            // it returns false and leaves kitty unset.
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

// What a terminal sends back, decoded as the host decodes it.
TEST(StartupQuery, AnswersBeforeTheDeviceAttributesAreYes) {
    struct Case {
        const char* name;
        const char* replies;
        bool kitty, palette, status;
        int width;
    };
    // The width is the reported column less one, since the probe starts at column 1: 12;2 gives 1,
    // 7;3 gives 2, whatever the row. With no cursor report it is 0.
    const Case cases[] = {
        {"xterm", "\x1b]4;4;rgb:0000/0000/eeee\x1b\\\x1b[0n\x1b[12;2R\x1b[?64;1;2;6;22c", false, true, true, 1},
        {"kitty, BEL-ended colour", "\x1b[?0u\x1b]4;4;rgb:00/00/ee\a\x1b[0n\x1b[1;2R\x1b[?62;c", true, true, true, 1},
        {"wide ambiguous glyphs", "\x1b[0n\x1b[7;3R\x1b[?1;2c", false, false, true, 2},
        {"GNU screen: attributes only", "\x1b[?1;2c", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const host::StartupAnswers a = answers_to(c.replies, xterm_caps());
        EXPECT_TRUE(a.da1);
        EXPECT_EQ(a.kitty, c.kitty);
        EXPECT_EQ(a.palette, c.palette);
        EXPECT_EQ(a.status_report, c.status);
        EXPECT_EQ(host::probe_width(a), c.width);
    }
}
