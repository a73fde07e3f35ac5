// Screen regions, the hardware cursor and the one-line key prompt.
#pragma once

#include <cstdint>
#include <string>

extern std::uint8_t ScreenRows;

// Start-up step: empties the virtual-screen slots and records ScreenRows.
void Init_Screen_Regions();

void Save_Region(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                 std::uint8_t* buffer);
void Restore_Region(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                    const std::uint8_t* buffer);
void Place_Cursor(std::uint8_t col, std::uint8_t row);
void Set_Cursor_Shape(std::uint8_t first, std::uint8_t last);
void Cursor_Block();
void Cursor_Underline();
void Prompt_Key(std::uint8_t col, std::uint8_t row, std::uint8_t fg, std::uint8_t bg,
                const std::string& text, std::uint8_t& key);
