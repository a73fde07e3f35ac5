// The input loop: start, moves between linked fields by keys and mouse, committing, the
// ways input ends, insert mode, keys without meaning, LastKey and FieldChanged.
#include <gtest/gtest.h>

#include <string>

#include "fields/input_loop.h"
#include "test_fields_fixture.h"

using InputLoop = FormFixture;

TEST_F(InputLoop, StartDrawsFieldsShowsHelpAndPlacesUnderlineCursor) {
    pc::machine.cursor_start = 0;  // a block before input starts
    Table().InsertMode = false;    // the shape is underline whatever the mode
    host.then([] {
        EXPECT_EQ(Current_Field(), 2);
        EXPECT_EQ(Attrs(5, 10, 16), std::string(7, '\x71'));
        EXPECT_EQ(Attrs(6, 10, 14), std::string(5, '\x1F'));
        EXPECT_EQ(Row(24, 5, 11), Help2);
        EXPECT_EQ(pc::where_x(), 10);
        EXPECT_EQ(pc::where_y(), 6);
        EXPECT_TRUE(Underline_Cursor());
        EXPECT_TRUE(FieldChanged);
    });
    Press({keys::F10});
    Edit_Fields(2);
    EXPECT_FALSE(Table().InsertMode);
    // Nothing is hidden or redrawn at the end.
    EXPECT_EQ(Row(24, 5, 11), Help2);
    EXPECT_EQ(Attrs(6, 10, 14), std::string(5, '\x1F'));

    for (std::uint8_t first : {0, 6, 255}) {
        Press({keys::F10});
        Edit_Fields(first);
        EXPECT_EQ(Current_Field(), 1) << int(first);
    }
}

TEST_F(InputLoop, FinishKeyCommitsOnlyTheCurrentField) {
    Type("ab");
    Press({keys::Tab});
    Type("12");
    Press({keys::Tab, keys::Tab, keys::AltD});  // field 4
    Type("new");
    Press({keys::ShiftTab, keys::ShiftTab});  // back to field 2: field 4 committed on leaving
    Type("3");
    Press({keys::F10});
    Edit_Fields(1);
    EXPECT_EQ(answers[1], "AB");
    EXPECT_EQ(answers[2], "123");  // the edit after the last leave is committed by F10
    EXPECT_EQ(answers[4], "new");
    EXPECT_EQ(answers[5], "");
    EXPECT_EQ(Current_Field(), 2);
}

TEST_F(InputLoop, EditsAfterTheLastLeaveAreKeptOutByOtherEnds) {
    struct Case {
        const char* name;
        bool allow_escape;
        std::uint8_t right_of_4;
        std::uint8_t end_key;
        std::string expected;
    };
    const Case cases[] = {
        {"Esc allowed", true, 5, keys::Esc, "old"},
        {"link to no field", false, 0, keys::Tab, "oldx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Power_On(pc::Setup());
        answers[4] = "old";
        Build_Form();
        Set_Escape(c.allow_escape);
        Field(4).RightField = c.right_of_4;
        Type("x");
        Press({c.end_key});
        Edit_Fields(4);
        EXPECT_EQ(answers[4], c.expected);
        EXPECT_EQ(Current_Field(), 4);
        EXPECT_TRUE(host.script_done());
    }
}

TEST_F(InputLoop, RefusedEscBeepsAndInputGoesOn) {
    Press({keys::Esc, keys::F10});
    Edit_Fields(1);
    EXPECT_EQ(host.bells, 1u);
    EXPECT_EQ(LastKey, keys::F10);

    Set_Beep(false);
    Press({keys::Esc, keys::F10});
    Edit_Fields(1);
    EXPECT_EQ(host.bells, 1u);
}

// From field 3 (up 1, down 5, left 2, right 4), each key or gesture moves to its link.
TEST_F(InputLoop, KeysAndGesturesFollowTheirLinks) {
    struct Case {
        const char* name;
        std::function<void(FormFixture&)> input;
        std::uint8_t field;
    };
    const Case cases[] = {
        {"Tab", [](FormFixture& f) { f.Press({keys::Tab}); }, 4},
        {"Enter", [](FormFixture& f) { f.Press({keys::Enter}); }, 4},
        {"Ctrl-Right", [](FormFixture& f) { f.Press({keys::CtrlRight}); }, 4},
        {"Shift-Tab", [](FormFixture& f) { f.Press({keys::ShiftTab}); }, 2},
        {"Ctrl-Left", [](FormFixture& f) { f.Press({keys::CtrlLeft}); }, 2},
        {"Up", [](FormFixture& f) { f.Press({keys::Up}); }, 1},
        {"Down", [](FormFixture& f) { f.Press({keys::Down}); }, 5},
        {"pointer up", [](FormFixture& f) { f.host.mouse_move(0, -1); }, 1},
        {"pointer down", [](FormFixture& f) { f.host.mouse_move(0, 3); }, 5},
        {"pointer left", [](FormFixture& f) { f.host.mouse_move(-1, 0); }, 2},
        {"pointer right", [](FormFixture& f) { f.host.mouse_move(3, 0); }, 4},
        {"left button", [](FormFixture& f) { f.host.mouse_buttons(1); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Power_On(pc::Setup());
        Build_Form();
        // Buttons come up while the reader waits after a press.
        KeyHook = [](std::uint8_t&, std::uint8_t&, std::uint8_t&) { pc::mouse_set_buttons(0); };
        c.input(*this);
        host.then([] {
            EXPECT_TRUE(FieldChanged);
            EXPECT_EQ(pc::where_y(), Field(Current_Field()).Row);
        });
        Press({keys::F10});
        Edit_Fields(3);
        EXPECT_EQ(Current_Field(), c.field);
        EXPECT_EQ(host.bells, 0u);
    }
}

TEST_F(InputLoop, RightButtonActsAsEsc) {
    KeyHook = [](std::uint8_t&, std::uint8_t&, std::uint8_t&) { pc::mouse_set_buttons(0); };
    host.mouse_buttons(2);
    Press({keys::F10});
    Edit_Fields(1);
    EXPECT_EQ(host.bells, 1u);  // refused: input went on to F10

    Power_On(pc::Setup());
    Build_Form();
    Set_Escape(true);
    Type("zz");
    host.mouse_buttons(2);
    Edit_Fields(1);
    EXPECT_EQ(answers[1], "");
    EXPECT_TRUE(host.script_done());
}

TEST_F(InputLoop, TabRoundTheRingAndHelpFollowsTheField) {
    host.then([] { EXPECT_EQ(Row(24, 29, 52), Help1); });
    Press({keys::Tab});
    host.then([] {
        EXPECT_EQ(Row(24, 29, 52), std::string(24, ' '));  // field 1's help taken away
        EXPECT_EQ(Row(24, 5, 11), Help2);
        EXPECT_EQ(Attrs(5, 10, 16), std::string(7, '\x71'));
    });
    Press({keys::Tab});
    host.then([] { EXPECT_EQ(Row(24), std::string(80, ' ')); });  // field 3 has none
    Press({keys::Tab});
    host.then([] { EXPECT_EQ(Row(23, 70, 80), "Anything at"); });
    Press({keys::Tab});
    host.then([] {
        EXPECT_EQ(Row(23), std::string(80, ' '));
        EXPECT_EQ(Row(24, 40, 43), Help5);
        EXPECT_EQ(pc::where_x(), 76);
        EXPECT_EQ(pc::where_y(), 9);
    });
    Press({keys::Tab});
    host.then([] {
        EXPECT_EQ(Current_Field(), 1);
        EXPECT_EQ(Row(24, 29, 52), Help1);  // field 5's help gone, field 1's back
        EXPECT_EQ(Row(24, 1, 28), std::string(28, ' '));
        EXPECT_EQ(Row(24, 53, 80), std::string(28, ' '));
    });
    Press({keys::F10});
    Edit_Fields(1);
}

TEST_F(InputLoop, InsFlipsModeAndCursorShape) {
    host.then([] { EXPECT_TRUE(Underline_Cursor()); });
    Press({keys::Ins});
    host.then([] {
        EXPECT_FALSE(Table().InsertMode);
        EXPECT_TRUE(Block_Cursor());
    });
    Press({keys::Ins});
    host.then([] {
        EXPECT_TRUE(Table().InsertMode);
        EXPECT_TRUE(Underline_Cursor());
    });
    Press({keys::Ins, keys::F10});
    Edit_Fields(1);
    EXPECT_FALSE(Table().InsertMode);

    // A later call keeps the mode and starts with the underline; the hook may be replaced.
    static std::vector<bool> seen;
    seen.clear();
    InsertModeHook = [](bool insert) { seen.push_back(insert); };
    Press({keys::Ins, keys::F10});
    host.then([] { EXPECT_TRUE(Underline_Cursor()); });
    Edit_Fields(1);
    EXPECT_EQ(seen, std::vector<bool>{true});
    InsertModeHook = nullptr;
    Press({keys::Ins, keys::F10});
    Edit_Fields(1);
    EXPECT_FALSE(Table().InsertMode);
}

TEST_F(InputLoop, KeysWithoutMeaningBeepAndChangeNothing) {
    Type("AB");
    Press({keys::F1, keys::PgUp, 1 /* Ctrl-A */, 127, keys::F10});
    Edit_Fields(1);
    EXPECT_EQ(host.bells, 4u);
    EXPECT_EQ(answers[1], "AB");
    EXPECT_EQ(Field(1).CursorPos, 3);
    EXPECT_EQ(Current_Field(), 1);
}

TEST_F(InputLoop, LastKeyAndFieldChangedAfterEachKey) {
    host.then([] { EXPECT_TRUE(FieldChanged); });
    Type("a");
    host.then([] {
        EXPECT_EQ(LastKey, 'a');
        EXPECT_FALSE(FieldChanged);
    });
    Press({keys::Down});
    host.then([] {
        EXPECT_EQ(LastKey, keys::Down);
        EXPECT_TRUE(FieldChanged);
    });
    Press({keys::Right});
    host.then([] { EXPECT_FALSE(FieldChanged); });
    Press({keys::F10});
    Edit_Fields(1);
    EXPECT_EQ(LastKey, keys::F10);
    EXPECT_FALSE(FieldChanged);
}

TEST_F(InputLoop, LaterCallDrawsAllFieldsOnlyWhenNotYetDisplayed) {
    Press({keys::F10});
    Edit_Fields(1);
    pc::poke16(0xB800, 6 * 160 + 9 * 2, 0x0758);  // scribble on field 3
    Press({keys::F10});
    Edit_Fields(1);
    EXPECT_EQ(pc::cell_char(10, 7), 'X');
}
