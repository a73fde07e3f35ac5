// What the Windows console's input records mean to the emulated PC: a key record becomes the
// BIOS keyboard entry a PC BIOS makes for that key (the character and the scan code, or 0 and
// the scan code for keys without a character), a mouse record becomes cell moves and button
// changes for the mouse driver. Pure, and free of the Windows headers: the records' fields are
// copied into the plain structs below, so the rules can be tested on any system.
#pragma once

#include <cstdint>
#include <vector>


namespace host::winkeys {

// One entry of the BIOS keyboard buffer: the character byte (0 for a key without one) and
// the scan code.
struct BiosKey {
    std::uint8_t ch;
    std::uint8_t scan;
};

// The fields of a KEY_EVENT_RECORD.
struct KeyRecord {
    bool down = true;
    std::uint16_t repeat = 1;
    std::uint16_t vk = 0;        // virtual-key code
    std::uint16_t scan = 0;      // the key's PC set-1 make code
    char16_t ch = 0;             // the UTF-16 character the key types, 0 for none
    std::uint32_t state = 0;     // dwControlKeyState
};

// dwControlKeyState bits.
constexpr std::uint32_t kRightAlt = 0x0001;
constexpr std::uint32_t kLeftAlt = 0x0002;
constexpr std::uint32_t kRightCtrl = 0x0004;
constexpr std::uint32_t kLeftCtrl = 0x0008;
constexpr std::uint32_t kShift = 0x0010;
constexpr std::uint32_t kEnhanced = 0x0100;

// Appends the BIOS keyboard entries this record makes: one per repeat for a key that is
// pressed, none for a release, a lone modifier or a key that no PC key stands for. The one
// release that counts is that of Alt after a character was composed on the keypad (Alt held,
// digits typed): Windows hands over the character then.
void key_entries(const KeyRecord& key, std::vector<BiosKey>& out);

// The fields of a MOUSE_EVENT_RECORD that matter here.
struct MouseRecord {
    int col = 0;                  // dwMousePosition, in cells
    int row = 0;
    std::uint32_t buttons = 0;    // dwButtonState
    std::uint32_t flags = 0;      // dwEventFlags
};

// What one mouse record changes: the pointer moved by cells, and the buttons (bit 0 left,
// bit 1 right, bit 2 middle) when they changed.
struct MouseChange {
    int dx = 0;
    int dy = 0;
    bool buttons_changed = false;
    std::uint8_t buttons = 0;
};

// Follows the console's pointer so that its absolute cell positions become moves: the
// driver's own pointer is virtual (the program re-centres it), so only moves count. The first
// record only sets where the pointer is. Wheel records change nothing.
class MouseTracker {
public:
    MouseChange take(const MouseRecord& record);
    // The pointer's place is unknown again (after the console was resized, for example).
    void forget() { known_ = false; }

private:
    bool known_ = false;
    int col_ = 0;
    int row_ = 0;
    std::uint8_t buttons_ = 0;
};

}  // namespace host::winkeys
