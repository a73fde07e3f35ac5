// The emulated PC: video memory bounds, DAC ports, the frame clock, mouse driver, heap.
#include <gtest/gtest.h>

#include "pc/keyboard_layout.h"
#include "pc/text_console.h"
#include "support/pc_fixture.h"

using PcMachine = PcFixture;

TEST_F(PcMachine, VideoStoresPastThePageOrInAnotherSegmentAreDropped) {
    pc::poke16(pc::kColourSegment, 3998, 0x1F41);
    EXPECT_EQ(pc::cell_char(80, 25), 'A');
    EXPECT_EQ(pc::cell_attr(80, 25), 0x1F);
    pc::poke16(pc::kColourSegment, 3999, 0xFFFF);  // would straddle the end
    pc::poke16(pc::kColourSegment, 4000, 0xFFFF);
    pc::poke16(pc::kMonoSegment, 0, 0x1F42);  // a VGA shows no monochrome page
    EXPECT_EQ(pc::cell_attr(80, 25), 0x1F);
    EXPECT_EQ(pc::cell_char(1, 1), ' ');
    const std::uint8_t block[8] = {'x', 1, 'y', 2, 'z', 3, 'w', 4};
    pc::copy_to_video(pc::kColourSegment, 3996, block, sizeof block);
    EXPECT_EQ(pc::row_text(25, 79, 80), "xy");
}

TEST_F(PcMachine, DacTakesIndexThenThreeLevelsKeepingLowSixBits) {
    pc::out_port(0x3C8, 9);
    pc::out_port(0x3C9, 1);
    pc::out_port(0x3C9, 64 + 30);
    pc::out_port(0x3C9, 255);
    pc::out_port(0x3C9, 5);  // the index moved on to register 10
    EXPECT_EQ(pc::machine.dac[9][0], 1);
    EXPECT_EQ(pc::machine.dac[9][1], 30);
    EXPECT_EQ(pc::machine.dac[9][2], 63);
    EXPECT_EQ(pc::machine.dac[10][0], 5);
}

TEST_F(PcMachine, DefaultPaletteIsTheVgaTextPalette) {
    const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(pc::rgb_of_colour(static_cast<std::uint8_t>(c)), expected[c]) << c;
    EXPECT_EQ(pc::dac_register_of(6), 20);
    EXPECT_EQ(pc::dac_register_of(9), 57);
}

TEST_F(PcMachine, StatusPortFollowsA70HzFrameClock) {
    // Poll for retrace starts and ends as a retrace wait does; 70 of each in a second.
    int retrace_ends = 0;
    bool in_retrace = false;
    while (host.now() < 1000000) {
        const bool now_in = (pc::in_port(0x3DA) & pc::kStatusVerticalRetrace) != 0;
        if (in_retrace && !now_in) ++retrace_ends;
        in_retrace = now_in;
    }
    EXPECT_EQ(retrace_ends, 70);
    EXPECT_EQ(pc::machine.retrace_ends_seen, 70u);
    // Vertical retrace always falls inside the blanking interval.
    for (host::Micros t = 0; t < 20000; ++t) {
        const std::uint8_t s = pc::status_at(t);
        if (s & pc::kStatusVerticalRetrace) {
            EXPECT_TRUE(s & pc::kStatusDisplayOff) << t;
        }
    }
}

TEST(PcCgaClock, HorizontalBlankingRepeatsEveryLine) {
    host::ScriptedHost host;
    pc::Setup setup;
    setup.adapter = pc::Adapter::Cga;
    pc::power_on(setup);
    pc::attach_host(&host);
    int starts = 0;
    bool off = false;
    while (host.now() < 1000000 / 70) {
        const bool now_off = (pc::in_port(0x3DA) & pc::kStatusDisplayOff) != 0;
        if (now_off && !off) ++starts;
        off = now_off;
    }
    EXPECT_GE(starts, 399);  // one per shown line, and the vertical blanking
    EXPECT_LE(starts, 402);
    pc::attach_host(nullptr);
}

TEST_F(PcMachine, MouseDriverFunctions) {
    pc::Regs r;
    r.ax = 0;
    pc::int33h(r);
    EXPECT_EQ(r.ax, 0xFFFF);
    r = {};
    r.ax = 4;
    r.cx = 319;
    r.dx = 103;
    pc::int33h(r);
    pc::mouse_move_cells(2, -1);
    pc::mouse_set_buttons(1);
    pc::mouse_set_buttons(1);  // no change
    r = {};
    r.ax = 3;
    pc::int33h(r);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 335);
    EXPECT_EQ(r.dx, 95);
    pc::mouse_set_buttons(0);
    r = {};
    r.ax = 3;
    pc::int33h(r);
    EXPECT_EQ(r.bx, 0);
    pc::mouse_set_buttons(1);
    r = {};
    r.ax = 5;
    r.bx = 0;
    pc::int33h(r);
    EXPECT_EQ(r.bx, 2);  // two presses since the last query
    r = {};
    r.ax = 5;
    pc::int33h(r);
    EXPECT_EQ(r.bx, 0);
    pc::mouse_move_cells(-100, 100);
    EXPECT_EQ(pc::machine.mouse.x, 0);
    EXPECT_EQ(pc::machine.mouse.y, 199);
}

// Button changes that arrive together reach function 3 one at a time, each as soon as the
// one before it has been read; a change nobody reads passes after the hold, its press counted.
TEST_F(PcMachine, MouseButtonChangesAreHeldUntilRead) {
    const auto buttons = [] {
        pc::Regs r;
        r.ax = 3;
        pc::int33h(r);
        return r.bx;
    };
    const auto presses = [](std::uint16_t button) {
        pc::Regs r;
        r.ax = 5;
        r.bx = button;
        pc::int33h(r);
        return r.bx;
    };
    // A double click in one read: press, release, press, release.
    for (std::uint8_t b : {1, 0, 1, 0}) pc::mouse_set_buttons(b);
    EXPECT_EQ(buttons(), 1);
    EXPECT_EQ(presses(0), 1);  // the count does not let the next press through
    EXPECT_EQ(buttons(), 0);
    EXPECT_TRUE(pc::mouse_settle());  // the second press is due as the release was read
    EXPECT_EQ(buttons(), 1);
    EXPECT_EQ(presses(0), 1);
    EXPECT_EQ(buttons(), 0);
    EXPECT_EQ(buttons(), 0);
    EXPECT_FALSE(pc::mouse_settle());
    EXPECT_EQ(pc::mouse_hold_ends(), host::kForever);

    // Nobody reads: a right click passes after the hold and only its count remains.
    pc::mouse_set_buttons(2);
    pc::mouse_set_buttons(0);
    EXPECT_EQ(pc::mouse_hold_ends(), host.now() + pc::kMouseHold);
    host.advance(pc::kMouseHold - 1);
    EXPECT_FALSE(pc::mouse_settle());
    host.advance(1);
    EXPECT_TRUE(pc::mouse_settle());
    EXPECT_EQ(buttons(), 0);
    EXPECT_EQ(presses(1), 1);

    // Only releases: a button held stays held, none is pressed.
    pc::mouse_set_buttons(1);
    EXPECT_EQ(buttons(), 1);
    pc::mouse_release_buttons(2);
    EXPECT_EQ(buttons(), 0);
    pc::mouse_release_buttons(3);
    EXPECT_EQ(buttons(), 0);

    presses(0);
    // However many changes come unread, the driver keeps a bounded queue and the last state.
    for (int i = 0; i < 1000; ++i) pc::mouse_set_buttons(static_cast<std::uint8_t>(i & 1));
    EXPECT_LE(pc::machine.mouse.pending.size(), pc::kMaxMouseChanges);
    host.advance(pc::kMouseHold);
    EXPECT_EQ(buttons(), 1);
    EXPECT_EQ(presses(0), 500);
}

TEST(PcNoMouse, DriverAbsentMeansZeroVectorAndNoAnswer) {
    host::ScriptedHost host;
    pc::Setup setup;
    setup.mouse = false;
    pc::power_on(setup);
    pc::attach_host(&host);
    EXPECT_EQ(pc::interrupt_vector_offset(0x33), 0);
    pc::Regs r;
    pc::int33h(r);
    EXPECT_EQ(r.ax, 0);
    pc::attach_host(nullptr);
}

TEST_F(PcMachine, HeapGivesWhatFitsInTheLargestBlock) {
    pc::machine.heap.size = 1000;
    EXPECT_TRUE(pc::heap_take(600));
    EXPECT_EQ(pc::heap_max_avail(), 400u);
    EXPECT_FALSE(pc::heap_take(401));
    EXPECT_EQ(pc::heap_max_avail(), 400u);
}

TEST_F(PcMachine, ExtendedKeyReadsAsZeroThenScanCode) {
    host.key('a', 0x1E).extended(pc::scan::F10);
    EXPECT_EQ(pc::read_key(), 'a');
    EXPECT_EQ(pc::read_key(), 0);
    EXPECT_TRUE(pc::key_pressed());
    EXPECT_EQ(pc::read_key(), pc::scan::F10);
    EXPECT_THROW(pc::read_key(), host::ScriptEnded);
}

TEST_F(PcMachine, CtrlBreakEndsTheProgramOnlyWhileTheCheckIsOn) {
    pc::press_ctrl_break();
    pc::set_check_break(false);
    EXPECT_EQ(pc::read_key(), 3);
    pc::set_check_break(true);
    pc::press_ctrl_break();
    EXPECT_THROW(pc::read_key(), pc::ProgramEnd);
}

TEST_F(PcMachine, DelaysCostVirtualTimeOnly) {
    pc::delay_ms(500);
    EXPECT_EQ(host.now(), 500000u);
}

TEST_F(PcMachine, TextModeClearsReloadsPaletteAndRestoresStartColours) {
    pc::console_start();
    pc::text_color(15);
    pc::text_background(1);
    pc::out_port(0x3C8, 1);
    for (int i = 0; i < 3; ++i) pc::out_port(0x3C9, 0);
    pc::goto_xy(5, 5);
    pc::write_text("hi");
    pc::text_mode(3);
    EXPECT_EQ(pc::cell_char(5, 5), ' ');
    EXPECT_EQ(pc::cell_attr(5, 5), 0x07);
    EXPECT_EQ(pc::rgb_of_colour(1), 0x0000AAu);
    EXPECT_EQ(pc::machine.text_attr, 0x07);
}

TEST_F(PcMachine, ConsoleWritesAtTheCursorWrapAndScroll) {
    pc::console_start();
    pc::goto_xy(79, 25);
    pc::text_color(14);
    pc::write_text("ABC");
    EXPECT_EQ(pc::cell_char(79, 24), 'A');  // the screen scrolled up one row
    EXPECT_EQ(pc::cell_char(80, 24), 'B');
    EXPECT_EQ(pc::cell_char(1, 25), 'C');
    EXPECT_EQ(pc::cell_attr(1, 25), 0x0E);
    EXPECT_EQ(pc::where_x(), 2);
    EXPECT_EQ(pc::where_y(), 25);
}
