// The input loop: hands the screen to the user until input is finished.
#pragma once

#include <cstdint>

extern std::uint8_t LastKey;
extern bool FieldChanged;

void Edit_Fields(std::uint8_t first);
