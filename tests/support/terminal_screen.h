// A small interpreter of the terminal host's own output, used only by tests: it replays the
// bytes of frames onto a grid (80 x 25 or the terminal's size) the way a terminal with
// autowrap off would, and fails loudly on anything the presenter should never send.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal_presenter.h"

struct ScreenCell {
    std::uint8_t ch = ' ';  // the CP437 byte the glyph stands for
    std::uint32_t fg = kDefaultColour;
    std::uint32_t bg = kDefaultColour;
    bool blink = false;
    static constexpr std::uint32_t kDefaultColour = 0xFFFFFFFF;
    // A palette index sent where colours are 24-bit values (38;5;n in a 24-bit terminal).
    static constexpr std::uint32_t kIndexFlag = 0x01000000;
};

class TerminalScreen {
public:
    explicit TerminalScreen(const host::TerminalCaps& caps, int cols = 80, int rows = 25)
        : caps_(caps), cols_(cols), rows_(rows),
          cells_(static_cast<std::size_t>(cols * rows)) {
        palette_.fill(-1);
    }

    // Replays bytes; returns false (and keeps the reason in error()) on a byte or sequence
    // that the presenter must not send.
    bool feed(std::string_view bytes);
    // For the whole program's output: the modes it sets and the queries it sends (which the
    // presenter itself never sends) are passed over.
    void pass_over_modes_and_queries() { lenient_ = true; }

    const ScreenCell& cell(int col, int row) const { return cells_[index(col, row)]; }
    int cursor_col() const { return col_; }
    int cursor_row() const { return row_; }
    bool cursor_visible() const { return visible_; }
    host::CursorShape shape() const { return shape_; }
    int cells_written() const { return written_; }  // glyphs written since the last reset
    void reset_count() { written_ = 0; }
    int bells() const { return bells_; }
    int palette_sets() const { return palette_sets_; }  // OSC 4 sequences replayed
    const std::string& error() const { return error_; }

    // Compares the grid and cursor with what the PC shows; the first difference, or "".
    // Cells outside 80 x 25 must be black blanks. A full block may be shown as a blank in its
    // colour, and a colour as a palette entry set to exactly that colour.
    std::string difference(const host::Picture& picture) const;

private:
    std::size_t index(int col, int row) const {
        return static_cast<std::size_t>((row - 1) * cols_ + (col - 1));
    }
    bool fail(const std::string& why);
    bool csi(std::string_view body, char final_byte);
    bool osc(std::string_view body);
    bool sgr(std::string_view params);
    void put(std::uint8_t ch);
    void erase(int from_col, int count);
    bool colour_is(std::uint32_t got, std::uint32_t rgb, bool background) const;

    host::TerminalCaps caps_;
    int cols_, rows_;
    std::vector<ScreenCell> cells_;
    int col_ = 1, row_ = 1;
    ScreenCell pen_;
    bool visible_ = true;
    host::CursorShape shape_ = host::CursorShape::Block;
    int written_ = 0;
    int bells_ = 0;
    int palette_sets_ = 0;
    // The graphic character just written (REP repeats it); -1 when anything else came since.
    int last_glyph_ = -1;
    std::array<std::int64_t, 256> palette_{};  // set entries as RGB, -1 when the default
    std::string error_;
    bool lenient_ = false;
};
