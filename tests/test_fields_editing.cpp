// Editing the current field: the typed-character rules of the picture characters, cursor
// moves, insert and overwrite, delete and backspace, clearing and erasing all entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fields/input_loop.h"
#include "fields/text_helpers.h"
#include "support/field_checks.h"
#include "test_fields_fixture.h"

namespace {

// Feeds scripted keys to Edit_Fields and checks buffers, cursor, colours, bells and bound strings.
// Keys and checks are queued on the host first, in the order they are to happen; nothing is edited
// until Edit_Fields runs, and the closing F10 makes it return. FieldEditing builds a single field
// for the per-key rules, while the clearing and erasing tests use the five-field form, where
// moving between fields also commits answers and swaps help messages.
std::string Code(std::uint8_t code) { return std::string(1, static_cast<char>(code)); }
std::string Pads(std::size_t n) { return std::string(n, '\xFA'); }

struct FieldEditing : FieldFixture {
    std::string answer;

    // One field at column 10 of row 3, then `input` (engine key codes, one byte each), then
    // F10; after every key the cursor relation must hold.
    void Edit(const std::string& picture, const std::string& initial, bool insert,
              const std::string& input) {
        // The variable must hold its text before it is bound, because Bind_String loads the buffer
        // from it. It is a member so that it is still there when the edited text is written back.
        answer = initial;
        Create_Fields(1);
        Add_Field(1, 0, 0, 0, 0, 10, 3);
        Bind_String(1, answer, picture);
        Active_Table()->InsertMode = insert;
        for (char c : input) {
            const auto code = static_cast<std::uint8_t>(c);
            // Codes below 128 are plain characters and need their scan code looked up. From 128 up
            // the code is an extended key's scan code plus 128, so 128 is taken off again.
            if (code < 128) {
                host.key(code, pc::scan_code_of(code));
            } else {
                host.extended(static_cast<std::uint8_t>(code - 128));
            }
            // Queued straight after its key, so it looks at the field once that key has been
            // handled. An empty string means no fault was found.
            host.then([] { EXPECT_EQ(Current_Field_Fault(), ""); });
        }
        host.extended(KeyF10 - 128);
        Edit_Fields(1);
    }
};

}  // namespace

TEST_F(FieldEditing, KeysOnOneField) {
    struct Case {
        const char* name;
        std::string picture, initial;
        bool insert;
        std::string input, buffer;
        // pos counts input positions from 1 and col is the screen column, so the two drift apart
        // at literals: in "##-##" position 2 is column 11 but position 3 is column 13.
        int pos, col;
        unsigned bells;
    };
    // The opening bracket takes column 10, so position n of this picture is in column 10 + n.
    const std::string p20 = "[" + std::string(20, '*') + "]";
    const std::string home = Code(KeyHome), end = Code(KeyEnd), left = Code(KeyLeft);
    const std::string right = Code(KeyRight), del = Code(KeyDel), bs = Code(KeyBackspace);
    // Without a bracket position 1 is in column 10 itself, and position 80 comes out as column 89,
    // beyond the screen edge.
    const std::string wide(100, '*');
    // The cursor starts just after the initial text, or on the last input position when the text
    // fills the field; cases that need it elsewhere press Home first. For "7x-.Ee" in # positions,
    // the x is refused with one beep and the other five are stored, which leaves the cursor on
    // position 6.
    const Case cases[] = {
        {"insert fills 20, the 21st beeps", p20, "", true, std::string(21, 'a'),
         std::string(20, 'a'), 20, 30, 1},
        {"overwrite: the 21st replaces the 20th", p20, "", false, std::string(20, 'a') + "b",
         std::string(19, 'a') + "b", 20, 30, 0},
        {"Right stops after the text", p20, "ab", true, right + right, "ab", 3, 13, 0},
        {"Left stops on 1 without beep", p20, "ab", true, home + left, "ab", 1, 11, 0},
        {"End after the text", p20, "abc", true, home + end, "abc", 4, 14, 0},
        {"End on the last position of a full field", "[***]", "abc", true, home + end, "abc", 3, 13, 0},
        {"insert on the b", p20, "abc", true, home + right + "x", "axbc", 3, 13, 0},
        {"overwrite on the b", p20, "abc", false, home + right + "x", "axc", 3, 13, 0},
        {"Backspace on the b", p20, "abc", true, home + right + bs, "bc", 1, 11, 0},
        {"Del on the b", p20, "abc", true, home + right + del, "ac", 2, 12, 0},
        {"Del after the text", p20, "abc", true, del, "abc", 4, 14, 0},
        {"Backspace after the text", p20, "abc", true, bs, "ab", 3, 13, 0},
        {"Backspace on 1", p20, "abc", true, home + bs, "abc", 1, 11, 0},
        {"insert into a full field beeps", "[***]", "abc", true, home + "x", "abc", 1, 11, 1},
        {"# takes digits, signs, point and E", "##########", "", true, "7x-.Ee", "7-.Ee", 6, 15, 1},
        {"! upper-cases letters only", "!!!!", "", true, "q1;z", "Q1;Z", 4, 13, 0},
        {"@ and * take any printable character", "@*", "", true, " ~", " ~", 2, 11, 0},
        {"literals are skipped right", "##-##", "", true, "1234", "1234", 4, 14, 0},
        {"literals are skipped left", "##-##", "", true, "1234" + left + left, "1234", 2, 11, 0},
        {"only the character under the cursor decides", "*#", "", true, "a" + home + "b", "ba", 2, 11, 0},
        {"the # under the cursor refuses a letter", "*#", "", true, "ab", "a", 2, 11, 1},
        {"no input position takes no key", "(--)", "zz", true,
         "a" + del + bs + home + end + right + left, "zz", 1, 10, 1},
        {"a longer text: overwrite on the last position", "[***]", "abcdef", false, "x", "abxdef", 3, 13, 0},
        {"a longer text: insert beeps", "[***]", "abcdef", true, "x", "abcdef", 3, 13, 1},
        {"more than 80 positions take 80 characters", wide, "", true, std::string(81, 'w'),
         std::string(80, 'w'), 80, 89, 1},
        {"and overwrite stays within 80", wide, std::string(80, 'w'), false, "vv",
         std::string(79, 'w') + "v", 80, 89, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Power_On(pc::Setup());
        // The host is shared by all the cases, so the count from the previous one has to be
        // cleared.
        host.bells = 0;
        Edit(c.picture, c.initial, c.insert, c.input);
        EXPECT_EQ(Field(1).Buffer, c.buffer);
        EXPECT_EQ(Field(1).CursorPos, c.pos);
        EXPECT_EQ(Field(1).CursorCol, c.col);
        EXPECT_EQ(host.bells, c.bells);
        // Leaving with F10 commits the field, so the bound variable must match the buffer even in
        // cases where no key changed it.
        EXPECT_EQ(answer, c.buffer);
    }
}

TEST_F(FieldEditing, TheFieldIsRedrawnActiveAfterEveryKey) {
    Edit("##-##", "", true, "123");
    EXPECT_EQ(Row(3, 10, 14), "12-3" + Pads(1));
    EXPECT_EQ(Attrs(3, 10, 14), std::string(5, '\x1F'));
    // The third digit went to column 13, past the dash, so the cursor waits on the pad in column
    // 14.
    EXPECT_EQ(pc::where_x(), 14);
    EXPECT_EQ(pc::where_y(), 3);
}

using ClearAndErase = FormFixture;

TEST_F(ClearAndErase, AltDEmptiesTheFieldButNotItsVariable) {
    answers[1] = "HELLO";
    // The fixture has already built the form with an empty answer. It is built again so that
    // binding picks up "HELLO".
    Build_Form();
    Press({KeyAltD});
    host.then([this] {
        EXPECT_EQ(Row(5, 10, 16), "[" + Pads(5) + "]");
        EXPECT_EQ(pc::where_x(), 11);
        EXPECT_EQ(Field(1).CursorPos, 1);
        EXPECT_EQ(answers[1], "HELLO");
    });
    // Tab leaves the field and so commits the emptied buffer; until then the variable still holds
    // the old text.
    Press({KeyTab, KeyF10});
    Edit_Fields(1);
    EXPECT_EQ(answers[1], "");
}

TEST_F(ClearAndErase, PromptIsCentredInMessageColoursAndLeavesTheRow) {
    Press({KeyAltE});
    host.then([] {
        // The centred prompt is padded to 80 characters and so covers the whole row, including the
        // help message that was there.
        EXPECT_EQ(Row(24), Center_Text("Erase all entries!  Are you sure? (Y/N)", 80, ' '));
        EXPECT_EQ(Attrs(24), std::string(80, '\x4E'));
        EXPECT_EQ(pc::where_x(), 11);  // the cursor stays in the field
    });
    Press({'n'});
    host.then([] {
        // After a refusal the help is back in its own 24 columns, and the cells the wider prompt
        // had covered beside it are blank again.
        EXPECT_EQ(Row(24, 29, 52), Help1);
        EXPECT_EQ(Row(24, 1, 28), std::string(28, ' '));
    });
    Press({KeyF10});
    Edit_Fields(1);
    // One bell for the whole run: the erase request accounts for it, and neither the refusal nor
    // F10 adds another.
    EXPECT_EQ(host.bells, 1u);
}

TEST_F(ClearAndErase, ErasingOnYesOnlyEmptiesFieldsAndTheirAnswers) {
    struct Case {
        std::uint8_t answer;
        bool erased;
    };
    // Esc and Enter (13) count as a refusal, just like n.
    const Case cases[] = {{'y', true}, {'Y', true}, {'n', false}, {KeyEsc, false}, {13, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        Power_On(pc::Setup());
        // The round before has changed the answers, and Build_Form loads the buffers from them, so
        // they are reset first.
        answers[1] = answers[2] = answers[3] = "";
        answers[4] = "old";
        Build_Form();
        Type("ab");
        Press({KeyTab});
        Type("12");
        // Two tabs lead from field 2 through 3 to 4, so the erase is asked for while "old" is in
        // the current field.
        Press({KeyTab, KeyTab, KeyAltE, c.answer});
        host.then([] { EXPECT_EQ(Current_Field_Fault(), ""); });
        Press({KeyF10});
        Edit_Fields(1);
        if (c.erased) {
            EXPECT_EQ(Current_Field(), 1);
            for (int n = 1; n <= 5; ++n) EXPECT_EQ(Field(n).Buffer, "") << n;
            // What F10 saves is what the screen shows: every answer is empty.
            for (int n = 1; n <= 5; ++n) EXPECT_EQ(answers[n], "") << n;
            EXPECT_EQ(Row(5, 10, 16), "[" + Pads(5) + "]");
            EXPECT_EQ(Attrs(5, 10, 16), std::string(7, '\x1F'));
            EXPECT_EQ(Attrs(6, 10, 14), std::string(5, '\x71'));
            EXPECT_EQ(pc::where_x(), 11);
            EXPECT_EQ(pc::where_y(), 5);
        } else {
            EXPECT_EQ(Current_Field(), 4);
            // Field 1's picture turned the typed "ab" into capitals.
            EXPECT_EQ(Field(1).Buffer, "AB");
            EXPECT_EQ(answers[4], "old");
        }
    }
}

TEST_F(ClearAndErase, AfterYesTheHelpRowShowsFieldOnesHelpAndNothingOfTheOldOne) {
    // The hook is a lambda without captures, which can name a static local but not an ordinary
    // one. Being static, the list is emptied before use.
    static std::vector<std::uint8_t> left;
    left.clear();
    LeaveFieldHook = [](std::uint8_t& field, std::uint8_t&) { left.push_back(field); };
    // Both rows are copied before editing starts, while no help message is on them.
    const std::string row23 = Row(23);
    const std::string row24 = Row(24);
    Press({KeyTab, KeyTab, KeyTab, KeyAltE, 'y'});
    host.then([&] {
        EXPECT_EQ(Current_Field(), 1);
        EXPECT_EQ(Row(23), row23);  // field 4's help is gone
        EXPECT_EQ(Row(24, 29, 52), Help1);
        EXPECT_EQ(Attrs(24, 29, 52), std::string(24, '\x4E'));
        // Columns 1 to 28 and 53 to 80 lie either side of the help; as string indexes counted from
        // 0 they are 0 to 27 and 52 onwards.
        EXPECT_EQ(Row(24, 1, 28) + Row(24, 53, 80), row24.substr(0, 28) + row24.substr(52));
    });
    // Leaving field 1 puts back exactly the cells its help covered.
    Press({KeyTab});
    host.then([&] {
        EXPECT_EQ(Row(24, 29, 52), row24.substr(28, 24));
        EXPECT_EQ(Row(24, 5, 11), Help2);
    });
    Press({KeyF10});
    Edit_Fields(1);
    // The hook is global and would otherwise stay set for the tests that follow.
    LeaveFieldHook = nullptr;
    // The leave hook hears of the fields left, the one erase-all left among them.
    EXPECT_EQ(left, (std::vector<std::uint8_t>{1, 2, 3, 4, 1}));
}
