// What the terminal host costs: bytes sent for the first frame, for a fade step, for a typed
// character and for a Tab between fields (in each colour mode), the time to build frames,
// the processor time from start to the first frame, and the processor time the real program
// uses while it waits for input.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "app/forms.h"
#include "app/screens.h"
#include "console/key_reader.h"
#include "console/palette.h"
#include "console/regions.h"
#include "console/video.h"
#include "fields/field_table.h"
#include "host/scripted_host.h"
#include "host/terminal_frames.h"
#include "host/terminal_host.h"
#include "host/terminal_presenter.h"
#include "pc/keyboard_layout.h"
#include "pc/machine.h"
#include "pc/text_console.h"

namespace {

// An xterm-like terminal (its entry has rep, ech and bce); with `palette`, one that also
// answered the palette question, so the fade goes through a palette entry.
host::TerminalCaps caps_for(host::ColourMode mode, bool palette = false) {
    host::TerminalCaps caps;
    caps.colour = mode;
    caps.utf8 = true;
    caps.rep = caps.ech = caps.bce = true;
    caps.palette = palette;
    return caps;
}

// The scripted host, presenting as the terminal host does: at most once per frame time of its
// virtual clock and always before a wait for input. It notes the size of every frame (and
// prints each one when QVZ_BENCH_DUMP is set).
class PresentingHost : public host::ScriptedHost {
public:
    explicit PresentingHost(const host::TerminalCaps& caps) : frames_(caps) {}

    void wait(host::Micros deadline, bool wake_on_input) override {
        const host::Micros t = now();
        if (frames_.due(t, wake_on_input)) present(t);
        ScriptedHost::wait(deadline, wake_on_input);
    }

    struct Frame {
        std::string phase;
        std::size_t bytes;
    };
    std::vector<Frame> frames;
    std::string phase = "first";

private:
    // The terminal host's own frames: what changed since the last one.
    void present(host::Micros t) {
        if (!frames_.changed()) return;
        out_.clear();
        frames_.make(out_, true);
        if (out_.empty()) return;
        frames.push_back({phase, out_.size()});
        if (std::getenv("QVZ_BENCH_DUMP") != nullptr) {
            std::string shown;
            for (unsigned char c : out_) {
                if (c == 0x1B) shown += "\\e";
                else if (c < 0x20 || c >= 0x7F) { char b[8]; std::snprintf(b, sizeof b, "\\x%02X", c); shown += b; }
                else shown += static_cast<char>(c);
            }
            std::fprintf(stderr, "%s %zu: %.300s\n", phase.c_str(), out_.size(), shown.c_str());
        }
        frames_.sent(t);
    }

    host::FrameMaker frames_;
    std::string out_;
};

void start_units() {
    pc::console_start();
    Detect_Adapter();
    Init_Key_Reader();
    Init_Screen_Regions();
    Init_Field_Engine();
}

// Typed into the courier form's handle field, here, in the tmux run and in the peer.
constexpr const char* kWord = "NightOwlOfTheCourier";

// The start-up and fade of the menu, then the courier form: a 20-character handle typed a
// key at a time, Tab to the next field, F10.
void run_scenario(PresentingHost& h) {
    h.then([&] { h.phase = "typing"; }).type(kWord);
    h.then([&] { h.phase = "tab"; }).key(9, 0x0F);
    h.then([&] { h.phase = "end"; }).extended(pc::scan::F10);
    start_units();
    Set_Palette(9, 0, 0, 0);
    Set_Palette(1, 0, 0, 0);
    Show_Screen(Menu_Screen());
    Set_Palette(9, 0, 0, 0);
    Set_Palette(1, 0, 0, 0);
    for (int step = 0; step <= 20; ++step) {
        pc::delay_ms(1);
        if (step == 1) h.phase = "fade";
        Wait_Retrace();
        Wait_Retrace();
        Wait_Retrace();
        Set_Palette(9, 0, static_cast<std::uint8_t>(3 * step / 2), static_cast<std::uint8_t>(3 * step / 2));
        Set_Palette(1, 0, static_cast<std::uint8_t>(step), static_cast<std::uint8_t>(step));
    }
    h.phase = "form";
    try {
        Courier_Form();
    } catch (const host::ScriptEnded&) {
    } catch (const pc::ProgramEnd&) {
    }
}

double average(const PresentingHost& h, const std::string& phase, bool per_frame = true) {
    std::size_t bytes = 0, n = 0;
    for (const auto& f : h.frames) {
        if (f.phase == phase) {
            bytes += f.bytes;
            ++n;
        }
    }
    if (n == 0) return 0;
    return per_frame ? static_cast<double>(bytes) / static_cast<double>(n) : static_cast<double>(bytes);
}

// Runs in a scratch directory, so that the form's application file lands there.
struct ScratchDir {
    ScratchDir() {
        char pattern[] = "/tmp/qvz-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr && getcwd(old, sizeof old) != nullptr && chdir(pattern) == 0) {
            path = pattern;
        }
    }
    ~ScratchDir() {
        if (path.empty()) return;
        if (chdir(old) != 0) return;
        const std::string rm = "rm -rf '" + path + "'";
        if (std::system(rm.c_str()) != 0) return;
    }
    char old[4096] = {};
    std::string path;
};

void BM_BytesSent(benchmark::State& state, host::ColourMode mode, bool palette) {
    ScratchDir scratch;
    for (auto _ : state) {
        pc::power_on();
        PresentingHost h(caps_for(mode, palette));
        pc::attach_host(&h);
        run_scenario(h);
        pc::attach_host(nullptr);
        state.counters["first_frame"] = average(h, "first", false);
        state.counters["fade_step"] = average(h, "fade");
        state.counters["typed_char"] = average(h, "typing", false) / static_cast<double>(std::strlen(kWord));
        state.counters["tab"] = average(h, "tab", false);
        state.counters["form_open"] = average(h, "form", false);
    }
}
BENCHMARK_CAPTURE(BM_BytesSent, truecolour, host::ColourMode::TrueColour, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BytesSent, truecolour_palette, host::ColourMode::TrueColour, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BytesSent, indexed256, host::ColourMode::Indexed256, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BytesSent, indexed256_palette, host::ColourMode::Indexed256, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BytesSent, ansi16, host::ColourMode::Ansi16, false)->Iterations(1)->Unit(benchmark::kMillisecond);

void fill_varied_screen() {
    for (int i = 0; i < pc::kColumns * pc::kRows; ++i) {
        pc::machine.video[2 * i] = static_cast<std::uint8_t>(0xB0 + i % 4);
        pc::machine.video[2 * i + 1] = static_cast<std::uint8_t>((i / 7) % 0x80);
    }
}

void BM_FullRedraw(benchmark::State& state) {
    pc::power_on();
    fill_varied_screen();
    host::Presenter presenter(caps_for(host::ColourMode::TrueColour));
    host::Picture picture;
    pc::capture_picture(picture);
    std::string out;
    for (auto _ : state) {
        presenter.invalidate();
        out.clear();
        presenter.frame(picture, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_FullRedraw);

void BM_UnchangedFrame(benchmark::State& state) {
    pc::power_on();
    fill_varied_screen();
    host::Presenter presenter(caps_for(host::ColourMode::TrueColour));
    host::Picture picture;
    pc::capture_picture(picture);
    std::string out;
    presenter.frame(picture, out);
    for (auto _ : state) {
        out.clear();
        pc::capture_picture(picture);
        presenter.frame(picture, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_UnchangedFrame);

// Reads and throws away what `fd` sends for `ms` milliseconds (or until it closes).
void drain(int fd, int ms);

double cpu_ms() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void drain(int fd, int ms) {
    char buf[65536];
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= ms) return;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(ms - elapsed)) > 0 && read(fd, buf, sizeof buf) <= 0) return;
    }
}

// From power on to the first frame written, on a pseudo-terminal.
void BM_StartToFirstFrame(benchmark::State& state) {
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    for (auto _ : state) {
        const double t0 = cpu_ms();
        pc::power_on();
        host::TerminalHost::Options options;
        options.query_timeout = 0;  // nobody answers the start-up questions here
        options.in_fd = options.out_fd = slave;
        options.caps = caps_for(host::ColourMode::TrueColour);
        options.handle_signals = false;
        host::TerminalHost terminal(options);
        pc::attach_host(&terminal);
        std::string error;
        terminal.start(error);
        start_units();
        Show_Screen(Menu_Screen());
        terminal.wait(pc::now() + 1, false);
        state.counters["cpu_ms"] = cpu_ms() - t0;
        state.counters["bytes"] = static_cast<double>(terminal.bytes_written());
        state.PauseTiming();
        terminal.finish();
        pc::attach_host(nullptr);
        drain(master, 10);
        state.ResumeTiming();
    }
    close(master);
    close(slave);
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(20)->Unit(benchmark::kMicrosecond);

#ifdef QVZ_APPLY_PATH
// Processor time of a running child in milliseconds (from the scheduler's nanosecond
// account), or -1 when it has ended.
double child_cpu_ms(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) return -1;
    char buf[1024];
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    const char* p = std::strrchr(buf, ')');
    if (p == nullptr || p[1] == '\0' || p[2] == 'Z') return -1;  // gone or ended
    std::snprintf(path, sizeof path, "/proc/%d/schedstat", static_cast<int>(pid));
    f = std::fopen(path, "r");
    if (f == nullptr) return -1;
    unsigned long long ns = 0;
    const int got = std::fscanf(f, "%llu", &ns);
    std::fclose(f);
    return got == 1 ? static_cast<double>(ns) / 1e6 : -1;
}

long peak_rss_kib(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    }
    std::fclose(f);
    return kib;
}

// Starts the real program on a new 80 x 25 pseudo-terminal in 24-bit colour; the terminal's
// side comes back in `master`. -1 when no pseudo-terminal could be had.
pid_t start_real_program(int& master) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("COLORTERM", "truecolor", 1);
        execl(QVZ_APPLY_PATH, "apply", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// The real program started on a pseudo-terminal, to the moment its first frame (which
// begins by clearing the screen) arrives: processor time of the process (exec and dynamic
// linking included) and real time.
void BM_ProgramStart(benchmark::State& state) {
    double cpu = 0, wall = 0;
    int runs = 0;
    for (auto _ : state) {
        timespec t0;
        clock_gettime(CLOCK_MONOTONIC, &t0);
        int master = -1;
        const pid_t pid = start_real_program(master);
        if (pid < 0) {
            state.SkipWithError("forkpty failed");
            return;
        }
        std::string seen;
        char buf[4096];
        bool answered = false;
        while (seen.find("\x1b[2J") == std::string::npos) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) break;
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;
            seen.append(buf, static_cast<std::size_t>(n));
            // Answered as a terminal answers the start-up round (device attributes only).
            static constexpr char kAttributes[] = "\x1b[?64;1;2;6;22c";
            if (!answered && seen.find("\x1b[c") != std::string::npos) {
                answered = write(master, kAttributes, sizeof kAttributes - 1) ==
                           static_cast<ssize_t>(sizeof kAttributes - 1);
            }
        }
        const double used = child_cpu_ms(pid);
        timespec t1;
        clock_gettime(CLOCK_MONOTONIC, &t1);
        if (seen.find("\x1b[2J") != std::string::npos && used >= 0) {
            cpu += used;
            wall += static_cast<double>(t1.tv_sec - t0.tv_sec) * 1e3 +
                    static_cast<double>(t1.tv_nsec - t0.tv_nsec) / 1e6;
            ++runs;
        }
        kill(pid, SIGTERM);
        drain(master, 50);
        int status = 0;
        waitpid(pid, &status, 0);
        close(master);
    }
    // -1: the program never drew its first frame.
    state.counters["cpu_ms"] = runs > 0 ? cpu / runs : -1;
    state.counters["wall_ms"] = runs > 0 ? wall / runs : -1;
}
BENCHMARK(BM_ProgramStart)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The real program on a pseudo-terminal: processor time while it waits on the menu and in a
// form for 10 s each, and its peak memory.
void BM_IdleCpu(benchmark::State& state) {
    constexpr int kIdleMs = 10000;
    ScratchDir scratch;
    for (auto _ : state) {
        int master = -1;
        const pid_t pid = start_real_program(master);
        if (pid < 0) {
            state.SkipWithError("forkpty failed");
            return;
        }
        drain(master, 1500);  // start-up and fade
        const double menu_start = child_cpu_ms(pid);
        drain(master, kIdleMs);
        const double menu_end = child_cpu_ms(pid);
        if (write(master, "1", 1) != 1) break;
        drain(master, 1000);
        const double form_start = child_cpu_ms(pid);
        drain(master, kIdleMs);
        const double form_end = child_cpu_ms(pid);
        const long rss = peak_rss_kib(pid);
        const bool ran = menu_start >= 0 && form_end >= 0;
        // -1: the program did not stay on the menu and in a form.
        state.counters["menu_idle_cpu_ms"] = ran ? menu_end - menu_start : -1;
        state.counters["form_idle_cpu_ms"] = ran ? form_end - form_start : -1;
        state.counters["startup_and_fade_cpu_ms"] = ran ? menu_start : -1;
        state.counters["idle_seconds"] = kIdleMs / 1000.0;
        state.counters["peak_rss_kib"] = static_cast<double>(rss);
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        close(master);
    }
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
