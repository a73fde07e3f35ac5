// The group's logo as plain text: the banner at the head of every application file.
#pragma once

#include <array>
#include <string>

// 13 lines of CP437 block characters, no trailing blanks.
const std::array<std::string, 13>& Logo_Lines();

// The banner that heads every application file: the logo lines in order, line 7 twice.
std::array<std::string, 14> Banner_Lines();
