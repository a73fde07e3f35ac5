// Random key sequences (and, in one run, hooks that hand back random field numbers and
// actions) thrown at the small form: after every key the cursor relation holds for every
// field, no answer grows past 80 characters, and no cell outside the fields and their help
// rows is ever written. Run under the sanitizers too, this also shows that nothing outside
// a buffer or the screen is touched.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fields/input_loop.h"
#include "support/field_checks.h"
#include "test_fields_fixture.h"

namespace {

// Separate from the generator in Run, so draws made inside the hooks do not change the queued
// input or the starting fields of a seed.
std::mt19937 hook_rng;

// 0 is no field and 6 to 8 lie above the form's five, so four of the nine values name no existing
// field.
std::uint8_t Random_Field() { return static_cast<std::uint8_t>(hook_rng() % 9); }  // 0..8
std::uint8_t Random_Action() {
    // 99 ends input; 7 is a number without a meaning, which the engine should pass over.
    const std::uint8_t actions[] = {0, 1, 2, 99, 7};
    return actions[hook_rng() % 5];
}

// The reader waits for a pressed button to come up, so the hook lets it go; Random_Key_Hook does
// the same before it rolls.
void Release_Buttons(std::uint8_t&, std::uint8_t&, std::uint8_t&) { pc::mouse_set_buttons(0); }

void Random_Key_Hook(std::uint8_t& key, std::uint8_t& field, std::uint8_t& action) {
    pc::mouse_set_buttons(0);
    // Three of the 40 rolls interfere, each in its own way; the other 37 pass the key through.
    const unsigned roll = hook_rng() % 40;
    if (roll == 0) key = 0;
    if (roll == 1) field = Random_Field();
    if (roll == 2) action = Random_Action();
}

void Random_Field_Hook(std::uint8_t& field, std::uint8_t& action) {
    const unsigned roll = hook_rng() % 12;
    if (roll == 0) field = Random_Field();
    if (roll == 1) action = Random_Action();
}

// Cells that no field, help message or prompt of the form covers.
bool Outside_The_Form(int col, int row) {
    // Rows 5 to 9 hold fields 1 to 5, and row 23 the upper part of field 4's help. Help for
    // different fields lands all over row 24, so that row is not checked.
    switch (row) {
    case 5: return col < 10 || col > 16;
    case 6:
    case 7: return col < 10 || col > 14;
    case 8: return col < 10 || col > 17;
    case 9: return col < 75;
    case 23: return col < 70;
    case 24: return false;
    default: return true;
    }
}

struct RandomKeys : FormFixture {
    std::string first_fault;

    void Check(int step) {
        // Only the first fault is kept, as later ones may just follow from it.
        if (!first_fault.empty()) return;
        std::string fault;
        for (std::uint8_t n = 1; n <= 5 && fault.empty(); ++n) fault = Cursor_Invariant_Fault(n);
        if (fault.empty()) fault = Current_Field_Fault();
        for (int n = 1; n <= 5 && fault.empty(); ++n) {
            if (answers[n].size() > 80) fault = "answer " + std::to_string(n) + " too long";
        }
        for (int row = 1; row <= 25 && fault.empty(); ++row) {
            for (int col = 1; col <= 80; ++col) {
                if (Outside_The_Form(col, row) &&
                    (pc::cell_char(col, row) != '.' || pc::cell_attr(col, row) != 0x13)) {
                    fault = "cell " + std::to_string(col) + "," + std::to_string(row) + " written";
                    // This leaves the column loop; the row loop then stops because fault is no
                    // longer empty.
                    break;
                }
            }
        }
        if (!fault.empty()) first_fault = "after key " + std::to_string(step) + ": " + fault;
    }

    void Queue_Random_Input(std::mt19937& rng, int count) {
        const std::uint8_t moves[] = {
            KeyTab,  KeyEnter, KeyShiftTab, KeyUp,        KeyDown,
            KeyLeft, KeyRight, KeyHome,     KeyEnd,       KeyDel,
            KeyBackspace, KeyIns, KeyAltD,  KeyAltE,      KeyCtrlLeft,
            KeyCtrlRight, KeyF1, KeyEsc,    KeyPgUp,      KeyF10,
        };
        for (int step = 1; step <= count; ++step) {
            const unsigned roll = rng() % 100;
            if (roll < 50) {
                // 32 to 126, the printable ASCII characters.
                Press({static_cast<std::uint8_t>(32 + rng() % 95)});
            } else if (roll < 92) {
                const std::uint8_t key = moves[rng() % std::size(moves)];
                // Three F10s in four are dropped along with their check, which leaves about 8 in
                // 1500 steps.
                if (key == KeyF10 && rng() % 4 != 0) continue;  // a run lasts a while
                Press({key});
            } else if (roll < 97) {
                // The cast comes before the subtraction because the generator's values are
                // unsigned and 0 - 3 would wrap. Each direction gets -3 to 3.
                host.mouse_move(static_cast<int>(rng() % 7) - 3, static_cast<int>(rng() % 7) - 3);
            } else {
                host.mouse_buttons(static_cast<std::uint8_t>(1 + rng() % 2));
            }
            host.then([this, step] { Check(step); });
        }
    }

    void Run(unsigned seed, int count, bool random_hooks) {
        Power_On(pc::Setup());
        // Fills the page with dots in colour 0x13, the background that Check compares with, before
        // input draws the form over it.
        for (int offset = 0; offset < pc::kPageBytes; offset += 2) {
            pc::poke16(pc::kColourSegment, static_cast<std::uint16_t>(offset), 0x132E);
        }
        for (std::string& answer : answers) answer.clear();
        Build_Form();
        std::mt19937 rng(seed);
        hook_rng.seed(seed);
        // This needs the table that Build_Form makes. Even seeds let Esc end a call, odd ones have
        // it refused.
        Set_Escape(seed % 2 == 0);
        if (random_hooks) {
            KeyHook = Random_Key_Hook;
            LeaveFieldHook = Random_Field_Hook;
            EnterFieldHook = Random_Field_Hook;
        } else {
            KeyHook = Release_Buttons;
        }
        Queue_Random_Input(rng, count);
        try {
            // Whenever input ends it starts again, with a first field from 0 to 6, until the host
            // throws ScriptEnded because the queue has run out. That exception is the way out of
            // the loop.
            for (;;) Edit_Fields(static_cast<std::uint8_t>(rng() % 7));
        } catch (const host::ScriptEnded&) {
        }
        Check(count);
        EXPECT_EQ(first_fault, "") << "seed " << seed;
    }
};

}  // namespace

TEST_F(RandomKeys, CursorAndBuffersStayInBounds) {
    for (unsigned seed = 1; seed <= 20; ++seed) Run(seed, 1500, false);
}

TEST_F(RandomKeys, HooksHandingBackAnyFieldOrActionDoNoHarm) {
    for (unsigned seed = 101; seed <= 110; ++seed) Run(seed, 1500, true);
}
