#include "host/terminal_presenter.h"

#include <algorithm>
#include <cstring>

#include "pc/cp437.h"

namespace host {

namespace {

constexpr const char* kCsi = "\x1b[";

void put_number(unsigned n, std::string& out) {
    char digits[12];
    int len = 0;
    do {
        digits[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (len > 0) out += digits[--len];
}

// CSI n <final>, with n left out when it is 1 (the default).
void put_count(unsigned n, char final_byte, std::string& out) {
    out += kCsi;
    if (n != 1) put_number(n, out);
    out += final_byte;
}

void put_position(int row, int col, std::string& out) {
    out += kCsi;
    if (row != 1 || col != 1) put_number(static_cast<unsigned>(row), out);
    if (col != 1) {
        out += ';';
        put_number(static_cast<unsigned>(col), out);
    }
    out += 'H';
}

}  // namespace

Presenter::Presenter(const TerminalCaps& caps) : caps_(caps) { invalidate(); }

void Presenter::invalidate() {
    full_ = true;
    palette_known_ = false;
    shown_.fill(kUnknown);
    term_row_ = term_col_ = 0;
    colours_known_ = false;
    visibility_ = Visibility::Unknown;
    shape_known_ = false;
}

// Cells whose glyph shows no foreground: only their background needs to be right.
bool Presenter::blank(std::uint8_t ch) const {
    return ch == 0x20 || ch == 0x00 || (caps_.utf8 && ch == 0xFF);
}

namespace {
// A cell as the terminal shows it: glyph, blink and two colours of 25 bits each (a colour
// with kPaletteFlag set is a terminal palette entry).
constexpr std::uint32_t kPaletteFlag = 1u << 24;
constexpr std::uint32_t kColourMask = (1u << 25) - 1;
std::uint8_t ch_of(std::uint64_t p) { return static_cast<std::uint8_t>(p & 0xFF); }
bool blink_of(std::uint64_t p) { return ((p >> 8) & 1) != 0; }
std::uint32_t fg_of(std::uint64_t p) { return static_cast<std::uint32_t>((p >> 9) & kColourMask); }
std::uint32_t bg_of(std::uint64_t p) { return static_cast<std::uint32_t>((p >> 34) & kColourMask); }
std::uint64_t pack(std::uint8_t ch, std::uint32_t fg, std::uint32_t bg, bool blink) {
    return ch | (std::uint64_t(blink) << 8) | (std::uint64_t(fg & kColourMask) << 9) |
           (std::uint64_t(bg & kColourMask) << 34);
}
unsigned digits(unsigned n) {
    unsigned d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}
}  // namespace

bool Presenter::colours_in_place(Packed want) const {
    if (!colours_known_ || bg_ != bg_of(want)) return false;
    return blank(ch_of(want)) || (fg_ == fg_of(want) && blink_ == blink_of(want));
}

void Presenter::put_colour_param(bool foreground, std::uint32_t colour, std::string& out) const {
    if ((colour & kPaletteFlag) != 0) {
        // A palette entry: one of the 16 ANSI colours in their own short form.
        const unsigned entry = colour & 0xFF;
        if (entry < 16) {
            put_number((foreground ? 30u : 40u) + (entry < 8 ? entry : entry - 8 + 60), out);
        } else {
            out += foreground ? "38;5;" : "48;5;";
            put_number(entry, out);
        }
        return;
    }
    switch (caps_.colour) {
    case ColourMode::TrueColour:
        out += foreground ? "38;2;" : "48;2;";
        put_number((colour >> 16) & 0xFF, out);
        out += ';';
        put_number((colour >> 8) & 0xFF, out);
        out += ';';
        put_number(colour & 0xFF, out);
        break;
    case ColourMode::Indexed256:
        out += foreground ? "38;5;" : "48;5;";
        put_number(colour, out);
        break;
    case ColourMode::Ansi16:
        if (colour < 8) {
            put_number((foreground ? 30 : 40) + colour, out);
        } else {
            put_number((foreground ? 90 : 100) + colour - 8, out);
        }
        break;
    }
}

void Presenter::put_colours(Packed want, std::string& out, bool for_glyph) {
    const bool glyph = for_glyph || !blank(ch_of(want));
    out += kCsi;
    bool first = true;
    auto separate = [&] {
        if (!first) out += ';';
        first = false;
    };
    if (!colours_known_) {
        // From an unknown state: reset every other attribute, then set all three.
        out += '0';
        first = false;
        separate();
        put_colour_param(true, fg_of(want), out);
        separate();
        put_colour_param(false, bg_of(want), out);
        if (blink_of(want)) {
            separate();
            out += '5';
        }
        fg_ = fg_of(want);
        bg_ = bg_of(want);
        blink_ = blink_of(want);
        colours_known_ = true;
        out += 'm';
        return;
    }
    if (glyph && blink_ != blink_of(want)) {
        separate();
        out += blink_of(want) ? "5" : "25";
        blink_ = blink_of(want);
    }
    if (glyph && fg_ != fg_of(want)) {
        separate();
        put_colour_param(true, fg_of(want), out);
        fg_ = fg_of(want);
    }
    if (bg_ != bg_of(want)) {
        separate();
        put_colour_param(false, bg_of(want), out);
        bg_ = bg_of(want);
    }
    out += 'm';
}

void Presenter::put_glyph(std::uint8_t ch, std::string& out) const {
    if (caps_.utf8) {
        out += pc::cp437::utf8_of(ch);
    } else {
        out += static_cast<char>(pc::cp437::plain_byte(ch));
    }
}

// The cells from_col..to_col-1 of a row can be written again, unchanged, in the current
// colours: cheaper than a cursor move over a short gap.
bool Presenter::gap_rewritable(int row, int from_col, int to_col) const {
    for (int col = from_col; col < to_col; ++col) {
        const int index = (row - 1) * pc::kColumns + (col - 1);
        const Packed want = want_[static_cast<std::size_t>(index)];
        if (shown_[static_cast<std::size_t>(index)] != want || !colours_in_place(want)) {
            return false;
        }
    }
    return true;
}

void Presenter::move_to(int row, int col, std::string& out) {
    if (term_row_ == row && term_col_ == col) return;
    std::string best;
    put_position(row, col, best);
    if (term_row_ != 0 && term_col_ != 0) {
        std::string vertical;
        if (row > term_row_) put_count(static_cast<unsigned>(row - term_row_), 'B', vertical);
        if (row < term_row_) put_count(static_cast<unsigned>(term_row_ - row), 'A', vertical);
        auto consider = [&](const std::string& horizontal) {
            if (vertical.size() + horizontal.size() < best.size()) best = vertical + horizontal;
        };
        const int dc = col - term_col_;
        if (dc == 0) consider("");
        if (col == 1) consider("\r");
        if (dc < 0) {
            if (-dc <= 4) consider(std::string(static_cast<std::size_t>(-dc), '\b'));
            std::string back;
            put_count(static_cast<unsigned>(-dc), 'D', back);
            consider(back);
        }
        if (dc > 0) {
            std::string forward;
            put_count(static_cast<unsigned>(dc), 'C', forward);
            consider(forward);
            if (row == term_row_ && dc <= 4 && gap_rewritable(row, term_col_, col)) {
                std::string gap;
                for (int c = term_col_; c < col; ++c) {
                    put_glyph(ch_of(want_[static_cast<std::size_t>((row - 1) * pc::kColumns + c - 1)]),
                              gap);
                }
                consider(gap);
            }
        }
        if (col > 1) {
            std::string from_left = "\r";
            put_count(static_cast<unsigned>(col - 1), 'C', from_left);
            consider(from_left);
        }
    }
    out += best;
    term_row_ = row;
    term_col_ = col;
}

// What a cell of the PC's page looks like on the terminal. Blanks keep only their
// background (and NUL is a space); a full block that does not blink is a blank in its
// foreground colour: the same picture, one byte instead of three, and no seams between
// rows of blocks where the terminal's font does not fill the cell.
Presenter::Packed Presenter::wanted(std::uint8_t ch, std::uint8_t attr) const {
    const std::uint32_t fg = colour_[attr & 15];
    const std::uint32_t bg = background_[(attr >> 4) & 7];
    const bool blinking = (attr & 0x80) != 0;
    if (ch == 0xDB && !blinking && (fg == background_[attr & 15])) {
        return pack(' ', 0, fg, false);
    }
    if (blank(ch)) return pack(ch == 0 ? ' ' : ch, 0, bg, false);
    return pack(ch, fg, bg, blinking);
}

// Draws the cells of a row that the terminal does not show yet, a run of equal cells at a
// time.
void Presenter::draw_row(int row, std::string& out) {
    const int begin = (row - 1) * pc::kColumns;
    int col = 1;
    while (col <= pc::kColumns) {
        const std::size_t i = static_cast<std::size_t>(begin + col - 1);
        if (shown_[i] == want_[i]) {
            ++col;
            continue;
        }
        int end = col + 1;
        while (end <= pc::kColumns && want_[static_cast<std::size_t>(begin + end - 1)] == want_[i]) ++end;
        int last = end - 1;
        if (end > pc::kColumns && erases_to_row_end(want_[i])) {
            // One erase to the end of the row covers the cells already right too.
            put_run(row, col, last - col + 1, true, out);
            break;
        }
        while (last > col && shown_[static_cast<std::size_t>(begin + last - 1)] ==
                                 want_[static_cast<std::size_t>(begin + last - 1)]) {
            --last;
        }
        put_run(row, col, last - col + 1, last == pc::kColumns, out);
        col = last + 1;
    }
}

// Whether a run of this cell up to the end of a row is one erase to the end of the line:
// a blank, with the erase in the current background, and nothing but black right of the
// picture (the erase clears that area too).
bool Presenter::erases_to_row_end(Packed want) const {
    return ch_of(want) == ' ' && caps_.bce &&
           (term_cols_ <= pc::kColumns || bg_of(want) == terminal_colour(caps_.colour, 0));
}

// Draws `count` equal cells from `col` on: erased where the terminal fills erased cells
// with the current background, repeated where it repeats, else written out.
void Presenter::put_run(int row, int col, int count, bool to_row_end, std::string& out) {
    const std::size_t first = static_cast<std::size_t>((row - 1) * pc::kColumns + col - 1);
    const Packed want = want_[first];
    move_to(row, col, out);
    if (!colours_in_place(want)) put_colours(want, out);
    const std::uint8_t ch = ch_of(want);
    const bool erasable = ch == ' ' && caps_.bce;
    if (to_row_end && erases_to_row_end(want)) {
        out += "\x1b[K";
    } else {
        std::string glyph;
        put_glyph(ch, glyph);
        const std::size_t n = static_cast<std::size_t>(count);
        const std::size_t written = n * glyph.size();
        const std::size_t repeated = count > 1 ? glyph.size() + 3 + digits(static_cast<unsigned>(count - 1)) : written;
        // An erase leaves the cursor where it was: count a move on after it.
        const std::size_t erased = 3 + digits(static_cast<unsigned>(count)) + (to_row_end ? 0 : 4);
        if (erasable && caps_.ech && erased < written && (!caps_.rep || erased < repeated)) {
            out += kCsi;
            put_number(static_cast<unsigned>(count), out);
            out += 'X';
        } else {
            if (caps_.rep && repeated < written) {
                out += glyph;
                out += kCsi;
                if (count - 1 != 1) put_number(static_cast<unsigned>(count - 1), out);
                out += 'b';
            } else {
                for (int k = 0; k < count; ++k) out += glyph;
            }
            const int next = col + count;
            if (next > pc::kColumns) {
                // Terminals differ on where the cursor stands after the last column.
                term_row_ = term_col_ = 0;
            } else {
                term_col_ = next;
            }
        }
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) shown_[first + k] = want;
}

// Clears the whole terminal. Where erasing takes the current background the screen is
// cleared to black at once, the area outside the picture included.
void Presenter::clear_all(std::string& out) {
    out += "\x1b[?25l";
    visibility_ = Visibility::Hidden;
    colours_known_ = false;
    term_row_ = term_col_ = 0;
    if (caps_.bce) {
        const std::uint32_t black = terminal_colour(caps_.colour, 0);
        out += "\x1b[0;";
        put_colour_param(false, black, out);
        out += "m\x1b[2J";
        shown_.fill(pack(' ', 0, black, false));
        // The background is known from here on; the foreground is the terminal's default,
        // which no cell has.
        colours_known_ = true;
        bg_ = black;
        fg_ = kColourMask;
        blink_ = false;
    } else {
        out += "\x1b[0m\x1b[2J";
        shown_.fill(kUnknown);
    }
}

// Without erasing in colour, the area right of and below the picture is written with
// black blanks.
void Presenter::blacken_outside(std::string& out) {
    if (caps_.bce || (term_cols_ <= pc::kColumns && term_rows_ <= pc::kRows)) return;
    const std::uint32_t black = terminal_colour(caps_.colour, 0);
    const Packed blank_black = pack(' ', 0, black, false);
    for (int row = 1; row <= term_rows_; ++row) {
        const int from = row <= pc::kRows ? pc::kColumns + 1 : 1;
        const int count = term_cols_ - from + 1;
        if (count <= 0) continue;
        out += kCsi;
        put_number(static_cast<unsigned>(row), out);
        out += ';';
        put_number(static_cast<unsigned>(from), out);
        out += 'H';
        if (!colours_in_place(blank_black)) put_colours(blank_black, out);
        if (caps_.rep && count > 1) {
            out += ' ';
            put_count(static_cast<unsigned>(count - 1), 'b', out);
        } else {
            out.append(static_cast<std::size_t>(count), ' ');
        }
    }
    term_row_ = term_col_ = 0;
}

// Sets the palette entry of the fading colour (OSC 4).
void Presenter::put_palette(std::uint32_t rgb, std::string& out) {
    static const char kHex[] = "0123456789abcdef";
    out += "\x1b]4;";
    put_number(kFadeEntry, out);
    out += ";rgb:";
    for (int shift = 16; shift >= 0; shift -= 8) {
        out += kHex[(rgb >> (shift + 4)) & 15];
        out += kHex[(rgb >> shift) & 15];
        if (shift != 0) out += '/';
    }
    out += "\x1b\\";
    palette_rgb_ = rgb;
    palette_known_ = true;
}

void Presenter::set_terminal_size(int cols, int rows) {
    if (cols == term_cols_ && rows == term_rows_) return;
    term_cols_ = cols;
    term_rows_ = rows;
    invalidate();
}

void Presenter::use_palette(bool on) { caps_.palette = on; }

void Presenter::put_shape(CursorShape shape, std::string& out) const {
    const bool block = shape == CursorShape::Block;
    switch (caps_.cursor) {
    case CursorStyle::Decscusr: out += block ? "\x1b[1 q" : "\x1b[3 q"; break;
    case CursorStyle::LinuxConsole: out += block ? "\x1b[?6c" : "\x1b[?2c"; break;
    case CursorStyle::None: break;
    }
}

void Presenter::frame(const Picture& picture, std::string& out) {
    std::array<std::uint32_t, 16>& colour = colour_;
    const int taken = caps_.palette ? kFadeEntry : -1;
    for (std::size_t c = 0; c < 16; ++c) {
        colour[c] = terminal_colour(caps_.colour, picture.rgb[c], taken);
        background_[c] = terminal_colour(caps_.colour, picture.rgb[c], taken, !caps_.bright_background);
    }
    if (caps_.palette) {
        // The fading colour is shown through its palette entry: a change of its level is
        // one palette sequence, not a redraw of every cell that shows it.
        colour[kFadeColour] = kPaletteFlag | kFadeEntry;
        background_[kFadeColour] = kPaletteFlag | kFadeEntry;
        const std::uint32_t rgb = picture.rgb[kFadeColour] & 0xFFFFFF;
        if (!palette_known_ || palette_rgb_ != rgb) put_palette(rgb, out);
    }
    // After a frame the terminal shows every cell as wanted, so a row whose bytes and colours
    // are those of the last frame has nothing to send: typing a key looks at one row only.
    const bool every_row = full_ || colour != last_colour_ || background_ != last_background_;
    const bool full = full_;
    if (full_) {
        // Hidden while everything is drawn; shown again below where the PC has it.
        clear_all(out);
        full_ = false;
    }
    // The cursor's row comes last, so that the colours of its last run are often those of
    // the cell under the cursor already.
    const int last_row = picture.cursor_row - 1;
    for (int n = 0; n < pc::kRows; ++n) {
        const int row = n < last_row ? n : n + 1 < pc::kRows ? n + 1 : last_row;
        const std::size_t first = static_cast<std::size_t>(row) * pc::kRowBytes;
        if (!every_row &&
            std::memcmp(&picture.cells[first], &last_cells_[first], pc::kRowBytes) == 0) {
            continue;
        }
        const int begin = row * pc::kColumns;
        for (int i = begin; i < begin + pc::kColumns; ++i) {
            want_[static_cast<std::size_t>(i)] =
                wanted(picture.cells[static_cast<std::size_t>(2 * i)],
                       picture.cells[static_cast<std::size_t>(2 * i + 1)]);
        }
        draw_row(row + 1, out);
    }
    if (full) blacken_outside(out);
    last_cells_ = picture.cells;
    last_colour_ = colour;
    last_background_ = background_;
    move_to(picture.cursor_row, picture.cursor_col, out);
    if (picture.cursor == CursorShape::Hidden) {
        if (visibility_ != Visibility::Hidden) out += "\x1b[?25l";
        visibility_ = Visibility::Hidden;
        return;
    }
    // Typing writes at the cursor in the colours of the cell there: have them set already,
    // so that a typed character costs only its glyph.
    const std::size_t cursor_cell =
        static_cast<std::size_t>((picture.cursor_row - 1) * pc::kColumns + picture.cursor_col - 1);
    const std::uint8_t attr = picture.cells[2 * cursor_cell + 1];
    const Packed at_cursor = pack(picture.cells[2 * cursor_cell], colour[attr & 15],
                                  background_[(attr >> 4) & 7], (attr & 0x80) != 0);
    if (!colours_known_ || fg_ != fg_of(at_cursor) || bg_ != bg_of(at_cursor) ||
        blink_ != blink_of(at_cursor)) {
        put_colours(at_cursor, out, true);
    }
    if (!shape_known_ || shape_ != picture.cursor) {
        put_shape(picture.cursor, out);
        shape_ = picture.cursor;
        shape_known_ = true;
    }
    if (visibility_ != Visibility::Shown) out += "\x1b[?25h";
    visibility_ = Visibility::Shown;
}

std::string start_sequence(const TerminalCaps& caps) {
    std::string s;
    if (caps.meta_sends_escape) s += "\x1b[?1036s\x1b[?1036h";
    s += "\x1b[?7l";
    if (caps.mouse) s += "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
    return s;
}

std::string palette_reset() { return "\x1b]104;" + std::to_string(kFadeEntry) + "\x1b\\"; }

std::string end_sequence(const TerminalCaps& caps) {
    std::string s;
    if (caps.mouse) s += "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
    s += "\x1b[0m";
    switch (caps.cursor) {
    case CursorStyle::Decscusr: s += "\x1b[0 q"; break;
    case CursorStyle::LinuxConsole: s += "\x1b[?0c"; break;
    case CursorStyle::None: break;
    }
    s += "\x1b[?25h\x1b[?7h";
    if (caps.meta_sends_escape) s += "\x1b[?1036r";
    // Prepared before the terminal is asked whether its palette can be set, so the reset
    // goes out on every way out wherever the palette may have been used.
    if (caps.palette || caps.palette_query) s += palette_reset();
    return s;
}

std::string size_notice(int cols, int rows) {
    std::string s = "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
    s += "Terminal too small: needs 80x25 (now ";
    put_number(static_cast<unsigned>(std::max(cols, 0)), s);
    s += 'x';
    put_number(static_cast<unsigned>(std::max(rows, 0)), s);
    s += ").";
    return s;
}

}  // namespace host
