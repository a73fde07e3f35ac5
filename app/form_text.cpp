/*
 * Converts UTF-8 text to CP437 bytes: Cp437 decodes one code point at a time, passes ASCII through
 * and looks up the rest in kGlyphs.
 */
#include "app/form_text.h"

#include <cstdint>

namespace {

struct Glyph {
    char32_t code_point;
    unsigned char cp437;
};

constexpr Glyph kGlyphs[] = {
    {U'ε', 0xEE}, {U'·', 0xFA}, {U'─', 0xC4}, {U'■', 0xFE}, {U'═', 0xCD}, {U'╒', 0xD5},
    {U'╕', 0xB8}, {U'▀', 0xDF}, {U'░', 0xB0}, {U'▒', 0xB1}, {U'▓', 0xB2}, {U'█', 0xDB},
    {U'▄', 0xDC}, {U'▌', 0xDD},
};

// Decodes one UTF-8 sequence starting at `i`; moves `i` past it.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i++]);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // The lead byte gives its low bits and each following byte six more: ε is CE B5, so 0Eh
    // shifted left by 6, or-ed with 35h, is 3B5h.
    char32_t cp = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0F : extra == 1 ? lead & 0x1F : lead;
    for (; extra > 0 && i < s.size(); --extra) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

}  // namespace

std::string Cp437(std::string_view utf8) {
    std::string out;
    // This is room enough, as each character takes at least one input byte and yields one output
    // byte.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = next_code_point(utf8, i);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        char byte = '?';
        for (const Glyph& g : kGlyphs)
            if (g.code_point == cp) byte = static_cast<char>(g.cp437);
        out += byte;
    }
    return out;
}
