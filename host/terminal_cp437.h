// Code page 437 and Unicode for the terminal host, by the PC's one table (pc/cp437.h): what a
// cell looks like in a UTF-8 terminal, and which CP437 byte a typed character stands for.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

// The UTF-8 bytes that show a CP437 byte; 00h shows as a blank.
std::string_view cp437_utf8(std::uint8_t byte);

// The CP437 byte of a Unicode character, or -1 when CP437 has no form of it.
int cp437_from_unicode(char32_t ch);

// What goes out for a CP437 byte in a terminal that takes the bytes unchanged: the byte itself,
// except the control bytes 00h-1Fh and 7Fh, which a terminal would act on, and which show as a
// plain ASCII stand-in instead.
std::uint8_t cp437_raw_byte(std::uint8_t byte);

}  // namespace host
