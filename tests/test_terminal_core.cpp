// The terminal host's rules on a virtual terminal and clock: when frames go out and how
// often, a frame held while the terminal lags, the PC's clock against the real one, the
// Esc time-out, the bell, the size notice and the end of input.
#include <gtest/gtest.h>

#include <string>

#include "host/terminal_core.h"
#include "host/terminal_modes.h"
#include "pc/keyboard_layout.h"
#include "pc/machine.h"
#include "pc/text_console.h"
#include "support/virtual_terminal.h"

namespace {

using host::Micros;

struct TerminalCoreTest : ::testing::Test {
    VirtualTerminal terminal;
    host::TerminalCore core{caps(), host::kEscTimeout, terminal};

    static host::TerminalCaps caps() {
        host::TerminalCaps c;
        c.colour = host::ColourMode::TrueColour;
        c.utf8 = true;
        c.query_keyboard = false;  // no start-up questions but where a test asks them
        return c;
    }

    TerminalCoreTest() {
        pc::power_on();
        pc::attach_host(&core);
    }
    ~TerminalCoreTest() override { pc::attach_host(nullptr); }

    // Takes the terminal and lets the first frame go out.
    void begin() {
        core.begin();
        pc::delay_ms(100);
        ASSERT_EQ(terminal.writes.size(), 1u);
    }

    static void change_a_cell(int n) {
        pc::poke16(pc::kColourSegment, static_cast<std::uint16_t>(pc::cell_offset(1 + n % 80, 1)),
                   static_cast<std::uint16_t>(0x0700 | ('a' + n % 26)));
    }

    // The key the PC reads next: its character byte, or 0 and then its scan code.
    static std::pair<std::uint8_t, std::uint8_t> next_key() {
        const std::uint8_t ch = pc::read_key();
        return {ch, ch == 0 ? pc::read_key() : std::uint8_t{0}};
    }
};

TEST_F(TerminalCoreTest, FramesComeAtMostOnceAFrameTimeAndAlwaysBeforeTheWaitForInput) {
    begin();
    // A busy picture: a cell changes every 2 ms of the PC's time.
    for (int n = 0; n < 50; ++n) {
        change_a_cell(n);
        pc::delay_ms(2);
    }
    for (std::size_t i = 1; i < terminal.writes.size(); ++i) {
        EXPECT_GE(terminal.writes[i].at - terminal.writes[i - 1].at, host::kFrameMicros) << i;
    }
    EXPECT_GE(terminal.writes.size(), 4u);  // 100 ms of changes are shown as they go

    // The last change goes out before the PC sleeps waiting for a key, not a frame time later.
    const std::size_t before = terminal.writes.size();
    change_a_cell(99);
    const Micros typed = terminal.clock() + 500'000;
    terminal.send(typed, "k");
    EXPECT_EQ(pc::read_key(), 'k');
    ASSERT_EQ(terminal.writes.size(), before + 1);
    EXPECT_LT(terminal.writes.back().at, typed);
}

TEST_F(TerminalCoreTest, ALoneEscIsAKeyOnceTheTimeOutHasPassedAndNotBefore) {
    begin();
    struct {
        const char* name;
        Micros rest_after;  // when the rest of the bytes follow the Esc (0: none follow)
        std::pair<std::uint8_t, std::uint8_t> key;
    } const cases[] = {
        {"lone Esc", 0, {27, 0}},
        {"Up, the rest just within the time-out", host::kEscTimeout - 1000, {0, pc::scan::Up}},
    };
    for (const auto& c : cases) {
        const Micros esc_at = terminal.clock() + 10'000;
        terminal.send(esc_at, "\x1b");
        if (c.rest_after != 0) terminal.send(esc_at + c.rest_after, "[A");
        EXPECT_EQ(next_key(), c.key) << c.name;
        EXPECT_GE(terminal.clock(), esc_at + (c.rest_after != 0 ? c.rest_after : host::kEscTimeout)) << c.name;
        EXPECT_LT(terminal.clock(), esc_at + host::kEscTimeout + 1000) << c.name;
    }
}

TEST_F(TerminalCoreTest, AnOversleptWaitLeavesThePcClockOnItsDeadlineUnlessItFellTooFarBehind) {
    begin();
    struct {
        Micros oversleep;
        bool on_deadline;
    } const cases[] = {{20'000, true}, {host::PcClock::kMaxLag + 30'000, false}};
    for (const auto& c : cases) {
        terminal.oversleep = c.oversleep;
        const Micros deadline = core.now() + 100'000;
        core.wait(deadline, true);  // nothing arrives: the whole time is slept
        if (c.on_deadline) {
            EXPECT_EQ(core.now(), deadline) << c.oversleep;
            EXPECT_EQ(terminal.clock(), core.now() + c.oversleep) << c.oversleep;
        } else {
            EXPECT_EQ(core.now(), terminal.clock()) << c.oversleep;  // set right
        }
    }
}

TEST_F(TerminalCoreTest, ADelayWithNothingToShowTakesNoSleepAndTheNextPictureWaitsForRealTime) {
    begin();
    terminal.sleeps.clear();
    const Micros real = terminal.clock();
    const Micros pc_time = core.now();
    pc::delay_ms(500);
    EXPECT_TRUE(terminal.sleeps.empty());
    EXPECT_EQ(terminal.clock(), real);
    EXPECT_EQ(core.now(), pc_time + 500'000);

    // What the PC draws after the delay is shown at the real time it belongs to.
    change_a_cell(1);
    terminal.send(real + 2'000'000, "k");
    EXPECT_EQ(pc::read_key(), 'k');
    ASSERT_EQ(terminal.writes.size(), 2u);
    EXPECT_GE(terminal.writes.back().at, real + 500'000);
}

TEST_F(TerminalCoreTest, AFrameWaitsWhileTheTerminalLagsAndThenShowsTheNewestPicture) {
    begin();  // the first frame is a full one: far more than is written unchecked
    terminal.output_state = host::TerminalIo::Output::Queued;
    change_a_cell(1);
    pc::delay_ms(100);
    change_a_cell(2);
    pc::delay_ms(100);
    EXPECT_EQ(terminal.writes.size(), 1u);

    terminal.output_state = host::TerminalIo::Output::Drained;
    pc::delay_ms(100);
    ASSERT_EQ(terminal.writes.size(), 2u);
    EXPECT_NE(terminal.writes.back().bytes.find("bc"), std::string::npos);  // both changes
}

TEST_F(TerminalCoreTest, TheSpeakerRingsTheBellAtTheStartOfTheNextFrameOnce) {
    begin();
    pc::speaker_on(800);
    pc::delay_ms(50);
    pc::speaker_on(400);  // still sounding: no second bell
    pc::delay_ms(50);
    pc::speaker_off();
    pc::delay_ms(50);
    std::string sent;
    for (std::size_t i = 1; i < terminal.writes.size(); ++i) sent += terminal.writes[i].bytes;
    EXPECT_EQ(sent, "\a");
}

TEST_F(TerminalCoreTest, WhileTheTerminalIsTooSmallTheNoticeShowsAndKeysOnlyRing) {
    terminal.terminal_size = {70, 20};
    core.begin();
    ASSERT_EQ(terminal.writes.size(), 1u);
    EXPECT_EQ(terminal.writes[0].bytes, host::size_notice(70, 20));
    EXPECT_TRUE(core.showing_size_notice());

    terminal.send(terminal.clock() + 1000, "a");
    core.wait(core.now() + 100'000, true);
    EXPECT_TRUE(pc::machine.keyboard.empty());
    ASSERT_EQ(terminal.writes.size(), 2u);
    EXPECT_EQ(terminal.writes[1].bytes, "\a");

    // Large enough again: the picture comes back whole.
    terminal.terminal_size = {80, 25};
    terminal.next_signals.resized = true;
    pc::delay_ms(100);
    EXPECT_FALSE(core.showing_size_notice());
    ASSERT_EQ(terminal.writes.size(), 3u);
    EXPECT_GT(terminal.writes[2].bytes.size(), 2000u);
}

TEST(TerminalCoreStartup, AKittyAnswerBeforeDa1PushesTheLevelAndWhatIsTypedMeanwhileIsKept) {
    VirtualTerminal terminal;
    host::TerminalCaps caps;
    caps.query_keyboard = true;
    host::TerminalCore core(caps, host::kEscTimeout, terminal);
    pc::power_on();
    pc::attach_host(&core);
    core.begin();
    ASSERT_EQ(terminal.writes.size(), 1u);
    EXPECT_EQ(terminal.writes[0].bytes, host::startup_query(caps));

    terminal.send(terminal.clock() + 20'000, "x\x1b[?1u");
    terminal.send(terminal.clock() + 40'000, "\x1b[?62;22c");
    EXPECT_TRUE(core.await_startup_answers(host::kStartupQueryTimeout));
    EXPECT_EQ(terminal.keyboard_levels_pushed, 1);  // armed before the push goes out
    EXPECT_EQ(terminal.writes.back().bytes, host::kKittyPush);
    EXPECT_EQ(pc::read_key(), 'x');
    pc::attach_host(nullptr);
}

TEST_F(TerminalCoreTest, TheEndOfInputEndsTheProgramAsTheTerminalLost) {
    begin();
    terminal.end_input(terminal.clock() + 5000);
    try {
        pc::read_key();
        FAIL() << "the read returned";
    } catch (const pc::ProgramEnd& end) {
        EXPECT_EQ(end.exit_code, host::kExitTerminalLost);
    }
    // Every later wait ends the same way at once.
    EXPECT_THROW(pc::delay_ms(1), pc::ProgramEnd);
}

}  // namespace
