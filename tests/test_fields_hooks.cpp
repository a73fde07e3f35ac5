// The hook protocol: what the key, leave and enter hooks receive, their redirects and
// actions, and what the engine does with field numbers that are not fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fields/input_loop.h"
#include "support/field_checks.h"
#include "test_fields_fixture.h"

namespace {

// What the hooks saw, and what the test wants them to hand back.
struct Calls {
    std::vector<std::string> log;
    std::uint8_t key_to_swallow = 0;
    // Zero switches a rule off. The key hook also asks for a non-zero key, because key 0 would
    // otherwise match an unset rule.
    std::uint8_t key_redirect_on = 0, key_redirect_to = 0;
    std::uint8_t key_action_on = 0, key_action = 0;
    std::uint8_t leave_redirect = 0;  // 0: none
    bool leave_to_no_field = false;
    std::uint8_t leave_action = 0;
    std::uint8_t enter_from = 0, enter_to = 0;  // redirect when offered enter_from
    std::uint8_t enter_action_on = 0, enter_action = 0;
    bool enter_ping_pong = false;
    int enter_calls = 0;
};
// Global because the hooks are plain functions with no object to keep state in; assigning Calls()
// puts back the defaults.
Calls calls;

void Test_Key_Hook(std::uint8_t& key, std::uint8_t& field, std::uint8_t& action) {
    calls.log.push_back("key " + std::to_string(key) + " field " + std::to_string(field) +
                        " action " + std::to_string(action));
    // Swallowing comes first, so a key that is set to 0 here can no longer trigger the redirect or
    // the action below.
    if (key == calls.key_to_swallow) key = 0;
    if (key == calls.key_redirect_on && key != 0) field = calls.key_redirect_to;
    if (key == calls.key_action_on && key != 0) action = calls.key_action;
}

void Test_Leave_Hook(std::uint8_t& field, std::uint8_t& action) {
    calls.log.push_back("leave " + std::to_string(field) + " action " + std::to_string(action));
    if (calls.leave_redirect != 0) field = calls.leave_redirect;
    if (calls.leave_to_no_field) field = 0;
    action = calls.leave_action;
}

void Test_Enter_Hook(std::uint8_t& field, std::uint8_t& action) {
    ++calls.enter_calls;
    calls.log.push_back("enter " + std::to_string(field) + " action " + std::to_string(action));
    if (calls.enter_ping_pong) {
        // Field 2 is answered with 3 and anything else with 2, so the hook never hands back the
        // field it was offered.
        field = field == 2 ? 3 : 2;
        return;
    }
    if (field == calls.enter_from) field = calls.enter_to;
    // This tests the field after the redirect, so an action set for enter_to fires in the same
    // call.
    if (field == calls.enter_action_on) action = calls.enter_action;
}

struct FieldHooks : FormFixture {
    // The hooks must be set after the form is built, because creating the first table clears them;
    // tests that build the form again set them again.
    FieldHooks() {
        calls = Calls();
        KeyHook = Test_Key_Hook;
        LeaveFieldHook = Test_Leave_Hook;
        EnterFieldHook = Test_Enter_Hook;
    }
};

}  // namespace

// Tab runs the key hook, then leave for field 1, then enter for field 2. There is no enter line
// for field 1, where input starts, and no leave line when F10 ends it.
TEST_F(FieldHooks, HooksSeeTheirValuesInOrderAndNotForTheFirstField) {
    Type("a");
    Press({KeyTab, KeyF10});
    Edit_Fields(1);
    // The key hook gets the code as typed, 97 for a small a, although the answer is stored as a
    // capital.
    const std::vector<std::string> expected = {
        "key 97 field 1 action 0", "key 9 field 1 action 0", "leave 1 action 0",
        "enter 2 action 0",        "key 196 field 2 action 0",
    };
    EXPECT_EQ(calls.log, expected);
}

TEST_F(FieldHooks, KeyHookSwallowsAKeyButTheClosingStepsRun) {
    calls.key_to_swallow = 'x';
    Type("ax");
    host.then([] {
        // The swallowed x shows up as LastKey 0. The field is still drawn active and the cursor
        // placed: with one letter in the field it stands in column 12.
        EXPECT_EQ(LastKey, 0);
        EXPECT_FALSE(FieldChanged);
        EXPECT_EQ(Attrs(5, 10, 16), std::string(7, '\x1F'));
        EXPECT_EQ(pc::where_x(), 12);
    });
    Press({KeyF10});
    Edit_Fields(1);
    EXPECT_EQ(answers[1], "A");
    EXPECT_EQ(host.bells, 0u);
}

TEST_F(FieldHooks, KeyHookRedirectMovesFirstThenTheKeyActsInTheNewField) {
    // The key stays z, so the engine first leaves field 1 for field 4 and then types z there: old
    // becomes oldz.
    calls.key_redirect_on = 'z';
    calls.key_redirect_to = 4;
    Type("ab");
    host.then([] { EXPECT_EQ(Row(24, 29, 52), Help1); });
    Type("z");
    host.then([] {
        EXPECT_EQ(Current_Field(), 4);
        EXPECT_TRUE(FieldChanged);
        EXPECT_EQ(Row(24), std::string(80, ' '));
        EXPECT_EQ(Row(23, 70, 80), "Anything at");
    });
    Press({KeyF10});
    Edit_Fields(1);
    EXPECT_EQ(answers[1], "AB");    // committed on leaving
    EXPECT_EQ(answers[4], "oldz");  // the key typed into field 4
    EXPECT_EQ(calls.log[3], "leave 1 action 0");
    EXPECT_EQ(calls.log[4], "enter 4 action 0");
}

TEST_F(FieldHooks, FinishActionEndsInputWithoutCommitting) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::uint8_t current;
        std::string answer1, answer2;
    };
    // Each hook ends input one stage later. On Tab from field 1 the key hook stops before anything
    // is committed, the leave hook after AB has been stored but before the move, and the enter
    // hook with field 2 already current.
    const Case cases[] = {
        {"from the key hook", [] { calls.key_action_on = KeyTab; calls.key_action = 99; }, 1,
         "", ""},
        {"from the leave hook", [] { calls.leave_action = 99; }, 1, "AB", ""},
        {"from the enter hook", [] { calls.enter_action_on = 2; calls.enter_action = 99; }, 2,
         "AB", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Power_On(pc::Setup());
        answers[1] = answers[2] = "";
        Build_Form();
        calls = Calls();
        KeyHook = Test_Key_Hook;
        LeaveFieldHook = Test_Leave_Hook;
        EnterFieldHook = Test_Enter_Hook;
        // The case's settings go in last, since Calls() above would wipe them.
        c.arrange();
        Type("ab");
        Press({KeyTab});
        Edit_Fields(1);
        // No finish key is queued, so if the finish action were ignored the engine would try to
        // read past the end of the script.
        EXPECT_TRUE(host.script_done());
        EXPECT_EQ(Current_Field(), c.current);
        EXPECT_EQ(answers[1], c.answer1);
        EXPECT_EQ(answers[2], c.answer2);
        // Every field redrawn inactive, then the closing steps draw the current one active.
        EXPECT_EQ(Attrs(8, 10, 17), std::string(8, '\x71'));
        EXPECT_EQ(pc::cell_attr(10, 4 + c.current), 0x1F);
    }
}

TEST_F(FieldHooks, RedrawActionsRedrawTheCurrentFieldOrAll) {
    Press({KeyF10});
    Edit_Fields(1);
    KeyHook = nullptr;
    // The low byte 0x58 is the letter X and the high byte 0x07 its colour, so a cell that still
    // reads X has not been redrawn.
    pc::poke16(pc::kColourSegment, pc::cell_offset(10, 5), 0x0758);  // scribble on field 1 (current)
    pc::poke16(pc::kColourSegment, pc::cell_offset(10, 7), 0x0758);  // and on field 3
    Do_Hook_Action(ActionNone);
    Do_Hook_Action(7);
    EXPECT_EQ(pc::cell_char(10, 5), 'X');
    Do_Hook_Action(ActionRedrawField);
    // The action paints even the current field in the inactive colours, 0x71, not the active 0x1F.
    EXPECT_EQ(Attrs(5, 10, 16), std::string(7, '\x71'));
    EXPECT_EQ(pc::cell_char(10, 7), 'X');
    Table().FieldsDisplayed = false;
    Do_Hook_Action(ActionRedrawAll);
    EXPECT_EQ(pc::cell_char(10, 7), '(');
    EXPECT_TRUE(Table().FieldsDisplayed);
}

TEST_F(FieldHooks, LeaveHookRedirects) {
    struct Case {
        const char* name;
        std::uint8_t redirect;
        bool to_no_field;
        std::uint8_t current;
        bool done;
    };
    // Tab alone would go to field 2. The hook's 4 replaces that, 0 ends input with field 1 still
    // current, and 9 lies above the five fields, so Tab's own target stands. The answer is
    // committed in each case.
    const Case cases[] = {
        {"to field 4", 4, false, 4, false},
        {"to no field: input ends", 0, true, 1, true},
        {"beyond the table: ignored", 9, false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Power_On(pc::Setup());
        answers[1] = "";
        Build_Form();
        calls = Calls();
        LeaveFieldHook = Test_Leave_Hook;
        calls.leave_redirect = c.redirect;
        calls.leave_to_no_field = c.to_no_field;
        Type("q");
        Press({KeyTab});
        // When the Tab itself ends input, a queued F10 would stay unread and script_done() would
        // fail.
        if (!c.done) Press({KeyF10});
        Edit_Fields(1);
        EXPECT_TRUE(host.script_done());
        EXPECT_EQ(Current_Field(), c.current);
        EXPECT_EQ(answers[1], "Q");
        EXPECT_TRUE(Current_Field_Fault().empty()) << Current_Field_Fault();
    }
}

TEST_F(FieldHooks, EnterHookRedirectsUntilItAcceptsAField) {
    // A redirect is offered to the hook again: 2 becomes 4, then 4 comes back unchanged and is
    // accepted. Log entry 0 is the Tab.
    calls.enter_from = 2;
    calls.enter_to = 4;
    Press({KeyTab});
    host.then([] {
        EXPECT_EQ(Current_Field(), 4);
        EXPECT_EQ(Row(23, 70, 80), "Anything at");
        EXPECT_EQ(Row(24), std::string(80, ' '));
    });
    Press({KeyF10});
    Edit_Fields(1);
    EXPECT_EQ(calls.log[1], "leave 1 action 0");
    EXPECT_EQ(calls.log[2], "enter 2 action 0");
    EXPECT_EQ(calls.log[3], "enter 4 action 0");
}

// Field numbers that are no field: the engine keeps to fields that exist.
TEST_F(FieldHooks, HookResultsOutsideTheTableDoNoHarm) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::uint8_t current;
        bool done;     // input ended on the Tab
        int enter_calls;
    };
    // Key 9 is Tab. After the ignored 200 the Tab still acts and moves to field 2. The endless
    // case is offered 2 on odd calls and 3 on even ones, so call 256 leaves field 3 current, the
    // field offered last.
    const Case cases[] = {
        {"key hook names field 200: stays", [] { calls.key_redirect_on = 9; calls.key_redirect_to = 200; },
         2, false, 1},
        {"key hook names no field: ends", [] { calls.key_redirect_on = 9; calls.key_redirect_to = 0; },
         1, true, 0},
        {"enter hook names field 6: accepted as offered", [] { calls.enter_from = 2; calls.enter_to = 6; },
         2, false, 1},
        {"enter hook names no field: ends on the field left", [] { calls.enter_from = 2; calls.enter_to = 0; },
         1, true, 1},
        {"enter hook never settles: stops asking", [] { calls.enter_ping_pong = true; }, 3, false, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Power_On(pc::Setup());
        answers[1] = "";
        Build_Form();
        calls = Calls();
        KeyHook = Test_Key_Hook;
        EnterFieldHook = Test_Enter_Hook;
        c.arrange();
        Type("m");
        Press({KeyTab});
        if (!c.done) Press({KeyF10});
        Edit_Fields(1);
        EXPECT_TRUE(host.script_done());
        EXPECT_EQ(Current_Field(), c.current);
        EXPECT_EQ(calls.enter_calls, c.enter_calls);
        EXPECT_EQ(answers[1], "M");
        EXPECT_TRUE(Current_Field_Fault().empty()) << Current_Field_Fault();
    }
}
