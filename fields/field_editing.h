// Editing the current field: cursor moves, deleting, storing typed characters, clearing.
// None of them draws the field or commits it; the input loop does both.
#pragma once

#include <cstdint>

void Cursor_Right();
void Cursor_Left();
void Cursor_Home();
void Delete_Char();
void Back_Space();
void Insert_Char(char ch);
void Overwrite_Char(char ch);
// A typed character (32..126): checked against the picture character under the cursor, then
// inserted or overwritten; a refused character gives Beep.
void Type_Char(char ch);
// Empties field n's Buffer and puts its cursor on input position 1.
void Clear_Field(std::uint8_t n);
// Asks on the prompt row; on Y empties every field and its answer and makes field 1
// current, with its help message in place of the one shown before.
void Erase_All_Entries();
