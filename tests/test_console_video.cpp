// Adapter detection, attributes, direct writes and the snow wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/video.h"
#include "pc/text_console.h"
#include "support/pc_fixture.h"

namespace {

// Runs adapter detection, attribute and offset arithmetic, direct cell writes and the snow wait on
// a simulated PC, then reads the results back from its video memory. Detect_Adapter fills
// ScreenSegment, SnowCheck and WriteTarget, so the tests that write text call it first, and again
// after the machine is powered on with another adapter. The last test swaps in a host that takes a
// sample at the start of each wait; comparing neighbouring samples shows when a cell was stored
// relative to the port reads.
struct AdapterCase {
    pc::Adapter adapter;
    std::uint16_t segment;
    bool snow_check;
    std::vector<pc::VideoCall> calls;  // the BIOS calls detection makes, in order
};

// A host that records, at every wait, whether interrupts were on and what the status port
// showed, so the moment of each cell store can be matched to the port read before it.
struct RecordingHost : host::ScriptedHost {
    struct Sample {
        bool interrupts_enabled;
        std::uint8_t status;
        int cells_written;
    };
    std::vector<Sample> samples;
    // Null until a test sets it. Samples taken meanwhile record 0 cells, so counting can be
    // limited to the one write under study.
    int (*count_cells)() = nullptr;

    void wait(host::Micros deadline, bool wake_on_input) override {
        // The sample is taken before the base class waits, so the status and cell count belong to
        // the moment the wait begins.
        samples.push_back({pc::machine.interrupts_enabled, pc::status_at(now()),
                           count_cells ? count_cells() : 0});
        ScriptedHost::wait(deadline, wake_on_input);
    }
};

int cells_of_row_1_written() {
    int n = 0;
    // The comparison gives 0 or 1, so n counts the columns holding an 'A'. Attributes are not
    // looked at.
    for (int col = 1; col <= 80; ++col) n += pc::cell_char(col, 1) == 'A';
    return n;
}

}  // namespace

using ConsoleVideo = PcFixture;

TEST_F(ConsoleVideo, DetectAdapterFindsSegmentSnowCheckWithProbesInOrder) {
    const pc::VideoCall mode{0x0F00, 0, 0};
    const pc::VideoCall state{0x1C00, 0, 0x0007};
    const pc::VideoCall vga_select{0x1200, 0x0032, 0};
    const pc::VideoCall ega_info{0x1200, 0x0010, 0xFFFF};
    // Mono is settled after one call and VGA after two. EGA and CGA make the same four calls, so
    // the answers and not the call list tell them apart.
    const AdapterCase cases[] = {
        {pc::Adapter::Vga, 0xB800, false, {mode, state}},
        {pc::Adapter::Ega, 0xB800, false, {mode, state, vga_select, ega_info}},
        {pc::Adapter::Cga, 0xB800, true, {mode, state, vga_select, ega_info}},
        {pc::Adapter::Mono, 0xB000, false, {mode}},
        {pc::Adapter::Vga, 0xB800, false, {mode, state}},  // a CGA run before leaves nothing
    };
    for (const AdapterCase& c : cases) {
        // Powering on inside the loop gives each case its own machine. The call count checked
        // below holds only if the log starts empty here.
        pc::power_on(pc::Setup{c.adapter, true, 1024});
        Detect_Adapter();
        const int id = static_cast<int>(c.adapter);
        EXPECT_EQ(ScreenSegment, c.segment) << id;
        EXPECT_EQ(SnowCheck, c.snow_check) << id;
        EXPECT_EQ(WriteTarget.segment, c.segment) << id;
        EXPECT_EQ(WriteTarget.offset, 0) << id;
        // A fatal check, because the loop below indexes both lists with the same i and would run
        // past the end of a shorter log.
        ASSERT_EQ(pc::machine.video_calls.size(), c.calls.size()) << id;
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(pc::machine.video_calls[i].ax, c.calls[i].ax) << id << " call " << i;
            // Just the low byte of bx is compared; the high byte may hold anything.
            EXPECT_EQ(pc::machine.video_calls[i].bx & 0xFF, c.calls[i].bx) << id << " call " << i;
            EXPECT_EQ(pc::machine.video_calls[i].cx, c.calls[i].cx) << id << " call " << i;
        }
    }
}

TEST_F(ConsoleVideo, MakeAttrAndCellOffsetExamples) {
    struct {
        // The attribute is bg * 16 + fg: 15 on 1 gives 16 + 15 = 0x1F. Background 8 reaches the
        // top bit (0x87), and foreground 16 is not masked but carries into the background half
        // (0x10).
        std::uint8_t fg, bg, attr;
    } const attrs[] = {{15, 1, 0x1F}, {1, 7, 0x71}, {14, 4, 0x4E},
                       {0, 7, 0x70},  {7, 8, 0x87}, {16, 0, 0x10}};
    for (const auto& a : attrs) EXPECT_EQ(Make_Attr(a.fg, a.bg), a.attr) << int(a.fg) << "," << int(a.bg);

    Detect_Adapter();
    EXPECT_EQ(Cell_Offset(1, 1), 0);
    // Two bytes per cell, 80 cells per row, counted from 1: (11 * 80 + 0) * 2 = 1760. The last
    // cell is (24 * 80 + 79) * 2 = 3998.
    EXPECT_EQ(Cell_Offset(1, 12), 1760);
    EXPECT_EQ(Cell_Offset(80, 25), 3998);
}

TEST_F(ConsoleVideo, FastWriteStoresCellsWithoutTouchingConsoleState) {
    Detect_Adapter();
    // Cursor and colour are moved to recognisable values first, so that a write going through the
    // console would show up in the checks at the end.
    pc::goto_xy(7, 9);
    pc::text_color(14);
    const std::uint8_t console_attr = pc::machine.text_attr;

    Fast_Write(1, 12, 0, 7, "Error");
    // The character is the even byte of a cell and the attribute the odd byte after it.
    EXPECT_EQ(pc::machine.video[1760], 'E');
    EXPECT_EQ(pc::machine.video[1761], 0x70);
    EXPECT_EQ(pc::row_text(12, 1, 6), "Error ");
    EXPECT_EQ(pc::cell_attr(5, 12), 0x70);
    EXPECT_EQ(pc::cell_attr(6, 12), 0x07);
    EXPECT_EQ(pc::where_x(), 7);
    EXPECT_EQ(pc::where_y(), 9);
    EXPECT_EQ(pc::machine.text_attr, console_attr);
}

TEST_F(ConsoleVideo, FastWriteRunsOnIntoTheNextRowAndStopsAtEightyCharacters) {
    Detect_Adapter();
    // Columns 75 to 80 take six digits; the other four continue in columns 1 to 4 of row 4.
    Fast_Write(75, 3, 15, 1, "0123456789");
    EXPECT_EQ(pc::row_text(3, 74, 80), " 012345");
    EXPECT_EQ(pc::row_text(4, 1, 5), "6789 ");
    EXPECT_EQ(pc::cell_attr(80, 3), 0x1F);
    EXPECT_EQ(pc::cell_attr(1, 4), 0x1F);

    Fast_Write(1, 6, 15, 1, std::string(80, 'a') + std::string(20, 'b'));
    EXPECT_EQ(pc::row_text(6), std::string(80, 'a'));
    EXPECT_EQ(pc::row_text(7, 1, 1), " ");

    // Put_Text itself has no limit.
    Put_Text(1, 9, 0x1F, std::string(80, 'c') + "dd");
    EXPECT_EQ(pc::row_text(10, 1, 3), "dd ");
}

TEST_F(ConsoleVideo, CellsPastTheLastCellAreDroppedAndEmptyTextWritesNothing) {
    Detect_Adapter();
    // A copy of the whole page, so that a changed attribute is noticed as well as a changed
    // character.
    const std::vector<std::uint8_t> before(pc::machine.video, pc::machine.video + pc::kPageBytes);
    Fast_Write(10, 10, 15, 1, "");
    Put_Text(10, 10, 0x1F, "");
    EXPECT_EQ(std::vector<std::uint8_t>(pc::machine.video, pc::machine.video + pc::kPageBytes),
              before);

    // Six cells remain from column 75 of the last row, so six of the 255 characters are stored.
    Put_Text(75, 25, 0x1F, std::string(255, 'z'));
    EXPECT_EQ(pc::row_text(25, 74, 80), " zzzzzz");
    EXPECT_EQ(pc::row_text(1), std::string(80, ' '));  // nothing wraps round to the top
    // A row far past the screen writes nowhere.
    Put_Text(1, 255, 0x1F, std::string(255, 'q'));
    Put_Text(80, 255, 0x1F, std::string(255, 'q'));
    // Row 25 is left out because it still holds the z's written above.
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(pc::row_text(row), std::string(80, ' ')) << row;
}

TEST_F(ConsoleVideo, MonochromeWritesGoToTheMonochromePage) {
    pc::power_on(pc::Setup{pc::Adapter::Mono, false, 1024});
    // Detection has to run again after the power-on, so that the screen segment becomes 0xB000.
    Detect_Adapter();
    Fast_Write(3, 2, 7, 0, "mono");
    EXPECT_EQ(pc::row_text(2, 3, 6), "mono");
    EXPECT_EQ(pc::cell_attr(3, 2), 0x07);
}

TEST_F(ConsoleVideo, SnowWaitOnlyOnCgaAndEachCellStoredAtTheStartOfARetrace) {
    Detect_Adapter();  // VGA
    Fast_Write(1, 1, 15, 1, "AAAA");
    EXPECT_EQ(pc::machine.status_reads, 0u);

    RecordingHost rec;
    pc::attach_host(&rec);
    pc::power_on(pc::Setup{pc::Adapter::Cga, false, 1024});
    Detect_Adapter();
    ASSERT_TRUE(SnowCheck);
    Fast_Write(1, 1, 15, 1, "");
    EXPECT_EQ(pc::machine.status_reads, 0u);

    rec.advance(1234);  // somewhere inside a shown line
    rec.count_cells = cells_of_row_1_written;
    Fast_Write(1, 1, 15, 1, std::string(80, 'A'));
    rec.count_cells = nullptr;
    EXPECT_EQ(cells_of_row_1_written(), 80);
    EXPECT_EQ(pc::cell_attr(80, 1), 0x1F);
    EXPECT_TRUE(pc::machine.interrupts_enabled);
    ASSERT_FALSE(rec.samples.empty());
    int stores_seen = 0;
    for (std::size_t i = 0; i < rec.samples.size(); ++i) {
        EXPECT_FALSE(rec.samples[i].interrupts_enabled) << "port read " << i;
        // A higher count than in the previous sample means a store happened between two port
        // reads. The first sample has nothing to be compared with.
        if (i > 0 && rec.samples[i].cells_written > rec.samples[i - 1].cells_written) {
            EXPECT_EQ(rec.samples[i].cells_written, rec.samples[i - 1].cells_written + 1);
            // The store was made while a retrace was under way: the next read's wait starts
            // at the moment of the store.
            EXPECT_NE(rec.samples[i].status & (pc::kStatusDisplayOff | pc::kStatusVerticalRetrace), 0)
                << "store before read " << i;
            ++stores_seen;
        }
    }
    EXPECT_EQ(stores_seen, 79);  // the last store comes after the last read
    // rec is a local object, so the fixture's own host must be attached again before rec goes out
    // of scope.
    pc::attach_host(&host);
}
