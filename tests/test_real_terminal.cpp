// The real program on a terminal of its own that answers as xterm does: behind a slow link,
// with the palette fade, and in a terminal that draws box and block glyphs two columns wide.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>

#include "app/program.h"
#include "host/scripted_host.h"
#include "host/terminal_presenter.h"
#include "pc/machine.h"
#include "support/pty_terminal.h"
#include "support/scratch_dir.h"
#include "support/terminal_screen.h"

namespace {

// The menu as the PC shows it once the fade is over and the prompt waits for a key.
host::Picture finished_menu() {
    host::Picture picture;
    pc::power_on();
    host::ScriptedHost h;
    pc::attach_host(&h);
    h.then([&] { pc::capture_picture(picture); });
    try {
        run_application();
    } catch (const host::ScriptEnded&) {
    }
    pc::attach_host(nullptr);
    return picture;
}

// What the program's terminal here can do: xterm-256color's entry, no 24-bit colour.
host::TerminalCaps xterm_256() {
    host::TerminalCaps caps;
    caps.colour = host::ColourMode::Indexed256;
    caps.utf8 = true;
    caps.rep = caps.ech = caps.bce = true;
    return caps;
}

PtyTerminal::Options xterm_options(const ScratchDir& scratch) {
    PtyTerminal::Options o;
#ifdef QVZ_APPLY_PATH
    o.argv = {QVZ_APPLY_PATH};
#endif
    o.env = {"TERM=xterm-256color", "COLORTERM=", "LANG=C.UTF-8", "LC_ALL=", "TMUX=", "STY="};
    o.directory = scratch.path();
    return o;
}

const std::string kPrompt = "S\xce\xb5LECT";

PtyTerminal::Options truecolour_xterm_options(const ScratchDir& scratch) {
    PtyTerminal::Options o = xterm_options(scratch);
    o.env.push_back("COLORTERM=truecolor");
    return o;
}

// Reads what the program sends until its menu prompt has come, for at most `ms`.
void pump_to_menu(PtyTerminal& term, int ms) {
    term.pump(ms, [](const std::string& seen) { return seen.find(kPrompt) != std::string::npos; });
}

// Behind a terminal that reads at 9600 bps, frames must not queue: the menu (its prompt, the
// fade's last colours) is complete within twice the time one full frame of it takes on the
// link, and what arrives replays to exactly that menu.
TEST(RealTerminal, OverA9600BpsLinkTheMenuIsCompleteWithinTwoFullFrames) {
#ifndef QVZ_APPLY_PATH
    GTEST_SKIP() << "the program was not built";
#else
    constexpr double kBytesPerSecond = 960;  // 9600 bps, 10 bits a byte
    const host::Picture menu = finished_menu();
    std::string full;
    host::Presenter(xterm_256()).frame(menu, full);
    const double bound_us = 2 * static_cast<double>(full.size()) / kBytesPerSecond * 1e6;

    ScratchDir scratch;
    PtyTerminal::Options o = xterm_options(scratch);
    o.bytes_per_second = kBytesPerSecond;
    o.answer_palette = false;  // the fade is drawn cell by cell
    PtyTerminal term(o);
    ASSERT_TRUE(term.started());
    pump_to_menu(term, static_cast<int>(bound_us / 1000) + 5000);
    // Nothing more comes once the menu stands.
    term.settle(400, 5000);
    ASSERT_FALSE(term.chunks().empty());
    const double complete_us = static_cast<double>(term.chunks().back().at_us);

    TerminalScreen screen(xterm_256());
    screen.pass_over_modes_and_queries();
    ASSERT_TRUE(screen.feed(term.received())) << screen.error();
    EXPECT_EQ(screen.difference(menu), "");
    EXPECT_LE(complete_us, bound_us) << term.received().size() << " bytes; one full frame is "
                                     << full.size();
    term.type("\x1b");
    term.finish(2000);
#endif
}

// Where the terminal's palette can be set, the fade is a palette sequence a step: start-up
// in 24-bit colour is at most 8 KB, and the palette entry is put back at the end.
TEST(RealTerminal, ThePaletteFadeKeepsStartUpSmallAndThePaletteIsPutBack) {
#ifndef QVZ_APPLY_PATH
    GTEST_SKIP() << "the program was not built";
#else
    ScratchDir scratch;
    PtyTerminal term(truecolour_xterm_options(scratch));
    ASSERT_TRUE(term.started());
    pump_to_menu(term, 5000);
    term.settle(300, 5000);
    const std::string start = term.received();
    EXPECT_NE(start.find(kPrompt), std::string::npos);
    EXPECT_LE(start.size(), 8192u);
    EXPECT_NE(start.find("\x1b]4;4;rgb:00/51/51\x1b\\"), std::string::npos) << "the fade's last step";
    term.type("\x1b");
    const int status = term.finish(3000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(term.received().find("\x1b]104;4\x1b\\", start.size()), std::string::npos);
#endif
}

// The palette entry is put back however the program ends: a signal that ends it, a crash.
TEST(RealTerminal, ThePaletteEntryIsPutBackOnASignalAndACrash) {
#ifndef QVZ_APPLY_PATH
    GTEST_SKIP() << "the program was not built";
#else
    for (const int sig : {SIGTERM, SIGHUP, SIGSEGV}) {
        SCOPED_TRACE(sig);
        ScratchDir scratch;
        PtyTerminal term(truecolour_xterm_options(scratch));
        ASSERT_TRUE(term.started());
        pump_to_menu(term, 5000);
        const std::size_t shown = term.received().size();
        ASSERT_NE(term.received().find("\x1b]4;4;rgb:"), std::string::npos) << "the fade used the entry";
        kill(term.pid(), sig);
        const int status = term.finish(3000);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_NE(term.received().find("\x1b]104;4\x1b\\", shown), std::string::npos);
    }
#endif
}

// A terminal that draws the block and box glyphs two columns wide (an East Asian
// ambiguous-width setting) is refused before anything is drawn, naming the setting.
TEST(RealTerminal, ATerminalThatDrawsBlocksTwoColumnsWideIsRefused) {
#ifndef QVZ_APPLY_PATH
    GTEST_SKIP() << "the program was not built";
#else
    ScratchDir scratch;
    PtyTerminal::Options o = xterm_options(scratch);
    o.probe_width = 2;
    PtyTerminal term(o);
    ASSERT_TRUE(term.started());
    const int status = term.finish(3000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_NE(term.received().find("two columns wide"), std::string::npos) << term.received();
    EXPECT_NE(term.received().find("ambiguous-width"), std::string::npos);
    EXPECT_EQ(term.received().find("\x1b[2J"), std::string::npos) << "nothing drawn";
#endif
}

}  // namespace
