// The US PC keyboard: which key (scan code) produces a character byte.
#pragma once

#include <cstdint>

namespace pc {

// The scan code of the key that types `ch` (with Shift or Ctrl where needed); 0 for bytes
// that no key of the main block produces (128..255, for example, come from Alt+keypad).
std::uint8_t scan_code_of(std::uint8_t ch);

}  // namespace pc
