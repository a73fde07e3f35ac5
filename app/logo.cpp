// The group's logo, QVZ in block letters: rows 2 to 14 of the menu screen and, as plain
// text, the banner at the head of every application file.
#include "app/banner.h"

#include <string_view>

#include "app/logo.h"
#include "pc/cp437.h"

namespace {

// One drawing for both uses. On the menu each character takes its colour from its shape:
// the letter body (█ ▓ ▒) is light blue on blue, the top edges (▄) light blue, the drop
// shadow (░) blue and the shadow strokes (▌) white, all on black.
constexpr std::string_view kLogo[13] = {
    "  ▄▄▄▄▄▄▄▄▄▄▄▄▄           ▄▄▄▄           ▄▄▄▄       ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄",
    " ███████████████▌         ████▌          ████▌      ███████████████████▌",
    "████▌░░░░░░░░████▌        ████▌          ████▌      ███████████████████▌",
    "████▌        ████▌         ████▌        ████▌░       ░░░░░░░░░░░████▌░░░",
    "▓▓▓▓▌        ▓▓▓▓▌         ▓▓▓▓▌        ▓▓▓▓▌                 ▓▓▓▓▌░░",
    "▓▓▓▓▌        ▓▓▓▓▌          ▓▓▓▓▌      ▓▓▓▓▌░               ▓▓▓▓▌░░",
    "▓▓▓▓▌  ▓▓▓▌  ▓▓▓▓▌          ▓▓▓▓▌      ▓▓▓▓▌              ▓▓▓▓▌░░",
    "▓▓▓▓▌   ▓▓▓▌ ▓▓▓▓▌           ▓▓▓▓▌    ▓▓▓▓▌░            ▓▓▓▓▌░░",
    "▒▒▒▒▌    ▒▒▒▌▒▒▒▒▌            ▒▒▒▒▌  ▒▒▒▒▌░           ▒▒▒▒▌░░",
    " ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▌░             ▒▒▒▒▌▒▒▒▒▌░           ▒▒▒▒▌░",
    "  ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▌              ▒▒▒▒▒▒▒▌░           ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▌",
    "   ░░░░░░░░▒▒▒▒▒▒▌               ░▒▒▒▌░░            ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▌",
    "            ░░░░░░                 ░░░               ░░░░░░░░░░░░░░░░░░░",
};

}  // namespace

const std::array<std::string, 13>& Logo_Lines() {
    static const std::array<std::string, 13> lines = [] {
        std::array<std::string, 13> out;
        for (int i = 0; i < 13; ++i) out[i] = pc::cp437::from_utf8(kLogo[i]);
        return out;
    }();
    return lines;
}

std::string_view Logo_Drawing_Row(int k) { return kLogo[k - 1]; }

std::array<std::string, 14> Banner_Lines() {
    const auto& logo = Logo_Lines();
    std::array<std::string, 14> banner;
    for (int i = 0; i < 7; ++i) banner[i] = logo[i];
    for (int i = 6; i < 13; ++i) banner[i + 1] = logo[i];
    return banner;
}
