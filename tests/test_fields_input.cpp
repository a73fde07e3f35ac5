// The input loop: start, moves between linked fields by keys and mouse, committing, the
// ways input ends, insert mode, keys without meaning, LastKey and FieldChanged.
#include <gtest/gtest.h>

#include <string>

#include "fields/input_loop.h"
#include "test_fields_fixture.h"

using InputLoop = FormFixture;

TEST_F(InputLoop, StartDrawsFieldsShowsHelpAndPlacesUnderlineCursor) {
    pc::machine.cursor_start = 0;  // a block before input starts; insert mode is in force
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
    Press({KeyF10});
    Edit_Fields(2);
    EXPECT_TRUE(Table().InsertMode);
    // Nothing is hidden or redrawn at the end.
    EXPECT_EQ(Row(24, 5, 11), Help2);
    EXPECT_EQ(Attrs(6, 10, 14), std::string(5, '\x1F'));

    for (std::uint8_t first : {0, 6, 255}) {
        Press({KeyF10});
        Edit_Fields(first);
        EXPECT_EQ(Current_Field(), 1) << int(first);
    }
}

TEST_F(InputLoop, FinishKeyCommitsOnlyTheCurrentField) {
    Type("ab");
    Press({KeyTab});
    Type("12");
    Press({KeyTab, KeyTab, KeyAltD});  // field 4
    Type("new");
    Press({KeyShiftTab, KeyShiftTab});  // back to field 2: field 4 committed on leaving
    Type("3");
    Press({KeyF10});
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
        {"Esc allowed", true, 5, KeyEsc, "old"},
        {"link to no field", false, 0, KeyTab, "oldx"},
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
    Press({KeyEsc, KeyF10});
    Edit_Fields(1);
    EXPECT_EQ(host.bells, 1u);
    EXPECT_EQ(LastKey, KeyF10);

    Set_Beep(false);
    Press({KeyEsc, KeyF10});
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
        {"Tab", [](FormFixture& f) { f.Press({KeyTab}); }, 4},
        {"Enter", [](FormFixture& f) { f.Press({KeyEnter}); }, 4},
        {"Ctrl-Right", [](FormFixture& f) { f.Press({KeyCtrlRight}); }, 4},
        {"Shift-Tab", [](FormFixture& f) { f.Press({KeyShiftTab}); }, 2},
        {"Ctrl-Left", [](FormFixture& f) { f.Press({KeyCtrlLeft}); }, 2},
        {"Up", [](FormFixture& f) { f.Press({KeyUp}); }, 1},
        {"Down", [](FormFixture& f) { f.Press({KeyDown}); }, 5},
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
        Press({KeyF10});
        Edit_Fields(3);
        EXPECT_EQ(Current_Field(), c.field);
        EXPECT_EQ(host.bells, 0u);
    }
}

TEST_F(InputLoop, RightButtonActsAsEsc) {
    KeyHook = [](std::uint8_t&, std::uint8_t&, std::uint8_t&) { pc::mouse_set_buttons(0); };
    host.mouse_buttons(2);
    Press({KeyF10});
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
    Press({KeyTab});
    host.then([] {
        EXPECT_EQ(Row(24, 29, 52), std::string(24, ' '));  // field 1's help taken away
        EXPECT_EQ(Row(24, 5, 11), Help2);
        EXPECT_EQ(Attrs(5, 10, 16), std::string(7, '\x71'));
    });
    Press({KeyTab});
    host.then([] { EXPECT_EQ(Row(24), std::string(80, ' ')); });  // field 3 has none
    Press({KeyTab});
    host.then([] { EXPECT_EQ(Row(23, 70, 80), "Anything at"); });
    Press({KeyTab});
    host.then([] {
        EXPECT_EQ(Row(23), std::string(80, ' '));
        EXPECT_EQ(Row(24, 40, 43), Help5);
        EXPECT_EQ(pc::where_x(), 76);
        EXPECT_EQ(pc::where_y(), 9);
    });
    Press({KeyTab});
    host.then([] {
        EXPECT_EQ(Current_Field(), 1);
        EXPECT_EQ(Row(24, 29, 52), Help1);  // field 5's help gone, field 1's back
        EXPECT_EQ(Row(24, 1, 28), std::string(28, ' '));
        EXPECT_EQ(Row(24, 53, 80), std::string(28, ' '));
    });
    Press({KeyF10});
    Edit_Fields(1);
}

TEST_F(InputLoop, InsFlipsModeAndCursorShape) {
    host.then([] { EXPECT_TRUE(Underline_Cursor()); });
    Press({KeyIns});
    host.then([] {
        EXPECT_FALSE(Table().InsertMode);
        EXPECT_TRUE(Block_Cursor());
    });
    Press({KeyIns});
    host.then([] {
        EXPECT_TRUE(Table().InsertMode);
        EXPECT_TRUE(Underline_Cursor());
    });
    Press({KeyIns, KeyF10});
    Edit_Fields(1);
    EXPECT_FALSE(Table().InsertMode);

    // A later call keeps the mode the user left and starts with its cursor shape.
    host.then([] { EXPECT_TRUE(Block_Cursor()); });
    Press({KeyF10});
    Edit_Fields(1);
    EXPECT_FALSE(Table().InsertMode);

    // The hook may be replaced; it is told the mode in force when input starts.
    static std::vector<bool> seen;
    seen.clear();
    InsertModeHook = [](bool insert) { seen.push_back(insert); };
    Press({KeyIns, KeyF10});
    Edit_Fields(1);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));

    // Without a hook input starts with the underline and Ins changes the mode alone.
    InsertModeHook = nullptr;
    pc::machine.cursor_start = 0;
    host.then([] { EXPECT_TRUE(Underline_Cursor()); });
    Press({KeyIns, KeyF10});
    Edit_Fields(1);
    EXPECT_FALSE(Table().InsertMode);
    EXPECT_TRUE(Underline_Cursor());
}

TEST_F(InputLoop, KeysWithoutMeaningBeepAndChangeNothing) {
    Type("AB");
    Press({KeyF1, KeyPgUp, 1 /* Ctrl-A */, 127, KeyF10});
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
    Press({KeyDown});
    host.then([] {
        EXPECT_EQ(LastKey, KeyDown);
        EXPECT_TRUE(FieldChanged);
    });
    Press({KeyRight});
    host.then([] { EXPECT_FALSE(FieldChanged); });
    Press({KeyF10});
    Edit_Fields(1);
    EXPECT_EQ(LastKey, KeyF10);
    EXPECT_FALSE(FieldChanged);
}

TEST_F(InputLoop, LaterCallDrawsAllFieldsOnlyWhenNotYetDisplayed) {
    Press({KeyF10});
    Edit_Fields(1);
    pc::poke16(pc::kColourSegment, pc::cell_offset(10, 7), 0x0758);  // scribble on field 3
    Press({KeyF10});
    Edit_Fields(1);
    EXPECT_EQ(pc::cell_char(10, 7), 'X');
}
