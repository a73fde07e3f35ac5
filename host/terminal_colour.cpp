/*
 * Reduces a 0xRRGGBB colour to what a terminal's colour mode can show. terminal_colour picks the
 * route by mode, and both matchers split the colour into channels and keep the candidate at the
 * smallest squared distance. Nothing is stored between calls, so they may come in any order.
 */
#include "host/terminal_colour.h"

#include <cstdlib>

namespace host {

namespace {

// The steps are uneven (95, then 40 each), so the nearest is searched for, not divided out.
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// VGA RGB of the ANSI colours, in ANSI order.
constexpr std::uint32_t kAnsiRgb[16] = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

int red(std::uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }
int green(std::uint32_t rgb) { return static_cast<int>((rgb >> 8) & 0xFF); }
int blue(std::uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

int distance(int r1, int g1, int b1, int r2, int g2, int b2) {
    return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

// A tie keeps the lower step: 115 lies 20 from both 95 and 135 and gives step 1.
int nearest_cube_step(int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
    }
    return best;
}

}  // namespace

std::uint8_t nearest_256(std::uint32_t rgb) {
    const int r = red(rgb), g = green(rgb), b = blue(rgb);
    // Squared distance is a sum over channels, so matching each channel alone still finds the
    // nearest cube colour.
    const int cr = nearest_cube_step(r), cg = nearest_cube_step(g), cb = nearest_cube_step(b);
    int best_index = 16 + 36 * cr + 6 * cg + cb;
    int best = distance(r, g, b, kCubeLevels[cr], kCubeLevels[cg], kCubeLevels[cb]);
    for (int i = 0; i < 24; ++i) {
        const int level = 8 + 10 * i;
        const int d = distance(r, g, b, level, level, level);
        // On a tie the cube colour stays. 0x808080 is 147 from cube level 135 but 0 from grey 128
        // (i = 12), giving 244.
        if (d < best) {
            best = d;
            best_index = 232 + i;
        }
    }
    return static_cast<std::uint8_t>(best_index);
}

std::uint8_t nearest_ansi16(std::uint32_t rgb, int taken, bool dim) {
    const int r = red(rgb), g = green(rgb), b = blue(rgb);
    int best_index = 0;
    // Negative means no candidate yet; entry 0 may be the one skipped.
    int best = -1;
    for (int i = 0; i < (dim ? 8 : 16); ++i) {
        if (i == taken) continue;
        const int d = distance(r, g, b, red(kAnsiRgb[i]), green(kAnsiRgb[i]), blue(kAnsiRgb[i]));
        if (best < 0 || d < best) {
            best = d;
            best_index = i;
        }
    }
    return static_cast<std::uint8_t>(best_index);
}

std::uint32_t terminal_colour(ColourMode mode, std::uint32_t rgb, int taken, bool dim) {
    switch (mode) {
    case ColourMode::TrueColour: return rgb & 0xFFFFFF;
    case ColourMode::Indexed256: return nearest_256(rgb);
    case ColourMode::Ansi16: return nearest_ansi16(rgb, taken, dim);
    }
    return 0;
}

}  // namespace host
