// The one CP437 codec: the table both ways, the control-byte rule and strict UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pc/cp437.h"

namespace {

using pc::cp437::Utf8Status;

// Checks the codec from both sides: the glyph table against its reverse lookup, the UTF-8 encoder
// against the strict decoder, then whole texts that depend on both. Single bytes come first, then
// hand-made sequences and code points at the edges of each encoded length, and last the string
// functions. The tests share no variables, so each can run alone.
TEST(Cp437, EveryByteButNulIsTheOnlyByteOfItsGlyph) {
    for (int b = 1; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        // The round trip also rules out duplicates: if two bytes had the same glyph, byte_of could
        // return just one of them and the other would fail here.
        EXPECT_EQ(pc::cp437::byte_of(pc::cp437::kGlyphs[b]), b) << b;
        const std::string_view utf8 = pc::cp437::utf8_of(byte);
        const pc::cp437::Utf8Char c = pc::cp437::decode_utf8(utf8, 0);
        EXPECT_EQ(c.status, Utf8Status::Complete) << b;
        EXPECT_EQ(c.length, utf8.size()) << b;
        EXPECT_EQ(c.ch, pc::cp437::kGlyphs[b]) << b;
    }
    // NUL stays out of the loop because it does not round-trip: it goes out as a space, and code
    // point 0 has no byte.
    EXPECT_EQ(pc::cp437::utf8_of(0), " ");
    EXPECT_EQ(pc::cp437::byte_of(0), -1);
}

TEST(Cp437, ControlBytesStandForGlyphsAndNeverGoOutAsThemselves) {
    // Code points and bytes are different things here: byte 0x1B shows as ←, but code point 0x1B
    // has no byte.
    for (char32_t ch = 1; ch < 0x20; ++ch) EXPECT_EQ(pc::cp437::byte_of(ch), -1) << static_cast<int>(ch);
    EXPECT_EQ(pc::cp437::byte_of(0x7F), -1);
    EXPECT_EQ(pc::cp437::byte_of(U'☺'), 0x01);
    EXPECT_EQ(pc::cp437::byte_of(U'←'), 0x1B);
    EXPECT_EQ(pc::cp437::byte_of(U'⌂'), 0x7F);
    EXPECT_EQ(pc::cp437::byte_of(U'€'), -1);
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const std::uint8_t out = pc::cp437::plain_byte(byte);
        if (pc::cp437::is_control(byte)) {
            // The replacement must be printable ASCII, 0x20 to 0x7E.
            EXPECT_TRUE(out >= 0x20 && out < 0x7F) << b;
        } else {
            EXPECT_EQ(out, byte) << b;
        }
    }
}

TEST(Cp437, Utf8IsDecodedStrictly) {
    struct {
        const char* name;
        std::string_view bytes;
        Utf8Status status;
        char32_t ch;
        // Bytes the decoder consumed, also on failure. In E2 96 41 the 41 cannot continue the
        // form, so the length is 2 and 'A' is decoded afresh; in F4 90 the second byte already
        // passes U+10FFFF, so just the lead is consumed.
        std::size_t length;
    } const cases[] = {
        {"ASCII", "A", Utf8Status::Complete, U'A', 1},
        {"two bytes", "\xC3\xA9", Utf8Status::Complete, U'é', 2},
        {"three bytes", "\xE2\x96\x91", Utf8Status::Complete, U'░', 3},
        {"four bytes", "\xF0\x9F\x98\x80", Utf8Status::Complete, 0x1F600, 4},
        {"last code point", "\xF4\x8F\xBF\xBF", Utf8Status::Complete, 0x10FFFF, 4},
        {"overlong two", "\xC0\x80", Utf8Status::Invalid, 0, 1},
        {"overlong two, C1", "\xC1\xBF", Utf8Status::Invalid, 0, 1},
        {"overlong three", "\xE0\x80\x80", Utf8Status::Invalid, 0, 1},
        {"overlong four", "\xF0\x80\x80\x80", Utf8Status::Invalid, 0, 1},
        {"surrogate", "\xED\xA0\x80", Utf8Status::Invalid, 0, 1},
        {"past U+10FFFF", "\xF4\x90\x80\x80", Utf8Status::Invalid, 0, 1},
        {"no such lead", "\xF5\x80\x80\x80", Utf8Status::Invalid, 0, 1},
        {"lone continuation", "\x80", Utf8Status::Invalid, 0, 1},
        {"broken after the lead: the next byte starts over", "\xE2" "A", Utf8Status::Invalid, 0, 1},
        {"broken after two", "\xE2\x96" "A", Utf8Status::Invalid, 0, 2},
        {"cut after the lead", "\xE2", Utf8Status::Incomplete, 0, 1},
        {"cut after three of four", "\xF0\x9F\x98", Utf8Status::Incomplete, 0, 3},
    };
    for (const auto& c : cases) {
        const pc::cp437::Utf8Char got = pc::cp437::decode_utf8(c.bytes, 0);
        EXPECT_EQ(got.status, c.status) << c.name;
        EXPECT_EQ(got.length, c.length) << c.name;
        if (c.status == Utf8Status::Complete) {
            EXPECT_EQ(got.ch, c.ch) << c.name;
        }
    }
}

TEST(Cp437, Utf8EncodingDecodesBackAtEveryLengthBoundary) {
    // Pairs on either side of each change in length, such as 0x7F (one byte) and 0x80 (two);
    // 0xD7FF and 0xE000 enclose the surrogates.
    for (const char32_t ch : {char32_t{0}, char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF},
                              char32_t{0x800}, char32_t{0xD7FF}, char32_t{0xE000}, char32_t{0xFFFF},
                              char32_t{0x10000}, char32_t{0x10FFFF}}) {
        std::string s;
        pc::cp437::append_utf8(s, ch);
        const pc::cp437::Utf8Char c = pc::cp437::decode_utf8(s, 0);
        const auto code = static_cast<std::uint32_t>(ch);
        EXPECT_EQ(c.status, Utf8Status::Complete) << code;
        EXPECT_EQ(c.ch, ch) << code;
        EXPECT_EQ(c.length, s.size()) << code;
    }
}

TEST(Cp437, TextsBecomeTheirBytesAndWhatHasNoByteBecomesAQuestionMark) {
    EXPECT_EQ(pc::cp437::from_utf8("░▒▓█ HANDLε"), "\xB0\xB1\xB2\xDB HANDL\xEE");
    EXPECT_EQ(pc::cp437::from_utf8("a€b"), "a?b");
    // The literal is split because b is a hex digit and would be read as part of the \x80 escape.
    EXPECT_EQ(pc::cp437::from_utf8("a\xC0\x80" "b"), "a??b");  // each dropped byte of a broken form
    // Counts characters, not bytes: 4 + 1 + 6 = 11, though the UTF-8 takes 20 bytes.
    EXPECT_EQ(pc::cp437::length("░▒▓█ HANDLε"), 11u);
    EXPECT_TRUE(pc::cp437::representable("·──-──· ÇüéÿÖ ☺⌂"));
    EXPECT_FALSE(pc::cp437::representable("a€b"));
    EXPECT_FALSE(pc::cp437::representable("a\xED\xA0\x80"));
    static_assert(pc::cp437::representable("BBS ║") && pc::cp437::length("BBS ║") == 5,
                  "the deployment data is checked while compiling");
}

}  // namespace
