#include "pc/text_console.h"

#include <cstring>

#include "pc/machine.h"

namespace pc {

namespace {

void scroll_up() {
    std::memmove(machine.video, machine.video + kRowBytes, (kRows - 1) * kRowBytes);
    for (int i = (kRows - 1) * kRowBytes; i < kPageBytes; i += 2) {
        machine.video[i] = ' ';
        machine.video[i + 1] = machine.text_attr;
    }
}

void new_line() {
    if (machine.cursor_row < kRows) {
        ++machine.cursor_row;
    } else {
        scroll_up();
    }
}

// Ctrl-Break seen by the console: ends the program while the check is on, else reads as 3.
bool take_break() {
    if (!machine.break_pending) return false;
    machine.break_pending = false;
    if (machine.break_check) end_program(255);
    return true;
}

}  // namespace

void console_start() {
    machine.start_attr = cell_attr(machine.cursor_col, machine.cursor_row) & 0x7F;
    machine.text_attr = machine.start_attr;
    machine.break_check = true;
}

void goto_xy(int col, int row) {
    if (col < 1 || col > kColumns || row < 1 || row > kRows) return;
    machine.cursor_col = col;
    machine.cursor_row = row;
}

int where_x() { return machine.cursor_col; }

int where_y() { return machine.cursor_row; }

int window_bottom() { return kRows - 1; }

void text_color(std::uint8_t fg) {
    machine.text_attr = static_cast<std::uint8_t>((machine.text_attr & 0x70) | (fg & 0x8F));
}

void text_background(std::uint8_t bg) {
    machine.text_attr = static_cast<std::uint8_t>((machine.text_attr & 0x8F) | ((bg & 7) << 4));
}

void write_char(std::uint8_t ch) {
    switch (ch) {
    case 7:
        speaker_on(800);
        delay_ms(50);
        speaker_off();
        return;
    case 8:
        if (machine.cursor_col > 1) --machine.cursor_col;
        return;
    case 10:
        new_line();
        return;
    case 13:
        machine.cursor_col = 1;
        return;
    default:
        break;
    }
    const int offset = ((machine.cursor_row - 1) * kColumns + (machine.cursor_col - 1)) * 2;
    machine.video[offset] = ch;
    machine.video[offset + 1] = machine.text_attr;
    if (++machine.cursor_col > kColumns) {
        machine.cursor_col = 1;
        new_line();
    }
}

void write_text(std::string_view text) {
    for (char c : text) write_char(static_cast<std::uint8_t>(c));
}

std::uint8_t read_key() {
    if (machine.pending_scan >= 0) {
        const auto scan = static_cast<std::uint8_t>(machine.pending_scan);
        machine.pending_scan = -1;
        return scan;
    }
    for (;;) {
        if (take_break()) return 3;
        if (!machine.keyboard.empty()) {
            const KeyEntry key = machine.keyboard.front();
            machine.keyboard.pop_front();
            if (key.ch == 0) machine.pending_scan = key.scan;
            return key.ch;
        }
        current_host().wait(kForever, true);
    }
}

bool key_pressed() {
    if (machine.pending_scan >= 0 || !machine.keyboard.empty() || machine.break_pending) {
        return true;
    }
    // Nothing in the PC changes without input while a program polls for a key (its clock
    // only matters to delays and the status port, which have their own waits): the host
    // sleeps until input arrives, a mouse change included, with no periodic wake-up. A held
    // mouse change let through is input that has arrived: no sleep; one that is held waits
    // only until it is due to pass unread.
    if (mouse_settle()) return false;
    current_host().wait(mouse_hold_ends(), true);
    return machine.pending_scan >= 0 || !machine.keyboard.empty() || machine.break_pending;
}

void set_check_break(bool on) { machine.break_check = on; }

void text_mode(std::uint8_t mode) {
    Regs r;
    r.ax = mode;
    int10h(r);
}

std::uint8_t upcase(std::uint8_t ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<std::uint8_t>(ch - 'a' + 'A') : ch;
}

}  // namespace pc
