// The runtime's text console on the emulated PC: cursor (1-based, full-screen window),
// text colours, writing at the cursor, the two-byte key read, the key-pressed test,
// the Ctrl-Break check and text modes.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

// Start-up: the text colours come from the cell under the cursor.
void console_start();

void goto_xy(int col, int row);
int where_x();
int where_y();
// The bottom row of the console's window, counted from 0 (24 on the 80 x 25 screen).
int window_bottom();

void text_color(std::uint8_t fg);
void text_background(std::uint8_t bg);

// Writes at the cursor in the current text colours; the cursor moves on, wrapping at
// column 80 and scrolling the screen at the bottom. CR, LF, BS and BEL act as controls.
void write_char(std::uint8_t ch);
void write_text(std::string_view text);

// Waits for a key and returns its character byte; an extended key gives 0, and its scan
// code comes with the next call.
std::uint8_t read_key();
// True when a key is waiting. With none waiting the host sleeps until input arrives (a key,
// a mouse change), so a loop of this test never burns the processor; false when the input
// was no key.
bool key_pressed();

void set_check_break(bool on);

// Selects a text mode: clears the screen, reloads the palette, restores the start colours.
void text_mode(std::uint8_t mode);

// "a".."z" to upper case; every other byte unchanged.
std::uint8_t upcase(std::uint8_t ch);

}  // namespace pc
