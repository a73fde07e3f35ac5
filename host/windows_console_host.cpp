#include "host/windows_console_host.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdlib>
#include <exception>
#include <iterator>
#include <vector>

#include "host/terminal_colour.h"
#include "pc/cp437.h"
#include "pc/dos_file_windows.h"
#include "pc/host.h"
#include "pc/picture.h"

namespace host {

namespace {

// The PC's clock may fall behind the real one by the time the process oversleeps its
// deadlines; past this it is set right (the PC sees a short jump forward).
constexpr Micros kMaxLag = 50000;
// The shortest time between two frames (the VGA's 70 Hz).
constexpr Micros kFrameMicros = 1000000 / 70;
// Input records taken per read.
constexpr DWORD kRecordsPerRead = 64;
// What a console process ended from outside exits with, as the default handler would.
constexpr UINT kExitControlC = 0xC000013AU;

// Everything needed to give the console back, prepared when it is taken, so that the control
// handler (its own thread) and the crash filter only make a few plain calls.
struct Saved {
    HANDLE in = nullptr;
    HANDLE out = nullptr;
    DWORD in_mode = 0;
    DWORD out_mode = 0;
    UINT input_cp = 0;
    UINT output_cp = 0;
    CONSOLE_CURSOR_INFO cursor{};
    WORD attributes = 0;
    bool timer_period = false;
    wchar_t leave[512] = {};
    DWORD leave_length = 0;
};
Saved saved;
volatile LONG taken = 0;
// Held while a frame goes out and while the console is given back, so the two never mix.
SRWLOCK output_lock = SRWLOCK_INIT;
std::terminate_handler previous_terminate = nullptr;

// Puts the console back as it was. Only the first call does anything.
void give_back_unlocked() {
    if (InterlockedExchange(&taken, 0) == 0) return;
    DWORD written = 0;
    if (saved.leave_length > 0) WriteConsoleW(saved.out, saved.leave, saved.leave_length, &written, nullptr);
    SetConsoleTextAttribute(saved.out, saved.attributes);
    SetConsoleCursorInfo(saved.out, &saved.cursor);
    SetConsoleMode(saved.out, saved.out_mode);
    SetConsoleMode(saved.in, saved.in_mode);
    if (saved.input_cp != 0) SetConsoleCP(saved.input_cp);
    if (saved.output_cp != 0) SetConsoleOutputCP(saved.output_cp);
    if (saved.timer_period) timeEndPeriod(1);
}

void give_back() {
    AcquireSRWLockExclusive(&output_lock);
    give_back_unlocked();
    ReleaseSRWLockExclusive(&output_lock);
}

// Ctrl-C (sent by another program; typed, it is a key), Ctrl-Break, the window closed, the
// user logging off: give the console back, let a file write in progress finish, and end
// as the default handler would. The output lock is kept, so no frame follows the restore.
BOOL WINAPI on_console_event(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        pc::hold_file_writes();
        AcquireSRWLockExclusive(&output_lock);
        give_back_unlocked();
        TerminateProcess(GetCurrentProcess(), kExitControlC);
        return TRUE;
    default: return FALSE;
    }
}

// A crash: the console back first (on the faulting thread, so without taking the lock),
// then the system's usual handling, which ends the process with the exception's code.
LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
    give_back_unlocked();
    return EXCEPTION_CONTINUE_SEARCH;
}

void on_terminate() {
    give_back_unlocked();
    if (previous_terminate != nullptr) previous_terminate();
    std::abort();
}

Micros counter_micros() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    const auto ticks = static_cast<Micros>(c.QuadPart);
    const auto per_second = static_cast<Micros>(frequency);
    return ticks / per_second * 1000000 + ticks % per_second * 1000000 / per_second;
}

// The presenter's one-byte cursor moves, carriage return and backspace, as the CSI moves
// that do the same (column 1, one column left): some consoles (wine's among them) lose
// cells of the row on the control characters, none on the sequences.
std::string without_control_moves(const std::string& frame) {
    std::string out;
    out.reserve(frame.size() + 16);
    for (char c : frame) {
        if (c == '\r') {
            out += "\x1b[G";
        } else if (c == '\b') {
            out += "\x1b[D";
        } else {
            out += c;
        }
    }
    return out;
}

std::wstring utf16(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// Whether the console really acts on virtual-terminal sequences: some accept the mode and
// still show the sequences' characters (wine's console does), which the cursor shows by
// moving over them. The cursor is put back where it was.
bool sequences_processed(HANDLE out) {
    CONSOLE_SCREEN_BUFFER_INFO before{};
    CONSOLE_SCREEN_BUFFER_INFO after{};
    if (!GetConsoleScreenBufferInfo(out, &before)) return false;
    DWORD written = 0;
    WriteConsoleW(out, L"\x1b[0m", 4, &written, nullptr);
    if (!GetConsoleScreenBufferInfo(out, &after)) return false;
    SetConsoleCursorPosition(out, before.dwCursorPosition);
    return after.dwCursorPosition.X == before.dwCursorPosition.X &&
           after.dwCursorPosition.Y == before.dwCursorPosition.Y;
}

bool window_size(HANDLE out, int& cols, int& rows) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out, &info)) return false;
    cols = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    return cols > 0 && rows > 0;
}

}  // namespace

std::uint16_t WindowsConsoleHost::console_colour(std::uint32_t rgb) {
    const std::uint8_t ansi = nearest_ansi16(rgb);  // red in bit 0, blue in bit 2
    return static_cast<std::uint16_t>((ansi & 0x8) | ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2));
}

TerminalCaps WindowsConsoleHost::console_caps() {
    TerminalCaps caps;
    caps.colour = ColourMode::TrueColour;
    caps.utf8 = true;
    caps.cursor = CursorStyle::Decscusr;
    caps.keys = KeyFamily::Xterm;
    caps.mouse = false;  // the console reports the mouse as input records
    caps.meta_sends_escape = false;
    caps.keypad_on.clear();  // keys come as records, never as sequences
    caps.keypad_off.clear();
    return caps;
}

WindowsConsoleHost::WindowsConsoleHost() : presenter_(console_caps()) {}

WindowsConsoleHost::~WindowsConsoleHost() { finish(); }

bool WindowsConsoleHost::start(std::string& error) {
    in_ = GetStdHandle(STD_INPUT_HANDLE);
    out_ = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD in_mode = 0;
    DWORD out_mode = 0;
    if (in_ == INVALID_HANDLE_VALUE || out_ == INVALID_HANDLE_VALUE || !GetConsoleMode(in_, &in_mode) ||
        !GetConsoleMode(out_, &out_mode)) {
        error = "standard input and output must be a console window";
        return false;
    }
    int cols = 0;
    int rows = 0;
    if (window_size(out_, cols, rows) && (cols < pc::kColumns || rows < pc::kRows)) {
        error = "the console window is " + std::to_string(cols) + " x " + std::to_string(rows) +
                "; it needs at least 80 x 25";
        return false;
    }

    // Virtual-terminal output without wrapping at the end of a line, so that the last cell of
    // row 25 never scrolls the picture, and without the automatic return after a line's last
    // column; consoles that lack the latter still do, those that lack the former cannot.
    const DWORD vt = (out_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) &
                     ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT);
    if (!SetConsoleMode(out_, vt | DISABLE_NEWLINE_AUTO_RETURN) && !SetConsoleMode(out_, vt)) {
        error = "this console cannot show virtual-terminal output (colours and cursor movement); "
                "run it in Windows Terminal or the console of Windows 10 or newer";
        return false;
    }
    cells_ = !sequences_processed(out_);
    // Keys as records (Ctrl-C is a key), mouse and window-size records, no QuickEdit
    // selection with the mouse.
    if (!SetConsoleMode(in_, ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS)) {
        SetConsoleMode(out_, out_mode);
        error = "cannot set the console's input mode";
        return false;
    }

    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out_, &info);
    saved.in = in_;
    saved.out = out_;
    saved.in_mode = in_mode;
    saved.out_mode = out_mode;
    saved.input_cp = GetConsoleCP();
    saved.output_cp = GetConsoleOutputCP();
    GetConsoleCursorInfo(out_, &saved.cursor);
    saved.attributes = info.wAttributes;
    const std::wstring leave = cells_ ? std::wstring() : utf16(end_sequence(presenter_.caps()));
    saved.leave_length = static_cast<DWORD>(leave.size() < std::size(saved.leave) ? leave.size() : 0);
    leave.copy(saved.leave, saved.leave_length);
    // Waits as short as a frame need the finer timer.
    saved.timer_period = timeBeginPeriod(1) == TIMERR_NOERROR;
    InterlockedExchange(&taken, 1);
    SetConsoleCtrlHandler(on_console_event, TRUE);
    SetUnhandledExceptionFilter(on_crash);
    previous_terminate = std::set_terminate(on_terminate);

    started_ = true;
    if (!cells_) write_out(start_sequence(presenter_.caps()));
    presenter_.invalidate();
    force_frame_ = true;
    check_size();
    return true;
}

void WindowsConsoleHost::finish() {
    if (!started_) return;
    started_ = false;
    if (!lost_ && !too_small_) {
        pc::capture_picture(picture_);
        if (cells_) {
            write_cells(picture_);
        } else {
            frame_.clear();
            presenter_.frame(picture_, frame_);
            write_out(frame_);
        }
    }
    give_back();
    SetConsoleCtrlHandler(on_console_event, FALSE);
    SetUnhandledExceptionFilter(nullptr);
    std::set_terminate(previous_terminate);
}

Micros WindowsConsoleHost::now() { return counter_micros() - lag_; }

void WindowsConsoleHost::speaker(unsigned hz) {
    if (hz != 0 && !speaker_on_) bell_ = true;
    speaker_on_ = hz != 0;
}

void WindowsConsoleHost::write_out(const std::string& utf8) {
    const std::wstring text = utf16(without_control_moves(utf8));
    AcquireSRWLockExclusive(&output_lock);
    const wchar_t* p = text.data();
    std::size_t left = text.size();
    while (left > 0 && taken != 0) {
        DWORD written = 0;
        const DWORD chunk = left > 0x8000 ? 0x8000 : static_cast<DWORD>(left);
        if (!WriteConsoleW(out_, p, chunk, &written, nullptr) || written == 0) {
            lost_ = true;
            break;
        }
        p += written;
        left -= written;
    }
    ReleaseSRWLockExclusive(&output_lock);
}

// The picture written straight into the console's cells, for a console that takes no
// virtual-terminal sequences: the 16 text colours as the nearest console colours, the cursor
// through the console's own calls. The console itself sends on only what changed.
void WindowsConsoleHost::write_cells(const Picture& picture) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out_, &info)) {
        lost_ = true;
        return;
    }
    static CHAR_INFO cells[pc::kColumns * pc::kRows];
    WORD colour[16];
    for (int c = 0; c < 16; ++c) colour[c] = console_colour(picture.rgb[static_cast<std::size_t>(c)]);
    for (int i = 0; i < pc::kColumns * pc::kRows; ++i) {
        const std::uint8_t ch = picture.cells[static_cast<std::size_t>(2 * i)];
        const std::uint8_t attr = picture.cells[static_cast<std::size_t>(2 * i + 1)];
        cells[i].Char.UnicodeChar = ch == 0 ? L' ' : static_cast<WCHAR>(pc::cp437::kGlyphs[ch]);
        cells[i].Attributes = static_cast<WORD>(colour[attr & 15] | (colour[(attr >> 4) & 7] << 4));
    }
    const SHORT left = info.srWindow.Left;
    const SHORT top = info.srWindow.Top;
    SMALL_RECT region{left, top, static_cast<SHORT>(left + pc::kColumns - 1),
                      static_cast<SHORT>(top + pc::kRows - 1)};
    AcquireSRWLockExclusive(&output_lock);
    if (taken != 0) {
        if (!WriteConsoleOutputW(out_, cells, COORD{pc::kColumns, pc::kRows}, COORD{0, 0}, &region)) lost_ = true;
        CONSOLE_CURSOR_INFO cursor{};
        cursor.bVisible = picture.cursor != CursorShape::Hidden;
        cursor.dwSize = picture.cursor == CursorShape::Block ? 100 : 25;
        SetConsoleCursorInfo(out_, &cursor);
        SetConsoleCursorPosition(out_, COORD{static_cast<SHORT>(left + picture.cursor_col - 1),
                                             static_cast<SHORT>(top + picture.cursor_row - 1)});
    }
    ReleaseSRWLockExclusive(&output_lock);
}

// The whole window black and blank, so that nothing that was there before shows beside the
// picture in a window larger than 80 x 25 (as the presenter does with sequences).
void WindowsConsoleHost::clear_window_cells() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out_, &info)) return;
    const DWORD width = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left + 1);
    AcquireSRWLockExclusive(&output_lock);
    for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom && taken != 0; ++row) {
        DWORD done = 0;
        FillConsoleOutputCharacterW(out_, L' ', width, COORD{info.srWindow.Left, row}, &done);
        FillConsoleOutputAttribute(out_, 0, width, COORD{info.srWindow.Left, row}, &done);
    }
    ReleaseSRWLockExclusive(&output_lock);
}

void WindowsConsoleHost::write_notice_cells(int cols, int rows) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out_, &info)) return;
    const std::wstring text = utf16("Terminal too small: needs 80x25 (now " + std::to_string(cols) + "x" +
                                    std::to_string(rows) + ").");
    const COORD origin{info.srWindow.Left, info.srWindow.Top};
    DWORD done = 0;
    AcquireSRWLockExclusive(&output_lock);
    FillConsoleOutputCharacterW(out_, L' ', static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y),
                                COORD{0, 0}, &done);
    FillConsoleOutputAttribute(out_, saved.attributes,
                               static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y), COORD{0, 0}, &done);
    WriteConsoleOutputCharacterW(out_, text.data(), static_cast<DWORD>(text.size()), origin, &done);
    ReleaseSRWLockExclusive(&output_lock);
}

bool WindowsConsoleHost::screen_changed() {
    pc::capture_picture(picture_);
    return force_frame_ || !(picture_ == last_picture_);
}

void WindowsConsoleHost::present(Micros t) {
    const bool changed = screen_changed();
    if (!changed && !bell_) return;
    frame_.clear();
    if (bell_) {
        if (cells_) {
            Beep(750, 100);
        } else {
            frame_ += '\a';
        }
    }
    bell_ = false;
    if (!too_small_) {
        if (cells_) {
            if (force_frame_) clear_window_cells();
            write_cells(picture_);
        } else {
            presenter_.frame(picture_, frame_);
        }
        last_picture_ = picture_;
        force_frame_ = false;
        if (cells_) {
            if (lost_) console_lost();
            last_frame_ = t;
            return;
        }
    }
    if (frame_.empty()) return;
    write_out(frame_);
    if (lost_) console_lost();
    last_frame_ = t;
}

void WindowsConsoleHost::check_size() {
    int cols = 0;
    int rows = 0;
    if (!window_size(out_, cols, rows)) return;  // size unknown: go on drawing
    presenter_.set_terminal_size(cols, rows);
    if (cols < pc::kColumns || rows < pc::kRows) {
        if (!too_small_ || cols != notice_cols_ || rows != notice_rows_) {
            if (cells_) {
                write_notice_cells(cols, rows);
            } else {
                write_out(size_notice(cols, rows));
            }
            if (lost_) console_lost();
        }
        too_small_ = true;
        notice_cols_ = cols;
        notice_rows_ = rows;
    } else {
        too_small_ = false;
    }
    // A resize may have moved or re-flowed what the console shows: draw everything again.
    presenter_.invalidate();
    force_frame_ = true;
}

bool WindowsConsoleHost::take_input() {
    DWORD pending = 0;
    if (!GetNumberOfConsoleInputEvents(in_, &pending)) console_lost();
    if (pending == 0) return false;
    INPUT_RECORD records[kRecordsPerRead];
    DWORD got = 0;
    if (!ReadConsoleInputW(in_, records, pending < kRecordsPerRead ? pending : kRecordsPerRead, &got)) {
        console_lost();
    }
    bool delivered = false;
    std::vector<winkeys::BiosKey> keys;
    for (DWORD i = 0; i < got; ++i) {
        const INPUT_RECORD& r = records[i];
        switch (r.EventType) {
        case KEY_EVENT: {
            const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
            winkeys::KeyRecord key;
            key.down = k.bKeyDown != 0;
            key.repeat = k.wRepeatCount;
            key.vk = k.wVirtualKeyCode;
            key.scan = k.wVirtualScanCode;
            key.ch = static_cast<char16_t>(k.uChar.UnicodeChar);
            key.state = k.dwControlKeyState;
            keys.clear();
            winkeys::key_entries(key, keys);
            if (too_small_) {
                // While the size notice hides the form, keys do nothing but ring the bell.
                if (!keys.empty()) bell_ = true;
                break;
            }
            for (const winkeys::BiosKey& e : keys) pc::push_key(e.ch, e.scan);
            delivered = delivered || !keys.empty();
            break;
        }
        case MOUSE_EVENT: {
            const MOUSE_EVENT_RECORD& m = r.Event.MouseEvent;
            winkeys::MouseRecord record;
            record.col = m.dwMousePosition.X;
            record.row = m.dwMousePosition.Y;
            record.buttons = m.dwButtonState;
            record.flags = m.dwEventFlags;
            const winkeys::MouseChange change = mouse_.take(record);
            if (too_small_) {
                // Moves are forgotten; of the buttons only their release goes through.
                if (change.buttons_changed) pc::mouse_release_buttons(change.buttons);
                break;
            }
            if (change.dx != 0 || change.dy != 0) {
                pc::mouse_move_cells(change.dx, change.dy);
                delivered = true;
            }
            if (change.buttons_changed) {
                pc::mouse_set_buttons(change.buttons);
                delivered = true;
            }
            break;
        }
        case WINDOW_BUFFER_SIZE_EVENT:
            mouse_.forget();
            check_size();
            break;
        default: break;  // focus and menu records
        }
    }
    return delivered;
}

void WindowsConsoleHost::console_lost() {
    lost_ = true;
    pc::input_ended(kExitConsoleLost);
}

void WindowsConsoleHost::wait(Micros deadline, bool wake_on_input) {
    if (lost_) pc::input_ended(kExitConsoleLost);
    const Micros real_deadline = deadline == kForever ? kForever : deadline + lag_;
    bool delivered = false;
    for (;;) {
        const Micros t = counter_micros();
        const bool blocking = wake_on_input && real_deadline > t;
        bool presented = false;
        if (bell_ || blocking || t >= last_frame_ + kFrameMicros) {
            present(t);
            presented = true;
        }
        // Sleep on the input handle until the deadline or a frame held back by the rate;
        // with the deadline already past, only look whether input is waiting.
        Micros until = real_deadline;
        if (!presented && last_frame_ + kFrameMicros < until && screen_changed()) {
            until = last_frame_ + kFrameMicros;
        }
        DWORD timeout = INFINITE;
        if (until != kForever) {
            const Micros us = until > t ? until - t : 0;
            const Micros ms = (us + 999) / 1000;
            timeout = ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms);
        }
        const DWORD woke = WaitForSingleObject(in_, timeout);
        if (woke == WAIT_OBJECT_0) {
            delivered = take_input() || delivered;
        } else if (woke == WAIT_FAILED) {
            console_lost();
        }
        if (wake_on_input && delivered) return;
        const Micros after = counter_micros();
        if (after >= real_deadline) {
            // The PC's clock reads the deadline now: its polls of the retrace see the status
            // they waited for, however late the process woke up.
            lag_ += after - real_deadline;
            if (lag_ > kMaxLag) lag_ = 0;
            return;
        }
    }
}

}  // namespace host
