/*
 * Snapshots the machine's video memory, 16 text colours and cursor into a Picture, reducing the
 * cursor's scan lines to a shape.
 */
#include "pc/picture.h"

#include <algorithm>
#include <iterator>

#include "pc/machine.h"

namespace pc {

void capture_picture(Picture& out) {
    std::copy(std::begin(machine.video), std::end(machine.video), out.cells.begin());
    for (int c = 0; c < 16; ++c) {
        out.rgb[static_cast<std::size_t>(c)] = rgb_of_colour(static_cast<std::uint8_t>(c));
    }
    out.cursor_col = std::clamp(machine.cursor_col, 1, kColumns);
    out.cursor_row = std::clamp(machine.cursor_row, 1, kRows);
    out.cursor = shape_of_cursor(machine.cursor_start, machine.cursor_end, machine.video_mode == 7);
}

CursorShape shape_of_cursor(std::uint8_t start_line, std::uint8_t end_line, bool monochrome) {
    // Bit 5 hides the cursor whatever its lines, so it is tested before the masks below drop it.
    if ((start_line & 0x20) != 0) return CursorShape::Hidden;
    const int first = start_line & 0x1F;
    const int last = end_line & 0x1F;
    if (first > last) return CursorShape::Hidden;
    const int lines = monochrome ? 14 : 8;
    return (last - first + 1) * 2 <= lines ? CursorShape::Underline : CursorShape::Block;
}

}  // namespace pc
