// Text helpers: centring, stripping a character, numbers to text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fields/text_helpers.h"

// Checks the text helpers through tables of input and expected result, with the failing case named
// in the message. Center_Text fits a text to a width by padding or cutting both ends, Strip_Char
// removes one character where a selector letter says, and Num_To_Text writes a number with a given
// count of decimals.
TEST(FieldTextHelpers, CenterTextPadsRightOnOddAndCutsLeftFirst) {
    struct Case {
        std::string text;
        std::uint8_t width;
        std::string expected;
    };
    // An odd remainder goes to the right, for padding and cutting alike: "AB" in 5 gets one dot
    // left and two right, and "ABCDEF" in 3 loses one character left and two right.
    const Case cases[] = {
        {"AB", 5, ".AB.."}, {"AB", 4, ".AB."}, {"ABCDE", 3, "BCD"}, {"ABCDEF", 3, "BCD"},
        {"", 4, "...."},    {"ABC", 0, ""},    {"ABC", 3, "ABC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Center_Text(c.text, c.width, '.'), c.expected) << c.text << " in " << int(c.width);
    }
    // The prompt has 39 characters, so 41 blanks remain: 20 left, 21 right.
    const std::string prompt = Center_Text("Erase all entries!  Are you sure? (Y/N)", 80, ' ');
    EXPECT_EQ(prompt, std::string(20, ' ') + "Erase all entries!  Are you sure? (Y/N)" +
                          std::string(21, ' '));
}

TEST(FieldTextHelpers, StripCharBySelectorInEitherCase) {
    struct Case {
        char selector;
        std::string expected;
    };
    // An unknown selector such as Q returns the text unchanged.
    const Case cases[] = {{'L', "AxBxx"}, {'R', "xxAxB"}, {'B', "AxB"}, {'A', "AB"},
                          {'l', "AxBxx"}, {'b', "AxB"},   {'Q', "xxAxBxx"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Strip_Char(c.selector, 'x', "xxAxBxx"), c.expected) << c.selector;
    }
    for (char selector : {'L', 'R', 'B', 'A'}) {
        EXPECT_EQ(Strip_Char(selector, 'x', "xxxx"), "") << selector;
        EXPECT_EQ(Strip_Char(selector, 'x', ""), "") << selector;
    }
}

TEST(FieldTextHelpers, NumToTextFixedPointWithoutLeadingBlanks) {
    struct Case {
        double number;
        std::uint8_t decimals;
        std::string expected;
    };
    // 255 decimals means as many as the number needs: 2.5 stays "2.5" and 40 gets no point.
    const Case cases[] = {
        {41, 0, "41"},    {0, 0, "0"},       {-3, 0, "-3"},  {123, 0, "123"},
        {2.5, 2, "2.50"}, {2.5, 255, "2.5"}, {40, 255, "40"}, {0, 255, "0"},
        {-0.25, 255, "-0.25"},
        // More than 18 decimals are 18; a text longer than 20 characters is kept whole.
        {1, 30, "1.000000000000000000"},
        {1208925819614629174706176.0, 0, "1208925819614629174706176"}  // 2 to the 80th,
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Num_To_Text(c.number, c.decimals), c.expected)
            << c.number << " with " << int(c.decimals);
    }
}
