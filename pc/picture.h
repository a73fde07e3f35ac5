// What the PC shows: the text page and its geometry, the colour of each text colour and the
// cursor. A host takes the picture at the moments it presents the screen.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

constexpr int kColumns = 80;
constexpr int kRows = 25;
// A cell is two bytes, the character and then its attribute.
constexpr int kRowBytes = kColumns * 2;         // 160
constexpr int kPageBytes = kRowBytes * kRows;  // 4000
// The page offset of the cell at `col`, `row` (both from 1).
constexpr int cell_offset(int col, int row) { return (row - 1) * kRowBytes + (col - 1) * 2; }

enum class CursorShape : std::uint8_t { Hidden, Underline, Block };

// The text page as it stands in video memory, the colour of each of the 16 text colours as
// 8-bit RGB (through the attribute palette and the DAC), and the cursor.
struct Picture {
    std::array<std::uint8_t, kPageBytes> cells{};
    std::array<std::uint32_t, 16> rgb{};
    int cursor_col = 1;
    int cursor_row = 1;
    CursorShape cursor = CursorShape::Underline;

    bool operator==(const Picture&) const = default;
};

// Takes the picture from the PC.
void capture_picture(Picture& out);

// The cursor shape that a BIOS cursor (first and last scan line) shows as.
CursorShape shape_of_cursor(std::uint8_t start_line, std::uint8_t end_line, bool monochrome);

}  // namespace pc
