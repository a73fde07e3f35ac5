// Code page 437, the PC's character set, and Unicode both ways: the glyph a byte shows, the
// byte a character stands for, and strict UTF-8. The screen images, the application file and
// the terminal host all go through this one table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc::cp437 {

// The character each byte shows on a VGA: the IBM PC glyphs, also for the control bytes
// 01h-1Fh and 7Fh. 00h shows nothing.
inline constexpr char32_t kGlyphs[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The control bytes: a terminal acts on them, so they never go to one as they are.
constexpr bool is_control(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// The byte that shows `ch`, or -1 when CP437 has none. The control characters U+0000-U+001F
// and U+007F have none: bytes 01h-1Fh and 7Fh stand for their glyphs (U+263A ... U+2302).
constexpr int byte_of(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
    if (ch == 0) return -1;
    for (int b = 0; b < 256; ++b) {
        if (kGlyphs[b] == ch) return b;
    }
    return -1;
}

// What goes out for a byte to a terminal that takes CP437 bytes unchanged: the byte itself,
// except the control bytes, which show as a plain ASCII stand-in.
constexpr std::uint8_t plain_byte(std::uint8_t byte) {
    constexpr char kStandIns[33] = " @@*****#o#*****><|!PS-|^v><L-^v";
    if (byte < 0x20) return static_cast<std::uint8_t>(kStandIns[byte]);
    if (byte == 0x7F) return '^';
    return byte;
}

// ---- UTF-8 -------------------------------------------------------------------------------

enum class Utf8Status {
    Complete,    // a character: `ch`, `length` bytes
    Incomplete,  // the start of a character that the text ends inside
    Invalid,     // no character: `length` bytes (at least one) are to be dropped
};

struct Utf8Char {
    Utf8Status status;
    char32_t ch;
    std::size_t length;
};

// Decodes the UTF-8 character at `pos` (< s.size()). Strict: no overlong forms, no
// surrogates, nothing past U+10FFFF. A broken sequence drops its valid start only, so the
// byte that broke it begins the next character.
constexpr Utf8Char decode_utf8(std::string_view s, std::size_t pos) {
    const auto lead = static_cast<std::uint8_t>(s[pos]);
    if (lead < 0x80) return {Utf8Status::Complete, lead, 1};
    std::size_t length;
    char32_t ch;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        ch = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        ch = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        ch = lead & 0x07;
    } else {
        return {Utf8Status::Invalid, 0, 1};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (pos + k >= s.size()) return {Utf8Status::Incomplete, 0, k};
        const auto next = static_cast<std::uint8_t>(s[pos + k]);
        std::uint8_t lo = 0x80, hi = 0xBF;
        if (k == 1) {
            if (lead == 0xE0) lo = 0xA0;  // overlong
            if (lead == 0xED) hi = 0x9F;  // surrogates
            if (lead == 0xF0) lo = 0x90;  // overlong
            if (lead == 0xF4) hi = 0x8F;  // past U+10FFFF
        }
        if (next < lo || next > hi) return {Utf8Status::Invalid, 0, k};
        ch = (ch << 6) | (next & 0x3F);
    }
    return {Utf8Status::Complete, ch, length};
}

// The UTF-8 form of `ch` (a Unicode scalar value) in `out`; returns its length, 1 to 4.
constexpr std::size_t encode_utf8(char32_t ch, char (&out)[4]) {
    if (ch < 0x80) {
        out[0] = static_cast<char>(ch);
        return 1;
    }
    if (ch < 0x800) {
        out[0] = static_cast<char>(0xC0 | (ch >> 6));
        out[1] = static_cast<char>(0x80 | (ch & 0x3F));
        return 2;
    }
    if (ch < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (ch >> 12));
        out[1] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (ch & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (ch >> 18));
    out[1] = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (ch & 0x3F));
    return 4;
}

// Appends the UTF-8 form of `ch`.
inline void append_utf8(std::string& out, char32_t ch) {
    char bytes[4] = {};
    out.append(bytes, encode_utf8(ch, bytes));
}

namespace detail {

struct Utf8Glyphs {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<std::uint8_t, 256> length{};
};

constexpr Utf8Glyphs make_utf8_glyphs() {
    Utf8Glyphs t;
    for (std::size_t b = 0; b < 256; ++b) {
        char bytes[4] = {};
        const std::size_t n = encode_utf8(b == 0 ? U' ' : kGlyphs[b], bytes);
        for (std::size_t i = 0; i < n; ++i) t.bytes[b][i] = bytes[i];
        t.length[b] = static_cast<std::uint8_t>(n);
    }
    return t;
}

inline constexpr Utf8Glyphs kUtf8Glyphs = make_utf8_glyphs();

}  // namespace detail

// The UTF-8 bytes that show a byte's glyph; 00h shows as a blank.
constexpr std::string_view utf8_of(std::uint8_t byte) {
    return {detail::kUtf8Glyphs.bytes[byte].data(), detail::kUtf8Glyphs.length[byte]};
}

// ---- Texts written in UTF-8 --------------------------------------------------------------
// The built-in screens, the reports and the deployment data are written in the source as
// UTF-8 for readability and held as the CP437 bytes they stand for.

// The character at `pos`, moving `pos` past it; U+FFFD for a broken or cut-off sequence.
constexpr char32_t next_char(std::string_view s, std::size_t& pos) {
    const Utf8Char c = decode_utf8(s, pos);
    pos += c.length;
    return c.status == Utf8Status::Complete ? c.ch : U'\uFFFD';
}

// The number of characters of a UTF-8 text.
constexpr std::size_t length(std::string_view utf8) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < utf8.size(); ++n) next_char(utf8, pos);
    return n;
}

// Whether a UTF-8 text is well formed and every character of it has a CP437 byte.
constexpr bool representable(std::string_view utf8) {
    for (std::size_t pos = 0; pos < utf8.size();) {
        if (byte_of(next_char(utf8, pos)) < 0) return false;
    }
    return true;
}

// The CP437 bytes of a UTF-8 text; "?" for a character without one.
inline std::string from_utf8(std::string_view utf8) {
    std::string out;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const int b = byte_of(next_char(utf8, pos));
        out += static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

}  // namespace pc::cp437
