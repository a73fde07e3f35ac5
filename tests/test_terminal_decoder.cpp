// The decoder: what each terminal family sends, in, BIOS keyboard entries and mouse driver
// changes, out. Every row is also replayed split at every byte boundary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal_decoder.h"

namespace {

using host::InputEvent;
using host::KeyFamily;

constexpr host::Micros kTimeout = 50000;

InputEvent K(std::uint8_t ch, std::uint8_t scan) {
    InputEvent e;
    e.ch = ch;
    e.scan = scan;
    return e;
}
InputEvent X(std::uint8_t scan) { return K(0, scan); }
InputEvent M(int dx, int dy) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseMove;
    e.dx = dx;
    e.dy = dy;
    return e;
}
InputEvent B(std::uint8_t buttons) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseButtons;
    e.buttons = buttons;
    return e;
}

std::string describe(const std::vector<InputEvent>& events) {
    std::string s;
    char buf[48];
    for (const InputEvent& e : events) {
        switch (e.kind) {
        case InputEvent::Kind::Key: std::snprintf(buf, sizeof buf, "key(%02X,%02X) ", e.ch, e.scan); break;
        case InputEvent::Kind::MouseMove: std::snprintf(buf, sizeof buf, "move(%d,%d) ", e.dx, e.dy); break;
        case InputEvent::Kind::MouseButtons: std::snprintf(buf, sizeof buf, "buttons(%d) ", e.buttons); break;
        }
        s += buf;
    }
    return s.empty() ? "nothing" : s;
}

struct Row {
    KeyFamily family;
    std::string bytes;
    std::vector<InputEvent> expected;
    bool utf8 = true;
};

const char* family_name(KeyFamily f) {
    switch (f) {
    case KeyFamily::Xterm: return "xterm";
    case KeyFamily::Rxvt: return "rxvt";
    case KeyFamily::Linux: return "linux";
    case KeyFamily::Putty: return "putty";
    }
    return "?";
}

std::string printable(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c == 0x1B) s += "ESC ";
        else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X ", c);
            s += buf;
        } else s += static_cast<char>(c);
    }
    return s;
}

// Feeds the bytes in pieces (cut at the given boundaries, each piece a microsecond after the
// last, well within the time-out), then lets the time-out pass.
std::vector<InputEvent> decode(const Row& row, const std::vector<std::size_t>& cuts = {}) {
    host::TerminalDecoder d(row.family, row.utf8, kTimeout);
    std::vector<InputEvent> out;
    std::size_t from = 0;
    host::Micros t = 1000;
    for (std::size_t cut : cuts) {
        d.feed(row.bytes.substr(from, cut - from), t++, out);
        from = cut;
    }
    d.feed(row.bytes.substr(from), t, out);
    d.expire(t + kTimeout, out);
    EXPECT_EQ(d.deadline(), host::kForever) << "bytes left held back";
    return out;
}

std::string csi(const std::string& s) { return "\x1b[" + s; }
std::string ss3(const std::string& s) { return "\x1bO" + s; }
std::string esc(const std::string& s) { return "\x1b" + s; }
std::string sgr_mouse(int b, int x, int y, char final_byte = 'M') {
    return csi("<" + std::to_string(b) + ";" + std::to_string(x) + ";" + std::to_string(y)) + final_byte;
}
std::string x10_mouse(int b, int x, int y) {
    return csi("M") + static_cast<char>(32 + b) + static_cast<char>(32 + x) + static_cast<char>(32 + y);
}

const KeyFamily Xt = KeyFamily::Xterm, Rx = KeyFamily::Rxvt, Lx = KeyFamily::Linux, Pu = KeyFamily::Putty;

std::vector<Row> rows() {
    return {
        // Characters and control keys.
        {Xt, "a", {K('a', 0x1E)}},
        {Xt, "Z", {K('Z', 0x2C)}},
        {Xt, "1!", {K('1', 0x02), K('!', 0x02)}},
        {Xt, "\r", {K(13, 0x1C)}},
        {Xt, "\t", {K(9, 0x0F)}},
        {Xt, "\x7f", {K(8, 0x0E)}},
        {Xt, "\x08", {K(8, 0x0E)}},
        {Xt, "\x03", {K(3, 0x2E)}},
        {Xt, std::string(1, '\0'), {X(0x03)}},
        {Xt, "\x1b", {K(27, 0x01)}},
        {Xt, "\x1b\x1b", {K(27, 0x01), K(27, 0x01)}},
        // Cursor and editing keys, every encoding of each.
        {Xt, csi("A") + csi("B") + csi("C") + csi("D"), {X(0x48), X(0x50), X(0x4D), X(0x4B)}},
        {Xt, ss3("A") + ss3("D"), {X(0x48), X(0x4B)}},
        {Xt, csi("H") + ss3("H") + csi("1~") + csi("7~"), {X(0x47), X(0x47), X(0x47), X(0x47)}},
        {Xt, csi("F") + ss3("F") + csi("4~") + csi("8~"), {X(0x4F), X(0x4F), X(0x4F), X(0x4F)}},
        {Xt, csi("2~") + csi("3~") + csi("5~") + csi("6~"), {X(0x52), X(0x53), X(0x49), X(0x51)}},
        {Xt, csi("1;2A") + csi("1;2H"), {X(0x48), X(0x47)}},  // Shift does nothing to grey keys
        {Xt, csi("1;5A") + csi("1;5B") + csi("1;5C") + csi("1;5D"), {X(0x8D), X(0x91), X(0x74), X(0x73)}},
        {Xt, csi("1;5H") + csi("1;5F") + csi("5;5~") + csi("6;5~"), {X(0x77), X(0x75), X(0x84), X(0x76)}},
        {Xt, csi("2;5~") + csi("3;5~"), {X(0x92), X(0x93)}},
        {Xt, csi("1;3A") + csi("1;3D") + csi("3;3~") + csi("1;9H"), {X(0x98), X(0x9B), X(0xA3), X(0x97)}},
        {Xt, csi("E") + csi("1;5E"), {X(0x4C), X(0x8F)}},
        {Xt, csi("Z"), {X(0x0F)}},
        // Function keys.
        {Xt, ss3("P") + ss3("Q") + ss3("R") + ss3("S"), {X(0x3B), X(0x3C), X(0x3D), X(0x3E)}},
        {Xt, csi("11~") + csi("12~") + csi("13~") + csi("14~"), {X(0x3B), X(0x3C), X(0x3D), X(0x3E)}},
        {Xt, csi("15~") + csi("17~") + csi("18~") + csi("19~") + csi("20~") + csi("21~"),
         {X(0x3F), X(0x40), X(0x41), X(0x42), X(0x43), X(0x44)}},
        {Xt, csi("23~") + csi("24~"), {X(0x85), X(0x86)}},
        {Xt, csi("1;2P") + csi("1;5P") + csi("1;3P") + csi("1;2R"), {X(0x54), X(0x5E), X(0x68), X(0x56)}},
        {Xt, csi("15;2~") + csi("21;5~") + csi("21;3~"), {X(0x58), X(0x67), X(0x71)}},
        {Xt, csi("23;2~") + csi("24;2~") + csi("23;5~") + csi("24;5~") + csi("23;3~") + csi("24;3~"),
         {X(0x87), X(0x88), X(0x89), X(0x8A), X(0x8B), X(0x8C)}},
        {Xt, ss3("2P") + ss3("5Q") + ss3("3S"), {X(0x54), X(0x5F), X(0x6B)}},  // konsole
        {Xt, csi("[A") + csi("[E"), {X(0x3B), X(0x3F)}},
        {Xt, csi("25~") + csi("34~"), {}},  // F13 and up: no PC key
        // Alt with a key: ESC prefix.
        {Xt, esc("a") + esc("A") + esc("e") + esc("d"), {X(0x1E), X(0x1E), X(0x12), X(0x20)}},
        {Xt, esc("1") + esc("9") + esc("0") + esc("!"), {X(0x78), X(0x80), X(0x81), X(0x78)}},
        {Xt, esc("-") + esc("=") + esc("_") + esc("+"), {X(0x82), X(0x83), X(0x82), X(0x83)}},
        {Xt, esc("\x7f") + esc("\x08") + esc("\r") + esc("\t") + esc(" "),
         {X(0x0E), X(0x0E), X(0x1C), X(0xA5), K(' ', 0x39)}},
        {Xt, esc(";") + esc(",") + esc("/"), {X(0x27), X(0x33), X(0x35)}},
        {Xt, esc("\x01"), {}},
        {Xt, esc(esc("[A")) + esc(esc("[5~")), {X(0x98), X(0x99)}},  // iTerm2, Terminal.app
        // CSI u and modifyOtherKeys.
        {Xt, csi("9;2u") + csi("27u") + csi("13;5u") + csi("127;5u") + csi("127u"),
         {X(0x0F), K(27, 0x01), K(10, 0x1C), K(127, 0x0E), K(8, 0x0E)}},
        {Xt, csi("99;5u") + csi("97;6u") + csi("97;3u") + csi("97;2u"),
         {K(3, 0x2E), K(1, 0x1E), X(0x1E), K('A', 0x1E)}},
        {Xt, csi("97;1:3u") + csi("57399u"), {}},
        {Xt, csi("27;5;9~") + csi("27;3;9~"), {X(0x94), X(0xA5)}},
        // Keypad in application mode.
        {Xt, ss3("M") + ss3("p") + ss3("y") + ss3("n") + ss3("k"),
         {K(13, 0x1C), K('0', 0x52), K('9', 0x49), K('.', 0x53), K('+', 0x4E)}},
        // rxvt: shifted F-keys, '$' '^' '@' endings, Ctrl-arrows as SS3 a-d.
        {Rx, csi("23~") + csi("24~") + csi("25~") + csi("34~"), {X(0x54), X(0x55), X(0x56), X(0x5D)}},
        {Rx, csi("23$") + csi("24$") + csi("11^") + csi("24^"), {X(0x87), X(0x88), X(0x5E), X(0x8A)}},
        {Rx, csi("11~") + csi("21~"), {X(0x3B), X(0x44)}},
        {Rx, ss3("a") + ss3("b") + ss3("c") + ss3("d"), {X(0x8D), X(0x91), X(0x74), X(0x73)}},
        {Rx, csi("a") + csi("d"), {X(0x48), X(0x4B)}},
        {Rx, csi("7~") + csi("8~") + csi("7^") + csi("8$") + csi("5^") + csi("3^") + csi("2@"),
         {X(0x47), X(0x4F), X(0x77), X(0x4F), X(0x84), X(0x93), X(0x92)}},
        {Rx, esc(csi("A")) + esc(csi("11~")), {X(0x98), X(0x68)}},
        // Linux console.
        {Lx, csi("[A") + csi("[B") + csi("[C") + csi("[D") + csi("[E"),
         {X(0x3B), X(0x3C), X(0x3D), X(0x3E), X(0x3F)}},
        {Lx, csi("23~") + csi("24~") + csi("25~") + csi("26~") + csi("28~") + csi("34~"),
         {X(0x54), X(0x55), X(0x56), X(0x57), X(0x58), X(0x5D)}},
        {Lx, csi("1~") + csi("4~") + csi("G"), {X(0x47), X(0x4F), X(0x4C)}},
        {Lx, esc("\t"), {X(0x0F)}},
        // PuTTY: Ctrl-arrows in the other cursor mode, shifted F-keys.
        {Pu, ss3("D") + ss3("A") + csi("D"), {X(0x73), X(0x8D), X(0x4B)}},
        {Pu, csi("11~") + csi("23~") + csi("24~") + csi("33~"), {X(0x3B), X(0x54), X(0x55), X(0x5C)}},
        // Unknown, unwanted or broken sequences are dropped whole.
        {Xt, csi("?1;2c") + csi("I") + csi("O") + csi("99X") + csi("1;5") , {}},
        {Xt, csi("200~") + "hi" + csi("201~"), {K('h', 0x23), K('i', 0x17)}},
        {Xt, csi("1 q") + "x", {K('x', 0x2D)}},
        {Xt, csi("1;\r"), {K(13, 0x1C)}},
        {Xt, csi("") , {}},
        {Xt, ss3(""), {}},
        {Xt, ss3("5"), {}},
        {Xt, csi("[") , {}},
        // UTF-8 in, CP437 out; characters without a CP437 form and broken UTF-8 are dropped.
        {Xt, "\xc3\xa9\xc3\xb1\xe2\x96\x91\xe2\x98\xba\xc2\xa0", {K(0x82, 0), K(0xA4, 0), K(0xB0, 0), K(0x01, 0), K(0xFF, 0)}},
        {Xt, "\xe2\x82\xac\xf0\x9f\x98\x80", {}},
        {Xt, "\x80\xbf\xc0\xaf\xed\xa0\x80\xf5\x80", {}},
        {Xt, "\xc3" "a", {K('a', 0x1E)}},
        {Xt, "\xe2\x96", {}},
        {Xt, esc("\xc3\xa9"), {}},
        {Xt, "\x82\xe9", {K(0x82, 0), K(0xE9, 0)}, false},
        // Mouse: SGR reports move the pointer by cells and set the buttons.
        {Xt, sgr_mouse(35, 10, 5) + sgr_mouse(35, 12, 4) + sgr_mouse(35, 12, 4), {M(2, -1)}},
        {Xt, sgr_mouse(0, 10, 5) + sgr_mouse(0, 10, 5, 'm'), {B(1), B(0)}},
        {Xt, sgr_mouse(2, 10, 5) + sgr_mouse(1, 10, 5) + sgr_mouse(2, 10, 5, 'm'), {B(2), B(6), B(4)}},
        {Xt, sgr_mouse(0, 10, 5) + sgr_mouse(32, 11, 7) + sgr_mouse(35, 11, 7), {B(1), M(1, 2), B(0)}},
        {Xt, sgr_mouse(4, 10, 5) + sgr_mouse(16, 10, 5, 'm'), {B(1), B(0)}},
        {Xt, sgr_mouse(64, 10, 5) + sgr_mouse(65, 10, 5), {}},
        {Xt, sgr_mouse(35, 300, 5) + sgr_mouse(35, 298, 5), {M(-2, 0)}},
        {Xt, x10_mouse(0, 10, 5) + x10_mouse(3, 11, 5), {B(1), M(1, 0), B(0)}},
        {Xt, "a" + sgr_mouse(0, 1, 1) + "b", {K('a', 0x1E), B(1), K('b', 0x30)}},
    };
}

TEST(TerminalDecoder, TableOfSequences) {
    for (const Row& row : rows()) {
        EXPECT_EQ(describe(decode(row)), describe(row.expected))
            << family_name(row.family) << ": " << printable(row.bytes);
    }
}

TEST(TerminalDecoder, SequencesSplitAtAnyByteDecodeTheSame) {
    for (const Row& row : rows()) {
        const std::string expected = describe(row.expected);
        std::vector<std::size_t> every;
        for (std::size_t cut = 1; cut < row.bytes.size(); ++cut) {
            EXPECT_EQ(describe(decode(row, {cut})), expected)
                << family_name(row.family) << ": " << printable(row.bytes) << " cut at " << cut;
            every.push_back(cut);
        }
        EXPECT_EQ(describe(decode(row, every)), expected)
            << family_name(row.family) << ": " << printable(row.bytes) << " byte by byte";
    }
}

TEST(TerminalDecoder, LoneEscWaitsForItsTimeOut) {
    host::TerminalDecoder d(Xt, true, kTimeout);
    std::vector<InputEvent> out;
    d.feed("\x1b", 1000, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(d.deadline(), 1000 + kTimeout);
    d.expire(1000 + kTimeout - 1, out);
    EXPECT_TRUE(out.empty()) << "not before the time-out";
    d.expire(1000 + kTimeout, out);
    EXPECT_EQ(describe(out), describe({K(27, 0x01)}));
    EXPECT_EQ(d.deadline(), host::kForever);
}

TEST(TerminalDecoder, EscThenALetterIsAltWithinTheTimeOutAndTwoKeysAfterIt) {
    struct Case {
        host::Micros gap;
        std::vector<InputEvent> expected;
    };
    const Case cases[] = {
        {kTimeout - 1, {X(0x2D)}},
        {kTimeout, {K(27, 0x01), K('x', 0x2D)}},
        {3 * kTimeout, {K(27, 0x01), K('x', 0x2D)}},
    };
    for (const Case& c : cases) {
        host::TerminalDecoder d(Xt, true, kTimeout);
        std::vector<InputEvent> out;
        d.feed("\x1b", 0, out);
        d.feed("x", c.gap, out);
        EXPECT_EQ(describe(out), describe(c.expected)) << c.gap;
    }
}

TEST(TerminalDecoder, AnIncompleteSequenceIsDroppedAtItsTimeOutNotLeaked) {
    for (const std::string& start : {csi("1;5"), csi(""), ss3(""), csi("<0;10"), std::string("\xe2\x96")}) {
        host::TerminalDecoder d(Xt, true, kTimeout);
        std::vector<InputEvent> out;
        d.feed(start, 0, out);
        d.expire(kTimeout, out);
        d.feed("A", kTimeout + 10, out);
        EXPECT_EQ(describe(out), describe({K('A', 0x1E)})) << printable(start);
    }
}

TEST(TerminalDecoder, ResetForgetsThePointerAndHeldBytes) {
    host::TerminalDecoder d(Xt, true, kTimeout);
    std::vector<InputEvent> out;
    d.feed(sgr_mouse(35, 10, 10) + "\x1b[", 0, out);
    d.reset();
    EXPECT_EQ(d.deadline(), host::kForever);
    d.feed(sgr_mouse(35, 20, 20) + sgr_mouse(35, 21, 20), 10, out);
    EXPECT_EQ(describe(out), describe({M(1, 0)}));
}

}  // namespace
