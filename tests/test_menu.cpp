// Start-up, the palette fade-in, the menu keys and the closing sequence, on the scripted host.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "app/program.h"
#include "app/screens.h"
#include "console/palette.h"
#include "host/scripted_host.h"
#include "pc/keyboard_layout.h"
#include "pc/machine.h"
#include "pc/text_console.h"
#include "support/pc_fixture.h"
#include "support/scratch_dir.h"

namespace {

// What the PC looked like each time it let time pass without waiting for input: the fade's
// 1 ms waits and the half second before a form (the waits of status-port polls are left out).
struct Delay {
    host::Micros start;
    host::Micros length;
    std::uint8_t dac1[3];
    std::uint8_t dac9[3];
    std::uint64_t retrace_ends;
    std::uint8_t echo;  // the character between the menu's brackets
};

class RecordingHost : public host::ScriptedHost {
public:
    void wait(host::Micros deadline, bool wake_on_input) override {
        if (!wake_on_input && deadline != pc::next_status_change(now())) {
            Delay d{now(), deadline - now(), {}, {}, pc::machine.retrace_ends_seen,
                    pc::cell_char(42, 20)};
            std::memcpy(d.dac1, pc::machine.dac[1], 3);
            std::memcpy(d.dac9, pc::machine.dac[9], 3);
            delays.push_back(d);
        }
        ScriptedHost::wait(deadline, wake_on_input);
    }
    std::vector<Delay> delays;
};

constexpr int kScriptEnded = -1;

struct Menu : ::testing::Test {
    ScratchDir scratch;  // the current directory, where a form saves its file
    RecordingHost host;
    std::uint8_t default_dac[256][3];

    Menu() {
        pc::power_on();
        pc::attach_host(&host);
        std::memcpy(default_dac, pc::machine.dac, sizeof default_dac);
    }
    ~Menu() override { pc::attach_host(nullptr); }

    // Runs the program; kScriptEnded when it is still waiting for input at the end of the script.
    int Run() {
        try {
            return run_application();
        } catch (const host::ScriptEnded&) {
            return kScriptEnded;
        }
    }

    static bool Screen_Is(const ScreenImage& image) {
        return std::memcmp(pc::machine.video, Image_Cells(image), pc::kPageBytes) == 0;
    }

    void Expect_Closing_Sequence() {
        EXPECT_TRUE(Screen_Is(Closing_Screen()));
        EXPECT_EQ(pc::where_x(), 1);
        EXPECT_EQ(pc::where_y(), 12);
        ASSERT_FALSE(pc::machine.video_calls.empty());
        EXPECT_EQ(pc::machine.video_calls.back().ax, 0x0003);  // text mode 3
        EXPECT_EQ(std::memcmp(pc::machine.dac, default_dac, sizeof default_dac), 0)
            << "mode 3 reloads the standard palette";
        EXPECT_TRUE(Done);
    }
};

}  // namespace

TEST_F(Menu, FadeInStepsRegistersNineAndOneUpThreeRetracesAStep) {
    bool checked = false;
    host.then([&] {
        checked = true;
        ASSERT_EQ(host.delays.size(), 21u);
        for (int k = 0; k < 21; ++k) {
            const Delay& d = host.delays[k];
            EXPECT_EQ(d.length, 1000u) << "step " << k;
            EXPECT_EQ(d.retrace_ends, 3u * k) << "step " << k;
            // The levels the previous step set (black before the first).
            const int i = k - 1;
            const std::uint8_t g = k == 0 ? 0 : static_cast<std::uint8_t>(3 * i / 2);
            const std::uint8_t s = k == 0 ? 0 : static_cast<std::uint8_t>(i);
            EXPECT_EQ(d.dac9[0], 0);
            EXPECT_EQ(d.dac9[1], g) << "step " << k;
            EXPECT_EQ(d.dac9[2], g) << "step " << k;
            EXPECT_EQ(d.dac1[0], 0);
            EXPECT_EQ(d.dac1[1], s) << "step " << k;
            EXPECT_EQ(d.dac1[2], s) << "step " << k;
        }
        const std::uint8_t end9[3] = {0, 30, 30};
        const std::uint8_t end1[3] = {0, 20, 20};
        EXPECT_EQ(std::memcmp(pc::machine.dac[9], end9, 3), 0);
        EXPECT_EQ(std::memcmp(pc::machine.dac[1], end1, 3), 0);
        EXPECT_EQ(pc::machine.retrace_ends_seen, 63u);
        EXPECT_EQ(Fade_Step, 20);
        // No other register changed.
        for (int r = 0; r < 256; ++r) {
            if (r == 1 || r == 9) continue;
            EXPECT_EQ(std::memcmp(pc::machine.dac[r], default_dac[r], 3), 0) << "register " << r;
        }
        // Paced by the display: the first retrace ends within a frame of the first 1 ms wait,
        // then 62 more frames; each later 1 ms wait falls inside a frame.
        EXPECT_GE(host.now(), 62u * 1000000 / 70);
        EXPECT_LE(host.now(), 63u * 1000000 / 70 + 1000 + 1);
        // The fade changes colours only: above the prompt the screen is the menu image.
        EXPECT_EQ(std::memcmp(pc::machine.video, Image_Cells(Menu_Screen()), 19 * pc::kRowBytes), 0);
    });
    EXPECT_EQ(Run(), kScriptEnded);
    EXPECT_TRUE(checked);
}

TEST_F(Menu, PromptIsWrittenThroughTheConsoleInTheStartUpBackground) {
    struct Case {
        std::uint8_t start_attr;  // the cell under the cursor when the program starts
        std::uint8_t bracket_attr;
        std::uint8_t select_attr;
    };
    for (const Case c : {Case{0x07, 0x0F, 0x07}, Case{0x1E, 0x1F, 0x17}}) {
        pc::power_on();
        pc::machine.video[1] = c.start_attr;
        host.then([&] {
            EXPECT_EQ(pc::row_text(20, 30, 43), "S\xEELECT     [ ]");
            EXPECT_EQ(pc::cell_attr(30, 20), c.select_attr);
            EXPECT_EQ(pc::cell_attr(35, 20), c.select_attr);
            EXPECT_EQ(pc::cell_attr(41, 20), c.bracket_attr);
            EXPECT_EQ(pc::cell_attr(43, 20), c.bracket_attr);
            EXPECT_EQ(pc::where_x(), 42);
            EXPECT_EQ(pc::where_y(), 20);
            // The rest of the menu screen is the image.
            EXPECT_EQ(pc::row_text(16, 26, 42), "1.......[COURiER]");
        });
        EXPECT_EQ(Run(), kScriptEnded);
        EXPECT_FALSE(pc::machine.break_check) << "Ctrl-Break check is off";
    }
}

TEST_F(Menu, ChoosingAFormWaitsHalfASecondWithTheDigitShownThenShowsTheForm) {
    struct Case {
        std::uint8_t ch, scan;  // ch 0: an extended key, read as 0 and then its scan code
        const ScreenImage& (*screen)();
        std::uint8_t shown;
    };
    const Case cases[] = {
        {'1', 0x02, Courier_Screen, '1'}, {'2', 0x03, Distro_Screen, '2'},
        {'3', 0x04, Util_Screen, '3'},    {0, 0x31, Courier_Screen, '1'},  // Alt+N
        {0, 0x32, Distro_Screen, '2'},    {0, 0x33, Util_Screen, '3'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << int(c.ch) << "/" << int(c.scan));
        pc::power_on();
        host.delays.clear();
        host::Micros chosen_at = 0;
        bool form_seen = false;
        host.then([&] { chosen_at = host.now(); })
            .key(c.ch, c.scan)
            .then([&] {
                // The form's screen (its title row, which no field covers) replaces the menu.
                form_seen = true;
                EXPECT_EQ(std::memcmp(pc::machine.video, Image_Cells(c.screen()), pc::kRowBytes), 0);
                EXPECT_EQ(host.now() - chosen_at, 500000u);
                EXPECT_TRUE(Done);
            })
            .type("MENU")
            .extended(pc::scan::F10);
        EXPECT_EQ(Run(), 0);
        EXPECT_TRUE(form_seen);
        EXPECT_EQ(names_in(scratch.path()).count("MENU.APP"), 1u) << "the form saved its file";
        std::filesystem::remove(scratch.path() / "MENU.APP");
        ASSERT_EQ(host.delays.size(), 22u);
        EXPECT_EQ(host.delays[21].length, 500000u);
        EXPECT_EQ(host.delays[21].echo, c.shown);
        EXPECT_EQ(Menu_Key, c.shown);
        Expect_Closing_Sequence();
    }
}

TEST_F(Menu, OtherKeysAreEchoedUpperCasedAndTheBracketsBlankAgain) {
    struct Case {
        std::uint8_t ch, scan;
        std::uint8_t menu_key;
        std::function<void()> press;  // how the key reaches the PC, when not by the buffer
    };
    const Case cases[] = {
        {'a', 0x1E, 'A', nullptr},
        {'q', 0x10, 'Q', nullptr},
        {'4', 0x05, '4', nullptr},
        {'!', 0x02, '!', nullptr},
        {0, 0x3B, 0x3B, nullptr},                      // F1: 0, then 3Bh (";")
        {0, 0, 3, [] { pc::press_ctrl_break(); }},     // Ctrl-Break reads as 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << int(c.ch) << "/" << int(c.scan));
        pc::power_on();
        bool checked = false;
        if (c.press) {
            host.then(c.press);
        } else {
            host.key(c.ch, c.scan);
        }
        host.then([&] {
            // Back at the prompt, after one or two reads.
            checked = true;
            EXPECT_EQ(Menu_Key, c.menu_key);
            EXPECT_FALSE(Done);
            EXPECT_EQ(pc::row_text(20, 41, 43), "[ ]");
            EXPECT_EQ(pc::where_x(), 42);
            EXPECT_TRUE(std::memcmp(pc::machine.video, Image_Cells(Menu_Screen()), 19 * pc::kRowBytes) == 0);
        });
        host.key(27, 0x01);
        EXPECT_EQ(Run(), 0);
        EXPECT_TRUE(checked);
        Expect_Closing_Sequence();
    }
}

TEST_F(Menu, EscEndsAtOnceWithTheClosingScreen) {
    host.key(27, 0x01);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Menu_Key, 27);
    Expect_Closing_Sequence();
    EXPECT_TRUE(host.script_done());
}

TEST_F(Menu, ASecondRunStartsAtTheMenuAgain) {
    host.key(27, 0x01);
    ASSERT_EQ(Run(), 0);
    pc::power_on();
    bool at_menu = false;
    host.then([&] { at_menu = !Done && pc::where_x() == 42 && pc::where_y() == 20; });
    EXPECT_EQ(Run(), kScriptEnded);
    EXPECT_TRUE(at_menu);
}

// The retrace wait the fade is paced by, on the PC's 70 Hz frame clock.
using RetraceWait = PcFixture;

TEST_F(RetraceWait, ReturnsJustAfterARetraceEnds) {
    constexpr host::Micros kFrame = 1000000 / 70;
    host::Micros retrace_start = 0;
    while ((pc::status_at(retrace_start) & pc::kStatusVerticalRetrace) == 0) ++retrace_start;
    host::Micros retrace_end = retrace_start;
    while ((pc::status_at(retrace_end) & pc::kStatusVerticalRetrace) != 0) ++retrace_end;
    struct Case {
        const char* when;
        host::Micros start;
        host::Micros first_end;  // when the first call returns
    };
    const Case cases[] = {
        {"inside a retrace", retrace_start + 20, retrace_end},
        {"between retraces", retrace_start / 2, retrace_end},
        {"just after a retrace", retrace_end, retrace_end + kFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        pc::power_on();
        host.advance(c.start - host.now());
        Wait_Retrace();
        EXPECT_NEAR(static_cast<double>(host.now()), static_cast<double>(c.first_end), 1.0);
        EXPECT_EQ(pc::status_at(host.now()) & pc::kStatusVerticalRetrace, 0);
        // Each further call returns at the end of the next retrace, a frame later.
        Wait_Retrace();
        Wait_Retrace();
        EXPECT_NEAR(static_cast<double>(host.now()), static_cast<double>(c.first_end + 2 * kFrame),
                    2.0);
    }
}
