// The key reader and the field engine under any keys and mouse gestures, on a small form
// whose layout also comes from the input. Checks, after every key: the reader never gives
// code 0, the current field keeps its cursor invariant, fields hold only typed characters;
// and when input ends: the current field is committed and drawn, the cursor stands on it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/key_reader.h"
#include "console/regions.h"
#include "console/video.h"
#include "fields/field_display.h"
#include "fields/field_table.h"
#include "fields/input_loop.h"
#include "fuzz_input.h"
#include "fuzz_script.h"
#include "host/scripted_host.h"
#include "pc/machine.h"
#include "pc/text_console.h"
#include "support/field_checks.h"

namespace {

// Ends a run whose input keeps the reader busy without waiting (a mouse button held down
// gives a code on every call).
struct KeyBudgetSpent {};

constexpr int kMaxFields = 6;
// Keys a run may read beyond one per script step.
constexpr unsigned kSpareKeys = 64;

unsigned KeysRead = 0;
unsigned KeyBudget = 0;
// Length of each field's text when it was bound: Bind_String keeps a longer text whole.
std::vector<std::size_t> BoundLength;

bool Printable(char c) { return c >= 32 && c <= 126; }

void Check_Current_Field() {
    const FieldTable& table = *Active_Table();
    FUZZ_CHECK(table.CurrentField >= 1 && table.CurrentField <= table.FieldCount);
    const std::string fault = Cursor_Invariant_Fault(table.CurrentField);
    if (!fault.empty()) {
        std::fprintf(stderr, "property broken: %s\n", fault.c_str());
        std::abort();
    }
    const FieldRecord& field = Field(table.CurrentField);
    for (char c : field.Buffer) FUZZ_CHECK(Printable(c));
    const unsigned capacity = Input_Capacity(field);
    if (capacity == 0) return;
    FUZZ_CHECK(field.Buffer.size() <= std::max<std::size_t>(capacity, BoundLength[table.CurrentField - 1]));
}

// Runs inside Read_Key, just before it returns a code.
void Check_Key(std::uint8_t& code) {
    FUZZ_CHECK(code != 0);
    Check_Current_Field();
    if (++KeysRead > KeyBudget) throw KeyBudgetSpent{};
}

// After Edit_Fields returned on the finish key: the field is committed, drawn active where
// it fits on its row, and the cursor stands on it.
void Check_Finished(const std::vector<std::string>& answers) {
    const FieldTable& table = *Active_Table();
    const FieldRecord& field = Field(table.CurrentField);
    FUZZ_CHECK(answers[table.CurrentField - 1] == field.Buffer);
    const std::string shown = Merge_Picture(field.Buffer, field.Picture);
    const std::uint8_t attr = Make_Attr(table.ActiveFg, table.ActiveBg);
    for (std::size_t i = 0; i < shown.size() && field.Col + i <= 80; ++i) {
        const int col = static_cast<int>(field.Col + i);
        FUZZ_CHECK(pc::cell_char(col, field.Row) == static_cast<std::uint8_t>(shown[i]));
        FUZZ_CHECK(pc::cell_attr(col, field.Row) == attr);
    }
    if (Input_Capacity(field) > 0 && field.CursorCol <= 80) {
        FUZZ_CHECK(pc::machine.cursor_col == field.CursorCol);
        FUZZ_CHECK(pc::machine.cursor_row == field.Row);
    }
}

// A picture of input positions of every kind and literals, from the input.
std::string Picture(FuzzInput& in) {
    static const char kParts[] = "*!#@[]-. :";
    std::string picture;
    const unsigned length = in.pick(50);
    for (unsigned i = 0; i < length; ++i) picture += kParts[in.pick(sizeof kParts - 1)];
    return picture;
}

std::string Printable_Text(FuzzInput& in, std::size_t max) {
    std::string text = in.text(max);
    for (char& c : text) c = static_cast<char>(32 + static_cast<std::uint8_t>(c) % 95);
    return text;
}

void Define_Form(FuzzInput& in, std::vector<std::string>& answers) {
    const auto n = static_cast<std::uint8_t>(1 + in.pick(kMaxFields));
    answers.assign(n, std::string());
    BoundLength.assign(n, 0);
    Create_Fields(n);
    Set_Beep(in.byte() & 1);
    Set_Escape(in.byte() & 1);
    Set_Colors(11, 0, 7, 0, 3, 0);
    for (std::uint8_t i = 1; i <= n; ++i) {
        const std::uint8_t prev = i == 1 ? n : i - 1;
        const std::uint8_t next = i == n ? 1 : i + 1;
        // Mostly a ring as in the forms; now and then a link to no field, which ends input.
        const std::uint8_t right = in.pick(8) == 0 ? 0 : next;
        const auto col = static_cast<std::uint8_t>(1 + in.pick(80));
        const auto row = static_cast<std::uint8_t>(1 + in.pick(25));
        Add_Field(i, prev, next, prev, right, col, row);
        answers[i - 1] = Printable_Text(in, 12);
        BoundLength[i - 1] = answers[i - 1].size();
        Bind_String(i, answers[i - 1], Picture(in));
        if (in.pick(4) != 0) {
            const auto message_col = static_cast<std::uint8_t>(in.pick(81));  // 0 = centred
            const auto message_row = static_cast<std::uint8_t>(1 + in.pick(25));
            Add_Message(i, message_col, message_row, Printable_Text(in, 90));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    static const pc::Adapter kAdapters[] = {pc::Adapter::Vga, pc::Adapter::Ega, pc::Adapter::Cga,
                                            pc::Adapter::Mono};
    const std::uint8_t setup_byte = in.byte();
    pc::Setup setup;
    setup.adapter = kAdapters[setup_byte & 3];
    setup.mouse = setup_byte & 4;
    pc::power_on(setup);
    host::ScriptedHost host;
    pc::attach_host(&host);

    pc::console_start();
    Detect_Adapter();
    Init_Key_Reader();
    Init_Screen_Regions();
    Init_Field_Engine();

    std::vector<std::string> answers;
    try {
        Define_Form(in, answers);
        const std::uint8_t first = in.byte();
        KeysRead = 0;
        KeyBudget = Script_From(in, host) + kSpareKeys;
        KeyFilterHook = Check_Key;
        for (std::uint8_t start = first;; start = static_cast<std::uint8_t>(start + 1)) {
            Edit_Fields(start);
            Check_Current_Field();
            if (LastKey == Active_Table()->FinishKey) Check_Finished(answers);
        }
    } catch (const host::ScriptEnded&) {
    } catch (const KeyBudgetSpent&) {
    }
    for (const std::string& answer : answers) FUZZ_CHECK(answer.size() <= 80);
    KeyFilterHook = nullptr;
    pc::attach_host(nullptr);
    return 0;
}
