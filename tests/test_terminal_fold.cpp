// The fold of typed characters to what a field can hold: every letter of the Latin-1
// Supplement and Latin Extended-A, grouped here by the plain letter it must become, and a
// sample of characters that must be dropped.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host/terminal_fold.h"

namespace {

// The code points of a UTF-8 string.
std::u32string code_points(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += cp;
        i += n;
    }
    return out;
}

// Plain letter -> the letters with diacritics (or strokes) that fold to it.
const std::map<char, std::string> kFolds = {
    {'A', "ÀÁÂÃÄÅĀĂĄ"}, {'a', "àáâãäåāăą"}, {'C', "ÇĆĈĊČ"},   {'c', "çćĉċč"},
    {'D', "ÐĎĐ"},       {'d', "ðďđ"},       {'E', "ÈÉÊËĒĔĖĘĚ"}, {'e', "èéêëēĕėęě"},
    {'G', "ĜĞĠĢ"},      {'g', "ĝğġģ"},      {'H', "ĤĦ"},        {'h', "ĥħ"},
    {'I', "ÌÍÎÏĨĪĬĮİ"}, {'i', "ìíîïĩīĭįı"}, {'J', "Ĵ"},         {'j', "ĵ"},
    {'K', "Ķ"},         {'k', "ķ"},         {'L', "ĹĻĽĿŁ"},     {'l', "ĺļľŀł"},
    {'N', "ÑŃŅŇ"},      {'n', "ñńņň"},      {'O', "ÒÓÔÕÖØŌŎŐ"}, {'o', "òóôõöøōŏő"},
    {'R', "ŔŖŘ"},       {'r', "ŕŗř"},       {'S', "ŚŜŞŠ"},      {'s', "śŝşšſ"},
    {'T', "ŢŤŦ"},       {'t', "ţťŧ"},       {'U', "ÙÚÛÜŨŪŬŮŰŲ"}, {'u', "ùúûüũūŭůűų"},
    {'W', "Ŵ"},         {'w', "ŵ"},         {'Y', "ÝŶŸ"},       {'y', "ýÿŷ"},
    {'Z', "ŹŻŽ"},       {'z', "źżž"},
};
// Letters with no single plain letter, and the two signs of the range.
const std::string kDroppedInRange = "ÆæÞþßĲĳĸŉŊŋŒœ×÷";

TEST(TextFold, EveryLatinLetterOfTheTwoBlocksFoldsOrIsDropped) {
    std::map<char32_t, char> expected;
    for (const auto& [plain, letters] : kFolds)
        for (char32_t cp : code_points(letters)) {
            EXPECT_EQ(expected.count(cp), 0u) << "listed twice: U+" << std::hex << static_cast<unsigned>(cp);
            expected[cp] = plain;
        }
    for (char32_t cp : code_points(kDroppedInRange)) expected[cp] = 0;
    for (char32_t cp = 0x00C0; cp <= 0x017F; ++cp) {
        ASSERT_EQ(expected.count(cp), 1u) << "not in the table of this test: U+" << std::hex << static_cast<unsigned>(cp);
        EXPECT_EQ(host::fold_to_ascii(cp), expected[cp]) << "U+" << std::hex << static_cast<unsigned>(cp);
    }
}

TEST(TextFold, PrintableAsciiPassesAndEverythingElseIsDropped) {
    for (char32_t cp = 0x20; cp <= 0x7E; ++cp) EXPECT_EQ(host::fold_to_ascii(cp), static_cast<char>(cp));
    const std::string dropped =
        "─│┌═║╬░▒▓█▄▀■"     // box drawing and blocks
        "€£¥¢©®°±²µ¶·¿¡«»ª"  // signs of Latin-1 and beyond
        "ƒǎẞṡệ"              // Latin letters outside the two blocks
        "αβπΣΩЖя"            // Greek, Cyrillic
        "中文日本한"          // CJK
        "😀👍🏽❤"             // emoji
        "\u0301\u00a0\u200b\ufeff\u2028";  // combining mark, spaces, separators
    for (char32_t cp : code_points(dropped)) EXPECT_EQ(host::fold_to_ascii(cp), 0) << "U+" << std::hex << static_cast<unsigned>(cp);
    for (char32_t cp : {char32_t{0}, char32_t{0x09}, char32_t{0x1B}, char32_t{0x7F}, char32_t{0x80},
                        char32_t{0x9F}, char32_t{0xBF}, char32_t{0x180}, char32_t{0x10FFFF}, char32_t{0x110000}})
        EXPECT_EQ(host::fold_to_ascii(cp), 0) << "U+" << std::hex << static_cast<unsigned>(cp);
}

}  // namespace
