// Giving the terminal back, from anywhere: the normal end, a fatal signal, a crash, a stop.
// The settings to restore and the bytes to send are prepared in fixed storage when the
// terminal is taken, so that the signal handlers only call write, tcsetattr, sigaction and
// raise (all async-signal-safe).
#pragma once

#include <csignal>
#include <string_view>
#include <termios.h>

namespace host::restore {

// Records how to take and give back the terminal: the tty (for termios) and the output.
// `saved` are the settings to restore, `raw` those the program runs with; `enter` is sent
// when the terminal is taken (also again after a resume), `leave` when it is given back.
// False when the byte strings do not fit the fixed storage.
bool prepare(int tty_fd, int out_fd, const termios& saved, const termios& raw,
             std::string_view enter, std::string_view leave);

// A second pair of sequences for a mode that is turned on only after the terminal answered
// a question (the kitty keyboard level): while armed, `enter` follows the prepared enter
// bytes on a resume and `leave` comes before the prepared leave bytes on every way out.
// Arm before sending `enter`: an extra `leave` is harmless, a missing one is not.
bool prepare_extra(std::string_view enter, std::string_view leave);
extern volatile std::sig_atomic_t extra_armed;

// Takes the terminal: raw settings, then the `enter` bytes. False when tcsetattr fails.
bool take();
// Gives it back: the `leave` bytes, then the saved settings, and discards the input not
// yet read, so that it cannot reach the shell. Does nothing when it is not taken.
// Async-signal-safe.
void give_back();
bool taken();

// Installs the handlers of the signals that end, stop, resume and resize the program, and
// the descriptor they write a byte to, so that a wait in poll() wakes up.
void install_handlers(int wake_fd);
// Puts back the handlers that were there before.
void remove_handlers();

// Set by the handlers; the program clears them when it has dealt with them.
extern volatile std::sig_atomic_t resized;
extern volatile std::sig_atomic_t resumed;

}  // namespace host::restore
