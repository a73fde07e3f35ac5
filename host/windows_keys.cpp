#include "host/windows_keys.h"

#include "host/terminal_fold.h"
#include "pc/keyboard_layout.h"

namespace host::winkeys {

namespace {

// Virtual-key codes.
namespace vk {
constexpr std::uint16_t Back = 0x08, Tab = 0x09, Clear = 0x0C, Return = 0x0D, Menu = 0x12,
                        Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23,
                        Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28,
                        Insert = 0x2D, Delete = 0x2E, Digit0 = 0x30, Digit2 = 0x32,
                        Digit9 = 0x39, A = 0x41, Z = 0x5A, Numpad0 = 0x60, Numpad9 = 0x69,
                        Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E,
                        Divide = 0x6F, F1 = 0x70, F12 = 0x7B, OemPlus = 0xBB, OemMinus = 0xBD;
}  // namespace vk

constexpr std::uint32_t kAlt = kLeftAlt | kRightAlt;
constexpr std::uint32_t kCtrl = kLeftCtrl | kRightCtrl;

// The most entries one record may make: an auto-repeat folded into one record never floods
// the keyboard buffer.
constexpr std::uint16_t kMaxRepeat = 32;

BiosKey key(std::uint8_t ch, std::uint8_t scan) { return BiosKey{ch, scan}; }
BiosKey extended(std::uint8_t scan) { return key(0, scan); }

// The cursor and editing keys: their scan code plain (Shift gives the same), with Ctrl and
// with Alt (0: no code).
struct EditScans {
    std::uint16_t vk;
    std::uint8_t plain, ctrl, alt;
};
constexpr EditScans kEditKeys[] = {
    {vk::Home, 0x47, 0x77, 0x97},  {vk::Up, 0x48, 0x8D, 0x98},    {vk::Prior, 0x49, 0x84, 0x99},
    {vk::Left, 0x4B, 0x73, 0x9B},  {vk::Clear, 0x4C, 0x8F, 0x00}, {vk::Right, 0x4D, 0x74, 0x9D},
    {vk::End, 0x4F, 0x75, 0x9F},   {vk::Down, 0x50, 0x91, 0xA0},  {vk::Next, 0x51, 0x76, 0xA1},
    {vk::Insert, 0x52, 0x92, 0xA2}, {vk::Delete, 0x53, 0x93, 0xA3},
};

const EditScans* edit_key(std::uint16_t code) {
    for (const EditScans& k : kEditKeys)
        if (k.vk == code) return &k;
    return nullptr;
}

// F1..F12: plain, Shift, Ctrl, Alt (Alt wins over Ctrl, Ctrl over Shift, as in the BIOS).
std::uint8_t function_scan(int n, bool shift, bool ctrl, bool alt) {
    if (n <= 10) {
        const auto i = static_cast<std::uint8_t>(n - 1);
        return alt ? 0x68 + i : ctrl ? 0x5E + i : shift ? 0x54 + i : 0x3B + i;
    }
    const auto i = static_cast<std::uint8_t>(n - 11);
    return alt ? 0x8B + i : ctrl ? 0x89 + i : shift ? 0x87 + i : 0x85 + i;
}

// The scan code that goes with a character: the key's own make code where the console gives
// one, else that of the US keyboard's key for it.
std::uint8_t scan_for(std::uint8_t ch, std::uint16_t record_scan) {
    if (record_scan >= 0x01 && record_scan <= 0x58) return static_cast<std::uint8_t>(record_scan);
    return pc::scan_code_of(ch);
}

// A character typed as text (no Alt or Ctrl shortcut): printable ASCII as itself, a Latin
// letter with a diacritic as its plain letter (the terminal host's fold table), anything
// else dropped.
void text_entry(const KeyRecord& k, std::vector<BiosKey>& out, std::uint16_t times) {
    const char16_t c = k.ch;
    if (c >= 0xD800 && c <= 0xDFFF) return;  // half of a character beyond the BMP: no letter
    std::uint8_t ch = 0;
    std::uint8_t scan = 0;
    if (c >= 0x20 && c < 0x7F) {
        ch = static_cast<std::uint8_t>(c);
        scan = scan_for(ch, k.scan);
    } else {
        ch = static_cast<std::uint8_t>(host::fold_to_ascii(c));
        if (ch == 0) return;
        scan = pc::scan_code_of(ch);
    }
    for (std::uint16_t i = 0; i < times; ++i) out.push_back(key(ch, scan));
}

// The entry of a key pressed with Alt, or nothing (0 scan) when the BIOS makes none.
bool alt_entry(const KeyRecord& k, BiosKey& e) {
    const std::uint16_t v = k.vk;
    if (v >= vk::A && v <= vk::Z) {
        e = extended(pc::scan_code_of(static_cast<std::uint8_t>('a' + (v - vk::A))));
        return true;
    }
    if (v >= vk::Digit0 && v <= vk::Digit9) {
        e = extended(v == vk::Digit0 ? 0x81 : static_cast<std::uint8_t>(0x78 + (v - vk::Digit0 - 1)));
        return true;
    }
    switch (v) {
    case vk::OemMinus: e = extended(0x82); return true;
    case vk::OemPlus: e = extended(0x83); return true;
    case vk::Tab: e = extended(0xA5); return true;
    case vk::Return: e = extended((k.state & kEnhanced) != 0 ? 0xA6 : 0x1C); return true;
    case vk::Escape: e = extended(0x01); return true;
    case vk::Back: e = extended(0x0E); return true;
    case vk::Space: e = key(' ', 0x39); return true;
    case vk::Multiply: e = extended(0x37); return true;
    case vk::Subtract: e = extended(0x4A); return true;
    case vk::Add: e = extended(0x4E); return true;
    case vk::Divide: e = extended(0xA4); return true;
    default: break;
    }
    // Other keys of the main block (punctuation): 0 and the key's scan code.
    if (k.ch >= 0x21 && k.ch < 0x7F) {
        const std::uint8_t scan = scan_for(static_cast<std::uint8_t>(k.ch), k.scan);
        if (scan != 0) {
            e = extended(scan);
            return true;
        }
    }
    return false;
}

// The entry of a key pressed with Ctrl (no Alt), or false.
bool ctrl_entry(const KeyRecord& k, BiosKey& e) {
    switch (k.vk) {
    case vk::Tab: e = extended(0x94); return true;
    case vk::Return: e = key(0x0A, 0x1C); return true;
    case vk::Back: e = key(0x7F, 0x0E); return true;
    case vk::Escape: e = key(0x1B, 0x01); return true;
    case vk::Space: e = key(' ', 0x39); return true;
    case vk::Digit2: e = extended(0x03); return true;  // Ctrl-@: NUL, given as 0 and scan 3
    case vk::Multiply: e = extended(0x96); return true;
    case vk::Subtract: e = extended(0x8E); return true;
    case vk::Add: e = extended(0x90); return true;
    case vk::Divide: e = extended(0x95); return true;
    default: break;
    }
    // Ctrl with a letter, or with 6, -, [, \ or ]: the control character and the key's scan.
    if (k.ch >= 0x01 && k.ch <= 0x1F) {
        const auto ch = static_cast<std::uint8_t>(k.ch);
        std::uint8_t scan = 0;
        if (k.vk >= vk::A && k.vk <= vk::Z) {
            scan = pc::scan_code_of(static_cast<std::uint8_t>('a' + (k.vk - vk::A)));
        } else {
            scan = scan_for(ch, k.scan);
        }
        e = key(ch, scan);
        return true;
    }
    // Ctrl and a letter from a console that gives no character with it: the BIOS's control
    // character all the same.
    if (k.ch == 0 && k.vk >= vk::A && k.vk <= vk::Z) {
        const auto letter = static_cast<std::uint8_t>('a' + (k.vk - vk::A));
        e = key(static_cast<std::uint8_t>(letter - 'a' + 1), pc::scan_code_of(letter));
        return true;
    }
    return false;
}

// The entry of a key pressed without Alt or Ctrl (Shift may be held), or false.
bool plain_entry(const KeyRecord& k, bool shift, BiosKey& e) {
    switch (k.vk) {
    case vk::Tab: e = shift ? extended(0x0F) : key(0x09, 0x0F); return true;
    case vk::Return: e = key(0x0D, 0x1C); return true;
    case vk::Escape: e = key(0x1B, 0x01); return true;  // some consoles give no character
    case vk::Back: e = key(0x08, 0x0E); return true;
    default: break;
    }
    return false;
}

}  // namespace

void key_entries(const KeyRecord& k, std::vector<BiosKey>& out) {
    if (!k.down) {
        // Alt released after a character was composed on the keypad.
        if (k.vk == vk::Menu && k.ch != 0) {
            KeyRecord typed = k;
            typed.scan = 0;
            text_entry(typed, out, 1);
        }
        return;
    }
    const std::uint16_t times = k.repeat == 0 ? 1 : k.repeat > kMaxRepeat ? kMaxRepeat : k.repeat;
    auto emit = [&](BiosKey e) {
        for (std::uint16_t i = 0; i < times; ++i) out.push_back(e);
    };

    const bool shift = (k.state & kShift) != 0;
    bool ctrl = (k.state & kCtrl) != 0;
    bool alt = (k.state & kAlt) != 0;
    // AltGr (Ctrl and Alt together) typing a character: that character is text.
    if (ctrl && alt && k.ch >= 0x20 && k.ch != 0x7F) ctrl = alt = false;

    if (k.vk >= vk::F1 && k.vk <= vk::F12) {
        emit(extended(function_scan(k.vk - vk::F1 + 1, shift, ctrl, alt)));
        return;
    }
    if (const EditScans* edit = edit_key(k.vk)) {
        // Without the enhanced flag these are the keypad's keys (NumLock off); with Alt held
        // they compose a character, which comes with the release of Alt.
        if (alt && (k.state & kEnhanced) == 0) return;
        const std::uint8_t scan = alt ? edit->alt : ctrl ? edit->ctrl : edit->plain;
        if (scan != 0) emit(extended(scan));
        return;
    }
    // Keypad digits and point with Alt held compose a character too.
    if (alt && ((k.vk >= vk::Numpad0 && k.vk <= vk::Numpad9) || k.vk == vk::Decimal)) return;

    BiosKey e{};
    if (alt && ctrl) return;  // a Ctrl+Alt shortcut: no PC key code for it
    if (alt) {
        if (alt_entry(k, e)) emit(e);
        return;
    }
    if (ctrl) {
        if (ctrl_entry(k, e)) emit(e);
        return;
    }
    if (plain_entry(k, shift, e)) {
        emit(e);
        return;
    }
    if (k.ch == 0x7F) {
        emit(key(0x7F, 0x0E));
        return;
    }
    if (k.ch >= 0x01 && k.ch < 0x20) {
        // A control character without Ctrl (a console that reports it so): as typed.
        emit(key(static_cast<std::uint8_t>(k.ch), scan_for(static_cast<std::uint8_t>(k.ch), k.scan)));
        return;
    }
    if (k.ch >= 0x20) text_entry(k, out, times);
}

MouseChange MouseTracker::take(const MouseRecord& record) {
    MouseChange change;
    constexpr std::uint32_t kWheeled = 0x0004, kHWheeled = 0x0008;
    if ((record.flags & (kWheeled | kHWheeled)) != 0) return change;

    if (known_) {
        change.dx = record.col - col_;
        change.dy = record.row - row_;
    }
    known_ = true;
    col_ = record.col;
    row_ = record.row;

    // FROM_LEFT_1ST_BUTTON_PRESSED, RIGHTMOST_BUTTON_PRESSED, FROM_LEFT_2ND_BUTTON_PRESSED.
    std::uint8_t buttons = 0;
    if ((record.buttons & 0x0001) != 0) buttons |= 0x01;
    if ((record.buttons & 0x0002) != 0) buttons |= 0x02;
    if ((record.buttons & 0x0004) != 0) buttons |= 0x04;
    if (buttons != buttons_) {
        change.buttons_changed = true;
        buttons_ = buttons;
    }
    change.buttons = buttons_;
    return change;
}

}  // namespace host::winkeys
