#include "fields/input_loop.h"

#include "console/key_reader.h"
#include "console/regions.h"
#include "fields/field_editing.h"
#include "fields/field_errors.h"
#include "fields/field_table.h"

std::uint8_t LastKey = 0;
bool FieldChanged = false;

namespace {

// Offers of a field to the EnterFieldHook before the engine stops asking and keeps the
// field offered last: a hook that never settles cannot hang the loop.
constexpr int MaxEnterOffers = 256;

InputState* RunningInput = nullptr;

// Makes `state` the running call's state for as long as it lives, also when the loop is
// left by an exception.
struct RunningScope {
    InputState* outer;
    explicit RunningScope(InputState& state) : outer(RunningInput) { RunningInput = &state; }
    ~RunningScope() { RunningInput = outer; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
};

FieldRecord& Current() { return Field(Active_Table()->CurrentField); }

void Place_Current_Cursor() {
    const FieldRecord& field = Current();
    Place_Cursor(field.CursorCol, field.Row);
}

void Show_Current_Message() {
    const std::uint8_t n = Active_Table()->CurrentField;
    if (Field(n).MessageCol <= 80) Show_Message(n, RunningInput->MessageSave);
}

void Toggle_Insert_Mode() {
    FieldTable& table = *Active_Table();
    table.InsertMode = !table.InsertMode;
    if (InsertModeHook != nullptr) InsertModeHook(table.InsertMode);
}

void Dispatch(std::uint8_t key) {
    FieldTable& table = *Active_Table();
    const FieldRecord& field = Current();
    switch (key) {
    case KeyEsc:
    case MouseRightButton:
        if (table.AllowEscape) {
            RunningInput->InputDone = true;
        } else {
            Beep();
        }
        return;
    case KeyTab: case KeyEnter: case MouseRight: case MouseLeftButton: case KeyCtrlRight:
        Change_Field(field.RightField);
        return;
    case MouseLeft: case KeyShiftTab: case KeyCtrlLeft:
        Change_Field(field.LeftField);
        return;
    case MouseUp: case KeyUp:
        Change_Field(field.UpField);
        return;
    case MouseDown: case KeyDown:
        Change_Field(field.DownField);
        return;
    case KeyBackspace: Back_Space(); return;
    case KeyDel: Delete_Char(); return;
    case KeyLeft: Cursor_Left(); return;
    case KeyRight: Cursor_Right(); return;
    case KeyHome: Cursor_Home(); return;
    case KeyEnd: Cursor_To_End(table.CurrentField); return;
    case KeyAltD: Clear_Field(table.CurrentField); return;
    case KeyAltE: Erase_All_Entries(); return;
    case KeyIns: Toggle_Insert_Mode(); return;
    default:
        if (key >= 32 && key <= 126) {
            Type_Char(static_cast<char>(key));
        } else {
            Beep();
        }
        return;
    }
}

}  // namespace

InputState* Running_Input() { return RunningInput; }

void Edit_Fields(std::uint8_t first) {
    FieldTable* table = Active_Table();
    if (table == nullptr || !table->FieldsCreated) return;
    InputState state;
    RunningScope scope(state);
    if (!table->FieldsDisplayed) Draw_All_Fields();
    table->CurrentField = first >= 1 && first <= table->FieldCount ? first : 1;
    Draw_Field_Active(table->CurrentField);
    Show_Current_Message();
    Place_Current_Cursor();
    state.InputDone = false;
    FieldChanged = true;
    // The cursor shape of the insert mode in force (a later call keeps the mode the user
    // left): the insert-mode hook keeps shape and mode in step; without one, the underline.
    if (InsertModeHook != nullptr) {
        InsertModeHook(table->InsertMode);
    } else {
        Cursor_Underline();
    }
    while (!state.InputDone) Handle_Key();
}

void Handle_Key() {
    FieldTable& table = *Active_Table();
    const std::uint8_t entry = table.CurrentField;
    std::uint8_t key = Read_Key();
    std::uint8_t field = table.CurrentField;
    std::uint8_t action = ActionNone;
    if (KeyHook != nullptr) KeyHook(key, field, action);
    Do_Hook_Action(action);
    if (field != table.CurrentField) Change_Field(field);
    if (key == table.FinishKey) Finish_Input();
    if (key != 0 && !RunningInput->InputDone) Dispatch(key);
    Draw_Field_Active(table.CurrentField);
    Place_Current_Cursor();
    FieldChanged = table.CurrentField != entry;
    LastKey = key;
}

void Change_Field(std::uint8_t target) {
    FieldTable& table = *Active_Table();
    // A field number beyond the table (only a hook can produce one) is not followed.
    if (target > table.FieldCount) return;
    const std::uint8_t left = table.CurrentField;
    Commit_Field(left);
    Draw_Field_Inactive(left);
    if (Field(left).MessageCol <= 80) Hide_Message(left, RunningInput->MessageSave);

    std::uint8_t field = left;
    std::uint8_t action = ActionNone;
    if (LeaveFieldHook != nullptr) {
        LeaveFieldHook(field, action);
        if (field != left && field <= table.FieldCount) target = field;
    }
    Do_Hook_Action(action);
    if (RunningInput->InputDone) return;
    if (target == 0) {
        RunningInput->InputDone = true;
        return;
    }

    field = target;
    for (int offers = 0; offers < MaxEnterOffers; ++offers) {
        table.CurrentField = field;
        action = ActionNone;
        if (EnterFieldHook != nullptr) EnterFieldHook(field, action);
        Do_Hook_Action(action);
        if (RunningInput->InputDone) return;
        if (field == 0) {
            // Refusing every field ends input as a link to no field does; the field that
            // was left is current again (it is already committed).
            table.CurrentField = left;
            RunningInput->InputDone = true;
            return;
        }
        if (field > table.FieldCount) field = table.CurrentField;
        if (field == table.CurrentField) break;
    }
    Show_Current_Message();
    Place_Current_Cursor();
}

void Finish_Input() {
    Commit_Field(Active_Table()->CurrentField);
    RunningInput->InputDone = true;
}

void Do_Hook_Action(std::uint8_t action) {
    switch (action) {
    case ActionRedrawField:
        Draw_Field_Inactive(Active_Table()->CurrentField);
        break;
    case ActionRedrawAll:
        Draw_All_Fields();
        break;
    case ActionFinish:
        Draw_All_Fields();
        if (RunningInput != nullptr) RunningInput->InputDone = true;
        break;
    default:
        break;
    }
}
