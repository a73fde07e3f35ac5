/*
 * Builds and holds the tables and field records the rest of the engine works on. A form creates
 * tables, then fields in the active table, then gives each field its place, message and variable;
 * the definition calls check their field number and stop the program through Field_Error when it
 * is wrong. The tables and hooks are globals shared with the input loop, and the raw pointers in
 * them lead to objects owned by two private vectors. The last functions turn an input position
 * within a picture into a screen column, which cursor moves depend on.
 */
#include "fields/field_table.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "console/regions.h"
#include "fields/field_errors.h"
#include "fields/input_loop.h"
#include "fields/text_helpers.h"
#include "pc/machine.h"

FieldTable* Tables[MaxTables + 1] = {};
std::uint8_t ActiveTable = 1;
bool TablesCreated = false;
FieldHook LeaveFieldHook = nullptr;
FieldHook EnterFieldHook = nullptr;
KeyHookProc KeyHook = nullptr;
InsertHookProc InsertModeHook = nullptr;

namespace {

// The objects behind Tables and Fields. Nothing is given back while the program runs (a
// second Create_Fields leaves the old records here); the engine's start-up frees them all.
std::vector<std::unique_ptr<FieldTable>> OwnedTables;
// Each record is allocated on its own, so growing the vector does not move it and the pointers in
// FieldTable::Fields stay valid.
std::vector<std::unique_ptr<FieldRecord>> OwnedRecords;

// Takes `bytes` from the heap for one record, or ends with error 2.
void Take_Heap(std::uint32_t bytes) {
    if (pc::heap_max_avail() < bytes || !pc::heap_take(bytes)) Field_Error(2, bytes);
}

}  // namespace

bool Is_Input_Char(char ch) {
    return ch == '!' || ch == '#' || ch == '*' || ch == '@';
}

void Init_Field_Engine() {
    // The raw pointers go first, so none is left naming an object that the next two calls free.
    std::fill(std::begin(Tables), std::end(Tables), nullptr);
    OwnedTables.clear();
    OwnedRecords.clear();
    ActiveTable = 1;
    TablesCreated = false;
    LeaveFieldHook = nullptr;
    EnterFieldHook = nullptr;
    KeyHook = nullptr;
    InsertModeHook = nullptr;
    LastKey = 0;
    FieldChanged = false;
}

FieldTable* Active_Table() { return Tables[ActiveTable]; }

// Both the table pointer and the entry are followed untested, so a table must be active and n must
// name a created record.
FieldRecord& Field(std::uint8_t n) { return *Active_Table()->Fields[n]; }

void Default_Insert_Hook(bool insert) {
    if (insert) {
        Cursor_Underline();
    } else {
        Cursor_Block();
    }
}

void Create_Tables(std::uint8_t n) {
    // A count outside 1 to MaxTables is ignored without an error and leaves TablesCreated as it
    // was.
    if (n < 1 || n > MaxTables) return;
    for (std::uint8_t i = 1; i <= n; ++i) {
        Take_Heap(FieldTableBytes);
        OwnedTables.push_back(std::make_unique<FieldTable>());
        Tables[i] = OwnedTables.back().get();
        // This also resets the global hooks, so a caller must set its own hooks after creating
        // tables.
        Reset_Table(*Tables[i]);
    }
    TablesCreated = true;
}

// Gives a table its default options but keeps its record pointers. FieldsCreated becomes false, so
// Check_Field_ID refuses the fields until Create_Fields runs again. The hooks are global, so
// resetting one table changes them for all tables.
void Reset_Table(FieldTable& table) {
    FieldRecord* fields[MaxInputFields + 1];
    std::copy(std::begin(table.Fields), std::end(table.Fields), fields);
    table = FieldTable();
    std::copy(std::begin(fields), std::end(fields), table.Fields);
    LeaveFieldHook = nullptr;
    EnterFieldHook = nullptr;
    KeyHook = nullptr;
    InsertModeHook = Default_Insert_Hook;
}

void Create_Fields(std::uint8_t n) {
    // Lets a form with a single table skip Create_Tables; it must come before Active_Table is
    // dereferenced below.
    if (!TablesCreated) Create_Tables(1);
    if (n == 0 || n > MaxInputFields) Field_Error(1, n);
    FieldTable& table = *Active_Table();
    // Counts from 0 to include the spare entry: n = 3 takes four records of 608 bytes, 2432 in
    // all.
    for (std::uint8_t i = 0; i <= n; ++i) {
        Take_Heap(FieldRecordBytes);
        OwnedRecords.push_back(std::make_unique<FieldRecord>());
        table.Fields[i] = OwnedRecords.back().get();
    }
    // Entries beyond n may still name records of an earlier, larger set; nothing reaches
    // them, since every field number is checked against FieldCount.
    table.FieldCount = n;
    table.FieldsCreated = true;
}

void Set_Colors(std::uint8_t active_fg, std::uint8_t active_bg, std::uint8_t inactive_fg,
                std::uint8_t inactive_bg, std::uint8_t message_fg, std::uint8_t message_bg) {
    FieldTable* table = Active_Table();
    // Without a table the colours are dropped silently, and a table created later starts with its
    // defaults.
    if (table == nullptr) return;
    table->ActiveFg = active_fg;
    table->ActiveBg = active_bg;
    table->InactiveFg = inactive_fg;
    table->InactiveBg = inactive_bg;
    table->MessageFg = message_fg;
    table->MessageBg = message_bg;
}

void Set_Escape(bool allow) {
    if (FieldTable* table = Active_Table()) table->AllowEscape = allow;
}

void Set_Beep(bool on) {
    if (FieldTable* table = Active_Table()) table->BeepOn = on;
}

void Check_Field_ID(std::uint8_t id) {
    const FieldTable* table = Active_Table();
    // The null test must come first, since the second test reads through the pointer.
    if (table == nullptr || !table->FieldsCreated) Field_Error(3, 0);
    if (id == 0 || id > table->FieldCount) Field_Error(4, id);
}

void Add_Field(std::uint8_t id, std::uint8_t up, std::uint8_t down, std::uint8_t left,
               std::uint8_t right, std::uint8_t col, std::uint8_t row) {
    Check_Field_ID(id);
    if (col == 0 || col > 80 || row == 0 || row > ScreenRows) Field_Error(6, id);
    const std::uint8_t count = Active_Table()->FieldCount;
    FieldRecord& field = Field(id);
    // A link beyond the last field is skipped and the old link stays; with 5 fields, a link to 6
    // changes nothing. Link 0 is accepted, and following it ends input.
    if (up <= count) field.UpField = up;
    if (down <= count) field.DownField = down;
    if (left <= count) field.LeftField = left;
    if (right <= count) field.RightField = right;
    field.Col = col;
    field.Row = row;
}

void Add_Message(std::uint8_t id, std::uint8_t col, std::uint8_t row, const std::string& text) {
    const FieldTable* table = Active_Table();
    if (table == nullptr || !table->FieldsCreated) Field_Error(7, 0);
    if (id == 0 || id > table->FieldCount) Field_Error(8, id);
    // Column 0 passes because it asks for a centred message. Columns above 80 are refused, as they
    // mark a field without one.
    if (col > 80 || row == 0 || row > 25) Field_Error(9, id);
    FieldRecord& field = Field(id);
    field.MessageCol = col;
    field.MessageRow = row;
    field.Message = Cut_To(text);
}

void Bind_String(std::uint8_t id, std::string& variable, const std::string& picture) {
    Check_Field_ID(id);
    FieldRecord& field = Field(id);
    // Only the address is kept, so the caller's string must outlive every later commit of this
    // field.
    field.Target = &variable;
    field.Buffer = Cut_To(variable, MaxBufferLength);
    field.Picture = Cut_To(picture);
    // Buffer, Picture and InputLength must all be set before Cursor_To_End, which works out the
    // cursor from them.
    field.InputLength = Count_Input_Positions(field.Picture);
    Cursor_To_End(id);
}

std::uint8_t Count_Input_Positions(const std::string& picture) {
    const std::string cut = Cut_To(picture);
    // The picture is cut first so that the count fits in a byte.
    return static_cast<std::uint8_t>(std::count_if(cut.begin(), cut.end(), Is_Input_Char));
}

// In "(###) ###" input position 4 is the first # after the blank, so the result is 7. Position 0
// matches nothing and gives 10, one past the end.
int Picture_Position(std::uint8_t n, const std::string& picture) {
    int count = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        if (Is_Input_Char(picture[i]) && ++count == n) return static_cast<int>(i) + 1;
    }
    return static_cast<int>(picture.size()) + 1;
}

std::uint8_t Input_Capacity(const FieldRecord& field) {
    return std::min<std::uint8_t>(field.InputLength, MaxBufferLength);
}

void Place_On_Position(FieldRecord& field) {
    if (field.InputLength == 0) {
        field.CursorCol = field.Col;
        return;
    }
    // With Col 10 and the cursor on picture index 7, the column is 10 - 1 + 7 = 16. The sum is
    // made as an int and capped so that it cannot wrap in the byte.
    const int col = field.Col - 1 + Picture_Position(field.CursorPos, field.Picture);
    field.CursorCol = static_cast<std::uint8_t>(std::min(col, 255));
}

void Cursor_To_End(std::uint8_t n) {
    FieldRecord& field = Field(n);
    const std::size_t after_text = field.Buffer.size() + 1;
    // At least 1, so a field without input positions still gets a valid CursorPos. With capacity
    // 7, a text of 3 puts the cursor on 4, and a text of 7 keeps it on 7 instead of 8.
    const std::size_t last = std::max<std::uint8_t>(Input_Capacity(field), 1);
    field.CursorPos = static_cast<std::uint8_t>(std::min(after_text, last));
    Place_On_Position(field);
}
