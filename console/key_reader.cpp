// The key and mouse reader: one key code for keys, extended keys and mouse gestures.
#include "console/key_reader.h"

#include "pc/machine.h"
#include "pc/text_console.h"

bool MousePresent = false;
std::int16_t MouseThreshold = 0;
bool KeyClickOn = false;
void (*IdleHook)() = nullptr;
void (*KeyFilterHook)(std::uint8_t& key) = nullptr;

namespace {

constexpr std::uint8_t kMouseVector = 0x33;
// Where Read_Key puts the pointer at each call, and the centre its gestures are measured
// from: Move_Mouse(40, 13) reads back as column 39, row 12.
constexpr std::int16_t kCentreCol = 40;
constexpr std::int16_t kCentreRow = 13;
// A vertical gesture needs the row this far past the centre (a fixed dead zone).
constexpr std::int16_t kRowThreshold = 1;
constexpr unsigned kButtonWaitMs = 200;
constexpr unsigned kClickHz = 50;
constexpr unsigned kClickMs = 5;

std::uint16_t Mouse_Call(pc::Regs& r) {
    pc::int33h(r);
    return r.ax;
}

// The mouse gesture of one poll, if any: a button first, then the position, which wins.
bool Poll_Mouse(std::uint8_t& code) {
    bool made = false;
    std::uint8_t button = 0;
    std::int16_t col = 0;
    std::int16_t row = 0;
    Read_Mouse(button, col, row);
    if (button == 1) {
        code = MouseLeftButton;
        made = true;
        pc::delay_ms(kButtonWaitMs);
        while (Button_Pressed(0)) {
        }
    } else if (button == 2) {
        code = MouseRightButton;
        made = true;
        pc::delay_ms(kButtonWaitMs);
        while (Button_Pressed(1)) {
        }
    }
    if (row - kCentreRow > kRowThreshold) {
        code = MouseDown;
        made = true;
    } else if (kCentreRow - row > kRowThreshold) {
        code = MouseUp;
        made = true;
    } else if (col - kCentreCol > MouseThreshold) {
        code = MouseRight;
        made = true;
    } else if (kCentreCol - col > MouseThreshold) {
        code = MouseLeft;
        made = true;
    }
    return made;
}

// The key code of an extended key's scan code, or false when the reader discards it.
bool Translate_Scan_Code(std::uint8_t scan, std::uint8_t& code) {
    const bool shifted = (scan >= 15 && scan <= 25) || (scan >= 30 && scan <= 38) ||
                         (scan >= 44 && scan <= 50) || (scan >= 59 && scan <= 68) ||
                         (scan >= 71 && scan <= 73) || scan == 75 || scan == 77 ||
                         (scan >= 79 && scan <= 127);
    if (shifted) {
        code = Extended_Key(scan);
        return true;
    }
    if (scan >= 128 && scan <= 140) {
        code = static_cast<std::uint8_t>(scan + 6);
        return true;
    }
    return false;
}

// Reads keys from the keyboard until one yields a code.
std::uint8_t Read_Keyboard() {
    std::uint8_t code = 0;
    bool made = false;
    while (!made) {
        made = true;
        code = pc::read_key();
        Key_Click();
        if (code == 0) made = Translate_Scan_Code(pc::read_key(), code);
    }
    return code;
}

}  // namespace

void Init_Key_Reader() {
    MousePresent = Detect_Mouse();
    MouseThreshold = MousePresent ? 1 : 0;
    Reset_Key_Options();
}

void Reset_Key_Options() {
    KeyClickOn = false;
    IdleHook = nullptr;
    KeyFilterHook = nullptr;
}

std::uint8_t Read_Key() {
    std::uint8_t code = 0;
    bool made = false;
    if (MousePresent) Move_Mouse(kCentreCol, kCentreRow);
    bool stop = false;
    while (!stop) {
        if (IdleHook) IdleHook();
        if (MousePresent && Poll_Mouse(code)) made = true;
        // A pass that finds nothing lets the host sleep inside the key-pressed test until
        // input arrives, so the loop never spins. A mouse code is taken first, so the test
        // is not made then and a key that arrived alongside stays waiting.
        stop = made || pc::key_pressed();
    }
    if (!made) code = Read_Keyboard();
    if (KeyFilterHook) KeyFilterHook(code);
    return code;
}

bool Detect_Mouse() {
    if (pc::interrupt_vector_offset(kMouseVector) == 0) return false;
    pc::Regs r;
    r.ax = 0x0000;
    return Mouse_Call(r) != 0;
}

void Read_Mouse(std::uint8_t& button, std::int16_t& col, std::int16_t& row) {
    pc::Regs r;
    r.ax = 0x0003;
    Mouse_Call(r);
    button = static_cast<std::uint8_t>(r.bx & 0x03);
    col = static_cast<std::int16_t>(static_cast<std::int16_t>(r.cx) / 8);
    row = static_cast<std::int16_t>(static_cast<std::int16_t>(r.dx) / 8);
}

void Move_Mouse(std::int16_t col, std::int16_t row) {
    pc::Regs r;
    r.ax = 0x0004;
    r.cx = static_cast<std::uint16_t>(col * 8 - 1);
    r.dx = static_cast<std::uint16_t>(row * 8 - 1);
    Mouse_Call(r);
}

bool Button_Pressed(std::int16_t button) {
    pc::Regs r;
    r.ax = 0x0005;
    r.bx = static_cast<std::uint16_t>(button);
    Mouse_Call(r);
    return r.bx > 0;
}

void Key_Click() {
    if (!KeyClickOn) return;
    pc::speaker_on(kClickHz);
    pc::delay_ms(kClickMs);
    pc::speaker_off();
}
