#include "fields/field_editing.h"

#include <string>

#include "console/regions.h"
#include "fields/field_display.h"
#include "fields/field_errors.h"
#include "fields/field_table.h"
#include "fields/input_loop.h"
#include "fields/text_helpers.h"
#include "pc/text_console.h"

namespace {

const std::string ErasePrompt = "Erase all entries!  Are you sure? (Y/N)";

FieldRecord& Current() { return Field(Active_Table()->CurrentField); }

// The picture character of the input position the cursor stands on; a blank (a literal)
// when the picture has none.
char Picture_Char_Under_Cursor(const FieldRecord& field) {
    if (field.InputLength == 0) return ' ';
    return field.Picture[Picture_Position(field.CursorPos, field.Picture) - 1];
}

bool Accepted(char picture_char, char ch) {
    switch (picture_char) {
    case '#':
        return (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' || ch == 'E' || ch == 'e';
    case '!':
    case '*':
    case '@':
        return true;
    default:
        return false;
    }
}

}  // namespace

void Cursor_Right() {
    FieldRecord& field = Current();
    if (field.CursorPos <= field.Buffer.size() && field.CursorPos < Input_Capacity(field)) {
        ++field.CursorPos;
        Place_On_Position(field);
    }
}

void Cursor_Left() {
    FieldRecord& field = Current();
    if (field.CursorPos > 1) {
        --field.CursorPos;
        Place_On_Position(field);
    }
}

void Cursor_Home() {
    FieldRecord& field = Current();
    field.CursorPos = 1;
    Place_On_Position(field);
}

void Delete_Char() {
    FieldRecord& field = Current();
    // A field without input positions shows none of its text, so none of it is deleted.
    if (field.InputLength == 0) return;
    if (field.CursorPos >= 1 && field.CursorPos <= field.Buffer.size()) {
        field.Buffer.erase(field.CursorPos - 1, 1);
    }
}

void Back_Space() {
    FieldRecord& field = Current();
    if (field.CursorPos <= 1) return;
    Cursor_Left();
    if (field.CursorPos <= field.Buffer.size()) field.Buffer.erase(field.CursorPos - 1, 1);
}

void Insert_Char(char ch) {
    FieldRecord& field = Current();
    if (field.Buffer.size() >= Input_Capacity(field) || field.CursorPos < 1 ||
        field.CursorPos > field.Buffer.size() + 1) {
        Beep();
        return;
    }
    field.Buffer.insert(field.CursorPos - 1, 1, ch);
    Cursor_Right();
}

void Overwrite_Char(char ch) {
    FieldRecord& field = Current();
    if (field.CursorPos >= 1 && field.CursorPos <= field.Buffer.size()) {
        field.Buffer[field.CursorPos - 1] = ch;
    } else if (field.CursorPos == field.Buffer.size() + 1 &&
               field.Buffer.size() < MaxBufferLength) {
        field.Buffer.push_back(ch);
    } else {
        return;
    }
    Cursor_Right();
}

void Type_Char(char ch) {
    const FieldTable& table = *Active_Table();
    const char picture_char = Picture_Char_Under_Cursor(Current());
    if (picture_char == '!') ch = static_cast<char>(pc::upcase(static_cast<std::uint8_t>(ch)));
    if (!Accepted(picture_char, ch)) {
        Beep();
    } else if (table.InsertMode) {
        Insert_Char(ch);
    } else {
        Overwrite_Char(ch);
    }
}

void Clear_Field(std::uint8_t n) {
    Field(n).Buffer.clear();
    Cursor_To_End(n);
}

void Erase_All_Entries() {
    FieldTable& table = *Active_Table();
    Beep();
    std::uint8_t key = 0;
    Prompt_Key(1, table.PromptRow, table.MessageFg, table.MessageBg,
               Center_Text(ErasePrompt, 80, ' '), key);
    if (pc::upcase(key) != 'Y') return;
    // The answers are emptied with the fields, so what F10 saves is what the screen shows.
    for (std::uint8_t n = 1; n <= table.FieldCount; ++n) {
        Clear_Field(n);
        Commit_Field(n);
    }
    Draw_All_Fields();
    // Input starts again on field 1: the help of the field left goes, field 1's comes, and
    // the leave hook hears of it as of any move (a redirect is not followed).
    const std::uint8_t left = table.CurrentField;
    InputState* input = Running_Input();
    if (input != nullptr && Field(left).MessageCol <= 80) Hide_Message(left, input->MessageSave);
    std::uint8_t field = left;
    std::uint8_t action = ActionNone;
    if (input != nullptr && LeaveFieldHook != nullptr) {
        LeaveFieldHook(field, action);
        Do_Hook_Action(action);
    }
    table.CurrentField = 1;
    if (input != nullptr && !input->InputDone && Field(1).MessageCol <= 80) {
        Show_Message(1, input->MessageSave);
    }
}
