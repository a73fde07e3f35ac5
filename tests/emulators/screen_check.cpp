// Checks a screenshot of a real terminal emulator against what the program shows at that
// moment, without a reference image: the scenario is replayed on the scripted host up to the
// screenshot, and the cells and colours the PC then holds say what every cell of the picture
// must look like. Gross rendering faults show up as measured figures:
//   * solid cells (blank, or a full block) must show their colour at their centre;
//   * two solid cells of one colour stacked in a column must join without a single pixel
//     row of another colour between them (a block glyph shorter than the cell leaves rows of
//     the background showing, the fault that breaks up the logo); required with the case
//     "blocks";
//   * every other cell must show its foreground colour somewhere.
// The character grid is found from the picture itself (cell size and padding that fit best).
//
// The colours a cell must show are the PC's, passed through what the program sends to this
// terminal (24-bit, the nearest of 256, or the nearest of 16 in the emulator's own palette),
// found from the environment recorded inside the emulator.
//
//   screen_check report        the expected report of the scenario, to stdout
//   screen_check shot SCENARIO CASES ENV EMULATOR NAME PICTURE.ppm
//                              exit 0 when the picture passes, 1 when not
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/program.h"
#include "host/scripted_host.h"
#include "host/terminal_caps.h"
#include "host/terminal_colour.h"
#include "host/terminal_fold.h"
#include "host/terminal_presenter.h"
#include "pc/keyboard_layout.h"
#include "pc/machine.h"
#include "support/courier_example.h"

namespace {

constexpr int kCols = 80;
constexpr int kRows = 25;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb rgb_of(std::uint32_t v) { return {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)}; }

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// ---- The scenario ----------------------------------------------------------------------

struct Step {
    std::string verb;
    std::vector<std::string> words;
    std::string rest;  // the text after the verb, for "type"
};

std::vector<Step> read_scenario(const std::string& path, const std::set<std::string>& cases) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<Step> steps;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            const auto close = line.find(']');
            if (close == std::string::npos) throw std::runtime_error("bad line: " + line);
            std::string name = line.substr(1, close - 1);
            const bool negated = !name.empty() && name[0] == '-';
            if (negated) name.erase(0, 1);
            if (cases.count(name) == (negated ? 1u : 0u)) continue;
            line.erase(0, close + 1);
            while (!line.empty() && line[0] == ' ') line.erase(0, 1);
        }
        Step step;
        const auto space = line.find(' ');
        step.verb = line.substr(0, space);
        if (space != std::string::npos) step.rest = line.substr(space + 1);
        std::istringstream words(step.rest);
        for (std::string w; words >> w;) step.words.push_back(w);
        steps.push_back(step);
    }
    return steps;
}

struct Shot {};

std::uint8_t scan_of_key(const std::string& name) {
    static const std::map<std::string, std::uint8_t> extended = {
        {"Home", 0x47}, {"Up", 0x48},     {"Left", 0x4B},   {"Right", 0x4D},
        {"End", 0x4F},  {"Down", 0x50},   {"Insert", 0x52}, {"Delete", 0x53},
        {"F1", 0x3B},   {"F2", 0x3C},     {"F3", 0x3D},     {"F4", 0x3E},
        {"F5", 0x3F},   {"F6", 0x40},     {"F7", 0x41},     {"F8", 0x42},
        {"F9", 0x43},   {"F10", 0x44},    {"shift+Tab", 0x0F},
    };
    const auto it = extended.find(name);
    if (it != extended.end()) return it->second;
    if (name.size() == 5 && name.rfind("alt+", 0) == 0) return pc::scan_code_of(std::uint8_t(name[4]));
    throw std::runtime_error("unknown key " + name);
}

void add_keys(host::ScriptedHost& host, const std::vector<std::string>& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string& k = keys[i];
        if (k == "Tab") host.key(9, 0x0F);
        else if (k == "BackSpace") host.key(8, 0x0E);
        else if (k == "Return") host.key(13, 0x1C);
        else if (k == "Escape" && i + 1 < keys.size() && keys[i + 1].size() == 1 &&
                 keys[i + 1][0] >= '0' && keys[i + 1][0] <= '9') {
            // Esc and a digit: the function key of that number, 0 being F10.
            const int n = keys[++i][0] == '0' ? 10 : keys[i][0] - '0';
            host.extended(std::uint8_t(0x3B + n - 1));
        } else if (k == "Escape") host.key(27, 0x01);
        else if (k.size() == 1) host.type(k);
        else host.extended(scan_of_key(k));
    }
}

// What the program makes of typed UTF-8 text: each character folded to printable ASCII or
// dropped.
std::string folded(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        char32_t cp = length == 1 ? b : b & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + std::size_t(k) < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + std::size_t(k)]) & 0x3F);
        i += std::size_t(length);
        if (const char c = host::fold_to_ascii(cp)) out += c;
    }
    return out;
}

// The scripted host, with a click whose release comes while the program sits in the wait
// that follows the press, as a real click's does.
class ReplayHost : public host::ScriptedHost {
public:
    void wait(host::Micros deadline, bool wake_on_input) override {
        if (!wake_on_input && release_pending) {
            pc::mouse_set_buttons(0);
            release_pending = false;
        }
        ScriptedHost::wait(deadline, wake_on_input);
    }
    bool release_pending = false;
};

// Replays the steps up to the screenshot `target` and leaves the PC as it then is.
void replay(const std::vector<Step>& steps, const std::string& target) {
    ReplayHost host;
    pc::power_on();
    pc::attach_host(&host);
    bool reached = false;
    bool too_small = false;  // the window is below 80 x 25: input does nothing
    for (const Step& s : steps) {
        if (too_small && s.verb != "resize" && s.verb != "pause" && s.verb != "shot") continue;
        if (s.verb == "shot") {
            if (!s.words.empty() && s.words[0] == target) {
                // Long enough for the fade, the form's opening and any pointer wait.
                host.pause(3'000'000).then([] { throw Shot{}; });
                reached = true;
                break;
            }
        } else if (s.verb == "type") {
            host.type(folded(s.rest));
        } else if (s.verb == "key") {
            add_keys(host, s.words);
        } else if (s.verb == "move") {
            host.mouse_move(std::stoi(s.words.at(0)), std::stoi(s.words.at(1))).pause(500'000);
        } else if (s.verb == "click") {
            host.then([&host] {
                pc::mouse_set_buttons(1);
                host.release_pending = true;
            });
            host.pause(500'000);
        } else if (s.verb == "pause") {
            host.pause(std::stoll(s.words.at(0)) * 1000);
        } else if (s.verb == "resize") {
            // The form is the same again once the window has its size back.
            too_small = std::stoi(s.words.at(0)) < kCols || std::stoi(s.words.at(1)) < kRows;
        } else if (s.verb == "point" || s.verb == "end") {
            // The first pointer report only sets the origin; the end needs no input.
        } else {
            throw std::runtime_error("unknown step " + s.verb);
        }
    }
    if (!reached) throw std::runtime_error("no screenshot named " + target);
    try {
        run_application();
    } catch (const Shot&) {
    } catch (const pc::ProgramEnd&) {
    } catch (const host::ScriptEnded&) {
    }
    pc::attach_host(nullptr);
}

// ---- The picture ---------------------------------------------------------------------

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    Rgb at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

// A binary PPM (P6, maxval 255), as ImageMagick writes it.
Image read_ppm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    Image img;
    in >> magic >> img.width >> img.height >> maxval;
    if (!in || magic != "P6" || maxval != 255 || img.width <= 0 || img.height <= 0)
        throw std::runtime_error(path + " is not an 8-bit binary PPM");
    in.get();
    img.pixels.resize(std::size_t(img.width) * std::size_t(img.height) * 3);
    in.read(reinterpret_cast<char*>(img.pixels.data()), std::streamsize(img.pixels.size()));
    if (!in) throw std::runtime_error(path + " is cut short");
    return img;
}

struct Cell {
    std::uint8_t ch = 0;
    Rgb fg, bg;
    bool blink = false;
    bool solid() const { return !blink && (ch == 0x20 || ch == 0x00 || ch == 0xFF || ch == 0xDB); }
    Rgb solid_colour() const { return ch == 0xDB ? fg : bg; }
};

struct Grid {
    int cw = 0, ch = 0, ox = 0, oy = 0;
    int x(int col) const { return ox + col * cw + cw / 2; }   // centre, col 0-based
    int y(int row) const { return oy + row * ch + ch / 2; }
};

constexpr int kSolidTolerance = 24;
constexpr int kGlyphTolerance = 40;

// ---- What the terminal shows for a colour --------------------------------------------

std::map<std::string, std::string> recorded_env;

const char* recorded(const char* name) {
    const auto it = recorded_env.find(name);
    return it == recorded_env.end() ? nullptr : it->second.c_str();
}

void read_env(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) recorded_env[line.substr(0, eq)] = line.substr(eq + 1);
    }
}

// The default 16-colour palettes of the emulators, in ANSI order.
std::uint32_t ansi_palette(const std::string& emulator, int index) {
    static const std::uint32_t xterm[16] = {
        0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
        0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    static const std::uint32_t rxvt[16] = {
        0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000CD, 0xCD00CD, 0x00CDCD, 0xFAEBD7,
        0x404040, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    static const std::uint32_t kitty[16] = {
        0x000000, 0xCC0403, 0x19CB00, 0xCECB00, 0x0D73CC, 0xCB1ED1, 0x0DCDCD, 0xDDDDDD,
        0x767676, 0xF2201F, 0x23FD00, 0xFFFD00, 0x1A8FFF, 0xFD28FF, 0x14FFFF, 0xFFFFFF};
    const std::uint32_t* table = emulator == "urxvt" ? rxvt : emulator == "kitty" ? kitty : xterm;
    return table[index & 15];
}

std::uint32_t palette_256(int index) {
    static const int levels[6] = {0, 95, 135, 175, 215, 255};
    if (index >= 232) {
        const auto v = std::uint32_t(8 + 10 * (index - 232));
        return v << 16 | v << 8 | v;
    }
    const int i = index - 16;
    return std::uint32_t(levels[i / 36] << 16 | levels[i / 6 % 6] << 8 | levels[i % 6]);
}

struct Terminal {
    host::ColourMode mode = host::ColourMode::TrueColour;
    std::string emulator;
    // Where the emulator answered the program's palette question, the fading text colour is
    // drawn through a palette entry set to its exact colour.
    bool fade_entry = false;
    Rgb shown_colour(int colour) const {
        const std::uint32_t rgb = pc::rgb_of_colour(static_cast<std::uint8_t>(colour));
        return fade_entry && colour == host::kFadeColour ? rgb_of(rgb) : shown(rgb);
    }
    Rgb shown(std::uint32_t rgb) const {
        const std::uint32_t c = host::terminal_colour(mode, rgb);
        switch (mode) {
        case host::ColourMode::TrueColour: return rgb_of(c);
        case host::ColourMode::Indexed256: return rgb_of(palette_256(int(c)));
        case host::ColourMode::Ansi16: return rgb_of(ansi_palette(emulator, int(c)));
        }
        return rgb_of(c);
    }
};

std::vector<Cell> pc_cells(const Terminal& terminal) {
    std::vector<Cell> cells(kCols * kRows);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            Cell& cell = cells[std::size_t(r * kCols + c)];
            cell.ch = pc::cell_char(c + 1, r + 1);
            const std::uint8_t attr = pc::cell_attr(c + 1, r + 1);
            cell.fg = terminal.shown_colour(attr & 0x0F);
            cell.bg = terminal.shown_colour((attr >> 4) & 0x07);
            cell.blink = (attr & 0x80) != 0;
        }
    }
    return cells;
}

// The cell size and padding under which most solid cells show their colour at the centre.
Grid fit_grid(const Image& img, const std::vector<Cell>& cells) {
    // Cells of the most common solid colour (the black around everything) fit any grid;
    // the others decide.
    std::map<std::uint32_t, int> counts;
    auto key = [](const Rgb& c) { return std::uint32_t(c.r << 16 | c.g << 8 | c.b); };
    for (const Cell& cell : cells)
        if (cell.solid()) ++counts[key(cell.solid_colour())];
    std::uint32_t common = 0;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) most = n, common = colour;
    const bool others = counts.size() > 1;
    Grid best;
    int best_score = -1;
    for (int cw = img.width / kCols; cw >= std::max(1, img.width / kCols - 2); --cw) {
        for (int ch = img.height / kRows; ch >= std::max(1, img.height / kRows - 3); --ch) {
            const int max_ox = std::min(img.width - kCols * cw, 3 * cw);
            const int max_oy = std::min(img.height - kRows * ch, 3 * ch);
            for (int oy = 0; oy <= max_oy; ++oy) {
                for (int ox = 0; ox <= max_ox; ++ox) {
                    const Grid g{cw, ch, ox, oy};
                    int score = 0;
                    for (int i = 0; i < kCols * kRows; ++i) {
                        const Cell& cell = cells[std::size_t(i)];
                        if (cell.solid() && (!others || key(cell.solid_colour()) != common) &&
                            near(img.at(g.x(i % kCols), g.y(i / kCols)), cell.solid_colour(), kSolidTolerance))
                            ++score;
                    }
                    if (score > best_score) {
                        best_score = score;
                        best = g;
                    }
                }
            }
        }
    }
    return best;
}

struct Figures {
    int solid = 0, solid_ok = 0;
    int logo_solid = 0, logo_solid_ok = 0;
    int pairs = 0, pairs_ok = 0;
    int glyphs = 0, glyphs_ok = 0;
};

Figures measure(const Image& img, const std::vector<Cell>& cells, const Grid& g, int logo_rows) {
    Figures f;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            const Cell& cell = cells[std::size_t(r * kCols + c)];
            if (cell.solid()) {
                const bool ok = near(img.at(g.x(c), g.y(r)), cell.solid_colour(), kSolidTolerance);
                ++f.solid;
                f.solid_ok += ok;
                if (r < logo_rows) {
                    ++f.logo_solid;
                    f.logo_solid_ok += ok;
                }
                // A full block stacked on a cell of its own colour: the column through both
                // centres must be that colour all the way.
                if (r + 1 < kRows) {
                    const Cell& below = cells[std::size_t((r + 1) * kCols + c)];
                    if (below.solid() && (cell.ch == 0xDB || below.ch == 0xDB) &&
                        near(cell.solid_colour(), below.solid_colour(), 0)) {
                        ++f.pairs;
                        bool joined = true;
                        for (int y = g.y(r); y <= g.y(r + 1) && joined; ++y)
                            joined = near(img.at(g.x(c), y), cell.solid_colour(), kSolidTolerance);
                        f.pairs_ok += joined;
                    }
                }
            } else if (!cell.blink && !near(cell.fg, cell.bg, 0)) {
                ++f.glyphs;
                bool seen = false;
                for (int y = g.oy + r * g.ch; y < g.oy + (r + 1) * g.ch && !seen; ++y)
                    for (int x = g.ox + c * g.cw; x < g.ox + (c + 1) * g.cw && !seen; ++x)
                        seen = near(img.at(x, y), cell.fg, kGlyphTolerance);
                f.glyphs_ok += seen;
            }
        }
    }
    return f;
}

double share(int ok, int all) { return all == 0 ? 1.0 : double(ok) / double(all); }

int check_shot(const std::string& scenario, const std::string& case_list, const std::string& env,
               const std::string& emulator, const std::string& name, const std::string& ppm) {
    read_env(env);
    Terminal terminal;
    terminal.emulator = emulator;
    terminal.mode = host::detect_caps(recorded, true).colour;
    std::set<std::string> cases;
    std::istringstream list(case_list);
    for (std::string c; std::getline(list, c, ',');)
        if (!c.empty()) cases.insert(c);
    replay(read_scenario(scenario, cases), name);
    const Image img = read_ppm(ppm);
    if (img.width < kCols * 4 || img.height < kRows * 8) {
        std::printf("%s: FAIL: the picture is %d x %d pixels, too small for 80 x 25 cells\n",
                    name.c_str(), img.width, img.height);
        return 1;
    }
    // The grid found on the menu holds for the later pictures of the same window (their
    // few coloured solid cells fit it less surely): SCREEN_GRID="cw ch ox oy".
    Grid given_grid;
    const char* given = std::getenv("SCREEN_GRID");
    const bool grid_given =
        given != nullptr &&
        std::sscanf(given, "%d %d %d %d", &given_grid.cw, &given_grid.ch, &given_grid.ox, &given_grid.oy) == 4 &&
        given_grid.cw > 0 && given_grid.ch > 0 && given_grid.ox + kCols * given_grid.cw <= img.width &&
        given_grid.oy + kRows * given_grid.ch <= img.height;
    // The picture is judged as the emulator shows it with and without the palette entry (the
    // program uses it only where the emulator answered its question); the better fit counts.
    std::vector<Cell> cells;
    Grid g;
    Figures f;
    bool through_entry = false;
    for (const bool fade_entry : {false, true}) {
        terminal.fade_entry = fade_entry;
        std::vector<Cell> c = pc_cells(terminal);
        const Grid grid = grid_given ? given_grid : fit_grid(img, c);
        // The logo fills the first 13 rows of the menu.
        const Figures figures = measure(img, c, grid, name == "menu" ? 13 : 0);
        if (cells.empty() || figures.glyphs_ok + figures.solid_ok > f.glyphs_ok + f.solid_ok) {
            cells = std::move(c);
            g = grid;
            f = figures;
            through_entry = fade_entry;
        }
    }
    static const char* const modes[] = {"16 colours", "256 colours", "24-bit colour"};
    std::printf("%s: %s%s; cell %dx%d px at +%d+%d; solid cells %d/%d; logo solid cells %d/%d; "
                "stacked blocks joined %d/%d; glyph cells showing their colour %d/%d\n",
                name.c_str(), modes[int(terminal.mode)],
                through_entry ? " (fading colour through its palette entry)" : "", g.cw, g.ch, g.ox, g.oy, f.solid_ok, f.solid, f.logo_solid_ok,
                f.logo_solid, f.pairs_ok, f.pairs, f.glyphs_ok, f.glyphs);
    bool pass = true;
    auto require = [&](bool ok, const char* what) {
        if (!ok) std::printf("%s: FAIL: %s\n", name.c_str(), what);
        pass = pass && ok;
    };
    require(share(f.solid_ok, f.solid) >= 0.97, "solid cells do not show their colour");
    require(share(f.logo_solid_ok, f.logo_solid) >= 0.97, "the logo does not show its colours");
    if (cases.count("blocks") != 0)
        require(share(f.pairs_ok, f.pairs) >= 0.97,
                "stacked blocks do not join: rows of another colour show between them");
    require(share(f.glyphs_ok, f.glyphs) >= 0.97, "characters do not show their colours");
    return pass ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 1 && args[0] == "report") {
            const std::string bytes = Courier_Example_Bytes();
            std::fwrite(bytes.data(), 1, bytes.size(), stdout);
            return 0;
        }
        if (args.size() == 7 && args[0] == "shot")
            return check_shot(args[1], args[2], args[3], args[4], args[5], args[6]);
        std::fprintf(stderr,
                     "usage: screen_check report | shot SCENARIO CASES ENV EMULATOR NAME PICTURE.ppm\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "screen_check: %s\n", e.what());
        return 2;
    }
}
