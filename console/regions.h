// Screen regions, the hardware cursor and the one-line key prompt.
#pragma once

#include <cstdint>
#include <string>

extern std::uint8_t ScreenRows;

// A screen other than the real one. Only the cursor fields are used by this unit.
struct VirtualScreen {
    std::uint8_t CursorCol;
    std::uint8_t CursorRow;
    std::uint8_t FirstLine;
    std::uint8_t LastLine;
};

constexpr int kVirtualScreens = 10;
// The virtual screens; screen n (1..10) is slot n - 1. Empty unless a caller fills them.
extern VirtualScreen* Screens[kVirtualScreens];
// The selected screen: 0 is the real one, 1..10 a virtual one.
extern std::uint8_t ActiveScreen;
// Set to 11 when Prompt_Key is asked to prompt on a virtual screen.
extern std::uint8_t RegionError;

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
