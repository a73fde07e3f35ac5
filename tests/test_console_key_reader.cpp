// The key and mouse reader: key codes, mouse gestures, detection, hooks and the poll loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "console/key_reader.h"
#include "pc/keyboard_layout.h"
#include "pc/text_console.h"
#include "support/pc_fixture.h"

namespace {

// Init_Key_Reader looks for the mouse on the machine as it stands, so power_on has to set that
// machine up first.
void start_reader(const pc::Setup& setup) {
    pc::power_on(setup);
    pc::console_start();
    Init_Key_Reader();
}

// The idle hook takes no argument, so its count lives here; the fixture sets it to zero before
// each test.
int idle_calls = 0;
void count_idle() { ++idle_calls; }
void filter_to_x(std::uint8_t& key) { key = 'x'; }

}  // namespace

struct KeyReader : PcFixture {
    KeyReader() {
        start_reader(pc::Setup());
        idle_calls = 0;
    }
};

// Two ranges with different offsets: scan codes up to 127 gain 128 (Shift-Tab 15 gives 143), those
// from 128 on gain 6 (F11 133 gives 139). Codes can therefore coincide: Ctrl-F11 is 137 + 6 = 143
// as well, and Alt-E and Alt-F12 both give 146.
TEST_F(KeyReader, ExtendedKeysTranslateByScanCodeRange) {
    struct {
        const char* key;
        std::uint8_t scan, code;
    } const cases[] = {
        {"Shift-Tab", 15, 143},  {"Alt-P", 25, 153},      {"Alt-E", 18, 146},
        {"Alt-A", 30, 158},      {"Alt-D", 32, 160},      {"Alt-L", 38, 166},
        {"Alt-Z", 44, 172},      {"Alt-M", 50, 178},      {"F1", 59, 187},
        {"F10", 68, 196},        {"Home", 71, 199},       {"Up", 72, 200},
        {"PgUp", 73, 201},       {"Left", 75, 203},       {"Right", 77, 205},
        {"End", 79, 207},        {"Down", 80, 208},       {"Ins", 82, 210},
        {"Del", 83, 211},        {"Ctrl-Left", 115, 243}, {"Ctrl-Right", 116, 244},
        {"scan 127", 127, 255},  {"Alt-9", 128, 134},     {"F11", 133, 139},
        {"Ctrl-F11", 137, 143},  {"Alt-F12", 140, 146},
    };
    for (const auto& c : cases) host.extended(c.scan);
    for (const auto& c : cases) EXPECT_EQ(Read_Key(), c.code) << c.key;
}

TEST_F(KeyReader, ScanCodesOutsideTheRangesAreSwallowedAndTheNextKeyReturned) {
    // Most of these lie right beside an accepted code, such as 14 below Shift-Tab (15), 26 above
    // Alt-P (25) and 141 above Alt-F12 (140), so a range that is one too wide fails here.
    const std::uint8_t discarded[] = {0, 3, 14, 26, 29, 39, 43, 51, 58, 69, 70, 74, 76, 78, 141, 255};
    for (const std::uint8_t scan : discarded) {
        host.extended(scan).type("k");
        EXPECT_EQ(Read_Key(), 'k') << int(scan);
        EXPECT_TRUE(host.script_done()) << int(scan);
    }
}

TEST_F(KeyReader, CharacterBytesComeBackUnchanged) {
    // A key with a character ignores its scan code: Tab with scan code 15 stays 9, while the
    // extended key with scan code 15 gives 143.
    host.type("a").key(8, 14).key(9, 15).key(13, 28).key(27, 1).key(130, 0);  // 130: Alt+keypad
    for (const std::uint8_t code : {std::uint8_t{'a'}, std::uint8_t{8}, std::uint8_t{9},
                                    std::uint8_t{13}, std::uint8_t{27}, std::uint8_t{130}}) {
        EXPECT_EQ(Read_Key(), code);
    }
}

// Vertical movement is judged before horizontal: (-3, -3) is up and (3, 3) is down. (-5, 2) is
// left, because two rows down are too few for a gesture.
TEST_F(KeyReader, MouseGesturesNeedOneCellUpOrLeftAndThreeDownOrRight) {
    struct {
        int dx, dy;
        int code;  // -1: no gesture, the key that follows comes back
    } const cases[] = {
        {0, -1, MouseUp},    {-1, 0, MouseLeft},  {0, 1, -1},          {0, 2, -1},
        {0, 3, MouseDown},   {1, 0, -1},          {2, 0, -1},          {3, 0, MouseRight},
        {-3, -3, MouseUp},   {3, 3, MouseDown},   {-5, 2, MouseLeft},  {2, -1, MouseUp},
    };
    for (const auto& c : cases) {
        // Small moves do not add up from one call to the next. One row down and then two would
        // reach the three needed, yet both cases expect only the key.
        host.mouse_move(c.dx, c.dy).type("k");
        const std::uint8_t code = Read_Key();
        if (c.code < 0) {
            EXPECT_EQ(code, 'k') << c.dx << "," << c.dy;
        } else {
            EXPECT_EQ(code, c.code) << c.dx << "," << c.dy;
            EXPECT_EQ(Read_Key(), 'k') << c.dx << "," << c.dy;  // re-centred: no second gesture
        }
        EXPECT_TRUE(host.script_done());
    }
}

TEST_F(KeyReader, ButtonsYieldTheirCodeAfterTwoHundredMillisecondsAndDrainThePressCount) {
    struct {
        std::uint8_t buttons;
        std::uint8_t code;
        int counter;
    } const cases[] = {{1, MouseLeftButton, 0}, {2, MouseRightButton, 1}};
    for (const auto& c : cases) {
        // A fresh machine for each button, so that no press or held button of the previous case is
        // left.
        start_reader(pc::Setup());
        host.mouse_buttons(c.buttons);
        const host::Micros start = host.now();
        EXPECT_EQ(Read_Key(), c.code);
        EXPECT_GE(host.now() - start, 200000u);
        EXPECT_EQ(pc::machine.mouse.presses[c.counter], 0);
        // Held down, it yields its code again on the next call, after another wait.
        const host::Micros again = host.now();
        EXPECT_EQ(Read_Key(), c.code);
        // The button is already down when this call begins, so the wait is all the time that
        // passes and the comparison can be exact.
        EXPECT_EQ(host.now() - again, 200000u);
        pc::mouse_set_buttons(0);  // released: nothing more
        host.type("k");
        EXPECT_EQ(Read_Key(), 'k');
    }
}

TEST_F(KeyReader, EveryButtonChangeReachesTheReaderOneAtATime) {
    // A click whose press and release arrive in one read gives one click.
    host.then([] {
        // No poll comes between these two changes. A reader that looked only at the present state
        // would find no button down and miss the click.
        pc::mouse_set_buttons(1);
        pc::mouse_set_buttons(0);
    });
    EXPECT_EQ(Read_Key(), MouseLeftButton);
    // A double click in one read gives two, the second without further input.
    host.then([] {
        for (std::uint8_t b : {2, 0, 2, 0}) pc::mouse_set_buttons(b);
    });
    EXPECT_EQ(Read_Key(), MouseRightButton);
    EXPECT_EQ(Read_Key(), MouseRightButton);
    host.type("k");
    EXPECT_EQ(Read_Key(), 'k');
    EXPECT_TRUE(host.script_done());

    // A click that came while nobody read the mouse (the menu) is not kept for later.
    pc::mouse_set_buttons(1);
    pc::mouse_set_buttons(0);
    // Once the unread click is kMouseHold old it no longer counts, so the key comes back instead
    // of MouseLeftButton.
    host.advance(pc::kMouseHold);
    host.type("k");
    EXPECT_EQ(Read_Key(), 'k');
}

TEST_F(KeyReader, MovementWinsOverAButtonOfTheSamePollAndBothButtonsYieldNothing) {
    host.then([] {
        // Press and movement happen in one step, so the same poll finds both. The button's code is
        // dropped, but its wait and the draining of its press count still take place.
        pc::mouse_set_buttons(1);
        pc::mouse_move_cells(0, 3);
    });
    const host::Micros start = host.now();
    EXPECT_EQ(Read_Key(), MouseDown);
    EXPECT_GE(host.now() - start, 200000u);
    EXPECT_EQ(pc::machine.mouse.presses[0], 0);

    pc::mouse_set_buttons(0);
    host.mouse_buttons(3).pause(2000000).type("k");
    EXPECT_EQ(Read_Key(), 'k');
    // The sum is the 200000 of the first call and the scripted pause of 2000000: holding both
    // buttons did not end the second call early.
    EXPECT_GE(host.now() - start, 2200000u);
}

// Runs as the idle hook and puts the key and the movement straight into the machine, so both are
// there when the poll looks. The counter lets only the first call through; otherwise each poll
// would add another pair.
void key_and_gesture_once() {
    if (idle_calls++ > 0) return;
    pc::push_key('k', pc::scan_code_of('k'));
    pc::mouse_move_cells(-1, 0);
}

TEST_F(KeyReader, AMouseCodeWinsOverAKeyOfTheSamePollWhichStays) {
    // Both arrive before the first poll looks at them.
    IdleHook = key_and_gesture_once;
    EXPECT_EQ(Read_Key(), MouseLeft);
    // The gesture leaves the key in the keyboard buffer, where the next call finds it.
    EXPECT_EQ(pc::machine.keyboard.size(), 1u);
    EXPECT_EQ(Read_Key(), 'k');
}

TEST_F(KeyReader, DetectMouseTestsTheVectorWordThenResetsTheDriver) {
    struct {
        const char* name;
        bool installed;
        std::uint16_t vector;
        bool present;
        bool reset;  // function 0 was called (it centres the pointer)
    } const cases[] = {
        {"driver", true, 0x0C3A, true, true},
        {"vector word 0", true, 0, false, false},
        {"vector set, no answer", false, 0x0C3A, false, false},
    };
    for (const auto& c : cases) {
        pc::power_on(pc::Setup());
        pc::machine.mouse.installed = c.installed;
        pc::machine.mouse.vector_offset = c.vector;
        // A value the reset would not leave behind: function 0 centres the pointer at 320, so 17
        // afterwards means that no reset took effect. With vector word 0 this holds although a
        // driver is installed.
        pc::machine.mouse.x = 17;
        Init_Key_Reader();
        EXPECT_EQ(MousePresent, c.present) << c.name;
        EXPECT_EQ(MouseThreshold, c.present ? 1 : 0) << c.name;
        EXPECT_EQ(pc::machine.mouse.x, c.reset ? 320 : 17) << c.name;
    }
}

TEST_F(KeyReader, ReadMouseAndMoveMouseWorkInCellsOfEightUnits) {
    // Move_Mouse counts cells from 1 and goes to the last unit of the cell: 40 * 8 - 1 = 319 and
    // 13 * 8 - 1 = 103. Read_Mouse counts from 0, so the same place reads back as 319 / 8 = 39 and
    // 103 / 8 = 12.
    Move_Mouse(40, 13);
    EXPECT_EQ(pc::machine.mouse.x, 319);
    EXPECT_EQ(pc::machine.mouse.y, 103);
    struct {
        // Only the two lowest bits count: 4 reads as no button and 5 as button 1.
        std::uint8_t driver_buttons, button;
    } const buttons[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {5, 1}};
    for (const auto& b : buttons) {
        pc::mouse_set_buttons(b.driver_buttons);
        std::uint8_t button = 9;
        std::int16_t col = -1;
        std::int16_t row = -1;
        Read_Mouse(button, col, row);
        EXPECT_EQ(button, b.button) << int(b.driver_buttons);
        EXPECT_EQ(col, 39);
        EXPECT_EQ(row, 12);
    }
    pc::mouse_set_buttons(0);
    std::uint8_t button = 9;
    std::int16_t col = -1;
    std::int16_t row = -1;
    Read_Mouse(button, col, row);  // the release is seen, so the next press goes through
    // Clears the presses counted during the loop above, which would otherwise answer the first
    // Button_Pressed.
    std::fill(std::begin(pc::machine.mouse.presses), std::end(pc::machine.mouse.presses), 0);
    pc::mouse_set_buttons(1);
    EXPECT_TRUE(Button_Pressed(0));
    // Asking uses up the count, so the second answer is false although the button is still down.
    EXPECT_FALSE(Button_Pressed(0));
    EXPECT_FALSE(Button_Pressed(1));
}

TEST_F(KeyReader, WithoutAMouseOnlyKeysArriveAndThePollLoopSleepsOnTheHost) {
    start_reader(pc::Setup{pc::Adapter::Vga, false, 1024});
    IdleHook = count_idle;
    // Without a mouse the movement and the button must neither yield a code nor end the wait.
    host.mouse_move(0, -5).mouse_buttons(1).pause(3000000).type("k");
    const std::uint64_t waits = host.waits;
    EXPECT_EQ(Read_Key(), 'k');
    // Three seconds of waiting cost a handful of host waits, each one a poll with its hook.
    EXPECT_GE(host.now(), 3000000u);
    EXPECT_LE(host.waits - waits, 6u);
    EXPECT_EQ(static_cast<std::uint64_t>(idle_calls), host.waits - waits);
}

TEST_F(KeyReader, IdleHookRunsOnEveryPollWithTheMouseToo) {
    IdleHook = count_idle;
    host.pause(2500000).type("k");
    const std::uint64_t waits = host.waits;
    EXPECT_EQ(Read_Key(), 'k');
    EXPECT_EQ(static_cast<std::uint64_t>(idle_calls), host.waits - waits);
    EXPECT_GE(idle_calls, 1);
}

TEST_F(KeyReader, FilterHookAndClickApplyOnceAKeyIsRead) {
    KeyFilterHook = filter_to_x;
    KeyClickOn = true;
    host.extended(pc::scan::F10).mouse_move(0, -1);
    EXPECT_EQ(Read_Key(), 'x');
    EXPECT_EQ(host.bells, 1u);  // one click for the two bytes of an extended key
    // The filter gets mouse codes as well as keys, so the gesture too comes back as 'x'.
    EXPECT_EQ(Read_Key(), 'x');
    EXPECT_EQ(host.bells, 1u);  // a mouse gesture clicks nothing

    Init_Key_Reader();  // start-up puts every option back
    EXPECT_FALSE(KeyClickOn);
    EXPECT_EQ(IdleHook, nullptr);
    EXPECT_EQ(KeyFilterHook, nullptr);
    host.type("k");
    EXPECT_EQ(Read_Key(), 'k');
    EXPECT_EQ(host.bells, 1u);
}
