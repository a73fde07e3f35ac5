// The terminal host on a pseudo-terminal: raw mode taken and given back, input read during
// every wait, frames paced and written before blocking, a lost terminal, a small terminal.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/program.h"
#include "console/key_reader.h"
#include "console/palette.h"
#include "host/terminal_host.h"
#include "host/terminal_restore.h"
#include "pc/machine.h"
#include "support/pty_host.h"
#include "support/pty_pair.h"

namespace {

struct TerminalHostTest : ::testing::Test {
    PtyPair pty;
    host::TerminalHost terminal{pty_host_options(pty)};
    termios before{};

    void SetUp() override {
        ASSERT_GE(pty.master, 0);
        before = pty.settings();
        pc::power_on();
        pc::attach_host(&terminal);
        std::string error;
        ASSERT_TRUE(terminal.start(error)) << error;
    }
    void TearDown() override {
        terminal.finish();
        pc::attach_host(nullptr);
    }
    std::vector<pc::KeyEntry> keys() const {
        return {pc::machine.keyboard.begin(), pc::machine.keyboard.end()};
    }
};

TEST_F(TerminalHostTest, RawModeWhileRunningAndTheSameSettingsAfter) {
    const termios raw = pty.settings();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
    const std::string start = pty.output(100);
    EXPECT_NE(start.find("\x1b[?7l"), std::string::npos) << "autowrap off";
    EXPECT_NE(start.find("\x1b[?1003h\x1b[?1006h"), std::string::npos) << "mouse reports on";
    terminal.finish();
    EXPECT_TRUE(same_settings(pty.settings(), before));
    const std::string end = pty.output(100);
    EXPECT_NE(end.find("\x1b[?1006l\x1b[?1003l"), std::string::npos);
    EXPECT_NE(end.find("\x1b[?25h\x1b[?7h"), std::string::npos);
}

TEST_F(TerminalHostTest, InputModesAreOnWhileRunningAndOffAfter) {
    const std::string start = pty.output(100);
    EXPECT_NE(start.find("\x1b[?2004h"), std::string::npos) << "bracketed paste";
    EXPECT_NE(start.find("\x1b[?1h\x1b="), std::string::npos) << "application keypad";
    // The kitty keyboard level is popped on the way out once it has been pushed.
    host::restore::extra_armed = 1;
    terminal.finish();
    const std::string end = pty.output(100);
    const std::size_t pop = end.find("\x1b[<u");
    EXPECT_NE(pop, std::string::npos);
    EXPECT_LT(pop, end.find("\x1b[?7h"));
    EXPECT_NE(end.find("\x1b[?2004l"), std::string::npos);
    EXPECT_NE(end.find("\x1b[?1l\x1b>"), std::string::npos);
    EXPECT_EQ(host::restore::extra_armed, 0);
}

TEST_F(TerminalHostTest, InputNotReadWhenTheProgramEndsIsDiscarded) {
    pty.type("rm -rf ~\r");
    pty.output(50);
    int queued = 0;
    for (int i = 0; i < 100 && queued == 0; ++i) {
        ioctl(pty.slave, FIONREAD, &queued);
        if (queued == 0) usleep(1000);
    }
    ASSERT_GT(queued, 0);
    terminal.finish();
    ioctl(pty.slave, FIONREAD, &queued);
    EXPECT_EQ(queued, 0);
}

// A click whose release comes a moment after the press, in a read of its own: the key
// reader's wait after the click lets real time pass, so the release is in before the next
// read of the buttons and the click counts once.
TEST_F(TerminalHostTest, AClickWhoseReleaseComesAMomentLaterCountsOnce) {
    Init_Key_Reader();
    pty.type("\x1b[<35;10;10M");
    terminal.wait(pc::now() + 20000, true);
    std::thread user([this] {
        pty.type("\x1b[<0;10;10M");
        usleep(2000);
        pty.type("\x1b[<0;10;10m");
        usleep(400000);
        pty.type("k");
    });
    EXPECT_EQ(Read_Key(), MouseLeftButton);
    EXPECT_EQ(Read_Key(), 'k');
    user.join();
}

TEST_F(TerminalHostTest, APressAndReleaseInOneReadReachTheDriverOneAfterTheOther) {
    pty.type("\x1b[<0;10;10M\x1b[<0;10;10m");
    pc::delay_ms(30);
    pc::Regs r;
    r.ax = 3;
    pc::int33h(r);
    EXPECT_EQ(r.bx, 1);
    r = {};
    r.ax = 3;
    pc::int33h(r);
    EXPECT_EQ(r.bx, 0);
}

TEST_F(TerminalHostTest, KeysTypedDuringADelayReachTheKeyboardBuffer) {
    pty.type("ab\x1b[A\xc3\xa9");
    pty.wait_readable();
    pc::delay_ms(30);
    const auto k = keys();
    ASSERT_EQ(k.size(), 4u);
    EXPECT_EQ(k[0].ch, 'a');
    EXPECT_EQ(k[1].ch, 'b');
    EXPECT_EQ(k[2].ch, 0);
    EXPECT_EQ(k[2].scan, 0x48);
    EXPECT_EQ(k[3].ch, 'e');  // a letter with a diacritic arrives as its plain letter
}

TEST_F(TerminalHostTest, AWaitForInputPresentsFirstAndReturnsOnAKey) {
    pty.output(50);
    pc::machine.video[0] = 'Q';
    pty.type("x");
    terminal.wait(host::kForever, true);
    ASSERT_EQ(keys().size(), 1u);
    EXPECT_EQ(keys()[0].ch, 'x');
    EXPECT_NE(pty.output(100).find('Q'), std::string::npos) << "the frame went out before the wait";
}

TEST_F(TerminalHostTest, ALoneEscArrivesAfterTheTimeOut) {
    pty.type("\x1b");
    const host::Micros t0 = host::monotonic_micros();
    terminal.wait(host::kForever, true);
    EXPECT_GE(host::monotonic_micros() - t0, 5000u);
    ASSERT_EQ(keys().size(), 1u);
    EXPECT_EQ(keys()[0].ch, 27);
}

TEST_F(TerminalHostTest, MouseReportsMoveTheDriversPointerAndPressItsButtons) {
    pty.type("\x1b[<35;10;10M\x1b[<35;12;7M\x1b[<0;12;7M");
    pty.wait_readable();
    pc::delay_ms(30);
    EXPECT_EQ(pc::machine.mouse.x, 320 + 2 * 8);
    EXPECT_EQ(pc::machine.mouse.y, 100 - 3 * 8);
    EXPECT_EQ(pc::machine.mouse.buttons, 1);
    EXPECT_EQ(pc::machine.mouse.presses[0], 1);
}

TEST_F(TerminalHostTest, WhenTheTerminalGoesAwayTheProgramEndsWithTheLostCode) {
    pty.close_master();
    try {
        terminal.wait(pc::now() + 1000000, true);
        FAIL() << "the wait returned";
    } catch (const pc::ProgramEnd& end) {
        EXPECT_EQ(end.exit_code, host::kExitTerminalLost);
    }
}

TEST_F(TerminalHostTest, FramesComeAtMostOncePerFrameTime) {
    pty.output(50);
    const std::uint64_t frames_before = terminal.frames_written();
    const host::Micros t0 = host::monotonic_micros();
    for (int i = 0; i < 60; ++i) {
        pc::machine.video[0] = static_cast<std::uint8_t>('A' + i % 26);
        pc::delay_ms(1);
        pty.output();
    }
    const host::Micros elapsed = host::monotonic_micros() - t0;
    const std::uint64_t frames = terminal.frames_written() - frames_before;
    EXPECT_GE(frames, 1u);
    EXPECT_LE(frames, elapsed / host::kFrameMicros + 2);
    // The last change is never left unshown once the PC waits for input.
    pc::machine.video[0] = '#';
    terminal.wait(pc::now() + 1000, true);
    EXPECT_NE(pty.output(100).find('#'), std::string::npos);
}

TEST_F(TerminalHostTest, RetraceWaitsMissNoFrameHoweverLateTheProcessWakes) {
    Wait_Retrace();
    const host::Micros t0 = pc::now();
    for (int i = 0; i < 10; ++i) Wait_Retrace();
    const host::Micros elapsed = pc::now() - t0;
    EXPECT_GE(elapsed, 9 * host::kFrameMicros);
    EXPECT_LE(elapsed, 11 * host::kFrameMicros) << "a retrace was missed";
}

// The menu's fade on a real terminal: one sleep per step (the PC's polls of the status port
// pass without one while nothing new is to be shown), and still as long as 63 retraces.
// Then 300 ms waiting for a key cost one sleep.
TEST_F(TerminalHostTest, TheFadeSleepsOncePerStepAndAKeyWaitOnlyOnce) {
    std::atomic<bool> prompt{false};
    std::atomic<host::Micros> prompt_at{0};
    std::atomic<std::uint64_t> sleeps_at_prompt{0};
    const host::Micros t0 = host::monotonic_micros();
    std::thread terminal_side([&] {
        std::string seen;
        while (!prompt) {
            seen += pty.output(20);
            if (seen.find("LECT") != std::string::npos) {
                prompt_at = host::monotonic_micros();
                sleeps_at_prompt = terminal.sleeps();
                prompt = true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pty.type("\x1b");
        for (int i = 0; i < 20; ++i) pty.output(10);
    });
    EXPECT_EQ(run_application(), 0);
    terminal_side.join();
    const host::Micros fade = prompt_at - t0;
    EXPECT_GE(fade, 60u * host::kFrameMicros) << "the fade keeps the PC's time";
    EXPECT_LE(fade, 3'000'000u);
    EXPECT_LE(sleeps_at_prompt.load(), 30u) << "about one sleep per fade step";
    // Waiting for the key, its Esc time-out, the closing screen.
    EXPECT_LE(terminal.sleeps() - sleeps_at_prompt, 4u);
}

TEST_F(TerminalHostTest, AnUnchangedScreenSendsNothing) {
    terminal.wait(pc::now() + 1000, true);
    pty.output(50);
    const std::uint64_t bytes = terminal.bytes_written();
    for (int i = 0; i < 5; ++i) terminal.wait(pc::now() + 2000, true);
    EXPECT_EQ(terminal.bytes_written(), bytes);
}

TEST_F(TerminalHostTest, ATerminalTooSmallShowsANoticeAndThePictureComesBack) {
    pty.type("\x1b[<35;10;10M\x1b[<2;10;10M");  // the right button goes down
    terminal.wait(pc::now() + 30000, true);
    ASSERT_EQ(pc::machine.mouse.buttons, 2);
    pty.output(50);
    pty.resize(70, 20);
    host::restore::resized = 1;
    terminal.wait(pc::now() + 1000, true);
    EXPECT_TRUE(terminal.showing_size_notice());
    EXPECT_NE(pty.output(100).find("too small"), std::string::npos);
    // Input does nothing meanwhile: keys ring the bell, a press is not taken, a release is.
    pty.type("\x1b[<2;10;10mx\x1b[D\x1b[<0;10;10M\x1b[<35;20;20M");
    terminal.wait(pc::now() + 30000, true);
    EXPECT_TRUE(keys().empty());
    pc::Regs r;
    r.ax = 3;
    pc::int33h(r);
    EXPECT_EQ(r.bx, 2) << "the press from before the notice";
    r = {};
    r.ax = 3;
    pc::int33h(r);
    EXPECT_EQ(r.bx, 0) << "its release";
    EXPECT_EQ(pc::machine.mouse.presses[0], 0);
    EXPECT_EQ(pc::machine.mouse.x, 320);
    EXPECT_NE(pty.output(100).find('\a'), std::string::npos);
    pty.resize(100, 30);
    host::restore::resized = 1;
    terminal.wait(pc::now() + 1000, true);
    EXPECT_FALSE(terminal.showing_size_notice());
    EXPECT_NE(pty.output(100).find("\x1b[2J"), std::string::npos) << "a full redraw";
}

TEST_F(TerminalHostTest, TheSpeakerRingsTheBellOnceWhenItGoesOn) {
    terminal.wait(pc::now() + 1000, true);
    pty.output(50);
    pc::speaker_on(800);
    pc::delay_ms(5);
    pc::speaker_on(900);
    pc::delay_ms(5);
    pc::speaker_off();
    pc::delay_ms(5);
    const std::string out = pty.output(50);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 1);
}

// A host on a pty that asks for the kitty keyboard level at its start, attached to the PC
// until it goes.
struct QueryingHost {
    static host::TerminalHost::Options asking(const PtyPair& pty) {
        host::TerminalHost::Options o = pty_host_options(pty);
        o.caps.query_keyboard = true;
        return o;
    }
    PtyPair pty;
    host::TerminalHost::Options options = asking(pty);
    host::TerminalHost terminal{options};

    QueryingHost() {
        pc::power_on();
        pc::attach_host(&terminal);
    }
    ~QueryingHost() {
        terminal.finish();
        pc::attach_host(nullptr);
    }
    QueryingHost(const QueryingHost&) = delete;
    QueryingHost& operator=(const QueryingHost&) = delete;
};

}  // namespace

// The start-up round on a terminal that answers: each case types the terminal's replies (and
// keys among them) before the host starts, as they would come back after its questions.
TEST(TerminalHostQuery, TheKittyLevelIsPushedOnlyWhenItsAnswerComesBeforeDa1) {
    struct Case {
        const char* name;
        const char* replies;
        bool pushed;
        const char* typed;
    };
    const Case cases[] = {
        {"kitty, then DA1", "\x1b[?0u\x1b[?62;c", true, ""},
        {"DA1 alone", "\x1b[?64;1;2;6;22c", false, ""},
        {"DA1 first, kitty late", "\x1b[?6c\x1b[?1u", false, ""},
        {"keys among the replies are kept", "a\x1b[?1ub\x1b[?1;2cc", true, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QueryingHost h;
        h.pty.type(c.replies);
        std::string error;
        ASSERT_TRUE(h.terminal.start(error)) << error;
        EXPECT_TRUE(h.terminal.await_startup_answers(1000000));
        h.terminal.wait(pc::now() + 20000, true);
        std::string typed;
        for (const pc::KeyEntry& k : pc::machine.keyboard) typed += static_cast<char>(k.ch);
        EXPECT_EQ(typed, c.typed);
        const std::string start = h.pty.output(50);
        EXPECT_NE(start.find(host::startup_query(h.options.caps)), std::string::npos) << "the questions";
        EXPECT_EQ(start.find("\x1b[>1u") != std::string::npos, c.pushed);
        h.terminal.finish();
        EXPECT_EQ(h.pty.output(50).find("\x1b[<u") != std::string::npos, c.pushed);
    }
}

TEST(TerminalHostQuery, ATerminalThatNeverAnswersIsGivenUpOnAndNothingIsPushed) {
    QueryingHost h;
    std::string error;
    ASSERT_TRUE(h.terminal.start(error)) << error;
    h.pty.type("x");
    const host::Micros t0 = host::monotonic_micros();
    EXPECT_FALSE(h.terminal.await_startup_answers(100000));
    EXPECT_GE(host::monotonic_micros() - t0, 100000u);
    h.terminal.wait(pc::now() + 1000, true);
    ASSERT_EQ(pc::machine.keyboard.size(), 1u) << "the key typed meanwhile is kept";
    h.terminal.finish();
    EXPECT_EQ(h.pty.output(50).find("\x1b[<u"), std::string::npos);
}

// A program that ends right after its start: the DA1 reply still on its way is waited for
// and taken in, so it cannot reach the shell after the end.
TEST(TerminalHostQuery, AnEndSoonAfterTheStartWaitsForTheLateReply) {
    QueryingHost h;
    std::string error;
    ASSERT_TRUE(h.terminal.start(error)) << error;
    std::thread answer([&h] {
        usleep(50000);
        h.pty.type("\x1b[?1u\x1b[?62;c");
    });
    h.terminal.finish();
    answer.join();
    usleep(50000);
    int queued = -1;
    ioctl(h.pty.slave, FIONREAD, &queued);
    EXPECT_EQ(queued, 0);
    EXPECT_TRUE(h.terminal.startup_answers().da1);
    EXPECT_EQ(h.pty.output(50).find("\x1b[>1u"), std::string::npos) << "nothing is pushed at the end";
}
