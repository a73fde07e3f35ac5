// Small functions on short strings (CP437 bytes, at most 255 of them) with which the engine
// builds its texts. They keep no state and touch neither the screen nor the field records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The short-string limits of the engine: a field's edit buffer, and every other text.
constexpr std::size_t MaxBufferLength = 80;
constexpr std::size_t MaxStringLength = 255;

// `text` cut to at most `max` characters, as an assignment to a short string does.
std::string Cut_To(const std::string& text, std::size_t max = MaxStringLength);

// A string of exactly `width` characters: `text` in the middle of `fill` characters (the
// right side gets the odd one), or the middle part of a text that is longer than `width`.
std::string Center_Text(const std::string& text, std::uint8_t width, char fill);

// Removes `ch` from the text: selector L from the start, R from the end, B both, A every
// occurrence; the selector's case does not matter, any other selector changes nothing.
std::string Strip_Char(char selector, char ch, const std::string& text);

// The number in fixed-point notation with `decimals` decimals (at most 18), without leading
// blanks. Decimals 255 gives the shortest fixed-point text: trailing zeros and a trailing
// decimal point are dropped.
std::string Num_To_Text(double number, std::uint8_t decimals);
