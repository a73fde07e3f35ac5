/*
 * Plays a queue of input steps against a virtual clock. The building calls append steps through
 * one helper, which gives each the pause saved up before it. An input wait then takes at most one
 * step from the front, moves the clock to its arrival and hands it to the PC or runs its callback.
 */
#include "host/scripted_host.h"

#include <algorithm>

#include "pc/keyboard_layout.h"
#include "pc/host.h"

namespace host {

void ScriptedHost::wait(Micros deadline, bool wake_on_input) {
    ++waits;
    if (!wake_on_input) {
        // A deadline already past leaves the clock alone, so time never runs backwards here.
        if (deadline != kForever) clock_ = std::max(clock_, deadline);
        return;
    }
    // An empty script throws even when the deadline is finite.
    if (script_.empty()) throw ScriptEnded{};
    ScriptStep& step = script_.front();
    const Micros arrives = clock_ + step.delay;
    if (deadline != kForever && arrives > deadline) {
        const Micros passed = deadline > clock_ ? deadline - clock_ : 0;
        // The step keeps the rest of its delay: with 500 to go and a deadline 200 away, 300 remain
        // for the next wait.
        step.delay -= passed;
        waited_for_input += passed;
        clock_ += passed;
        return;
    }
    waited_for_input += step.delay;
    clock_ = arrives;
    // Taken off the queue before delivery, so a callback that waits again or throws does not meet
    // its own step a second time.
    ScriptStep taken = std::move(step);
    script_.pop_front();
    deliver(taken);
}

void ScriptedHost::deliver(ScriptStep& step) {
    switch (step.kind) {
    case ScriptStep::Kind::Key:
        pc::push_key(step.ch, step.scan);
        break;
    case ScriptStep::Kind::MouseMove:
        pc::mouse_move_cells(step.dx, step.dy);
        break;
    case ScriptStep::Kind::MouseButtons:
        pc::mouse_set_buttons(step.buttons);
        break;
    case ScriptStep::Kind::Callback:
        step.callback();
        break;
    }
}

void ScriptedHost::speaker(unsigned hz) {
    // Counts only the change from silence to sound: 0, 800, 400, 0 is one bell.
    if (hz != 0 && speaker_hz_ == 0) ++bells;
    speaker_hz_ = hz;
}

ScriptedHost& ScriptedHost::add(ScriptStep step) {
    // Pauses add up until a step uses them, so in typed text only the first character is delayed.
    step.delay = pending_pause_;
    pending_pause_ = 0;
    script_.push_back(std::move(step));
    return *this;
}

ScriptedHost& ScriptedHost::key(std::uint8_t ch, std::uint8_t scan) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::Key;
    step.ch = ch;
    step.scan = scan;
    return add(std::move(step));
}

ScriptedHost& ScriptedHost::type(std::string_view text) {
    for (char c : text) {
        const auto ch = static_cast<std::uint8_t>(c);
        key(ch, pc::scan_code_of(ch));
    }
    return *this;
}

ScriptedHost& ScriptedHost::extended(std::uint8_t scan) { return key(0, scan); }

ScriptedHost& ScriptedHost::mouse_move(int dx, int dy) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::MouseMove;
    step.dx = dx;
    step.dy = dy;
    return add(std::move(step));
}

ScriptedHost& ScriptedHost::mouse_buttons(std::uint8_t buttons) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::MouseButtons;
    step.buttons = buttons;
    return add(std::move(step));
}

ScriptedHost& ScriptedHost::pause(Micros us) {
    pending_pause_ += us;
    return *this;
}

ScriptedHost& ScriptedHost::then(std::function<void()> callback) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::Callback;
    step.callback = std::move(callback);
    return add(std::move(step));
}

}  // namespace host
