// Field display: pictures merged with the text, the two colour sets, committing, and help
// messages that leave no trace.
#include <gtest/gtest.h>

#include <string>

#include "fields/field_display.h"
#include "test_fields_fixture.h"

using FieldDisplay = FormFixture;

namespace {
// Checks what the field engine puts on the screen and what it hands back to the program.
// Merge_Picture combines a buffer with its picture, the draw calls place the result in the active
// or inactive colours, and Commit_Field copies the buffer to the bound string. Show_Message and
// Hide_Message work as a pair through a save area owned by the caller, which must be the same one
// in both calls.
const std::string Pad(1, '\xFA');
std::string Pads(std::size_t n) { return std::string(n, '\xFA'); }
}  // namespace

TEST_F(FieldDisplay, MergePictureFillsInputPositionsInOrder) {
    struct Case {
        std::string buffer, picture, shown;
    };
    // Literals are copied and take no text: "123" in "##-##" gives 1, 2, the dash, 3, and one pad
    // for the unfilled position.
    const Case cases[] = {
        {"AB", "[*****]", "[AB" + Pads(3) + "]"},
        {"123", "##-##", "12-3" + Pad},
        {"ABCDEFG", "[***]", "[ABC]"},          // text beyond the input positions is not shown
        {"a b", "@@@@", "a b" + Pad},             // typed blanks stay blanks
        {"", "(--)", "(--)"},                     // literals only
        {"xy", "", ""},
        {"!#", "!#*@", "!#" + Pads(2)},           // picture characters in the text are text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Merge_Picture(c.buffer, c.picture), c.shown) << c.buffer << " in " << c.picture;
    }
    // The pad character is a setting of the active table, read when the merge is made.
    Table().PadChar = '_';
    EXPECT_EQ(Merge_Picture("A", "**"), "A_");
}

TEST_F(FieldDisplay, FieldsDrawInTheirColoursClippedToTheRow) {
    Field(1).Buffer = "AB";
    Draw_All_Fields();
    EXPECT_TRUE(Table().FieldsDisplayed);
    EXPECT_EQ(Row(5, 10, 16), "[AB" + Pads(3) + "]");
    // 0x71 is colour 1 on 7, the inactive set; the active set below is 0x1F, colour 15 on 1.
    EXPECT_EQ(Attrs(5, 10, 16), std::string(7, '\x71'));
    EXPECT_EQ(Row(6, 10, 14), Pads(2) + "-" + Pads(2));
    EXPECT_EQ(Row(7, 10, 14), "(" + Pads(3) + ")");
    // Nothing was typed here: binding the field loaded "old" from its variable into the buffer.
    EXPECT_EQ(Row(8, 10, 17), "old" + Pads(5));
    EXPECT_EQ(Row(9, 75, 80), "<" + Pads(5));  // clipped: nothing spills into row 10
    EXPECT_EQ(Row(10, 1, 10), std::string(10, ' '));
    EXPECT_EQ(Attrs(10, 1, 10), std::string(10, '\x07'));

    Draw_Field_Active(2);
    EXPECT_EQ(Attrs(6, 10, 14), std::string(5, '\x1F'));
    EXPECT_EQ(pc::cell_attr(15, 6), 0x07);
    Draw_Field_Inactive(2);
    EXPECT_EQ(Attrs(6, 10, 14), std::string(5, '\x71'));
}

TEST_F(FieldDisplay, CommitStoresTheWholeBufferAndNothingWithoutTarget) {
    // Committing copies the buffer and not the picture's view of it, so text that is not visible
    // on the screen is kept too.
    Field(3).Buffer = std::string(80, 'k');  // longer than its three input positions
    Commit_Field(3);
    EXPECT_EQ(answers[3], std::string(80, 'k'));
    EXPECT_EQ(Field(3).Buffer, std::string(80, 'k'));

    Create_Fields(2);  // fresh records, never bound
    Field(1).Buffer = "lost";
    Commit_Field(1);
    EXPECT_EQ(answers[1], "");
    Draw_Field_Active(1);  // never placed either: drawn nowhere
    EXPECT_EQ(Row(1), std::string(80, ' '));
}

TEST_F(FieldDisplay, ShowThenHideLeavesTheRowAsItWas) {
    for (int col = 1; col <= 80; ++col) {
        // The letters change from column to column, so a restore that is off by one column would
        // not match. Attribute 0x20 differs from the message's 0x4E.
        pc::poke16(pc::kColourSegment, static_cast<std::uint16_t>(pc::cell_offset(col, 24)),
                   static_cast<std::uint16_t>(0x2000 | ('a' + col % 26)));
    }
    const std::string before = Row(24);
    const std::string attrs_before = Attrs(24);
    MessageSaveArea save{};
    Show_Message(2, save);
    EXPECT_EQ(Row(24, 5, 11), Help2);
    EXPECT_EQ(Attrs(24, 5, 11), std::string(7, '\x4E'));
    EXPECT_EQ(pc::cell_attr(4, 24), 0x20);
    EXPECT_EQ(pc::cell_attr(12, 24), 0x20);  // the cell just right of the message
    // The low byte 0x58 is 'X' and the high byte its attribute. A save area one cell too wide
    // would overwrite it when the message is hidden.
    pc::poke16(pc::kColourSegment, pc::cell_offset(12, 24), 0x3058);  // that cell changes meanwhile
    Hide_Message(2, save);
    EXPECT_EQ(Row(24, 1, 11), before.substr(0, 11));
    EXPECT_EQ(Attrs(24, 1, 11), attrs_before.substr(0, 11));
    EXPECT_EQ(pc::cell_char(12, 24), 'X');  // neither saved nor written back
}

TEST_F(FieldDisplay, CentredMessageColumnIsWorkedOutOnceAndKept) {
    struct Case {
        std::size_t length;
        std::uint8_t col;
    };
    // The column is (80 - length) / 2 + 1, rounded down: 21 characters give 29 + 1 = 30. Texts of
    // 80 or more start in column 1.
    const Case cases[] = {{20, 31}, {21, 30}, {24, 29}, {79, 1}, {80, 1}, {200, 1}};
    for (const Case& c : cases) {
        // Column 0 asks for centring. Adding the message anew in each round discards the column
        // kept from the round before.
        Add_Message(3, 0, 20, std::string(c.length, 'c'));
        MessageSaveArea save{};
        Show_Message(3, save);
        EXPECT_EQ(Field(3).MessageCol, c.col) << c.length;
        const std::size_t shown = std::min<std::size_t>(c.length, 81 - c.col);
        EXPECT_EQ(Row(20, c.col, static_cast<int>(c.col + shown - 1)), std::string(shown, 'c'));
        Hide_Message(3, save);
        EXPECT_EQ(Row(20), std::string(80, ' ')) << c.length;
        EXPECT_EQ(Row(21), std::string(80, ' ')) << c.length;
    }
}

TEST_F(FieldDisplay, MessagePastColumnEightyIsClippedToTheRow) {
    MessageSaveArea save{};
    // From column 70 there is room for 11 characters, and hiding has to restore the same 11 cells.
    Show_Message(4, save);
    EXPECT_EQ(Row(23, 70, 80), "Anything at");
    EXPECT_EQ(Row(24), std::string(80, ' '));
    Hide_Message(4, save);
    EXPECT_EQ(Row(23), std::string(80, ' '));
    EXPECT_EQ(Attrs(23), std::string(80, '\x07'));
}

TEST_F(FieldDisplay, HidingACentredMessageNeverShownTouchesNothing) {
    MessageSaveArea save;
    // The area is filled with 'A' bytes, so a restore that should not happen would leave visible
    // letters on the blank screen.
    save.fill(0x41);
    Hide_Message(1, save);
    EXPECT_EQ(Field(1).MessageCol, 0);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row), std::string(80, ' ')) << row;
}
