// The presenter: frames hold only what changed, in the terminal's colours, characters and
// cursor sequences; a replay of our own output rebuilds exactly what the PC shows.
#include <random>
#include <vector>

#include "host/terminal_presenter.h"
#include "pc/text_console.h"
#include "support/pc_fixture.h"
#include "support/terminal_screen.h"

namespace {

// Sets just these three fields; the rest keep the defaults of TerminalCaps. A test that needs rep,
// ech, bce or palette sets them on the result before it builds a Terminal.
host::TerminalCaps caps_with(host::ColourMode colour, bool utf8 = true,
                             host::CursorStyle cursor = host::CursorStyle::Decscusr) {
    host::TerminalCaps caps;
    caps.colour = colour;
    caps.utf8 = utf8;
    caps.cursor = cursor;
    return caps;
}

// Column and row count from 1, and a cell is two bytes, character then attribute: column 10 of row
// 5 is (4 * 80 + 9) * 2 = 658. Nothing is checked here, so column 81 would land on the first cell
// of the next row.
void put_cell(int col, int row, std::uint8_t ch, std::uint8_t attr) {
    const int offset = ((row - 1) * 80 + (col - 1)) * 2;
    pc::machine.video[offset] = ch;
    pc::machine.video[offset + 1] = attr;
}

// Port 0x3C8 picks the register to write, then 0x3C9 takes red, green and blue in that order.
// Levels have six bits, 0 to 63, so 20 becomes 0x51 on a scale of 255.
void set_dac(std::uint8_t reg, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    pc::out_port(0x3C8, reg);
    pc::out_port(0x3C9, r);
    pc::out_port(0x3C9, g);
    pc::out_port(0x3C9, b);
}

void set_cursor_lines(std::uint8_t first, std::uint8_t last) {
    pc::Regs r;
    r.ax = 0x0100;
    r.cx = static_cast<std::uint16_t>(first << 8 | last);
    pc::int10h(r);
}

// A presenter and our interpreter side by side.
struct Terminal {
    // Both sides get the same caps and size. The replay could not be compared with the picture if
    // the presenter wrote for a different terminal than the one that reads its bytes.
    explicit Terminal(const host::TerminalCaps& caps, int cols = 80, int rows = 25)
        : presenter(caps), screen(caps, cols, rows) {
        presenter.set_terminal_size(cols, rows);
    }

    // Captures the PC's picture, lets the presenter write the bytes for it, replays them and
    // compares the replay with that same picture. Each call is therefore a full check, even where
    // a test ignores the returned bytes. The count is reset just before the feed, so
    // cells_written() afterwards speaks of this frame alone.
    std::string frame() {
        host::Picture picture;
        pc::capture_picture(picture);
        std::string out;
        presenter.frame(picture, out);
        screen.reset_count();
        EXPECT_TRUE(screen.feed(out)) << screen.error();
        EXPECT_EQ(screen.difference(picture), "");
        return out;
    }

    // Lives as long as the Terminal, since a frame is the difference from what earlier frames
    // sent. A new Terminal starts with a full redraw.
    host::Presenter presenter;
    TerminalScreen screen;
};

struct PresenterTest : PcFixture {};

TEST_F(PresenterTest, FirstFrameDrawsEverythingAndAnUnchangedScreenSendsNothing) {
    Terminal t(caps_with(host::ColourMode::TrueColour));
    const std::string first = t.frame();
    // rfind with position 0 can match only at the very start: the frame has to open by hiding the
    // cursor, resetting the attributes and clearing the screen. The count below is 80 * 25 = 2000
    // cells.
    EXPECT_EQ(first.rfind("\x1b[?25l\x1b[0m\x1b[2J", 0), 0u) << "a full redraw starts clean";
    EXPECT_EQ(t.screen.cells_written(), 2000);
    EXPECT_EQ(t.frame(), "");
}

TEST_F(PresenterTest, TypingACharacterCostsItsGlyphOnly) {
    Terminal t(caps_with(host::ColourMode::TrueColour));
    for (int col = 10; col < 40; ++col) put_cell(col, 5, ' ', 0x1F);
    put_cell(1, 24, 'h', 0x03);  // drawn after the field: the last colours sent are not its own
    // The cursor waits on the first cell of the field. For the first keystroke to cost one byte,
    // this frame must already end with the colours of the cell under the cursor in force.
    pc::goto_xy(10, 5);
    t.frame();
    const std::string typed = "Handle";
    for (std::size_t i = 0; i < typed.size(); ++i) {
        put_cell(10 + static_cast<int>(i), 5, static_cast<std::uint8_t>(typed[i]), 0x1F);
        // The terminal steps right by itself after a glyph, from column 10 to 11 for the 'H'. The
        // PC's cursor is moved to the same place, so no cursor sequence is due.
        pc::goto_xy(11 + static_cast<int>(i), 5);
        EXPECT_EQ(t.frame(), typed.substr(i, 1));
    }
}

TEST_F(PresenterTest, AChangedCellFarFromTheCursorIsASmallFrame) {
    Terminal t(caps_with(host::ColourMode::TrueColour));
    pc::goto_xy(1, 1);
    t.frame();
    put_cell(40, 12, 'X', 0x07);
    const std::string out = t.frame();
    EXPECT_EQ(t.screen.cells_written(), 1);
    // A direct move such as ESC[12;40H takes 8 bytes, the glyph 1 and the way back with ESC[H 3.
    // That makes 12, and the limit leaves 8 more.
    EXPECT_LE(out.size(), 20u) << out;
}

TEST_F(PresenterTest, APaletteChangeResendsExactlyTheCellsThatShowIt) {
    Terminal t(caps_with(host::ColourMode::TrueColour));
    // Colour 1 as foreground of 5 glyphs, as background of 3 blanks and 2 glyphs; colour 1
    // as foreground of a blank does not show.
    for (int col = 1; col <= 5; ++col) put_cell(col, 3, 'A', 0x01);
    // Attribute 0x17 is colour 7 on colour 1: a blank shows its background, so these three count.
    // So do the two cells of 0x1E next to them.
    for (int col = 1; col <= 3; ++col) put_cell(col, 4, ' ', 0x17);
    for (int col = 4; col <= 5; ++col) put_cell(col, 4, 'B', 0x1E);
    for (int col = 1; col <= 7; ++col) put_cell(col, 6, ' ', 0x01);
    put_cell(1, 8, 'C', 0x09);  // colour 9 goes through another DAC register
    t.frame();
    set_dac(1, 0, 20, 20);
    t.frame();
    // 5 glyphs in colour 1, 3 blanks and 2 glyphs on it make 10. The seven blanks of row 6 and the
    // 'C' in colour 9 look the same as before and must not be sent.
    EXPECT_EQ(t.screen.cells_written(), 10);
    set_dac(1, 0, 20, 20);
    EXPECT_EQ(t.frame(), "") << "the same levels again change nothing";
}

TEST_F(PresenterTest, ColoursAreSentInTheTerminalsOwnForm) {
    struct Case {
        host::ColourMode mode;
        std::uint8_t attr;
        const char* expected;
    };
    // The low four bits of an attribute are the foreground, the next three the background and bit
    // 7 is blinking. 0x1E is yellow on blue. ANSI numbers swap the red and blue bits, so PC blue 1
    // is ANSI 4 and gives 44. In the 256 colour cube yellow is 16 + 36 * 5 + 6 * 5 + 1 = 227, and
    // blue is 16 + 3 = 19. 0x8C blinks, hence the final 5.
    const Case cases[] = {
        {host::ColourMode::TrueColour, 0x1E, "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
        {host::ColourMode::Indexed256, 0x1E, "\x1b[0;38;5;227;48;5;19m"},
        {host::ColourMode::Ansi16, 0x1E, "\x1b[0;93;44m"},
        {host::ColourMode::Ansi16, 0x46, "\x1b[0;33;41m"},
        {host::ColourMode::Ansi16, 0x8C, "\x1b[0;91;40;5m"},
    };
    for (const Case& c : cases) {
        pc::power_on();
        // i runs along the rows: 0 is column 1 of row 1 and 1999 is column 80 of row 25. With one
        // attribute on the whole screen, the frame has to set exactly the pair of colours looked
        // for.
        for (int i = 0; i < 2000; ++i) put_cell(i % 80 + 1, i / 80 + 1, 'x', c.attr);
        Terminal t(caps_with(c.mode));
        const std::string out = t.frame();
        EXPECT_NE(out.find(c.expected), std::string::npos) << int(c.mode) << " " << int(c.attr);
    }
}

TEST_F(PresenterTest, GlyphsAreUnicodeInAUtf8LocaleAndCp437BytesElsewhere) {
    put_cell(1, 1, 0xC9, 0x07);  // ╔
    put_cell(2, 1, 0x01, 0x07);  // ☺
    put_cell(3, 1, 0xB0, 0x07);  // ░
    put_cell(4, 1, 0x1B, 0x07);  // ←, never an ESC byte
    // Keeps the cursor away from the four cells under test.
    pc::goto_xy(80, 25);
    Terminal utf8(caps_with(host::ColourMode::TrueColour, true));
    EXPECT_NE(utf8.frame().find("\xe2\x95\x94\xe2\x98\xba\xe2\x96\x91\xe2\x86\x90"), std::string::npos);
    Terminal raw(caps_with(host::ColourMode::TrueColour, false));
    const std::string out = raw.frame();
    // The codes 0x01 and 0x1B would act as control characters if sent raw, so '@' and '<' stand in
    // for them. 0xC9 and 0xB0 go out as they are. The four share one attribute, so no colour
    // sequence comes between them.
    EXPECT_NE(out.find("\xc9@\xb0<"), std::string::npos);
}

TEST_F(PresenterTest, CursorShapeAndVisibilityFollowTheBiosCursor) {
    struct Case {
        host::CursorStyle style;
        const char* block;
        const char* underline;
    };
    // Null marks a style that has no shape sequence; the loop then expects shape changes to send
    // nothing, while hiding and showing still work.
    const Case cases[] = {
        {host::CursorStyle::Decscusr, "\x1b[1 q", "\x1b[3 q"},
        {host::CursorStyle::LinuxConsole, "\x1b[?6c", "\x1b[?2c"},
        {host::CursorStyle::None, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        pc::power_on();
        Terminal t(caps_with(host::ColourMode::TrueColour, true, c.style));
        // Takes the full redraw out of the way, so that the frames below hold the cursor's change
        // and nothing else.
        t.frame();
        set_cursor_lines(0, 7);
        const std::string block = t.frame();
        set_cursor_lines(6, 7);
        const std::string underline = t.frame();
        set_cursor_lines(0x20, 7);
        EXPECT_EQ(t.frame(), "\x1b[?25l");
        set_cursor_lines(6, 7);
        // The shape was already an underline before the cursor was hidden, so showing it again
        // needs no shape sequence.
        EXPECT_EQ(t.frame(), "\x1b[?25h");
        if (c.block != nullptr) {
            EXPECT_EQ(block, c.block);
            EXPECT_EQ(underline, c.underline);
        } else {
            EXPECT_EQ(block, "");
            EXPECT_EQ(underline, "");
        }
    }
    EXPECT_EQ(pc::shape_of_cursor(12, 13, true), host::CursorShape::Underline);
    EXPECT_EQ(pc::shape_of_cursor(0, 13, true), host::CursorShape::Block);
    EXPECT_EQ(pc::shape_of_cursor(7, 6, false), host::CursorShape::Hidden);
}

TEST_F(PresenterTest, CursorMovesUseTheShortestForm) {
    Terminal t(caps_with(host::ColourMode::TrueColour));
    pc::goto_xy(10, 10);
    t.frame();
    struct Case {
        int col, row;
        const char* expected;
    };
    // The moves build on each other: each row starts where the one before it left the cursor. From
    // 1,10 to 3,10 two blanks are 2 bytes where ESC[2C would be 4, and they change nothing because
    // those cells are blank already. From 79 to 77 two backspaces do the same job. From 77,25 to
    // 5,24 both row and column change, and the full address is used.
    const Case moves[] = {
        {10, 10, ""},         {11, 10, " "},  // a blank in the current colours is cheaper
        {1, 10, "\r"},        {3, 10, "  "},      {1, 1, "\x1b[H"},      {1, 2, "\x1b[B"},
        {79, 2, "\x1b[78C"},  {77, 2, "\b\b"},   {77, 25, "\x1b[23B"},  {5, 24, "\x1b[24;5H"},
    };
    for (const Case& m : moves) {
        pc::goto_xy(m.col, m.row);
        EXPECT_EQ(t.frame(), m.expected) << m.col << "," << m.row;
    }
}

TEST_F(PresenterTest, InvalidateRedrawsEverything) {
    Terminal t(caps_with(host::ColourMode::Indexed256));
    t.frame();
    // The picture is the same as in the frame before, so without this call nothing would be drawn.
    t.presenter.invalidate();
    t.frame();
    EXPECT_EQ(t.screen.cells_written(), 2000);
}

TEST_F(PresenterTest, StartAndEndSequencesUndoEachOther) {
    host::TerminalCaps caps = caps_with(host::ColourMode::TrueColour);
    caps.meta_sends_escape = true;
    const std::string start = host::start_sequence(caps);
    const std::string end = host::end_sequence(caps);
    // Modes that the start sequence leaves alone are skipped. One that it sets with 'h' has to be
    // reset with 'l' at the end, and the other way round.
    for (const char* mode : {"7", "1000", "1002", "1003", "1006"}) {
        const std::string set = std::string("\x1b[?") + mode;
        if (start.find(set + "h") != std::string::npos || start.find(set + "l") != std::string::npos) {
            const char undo = start.find(set + "h") != std::string::npos ? 'l' : 'h';
            EXPECT_NE(end.find(set + undo), std::string::npos) << mode;
        }
    }
    // Automatic wrapping is switched off, so a glyph in the last column does not carry the cursor
    // on to the next row.
    EXPECT_NE(start.find("\x1b[?7l"), std::string::npos);
    // The trailing 's' saves the terminal's present setting of this mode and 'r' brings it back,
    // so the user's own choice returns whichever it was.
    EXPECT_NE(start.find("\x1b[?1036s"), std::string::npos);
    EXPECT_NE(end.find("\x1b[?1036r"), std::string::npos);
    // A program may end while the cursor is hidden or reshaped: ESC[?25h shows it and ESC[0 q asks
    // for the default shape. The latter belongs to the Decscusr style and must not go to a Linux
    // console.
    EXPECT_NE(end.find("\x1b[?25h"), std::string::npos);
    EXPECT_NE(end.find("\x1b[0 q"), std::string::npos);
    caps.cursor = host::CursorStyle::LinuxConsole;
    EXPECT_EQ(host::end_sequence(caps).find(" q"), std::string::npos);
}

// Runs of equal cells: repeated where the terminal repeats, blanks erased where erasing
// takes the current background, else written out; a full block is a blank in its colour.
TEST_F(PresenterTest, RunsAreRepeatedOrErasedWhereTheTerminalCan) {
    struct Case {
        const char* name;
        bool rep, ech, bce;
        std::uint8_t ch;
        std::uint8_t attr;
        int from, to;          // columns of row 5 set to ch
        const char* expected;  // the bytes of the frame that draws them, cursor left at 1,1
    };
    // A repeat count leaves out the glyph already written: columns 10 to 39 are 30 cells, one 'x'
    // and 29 repeats. For three cells ESC[2b would be 4 bytes against 2 for writing the rest.
    // Blanks to the row's end go by ESC[K even where repeats exist; inside the row ESC[30X is
    // expected in the case without repeats. Only the colour that shows is sent: the background for
    // a blank, the foreground for a letter on the black already in force. A blinking block has to
    // stay a glyph, because a blank has nothing to blink.
    const Case cases[] = {
        {"letters repeated", true, true, true, 'x', 0x07, 10, 39, "\x1b[5;10H\x1b[38;2;170;170;170mx\x1b[29b"},
        {"letters written out", false, true, true, 'x', 0x07, 10, 14, "\x1b[5;10H\x1b[38;2;170;170;170mxxxxx"},
        {"a short run is not worth a repeat", true, false, false, 'x', 0x07, 10, 12,
         "\x1b[5;10H\x1b[38;2;170;170;170mxxx"},
        {"blanks to the row end erased", true, true, true, ' ', 0x10, 50, 80, "\x1b[5;50H\x1b[48;2;0;0;170m\x1b[K"},
        {"blanks in the row erased", false, true, true, ' ', 0x10, 10, 39, "\x1b[5;10H\x1b[48;2;0;0;170m\x1b[30X"},
        {"blanks without bce repeated", true, true, false, ' ', 0x10, 10, 39,
         "\x1b[5;10H\x1b[48;2;0;0;170m \x1b[29b"},
        {"full blocks as blanks in their colour", true, true, true, 0xDB, 0x09, 10, 39,
         "\x1b[5;10H\x1b[48;2;85;85;255m \x1b[29b"},
        {"blinking full blocks stay glyphs", true, true, true, 0xDB, 0x89, 10, 11,
         "\x1b[5;10H\x1b[5;38;2;85;85;255m\xe2\x96\x88\xe2\x96\x88"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::power_on();
        host::TerminalCaps caps = caps_with(host::ColourMode::TrueColour);
        caps.rep = c.rep;
        caps.ech = c.ech;
        caps.bce = c.bce;
        Terminal t(caps);
        pc::goto_xy(1, 1);
        set_cursor_lines(0x20, 7);  // hidden: the frame ends where the run does
        // Draws the empty screen first, so the next frame holds the run and no redraw.
        t.frame();
        for (int col = c.from; col <= c.to; ++col) put_cell(col, 5, c.ch, c.attr);
        std::string out = t.frame();
        const std::string home = "\x1b[H";
        // The frame may or may not end by taking the hidden cursor back to 1,1. That move is cut
        // off where present, so the table lists the bytes of the run alone.
        if (out.size() >= home.size() && out.compare(out.size() - home.size(), home.size(), home) == 0) {
            out.resize(out.size() - home.size());
        }
        EXPECT_EQ(out, c.expected);
    }
}

// Where the terminal's palette can be set, the fading colour is drawn through one entry:
// a change of its level is one OSC 4, no cell is drawn again; the entry is set again after
// a redraw, and dropped for the picture that stays after the end.
TEST_F(PresenterTest, TheFadingColourIsOnePaletteEntry) {
    for (const host::ColourMode mode :
         {host::ColourMode::TrueColour, host::ColourMode::Indexed256, host::ColourMode::Ansi16}) {
        SCOPED_TRACE(static_cast<int>(mode));
        pc::power_on();
        host::TerminalCaps caps = caps_with(mode);
        caps.palette = true;
        Terminal t(caps);
        for (int col = 1; col <= 30; ++col) put_cell(col, 3, 0xB0, 0x01);  // colour 1 on black
        for (int col = 1; col <= 30; ++col) put_cell(col, 4, 0xB2, 0x19);  // colour 9 on colour 1
        // Set before the first frame, so the entry has to be in place ahead of the cells drawn
        // through it. PC colour 1 is blue, which is entry 4 in the terminal's order.
        set_dac(1, 0, 0, 0);
        EXPECT_EQ(t.frame().rfind("\x1b]4;4;rgb:00/00/00\x1b\\", 0), 0u);
        set_dac(1, 0, 20, 20);
        // The level 20 of 63 is 0x51 of 255. The whole frame is this one sequence, though 60 cells
        // change their look.
        EXPECT_EQ(t.frame(), "\x1b]4;4;rgb:00/51/51\x1b\\");
        EXPECT_EQ(t.screen.cells_written(), 0);
        t.presenter.invalidate();
        // After invalidate() the terminal's palette is taken as unknown too, so the entry is sent
        // again, with its latest level, before the redraw.
        EXPECT_EQ(t.frame().rfind("\x1b]4;4;rgb:00/51/51\x1b\\", 0), 0u);
        // Without the entry the cells must carry the colour themselves: 30 with it as foreground
        // in row 3 and 30 with it as background in row 4, which makes the 60 counted below.
        t.presenter.use_palette(false);
        t.frame();
        EXPECT_EQ(t.screen.cells_written(), 60) << "the cells of colour 1 in their own colour";
    }
    host::TerminalCaps caps = caps_with(host::ColourMode::TrueColour);
    // The entry is given back with OSC 104 only where it could have been changed.
    EXPECT_EQ(host::end_sequence(caps).find("\x1b]104"), std::string::npos);
    caps.palette = true;
    EXPECT_NE(host::end_sequence(caps).find("\x1b]104;4\x1b\\"), std::string::npos);
}

// A long random series of screen, palette and cursor changes: after every frame our replay
// must show exactly what the PC shows.
TEST_F(PresenterTest, RandomFramesReplayExactly) {
    const host::TerminalCaps all_caps[] = {
        caps_with(host::ColourMode::TrueColour, true, host::CursorStyle::Decscusr),
        caps_with(host::ColourMode::Indexed256, false, host::CursorStyle::LinuxConsole),
        caps_with(host::ColourMode::Ansi16, true, host::CursorStyle::None),
    };
    // A fixed seed makes a failing run repeatable. The generator is shared by the cases, so adding
    // or reordering one changes the steps of those after it.
    std::mt19937 rng(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The same with the terminal's short cuts: repeats, erases in colour, the palette entry,
    // and a terminal larger than the picture.
    auto with_short_cuts = [](host::TerminalCaps caps, bool palette) {
        caps.rep = caps.ech = caps.bce = true;
        caps.palette = palette;
        return caps;
    };
    // Three plain terminals, and three variants of each added below, make 12 cases. The loop walks
    // all_caps and not cases, because push_back may move the elements of the vector it grows.
    std::vector<host::TerminalCaps> cases(std::begin(all_caps), std::end(all_caps));
    for (const host::TerminalCaps& caps : all_caps) {
        cases.push_back(with_short_cuts(caps, false));
        cases.push_back(with_short_cuts(caps, true));
        // Erasing without setting rep, on a terminal that has no bright backgrounds.
        host::TerminalCaps erase_only = caps;
        erase_only.ech = erase_only.bce = true;
        erase_only.bright_background = false;
        cases.push_back(erase_only);
    }
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const host::TerminalCaps& caps = cases[n];
        SCOPED_TRACE(n);
        pc::power_on();
        // Every other case in a terminal larger than the picture.
        const int cols = n % 2 == 1 ? 93 : 80, rows = n % 2 == 1 ? 31 : 25;
        // One Terminal lasts for all steps of a case, so an error in what the presenter remembers
        // can come to light many frames later.
        Terminal t(caps, cols, rows);
        // HasFailure() stays true once a check has failed, so the run stops at the first bad frame
        // and the remaining cases do not bury it in output.
        for (int step = 0; step < 1000 && !HasFailure(); ++step) {
            // Several changes may gather before one frame, and with 0 the frame has nothing new to
            // show.
            const int changes = pick(0, 6);
            for (int k = 0; k < changes; ++k) {
                switch (pick(0, 9)) {
                case 0: case 1: case 2:
                    put_cell(pick(1, 80), pick(1, 25), static_cast<std::uint8_t>(pick(0, 255)),
                             static_cast<std::uint8_t>(pick(0, 255)));
                    break;
                case 3: {  // a run of text in one colour, as a field draws it
                    const int row = pick(1, 25), col = pick(1, 70);
                    const auto attr = static_cast<std::uint8_t>(pick(0, 255));
                    // The limit is drawn anew on each pass, so short runs are the likelier ones.
                    // The last column reached is at most 70 + 10 = 80, which keeps the run in its
                    // row.
                    for (int c = col; c < col + pick(1, 11); ++c)
                        put_cell(c, row, static_cast<std::uint8_t>(pick(32, 126)), attr);
                    // A run of one cell (blanks, blocks, a letter), up to the row's end.
                    const std::uint8_t same[] = {' ', 0, 0xDB, 0xB1, 'x', 0xFF};
                    const std::uint8_t ch = same[pick(0, 5)];
                    // Half of the runs go right up to column 80, the case where erasing to the
                    // row's end applies. The others end somewhere from their first cell on, so a
                    // run is never empty.
                    const int from = pick(1, 80), to = pick(0, 1) ? 80 : pick(from, 80);
                    for (int c = from; c <= to; ++c) put_cell(c, row, ch, attr);
                    break;
                }
                case 4:
                    set_dac(static_cast<std::uint8_t>(pick(0, 63)), static_cast<std::uint8_t>(pick(0, 63)),
                            static_cast<std::uint8_t>(pick(0, 63)), static_cast<std::uint8_t>(pick(0, 63)));
                    break;
                case 5: case 6: pc::goto_xy(pick(1, 80), pick(1, 25)); break;
                case 7: {
                    const int shape = pick(0, 2);
                    set_cursor_lines(shape == 0 ? 0 : shape == 1 ? 6 : 0x20, 7);
                    break;
                }
                case 8:
                    // One time in 31. With about 3 changes a step, 1000 steps come here some 300
                    // times and set the mode about 10 times, so the long stretches between still
                    // build up differences.
                    if (pick(0, 30) == 0) pc::bios_set_mode(3);
                    break;
                case 9:
                    if (pick(0, 40) == 0) t.presenter.invalidate();
                    break;
                }
            }
            t.frame();
        }
    }
}

}  // namespace
