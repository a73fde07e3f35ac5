/*
 * Cuts, centres and strips strings and formats numbers as text for the messages and field buffers.
 * The functions return new strings and leave their arguments alone; centring, stripping and number
 * formatting all pass their text through Cut_To, so results stay within its default limit.
 */
#include "fields/text_helpers.h"

#include <cstdio>

std::string Cut_To(const std::string& text, std::size_t max) {
    return text.size() <= max ? text : text.substr(0, max);
}

std::string Center_Text(const std::string& text, std::uint8_t width, char fill) {
    const std::string source = Cut_To(text);
    if (source.size() <= width) {
        std::string result(width, fill);
        // An odd remainder goes to the right: 5 characters in a width of 10 get 2 fill characters
        // before and 3 after.
        result.replace((width - source.size()) / 2, source.size(), source);
        return result;
    }
    // Text that is too wide keeps its middle: 13 characters in a width of 10 lose 1 on the left
    // and 2 on the right.
    return source.substr((source.size() - width) / 2, width);
}

namespace {

std::string Strip_Left(char ch, std::string text) {
    std::size_t start = 0;
    while (start < text.size() && text[start] == ch) ++start;
    return text.substr(start);
}

std::string Strip_Right(char ch, std::string text) {
    while (!text.empty() && text.back() == ch) text.pop_back();
    return text;
}

}  // namespace

std::string Strip_Char(char selector, char ch, const std::string& text) {
    const std::string source = Cut_To(text);
    switch (selector) {
    case 'L': case 'l':
        return Strip_Left(ch, source);
    case 'R': case 'r':
        return Strip_Right(ch, source);
    case 'B': case 'b':
        return Strip_Right(ch, Strip_Left(ch, source));
    case 'A': case 'a': {
        std::string result;
        for (char c : source) {
            if (c != ch) result += c;
        }
        return result;
    }
    default:
        // An unknown selector strips nothing.
        return source;
    }
}

std::string Num_To_Text(double number, std::uint8_t decimals) {
    const int places = decimals > 18 ? 18 : decimals;
    // Wide enough for any double in fixed notation with 18 decimals.
    char formatted[512];
    // The minimum width of 20 pads short numbers with blanks on the left, which the next step
    // removes.
    std::snprintf(formatted, sizeof formatted, "%20.*f", places, number);
    std::string text = Cut_To(Strip_Char('L', ' ', formatted));
    // The value 255 asks for as many decimals as needed: 2.5 is formatted with 18 places and
    // trimmed to "2.5", and 100 shrinks to "100." and then "100". The zeros before the point
    // survive because the point stops the stripping.
    if (decimals == 255) {
        text = Strip_Char('R', '0', text);
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}
