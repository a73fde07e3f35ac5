// The input modes asked of each kind of terminal, and that the way out undoes each of them.
#include <gtest/gtest.h>

#include <string>

#include "host/terminal_caps.h"
#include "host/terminal_modes.h"

namespace {

// What the faked environment answers for TERM and TMUX. Null stands for a variable that is not
// set, because fake_env hands the pointer on as it is.
const char* g_term = nullptr;
const char* g_tmux = nullptr;

// Passed to detect_caps in place of a real lookup. A name other than TERM or TMUX comes back as
// null, so a case is fully described by its two strings.
const char* fake_env(const char* name) {
    const std::string n = name;
    if (n == "TERM") return g_term;
    if (n == "TMUX") return g_tmux;
    return nullptr;
}

}  // namespace

TEST(TerminalModes, EachTerminalGetsTheModesThatHelpItAndEveryOneIsUndone) {
    struct Case {
        const char* term;
        const char* tmux;
        bool meta, paste;
        const char *keypad_on, *keypad_off;
    };
    const Case cases[] = {
        {"xterm-256color", nullptr, true, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
        {"xterm-256color", "/tmp/tmux-0/default,1,0", true, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
        {"tmux-256color", "/tmp/tmux-0/default,1,0", true, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
        {"st-256color", nullptr, true, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
        {"mlterm", nullptr, true, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
        {"screen", nullptr, true, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
        {"rxvt-unicode-256color", nullptr, true, true, "\x1b=", "\x1b>"},
        {"linux", nullptr, false, false, "", ""},
        {"dumb", nullptr, false, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + (c.tmux ? " in tmux" : ""));
        g_term = c.term;
        g_tmux = c.tmux;
        const host::TerminalCaps caps = host::detect_caps(fake_env, true);
        EXPECT_EQ(caps.meta_sends_escape, c.meta);
        EXPECT_EQ(caps.bracketed_paste, c.paste);
        EXPECT_EQ(caps.keypad_on, c.keypad_on);
        EXPECT_EQ(caps.keypad_off, c.keypad_off);
        // Both sequences come from the same caps, so what one switches on can be looked for in the
        // other.
        const std::string on = host::input_modes_on(caps);
        const std::string off = host::input_modes_off(caps);
        // Compared with c.paste rather than just expected: the sequence must be there where paste
        // is true and absent where it is false.
        EXPECT_EQ(on.find("\x1b[?2004h") != std::string::npos, c.paste);
        EXPECT_EQ(off.find("\x1b[?2004l") != std::string::npos, c.paste);
        EXPECT_NE(on.find(c.keypad_on), std::string::npos);
        EXPECT_NE(off.find(c.keypad_off), std::string::npos);
    }
    // The globals outlive the test, so the last case must not stay behind in them.
    g_term = g_tmux = nullptr;
}
