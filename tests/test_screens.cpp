// The five screen images, Show_Screen, the logo and the banner.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/banner.h"
#include "app/board_data.h"
#include "app/screens.h"
#include "pc/cp437.h"
#include "pc/text_console.h"
#include "support/pc_fixture.h"

namespace {

// Compares prebuilt text screens cell by cell with the text and colours they should hold. A reader
// turns a column and row, both counted from 1, into an offset past six header bytes, and the
// expectation helpers build marks, labels, numbered items and blank rows on that. Rows with
// nothing to show are checked too, so stray cells fail as well as missing ones. The logo lines
// serve as the reference for both the menu picture and the banner. The last test draws each image
// over filled video memory and compares the bytes. No range is checked here: a run that passes
// column 80 reads on into the next row.
std::string Text_At(const ScreenImage& image, int col, int row, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += static_cast<char>(image[6 + ((row - 1) * 80 + col - 1 + i) * 2]);
    }
    return text;
}

// The colour byte follows its character, hence 7 where the character offset starts at 6. Column
// 45, row 5 gives 7 + (4 * 80 + 44) * 2 = 735.
std::uint8_t Attr_At(const ScreenImage& image, int col, int row) {
    return image[7 + ((row - 1) * 80 + col - 1) * 2];
}

// Blank means nothing visible: a space or the CP437 blank 0xFF, on a black background. The
// foreground colour is ignored, since no stroke shows it. A from_col above 80 leaves nothing to
// test and returns true.
bool Row_Blank(const ScreenImage& image, int row, int from_col = 1) {
    for (int col = from_col; col <= 80; ++col) {
        const std::uint8_t ch = image[6 + ((row - 1) * 80 + col - 1) * 2];
        if (ch != ' ' && ch != 0xFF) return false;
        if ((Attr_At(image, col, row) & 0x70) != 0) return false;
    }
    return true;
}

// A run of cells: its text (UTF-8 in the test, CP437 on the screen) and the attribute of
// its non-blank cells (kTextOnly: the text alone is checked).
constexpr std::uint8_t kTextOnly = 0;

// The text is only a view, so the string behind it must live until the check is done. Because 0
// means text only, a real attribute of 0 cannot be asked for here.
struct Mark {
    int col, row;
    std::string_view text;
    std::uint8_t attr;
};

void Expect_Marks(const ScreenImage& image, const std::vector<Mark>& marks) {
    for (const Mark& m : marks) {
        // Conversion comes first because one CP437 byte is one cell, while "═" takes three bytes
        // in UTF-8. Only after it do the size and the index i count columns.
        const std::string want = pc::cp437::from_utf8(m.text);
        EXPECT_EQ(Text_At(image, m.col, m.row, want.size()), want)
            << "text at column " << m.col << ", row " << m.row;
        for (std::size_t i = 0; i < want.size(); ++i) {
            // A space shows no foreground, so its attribute may differ from the rest of the run. A
            // 0xFF blank does not match this test, and its colour is compared.
            if (want[i] == ' ' || m.attr == kTextOnly) continue;
            EXPECT_EQ(Attr_At(image, m.col + static_cast<int>(i), m.row), m.attr)
                << "colour at column " << m.col + static_cast<int>(i) << ", row " << m.row;
        }
    }
}

void Expect_Blank_Rows(const ScreenImage& image, std::set<int> rows) {
    for (int row : rows) EXPECT_TRUE(Row_Blank(image, row)) << "row " << row;
}

// A labelled line of a form: bullet, label, colon.
struct Label {
    int row;
    std::string_view label;
    int colon_col;
};

// Bullets stand in column 6 and labels start in column 9, the first letter bright and the rest
// normal. The split is by byte, so a label must begin with an ASCII character. Cells between the
// label's end and the colon are not checked; everything after the colon must be blank.
void Expect_Labels(const ScreenImage& image, const std::vector<Label>& labels) {
    for (const Label& l : labels) {
        Expect_Marks(image, {{6, l.row, "■", 9},
                             {9, l.row, l.label.substr(0, 1), 15},
                             {10, l.row, l.label.substr(1), 7},
                             {l.colon_col, l.row, ":", 15}});
        EXPECT_TRUE(Row_Blank(image, l.row, l.colon_col + 1)) << "row " << l.row;
    }
}

// Numbers start at 1, one item per row. The blank check starts at col + 2 because "1." fills two
// cells, so count must stay below 10: "10." would put its full stop in a cell expected to be
// blank.
void Expect_Items(const ScreenImage& image, int col, int first_row, int count) {
    for (int i = 0; i < count; ++i) {
        const std::string item = std::to_string(i + 1) + ".";
        Expect_Marks(image, {{col, first_row + i, item, 15}});
        EXPECT_TRUE(Row_Blank(image, first_row + i, col + 2));
    }
}

}  // namespace

TEST(ScreenImages, EveryImageHasTheDescriptiveHeaderWords) {
    for (const ScreenImage* image : {&Menu_Screen(), &Courier_Screen(), &Distro_Screen(),
                                     &Util_Screen(), &Closing_Screen()}) {
        // The words are stored low byte first: 4000 is 0x0FA0, so byte 4 holds 0xA0 and byte 5
        // holds 0x0F. That size is 80 * 25 cells of two bytes and leaves out the header itself.
        EXPECT_EQ((*image)[0] | ((*image)[1] << 8), 80);
        EXPECT_EQ((*image)[2] | ((*image)[3] << 8), 25);
        EXPECT_EQ((*image)[4] | ((*image)[5] << 8), 4000);
    }
}

TEST(ScreenImages, CourierScreen) {
    const ScreenImage& s = Courier_Screen();
    Expect_Marks(s, {{15, 1, "╒═══════════════", 7}, {31, 1, "[", 8}, {36, 1, "COUR", 15},
                     {40, 1, "i", 7}, {41, 1, "ERS", 15}, {49, 1, "]", 8},
                     {50, 1, "══════════════╕", 7}});
    // The colon columns line up at 36 except for the last label, whose 63 characters fill columns
    // 9 to 71 and push the colon to 72.
    Expect_Labels(s, {{3, "Handle", 36}, {4, "Real First Name", 36}, {5, "Voice #", 36},
                      {6, "Best time to call", 36}, {7, "Country", 36},
                      {8, "Can you call International", 36}, {9, "Former/Current Group(s)", 36},
                      {15, "Top 3 boards you're on (Add numbers, accounts WILL be verified)", 72}});
    Expect_Items(s, 13, 11, 3);
    Expect_Items(s, 13, 17, 3);
    // Together with the title, label and item rows, this set accounts for all 25 rows; a row moved
    // in the image has to move here as well.
    Expect_Blank_Rows(s, {2, 10, 14, 16, 20, 21, 22, 23, 24, 25});
}

TEST(ScreenImages, DistroScreen) {
    const ScreenImage& s = Distro_Screen();
    Expect_Marks(s, {{13, 1, "╒═══════════════", 7}, {29, 1, "[", 8}, {31, 1, "DiSTR", 15},
                     {36, 1, "i", 7}, {37, 1, "BUTiON", 15}, {44, 1, "S", 15}, {45, 1, "i", 7},
                     {46, 1, "TE'S", 15}, {51, 1, "]", 8}, {52, 1, "══════════════╕", 7}});
    Expect_Labels(s, {{3, "Handle", 18}, {4, "Name", 18}, {5, "Voice #", 18},
                      {6, "Country", 18}, {7, "Modem", 18}, {8, "BBS Name", 18},
                      {15, "Former/Current Group(s)", 32}});
    // Rows 9 and 13 carry two fields side by side, so they are spelt out as marks: Expect_Labels
    // would demand a blank row after the first colon.
    Expect_Marks(s, {{6, 9, "■", 9}, {9, 9, "N", 15}, {10, 9, "odes", 7}, {40, 9, "■", 9},
                     {43, 9, "B", 15}, {44, 9, "BS #", 7}, {49, 9, ":", 15}, {51, 9, "1.", 15}});
    // "Nodes" ends in column 13 and the next bullet is in column 40, which leaves 26 cells. They
    // must be real spaces; 0xFF would fail here, unlike in Row_Blank.
    EXPECT_EQ(Text_At(s, 14, 9, 26), std::string(26, ' '));
    for (int i = 0; i < 3; ++i) {
        // The temporary string lives until the whole call has finished, so the view held in the
        // mark stays valid. Item 1 is on row 9 above, and items 2 to 4 follow on rows 10 to 12.
        Expect_Marks(s, {{51, 10 + i, std::to_string(i + 2) + ".", 15}});
    }
    Expect_Marks(s, {{6, 13, "■", 9}, {9, 13, "M", 15}, {10, 13, "eggage", 7}, {18, 13, ":", 15},
                     {40, 13, "■", 9}, {43, 13, "B", 15}, {44, 13, "BS Software", 7},
                     {57, 13, ":", 15}});
    Expect_Items(s, 10, 17, 3);
    Expect_Blank_Rows(s, {2, 14, 16, 20, 21, 22, 23, 24, 25});
}

TEST(ScreenImages, UtilScreen) {
    const ScreenImage& s = Util_Screen();
    Expect_Marks(s, {{15, 1, "╒═══════════════", 7}, {31, 1, "[", 8}, {37, 1, "UT", 15},
                     {39, 1, "i", 7}, {40, 1, "L's", 15}, {49, 1, "]", 8},
                     {50, 1, "══════════════╕", 7}});
    Expect_Labels(s, {{3, "Handle", 36}, {4, "Real First Name", 36}, {5, "Voice #", 36},
                      {6, "Best time to call", 36}, {7, "Country", 36},
                      {8, "Can you call International", 36}, {9, "Language you program in", 36},
                      {10, "Former/Current Group(s)", 36}});
    Expect_Items(s, 13, 12, 3);
    // This line has a bullet but no colon, so it is given as marks. Its last run is 34 characters
    // from column 32 and ends in column 65, which is why the blank check starts at 66.
    Expect_Marks(s, {{6, 16, "■", 9}, {9, 16, "W", 15}, {10, 16, "hat can you do for", 7},
                     {29, 16, "QVZ", 15}, {32, 16, " (eg) Write UTiLs/Ansi/Demos/PPE'S", 7}});
    EXPECT_TRUE(Row_Blank(s, 16, 66));
    Expect_Items(s, 13, 18, 4);
    Expect_Blank_Rows(s, {2, 11, 15, 17, 22, 23, 24, 25});
}

TEST(ScreenImages, MenuScreenHasTheLogoAndTheThreeChoices) {
    const ScreenImage& s = Menu_Screen();
    const std::set<std::uint8_t> logo_chars = {' ', 0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD};
    const std::set<std::uint8_t> logo_attrs = {0x19, 0x01, 0x09, 0x0F};
    // The set of allowed attributes would also accept a logo that never uses 0x19, so its presence
    // somewhere is recorded separately.
    bool body_on_blue = false;
    for (int k = 1; k <= 13; ++k) {
        const std::string& line = Logo_Lines()[k - 1];
        // Line k, counted from 1, sits on row k + 1, so the 13 lines fill rows 2 to 14 with row 1
        // left blank above them.
        EXPECT_EQ(Text_At(s, 1, k + 1, line.size()), line) << "logo line " << k;
        EXPECT_TRUE(Row_Blank(s, k + 1, static_cast<int>(line.size()) + 1)) << "logo line " << k;
        for (int col = 1; col <= static_cast<int>(line.size()); ++col) {
            // Plain char may be signed, and a block byte such as 0xDD would then be negative and
            // never equal the constants below.
            const auto ch = static_cast<std::uint8_t>(line[col - 1]);
            const std::uint8_t attr = Attr_At(s, col, k + 1);
            EXPECT_TRUE(logo_chars.count(ch)) << "column " << col << ", row " << k + 1;
            if (ch == ' ') {
                EXPECT_EQ(attr & 0x70, 0) << "column " << col << ", row " << k + 1;
                continue;
            }
            EXPECT_TRUE(logo_attrs.count(attr)) << "column " << col << ", row " << k + 1;
            if (ch == 0xDD) {
                EXPECT_EQ(attr, 0x0F) << "shadow stroke, column " << col;
            }
            body_on_blue = body_on_blue || attr == 0x19;
        }
    }
    EXPECT_TRUE(body_on_blue);
    // The dots pad each choice so that the closing brackets align in column 42: seven, eight and
    // two dots for the three rows.
    Expect_Marks(s, {{26, 16, "1", 7}, {27, 16, ".......", 8}, {34, 16, "[", 1},
                     {35, 16, "COUR", 9}, {39, 16, "i", 3}, {40, 16, "ER", 9}, {42, 16, "]", 1},
                     {26, 17, "2", 7}, {27, 17, "........", 8}, {35, 17, "[", 1},
                     {36, 17, "D", 9}, {37, 17, "i", 3}, {38, 17, "STRO", 9}, {42, 17, "]", 1},
                     {26, 18, "3", 7}, {27, 18, "..", 8}, {29, 18, "[", 1},
                     {30, 18, "CODER", 9}, {35, 18, "/", 1}, {36, 18, "UT", 9},
                     {38, 18, "i", 3}, {39, 18, "L", 9}, {40, 18, "'", 1}, {41, 18, "S", 9},
                     {42, 18, "]", 1}});
    for (int row = 16; row <= 18; ++row) {
        EXPECT_EQ(Text_At(s, 1, row, 25), std::string(25, ' '));
        EXPECT_TRUE(Row_Blank(s, row, 43));
    }
    Expect_Blank_Rows(s, {1, 15, 19, 20, 21, 22, 23, 24, 25});
}

TEST(ScreenImages, ClosingScreenFixedText) {
    const ScreenImage& s = Closing_Screen();
    Expect_Marks(s, {{1, 1, std::string_view("▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀"), 7},
                     {45, 1, "█", 7},
                     {1, 2, "Y", 15}, {2, 2, "oUR", 7}, {6, 2, "A", 15}, {7, 2, "PPLY", 7},
                     {16, 2, "B", 15}, {17, 2, "εN", 7}, {30, 2, "C", 15}, {31, 2, "ALLεD", 7}, {45, 2, "█", 7},
                     {1, 3, "YoUR", kTextOnly}, {6, 3, "H", 15}, {7, 3, "ANDLε.APP", 7},
                     {31, 3, "T", 15}, {36, 3, "P", 15}, {37, 3, "HiLε", 7}, {45, 3, "▌", 7},
                     {1, 4, "T", 15}, {2, 4, "o", 7}, {4, 4, "o", 15}, {5, 4, "Nε", 7},
                     {21, 4, "B", 15}, {22, 4, "oARDS", 7}, {27, 4, ":", 15}, {45, 4, "▌", 7},
                     {45, 5, "·", 7}, {45, 6, "·", 15},
                     {36, 8, "[", 7}, {37, 8, "WHQ", 15}, {40, 8, "]", 7},
                     {36, 9, "[", 7}, {37, 9, "WHQ", 15}, {40, 9, "]", 7},
                     {26, 11, "L", 15}, {27, 11, "OGON", 7}, {32, 11, "i", 15}, {33, 11, "N", 7},
                     {35, 11, "T", 15}, {36, 11, "HiZ", 7}, {40, 11, "B", 15},
                     {41, 11, "OARDS", 7}, {47, 11, "A", 15}, {48, 11, "S", 7},
                     {38, 12, "U", 15}, {39, 12, "SR", 7}, {41, 12, ":", 15},
                     {38, 13, "P", 15}, {39, 13, "WD", 7}, {41, 13, ":", 15}});
    // The marks above cover only coloured runs, so the full sentences pin the remaining letters
    // and the spaces. This one is 41 bytes in UTF-8 but 38 cells, because each of its three "ε"
    // becomes one byte.
    EXPECT_EQ(Text_At(s, 1, 2, 38), pc::cp437::from_utf8("YoUR APPLY HAS BεN SAVεD AND CALLεD AS"));
    EXPECT_EQ(Text_At(s, 1, 3, 40), pc::cp437::from_utf8("YoUR HANDLε.APP PLεASε UPLOAD THiZ PHiLε"));
    EXPECT_EQ(Text_At(s, 1, 4, 27), pc::cp437::from_utf8("To oNε oF THiZ COOL BoARDS:"));
    // The literal is broken after the last \xFF because B is a hex digit and would be read as part
    // of the escape. The words are parted by 0xFF except for the ordinary space before "AS", and
    // the comparison tells the two apart.
    EXPECT_EQ(Text_At(s, 26, 11, 23), "LOGON\xFFiN\xFFTHiZ\xFF" "BOARDS AS");
    EXPECT_EQ(Text_At(s, 42, 13, 1), "\xFF");
    for (int row = 2; row <= 6; ++row) EXPECT_TRUE(Row_Blank(s, row, 46)) << "row " << row;
    Expect_Blank_Rows(s, {7, 10, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25});
}

TEST(ScreenImages, ClosingScreenShowsTheDeploymentData) {
    const ScreenImage& s = Closing_Screen();
    for (int i = 0; i < 2; ++i) {
        const int row = 8 + i;
        const Board& b = kBoards[i];
        const std::string name = pc::cp437::from_utf8(b.name);
        const std::string phone = pc::cp437::from_utf8(b.phone);
        const std::string sysop = pc::cp437::from_utf8(b.sysop);
        // Names are right-aligned to end in column 16: five characters start in column 12, and
        // sixteen start in column 1. The size must be that of the converted text, or an accented
        // letter would shift the start.
        const int name_col = 17 - static_cast<int>(name.size());
        EXPECT_EQ(Text_At(s, name_col, row, name.size()), name);
        // A name starting in column 1 has no cell to its left; column 0 would read the last cell
        // of the row above.
        EXPECT_TRUE(name_col == 1 || Text_At(s, name_col - 1, row, 1) == " ");
        EXPECT_EQ(Attr_At(s, name_col, row), 15);
        EXPECT_EQ(Text_At(s, 17, row, 1), " ");
        EXPECT_EQ(Text_At(s, 18, row, phone.size()), phone);
        EXPECT_EQ(Attr_At(s, 18, row), 15);  // "+"
        EXPECT_EQ(Attr_At(s, 19, row), 7);
        EXPECT_EQ(Text_At(s, 43, row, sysop.size()), sysop);
        EXPECT_EQ(Attr_At(s, 43, row), 15);
        if (sysop.size() > 1) {
            EXPECT_EQ(Attr_At(s, 44, row), 7);
        }
    }
    EXPECT_EQ(Text_At(s, 43, 12, 6), kLogonUser);
    EXPECT_EQ(Text_At(s, 43, 13, 6), kLogonPassword);
    for (int row : {12, 13}) {
        EXPECT_EQ(Attr_At(s, 43, row), 15);
        for (int col = 44; col <= 48; ++col) EXPECT_EQ(Attr_At(s, col, row), 7);
        EXPECT_TRUE(Row_Blank(s, row, 49));
    }
}

// The limits follow from the closing screen's columns: a name has 1 to 16, a phone number has 18
// to 34 before the gap and the bracket at 36, and the last field has 43 to 80, which is 38
// characters. Each rejected board breaks one rule only, so a failure points to that rule.
TEST(ScreenImages, DeploymentChecksRejectValuesThatDoNotFit) {
    struct Case {
        Board board;
        bool fits;
    };
    const Case cases[] = {
        {{"Sixteen chars ok", "+1 (212) 555-0147", "x"}, true},
        {{"Seventeen chars!!", "+1 (212) 555-0147", "x"}, false},
        {{"", "+1 (212) 555-0147", "x"}, false},
        {{"Board", "1 (212) 555-01477", "x"}, false},        // no "+"
        {{"Board", "+1 (212) 555-01478", "x"}, false},       // 18 characters
        {{"Bör∂", "+1 (212) 555-0147", "x"}, false},         // ∂ has no CP437 byte
        {{"Börse", "+49 30 5550 1234", ""}, true},
        {{"Board", "+1", "12345678901234567890123456789012345678"}, true},   // 38, to column 80
        {{"Board", "+1", "123456789012345678901234567890123456789"}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Board_Fits(c.board), c.fits) << c.board.name;
    // Exactly six capitals fill columns 43 to 48, the cells read for the logon name and password;
    // the cases below are too short, of mixed case and too long.
    EXPECT_TRUE(Six_Capitals("ABCDEF"));
    EXPECT_FALSE(Six_Capitals("ABCDE"));
    EXPECT_FALSE(Six_Capitals("ABCDEf"));
    EXPECT_FALSE(Six_Capitals("ABCDEFG"));
}

TEST(LogoAndBanner, LogoLinesAreBlockCharactersWithoutTrailingBlanks) {
    const std::string allowed = " \xB0\xB1\xB2\xDB\xDC\xDD";
    for (const std::string& line : Logo_Lines()) {
        EXPECT_LE(line.size(), 73u);
        EXPECT_FALSE(line.empty());
        // The menu test takes a line's size as the place where the blank rest of the row begins,
        // so a line has to end in a visible block.
        EXPECT_NE(line.back(), ' ');
        EXPECT_EQ(line.find_first_not_of(allowed), std::string::npos) << line;
    }
}

TEST(LogoAndBanner, BannerIsTheLogoWithLineSevenTwice) {
    const auto banner = Banner_Lines();
    const auto& logo = Logo_Lines();
    // A fatal check, since the loops below index up to 13 and must not run on a shorter banner.
    ASSERT_EQ(banner.size(), 14u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(banner[i], logo[i]) << i;
    EXPECT_EQ(banner[7], logo[6]);
    // After the repeated line the banner runs one ahead of the logo: banner[8] is logo[7] and
    // banner[13] is logo[12].
    for (int i = 8; i < 14; ++i) EXPECT_EQ(banner[i], logo[i - 1]) << i;
}

using ShowScreen = PcFixture;

TEST_F(ShowScreen, ReplacesEveryCellAndLeavesCursorAndColoursAlone) {
    for (const ScreenImage* image : {&Menu_Screen(), &Courier_Screen(), &Distro_Screen(),
                                     &Util_Screen(), &Closing_Screen()}) {
        // Filling the page first makes a skipped cell show up, rather than match by chance what
        // the previous image left there.
        for (int i = 0; i < pc::kPageBytes; ++i) pc::machine.video[i] = 0x4E;
        // The cursor and colour are set to known values before the call, so a drawing routine that
        // goes through normal text output would be noticed by the checks after it.
        pc::goto_xy(7, 9);
        pc::text_color(12);
        const std::uint8_t attr = pc::machine.text_attr;
        // The header words are not read: a damaged header shows the same cells.
        ScreenImage copy = *image;
        copy[0] = copy[2] = copy[4] = 0;
        copy[1] = copy[3] = copy[5] = 0xFF;
        Show_Screen(copy);
        EXPECT_TRUE(std::equal(image->begin() + 6, image->end(), pc::machine.video));
        EXPECT_EQ(pc::where_x(), 7);
        EXPECT_EQ(pc::where_y(), 9);
        EXPECT_EQ(pc::machine.text_attr, attr);
    }
}
