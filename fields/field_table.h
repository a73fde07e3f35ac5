// Field tables and field records: the engine's state, its hooks and the definition calls
// with which a form describes its input fields before it calls Edit_Fields.
#pragma once

#include <cstdint>
#include <string>

#include "console/key_reader.h"

constexpr std::uint8_t MaxInputFields = 40;
constexpr std::uint8_t MaxTables = 10;
// MessageCol of a field without a help message.
constexpr std::uint8_t NoMessage = 81;
// The four picture characters that are input positions.
constexpr char InputChars[] = "!#*@";

bool Is_Input_Char(char ch);

// Sizes of the records as the DOS program laid them out (bytes, strings with their length
// byte, pointers 4 bytes), checked against the heap before each allocation:
// FieldRecord: 6 link and position bytes, Message 256, MessageCol and MessageRow 2, CursorCol,
// CursorPos and InputLength 3, Buffer 81, Picture 256, Target 4.
constexpr std::uint32_t FieldRecordBytes = 6 + 256 + 2 + 3 + 81 + 256 + 4;
// FieldTable: Fields 41 pointers, 6 colours, FieldCount, CurrentField, 4 flags, PadChar,
// PromptRow, InsertMode, FinishKey.
constexpr std::uint32_t FieldTableBytes = 41 * 4 + 6 + 1 + 1 + 4 + 1 + 1 + 1 + 1;

// One input field. Links, Col, Row, CursorCol and CursorPos are 0 until Add_Field and
// Bind_String set them.
struct FieldRecord {
    std::uint8_t UpField = 0;
    std::uint8_t DownField = 0;
    std::uint8_t LeftField = 0;
    std::uint8_t RightField = 0;
    std::uint8_t Col = 0;
    std::uint8_t Row = 0;
    std::string Message;                   // at most 255 characters
    std::uint8_t MessageCol = NoMessage;   // 0 = centred (worked out at the first show)
    std::uint8_t MessageRow = 0;
    std::uint8_t CursorCol = 0;
    std::uint8_t CursorPos = 0;
    std::uint8_t InputLength = 0;
    std::string Buffer;                    // at most 80 characters
    std::string Picture;                   // at most 255 characters
    std::string* Target = nullptr;         // the caller's variable; none until bound
};

// One table of fields with its options.
struct FieldTable {
    FieldRecord* Fields[MaxInputFields + 1] = {};  // entry 0 is a spare record
    std::uint8_t ActiveFg = 15;
    std::uint8_t ActiveBg = 1;
    std::uint8_t InactiveFg = 1;
    std::uint8_t InactiveBg = 7;
    std::uint8_t MessageFg = 14;
    std::uint8_t MessageBg = 4;
    std::uint8_t FieldCount = 40;
    std::uint8_t CurrentField = 1;
    bool AllowEscape = false;
    bool FieldsCreated = false;
    bool FieldsDisplayed = false;
    bool BeepOn = true;
    std::uint8_t PadChar = 250;
    std::uint8_t PromptRow = 24;
    bool InsertMode = true;
    std::uint8_t FinishKey = KeyF10;
};

// Hooks: set by a caller to step into the input loop; none by default.
using FieldHook = void (*)(std::uint8_t& field, std::uint8_t& action);
using KeyHookProc = void (*)(std::uint8_t& key, std::uint8_t& field, std::uint8_t& action);
using InsertHookProc = void (*)(bool insert);

extern FieldTable* Tables[MaxTables + 1];  // 1..10
extern std::uint8_t ActiveTable;
extern bool TablesCreated;
extern FieldHook LeaveFieldHook;
extern FieldHook EnterFieldHook;
extern KeyHookProc KeyHook;
extern InsertHookProc InsertModeHook;

// Start-up step of the engine: table 1 active, no tables yet, hooks none. Also gives back
// everything an earlier run took.
void Init_Field_Engine();

// The active table, or null while none has been made.
FieldTable* Active_Table();
// Field n of the active table (n is not checked).
FieldRecord& Field(std::uint8_t n);

// The underline cursor for insert, the block cursor for overwrite.
void Default_Insert_Hook(bool insert);

void Create_Tables(std::uint8_t n);
void Reset_Table(FieldTable& table);
void Create_Fields(std::uint8_t n);
void Set_Colors(std::uint8_t active_fg, std::uint8_t active_bg, std::uint8_t inactive_fg,
                std::uint8_t inactive_bg, std::uint8_t message_fg, std::uint8_t message_bg);
void Set_Escape(bool allow);
void Set_Beep(bool on);
void Check_Field_ID(std::uint8_t id);
void Add_Field(std::uint8_t id, std::uint8_t up, std::uint8_t down, std::uint8_t left,
               std::uint8_t right, std::uint8_t col, std::uint8_t row);
void Add_Message(std::uint8_t id, std::uint8_t col, std::uint8_t row, const std::string& text);
// `variable` is the caller's answer (room for 255 characters); it receives the field's text
// whenever the field is committed.
void Bind_String(std::uint8_t id, std::string& variable, const std::string& picture);

std::uint8_t Count_Input_Positions(const std::string& picture);
// Index (from 1) in the picture of input position n; the picture's length + 1 if it has
// fewer than n input positions.
int Picture_Position(std::uint8_t n, const std::string& picture);
// The most characters input can put into field n: its input positions, at most 80.
std::uint8_t Input_Capacity(const FieldRecord& field);
// Sets CursorCol of the field to the column of input position CursorPos (at most 255), or
// to Col for a picture without input positions.
void Place_On_Position(FieldRecord& field);
// Puts the cursor of field n after its text (on the last position of a full field).
void Cursor_To_End(std::uint8_t n);
