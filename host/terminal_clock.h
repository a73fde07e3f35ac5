// The emulated PC's clock against the real one. While nothing waits to be shown, read or
// timed, the PC's time may move on at once, without a sleep (a retrace wait, a delay after
// the last frame): the PC then runs ahead of real time, and real time catches up, the PC's
// clock standing still, before anything it draws next is shown. So a paced loop such as the
// fade costs one wake-up per picture, not one per poll, and each picture is shown at its
// own time. The PC's clock may also fall behind by the time the process oversleeps, up to a
// limit past which it is set right.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace host {

class PcClock {
public:
    // How far the PC may run ahead; how far behind before it is set right.
    static constexpr Micros kMaxLead = 1'000'000;
    static constexpr Micros kMaxLag = 50'000;

    Micros pc(Micros real) const { return static_cast<Micros>(static_cast<std::int64_t>(real) + offset_); }
    bool ahead() const { return offset_ > 0; }
    // The real time at which the PC's clock reaches `pc_time`: after the catching up, and
    // with the clock running.
    Micros real_of(Micros pc_time) const {
        if (pc_time == kForever) return kForever;
        return static_cast<Micros>(static_cast<std::int64_t>(pc_time) - offset_) + (ahead() ? offset_ : 0);
    }
    // The real time by which real time has caught up with the PC (now, when it is not ahead).
    Micros caught_up(Micros real) const { return ahead() ? real + static_cast<Micros>(offset_) : real; }

    // Whether the PC may move on from `real` to its `deadline` without a sleep.
    bool may_skip_to(Micros real, Micros deadline) const {
        const Micros now = pc(real);
        return deadline != kForever && deadline > now &&
               deadline - now + static_cast<Micros>(ahead() ? offset_ : 0) <= kMaxLead;
    }
    void skip_to(Micros real, Micros deadline) {
        offset_ += static_cast<std::int64_t>(deadline) - static_cast<std::int64_t>(pc(real));
    }
    // Real time passed from `from` to `to`: while the PC is ahead its clock stands still.
    void slept(Micros from, Micros to) {
        if (offset_ <= 0 || to <= from) return;
        const auto passed = static_cast<std::int64_t>(to - from);
        offset_ = passed >= offset_ ? 0 : offset_ - passed;
    }
    // The PC's wait for `deadline` ends at real time `real`: its clock reads the deadline
    // (never less than `at_least`), so polls of the status port see what they waited for
    // however late the process woke up.
    void reached(Micros deadline, Micros real, Micros at_least) {
        const Micros target = deadline > at_least ? deadline : at_least;
        offset_ = static_cast<std::int64_t>(target) - static_cast<std::int64_t>(real);
        if (offset_ < -static_cast<std::int64_t>(kMaxLag)) offset_ = 0;
    }

private:
    std::int64_t offset_ = 0;  // PC time minus real time
};

}  // namespace host
