// The frames the terminal host writes: what the PC's picture has changed since the last
// frame, after the bell when it rang meanwhile, and when the next frame is due. Pure: the
// bytes go to the caller, which writes them.
#pragma once

#include <string>

#include "host/host.h"
#include "host/terminal_caps.h"
#include "host/terminal_presenter.h"

namespace host {

// The shortest time between two frames (the VGA's 70 Hz).
constexpr Micros kFrameMicros = 1000000 / 70;

class FrameMaker {
public:
    explicit FrameMaker(const TerminalCaps& caps) : presenter_(caps) {}

    Presenter& presenter() { return presenter_; }

    // The terminal's contents are unknown (start, resize, resume): the next frame draws
    // everything.
    void invalidate();
    // The speaker sounded: the next frame starts with the terminal's bell.
    void ring() { bell_ = true; }
    bool bell() const { return bell_; }

    // Takes the PC's picture; true when it is not what the last frame showed.
    bool changed();
    // The next frame, for the picture taken last, into `out`: the bell if it rang, then what
    // changed; with `draw` false (the picture is hidden) the bell alone. Empty when there
    // is nothing to send.
    void make(std::string& out, bool draw);

    // Whether a frame is due at `t`: at once for the bell or before blocking for input,
    // otherwise once a frame time has passed since the last one.
    bool due(Micros t, bool blocking) const { return bell_ || blocking || t >= next_due(); }
    Micros next_due() const { return last_sent_ + kFrameMicros; }
    // A frame was written at `t`.
    void sent(Micros t) { last_sent_ = t; }

    // The last picture taken.
    const Picture& picture() const { return picture_; }

private:
    Presenter presenter_;
    Picture picture_;
    Picture last_;
    bool force_ = true;
    bool bell_ = false;
    Micros last_sent_ = 0;
};

}  // namespace host
