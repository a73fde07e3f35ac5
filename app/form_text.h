// Texts of the forms and reports, written in the source as UTF-8 and kept as CP437 bytes.
#pragma once

#include <string>
#include <string_view>

// The CP437 bytes of a UTF-8 literal: ASCII stays, and the few glyphs the forms and reports
// use (ε · ─ ■ and the logo's blocks) become their CP437 codes. Any other character becomes '?'.
std::string Cp437(std::string_view utf8);
