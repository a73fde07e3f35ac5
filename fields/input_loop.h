// The input loop: hands the screen to the user until input is finished.
#pragma once

#include <cstdint>

#include "fields/field_display.h"

// Hook actions: a byte every hook receives as 0 and may change.
constexpr std::uint8_t ActionNone = 0;
constexpr std::uint8_t ActionRedrawField = 1;
constexpr std::uint8_t ActionRedrawAll = 2;
constexpr std::uint8_t ActionFinish = 99;

// The last key handled (after the key hook), and whether it moved input to another field.
extern std::uint8_t LastKey;
extern bool FieldChanged;

// State of the running Edit_Fields call.
struct InputState {
    bool InputDone = false;
    MessageSaveArea MessageSave = {};
};

// The state of the running Edit_Fields call; null when none runs.
InputState* Running_Input();

// Runs the input loop on the active table, starting on field `first` (field 1 when `first`
// is not a field). Returns at once when the table has no fields.
void Edit_Fields(std::uint8_t first);

// The steps of the loop; Handle_Key, Change_Field and Finish_Input work on the running
// call's state and are called only while Edit_Fields runs.

// Reads and handles one key code.
void Handle_Key();
// Leaves the current field for `target` (0 ends input).
void Change_Field(std::uint8_t target);
// Commits the current field and ends input.
void Finish_Input();
void Do_Hook_Action(std::uint8_t action);
