// The program: start-up, the menu, one form, the closing screen.
#pragma once

#include <cstdint>

// Set when a form is chosen (before it runs) or Esc is read; ends the menu loop.
extern bool Done;
// The key last read on the menu, upper-cased.
extern std::uint8_t Menu_Key;
// Step of the palette fade-in, 0 to 20.
extern std::int16_t Fade_Step;

// Runs the whole program on the attached PC and returns its exit code.
int run_application();
