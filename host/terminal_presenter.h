// Turns what the emulated PC shows into terminal output: a frame holds only what changed
// since the last one (cells, colours, cursor position, shape and visibility). Pure: the bytes
// go to the caller, which writes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/terminal_caps.h"
#include "pc/picture.h"

namespace host {

using pc::CursorShape;
using pc::Picture;

class Presenter {
public:
    explicit Presenter(const TerminalCaps& caps);

    // The terminal's contents are unknown (start, resize, resume): the next frame clears the
    // screen and draws everything.
    void invalidate();

    // The terminal's size; the area outside the 80 x 25 picture is kept black. A change
    // redraws everything.
    void set_terminal_size(int cols, int rows);

    // Appends to `out` the bytes that make the terminal show `picture`; nothing when the
    // terminal shows it already.
    void frame(const Picture& picture, std::string& out);

    // From the next frame on the fading colour is drawn through the terminal's palette entry
    // (the terminal answered that it has one), or in its own colour again (before the entry
    // is reset on the way out).
    void use_palette(bool on);

    const TerminalCaps& caps() const { return caps_; }

private:
    using Packed = std::uint64_t;
    static constexpr Packed kUnknown = ~Packed(0);
    static constexpr int kCells = pc::kColumns * pc::kRows;

    bool blank(std::uint8_t ch) const;
    Packed wanted(std::uint8_t ch, std::uint8_t attr) const;
    bool colours_in_place(Packed want) const;
    void put_colours(Packed want, std::string& out, bool for_glyph = false);
    void put_glyph(std::uint8_t ch, std::string& out) const;
    void draw_row(int row, std::string& out);
    bool erases_to_row_end(Packed want) const;
    void put_run(int row, int col, int count, bool to_row_end, std::string& out);
    void clear_all(std::string& out);
    void blacken_outside(std::string& out);
    void put_palette(std::uint32_t rgb, std::string& out);
    void move_to(int row, int col, std::string& out);
    bool gap_rewritable(int row, int from_col, int to_col) const;
    void put_colour_param(bool foreground, std::uint32_t colour, std::string& out) const;
    void put_shape(CursorShape shape, std::string& out) const;

    TerminalCaps caps_;
    bool full_ = true;
    int term_cols_ = pc::kColumns;
    int term_rows_ = pc::kRows;
    // The colour last set in the palette entry that the fading colour is drawn through.
    bool palette_known_ = false;
    std::uint32_t palette_rgb_ = 0;
    std::array<Packed, kCells> shown_{};
    std::array<Packed, kCells> want_{};
    // The cells and terminal colours the last frame was made from.
    std::array<std::uint8_t, pc::kPageBytes> last_cells_{};
    std::array<std::uint32_t, 16> last_colour_{};
    std::array<std::uint32_t, 16> last_background_{};
    // Each text colour in the terminal's form, as a foreground and as a background.
    std::array<std::uint32_t, 16> colour_{};
    std::array<std::uint32_t, 16> background_{};

    // The terminal's cursor (0 when unknown) and current colours.
    int term_row_ = 0;
    int term_col_ = 0;
    bool colours_known_ = false;
    std::uint32_t fg_ = 0;
    std::uint32_t bg_ = 0;
    bool blink_ = false;

    enum class Visibility : std::uint8_t { Unknown, Shown, Hidden };
    Visibility visibility_ = Visibility::Unknown;
    bool shape_known_ = false;
    CursorShape shape_ = CursorShape::Underline;
};

// The terminal palette entry that the fading text colour (colour 1, the logo's) is drawn
// through where the terminal lets its palette be set: entry 4, ANSI blue, which no other
// colour of the standard palette maps to in any colour mode.
constexpr int kFadeColour = 1;
constexpr int kFadeEntry = 4;

// Sent once when the program takes the terminal, and its undoing, sent when it gives it back.
std::string start_sequence(const TerminalCaps& caps);
std::string end_sequence(const TerminalCaps& caps);
// Puts the palette entry of the fading colour back to the terminal's own (OSC 104).
std::string palette_reset();

// Shown in place of the picture while the terminal is smaller than 80 x 25.
std::string size_notice(int cols, int rows);

}  // namespace host
