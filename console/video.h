// Video adapter detection and direct writes into the text screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct FarPointer {
    std::uint16_t segment;
    std::uint16_t offset;
};

extern std::uint16_t ScreenSegment;
extern FarPointer WriteTarget;
extern bool SnowCheck;

void Detect_Adapter();
std::uint8_t Make_Attr(std::uint8_t fg, std::uint8_t bg);
std::uint16_t Cell_Offset(std::uint8_t col, std::uint8_t row);
void Put_Text(std::uint8_t col, std::uint8_t row, std::uint8_t attr, const std::string& text);
void Fast_Write(std::uint8_t col, std::uint8_t row, std::uint8_t fg, std::uint8_t bg,
                const std::string& text);

// ---- Shared with the region copies ----------------------------------------------------------

// Cell_Offset without the 16-bit cut, so a cell off the page stays off it.
std::int32_t Cell_Address(int col, int row);
// Waits until a cell may be touched without snow: at once in a vertical retrace, else at the
// start of the next horizontal retrace. The caller brackets it with interrupts off and on.
void Snow_Wait();
// One cell of WriteTarget's segment at a byte offset. A cell off the page is dropped on a
// store and reads as 0 on a load.
std::uint16_t Load_Cell(std::int32_t offset);
void Store_Cell(std::int32_t offset, std::uint16_t cell);
// The same, each inside its own snow wait (with interrupts off) when SnowCheck is set.
std::uint16_t Read_Cell(std::int32_t offset);
void Write_Cell(std::int32_t offset, std::uint16_t cell);
// Put_Text for any column and row and a text of any length.
void Put_Cells(int col, int row, std::uint8_t attr, std::string_view text);
