// Consistency checks of the engine's state, for tests and for random-input runs: each gives
// an empty text when all holds, else a description of the first fault found.
#pragma once

#include <cstdint>
#include <string>

// The cursor relation of field n: 1 <= CursorPos <= its input positions (at most 80),
// CursorPos <= length of Buffer + 1, CursorCol on the column of input position CursorPos
// (Col for a picture without input positions), Buffer at most 80 characters.
std::string Cursor_Invariant_Fault(std::uint8_t n);

// The same for the current field, plus the hardware cursor standing on it when its cell is
// on the screen.
std::string Current_Field_Fault();
