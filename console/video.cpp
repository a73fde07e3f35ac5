// Stand-in until the console lands: enough for the start-up order to link.
#include "console/video.h"

#include "pc/machine.h"

std::uint16_t ScreenSegment = 0xB800;
FarPointer WriteTarget = {0xB800, 0};
bool SnowCheck = false;

void Detect_Adapter() {}
std::uint8_t Make_Attr(std::uint8_t fg, std::uint8_t bg) {
    return static_cast<std::uint8_t>((bg << 4) | fg);
}
std::uint16_t Cell_Offset(std::uint8_t col, std::uint8_t row) {
    return static_cast<std::uint16_t>((row - 1) * 160 + (col - 1) * 2 + WriteTarget.offset);
}
void Put_Text(std::uint8_t, std::uint8_t, std::uint8_t, const std::string&) {}
void Fast_Write(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, const std::string&) {}
