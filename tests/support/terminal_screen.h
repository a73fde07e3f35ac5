// A small interpreter of the terminal host's own output, used only by tests: it replays the
// bytes of frames onto an 80 x 25 grid the way a terminal with autowrap off would, and fails
// loudly on anything the presenter should never send.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/terminal_presenter.h"

struct ScreenCell {
    std::uint8_t ch = ' ';  // the CP437 byte the glyph stands for
    std::uint32_t fg = kDefaultColour;
    std::uint32_t bg = kDefaultColour;
    bool blink = false;
    static constexpr std::uint32_t kDefaultColour = 0xFFFFFFFF;
};

class TerminalScreen {
public:
    explicit TerminalScreen(const host::TerminalCaps& caps) : caps_(caps) {}

    // Replays bytes; returns false (and keeps the reason in error()) on a byte or sequence
    // that the presenter must not send.
    bool feed(std::string_view bytes);

    const ScreenCell& cell(int col, int row) const { return cells_[index(col, row)]; }
    int cursor_col() const { return col_; }
    int cursor_row() const { return row_; }
    bool cursor_visible() const { return visible_; }
    host::CursorShape shape() const { return shape_; }
    int cells_written() const { return written_; }  // glyphs written since the last reset
    void reset_count() { written_ = 0; }
    int bells() const { return bells_; }
    const std::string& error() const { return error_; }

    // Compares the grid and cursor with what the PC shows; the first difference, or "".
    std::string difference(const host::Picture& picture) const;

private:
    static std::size_t index(int col, int row) {
        return static_cast<std::size_t>((row - 1) * 80 + (col - 1));
    }
    bool fail(const std::string& why);
    bool csi(std::string_view body, char final_byte);
    bool sgr(std::string_view params);
    void put(std::uint8_t ch);

    host::TerminalCaps caps_;
    std::array<ScreenCell, 2000> cells_{};
    int col_ = 1, row_ = 1;
    ScreenCell pen_;
    bool visible_ = true;
    host::CursorShape shape_ = host::CursorShape::Block;
    int written_ = 0;
    int bells_ = 0;
    std::string error_;
};
