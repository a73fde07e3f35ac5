/*
 * Turns UTF-8 text into pairs of CP437 character and attribute on an 80 by 25 canvas. Paint and
 * Paint_Data share one path: the text is decoded to glyphs, the whole run is coloured, and the
 * cells that fall on the page are written. Colouring waits for decoding because some rules look at
 * neighbouring characters. A canvas has to be cleared before it is painted; Finish_Image then
 * copies it behind a header.
 */
#include "app/screen_painter.h"

#include <cstring>

#include "pc/cp437.h"

namespace {

constexpr std::uint8_t kBlankAttr = 0x07;
constexpr std::uint8_t kNbsp = 0xFF;  // shows blank; the closing screen uses it between words

enum class Forced { None, White, Grey };

// Cells of the text in CP437 with the colour each one is forced to, if any.
struct Glyph {
    std::uint8_t ch;
    Forced forced;
};

bool Is_Word_Break(std::uint8_t ch) { return ch == ' ' || ch == kNbsp; }

bool Is_Digit(std::uint8_t ch) { return ch >= '0' && ch <= '9'; }

// The high four bits are the background and the low four the foreground, so 0x19 is colour 9 on
// colour 1. The background shows through the gaps of the shaded blocks.
std::uint8_t Logo_Attr(std::uint8_t ch) {
    switch (ch) {
    case 0xDB:  // █
    case 0xB2:  // ▓
    case 0xB1:  // ▒
        return 0x19;
    case 0xDC:  // ▄
        return 0x09;
    case 0xDD:  // ▌
        return 0x0F;
    case 0xB0:  // ░
        return 0x01;
    default:
        return kBlankAttr;
    }
}

std::uint8_t Menu_Item_Attr(std::uint8_t ch) {
    if (Is_Digit(ch)) return 7;
    if (ch == '.') return 8;
    if (ch >= 'A' && ch <= 'Z') return 9;
    if (ch >= 'a' && ch <= 'z') return 3;
    return 1;
}

std::uint8_t Title_Attr(std::uint8_t ch) {
    if (ch == '[' || ch == ']') return 8;
    if (ch == 0xCD || ch == 0xD5 || ch == 0xB8) return 7;  // ═ ╒ ╕
    return 15;
}

// The colours of a whole text under one rule, before forced colours apply.
void Colour_Text(const Glyph* glyphs, std::size_t n, Colouring colouring, std::uint8_t* attrs) {
    bool label_next = false;  // Scheme: the next letter starts a label
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t ch = glyphs[i].ch;
        const bool word_start = i == 0 || Is_Word_Break(glyphs[i - 1].ch);
        std::uint8_t a = 7;
        switch (colouring) {
        case Colouring::Scheme:
            if (ch == 0xFE) {  // ■
                a = 9;
                label_next = true;
            } else if (ch == ':') {
                a = 15;
            } else if (Is_Digit(ch) && i + 1 < n && glyphs[i + 1].ch == '.') {
                a = 15;
            } else if (ch == '.' && i > 0 && Is_Digit(glyphs[i - 1].ch)) {
                a = 15;
            } else if (label_next && ch != ' ') {
                a = 15;
                label_next = false;
            }
            break;
        case Colouring::Words:
            if (ch == ':' || (word_start && !Is_Word_Break(ch))) a = 15;
            break;
        case Colouring::Plain:
            break;
        case Colouring::Phone:
            if (ch == '+') a = 15;
            break;
        case Colouring::Title:
            a = Title_Attr(ch);
            break;
        case Colouring::MenuItem:
            a = Menu_Item_Attr(ch);
            break;
        case Colouring::Logo:
            a = Logo_Attr(ch);
            break;
        }
        if (glyphs[i].forced == Forced::White) a = 15;
        if (glyphs[i].forced == Forced::Grey) a = 7;
        // Comes last so that blanks keep the attribute of a cleared cell, even inside forced marks
        // or under a rule such as Title that would give them 15.
        if (ch == ' ' || ch == kNbsp) a = kBlankAttr;
        attrs[i] = a;
    }
}

void Paint_Glyphs(Canvas& canvas, int col, int row, std::string_view text, Colouring colouring,
                  bool read_marks) {
    Glyph glyphs[256];
    std::size_t n = 0;
    Forced forced = Forced::None;
    for (std::size_t pos = 0; pos < text.size() && n < 256;) {
        // Moves pos past the character it reads; the loop has no other step, so the continues
        // below rely on it.
        const char32_t cp = pc::cp437::next_char(text, pos);
        if (read_marks) {
            if (cp == '{') { forced = Forced::White; continue; }
            if (cp == '<') { forced = Forced::Grey; continue; }
            if (cp == '}' || cp == '>') { forced = Forced::None; continue; }
        }
        const int b = pc::cp437::byte_of(cp);
        // A character with no CP437 byte still takes one cell, as "?", so the text after it keeps
        // its column.
        glyphs[n++] = {static_cast<std::uint8_t>(b < 0 ? '?' : b), forced};
    }
    std::uint8_t attrs[256];
    Colour_Text(glyphs, n, colouring, attrs);
    for (std::size_t i = 0; i < n; ++i) {
        const int c = col + static_cast<int>(i);
        // Cells off the page are skipped one by one: text never wraps to the next row, and a start
        // left of column 1 still shows the part that reaches the page.
        if (row < 1 || row > 25 || c < 1 || c > 80) continue;
        // Two bytes per cell: column 6 of row 3 gives (2 * 80 + 5) * 2 = 330, and the last cell
        // starts at 3998.
        const int offset = ((row - 1) * 80 + (c - 1)) * 2;
        canvas.cells[offset] = glyphs[i].ch;
        canvas.cells[offset + 1] = attrs[i];
    }
}

}  // namespace

void Clear_Canvas(Canvas& canvas) {
    for (int i = 0; i < pc::kPageBytes; i += 2) {
        canvas.cells[i] = ' ';
        canvas.cells[i + 1] = kBlankAttr;
    }
}

void Paint(Canvas& canvas, int col, int row, std::string_view text, Colouring colouring) {
    Paint_Glyphs(canvas, col, row, text, colouring, true);
}

void Paint_Data(Canvas& canvas, int col, int row, std::string_view text, Colouring colouring) {
    Paint_Glyphs(canvas, col, row, text, colouring, false);
}

ScreenImage Finish_Image(const Canvas& canvas) {
    ScreenImage image{};
    const std::uint16_t header[3] = {pc::kColumns, pc::kRows, pc::kPageBytes};
    // Splits each word low byte first whatever the machine's own byte order; 4000 is 0x0FA0 and is
    // stored as A0 0F.
    for (int i = 0; i < 3; ++i) {
        image[2 * i] = static_cast<std::uint8_t>(header[i] & 0xFF);
        image[2 * i + 1] = static_cast<std::uint8_t>(header[i] >> 8);
    }
    std::memcpy(image.data() + kScreenImageHeader, canvas.cells, sizeof canvas.cells);
    return image;
}
