// Control strings a terminal may send (OSC, DCS, APC, PM, SOS: replies and reports, never a
// key) are consumed whole, however they are split, and leave no characters in a field. OSC
// and DCS strings are handed over as replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal_decoder.h"

namespace {

using host::InputEvent;

constexpr host::Micros kTimeout = 50000;

InputEvent Key(std::uint8_t ch, std::uint8_t scan) {
    InputEvent e;
    e.ch = ch;
    e.scan = scan;
    return e;
}

InputEvent Reply(host::TerminalReply::Type type, std::string data, char final_byte = 0) {
    InputEvent e;
    e.kind = InputEvent::Kind::Reply;
    e.reply.type = type;
    e.reply.data = std::move(data);
    e.reply.final = final_byte;
    if (type == host::TerminalReply::Type::Dcs) {
        e.reply.params = {1};
        e.reply.intermediates = "$";
    }
    return e;
}

// The bytes fed in reads cut at `cuts`, all before the time-out, then the time-out.
std::vector<InputEvent> Decode(const std::string& bytes, const std::vector<std::size_t>& cuts = {}) {
    host::TerminalDecoder d(host::KeyFamily::Xterm, true, kTimeout);
    std::vector<InputEvent> out;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        d.feed(bytes.substr(from, cut - from), 0, out);
        from = cut;
    }
    d.feed(bytes.substr(from), 0, out);
    d.expire(d.deadline(), out);
    return out;
}

TEST(TerminalControlStrings, AreDroppedWholeAtAnySplit) {
    const InputEvent a = Key('a', 0x1E), b = Key('b', 0x30);
    struct Case {
        std::string bytes;
        std::vector<InputEvent> expected;
    };
    using Type = host::TerminalReply::Type;
    const Case cases[] = {
        {"a\x1b]11;rgb:0000/0000/0000\x07" "b", {a, Reply(Type::Osc, "11;rgb:0000/0000/0000"), b}},  // BEL
        {"a\x1b]10;rgb:ffff/ffff/ffff\x1b\\b", {a, Reply(Type::Osc, "10;rgb:ffff/ffff/ffff"), b}},   // ST
        {"a\x1bP1$r0m\x1b\\b", {a, Reply(Type::Dcs, "0m", 'r'), b}},                               // DCS
        {"a\x1b_Gi=1;OK\x1b\\b", {a, b}},                      // APC graphics reply
        {"a\x1b^private\x1b\\b", {a, b}},                      // PM
        {"a\x1bXstart of string\x1b\\b", {a, b}},              // SOS
        // Another ESC cuts the string off: it is dropped, never typed; Up follows.
        {"a\x1b]x\x1b[Ab", {a, Key(0, 0x48), b}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.bytes), c.expected) << c.bytes;
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut)
            EXPECT_EQ(Decode(c.bytes, {cut}), c.expected) << c.bytes << " cut at " << cut;
    }
}

TEST(TerminalControlStrings, OneThatNeverEndsWasAnAltKey) {
    // Alt-] and Alt-Shift-P send ESC ] and ESC P: at the time-out they are read as such, and
    // what is typed after them arrives as typed.
    host::TerminalDecoder d(host::KeyFamily::Xterm, true, kTimeout);
    std::vector<InputEvent> out;
    d.feed("\x1b]", 0, out);
    EXPECT_TRUE(out.empty());
    d.expire(kTimeout, out);
    d.feed("\x1bP", 2 * kTimeout, out);
    d.feed("x", 4 * kTimeout, out);
    EXPECT_EQ(out, (std::vector<InputEvent>{Key(0, 0x1B), Key(0, 0x19), Key('x', 0x2D)}));
}

}  // namespace
