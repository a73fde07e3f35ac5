#include "pc/keyboard_layout.h"

#include <cstring>
#include <initializer_list>

namespace pc {

namespace {

// Rows of the main block with their first scan code; each key gives its unshifted and its
// shifted character.
struct KeyRow {
    std::uint8_t first_scan;
    const char* plain;
    const char* shifted;
};

constexpr KeyRow kRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

}  // namespace

std::uint8_t scan_code_of(std::uint8_t ch) {
    switch (ch) {
    case 27: return 0x01;
    case 8: return 0x0E;
    case 127: return 0x0E;  // Ctrl-Backspace
    case 9: return 0x0F;
    case 13: return 0x1C;
    case 10: return 0x1C;  // Ctrl-Enter
    case 32: return 0x39;
    case 28: return 0x2B;  // Ctrl-backslash
    case 29: return 0x1B;  // Ctrl-]
    case 30: return 0x07;  // Ctrl-^
    case 31: return 0x0C;  // Ctrl-_
    default: break;
    }
    if (ch >= 1 && ch <= 26) return scan_code_of(static_cast<std::uint8_t>('a' + ch - 1));
    if (ch < 32 || ch > 126) return 0;
    for (const KeyRow& row : kRows) {
        for (const char* keys : {row.plain, row.shifted}) {
            const char* at = std::strchr(keys, ch);
            if (at != nullptr) return static_cast<std::uint8_t>(row.first_scan + (at - keys));
        }
    }
    return 0;
}

}  // namespace pc
