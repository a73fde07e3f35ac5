// The US PC keyboard: which key (scan code) produces a character byte.
#pragma once

#include <cstdint>

namespace pc {

// Scan codes of the extended keys the system reacts to (the BIOS gives them with a 0
// character byte).
namespace scan {
constexpr std::uint8_t ShiftTab = 0x0F;
constexpr std::uint8_t AltE = 0x12;
constexpr std::uint8_t AltD = 0x20;
constexpr std::uint8_t F1 = 0x3B;
constexpr std::uint8_t F10 = 0x44;
constexpr std::uint8_t Home = 0x47;
constexpr std::uint8_t Up = 0x48;
constexpr std::uint8_t PgUp = 0x49;
constexpr std::uint8_t Left = 0x4B;
constexpr std::uint8_t Right = 0x4D;
constexpr std::uint8_t End = 0x4F;
constexpr std::uint8_t Down = 0x50;
constexpr std::uint8_t Ins = 0x52;
constexpr std::uint8_t Del = 0x53;
constexpr std::uint8_t CtrlLeft = 0x73;
constexpr std::uint8_t CtrlRight = 0x74;
}  // namespace scan

// The scan code of the key that types `ch` (with Shift or Ctrl where needed); 0 for bytes
// that no key of the main block produces (128..255, for example, come from Alt+keypad).
std::uint8_t scan_code_of(std::uint8_t ch);

}  // namespace pc
