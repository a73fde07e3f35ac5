// Screen regions, the hardware cursor and the one-line key prompt.
#include "console/regions.h"

#include <string_view>

#include "console/key_reader.h"
#include "console/video.h"
#include "pc/machine.h"
#include "pc/text_console.h"

std::uint8_t ScreenRows = 25;
VirtualScreen* Screens[kVirtualScreens] = {};
std::uint8_t ActiveScreen = 0;
std::uint8_t RegionError = 0;

namespace {

constexpr int kPromptCells = 80;
constexpr std::uint8_t kPromptOnVirtualScreen = 11;

bool On_Real_Screen() { return WriteTarget.segment == ScreenSegment; }

VirtualScreen* Selected_Screen() {
    if (ActiveScreen < 1 || ActiveScreen > kVirtualScreens) return nullptr;
    return Screens[ActiveScreen - 1];
}

// Moves `count` cells from the screen at `offset` into memory. Without snow avoidance the
// cells go as one block; with it each cell is loaded inside its own snow wait.
void Copy_From_Screen(std::int32_t offset, std::uint8_t* dest, int count) {
    for (int i = 0; i < count; ++i, offset += 2, dest += 2) {
        const std::uint16_t cell = Read_Cell(offset);  // stored in memory after the wait
        dest[0] = static_cast<std::uint8_t>(cell & 0xFF);
        dest[1] = static_cast<std::uint8_t>(cell >> 8);
    }
}

void Copy_To_Screen(const std::uint8_t* source, std::int32_t offset, int count) {
    for (int i = 0; i < count; ++i, offset += 2, source += 2) {
        // The cell is loaded from memory before the wait.
        Write_Cell(offset, static_cast<std::uint16_t>(source[0] | (source[1] << 8)));
    }
}

// The width of a region of columns x1..x2 as the byte it is kept in; a right column left of
// x1 - 1 would wrap that byte into a width the caller's buffer was never sized for, so such a
// region is taken as empty.
int Region_Width(int x1, int x2) {
    if (x2 < x1 - 1) return 0;
    return static_cast<std::uint8_t>(x2 - x1 + 1);
}

template <typename Copy>
void For_Each_Region_Row(int x1, int y1, int x2, int y2, Copy copy) {
    const int width = Region_Width(x1, x2);
    if (y1 > y2 || width == 0) return;
    for (int row = y1; row <= y2; ++row) {
        copy(Cell_Address(x1, row), (row - y1) * width * 2, width);
    }
}

void Save_Cells(int x1, int y1, int x2, int y2, std::uint8_t* buffer) {
    For_Each_Region_Row(x1, y1, x2, y2, [buffer](std::int32_t screen, int at, int width) {
        Copy_From_Screen(screen, buffer + at, width);
    });
}

void Restore_Cells(int x1, int y1, int x2, int y2, const std::uint8_t* buffer) {
    For_Each_Region_Row(x1, y1, x2, y2, [buffer](std::int32_t screen, int at, int width) {
        Copy_To_Screen(buffer + at, screen, width);
    });
}

}  // namespace

void Init_Screen_Regions() {
    for (VirtualScreen*& slot : Screens) slot = nullptr;
    ActiveScreen = 0;
    RegionError = 0;
    ScreenRows = static_cast<std::uint8_t>(pc::window_bottom() + 1);
}

void Save_Region(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                 std::uint8_t* buffer) {
    Save_Cells(x1, y1, x2, y2, buffer);
}

void Restore_Region(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                    const std::uint8_t* buffer) {
    Restore_Cells(x1, y1, x2, y2, buffer);
}

void Place_Cursor(std::uint8_t col, std::uint8_t row) {
    if (On_Real_Screen()) {
        pc::goto_xy(col, row);  // ignores a position outside the window
    } else if (VirtualScreen* screen = Selected_Screen()) {
        screen->CursorCol = col;
        screen->CursorRow = row;
    }
}

void Set_Cursor_Shape(std::uint8_t first, std::uint8_t last) {
    if (On_Real_Screen()) {
        pc::Regs r;
        r.ax = 0x0100;
        r.cx = static_cast<std::uint16_t>((first << 8) | last);
        pc::int10h(r);
    } else if (VirtualScreen* screen = Selected_Screen()) {
        screen->FirstLine = first;
        screen->LastLine = last;
    }
}

void Cursor_Block() {
    if (ScreenSegment == pc::kMonoSegment) {
        Set_Cursor_Shape(0, 13);
    } else {
        Set_Cursor_Shape(0, 7);
    }
}

void Cursor_Underline() {
    if (ScreenSegment == pc::kMonoSegment) {
        Set_Cursor_Shape(12, 13);
    } else {
        Set_Cursor_Shape(6, 7);
    }
}

void Prompt_Key(std::uint8_t col, std::uint8_t row, std::uint8_t fg, std::uint8_t bg,
                const std::string& text, std::uint8_t& key) {
    if (ActiveScreen != 0) {
        RegionError = kPromptOnVirtualScreen;
        return;
    }
    const std::string_view copy = std::string_view(text).substr(0, kPromptCells);
    const int n = static_cast<int>(copy.size());
    // Saved and restored with the right column unclipped, so the cells put back are exactly
    // the cells the prompt covered, wherever it stands.
    std::uint8_t saved[kPromptCells * 2];
    Save_Cells(col, row, col + n - 1, row, saved);
    Fast_Write(col, row, fg, bg, text);
    key = Read_Key();
    Restore_Cells(col, row, col + n - 1, row, saved);
}
