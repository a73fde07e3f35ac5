// The decoder over time: the Esc time-out, the tails of reports and replies that come after
// it, Esc followed by a digit, bracketed pastes split across reads and pauses, strings far
// longer than anything kept, and cursor position reports only when awaited.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/decoder_events.h"

namespace {

using namespace decoder_test;

const KeyFamily Xt = KeyFamily::Xterm;
const InputEvent kEscKey = K(27, 0x01);
const InputEvent kF10 = X(0x44);

std::vector<InputEvent> operator+(std::vector<InputEvent> a, const std::vector<InputEvent>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(TerminalDecoderTiming, LoneEscWaitsForItsTimeOut) {
    host::TerminalDecoder d(Xt, true, kTimeout);
    std::vector<InputEvent> out;
    d.feed("\x1b", 1000, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(d.deadline(), 1000 + kTimeout);
    d.expire(1000 + kTimeout - 1, out);
    EXPECT_TRUE(out.empty()) << "not before the time-out";
    d.expire(1000 + kTimeout, out);
    EXPECT_EQ(describe(out), describe({kEscKey}));
    EXPECT_EQ(d.deadline(), host::kForever);
}

TEST(TerminalDecoderTiming, EscThenALetterIsAltWithinTheTimeOutAndTwoKeysAfterIt) {
    struct Case {
        Micros gap;
        std::vector<InputEvent> expected;
    };
    const Case cases[] = {
        {kTimeout - 1, {X(0x2D)}},
        {kTimeout, {kEscKey, K('x', 0x2D)}},
        {3 * kTimeout, {kEscKey, K('x', 0x2D)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(run(Xt, true, {{"\x1b"}, {"x", c.gap}})), describe(c.expected)) << c.gap;
    }
}

TEST(TerminalDecoderTiming, KittysEscNeedsNoTimeOut) {
    host::TerminalDecoder d(Xt, true, kTimeout);
    std::vector<InputEvent> out;
    d.feed(csi("27u"), 1000, out);
    EXPECT_EQ(describe(out), describe({kEscKey}));
    EXPECT_EQ(d.deadline(), host::kForever);
}

// An unfinished sequence is dropped when it times out, and what comes once the late window
// has passed is read afresh.
TEST(TerminalDecoderTiming, AnIncompleteSequenceIsDroppedAtItsTimeOutNotLeaked) {
    for (const std::string& start : {csi("1;5"), csi(""), ss3(""), csi("<0;10"), std::string("\xe2\x96"),
                                     esc("]11;rgb:00"), esc("P1$r"), csi("M!")}) {
        host::TerminalDecoder d(Xt, true, kTimeout);
        std::vector<InputEvent> out;
        d.feed(start, 0, out);
        ASSERT_NE(d.deadline(), host::kForever) << printable(start);
        const Micros due = d.deadline();
        d.expire(due, out);
        EXPECT_EQ(d.deadline(), host::kForever) << printable(start);
        d.feed("A", due + host::kLateWindow, out);
        EXPECT_EQ(describe(out), describe({K('A', 0x1E)})) << printable(start);
    }
}

// After a lone Esc has timed out, the tail of a mouse report or reply that was cut off from
// it is known as such and never typed; text that cannot be one is typed as it came.
TEST(TerminalDecoderTiming, TheTailOfAReportAfterATimedOutEscIsNeverTyped) {
    const Micros late = 3 * kTimeout;
    struct Case {
        std::vector<Read> reads;
        std::vector<InputEvent> expected;
    };
    const Case cases[] = {
        // A lone ESC, then the rest.
        {{{"\x1b"}, {"[<0;13;5M", late}}, {kEscKey}},  // a press: not taken
        {{{"\x1b"}, {"[<0;13;5m", late}}, {kEscKey, B(0)}},  // a release still lets go
        {{{"\x1b"}, {"[<35;13;5M", late}}, {kEscKey}},
        {{{"\x1b"}, {"[M !!", late}}, {kEscKey}},  // X10 press
        {{{"\x1b"}, {"]11;rgb:0000/0000/0000\x07", late}}, {kEscKey, Osc("11;rgb:0000/0000/0000")}},
        {{{"\x1b"}, {"[?1;2c", late}}, {kEscKey, R('?', "", {1, 2}, 'c')}},
        {{{"\x1b"}, {"P1$r0m\x1b\\", late}}, {kEscKey, Dcs(0, "$", {1}, 'r', "0m")}},
        {{{"\x1b"}, {"[1;5A", late}}, {kEscKey}},  // the tail of a key: dropped
        {{{"\x1b"}, {"[A", late}}, {kEscKey}},
        {{{"\x1b"}, {"OA", late}}, {kEscKey}},
        {{{"\x1b"}, {"[", late}, {"<0;13;5M", late}}, {kEscKey}},  // a tail cut twice
        {{{"\x1b"}, {"[", late}, {"x", late}}, std::vector{kEscKey} + T("[x")},
        // Typed text after Esc that is no tail.
        {{{"\x1b"}, {"[x", late}}, std::vector{kEscKey} + T("[x")},
        {{{"\x1b"}, {"[", late}}, std::vector{kEscKey} + T("[")},
        {{{"\x1b"}, {"Oliver", late}}, std::vector{kEscKey} + T("Oliver")},
        {{{"\x1b"}, {"Peter", late}}, std::vector{kEscKey} + T("Peter")},
        {{{"\x1b"}, {"]hi", late}}, std::vector{kEscKey} + T("]hi")},
        {{{"\x1b"}, {"[Mike", late}}, std::vector{kEscKey} + T("[Mike")},
        {{{"\x1b"}, {"[\r", late}}, std::vector{kEscKey} + T("[") + std::vector{K(13, 0x1C)}},
        // Past the late window it is text like any other.
        {{{"\x1b"}, {"[x", host::kLateWindow}}, std::vector{kEscKey} + T("[x")},
        // Cut off after ESC [, ESC O, ESC ], ESC P, or inside the string's ST.
        {{{"\x1b["}, {"<0;13;5M", late}}, {}},
        {{{"\x1b["}, {"A", late}}, {}},
        {{{"\x1bO"}, {"A", late}}, {}},
        {{{"\x1b[["}, {"A", late}}, {}},
        {{{"\x1b]"}, {"11;rgb:0/0/0\x07", late}}, {X(0x1B), Osc("11;rgb:0/0/0")}},
        {{{"\x1bP"}, {"1$r0m\x1b\\", late}}, {X(0x19), Dcs(0, "$", {1}, 'r', "0m")}},
        {{{"\x1b]11;rgb:0/0/0\x1b"}, {"\\x", late}}, T("x")},
        // Cut off inside: the sequence waits the late window for its rest.
        {{{"\x1b]11;rg"}, {"b:0/0/0\x07", late}}, {Osc("11;rgb:0/0/0")}},
        {{{"\x1b[<0;13"}, {";5M", late}}, {B(1)}},
        {{{"\x1b[21"}, {"~", late}}, {kF10}},
        // A release cut off from its ESC: the button does not stay held.
        {{{sgr_mouse(0, 13, 5) + "\x1b"}, {"[<0;13;5m", late}}, {B(1), kEscKey, B(0)}},
    };
    for (const Case& c : cases) {
        std::string bytes;
        for (const Read& r : c.reads) bytes += printable(r.bytes) + " | ";
        EXPECT_EQ(describe(run(Xt, true, c.reads)), describe(c.expected)) << bytes;
    }
}

// Esc followed by a digit is F1..F10 (0 is F10), in every encoding of Esc.
TEST(TerminalDecoderTiming, EscThenADigitIsAFunctionKey) {
    struct Case {
        std::vector<Read> reads;
        std::vector<InputEvent> expected;
    };
    const Case cases[] = {
        {{{"\x1b"}, {"0", 3 * kTimeout}}, {kEscKey, kF10}},
        {{{"\x1b"}, {"1", host::kLateWindow - 1}}, {kEscKey, X(0x3B)}},
        {{{"\x1b"}, {"1", host::kLateWindow}}, {kEscKey, K('1', 0x02)}},  // too late
        {{{"\x1b"}, {"a0", 3 * kTimeout}}, std::vector{kEscKey} + T("a0")},           // not next
        {{{csi("27u")}, {"0", 3 * kTimeout}}, {kEscKey, kF10}},
        {{{"\x1b"}, {ss3("q"), 3 * kTimeout}}, {kEscKey, X(0x3B)}},  // keypad 1
        {{{"\x1b" "0"}}, {kF10}},                                    // Alt-0
        {{{"\x1b"}, {"\x1b" "0", 3 * kTimeout}}, {kEscKey, kF10}},
        {{{"\x1b"}, {csi("200~") + "0" + csi("201~"), 3 * kTimeout}}, std::vector{kEscKey} + T("0")},  // a paste is text
    };
    for (const Case& c : cases) {
        std::string bytes;
        for (const Read& r : c.reads) bytes += printable(r.bytes) + " | ";
        EXPECT_EQ(describe(run(Xt, true, c.reads)), describe(c.expected)) << bytes;
    }
}

TEST(TerminalDecoderTiming, APasteEndsAtItsMarkerHoweverItIsSplitOrAfterALongSilence) {
    const std::string start = csi("200~"), end = csi("201~");
    struct Case {
        std::vector<Read> reads;
        std::vector<InputEvent> expected;
    };
    const Case cases[] = {
        // The end marker split by a pause past the Esc time-out.
        {{{start + "ab\x1b"}, {"[201~" + csi("21~"), 300'000}}, T("ab") + std::vector{kF10}},
        {{{start + "ab\x1b[20"}, {"1~" + csi("21~"), 300'000}}, T("ab") + std::vector{kF10}},
        {{{start + "ab"}, {csi("21~") + "c" + end, host::kPasteIdle - 1}, {csi("21~"), 1}},
         T("abc") + std::vector{kF10}},
        // No end marker: the paste ends after kPasteIdle without input.
        {{{start + "ab"}, {csi("21~"), host::kPasteIdle}}, T("ab") + std::vector{kF10}},
        {{{start + "ab\x1b[2"}, {csi("21~"), host::kPasteIdle}}, T("ab") + std::vector{kF10}},
        // A start marker cut from its ESC by a pause is still a paste.
        {{{"\x1b"}, {"[200~" + csi("21~") + "x" + end, 3 * kTimeout}}, std::vector{kEscKey} + T("x")},
    };
    for (const Case& c : cases) {
        std::string bytes;
        for (const Read& r : c.reads) bytes += printable(r.bytes) + " | ";
        EXPECT_EQ(describe(run(Xt, true, c.reads)), describe(c.expected)) << bytes;
    }
    host::TerminalDecoder d(Xt, true, kTimeout);
    std::vector<InputEvent> out;
    d.feed(start + "a", 1000, out);
    EXPECT_TRUE(d.in_paste());
    EXPECT_EQ(d.deadline(), 1000 + host::kPasteIdle);
    d.feed(end, 2000, out);
    EXPECT_FALSE(d.in_paste());
    EXPECT_EQ(d.deadline(), host::kForever);
}

// Strings and sequences far longer than the decoder keeps are consumed whole, however they
// arrive, and nothing of them is typed.
TEST(TerminalDecoderTiming, LongStringsAndSequencesAreConsumedWhole) {
    std::string payload;
    for (int i = 0; payload.size() < 20 * 1024; ++i) payload += "rgb:" + std::to_string(i) + "/";
    std::string params;
    for (int i = 0; params.size() < 20 * 1024; ++i) params += std::to_string(i % 10) + ";";
    const std::string long_strings[] = {
        esc("]11;" + payload + "\x07"),
        esc("]11;" + payload + "\x1b\\"),
        esc("P1$r" + payload + "\x1b\\"),
        esc("_G" + payload + "\x1b\\"),
        esc("X" + payload + "\x1b\\"),
        csi(params + "A"),
        csi("<" + params + "M"),
        csi("?" + params + "c"),
        csi(std::string(20 * 1024, '9') + ";" + std::string(20 * 1024, '5') + "~"),
    };
    for (const std::string& s : long_strings) {
        const std::string bytes = "a" + s + "b";
        for (Micros gap : {Micros{1}, kTimeout - 1, 3 * kTimeout}) {
            for (std::size_t piece : {std::size_t{1000}, std::size_t{4096}}) {
                std::vector<std::size_t> cuts;
                for (std::size_t at = piece; at < bytes.size(); at += piece) cuts.push_back(at);
                const std::vector<InputEvent> events = run(Xt, true, pieces(bytes, cuts, gap));
                EXPECT_EQ(typed_text(events).substr(0, 40), "ab") << printable(s.substr(0, 8)) << "... in pieces of "
                                                    << piece << ", " << gap << " us apart";
                for (const InputEvent& e : events) EXPECT_NE(e.kind, InputEvent::Kind::Reply);
            }
        }
    }
}

TEST(TerminalDecoderTiming, ACursorReportIsOneOnlyWhenAwaited) {
    host::TerminalDecoder d(Xt, true, kTimeout);
    std::vector<InputEvent> out;
    d.await_cursor_report();
    d.feed(csi("12;5R") + csi("12;5R"), 1000, out);
    EXPECT_EQ(describe(out), describe({R(0, "", {12, 5}, 'R'), X(0x60)}));
    out.clear();
    d.await_cursor_report();
    d.cancel_cursor_reports();
    d.feed(csi("1;2R"), 2000, out);
    EXPECT_EQ(describe(out), describe({X(0x56)})) << "Shift-F3";
}

TEST(TerminalDecoderTiming, ResetForgetsThePointerHeldBytesAndThePaste) {
    host::TerminalDecoder d(Xt, true, kTimeout);
    std::vector<InputEvent> out;
    d.feed(sgr_mouse(35, 10, 10) + csi("200~") + "\x1b[", 0, out);
    d.reset();
    EXPECT_EQ(d.deadline(), host::kForever);
    EXPECT_FALSE(d.in_paste());
    d.feed(sgr_mouse(35, 20, 20) + sgr_mouse(35, 21, 20) + csi("21~"), 10, out);
    EXPECT_EQ(describe(out), describe({M(1, 0), kF10}));
}

}  // namespace
