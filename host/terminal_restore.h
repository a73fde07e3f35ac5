// Giving the terminal back, from anywhere: the normal end, a fatal signal, a crash, a stop.
// The settings to restore and the bytes to send are prepared in fixed storage when the
// terminal is taken, so that the signal handlers only call async-signal-safe functions
// (write, poll, tcsetattr, sigaction, sigprocmask, unlink, fork, raise).
//
// Every way out takes bounded time: the bytes go out without blocking, retried for about a
// second; what a terminal that stopped reading has not taken by then is left to a small
// child process that writes it once the terminal reads again, so the program itself ends
// at once. The settings are put back with TCSANOW (after the output has drained, when it
// drains within that second).
//
// Stops and resumes are not handled inside the signal handlers: the handlers of SIGTSTP and
// SIGCONT only note the request and wake the program, which gives the terminal back and
// stops, or takes it again and redraws, between two frames (serve_job_control()). So a
// stop or a resume never writes into the middle of a frame.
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
// Gives it back for good: `last` (the last frame), the `leave` bytes, then the saved
// settings, all within about a second however the terminal behaves, and discards the input
// not yet read, so that it cannot reach the shell. Does nothing when it is not taken.
void give_back(std::string_view last = {});
bool taken();

// Installs the handlers of every signal whose default action ends the process (unless it
// was ignored when the program started, as under nohup), of the stop, resume and resize
// signals, and the descriptor they write a byte to, so that a wait in poll() wakes up.
void install_handlers(int wake_fd);
// Puts back the handlers that were there before.
void remove_handlers();

// Called by the program between frames: carries out a stop requested by SIGTSTP (give the
// terminal back, stop, take it again once continued) and takes the terminal again after a
// resume. Without job control the system drops the stop: the program keeps the terminal.
// True when the whole picture must be drawn again.
bool serve_job_control();

// Set by the handler of SIGWINCH; the program clears it when it has dealt with it.
extern volatile std::sig_atomic_t resized;

}  // namespace host::restore
