// The Windows console host: runs the emulated PC in a Windows console (Windows Terminal, the
// classic console window, or any other console host). Keys come as input records with their
// PC scan codes and become BIOS keyboard entries; mouse and window-size records go to the
// mouse driver and the size check; the picture goes out through the same presenter as on a
// terminal, as virtual-terminal sequences. It sleeps on the console's input handle while
// nothing happens, and puts the console back (modes, code pages, cursor, colours) on every way
// out: the normal end, Ctrl-C, Ctrl-Break, the window closed, a crash.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"
#include "host/terminal_presenter.h"
#include "host/windows_keys.h"

namespace host {

class WindowsConsoleHost : public Host {
public:
    // Exit codes of the host itself, apart from the system's own (0 finished, 1 not saved,
    // 2 form definition error); the same numbers as on a terminal.
    static constexpr int kExitCannotRun = 3;    // not a console, too small, no VT output
    static constexpr int kExitConsoleLost = 4;  // the console's input or output failed

    WindowsConsoleHost();
    ~WindowsConsoleHost() override;
    WindowsConsoleHost(const WindowsConsoleHost&) = delete;
    WindowsConsoleHost& operator=(const WindowsConsoleHost&) = delete;

    // Checks that standard input and output are a console of at least 80 x 25 that takes
    // virtual-terminal output, then takes it. False, with a message for the user, when not.
    bool start(std::string& error);
    // Shows the PC's last picture and gives the console back. Safe to call again.
    void finish();

    Micros now() override;
    void wait(Micros deadline, bool wake_on_input) override;
    void speaker(unsigned hz) override;

    // The capabilities the presenter writes for: a Windows console with virtual-terminal
    // processing (24-bit colour, DECSCUSR cursor shapes, Unicode through UTF-16).
    static TerminalCaps console_caps();
    // The console colour (blue in bit 0, green 1, red 2, bright 3) nearest to an RGB colour:
    // what a cell shows in a console that takes no virtual-terminal sequences.
    static std::uint16_t console_colour(std::uint32_t rgb);

private:
    void present(Micros t);
    bool screen_changed();
    void write_out(const std::string& utf8);
    void write_cells(const Picture& picture);
    void write_notice_cells(int cols, int rows);
    void clear_window_cells();
    bool take_input();
    void check_size();
    [[noreturn]] void console_lost();

    void* in_ = nullptr;   // HANDLE of the console input
    void* out_ = nullptr;  // HANDLE of the console screen buffer
    Presenter presenter_;
    winkeys::MouseTracker mouse_;
    bool cells_ = false;  // the console takes no sequences: cells are written directly
    bool started_ = false;
    bool lost_ = false;
    bool too_small_ = false;
    int notice_cols_ = 0;
    int notice_rows_ = 0;

    Picture picture_;
    Picture last_picture_;
    bool force_frame_ = true;
    bool bell_ = false;
    bool speaker_on_ = false;
    Micros last_frame_ = 0;
    Micros lag_ = 0;  // how far the PC's clock runs behind the real one

    std::string frame_;
};

}  // namespace host
