/*
 * Replays terminal output onto a grid of cells and checks that grid against the expected picture.
 * feed splits the bytes into glyphs, control bytes and escape sequences and passes them to put,
 * csi and osc; csi hands colours on to sgr, which changes the pen that put and erase draw with.
 * The first thing refused is kept in error_ and stops the replay. Each call to feed needs whole
 * sequences and whole UTF-8 characters, because nothing unfinished is carried over to the next
 * call. difference is meant for after the frames have been fed.
 */
#include "support/terminal_screen.h"

#include <vector>

#include "host/terminal_colour.h"
#include "pc/cp437.h"

namespace {

// An empty parameter counts as 0 and the result has at least one element, so callers may read [0]
// unchecked: "" gives {0} and "1;;7" gives {1, 0, 7}.
std::vector<int> numbers(std::string_view params) {
    std::vector<int> out;
    int v = 0;
    bool any = false;
    for (char c : params) {
        if (c == ';') {
            out.push_back(any ? v : 0);
            v = 0;
            any = false;
        } else {
            v = v * 10 + (c - '0');
            any = true;
        }
    }
    out.push_back(any ? v : 0);
    return out;
}

// Returns -1 at the first character that is not a hex digit; "1f" gives 1 * 16 + 15 = 31.
int hex_value(std::string_view h) {
    int v = 0;
    for (char c : h) {
        v *= 16;
        if (c >= '0' && c <= '9') v += c - '0';
        else if (c >= 'a' && c <= 'f') v += c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v += c - 'A' + 10;
        else return -1;
    }
    return v;
}

}  // namespace

// Keeps the first reason only, and returns false so that callers can write `return fail(...)`.
bool TerminalScreen::fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
}

void TerminalScreen::put(std::uint8_t ch) {
    // The cell takes the colours and blink of the pen. Repeats by REP come through here as well,
    // so each counts in written_.
    ScreenCell c = pen_;
    c.ch = ch;
    cells_[index(col_, row_)] = c;
    ++written_;
    last_glyph_ = ch;
    if (col_ < cols_) ++col_;  // autowrap off: the last column is written over
}

// Erased cells are blanks in the current background where the terminal has bce, else in
// the default colours.
void TerminalScreen::erase(int from_col, int count) {
    // Stops at the right edge. Neither the cursor nor written_ changes, as an erase is not a
    // glyph.
    for (int k = 0; k < count && from_col + k <= cols_; ++k) {
        ScreenCell c;
        if (caps_.bce) c.bg = pen_.bg;
        cells_[index(from_col + k, row_)] = c;
    }
}

bool TerminalScreen::sgr(std::string_view params) {
    const std::vector<int> p = numbers(params);
    // Parameters take effect from left to right, and those before a refused one stay applied. With
    // "0;38;2;255;0;0" the pen is reset first, then the 38 at i = 1 takes the four values after
    // it, sets the foreground to 0xFF0000 and moves i to the last of them.
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int v = p[i];
        if (v == 0) {
            pen_ = ScreenCell();
        } else if (v == 5) {
            pen_.blink = true;
        } else if (v == 25) {
            pen_.blink = false;
        } else if (v == 38 || v == 48) {
            std::uint32_t& target = v == 38 ? pen_.fg : pen_.bg;
            if (i + 1 < p.size() && p[i + 1] == 2 && i + 4 < p.size()) {
                if (caps_.colour != host::ColourMode::TrueColour) return fail("24-bit colour sent");
                target = static_cast<std::uint32_t>((p[i + 2] << 16) | (p[i + 3] << 8) | p[i + 4]);
                i += 4;
            } else if (i + 1 < p.size() && p[i + 1] == 5 && i + 2 < p.size()) {
                if (caps_.colour == host::ColourMode::Ansi16) return fail("256-colour sent");
                if (caps_.colour == host::ColourMode::TrueColour) {
                    // Only a palette entry the program has set itself is used in 24-bit.
                    if (palette_[static_cast<std::size_t>(p[i + 2] & 255)] < 0) {
                        return fail("palette entry used before it was set");
                    }
                    // The flag keeps an index apart from a 24-bit value: entry 20 is stored as
                    // 0x01000014, while 0x000014 would be a dark blue.
                    target = ScreenCell::kIndexFlag | static_cast<std::uint32_t>(p[i + 2]);
                } else {
                    target = static_cast<std::uint32_t>(p[i + 2]);
                }
                i += 2;
            } else {
                return fail("bad extended colour");
            }
        } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97) || (v >= 40 && v <= 47) ||
                   (v >= 100 && v <= 107)) {
            const bool foreground = v < 40 || (v >= 90 && v <= 97);
            // Maps the four ranges to entries 0-15: 31 gives 1, 42 gives 2, 94 gives 12 and 103
            // gives 11. The highest range must be tested first, since each test has only a lower
            // bound.
            int entry = v >= 100 ? v - 100 + 8 : v >= 90 ? v - 90 + 8 : v >= 40 ? v - 40 : v - 30;
            // Without bright backgrounds (the Linux console) 100-107 show as 40-47.
            if (!foreground && entry >= 8 && !caps_.bright_background) entry -= 8;
            // With 16 or 256 colours a plain number already means an index, so only the 24-bit
            // case needs the flag.
            std::uint32_t value = static_cast<std::uint32_t>(entry);
            if (caps_.colour != host::ColourMode::Ansi16) {
                // Elsewhere only for a palette entry the program has set itself.
                if (palette_[static_cast<std::size_t>(entry)] < 0) return fail("16-colour sent");
                if (caps_.colour == host::ColourMode::TrueColour) value |= ScreenCell::kIndexFlag;
            }
            (foreground ? pen_.fg : pen_.bg) = value;
        } else {
            return fail("unknown SGR " + std::to_string(v));
        }
    }
    return true;
}

bool TerminalScreen::csi(std::string_view body, char final_byte) {
    const bool priv = !body.empty() && body[0] == '?';
    // REP is valid only directly after a glyph, so the glyph is saved for case 'b' and then
    // forgotten, which makes any other sequence break the link. put sets it again while repeating.
    const int glyph = last_glyph_;
    last_glyph_ = -1;
    // The start-up questions (kitty keyboard flags, status, cursor position, DA1) and the
    // kitty level push and pop change nothing on the screen.
    if (final_byte == 'u' && (body == "?" || body == ">1" || body == "<")) return true;
    if (final_byte == 'c' && body.empty()) return true;
    if (final_byte == 'n' && (body == "5" || body == "6")) return true;
    // These lenient exits come before the strict checks below; a private 'h' or 'l' still goes on,
    // so that showing and hiding the cursor is followed in both cases.
    if (lenient_ && !body.empty() && (body[0] == '>' || body[0] == '<' || body[0] == '=')) return true;
    if (priv && lenient_ && final_byte != 'h' && final_byte != 'l') return true;  // queries
    if (lenient_ && (final_byte == 'c' || final_byte == 'n') && !priv) return true;
    if (priv) {
        const std::vector<int> p = numbers(body.substr(1));
        if (final_byte == 'h' || final_byte == 'l') {
            for (int v : p) {
                // Only mode 25 has an effect here. The other listed modes are accepted without
                // one, and a mode not listed is refused unless lenient_ is set.
                if (v == 25) visible_ = final_byte == 'h';
                else if (v != 1 && v != 7 && v != 1000 && v != 1002 && v != 1003 && v != 1006 && v != 1036 &&
                         v != 2004 && !lenient_)
                    return fail("unknown mode " + std::to_string(v));
            }
            return true;
        }
        if (final_byte == 'c') {
            if (caps_.cursor != host::CursorStyle::LinuxConsole) return fail("Linux cursor sent");
            // "?6c" gives a block and "?2c" an underline; other values leave the shape as it was.
            if (p[0] == 6) shape_ = host::CursorShape::Block;
            else if (p[0] == 2) shape_ = host::CursorShape::Underline;
            return true;
        }
        // Saving and restoring mode 1036 changes nothing on the grid.
        if ((final_byte == 's' || final_byte == 'r') && p.size() == 1 && p[0] == 1036) return true;
        return fail("unknown private sequence");
    }
    // The blank before 'q' is part of the sequence; feed collects it into the body, so it is cut
    // off before the number is read.
    if (!body.empty() && body.back() == ' ' && final_byte == 'q') {
        if (caps_.cursor != host::CursorStyle::Decscusr) return fail("DECSCUSR sent");
        const int v = numbers(body.substr(0, body.size() - 1))[0];
        if (v == 1) shape_ = host::CursorShape::Block;
        else if (v == 3) shape_ = host::CursorShape::Underline;
        return true;
    }
    const std::vector<int> p = numbers(body);
    // For movements and counts, a missing or zero parameter means 1. The erases 'K' and 'J' look
    // at p[0] itself, as 0 has its own meaning there.
    const int n = p[0] == 0 ? 1 : p[0];
    switch (final_byte) {
    case 'H':
        row_ = n;
        col_ = p.size() > 1 && p[1] != 0 ? p[1] : 1;
        // A real terminal would clamp this position. Here it is refused, because it shows that the
        // sender has the wrong size in mind; the relative moves below do clamp.
        if (row_ > rows_ || col_ > cols_) return fail("cursor off the terminal");
        return true;
    case 'A': row_ = std::max(1, row_ - n); return true;
    case 'B': row_ = std::min(rows_, row_ + n); return true;
    case 'C': col_ = std::min(cols_, col_ + n); return true;
    case 'D': col_ = std::max(1, col_ - n); return true;
    case 'm': return sgr(body);
    case 'b':
        if (!caps_.rep) return fail("REP sent");
        if (glyph < 0) return fail("REP not right after a character");
        // The last repeat may land on the last column but not beyond it: with 80 columns and the
        // cursor at 78, a count of 3 passes and 4 is refused. Without this check put would pile
        // the surplus onto the last column.
        if (col_ + n - 1 > cols_) return fail("REP past the last column");
        for (int k = 0; k < n; ++k) put(static_cast<std::uint8_t>(glyph));
        return true;
    case 'X':
        if (!caps_.ech) return fail("ECH sent");
        erase(col_, n);
        return true;
    case 'K':
        if (p[0] != 0) return fail("unexpected line erase");
        // Erases from the cursor to the end of the row, both included: at column 78 of 80 that is
        // 3 cells.
        erase(col_, cols_ - col_ + 1);
        return true;
    case 'J':
        if (p[0] != 2) return fail("unexpected erase");
        // Clears the whole grid and leaves the cursor where it is.
        for (ScreenCell& c : cells_) {
            c = ScreenCell();
            if (caps_.bce) c.bg = pen_.bg;
        }
        return true;
    default: return fail(std::string("unknown CSI final ") + final_byte);
    }
}

// OSC 4 ; n ; rgb:rr/gg/bb sets a palette entry, OSC 104 ; n resets it.
bool TerminalScreen::osc(std::string_view body) {
    last_glyph_ = -1;
    if (body.size() >= 2 && body.substr(body.size() - 2) == ";?") return true;  // a question
    if (!caps_.palette) return fail("OSC sent to a terminal without palette support");
    if (body.rfind("4;", 0) == 0) {
        // In "4;12;rgb:aa/bb/cc" the second semicolon is at 4, so the entry is 12 and the value is
        // the 12 characters after it, with slashes at 6 and 9. Only two-digit components and one
        // entry per sequence are accepted.
        const std::size_t semi = body.find(';', 2);
        if (semi == std::string_view::npos) return fail("bad OSC 4");
        const int entry = numbers(body.substr(2, semi - 2))[0];
        const std::string_view value = body.substr(semi + 1);
        if (value.size() != 12 || value.substr(0, 4) != "rgb:" || value[6] != '/' || value[9] != '/') {
            return fail("bad OSC 4 colour");
        }
        const int r = hex_value(value.substr(4, 2)), g = hex_value(value.substr(7, 2)),
                  b = hex_value(value.substr(10, 2));
        if (r < 0 || g < 0 || b < 0 || entry < 0 || entry > 255) return fail("bad OSC 4 colour");
        // Cells drawn with an index are not touched: colour_is looks the entry up when comparing,
        // so a palette change also alters what is already on the grid.
        palette_[static_cast<std::size_t>(entry)] = (r << 16) | (g << 8) | b;
        ++palette_sets_;
        return true;
    }
    if (body == "104") {
        // -1 marks an entry as not set by the program, so sgr refuses it again where it requires a
        // set entry.
        palette_.fill(-1);
        return true;
    }
    if (body.rfind("104;", 0) == 0) {
        palette_[static_cast<std::size_t>(numbers(body.substr(4))[0] & 255)] = -1;
        return true;
    }
    return fail("unknown OSC");
}

bool TerminalScreen::feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b == 0x1B) {
            if (i + 1 < bytes.size() && bytes[i + 1] == ']') {
                const std::size_t st = bytes.find("\x1b\\", i + 2);
                if (st == std::string_view::npos) return fail("unfinished OSC");
                if (!osc(bytes.substr(i + 2, st - i - 2))) return false;
                i = st + 2;
                continue;
            }
            // The keypad's application and numeric modes (the terminal's own, nothing drawn).
            if (i + 1 < bytes.size() && (bytes[i + 1] == '=' || bytes[i + 1] == '>')) {
                i += 2;
                continue;
            }
            if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return fail("ESC without CSI");
            std::size_t j = i + 2;
            // Parameter and intermediate bytes lie in 0x20-0x3F, so the first byte outside that
            // range is the final one. For "\x1b[2;5H" the body is "2;5" and the final byte 'H'.
            while (j < bytes.size() && static_cast<std::uint8_t>(bytes[j]) >= 0x20 &&
                   static_cast<std::uint8_t>(bytes[j]) <= 0x3F) {
                ++j;
            }
            if (j >= bytes.size()) return fail("unfinished CSI");
            if (!csi(bytes.substr(i + 2, j - i - 2), bytes[j])) return false;
            i = j + 1;
            continue;
        }
        if (b == '\r') {
            col_ = 1;
            last_glyph_ = -1;
        } else if (b == '\b') {
            col_ = std::max(1, col_ - 1);
            last_glyph_ = -1;
        } else if (b == '\a') {
            ++bells_;
            // A bell moves nothing, yet it still comes between a glyph and a following REP.
            last_glyph_ = -1;
        } else if (b < 0x20 || b == 0x7F) {
            // Line feed and tab end up here too: rows are reached by cursor sequences alone.
            return fail("control byte " + std::to_string(b));
        } else if (!caps_.utf8 || b < 0x80) {
            put(b);
        } else {
            const pc::cp437::Utf8Char c = pc::cp437::decode_utf8(bytes, i);
            if (c.status == pc::cp437::Utf8Status::Incomplete) return fail("cut UTF-8");
            if (c.status == pc::cp437::Utf8Status::Invalid) return fail("broken UTF-8");
            // Cells hold CP437 bytes whatever the encoding, so difference can compare them with
            // the picture's own bytes.
            const int ch = pc::cp437::byte_of(c.ch);
            if (ch < 0) return fail("glyph outside CP437");
            put(static_cast<std::uint8_t>(ch));
            // Skips the whole character, so the ++i below must not run as well.
            i += c.length;
            continue;
        }
        ++i;
    }
    return true;
}

// Whether a colour the terminal holds is `rgb` as the terminal shows it: a palette entry the
// program set must hold exactly that colour; anything else is the colour in the terminal's
// own form.
bool TerminalScreen::colour_is(std::uint32_t got, std::uint32_t rgb, bool background) const {
    if (got != ScreenCell::kDefaultColour) {
        // In the 16 and 256 colour modes each stored value other than the default is an index; in
        // 24-bit mode only a flagged one is.
        const bool indexed = caps_.colour != host::ColourMode::TrueColour ||
                             (got & ScreenCell::kIndexFlag) != 0;
        const std::size_t entry = got & 0xFF;
        if (indexed && got <= (ScreenCell::kIndexFlag | 0xFF) && palette_[entry] >= 0) {
            return palette_[entry] == static_cast<std::int64_t>(rgb & 0xFFFFFF);
        }
        // A flagged index whose entry is no longer set, for instance after an OSC 104, has no
        // known colour and matches nothing.
        if ((got & ScreenCell::kIndexFlag) != 0) return false;
    }
    return got == host::terminal_colour(caps_.colour, rgb, caps_.palette ? host::kFadeEntry : -1,
                                        background && !caps_.bright_background);
}

std::string TerminalScreen::difference(const host::Picture& picture) const {
    for (int row = 1; row <= rows_; ++row) {
        for (int col = 1; col <= cols_; ++col) {
            const ScreenCell& got = cells_[index(col, row)];
            const std::string where = " at " + std::to_string(col) + "," + std::to_string(row);
            if (col > 80 || row > 25) {
                if (got.ch != ' ' || !colour_is(got.bg, 0, true)) return "outside not black" + where;
                continue;
            }
            // The picture is 80 cells wide with two bytes per cell, character then attribute:
            // column 3 of row 2 is cell 82, at bytes 164 and 165.
            const std::size_t i = static_cast<std::size_t>((row - 1) * 80 + (col - 1));
            std::uint8_t ch = picture.cells[2 * i];
            const std::uint8_t attr = picture.cells[2 * i + 1];
            // Bits 0-3 of the attribute are the foreground, 4-6 the background and 7 the blink:
            // 0x9E is colour 14 on colour 1, blinking.
            const std::uint32_t fg = picture.rgb[attr & 15];
            const std::uint32_t bg = picture.rgb[(attr >> 4) & 7];
            const bool blinking = (attr & 0x80) != 0;
            if (ch == 0) ch = ' ';
            // Such a blank has to carry the foreground colour as its background. A blinking block
            // is left out, since a blank would not blink.
            if (ch == 0xDB && !blinking && got.ch == ' ') {
                // A full block drawn as a blank in its colour.
                if (!colour_is(got.bg, fg, true)) return "full block" + where;
                continue;
            }
            // Without UTF-8 the expected byte goes through plain_byte first, so the comparison is
            // with that form of the glyph.
            if (!caps_.utf8) ch = pc::cp437::plain_byte(ch);
            // Foreground and blink cannot be seen on a blank, so they are not compared there. 0xFF
            // is the no-break space of CP437.
            const bool blank = ch == ' ' || (caps_.utf8 && ch == 0xFF);
            const char* what = got.ch != ch                             ? "glyph"
                               : !colour_is(got.bg, bg, true)           ? "background"
                               : !blank && !colour_is(got.fg, fg, false) ? "foreground"
                               : !blank && got.blink != blinking        ? "blink"
                                                                        : nullptr;
            if (what != nullptr) return std::string(what) + where;
        }
    }
    // The cursor is checked only once the cells agree. Its position and shape matter only while it
    // is shown, and the shape only where the terminal has a way to set it.
    if (visible_ != (picture.cursor != host::CursorShape::Hidden)) return "cursor visibility";
    if (picture.cursor != host::CursorShape::Hidden) {
        if (col_ != picture.cursor_col || row_ != picture.cursor_row) return "cursor position";
        if (caps_.cursor != host::CursorStyle::None && shape_ != picture.cursor) return "cursor shape";
    }
    return "";
}
