// Terminal capabilities from the terminfo database: the choices follow each entry, where
// the rules on TERM alone would guess otherwise; the rules stay for names without an entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "host/terminal_caps.h"
#include "host/terminal_decoder.h"
#include "host/terminal_terminfo.h"

namespace {

std::map<std::string, std::string> g_env;

const char* fake_env(const char* name) {
    const auto it = g_env.find(name);
    return it == g_env.end() ? nullptr : it->second.c_str();
}

std::string key(const host::TerminalCaps& caps, const std::string& name) {
    for (const host::KeyCapability& k : caps.terminfo_keys) {
        if (k.name == name) return k.sequence;
    }
    return "(none)";
}

const char* colour_name(host::ColourMode mode) {
    switch (mode) {
        case host::ColourMode::Ansi16: return "16";
        case host::ColourMode::Indexed256: return "256";
        case host::ColourMode::TrueColour: return "24-bit";
    }
    return "?";
}

bool database_has(const char* term) {
    host::TerminfoEntry entry;
    return host::read_terminfo(term, entry) == host::TerminfoResult::Found;
}

struct Row {
    const char* term;
    const char* colorterm;  // nullptr: unset
    const char* tmux;       // nullptr: unset
    bool usable;
    host::ColourMode colour;
    host::CursorStyle cursor;
    bool mouse;
    const char* keypad_on;
    const char* khome;
    const char* kf1;
    const char* rep_ech_bce;  // which of the three the frames may use, e.g. "rep ech bce"
};

using host::ColourMode;
using host::CursorStyle;

// Where a row differs from what the rules on the name alone would choose, the comment says so.
const Row kRows[] = {
    {"xterm-256color", nullptr, nullptr, true, ColourMode::Indexed256, CursorStyle::Decscusr, true,
     "\x1b[?1h\x1b=", "\x1bOH", "\x1bOP", "rep ech bce"},
    // No Ss in the entry: no cursor shapes (the rules would send DECSCUSR).
    {"screen-256color", nullptr, nullptr, true, ColourMode::Indexed256, CursorStyle::None, true,
     "\x1b[?1h\x1b=", "\x1b[1~", "\x1bOP", ""},
    // ... but tmux, whatever TERM says, takes DECSCUSR.
    {"screen-256color", nullptr, "/tmp/tmux-0/default,1,0", true, ColourMode::Indexed256,
     CursorStyle::Decscusr, true, "\x1b[?1h\x1b=", "\x1b[1~", "\x1bOP", ""},
    // A TERM that claims more than tmux does: no rep, no bce inside it.
    {"xterm-256color", nullptr, "/tmp/tmux-0/default,1,0", true, ColourMode::Indexed256,
     CursorStyle::Decscusr, true, "\x1b[?1h\x1b=", "\x1bOH", "\x1bOP", "ech"},
    // COLORTERM still asks for 24-bit colour.
    {"screen-256color", "truecolor", nullptr, true, ColourMode::TrueColour, CursorStyle::None,
     true, "\x1b[?1h\x1b=", "\x1b[1~", "\x1bOP", ""},
    {"linux", nullptr, nullptr, true, ColourMode::Ansi16, CursorStyle::LinuxConsole, true, "",
     "\x1b[1~", "\x1b[[A", "ech bce"},
    // No Ss: no cursor shapes (the rules would send DECSCUSR); keypad mode without DECCKM.
    {"rxvt-unicode-256color", nullptr, nullptr, true, ColourMode::Indexed256, CursorStyle::None,
     true, "\x1b=", "\x1b[7~", "\x1b[11~", "ech bce"},
    {"vt100", nullptr, nullptr, true, ColourMode::Ansi16, CursorStyle::None, false,
     "\x1b[?1h\x1b=", "(none)", "\x1bOP", ""},
    // No cursor addressing: refused.
    {"dumb", nullptr, nullptr, false, ColourMode::Ansi16, CursorStyle::None, false, "", "(none)",
     "(none)", ""},
    // The RGB flag: 24-bit colour, which the name alone does not tell.
    {"xterm-direct", nullptr, nullptr, true, ColourMode::TrueColour, CursorStyle::Decscusr, true,
     "\x1b[?1h\x1b=", "\x1bOH", "\x1bOP", "rep ech bce"},
    // Unset TERM: a plain VT100.
    {"", nullptr, nullptr, true, ColourMode::Ansi16, CursorStyle::None, false, "\x1b[?1h\x1b=",
     "(none)", "\x1bOP", ""},
};

TEST(TerminalTerminfo, TheChoicesFollowTheEntry) {
    if (!database_has("xterm-256color")) GTEST_SKIP() << "no terminfo database or library here";
    for (const Row& row : kRows) {
        const std::string looked_up = *row.term != '\0' ? row.term : "vt100";
        if (!database_has(looked_up.c_str())) {
            ADD_FAILURE() << "no terminfo entry " << looked_up << " (Debian: ncurses-term)";
            continue;
        }
        g_env.clear();
        if (*row.term != '\0') g_env["TERM"] = row.term;
        if (row.colorterm != nullptr) g_env["COLORTERM"] = row.colorterm;
        if (row.tmux != nullptr) g_env["TMUX"] = row.tmux;
        const host::TerminalCaps caps = host::describe_terminal(fake_env, true);
        SCOPED_TRACE(std::string("TERM=") + row.term + (row.colorterm ? " COLORTERM=" : "") +
                     (row.colorterm ? row.colorterm : "") + (row.tmux ? " in tmux" : ""));
        EXPECT_EQ(caps.term, looked_up);
        EXPECT_EQ(host::unusable_terminal(caps).empty(), row.usable);
        if (!row.usable) continue;
        EXPECT_STREQ(colour_name(caps.colour), colour_name(row.colour));
        EXPECT_EQ(caps.cursor, row.cursor);
        EXPECT_EQ(caps.mouse, row.mouse);
        EXPECT_EQ(caps.keypad_on, row.keypad_on);
        EXPECT_EQ(key(caps, "khome"), row.khome);
        EXPECT_EQ(key(caps, "kf1"), row.kf1);
        const std::string shortcuts = std::string(caps.rep ? "rep " : "") +
                                      (caps.ech ? "ech " : "") + (caps.bce ? "bce " : "");
        EXPECT_EQ(shortcuts, row.rep_ech_bce[0] ? std::string(row.rep_ech_bce) + " " : "");
    }
}

// xterm's keys with modifiers are extended capabilities; they come through too.
TEST(TerminalTerminfo, ExtendedKeyCapabilitiesComeThrough) {
    if (!database_has("xterm-256color")) GTEST_SKIP() << "no terminfo database or library here";
    g_env = {{"TERM", "xterm-256color"}};
    const host::TerminalCaps caps = host::describe_terminal(fake_env, true);
    EXPECT_EQ(key(caps, "kLFT5"), "\x1b[1;5D");
    EXPECT_EQ(key(caps, "kcbt"), "\x1b[Z");
    EXPECT_EQ(key(caps, "kf10"), "\x1b[21~");
}

// A name the database does not know keeps the rules on its name.
TEST(TerminalTerminfo, ANameWithoutAnEntryGoesByTheRules) {
    g_env = {{"TERM", "qvz-no-such-terminal-256color"}};
    const host::TerminalCaps caps = host::describe_terminal(fake_env, true);
    EXPECT_TRUE(host::unusable_terminal(caps).empty());
    EXPECT_EQ(caps.colour, ColourMode::Indexed256);
    EXPECT_EQ(caps.cursor, CursorStyle::Decscusr);
    EXPECT_TRUE(caps.terminfo_keys.empty());
}

// Without any database TERM=dumb is still refused, by its name, with a message that names it.
TEST(TerminalTerminfo, DumbIsRefusedWithOrWithoutAnEntry) {
    g_env = {{"TERM", "dumb"}};
    const host::TerminalCaps by_rules = host::detect_caps(fake_env, true, nullptr);
    EXPECT_NE(host::unusable_terminal(by_rules).find("TERM=dumb"), std::string::npos);

    // An entry of any name without cup is refused the same way.
    g_env = {{"TERM", "glass-256color"}};
    host::TerminfoEntry glass;
    glass.colours = 8;
    const host::TerminalCaps caps = host::detect_caps(fake_env, true, &glass);
    EXPECT_NE(host::unusable_terminal(caps).find("TERM=glass-256color"), std::string::npos);
    // The entry's colours win over the name's.
    EXPECT_EQ(caps.colour, ColourMode::Ansi16);
}

// The delays some entries write into their strings for slow hardware are not sent.
TEST(TerminalTerminfo, PaddingIsLeftOutOfTheKeypadStrings) {
    host::TerminfoEntry entry;
    if (host::read_terminfo("wy75ap", entry) != host::TerminfoResult::Found) {
        GTEST_SKIP() << "no wy75ap entry here (Debian: ncurses-term)";
    }
    EXPECT_EQ(entry.keypad_on, "\x1b[?1h\x1b=");  // smkx=\E[?1h\E=$<10/>
    EXPECT_EQ(entry.keypad_off, "\x1b[?1l\x1b>");
}

// What the decoder gets from an entry: its key sequences as BIOS entries.
TEST(TerminalTerminfo, TheEntrysKeysBecomeBiosEntries) {
    if (!database_has("xterm-256color")) GTEST_SKIP() << "no terminfo database or library here";
    struct Expect {
        const char* term;
        const char* sequence;
        std::uint8_t ch, scan;
    };
    const Expect kExpected[] = {
        {"linux", "\x1b[[A", 0, 0x3B},                   // F1
        {"linux", "\x1b[1~", 0, 0x47},                   // Home
        {"rxvt-unicode-256color", "\x1b[7~", 0, 0x47},   // Home
        {"rxvt-unicode-256color", "\x1b[8~", 0, 0x4F},   // End
        {"xterm-256color", "\x1b[1;5D", 0, 0x73},        // Ctrl-Left
        {"xterm-256color", "\x1b[Z", 0, 0x0F},           // Shift-Tab
        {"xterm-256color", "\x1b[21~", 0, 0x44},         // F10
        {"vt100", "\x1bOx", 0, 0x44},  // F10 as the entry says; the decoder keeps its keypad 8
    };
    for (const Expect& e : kExpected) {
        g_env = {{"TERM", e.term}};
        const std::vector<host::TerminfoKey> keys =
            host::terminfo_key_entries(host::describe_terminal(fake_env, true));
        bool found = false;
        for (const host::TerminfoKey& k : keys) {
            if (k.sequence != e.sequence) continue;
            found = true;
            EXPECT_EQ(k.ch, e.ch) << e.term;
            EXPECT_EQ(k.scan, e.scan) << e.term;
        }
        EXPECT_TRUE(found) << e.term << " lacks a key entry for its sequence";
        // A one-byte kbs (DEL or BS) is no sequence to look for.
        for (const host::TerminfoKey& k : keys) EXPECT_GE(k.sequence.size(), 2U) << e.term;
    }
}

// The decoder reads the entry's keys where its own table for the family has none, and keeps
// its own reading where it has one.
TEST(TerminalTerminfo, TheDecoderReadsTheEntrysKeysAfterItsOwnTable) {
    struct Case {
        const char* bytes;
        std::uint8_t ch, scan;  // the key expected; scan 0: no key
        const char* what;
    };
    const Case kCases[] = {
        {"\x1b[9~", 0, 0x47, "a CSI key only the entry knows (Home here)"},
        {"\x1bOT", 0, 0x44, "an SS3 key only the entry knows (F10 here)"},
        {"\x1b[5;3z", 0, 0x3B, "a key with parameters only the entry knows (F1 here)"},
        {"\x1b[A", 0, 0x48, "Up: the table's reading wins over the entry's F10"},
        {"\x1b[99~", 0, 0, "a sequence neither knows: nothing"},
    };
    const std::vector<host::TerminfoKey> entry_keys = {
        {"\x1b[9~", 0, 0x47}, {"\x1bOT", 0, 0x44}, {"\x1b[5;3z", 0, 0x3B}, {"\x1b[A", 0, 0x44}};
    for (const Case& c : kCases) {
        host::TerminalDecoder decoder(host::KeyFamily::Xterm, true, 50000);
        decoder.add_terminfo_keys(entry_keys);
        std::vector<host::InputEvent> events;
        decoder.feed(std::string(c.bytes), 0, events);
        decoder.expire(1000000, events);
        if (c.scan == 0) {
            EXPECT_TRUE(events.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(events.size(), 1U) << c.what;
        EXPECT_EQ(events[0].kind, host::InputEvent::Kind::Key) << c.what;
        EXPECT_EQ(events[0].ch, c.ch) << c.what;
        EXPECT_EQ(events[0].scan, c.scan) << c.what;
    }
}

}  // namespace
