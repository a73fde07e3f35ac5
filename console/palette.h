// The VGA palette and the retrace wait, straight through the adapter's ports.
#pragma once

#include <cstdint>

// Sets DAC register `index` to the three levels (the DAC keeps their low 6 bits).
void Set_Palette(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Returns just after the end of a vertical retrace: the one under way, or else the next.
void Wait_Retrace();
