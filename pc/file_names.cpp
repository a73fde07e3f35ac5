#include "pc/file_names.h"

#include <string_view>

namespace pc {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool forbidden_on_windows(unsigned char c) {
    if (c < 0x20) return true;
    switch (c) {
    case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*':
        return true;
    default: return false;
    }
}

// The part of the name that Windows compares with its device names: up to the first dot,
// without the blanks Windows drops before it.
bool names_a_device(std::string_view name) {
    std::string stem;
    for (char c : name.substr(0, name.find('.'))) stem += upper(c);
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == device) return true;
    if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT"))) {
        // A digit, or the CP437 superscript two (FDh), which Windows also counts as one.
        const auto last = static_cast<unsigned char>(stem[3]);
        return (last >= '0' && last <= '9') || last == 0xFD;
    }
    return false;
}

}  // namespace

std::string windows_plain_name(const std::string& name) {
    std::string plain = name;
    for (char& c : plain)
        if (forbidden_on_windows(static_cast<unsigned char>(c))) c = '_';
    if (names_a_device(plain)) plain.insert(plain.begin(), '_');
    return plain;
}

std::string local_file_name(const std::string& name) {
#ifdef _WIN32
    return windows_plain_name(name);
#else
    return name;
#endif
}

}  // namespace pc
