/*
 * Sets VGA colours and times changes to the display by direct port access, keeping no state
 * between calls.
 */
#include "console/palette.h"

#include "pc/machine.h"

namespace {

constexpr std::uint16_t kDacWriteIndex = 0x3C8;
constexpr std::uint16_t kDacData = 0x3C9;
constexpr std::uint16_t kInputStatus = 0x3DA;
constexpr std::uint8_t kVerticalRetrace = 0x08;

}  // namespace

void Set_Palette(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    pc::out_port(kDacWriteIndex, index);
    // The order is fixed: index first, then red, green, blue.
    pc::out_port(kDacData, red);
    pc::out_port(kDacData, green);
    pc::out_port(kDacData, blue);
}

void Wait_Retrace() {
    // Falls straight through when a retrace is already under way.
    while ((pc::in_port(kInputStatus) & kVerticalRetrace) == 0) {
    }
    while ((pc::in_port(kInputStatus) & kVerticalRetrace) != 0) {
    }
}
