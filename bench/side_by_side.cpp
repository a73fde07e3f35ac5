// This program beside two peers, `dialog --form` and `whiptail --inputbox`, each run on its own
// pseudo-terminal that answers queries as xterm does (TERM=xterm-256color, 80 x 25, UTF-8):
// bytes until the screen stands still and of its first frame, per typed character (a
// 20-character word typed a key at a time) and per move to the next field; the time until
// the screen is complete through a link of 9600 bps, 56 kbps and 1 Mbps; wake-ups, processor
// time and bytes while it waits for a key; peak memory. Figures to read, not a test.
// Usage: qvz_side_by_side [path/to/apply]   (BENCH_IDLE_SECONDS, default 30)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/pty_terminal.h"

namespace {

// Exactly 20 characters: measure divides the typed bytes by a literal 20.0, so a word of another
// length needs that divisor changed too.
constexpr const char* kWord = "NightOwlOfTheCourier";

// main fills this by position, so the order of the members matters. The apply entries stop before
// peer and keep its default of false.
struct Program {
    std::string name;
    std::vector<std::string> argv;
    std::vector<std::string> env;
    bool answer_palette = true;
    std::string open_key;   // opens the form from the menu ("" when it starts in one)
    std::string next_field; // moves to the next field
    bool peer = false;
};

// Each figure starts at -1, meaning not measured: cell prints it as a dash and best_peer skips it.
// Zero is a real result, for example no bytes while idle.
struct Figures {
    double start_bytes = -1, first_frame = -1, open_bytes = -1, per_char = -1, next_field = -1;
    double start_wakeups = -1;
    double link_s[3] = {-1, -1, -1};
    double idle_wakeups = -1, idle_cpu_ms = -1, idle_bytes = -1, rss_kib = -1;
};

constexpr double kLinks[3] = {9600, 56000, 1000000};  // bits per second, 10 bits a byte

PtyTerminal::Options options_for(const Program& p, const std::string& dir, double bps) {
    PtyTerminal::Options o;
    o.argv = p.argv;
    o.env = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=", "TMUX=", "STY=", "COLORTERM="};
    // The program's own settings follow the common ones, so the 16-colour entry's TERM=xterm comes
    // after TERM=xterm-256color and counts on the later one taking effect.
    for (const std::string& e : p.env) o.env.push_back(e);
    o.directory = dir;
    // At 10 bits a byte, 9600 bps becomes 960 bytes per second. The interactive run in measure
    // passes 0 instead of a link speed.
    o.bytes_per_second = bps / 10;
    o.answer_palette = p.answer_palette;
    return o;
}

// The bytes of the first frame: what came before the first pause of 20 ms.
double first_frame(const PtyTerminal& t) {
    std::size_t bytes = 0;
    std::uint64_t last = 0;
    for (const PtyTerminal::Chunk& c : t.chunks()) {
        // The bytes > 0 test keeps the wait before any output from ending the frame, as last is
        // still 0 then. With output at 5000, 15000 and 40000 us, the third chunk is past 15000 +
        // 20000 and is left out.
        if (bytes > 0 && c.at_us > last + 20000) break;
        bytes += c.bytes;
        last = c.at_us;
    }
    return static_cast<double>(bytes);
}

// One session yields the figures for start-up, form, idling, typing and moving, in that order;
// then a fresh launch for each link speed yields its completion time.
Figures measure(const Program& p, const std::string& dir, int idle_seconds) {
    Figures f;
    {
        PtyTerminal t(options_for(p, dir, 0));
        // Returning here also skips the link runs, so a program that cannot start shows dashes in
        // its whole column.
        if (!t.started()) return f;
        t.settle(600, 10000);
        f.start_bytes = static_cast<double>(t.received().size());
        f.start_wakeups = static_cast<double>(t.wakeups());
        f.first_frame = first_frame(t);
        // The peers have no open_key, so their open_bytes stays at -1.
        if (!p.open_key.empty()) {
            const std::size_t before = t.received().size();
            t.type(p.open_key);
            // Settling for 300 alone is shorter than that half second and could end before the
            // form is drawn.
            t.pump(600);  // the digit stays half a second before the form
            t.settle(300, 5000);
            f.open_bytes = static_cast<double>(t.received().size() - before);
        }
        // Waiting for a key.
        const long w0 = t.wakeups();
        // The idle figures are differences from these readings, taken once the form is still, so
        // start-up work is not counted in them.
        const double c0 = t.cpu_ms();
        const std::size_t b0 = t.received().size();
        t.pump(idle_seconds * 1000);
        f.idle_wakeups = static_cast<double>(t.wakeups() - w0);
        f.idle_cpu_ms = t.cpu_ms() - c0;
        f.idle_bytes = static_cast<double>(t.received().size() - b0);
        const std::size_t typed0 = t.received().size();
        for (const char* c = kWord; *c != '\0'; ++c) {
            t.type(std::string(1, *c));
            // Letting the screen settle after each key keeps the program from merging several keys
            // into one redraw, which would make the cost per character look too low.
            t.settle(60, 2000);
        }
        f.per_char = static_cast<double>(t.received().size() - typed0) / 20.0;
        const std::size_t moved0 = t.received().size();
        t.type(p.next_field);
        t.settle(100, 2000);
        f.next_field = static_cast<double>(t.received().size() - moved0);
        // Read last, so the peak covers opening, idling, typing and moving.
        f.rss_kib = static_cast<double>(t.peak_rss_kib());
        t.finish();
    }
    // No key is sent in these runs, so a program with an open_key is timed to its menu, not to its
    // form.
    for (int i = 0; i < 3; ++i) {
        PtyTerminal t(options_for(p, dir, kLinks[i]));
        if (!t.started()) continue;
        t.settle(800, 120000);
        // The arrival of the last chunk is the end point, so the quiet time spent in settle is not
        // counted: 2500000 us gives 2.5 s. Without output the figure stays at -1.
        if (!t.chunks().empty()) f.link_s[i] = static_cast<double>(t.chunks().back().at_us) / 1e6;
        t.finish();
    }
    return f;
}

std::string cell(double v, int decimals = 0) {
    if (v < 0) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    std::string apply = argc > 1 ? argv[1] : "";
#ifdef QVZ_APPLY_PATH
    if (apply.empty()) apply = QVZ_APPLY_PATH;
#endif
    if (apply.empty() || access(apply.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "usage: %s path/to/apply\n", argv[0]);
        return 2;
    }
    // Each program runs in a scratch directory.
    apply = std::filesystem::absolute(apply).string();
    const char* idle_env = std::getenv("BENCH_IDLE_SECONDS");
    const int idle_seconds = idle_env != nullptr ? std::atoi(idle_env) : 30;
    // mkdtemp replaces the X's in place, so this must be a writable array; dir points into it.
    char tmpl[] = "/tmp/qvz-side-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (dir == nullptr) return 1;

    // The first entry must stay first, because the ratio column is computed from figures[0]. Peers
    // are appended below, and figures keeps the same order as programs.
    std::vector<Program> programs = {
        {"apply, 24-bit", {apply}, {"COLORTERM=truecolor"}, true, "1", "\t"},
        {"apply, 24-bit, no OSC 4", {apply}, {"COLORTERM=truecolor"}, false, "1", "\t"},
        {"apply, 256 colours", {apply}, {}, true, "1", "\t"},
        {"apply, 16 colours", {apply}, {"TERM=xterm"}, true, "1", "\t"},
    };
    auto have = [](const char* tool) {
        const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    };
    if (have("dialog")) {
        // The final 0 of each field makes dialog limit input to the shown width of 40, which
        // leaves room for the whole typed word.
        programs.push_back({"dialog --form", {"dialog", "--form", "Courier application", "12", "66", "3",
                            "Handle:", "1", "1", "", "1", "20", "40", "0",
                            "Real First Name:", "2", "1", "", "2", "20", "40", "0",
                            "Voice #:", "3", "1", "", "3", "20", "40", "0"},
                            {}, true, "", "\x1bOB", true});
    } else {
        std::printf("side_by_side: dialog is not installed; no figures for it\n");
    }
    if (have("whiptail")) {
        programs.push_back({"whiptail --inputbox", {"whiptail", "--inputbox", "Handle", "8", "60"},
                            {}, true, "", "\t", true});
    } else {
        std::printf("side_by_side: whiptail is not installed; no figures for it\n");
    }

    std::printf("side_by_side: %d s waits, word '%s', links 9600 bps / 56 kbps / 1 Mbps\n",
                idle_seconds, kWord);
    std::vector<Figures> figures;
    for (const Program& p : programs) {
        // Pushes out the lines printed so far before a measurement that can take minutes.
        std::fflush(stdout);
        figures.push_back(measure(p, dir, idle_seconds));
    }
    std::filesystem::remove_all(dir);

    // The best peer of each column, for the ratios.
    auto best_peer = [&](auto get) {
        double best = -1;
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const double v = get(figures[i]);
            // Lower is better in every column, and each column picks its own winner: peers at 900
            // and 400 give 400. With no measured peer the result is -1.
            if (programs[i].peer && v >= 0 && (best < 0 || v < best)) best = v;
        }
        return best;
    };
    struct Column {
        const char* title;
        double (*get)(const Figures&);
        int decimals;
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in
    // Column.
    const Column columns[] = {
        {"start-up bytes", [](const Figures& f) { return f.start_bytes; }, 0},
        {"first frame bytes", [](const Figures& f) { return f.first_frame; }, 0},
        {"start-up wake-ups", [](const Figures& f) { return f.start_wakeups; }, 0},
        {"form open bytes", [](const Figures& f) { return f.open_bytes; }, 0},
        {"bytes / typed char", [](const Figures& f) { return f.per_char; }, 2},
        {"next field bytes", [](const Figures& f) { return f.next_field; }, 0},
        {"complete @9600 bps s", [](const Figures& f) { return f.link_s[0]; }, 2},
        {"complete @56 kbps s", [](const Figures& f) { return f.link_s[1]; }, 2},
        {"complete @1 Mbps s", [](const Figures& f) { return f.link_s[2]; }, 3},
        {"idle wake-ups", [](const Figures& f) { return f.idle_wakeups; }, 0},
        {"idle CPU ms", [](const Figures& f) { return f.idle_cpu_ms; }, 2},
        {"idle bytes", [](const Figures& f) { return f.idle_bytes; }, 0},
        {"peak RSS KiB", [](const Figures& f) { return f.rss_kib; }, 0},
    };
    std::printf("\n| |");
    for (const Program& p : programs) std::printf(" %s |", p.name.c_str());
    std::printf(" this program / best peer |\n|---|");
    // One pass more than there are programs, for the ratio column; the title column's rule is
    // already printed.
    for (std::size_t i = 0; i <= programs.size(); ++i) std::printf("---|");
    std::printf("\n");
    for (const Column& c : columns) {
        std::printf("| %s |", c.title);
        for (const Figures& f : figures) std::printf(" %s |", cell(c.get(f), c.decimals).c_str());
        const double best = best_peer(c.get);
        const double ours = c.get(figures[0]);
        // Needing best above 0 avoids a division by zero. Ours at 300 against 400 prints 0.75, so
        // below 1 means this program does better. Two zeros print an equals sign, and a zero peer
        // against a larger figure prints a dash.
        if (best > 0 && ours >= 0) {
            std::printf(" %.2f |\n", ours / best);
        } else if (best == 0 && ours == 0) {
            std::printf(" = |\n");
        } else {
            std::printf(" - |\n");
        }
    }
    std::printf("\n(ratio: the first column, 24-bit with the palette fade, against the lower of the\n"
                " two peers; form open: the menu key to a still form; next field: Tab, Down in\n"
                " dialog (in its keypad mode), whose Tab goes to its buttons; idle: %d s waiting for a key in the form)\n",
                idle_seconds);
    return 0;
}
