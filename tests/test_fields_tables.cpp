// Field tables and records: defaults, links, binding, input positions, the cursor after
// the text, and what the engine's start-up gives back.
#include <gtest/gtest.h>

#include <string>

#include "fields/input_loop.h"
#include "test_fields_fixture.h"

using FieldTables = FieldFixture;

namespace {
// The bodies stay empty: the tests just need non-null hooks to see them cleared.
void Test_Key_Hook(std::uint8_t&, std::uint8_t&, std::uint8_t&) {}
void Test_Field_Hook(std::uint8_t&, std::uint8_t&) {}
}  // namespace

TEST_F(FieldTables, FirstCreateFieldsMakesTableOneWithDefaultsAndResetsHooks) {
    KeyHook = Test_Key_Hook;
    LeaveFieldHook = Test_Field_Hook;
    EnterFieldHook = Test_Field_Hook;
    EXPECT_EQ(Active_Table(), nullptr);
    EXPECT_FALSE(TablesCreated);

    Create_Fields(40);
    const FieldTable& t = *Active_Table();
    EXPECT_TRUE(TablesCreated);
    EXPECT_EQ(ActiveTable, 1);
    EXPECT_EQ(Tables[2], nullptr);
    EXPECT_EQ(t.ActiveFg, 15);
    EXPECT_EQ(t.ActiveBg, 1);
    EXPECT_EQ(t.InactiveFg, 1);
    EXPECT_EQ(t.InactiveBg, 7);
    EXPECT_EQ(t.MessageFg, 14);
    EXPECT_EQ(t.MessageBg, 4);
    EXPECT_EQ(t.FieldCount, 40);
    EXPECT_EQ(t.CurrentField, 1);
    EXPECT_FALSE(t.AllowEscape);
    EXPECT_TRUE(t.FieldsCreated);
    EXPECT_FALSE(t.FieldsDisplayed);
    EXPECT_TRUE(t.BeepOn);
    EXPECT_EQ(t.PadChar, 250);
    EXPECT_EQ(t.PromptRow, 24);
    EXPECT_TRUE(t.InsertMode);
    EXPECT_EQ(t.FinishKey, KeyF10);
    EXPECT_EQ(KeyHook, nullptr);
    EXPECT_EQ(LeaveFieldHook, nullptr);
    EXPECT_EQ(EnterFieldHook, nullptr);
    EXPECT_EQ(InsertModeHook, Default_Insert_Hook);

    // 41 records, entries 0..40, each taken from the heap after the table.
    for (int i = 0; i <= 40; ++i) {
        // An ASSERT, so that a missing record ends the test before the next lines read through the
        // pointer.
        ASSERT_NE(t.Fields[i], nullptr) << i;
        // 81 is one past the last screen column, and 0 is a column that callers may pass for a
        // centred message, so the default can be told from both.
        EXPECT_EQ(t.Fields[i]->MessageCol, 81) << i;
        EXPECT_EQ(t.Fields[i]->MessageRow, 0) << i;
        EXPECT_EQ(t.Fields[i]->Target, nullptr) << i;
    }
    // The exact sum shows that record 0 is paid for as well and that nothing else was taken from
    // the heap.
    EXPECT_EQ(pc::machine.heap.used, FieldTableBytes + 41 * FieldRecordBytes);
}

TEST_F(FieldTables, OptionCallsStoreWhatTheyAreGivenAndASecondCreateKeepsThem) {
    Create_Fields(3);
    Set_Colors(11, 0, 7, 0, 3, 0);
    Set_Escape(true);
    Set_Beep(false);
    Active_Table()->CurrentField = 2;
    // Kept to compare addresses: the second call must put a new record in the same entry.
    FieldRecord* old_first = Active_Table()->Fields[1];

    // The table itself is reused, so its colours, switches and current field survive while the
    // records are replaced. The heap then holds one table, 4 records from the first call and 6
    // from the second.
    Create_Fields(5);
    const FieldTable& t = *Active_Table();
    EXPECT_NE(t.Fields[1], old_first);
    EXPECT_EQ(t.FieldCount, 5);
    EXPECT_EQ(t.ActiveFg, 11);
    EXPECT_EQ(t.ActiveBg, 0);
    EXPECT_EQ(t.InactiveFg, 7);
    EXPECT_EQ(t.InactiveBg, 0);
    EXPECT_EQ(t.MessageFg, 3);
    EXPECT_EQ(t.MessageBg, 0);
    EXPECT_TRUE(t.AllowEscape);
    EXPECT_FALSE(t.BeepOn);
    EXPECT_EQ(t.CurrentField, 2);
    // The old records stay taken.
    EXPECT_EQ(pc::machine.heap.used, FieldTableBytes + (4 + 6) * FieldRecordBytes);
}

TEST_F(FieldTables, AddFieldStoresLinksNotAboveFieldCount) {
    Create_Fields(15);
    // A value set directly, so that a dropped link can be told from one stored as 0.
    Field(1).UpField = 9;
    // The links come in the order up, down, left, right, then column and row. With 15 fields, 15
    // is the highest link that is stored.
    Add_Field(1, 16, 2, 15, 2, 18, 3);
    const FieldRecord& f = Field(1);
    EXPECT_EQ(f.UpField, 9);  // 16 is dropped, the link stays as it was
    EXPECT_EQ(f.DownField, 2);
    EXPECT_EQ(f.LeftField, 15);
    EXPECT_EQ(f.RightField, 2);
    EXPECT_EQ(f.Col, 18);
    EXPECT_EQ(f.Row, 3);
    // 0 is stored, since it means no field, while 255 is above the count and leaves the down link
    // at 2.
    Add_Field(1, 0, 255, 0, 0, 80, 25);
    EXPECT_EQ(f.UpField, 0);
    EXPECT_EQ(f.DownField, 2);
    EXPECT_EQ(f.Col, 80);
    EXPECT_EQ(f.Row, 25);
}

TEST_F(FieldTables, AddMessageAcceptsCentredAndLastRowAndReplaces) {
    Create_Fields(2);
    Add_Message(1, 0, 25, "centred");
    EXPECT_EQ(Field(1).MessageCol, 0);
    EXPECT_EQ(Field(1).MessageRow, 25);
    // The second message replaces text and position together, and its 300 characters are cut to
    // 255.
    Add_Message(1, 80, 1, std::string(300, 'm'));
    EXPECT_EQ(Field(1).MessageCol, 80);
    EXPECT_EQ(Field(1).MessageRow, 1);
    EXPECT_EQ(Field(1).Message, std::string(255, 'm'));
}

TEST_F(FieldTables, BindStringTakesVariablePictureAndPutsCursorAfterText) {
    Create_Fields(3);
    std::string long_answer(100, 'a');
    std::string empty_answer;
    std::string literal_answer = "xyz";
    Add_Field(1, 0, 0, 0, 0, 18, 3);
    // The buffer takes 80 of the 100 characters, but the picture has 11 input positions, so the
    // cursor stops on the eleventh.
    Bind_String(1, long_answer, "[***********]");
    Add_Field(2, 0, 0, 0, 0, 18, 4);
    Bind_String(2, empty_answer, "[***********]");
    Add_Field(3, 0, 0, 0, 0, 5, 5);
    Bind_String(3, literal_answer, "(--)");

    EXPECT_EQ(Field(1).Buffer, std::string(80, 'a'));
    EXPECT_EQ(Field(1).Target, &long_answer);
    EXPECT_EQ(Field(1).InputLength, 11);
    EXPECT_EQ(Field(1).CursorPos, 11);
    EXPECT_EQ(Field(2).InputLength, 11);
    EXPECT_EQ(Field(2).CursorPos, 1);
    // Column 18 holds the bracket, so the first input position is one further right.
    EXPECT_EQ(Field(2).CursorCol, 19);
    // No input position: the cursor stands on the field's first column.
    EXPECT_EQ(Field(3).InputLength, 0);
    EXPECT_EQ(Field(3).CursorPos, 1);
    EXPECT_EQ(Field(3).CursorCol, 5);
    EXPECT_EQ(long_answer.size(), 100u);  // binding does not touch the variable
}

TEST_F(FieldTables, InputPositionsOfAPicture) {
    const std::string brackets = "[***********]";
    EXPECT_EQ(Count_Input_Positions(brackets), 11);
    EXPECT_EQ(Count_Input_Positions(""), 0);
    // The characters !, #, * and @ each take input; -, x and ? count as fixed text.
    EXPECT_EQ(Count_Input_Positions("!#*@-x?"), 4);
    struct Case {
        std::uint8_t n;
        std::string picture;
        int index;
    };
    // The index counts from 1 over the whole picture: the third input position of ##-## is its
    // character 4. A position that does not exist, such as 12 of 11 or number 0, gives the length
    // plus one, so 14 for the 13 characters of brackets.
    const Case cases[] = {
        {1, brackets, 2}, {11, brackets, 12}, {12, brackets, 14},
        {3, "##-##", 4},  {1, "", 1},         {0, "**", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Picture_Position(c.n, c.picture), c.index) << int(c.n) << " in " << c.picture;
    }
}

TEST_F(FieldTables, CursorToEndStopsOnTheLastInputPosition) {
    struct Case {
        std::size_t length;
        std::uint8_t pos;
        std::uint8_t col;
    };
    // The cursor goes to the position after the text, but no further than 11. For 5 characters
    // that is position 6, character 7 of the picture, and column 18 + 7 - 1 = 24.
    const Case cases[] = {{0, 1, 19}, {5, 6, 24}, {10, 11, 29}, {11, 11, 29}, {40, 11, 29}};
    Create_Fields(1);
    Add_Field(1, 0, 0, 0, 0, 18, 3);
    for (const Case& c : cases) {
        std::string answer(c.length, 'z');
        Bind_String(1, answer, "[***********]");
        EXPECT_EQ(Field(1).CursorPos, c.pos) << c.length;
        EXPECT_EQ(Field(1).CursorCol, c.col) << c.length;
    }
}

// A picture with more input positions than the buffer holds takes at most 80 characters;
// the cursor column saturates instead of wrapping round.
TEST_F(FieldTables, PictureWiderThanTheBufferStopsAtEighty) {
    Create_Fields(1);
    Add_Field(1, 0, 0, 0, 0, 80, 1);
    std::string answer(200, 'w');
    Bind_String(1, answer, std::string(100, '*'));
    EXPECT_EQ(Field(1).InputLength, 100);
    EXPECT_EQ(Field(1).CursorPos, 80);
    // 80 + 80 - 1: the column may lie beyond the screen's 80 without being cut back.
    EXPECT_EQ(Field(1).CursorCol, 159);
    Bind_String(1, answer, std::string(255, '-') + "*");  // cut to 255 characters: no input
    EXPECT_EQ(Field(1).InputLength, 0);
    Bind_String(1, answer, std::string(254, '-') + "*");
    // The one input position is character 255, which would give column 80 + 255 - 1 = 334; it is
    // held at 255, where a byte would have wrapped to 78.
    EXPECT_EQ(Field(1).CursorCol, 255);
}

TEST_F(FieldTables, CallsBeforeAnyTableDoNoHarm) {
    Set_Colors(1, 2, 3, 4, 5, 6);
    Set_Escape(true);
    Set_Beep(false);
    // Counts of 0 and 11 are refused, so there is still no table afterwards.
    Create_Tables(0);
    Create_Tables(11);
    EXPECT_FALSE(TablesCreated);
    EXPECT_EQ(Active_Table(), nullptr);
    Edit_Fields(1);  // nothing to edit: returns at once
    EXPECT_TRUE(host.script_done());
    // The new table starts from the defaults: the options set above had no table to go to and are
    // not remembered.
    Create_Fields(1);
    EXPECT_EQ(Active_Table()->ActiveFg, 15);
    EXPECT_TRUE(Active_Table()->BeepOn);
}

TEST_F(FieldTables, StartUpGivesEverythingBack) {
    Create_Fields(4);
    LastKey = 27;
    FieldChanged = true;
    KeyHook = Test_Key_Hook;
    // The insert hook ends up null here, whereas creating the first table installs
    // Default_Insert_Hook. ActiveTable goes back to 1 although no table exists, so Active_Table()
    // returns null.
    Init_Field_Engine();
    EXPECT_FALSE(TablesCreated);
    EXPECT_EQ(ActiveTable, 1);
    EXPECT_EQ(Active_Table(), nullptr);
    EXPECT_EQ(LastKey, 0);
    EXPECT_FALSE(FieldChanged);
    EXPECT_EQ(KeyHook, nullptr);
    EXPECT_EQ(InsertModeHook, nullptr);
}
