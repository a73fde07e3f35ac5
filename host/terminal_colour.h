// Colour matching for terminals without 24-bit colour.
#pragma once

#include <cstdint>

namespace host {

enum class ColourMode { Ansi16, Indexed256, TrueColour };

// The nearest colour (squared RGB distance) of the 240 fixed colours of a 256-colour terminal
// (16-231 the 6 x 6 x 6 cube, 232-255 the grey ramp). 0-15 are left out: terminals theme them.
std::uint8_t nearest_256(std::uint32_t rgb);

// The nearest of the 16 ANSI colours, taken at their VGA values; the result is the ANSI
// number (0 black, 1 red, ... 7 white, 8-15 their bright forms). `taken` (when 0-15) is an
// ANSI colour that must not be chosen: its palette entry shows another colour. With `dim`
// only 0-7 are chosen (backgrounds of a terminal that has no bright ones).
std::uint8_t nearest_ansi16(std::uint32_t rgb, int taken = -1, bool dim = false);

// What a colour is in the given mode: the RGB itself, a 256-colour index or an ANSI number.
std::uint32_t terminal_colour(ColourMode mode, std::uint32_t rgb, int taken = -1, bool dim = false);

}  // namespace host
