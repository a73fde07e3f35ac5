// Region save and restore, the cursor, ScreenRows and the key prompt.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/key_reader.h"
#include "console/regions.h"
#include "console/video.h"
#include "pc/keyboard_layout.h"
#include "pc/text_console.h"
#include "support/pc_fixture.h"

namespace {

// A copy, so that a later write to the screen does not change what a test compares with.
std::vector<std::uint8_t> page() {
    return std::vector<std::uint8_t>(pc::machine.video, pc::machine.video + pc::kPageBytes);
}

// Every cell different: character from its position, attribute from its row.
void fill_pattern() {
    // Characters repeat after 90 cells, but a row has only 80, and each row has its own attribute
    // from 1 on, so no two cells are alike. No byte is zero either, which the test of empty
    // regions relies on.
    for (int i = 0; i < pc::kPageBytes; i += 2) {
        pc::machine.video[i] = static_cast<std::uint8_t>('!' + (i / 2) % 90);
        pc::machine.video[i + 1] = static_cast<std::uint8_t>(i / pc::kRowBytes + 1);
    }
}

// Init_Screen_Regions takes ScreenRows from the window, so the console has to be up before it
// runs.
void start_console(const pc::Setup& setup) {
    pc::power_on(setup);
    pc::console_start();
    Detect_Adapter();
    Init_Key_Reader();
    Init_Screen_Regions();
}

}  // namespace

struct ConsoleRegions : PcFixture {
    ConsoleRegions() { start_console(pc::Setup()); }
};

TEST_F(ConsoleRegions, SaveCopiesRowsOfTheRectangleIntoTheBufferInScreenOrder) {
    fill_pattern();
    // Ten cells of two bytes fill 20 bytes; the four behind them show whether the save writes too
    // far.
    std::array<std::uint8_t, 24> buffer;
    buffer.fill(0xEE);
    Save_Region(5, 3, 14, 3, buffer.data());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(buffer[i], pc::machine.video[pc::cell_offset(5, 3) + i]) << i;
    for (int i = 20; i < 24; ++i) EXPECT_EQ(buffer[i], 0xEE) << i;

    std::vector<std::uint8_t> whole(pc::kPageBytes);
    Save_Region(1, 1, 80, 25, whole.data());
    EXPECT_EQ(whole, page());

    // Two rows of three cells: no gap between them in the buffer.
    std::array<std::uint8_t, 12> two_rows;
    // A row of three cells takes six bytes, so the second row starts at index 6 and index 11 is
    // the attribute of its last cell.
    Save_Region(10, 7, 12, 8, two_rows.data());
    EXPECT_EQ(two_rows[0], pc::cell_char(10, 7));
    EXPECT_EQ(two_rows[6], pc::cell_char(10, 8));
    EXPECT_EQ(two_rows[11], pc::cell_attr(12, 8));
}

// Two cases aim at arithmetic in a byte: 2 - 10 + 1 = -7 would become a width of 249, and 255 - 0
// + 1 = 256 would become 0. Even 249 cells take only 498 bytes, so a wrong copy stays inside the
// 600 bytes and is reported by the comparison.
TEST_F(ConsoleRegions, EmptyRegionsTouchNeitherScreenNorBuffer) {
    struct {
        const char* name;
        std::uint8_t x1, y1, x2, y2;
    } const cases[] = {
        {"rows upside down", 5, 4, 9, 3},
        {"no columns", 5, 3, 4, 3},
        {"right column far left of left", 10, 3, 2, 3},  // the width byte would wrap
        {"width byte of 256", 0, 3, 255, 3},
    };
    fill_pattern();
    const auto screen = page();
    for (const auto& c : cases) {
        std::vector<std::uint8_t> buffer(600, 0xEE);
        Save_Region(c.x1, c.y1, c.x2, c.y2, buffer.data());
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(600, 0xEE)) << c.name;
        // Zeros occur nowhere in the pattern, so a single restored byte would show.
        std::vector<std::uint8_t> zeros(600, 0);
        Restore_Region(c.x1, c.y1, c.x2, c.y2, zeros.data());
        EXPECT_EQ(page(), screen) << c.name;
    }
}

TEST_F(ConsoleRegions, RestoreGivesBackExactlyTheSavedCellsIncludingTheWrapIntoTheNextRow) {
    for (const pc::Adapter adapter : {pc::Adapter::Vga, pc::Adapter::Cga}) {
        start_console(pc::Setup{adapter, true, 1024});
        fill_pattern();
        const auto before = page();
        std::array<std::uint8_t, 40> buffer;
        // Each row is ten cells or 20 bytes. Index 12 is the seventh cell, column 81, which is
        // column 1 of row 4; index 20 begins the second row, and index 32 is its column 81, column
        // 1 of row 5.
        Save_Region(75, 3, 84, 4, buffer.data());  // columns 81..84 are the next row's 1..4
        EXPECT_EQ(buffer[12], pc::cell_char(1, 4));
        EXPECT_EQ(buffer[20], pc::cell_char(75, 4));
        EXPECT_EQ(buffer[32], pc::cell_char(1, 5));

        // The region reaches rows 3 to 5. Overwriting one row more on either side shows whether
        // the restore touches anything outside it.
        for (int row = 2; row <= 6; ++row) Fast_Write(1, row, 15, 4, std::string(80, '#'));
        Restore_Region(75, 3, 84, 4, buffer.data());
        for (int row = 2; row <= 6; ++row) {
            for (int col = 1; col <= 80; ++col) {
                const bool in_region = (row == 3 && col >= 75) || (row == 4 && col <= 4) ||
                                       (row == 4 && col >= 75) || (row == 5 && col <= 4);
                const int at = ((row - 1) * 80 + col - 1) * 2;
                if (in_region) {
                    EXPECT_EQ(pc::cell_char(col, row), before[at]) << col << "," << row;
                    EXPECT_EQ(pc::cell_attr(col, row), before[at + 1]) << col << "," << row;
                } else {
                    EXPECT_EQ(pc::cell_char(col, row), '#') << col << "," << row;
                }
            }
        }
        // The interrupt flag has to be on again after the copies on either adapter.
        EXPECT_TRUE(pc::machine.interrupts_enabled);
        if (adapter == pc::Adapter::Vga) {
            EXPECT_EQ(pc::machine.status_reads, 0u);
        } else {
            // Saving and restoring 20 cells each makes 40 waits. It is a lower bound, since one
            // wait may read the status more than once.
            EXPECT_GE(pc::machine.status_reads, 40u);  // every cell waits
        }
    }
}

TEST_F(ConsoleRegions, RegionPastTheLastCellSavesZerosAndRestoresOnlyTheScreen) {
    fill_pattern();
    std::array<std::uint8_t, 20> buffer;
    buffer.fill(0xEE);
    // Only columns 75 to 80 exist in the last row. They fill bytes 0 to 11, and the four cells
    // past the end of the screen give the zeros in bytes 12 to 19.
    Save_Region(75, 25, 84, 25, buffer.data());
    EXPECT_EQ(buffer[10], pc::cell_char(80, 25));
    for (int i = 12; i < 20; ++i) EXPECT_EQ(buffer[i], 0) << i;
    const auto before = page();
    buffer.fill('x');
    Restore_Region(75, 25, 84, 25, buffer.data());
    EXPECT_EQ(pc::row_text(25, 75, 80), "xxxxxx");
    // If the four cells past the end wrapped round to the start of the page, they would show up
    // here.
    for (int i = 0; i < 24 * pc::kRowBytes; ++i) EXPECT_EQ(pc::machine.video[i], before[i]) << i;
}

TEST_F(ConsoleRegions, CursorShapesFollowTheAdapter) {
    struct {
        pc::Adapter adapter;
        std::uint8_t block_first, block_last, underline_first, underline_last;
    } const cases[] = {
        {pc::Adapter::Vga, 0, 7, 6, 7},
        {pc::Adapter::Cga, 0, 7, 6, 7},
        {pc::Adapter::Mono, 0, 13, 12, 13},
    };
    for (const auto& c : cases) {
        start_console(pc::Setup{c.adapter, false, 1024});
        // Drops the calls made during start-up, so that the two cursor calls are the only ones
        // counted.
        pc::machine.video_calls.clear();
        Cursor_Block();
        EXPECT_EQ(pc::machine.cursor_start, c.block_first);
        EXPECT_EQ(pc::machine.cursor_end, c.block_last);
        Cursor_Underline();
        EXPECT_EQ(pc::machine.cursor_start, c.underline_first);
        EXPECT_EQ(pc::machine.cursor_end, c.underline_last);
        ASSERT_EQ(pc::machine.video_calls.size(), 2u);
        EXPECT_EQ(pc::machine.video_calls[1].ax >> 8, 0x01);
        EXPECT_EQ(pc::machine.video_calls[1].cx, (c.underline_first << 8) | c.underline_last);
    }
}

TEST_F(ConsoleRegions, PlaceCursorInsideTheWindowOnly) {
    EXPECT_EQ(ScreenRows, 25);
    Place_Cursor(80, 25);
    EXPECT_EQ(pc::where_x(), 80);
    EXPECT_EQ(pc::where_y(), 25);
    Place_Cursor(12, 5);
    // Columns and rows count from 1, so 0 is outside just like 81 and 26. Each of these calls must
    // leave the cursor at (12, 5).
    for (const auto& [col, row] : {std::pair{81, 5}, std::pair{12, 26}, std::pair{0, 5}, std::pair{12, 0}}) {
        Place_Cursor(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row));
        EXPECT_EQ(pc::where_x(), 12) << col << "," << row;
        EXPECT_EQ(pc::where_y(), 5) << col << "," << row;
    }
}

TEST_F(ConsoleRegions, PromptKeyShowsTheTextReadsOneKeyAndRestoresWhatItCovered) {
    struct {
        const char* name;
        std::uint8_t col, row;
        std::string text;
        std::string shown;  // what the row shows from the column on while the key is awaited
    } const cases[] = {
        {"whole row", 1, 24, std::string(80, 'P'), std::string(80, 'P')},
        {"longer text cut to 80", 1, 24, std::string(80, 'P') + "overflow", std::string(80, 'P')},
        {"short text mid-row", 30, 10, "Sure? (Y/N)", "Sure? (Y/N)"},
        {"running into the next row", 75, 3, "0123456789", "0123456789"},
    };
    for (const auto& c : cases) {
        fill_pattern();
        const auto before = page();
        std::string seen;
        std::uint8_t seen_attr = 0;
        std::uint8_t key = 0;
        // This step runs while Prompt_Key waits for its key, the only time the prompt is on the
        // screen. The 'y' comes after it and ends the wait.
        host.then([&] {
                const int at = ((c.row - 1) * 80 + c.col - 1) * 2;
                for (std::size_t i = 0; i < c.shown.size(); ++i) seen += static_cast<char>(pc::machine.video[at + 2 * i]);
                seen_attr = pc::machine.video[at + 1];
                // Nothing past the prompt is covered.
                EXPECT_EQ(pc::machine.video[at + 2 * c.shown.size()], before[at + 2 * c.shown.size()]) << c.name;
            })
            .type("y");
        Prompt_Key(c.col, c.row, 14, 1, c.text, key);
        EXPECT_EQ(seen, c.shown) << c.name;
        // The attribute holds the background in the high half and the foreground in the low: 1 *
        // 16 + 14 = 0x1E.
        EXPECT_EQ(seen_attr, 0x1E) << c.name;
        EXPECT_EQ(key, 'y') << c.name;
        // The whole page is compared, because the ten characters from column 75 run on into
        // columns 1 to 4 of the next row, and these must come back too.
        EXPECT_EQ(page(), before) << c.name;
        EXPECT_TRUE(host.script_done()) << c.name;
    }
}

TEST_F(ConsoleRegions, PromptKeyWithEmptyTextStillReadsOneKeyAndReturnsItsCodeUnchanged) {
    fill_pattern();
    const auto before = page();
    pc::goto_xy(3, 4);
    std::uint8_t key = 0;
    // With an empty text nothing may be drawn even while the key is awaited, so the page is
    // checked during the wait and again afterwards.
    host.then([&] { EXPECT_EQ(page(), before); }).extended(pc::scan::F10);
    Prompt_Key(1, 24, 15, 1, "", key);
    EXPECT_EQ(key, KeyF10);
    EXPECT_EQ(page(), before);
    EXPECT_EQ(pc::where_x(), 3);
    EXPECT_EQ(pc::where_y(), 4);

    host.mouse_move(0, -1);  // a gesture comes back as its code too
    Prompt_Key(1, 24, 15, 1, "m", key);
    EXPECT_EQ(key, MouseUp);
}

TEST_F(ConsoleRegions, StartUpEmptiesVirtualScreensAndTakesScreenRowsFromTheWindow) {
    // Every value set here differs from its start-up value, so each check below fails if
    // Init_Screen_Regions leaves that value alone.
    VirtualScreen screen{};
    Screens[3] = &screen;
    ActiveScreen = 3;
    RegionError = 11;
    ScreenRows = 50;
    Init_Screen_Regions();
    for (VirtualScreen* slot : Screens) EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(ActiveScreen, 0);
    EXPECT_EQ(RegionError, 0);
    // The window's bottom row counts from 0, hence the 1 added to get a number of rows.
    EXPECT_EQ(ScreenRows, pc::window_bottom() + 1);
}

TEST_F(ConsoleRegions, AVirtualScreenKeepsCursorStateAndGetsNoPrompt) {
    VirtualScreen screen{};
    Screens[1] = &screen;
    // ActiveScreen counts from 1, with 0 for the real screen, so 2 selects Screens[1]. Cursor
    // calls then go into that structure, and the hardware cursor keeps its place and shape.
    ActiveScreen = 2;
    WriteTarget = {0x9000, 0};
    pc::goto_xy(5, 5);
    const std::uint8_t first = pc::machine.cursor_start;
    Place_Cursor(30, 7);
    Cursor_Block();
    EXPECT_EQ(screen.CursorCol, 30);
    EXPECT_EQ(screen.CursorRow, 7);
    EXPECT_EQ(screen.FirstLine, 0);
    EXPECT_EQ(screen.LastLine, 7);
    EXPECT_EQ(pc::where_x(), 5);
    EXPECT_EQ(pc::machine.cursor_start, first);

    fill_pattern();
    const auto before = page();
    std::uint8_t key = 42;
    Prompt_Key(1, 24, 15, 1, "shown nowhere", key);  // an empty script: no key may be read
    // The refusal shows only in RegionError; the caller's key keeps its old value of 42.
    EXPECT_EQ(RegionError, 11);
    EXPECT_EQ(key, 42);
    EXPECT_EQ(page(), before);
}
