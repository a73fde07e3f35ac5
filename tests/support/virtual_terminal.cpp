/*
 * Plays scripted arrivals against a virtual clock: sleep moves the time on to the time-out or the
 * next arrival, and read then hands over what has arrived, both judging by the front of the queue,
 * so arrivals must be queued in time order.
 */
#include "support/virtual_terminal.h"

#include <algorithm>

host::TerminalIo::Ready VirtualTerminal::sleep(host::Micros timeout, bool watch_output) {
    Ready ready;
    if (!arrived() && timeout != 0) {
        sleeps.push_back(timeout);
        const host::Micros next = arrivals_.empty() ? host::kForever : arrivals_.front().at;
        if (timeout == host::kForever && next == host::kForever) throw Idle{};
        // An arrival exactly at the time-out wakes the sleeper like an earlier one, without the
        // oversleep.
        if (timeout != host::kForever && next > clock_ + timeout) {
            clock_ += timeout + oversleep;
        } else {
            clock_ = std::max(clock_, next);
        }
    }
    if (arrived()) {
        ready.input = !arrivals_.front().end;
        ready.hangup = arrivals_.front().end;
    }
    ready.writable = watch_output && output_state == Output::Drained;
    return ready;
}

long VirtualTerminal::read(std::uint8_t* buffer, std::size_t size) {
    if (!arrived()) return 0;
    // An end behind waiting bytes is left for the next call.
    if (arrivals_.front().end) return -1;
    std::size_t n = 0;
    while (arrived() && !arrivals_.front().end && n < size) {
        std::string& bytes = arrivals_.front().bytes;
        const std::size_t take = std::min(bytes.size(), size - n);
        std::copy_n(bytes.data(), take, buffer + n);
        n += take;
        bytes.erase(0, take);
        if (bytes.empty()) arrivals_.pop_front();
    }
    return static_cast<long>(n);
}
