// The engine's fatal definition errors and the error beep.
#pragma once

#include <cstdint>
#include <string>

// Exit code after a fatal definition error: a failure, so that whatever started the
// program can tell it from a finished form (0).
constexpr int FieldErrorExitCode = 2;

// The text of error `code` with `number` (and, for code 2, the heap's largest free block)
// filled in.
std::string Field_Error_Text(std::uint8_t code, double number);

// Shows the numbered message in black on light grey from column 1 of row 12, waits until a
// key is pressed (the key stays in the keyboard buffer) and ends the program.
[[noreturn]] void Field_Error(std::uint8_t code, double number);

// The error beep, 750 Hz for 150 ms, when the active table has BeepOn.
void Beep();
