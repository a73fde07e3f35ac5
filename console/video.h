// Video adapter detection and direct writes into the text screen.
#pragma once

#include <cstdint>
#include <string>

struct FarPointer {
    std::uint16_t segment;
    std::uint16_t offset;
};

extern std::uint16_t ScreenSegment;
extern FarPointer WriteTarget;
extern bool SnowCheck;

void Detect_Adapter();
std::uint8_t Make_Attr(std::uint8_t fg, std::uint8_t bg);
std::uint16_t Cell_Offset(std::uint8_t col, std::uint8_t row);
void Put_Text(std::uint8_t col, std::uint8_t row, std::uint8_t attr, const std::string& text);
void Fast_Write(std::uint8_t col, std::uint8_t row, std::uint8_t fg, std::uint8_t bg,
                const std::string& text);
