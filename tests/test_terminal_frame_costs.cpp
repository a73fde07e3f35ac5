// What the whole program sends to a terminal, on the scripted host: a typed character costs
// about its glyph, a field change only the cells that changed, and a screen that does not
// change sends nothing. Every frame is also replayed, so the few bytes must still draw
// exactly what the PC shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "app/program.h"
#include "host/scripted_host.h"
#include "host/terminal_host.h"
#include "host/terminal_presenter.h"
#include "pc/machine.h"
#include "support/scratch_dir.h"
#include "support/terminal_screen.h"

namespace {

// The word typed into the courier form's handle field (20 characters).
constexpr const char* kWord = "NightOwlOfTheCourier";

struct Cost {
    std::size_t bytes = 0;
    int frames = 0;
    int waits = 0;  // times the PC let the host wait (each a wake-up of the real host at most)
};

// Presents as the terminal host does: always before a wait for input, and while time passes
// at most once per frame time. Frames are counted under the phase the script has reached.
class FramingHost : public host::ScriptedHost {
public:
    explicit FramingHost(const host::TerminalCaps& caps) : presenter_(caps), screen_(caps) {}

    void wait(host::Micros deadline, bool wake_on_input) override {
        ++costs[phase].waits;
        const host::Micros t = now();
        if (wake_on_input || t >= last_frame_ + host::kFrameMicros) present(t);
        ScriptedHost::wait(deadline, wake_on_input);
    }

    std::string phase = "start";
    std::map<std::string, Cost> costs;
    std::size_t first_frame = 0;

private:
    void present(host::Micros t) {
        pc::capture_picture(picture_);
        out_.clear();
        presenter_.frame(picture_, out_);
        if (out_.empty()) return;
        last_frame_ = t;
        Cost& c = costs[phase];
        c.bytes += out_.size();
        ++c.frames;
        if (first_frame == 0) first_frame = out_.size();
        if (std::getenv("DUMP_FRAMES") != nullptr) {
            std::string shown;
            for (char ch : out_) shown += ch == '\x1b' ? std::string("\\e") : std::string(1, ch);
            std::printf("[%s] %zu: %s\n", phase.c_str(), out_.size(), shown.c_str());
        }
        if (!screen_.feed(out_)) ADD_FAILURE() << phase << ": " << screen_.error();
        const std::string difference = screen_.difference(picture_);
        if (!difference.empty()) ADD_FAILURE() << phase << ": " << difference;
    }

    host::Presenter presenter_;
    TerminalScreen screen_;
    host::Picture picture_;
    host::Micros last_frame_ = 0;
    std::string out_;
};

// The terminal's short cuts a case has.
enum class Cuts { None, RepeatErase, RepeatErasePalette };

host::TerminalCaps caps_for(host::ColourMode mode, Cuts cuts) {
    host::TerminalCaps caps;
    caps.colour = mode;
    caps.utf8 = true;
    caps.rep = caps.ech = caps.bce = cuts != Cuts::None;
    caps.palette = cuts == Cuts::RepeatErasePalette;
    return caps;
}

TEST(FrameCosts, TypingTabAndWaitingInTheCourierForm) {
    struct Case {
        host::ColourMode mode;
        Cuts cuts;
        const char* name;
    };
    const Case cases[] = {
        {host::ColourMode::TrueColour, Cuts::None, "24-bit"},
        {host::ColourMode::Indexed256, Cuts::None, "256"},
        {host::ColourMode::Ansi16, Cuts::None, "16"},
        {host::ColourMode::TrueColour, Cuts::RepeatErase, "24-bit, rep ech bce"},
        {host::ColourMode::Indexed256, Cuts::RepeatErase, "256, rep ech bce"},
        {host::ColourMode::Ansi16, Cuts::RepeatErase, "16, rep ech bce"},
        {host::ColourMode::TrueColour, Cuts::RepeatErasePalette, "24-bit, rep ech bce palette"},
        {host::ColourMode::Indexed256, Cuts::RepeatErasePalette, "256, rep ech bce palette"},
        {host::ColourMode::Ansi16, Cuts::RepeatErasePalette, "16, rep ech bce palette"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        pc::power_on();
        FramingHost h(caps_for(c.mode, c.cuts));
        pc::attach_host(&h);
        // The menu waits 30 s, "1" opens the courier form, which waits 30 s; then the word is
        // typed into the handle field and Tab goes on to the next field.
        h.then([&] { h.phase = "menu idle"; }).pause(30'000'000);
        h.then([&] { h.phase = "form open"; }).key('1', 0x02);
        h.then([&] { h.phase = "form idle"; }).pause(30'000'000);
        h.then([&] { h.phase = "typing"; }).type(kWord);
        h.then([&] { h.phase = "tab"; }).key('\t', 0x0F);
        h.then([&] { h.phase = "end"; });
        EXPECT_THROW(run_application(), host::ScriptEnded);
        pc::attach_host(nullptr);
        std::printf("%-28s first %5zu  start %6zu (%d frames)  form %5zu  tab %4zu  typing %3zu\n",
                    c.name, h.first_frame, h.costs["start"].bytes, h.costs["start"].frames,
                    h.costs["form open"].bytes, h.costs["tab"].bytes, h.costs["typing"].bytes);

        EXPECT_EQ(h.costs["menu idle"].frames, 0);
        EXPECT_EQ(h.costs["form idle"].frames, 0) << "an unchanged screen sends nothing";
        // 30 s of waiting for a key, on the menu and in the form: one wait each, until the
        // key comes (no wake-up while nothing happens).
        EXPECT_LE(h.costs["menu idle"].waits, 1);
        EXPECT_LE(h.costs["form idle"].waits, 1);
        EXPECT_EQ(h.costs["typing"].frames, 20);
        EXPECT_LE(h.costs["typing"].bytes, 2u * 20u) << "at most 2 bytes per typed character";
        EXPECT_EQ(h.costs["tab"].frames, 1);
        EXPECT_LE(h.costs["tab"].bytes, 400u) << "a field change sends the cells that changed";
        EXPECT_EQ(pc::row_text(3, 38, 57), kWord);
        if (c.cuts != Cuts::None) {
            // With repeats and erases in colour.
            EXPECT_LE(h.first_frame, 4096u) << "first frame";
            EXPECT_LE(h.costs["form open"].bytes, 2048u) << "form opening";
            EXPECT_LE(h.costs["tab"].bytes, 150u) << "next field";
        }
        if (c.cuts == Cuts::RepeatErasePalette) {
            // The fade is one palette sequence a step (the first step shows no change), no
            // cell drawn again: a few hundred bytes after the first frame.
            EXPECT_EQ(h.costs["start"].frames, 21);
            EXPECT_LE(h.costs["start"].bytes, 8192u) << "start-up with the fade";
            EXPECT_LE(h.costs["start"].bytes - h.first_frame, 512u) << "the fade and the prompt";
        }
    }
}

}  // namespace
