// The decoder: what each terminal family sends, in, BIOS keyboard entries, mouse driver
// changes and terminal replies, out. Every row is also replayed split at every byte, byte by
// byte, with pauses just under the Esc time-out (same result) and with a pause past it at
// each cut (then no text may appear that the row does not type).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/decoder_events.h"

namespace {

using namespace decoder_test;

struct Row {
    KeyFamily family;
    std::string bytes;
    std::vector<InputEvent> expected;
    bool utf8 = true;
    bool whole = true;  // false: a sequence cut short, as no terminal sends it
};

const KeyFamily Xt = KeyFamily::Xterm, Rx = KeyFamily::Rxvt, Lx = KeyFamily::Linux,
                Pu = KeyFamily::Putty, St = KeyFamily::St;

std::vector<InputEvent> operator+(std::vector<InputEvent> a, const std::vector<InputEvent>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const InputEvent kEscKey = K(27, 0x01);
const InputEvent kTab = K(9, 0x0F);
const InputEvent kF10 = X(0x44);

std::vector<Row> rows() {
    return {
        // Characters and control keys.
        {Xt, "a", {K('a', 0x1E)}},
        {Xt, "Z", {K('Z', 0x2C)}},
        {Xt, "1!", {K('1', 0x02), K('!', 0x02)}},
        {Xt, "\r", {K(13, 0x1C)}},
        {Xt, "\t", {kTab}},
        {Xt, "\n", {K(10, 0x1C)}},
        {Xt, "\x7f", {K(8, 0x0E)}},
        {Xt, "\x08", {K(8, 0x0E)}},
        {Xt, "\x03\x1c", {K(3, 0x2E), K(0x1C, 0x2B)}},
        {Xt, std::string(1, '\0'), {X(0x03)}},
        {Xt, "\x1b", {kEscKey}},
        {Xt, "\x1b\x1b", {kEscKey, kEscKey}},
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
         {X(0x3F), X(0x40), X(0x41), X(0x42), X(0x43), kF10}},
        {Xt, csi("23~") + csi("24~"), {X(0x85), X(0x86)}},
        {Xt, csi("1;2P") + csi("1;5P") + csi("1;3P") + csi("1;2R"), {X(0x54), X(0x5E), X(0x68), X(0x56)}},
        {Xt, csi("15;2~") + csi("21;5~") + csi("21;3~"), {X(0x58), X(0x67), X(0x71)}},
        {Xt, csi("23;2~") + csi("24;2~") + csi("23;5~") + csi("24;5~") + csi("23;3~") + csi("24;3~"),
         {X(0x87), X(0x88), X(0x89), X(0x8A), X(0x8B), X(0x8C)}},
        {Xt, ss3("2P") + ss3("5Q") + ss3("3S"), {X(0x54), X(0x5F), X(0x6B)}},  // konsole
        {Xt, csi("[A") + csi("[E"), {X(0x3B), X(0x3F)}},
        {Xt, csi("25~") + csi("34~") + csi("4h"), {}},  // F13 and up: no PC key
        // Alt with a key: ESC prefix. Alt with a digit is a function key (0 is F10).
        {Xt, esc("a") + esc("A") + esc("e") + esc("d"), {X(0x1E), X(0x1E), X(0x12), X(0x20)}},
        {Xt, esc("1") + esc("9") + esc("0") + esc("!"), {X(0x3B), X(0x43), kF10, X(0x78)}},
        {Xt, esc("-") + esc("=") + esc("+"), {X(0x82), X(0x83), X(0x83)}},
        {Xt, esc("_"), {X(0x82)}, true, false},  // an APC introducer alone: Alt-_
        {Xt, esc("\x7f") + esc("\x08") + esc("\r") + esc("\t") + esc(" "),
         {X(0x0E), X(0x0E), X(0x1C), X(0xA5), K(' ', 0x39)}},
        {Xt, esc(";") + esc(",") + esc("/") + esc("\\"), {X(0x27), X(0x33), X(0x35), X(0x2B)}},
        {Xt, esc("\x01"), {}},
        {Xt, esc(esc("[A")) + esc(esc("[5~")), {X(0x98), X(0x99)}},  // iTerm2, Terminal.app
        {Xt, esc(esc("x")), {kEscKey, X(0x2D)}},
        // CSI u (kitty's keyboard protocol, modifyOtherKeys' other format) and modifyOtherKeys.
        {Xt, csi("9;2u") + csi("27u") + csi("13;5u") + csi("127;5u") + csi("127u"),
         {X(0x0F), kEscKey, K(10, 0x1C), K(127, 0x0E), K(8, 0x0E)}},
        {Xt, csi("99;5u") + csi("97;6u") + csi("97;3u") + csi("97;2u"),
         {K(3, 0x2E), K(1, 0x1E), X(0x1E), K('A', 0x1E)}},
        {Xt, csi("101;3u") + csi("100;3u") + csi("101;4u") + csi("101;131u") + csi("101;3:2u"),
         {X(0x12), X(0x20), X(0x12), X(0x12), X(0x12)}},  // Alt-E, Alt-D (Shift, Num Lock, repeat)
        {Xt, csi("49;3u") + csi("48;3u") + csi("27;3;48~"), {X(0x3B), kF10, kF10}},
        {Xt, csi("97;1:3u") + csi("101;3:3u") + csi("57376u") + csi("57441;2u"), {}},  // releases, F13, Shift
        {Xt, csi("57399u") + csi("57408u") + csi("57413u") + csi("57414u"),
         {K('0', 0x52), K('9', 0x49), K('+', 0x4E), K(13, 0x1C)}},  // kitty's keypad
        {Xt, csi("57417u") + csi("57419u") + csi("57423u") + csi("57426;5u") + csi("57425u"),
         {X(0x4B), X(0x48), X(0x47), X(0x93), X(0x52)}},
        {Xt, csi("P") + csi("Q") + csi("S") + csi("1;5P") + csi("13;2~"),
         {X(0x3B), X(0x3C), X(0x3E), X(0x5E), X(0x56)}},  // kitty's F1, F2, F4, F3
        {Xt, csi("27;5;9~") + csi("27;3;9~"), {X(0x94), X(0xA5)}},
        // Keypad in application mode.
        {Xt, ss3("M") + ss3("p") + ss3("y") + ss3("n") + ss3("k"),
         {K(13, 0x1C), K('0', 0x52), K('9', 0x49), K('.', 0x53), K('+', 0x4E)}},
        // rxvt: shifted F-keys, '$' '^' '@' endings, Ctrl-arrows as SS3 a-d.
        {Rx, csi("23~") + csi("24~") + csi("25~") + csi("34~"), {X(0x54), X(0x55), X(0x56), X(0x5D)}},
        {Rx, csi("23$") + csi("24$") + csi("11^") + csi("24^"), {X(0x87), X(0x88), X(0x5E), X(0x8A)}},
        {Rx, csi("11~") + csi("21~"), {X(0x3B), kF10}},
        {Rx, ss3("a") + ss3("b") + ss3("c") + ss3("d"), {X(0x8D), X(0x91), X(0x74), X(0x73)}},
        {Rx, csi("a") + csi("d"), {X(0x48), X(0x4B)}},
        {Rx, csi("7~") + csi("8~") + csi("7^") + csi("8$") + csi("5^") + csi("3^") + csi("2@"),
         {X(0x47), X(0x4F), X(0x77), X(0x4F), X(0x84), X(0x93), X(0x92)}},
        {Rx, esc(csi("A")) + esc(csi("11~")), {X(0x98), X(0x68)}},
        {Rx, csi("?2004;1$y"), {R('?', "$", {2004, 1}, 'y')}},  // '$' after a marker is no key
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
        // st without the application keypad mode, and with it.
        {St, csi("4h") + csi("P") + csi("H") + csi("4~") + csi("4l"), {X(0x52), X(0x53), X(0x47), X(0x4F), X(0x52)}},
        {St, csi("L") + csi("M") + csi("2J") + csi("K") + csi("J") + csi("2K"),
         {X(0x92), X(0x93), X(0x47), X(0x4F), X(0x75), X(0x53)}},
        {St, csi("2~") + csi("3~") + csi("1~") + csi("1;2P") + ss3("P") + csi("21~"),
         {X(0x52), X(0x53), X(0x47), X(0x54), X(0x3B), kF10}},
        {St, sgr_mouse(0, 3, 4) + sgr_mouse(0, 3, 4, 'm'), {B(1), B(0)}},
        // Terminal replies: CSI with a private marker, DECRPM, DSR; OSC and DCS strings.
        {Xt, csi("?1;2c") + csi("?1u") + csi(">41;379;0c") + csi("?u"),
         {R('?', "", {1, 2}, 'c'), R('?', "", {1}, 'u'), R('>', "", {41, 379, 0}, 'c'), R('?', "", {}, 'u')}},
        {Xt, csi("?2026;2$y") + csi("0n") + csi("?12;5R"),
         {R('?', "$", {2026, 2}, 'y'), R(0, "", {0}, 'n'), R('?', "", {12, 5}, 'R')}},
        {Xt, csi("12;5R"), {X(0x60)}},  // not awaited: Ctrl-F3, not a cursor report
        {Xt, "a" + esc("]11;rgb:0000/0000/0000\x07") + "b", T("a") + std::vector{Osc("11;rgb:0000/0000/0000")} + T("b")},
        {Xt, esc("]4;1;rgb:cdcd/0000/0000\x1b\\"), {Osc("4;1;rgb:cdcd/0000/0000")}},
        {Xt, esc("P1$r0m\x1b\\") + esc("P>|XTerm(379)\x1b\\"),
         {Dcs(0, "$", {1}, 'r', "0m"), Dcs('>', "", {}, '|', "XTerm(379)")}},
        {Xt, "a" + esc("_Gi=1;OK\x1b\\") + esc("^pm\x1b\\") + esc("Xsos\x1b\\") + "b", T("ab")},
        // Unknown, unwanted or broken sequences are dropped whole; CAN and SUB cancel.
        {Xt, csi("I") + csi("O") + csi("99X") + csi("1;5"), {}},
        {Xt, csi("1 q") + "x", T("x")},
        {Xt, csi("1;\r"), {K(13, 0x1C)}},
        {Xt, csi("1;5\tA"), {kTab, X(0x8D)}},  // a control inside a sequence acts, the sequence goes on
        {Xt, csi("1;5") + "\x18" + "A", {K(0x18, 0x2D), K('A', 0x1E)}},
        {Xt, esc("]11;rgb") + "\x1a" + "b", {K(0x1A, 0x2C), K('b', 0x30)}},
        {Xt, csi("1\xc3\xa9" "A") + "b", T("b")},
        {Xt, csi(""), {}, true, false},
        {Xt, ss3(""), {}, true, false},
        {Xt, ss3("5"), {}, true, false},
        {Xt, csi("["), {}, true, false},
        // Bracketed paste: text only; Tab, CR and LF move on as Tab; keys inside do nothing.
        {Xt, csi("200~") + "hi" + csi("201~"), T("hi")},
        {Xt, csi("200~") + "a\tb\rc\nd" + csi("201~"), T("a") + std::vector{kTab} + T("b") + std::vector{kTab} + T("c") + std::vector{kTab} + T("d")},
        {Xt, csi("200~") + "x" + csi("21~") + esc("e") + esc("d") + esc("0") + "\x1b\x03" + ss3("P") + csi("27u") +
                 sgr_mouse(0, 1, 1) + csi("?1;2c") + esc("]11;x\x07") + "\x7f\x03\x08" + csi("200~") + "y" + csi("201~") + csi("21~"),
         T("xy") + std::vector{kF10}},
        {Xt, csi("200~") + "Ren\xc3\xa9 \xe2\x94\x80 \xc3\x86" + csi("201~"), T("Rene  ")},
        // Text: folded to printable ASCII, or dropped. UTF-8 is strict.
        {Xt, "Ren\xc3\xa9" "M\xc3\xbcller" "\xc3\x86yvind" "ab\xe2\x94\x80" "cd" "Jos\xc3\xa1", T("ReneMulleryvindabcdJosa")},
        {Xt, "\xc3\xb1\xc3\x85\xc5\x81\xc5\x93\xc3\x9f\xc2\xa0\xe2\x98\xba", T("nAL")},
        {Xt, "e\xcc\x81" "\xe4\xb8\xad\xf0\x9f\x98\x80\xe2\x82\xac", T("e")},  // combining mark, CJK, emoji, euro
        {Xt, "\x80\xbf\xc0\xaf\xed\xa0\x80\xf5\x80\xf4\x90\x80\x80\xe0\x80\xaf", {}},
        {Xt, "\xc3" "a", T("a")},
        {Xt, "\xe2\x96", {}, true, false},
        {Xt, esc("\xc3\xa9") + "x", T("x")},
        // CP437 bytes: folded the same way.
        {Xt, "Ren\x82" "\x92yvind" "ab\xc4" "cd" "Jos\xa0" "\xe1\xe9\x9a", T("Reneyvindabcd" "JosaU"), false},
        {Xt, esc("\x84") + "x", T("x"), false},
        // Mouse: SGR reports move the pointer by cells; buttons come from presses and releases.
        {Xt, sgr_mouse(35, 10, 5) + sgr_mouse(35, 12, 4) + sgr_mouse(35, 12, 4), {M(2, -1)}},
        {Xt, sgr_mouse(0, 10, 5) + sgr_mouse(0, 10, 5, 'm'), {B(1), B(0)}},
        {Xt, sgr_mouse(2, 10, 5) + sgr_mouse(1, 10, 5) + sgr_mouse(2, 10, 5, 'm'), {B(2), B(6), B(4)}},
        {Xt, sgr_mouse(0, 10, 5) + sgr_mouse(32, 11, 7) + sgr_mouse(35, 11, 7), {B(1), M(1, 2)}},
        // urxvt reports motion after a release as a drag of button 1.
        {Rx, sgr_mouse(0, 48, 14) + sgr_mouse(0, 48, 14, 'm') + sgr_mouse(32, 49, 14) + sgr_mouse(32, 50, 14),
         {B(1), B(0), M(1, 0), M(1, 0)}},
        {Xt, sgr_mouse(0, 10, 5) + sgr_mouse(0, 10, 5), {B(1), B(1)}},
        {Xt, sgr_mouse(4, 10, 5) + sgr_mouse(16, 10, 5, 'm'), {B(1), B(0)}},
        {Xt, sgr_mouse(64, 10, 5) + sgr_mouse(65, 10, 5), {}},
        {Xt, sgr_mouse(35, 300, 5) + sgr_mouse(35, 298, 5), {M(-2, 0)}},
        {Xt, x10_mouse(0, 10, 5) + x10_mouse(3, 11, 5) + x10_mouse(32 + 3, 12, 5), {B(1), M(1, 0), B(0), M(1, 0)}},
        {Lx, x10_mouse(2, 10, 5) + x10_mouse(3, 10, 5), {B(2), B(0)}},
        {Xt, "a" + sgr_mouse(0, 1, 1) + "b", {K('a', 0x1E), B(1), K('b', 0x30)}},
    };
}

std::string label(const Row& row) { return std::string(family_name(row.family)) + ": " + printable(row.bytes); }

TEST(TerminalDecoder, TableOfSequences) {
    for (const Row& row : rows()) {
        EXPECT_EQ(describe(run(row.family, row.utf8, {{row.bytes}})), describe(row.expected)) << label(row);
    }
}

TEST(TerminalDecoder, SequencesSplitAtAnyByteDecodeTheSame) {
    for (const Row& row : rows()) {
        const std::string expected = describe(row.expected);
        std::vector<std::size_t> every;
        for (std::size_t cut = 1; cut < row.bytes.size(); ++cut) {
            EXPECT_EQ(describe(run(row.family, row.utf8, pieces(row.bytes, {cut}, 1))), expected)
                << label(row) << " cut at " << cut;
            every.push_back(cut);
        }
        EXPECT_EQ(describe(run(row.family, row.utf8, pieces(row.bytes, every, 1))), expected)
            << label(row) << " byte by byte";
        EXPECT_EQ(describe(run(row.family, row.utf8, pieces(row.bytes, every, kTimeout - 1))), expected)
            << label(row) << " byte by byte, each just before the time-out";
    }
}

// A pause past the Esc time-out inside a sequence may change what it means (ESC alone is the
// Esc key) but never types text the row does not type. Not checked: an ESC and the key it
// prefixes with Alt, cut apart (that is Esc, then the key, as typed).
TEST(TerminalDecoder, APausePastTheTimeOutNeverTypesTheRestOfASequence) {
    for (const Row& row : rows()) {
        if (!row.whole) continue;
        const std::string expected = typed_text(row.expected);
        for (std::size_t cut = 1; cut < row.bytes.size(); ++cut) {
            if (row.bytes[cut - 1] == '\x1b' && std::string("[]P").find(row.bytes[cut]) == std::string::npos) continue;
            for (Micros pause : {kTimeout, 3 * kTimeout, host::kLateWindow - 1}) {
                const std::string typed = typed_text(run(row.family, row.utf8, pieces(row.bytes, {cut}, pause)));
                // What is typed is the row's text with perhaps some of it lost, nothing else.
                std::size_t at = 0;
                for (char c : typed) at = at < expected.size() && expected.find(c, at) != std::string::npos ? expected.find(c, at) + 1 : std::string::npos;
                EXPECT_NE(at, std::string::npos) << label(row) << " cut at " << cut << ", pause " << pause
                                                 << ": typed \"" << typed << "\"";
            }
        }
    }
}

}  // namespace
