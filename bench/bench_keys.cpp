// What one key costs in-process, the whole way: the bytes a terminal sends are decoded, the
// key goes through the BIOS buffer, the key reader and the field engine, and the frame that
// shows the result is built. Only the write to the terminal is left out. The clock of the PC
// is virtual, so no time is spent waiting.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/forms.h"
#include "console/key_reader.h"
#include "console/regions.h"
#include "console/video.h"
#include "fields/field_table.h"
#include "host/scripted_host.h"
#include "host/terminal_decoder.h"
#include "host/terminal_core.h"
#include "host/terminal_frames.h"
#include "pc/machine.h"
#include "pc/text_console.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes what a terminal would send, one read at a time, each when the PC blocks for input;
// before that it presents the screen, as the terminal host does.
class WireHost : public host::Host {
public:
    WireHost(const host::TerminalCaps& caps, const std::vector<std::string>& reads)
        : frames_(caps), decoder_(caps.keys, caps.utf8, host::kEscTimeout), reads_(reads) {}

    host::Micros now() override { return clock_; }
    void speaker(unsigned) override {}

    void wait(host::Micros deadline, bool wake_on_input) override {
        if (!wake_on_input) {
            if (deadline != host::kForever && deadline > clock_) clock_ = deadline;
            return;
        }
        const Clock::time_point before = Clock::now();
        present();
        const Clock::time_point after = Clock::now();
        if (started_) frame_time += after - before;
        if (next_ == reads_.size()) {
            stop = after;
            throw host::ScriptEnded{};
        }
        if (!started_) {
            // The form is on the screen: from here on every step is the cost of keys.
            started_ = true;
            start = Clock::now();
        }
        clock_ += 1000;
        events_.clear();
        decoder_.feed(reads_[next_++], clock_, events_);
        for (const host::InputEvent& e : events_) {
            if (e.kind == host::InputEvent::Kind::Key) pc::push_key(e.ch, e.scan);
        }
    }

    Clock::time_point start, stop;
    Clock::duration frame_time{};
    std::size_t bytes = 0;

private:
    // The terminal host's own frames: what changed since the last one.
    void present() {
        if (!frames_.changed()) return;
        out_.clear();
        frames_.make(out_, true);
        if (started_) bytes += out_.size();
    }

    host::FrameMaker frames_;
    host::TerminalDecoder decoder_;
    const std::vector<std::string>& reads_;
    std::size_t next_ = 0;
    bool started_ = false;
    host::Micros clock_ = 0;
    std::vector<host::InputEvent> events_;
    std::string out_;
};

constexpr const char* kWord = "NightOwlOfTheCourier";

// Each field of the courier form gets the word, then Tab: typed characters mostly.
std::vector<std::string> typing_script() {
    std::vector<std::string> reads;
    for (int field = 0; field < 12; ++field) {
        for (const char* c = kWord; *c != '\0'; ++c) reads.emplace_back(1, *c);
        reads.emplace_back("\t");
    }
    return reads;
}

// Tab round the form's twelve fields, twenty times: each key redraws two fields and the help
// message.
std::vector<std::string> tab_script() { return std::vector<std::string>(240, "\t"); }

// The word typed once, then moved about in and edited: cursor keys, Home, End, Del,
// Backspace, Ins.
std::vector<std::string> editing_script() {
    std::vector<std::string> reads;
    for (const char* c = kWord; *c != '\0'; ++c) reads.emplace_back(1, *c);
    const char* round[] = {"\x1b[H", "\x1b[C", "\x1b[C", "\x1b[3~", "x", "\x1b[2~", "y",
                           "\x1b[2~", "\x1b[F", "\x7f", "z", "\x1b[D", "\x1b[D", "\x1b[1;5D"};
    for (int n = 0; n < 20; ++n) {
        for (const char* r : round) reads.emplace_back(r);
    }
    return reads;
}

void start_units() {
    pc::console_start();
    Detect_Adapter();
    Init_Key_Reader();
    Init_Screen_Regions();
    Init_Field_Engine();
}

void BM_Key(benchmark::State& state, std::vector<std::string> (*script)()) {
    const std::vector<std::string> reads = script();
    host::TerminalCaps caps;
    caps.colour = host::ColourMode::TrueColour;
    caps.utf8 = true;
    double total_s = 0, frame_s = 0, bytes = 0, keys = 0;
    for (auto _ : state) {
        pc::power_on();
        WireHost h(caps, reads);
        pc::attach_host(&h);
        start_units();
        try {
            Courier_Form();
        } catch (const host::ScriptEnded&) {
        }
        pc::attach_host(nullptr);
        const double s = std::chrono::duration<double>(h.stop - h.start).count();
        state.SetIterationTime(s);
        total_s += s;
        frame_s += std::chrono::duration<double>(h.frame_time).count();
        bytes += static_cast<double>(h.bytes);
        keys += static_cast<double>(reads.size());
    }
    state.counters["keys"] = static_cast<double>(reads.size());
    state.counters["us_per_key"] = 1e6 * total_s / keys;
    state.counters["frame_us_per_key"] = 1e6 * frame_s / keys;
    state.counters["bytes_per_key"] = bytes / keys;
}
BENCHMARK_CAPTURE(BM_Key, typing, typing_script)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Key, tab, tab_script)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Key, editing, editing_script)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
