#include "support/terminal_screen.h"

#include <vector>

#include "host/terminal_colour.h"
#include "host/terminal_cp437.h"

namespace {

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

}  // namespace

bool TerminalScreen::fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
}

void TerminalScreen::put(std::uint8_t ch) {
    ScreenCell c = pen_;
    c.ch = ch;
    cells_[index(col_, row_)] = c;
    ++written_;
    if (col_ < 80) ++col_;  // autowrap off: the last column is written over
}

bool TerminalScreen::sgr(std::string_view params) {
    const std::vector<int> p = numbers(params);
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
                if (caps_.colour != host::ColourMode::Indexed256) return fail("256-colour sent");
                target = static_cast<std::uint32_t>(p[i + 2]);
                i += 2;
            } else {
                return fail("bad extended colour");
            }
        } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
            if (caps_.colour != host::ColourMode::Ansi16) return fail("16-colour sent");
            pen_.fg = static_cast<std::uint32_t>(v >= 90 ? v - 90 + 8 : v - 30);
        } else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) {
            if (caps_.colour != host::ColourMode::Ansi16) return fail("16-colour sent");
            pen_.bg = static_cast<std::uint32_t>(v >= 100 ? v - 100 + 8 : v - 40);
        } else {
            return fail("unknown SGR " + std::to_string(v));
        }
    }
    return true;
}

bool TerminalScreen::csi(std::string_view body, char final_byte) {
    const bool priv = !body.empty() && body[0] == '?';
    if (priv) {
        const std::vector<int> p = numbers(body.substr(1));
        if (final_byte == 'h' || final_byte == 'l') {
            for (int v : p) {
                if (v == 25) visible_ = final_byte == 'h';
                else if (v != 7 && v != 1000 && v != 1002 && v != 1003 && v != 1006 && v != 1036)
                    return fail("unknown mode " + std::to_string(v));
            }
            return true;
        }
        if (final_byte == 'c') {
            if (caps_.cursor != host::CursorStyle::LinuxConsole) return fail("Linux cursor sent");
            if (p[0] == 6) shape_ = host::CursorShape::Block;
            else if (p[0] == 2) shape_ = host::CursorShape::Underline;
            return true;
        }
        if ((final_byte == 's' || final_byte == 'r') && p.size() == 1 && p[0] == 1036) return true;
        return fail("unknown private sequence");
    }
    if (!body.empty() && body.back() == ' ' && final_byte == 'q') {
        if (caps_.cursor != host::CursorStyle::Decscusr) return fail("DECSCUSR sent");
        const int v = numbers(body.substr(0, body.size() - 1))[0];
        if (v == 1) shape_ = host::CursorShape::Block;
        else if (v == 3) shape_ = host::CursorShape::Underline;
        return true;
    }
    const std::vector<int> p = numbers(body);
    const int n = p[0] == 0 ? 1 : p[0];
    switch (final_byte) {
    case 'H':
        row_ = n;
        col_ = p.size() > 1 && p[1] != 0 ? p[1] : 1;
        if (row_ > 25 || col_ > 80) return fail("cursor off the picture");
        return true;
    case 'A': row_ = std::max(1, row_ - n); return true;
    case 'B': row_ = std::min(25, row_ + n); return true;
    case 'C': col_ = std::min(80, col_ + n); return true;
    case 'D': col_ = std::max(1, col_ - n); return true;
    case 'm': return sgr(body);
    case 'J':
        if (p[0] != 2) return fail("unexpected erase");
        for (ScreenCell& c : cells_) {
            c = ScreenCell();
            c.bg = pen_.bg;
        }
        return true;
    default: return fail(std::string("unknown CSI final ") + final_byte);
    }
}

bool TerminalScreen::feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b == 0x1B) {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return fail("ESC without CSI");
            std::size_t j = i + 2;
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
        } else if (b == '\b') {
            col_ = std::max(1, col_ - 1);
        } else if (b == '\a') {
            ++bells_;
        } else if (b < 0x20 || b == 0x7F) {
            return fail("control byte " + std::to_string(b));
        } else if (!caps_.utf8 || b < 0x80) {
            put(b);
        } else {
            int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            if (i + static_cast<std::size_t>(len) > bytes.size()) return fail("cut UTF-8");
            char32_t cp = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
            for (int k = 1; k < len; ++k) cp = (cp << 6) | (bytes[i + static_cast<std::size_t>(k)] & 0x3F);
            const int ch = host::cp437_from_unicode(cp);
            if (ch < 0) return fail("glyph outside CP437");
            put(static_cast<std::uint8_t>(ch));
            i += static_cast<std::size_t>(len);
            continue;
        }
        ++i;
    }
    return true;
}

std::string TerminalScreen::difference(const host::Picture& picture) const {
    std::uint32_t colour[16];
    for (int c = 0; c < 16; ++c) colour[c] = host::terminal_colour(caps_.colour, picture.rgb[static_cast<std::size_t>(c)]);
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            const std::size_t i = index(col, row);
            std::uint8_t ch = picture.cells[2 * i];
            const std::uint8_t attr = picture.cells[2 * i + 1];
            if (ch == 0) ch = ' ';
            if (!caps_.utf8) ch = host::cp437_raw_byte(ch);
            const ScreenCell& got = cells_[i];
            const bool blank = ch == ' ' || (caps_.utf8 && ch == 0xFF);
            const char* what = got.ch != ch                              ? "glyph"
                               : got.bg != colour[(attr >> 4) & 7]       ? "background"
                               : !blank && got.fg != colour[attr & 15]   ? "foreground"
                               : !blank && got.blink != ((attr & 0x80) != 0) ? "blink"
                                                                          : nullptr;
            if (what != nullptr) return std::string(what) + " at " + std::to_string(col) + "," + std::to_string(row);
        }
    }
    if (visible_ != (picture.cursor != host::CursorShape::Hidden)) return "cursor visibility";
    if (picture.cursor != host::CursorShape::Hidden) {
        if (col_ != picture.cursor_col || row_ != picture.cursor_row) return "cursor position";
        if (caps_.cursor != host::CursorStyle::None && shape_ != picture.cursor) return "cursor shape";
    }
    return "";
}
