// The emulated PC: everything the system treats as hardware, BIOS, DOS or runtime.
// Plain, deterministic state plus a few calls; time and input come from the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/picture.h"

namespace pc {

constexpr std::uint16_t kColourSegment = 0xB800;
constexpr std::uint16_t kMonoSegment = 0xB000;

enum class Adapter { Vga, Ega, Cga, Mono };

// One entry of the BIOS keyboard buffer: the character byte and the scan code.
struct KeyEntry {
    std::uint8_t ch;
    std::uint8_t scan;
};

// The state of an INT 33h mouse driver. Positions are virtual: 8 units per text cell,
// 0..639 horizontally and 0..199 vertically on the 80 x 25 screen.
struct MouseDriver {
    bool installed = true;
    std::uint16_t vector_offset = 0;  // offset word of the INT 33h vector; 0 without a driver
    int x = 320;
    int y = 100;
    std::uint8_t buttons = 0;          // bit 0 left, bit 1 right, bit 2 middle
    std::uint16_t presses[3] = {0, 0, 0};  // presses per button since the last function 5

    // Button changes from the host reach the driver one at a time: each state stays until
    // function 3 has read it, so a press and release that arrive together still show as a
    // press. A change held longer than kMouseHold is let through unread (nobody is reading
    // the mouse then), its presses counted.
    struct Change {
        std::uint8_t buttons;
        Micros arrived;
    };
    std::deque<Change> pending;
    bool seen = true;  // function 3 has read `buttons` since it last changed
};
constexpr Micros kMouseHold = 500000;
constexpr std::size_t kMaxMouseChanges = 64;

// A DOS-style heap: only its size and what has been taken from it.
struct Heap {
    std::uint32_t size = 0;
    std::uint32_t used = 0;
};

// Everything a test may want to see of a BIOS video call.
struct VideoCall {
    std::uint16_t ax, bx, cx;
};

struct Machine {
    Adapter adapter = Adapter::Vga;
    std::uint8_t video_mode = 3;
    std::uint8_t video[kPageBytes] = {};

    // VGA DAC: 256 registers of three 6-bit levels, and the write-index state of port 3C8h/3C9h.
    std::uint8_t dac[256][3] = {};
    std::uint8_t dac_write_index = 0;
    int dac_component = 0;
    // Attribute controller palette: text colour -> DAC register.
    std::uint8_t attribute_palette[16] = {};

    // Hardware cursor: scan lines of its shape (bit 5 of the start line hides it).
    std::uint8_t cursor_start = 6;
    std::uint8_t cursor_end = 7;

    // Text console: cursor (1-based, full screen window) and colours.
    int cursor_col = 1;
    int cursor_row = 1;
    std::uint8_t text_attr = 0x07;
    std::uint8_t start_attr = 0x07;
    bool break_check = true;
    bool break_pending = false;  // Ctrl-Break was pressed and not yet seen by the console

    std::deque<KeyEntry> keyboard;
    int pending_scan = -1;  // scan code still to deliver after a 0 byte; -1 when none

    MouseDriver mouse;
    Heap heap;

    bool interrupts_enabled = true;
    unsigned speaker_hz = 0;

    // Records for tests: BIOS video calls made, status port reads, vertical retraces seen end.
    std::vector<VideoCall> video_calls;
    std::uint64_t status_reads = 0;
    std::uint64_t retrace_ends_seen = 0;
    bool last_status_in_retrace = false;
    Micros last_status_time = kForever;  // when port 3DAh was last read

    std::string exit_message;
};

// The one PC.
extern Machine machine;

struct Setup {
    Adapter adapter = Adapter::Vga;
    bool mouse = true;
    std::uint32_t heap_bytes = 400 * 1024;
};

// Powers the PC on: text mode (7 on a monochrome adapter, else 3), a blank page,
// the default palette, an empty keyboard buffer, the mouse driver as set up.
void power_on(const Setup& setup = Setup());

// The host the PC runs on. Must be attached before the system runs.
void attach_host(Host* h);
Host& current_host();
Micros now();

// ---- Video memory -------------------------------------------------------------------------

// The segment at which this adapter shows its text page.
std::uint16_t video_segment();
// 16-bit load and store; character in the low byte, first in memory. Accesses to another
// segment or past the page are dropped (a load then gives 0).
std::uint16_t peek16(std::uint16_t segment, std::uint16_t offset);
void poke16(std::uint16_t segment, std::uint16_t offset, std::uint16_t word);
// A block copy into video memory; bytes past the page are dropped.
void copy_to_video(std::uint16_t segment, std::uint16_t offset, const std::uint8_t* bytes,
                   std::size_t count);

std::uint8_t cell_char(int col, int row);
std::uint8_t cell_attr(int col, int row);
// The characters of columns `from_col`..`to_col` of a row, as stored (CP437 bytes).
std::string row_text(int row, int from_col = 1, int to_col = kColumns);

// ---- BIOS video service (INT 10h) ---------------------------------------------------------

struct Regs {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};
void int10h(Regs& r);
void bios_set_mode(std::uint8_t mode);
bool cursor_hidden();

// ---- Ports -------------------------------------------------------------------------------

std::uint8_t in_port(std::uint16_t port);
void out_port(std::uint16_t port, std::uint8_t value);
void disable_interrupts();
void enable_interrupts();

// The 70 Hz frame clock behind port 3DAh.
constexpr std::uint8_t kStatusDisplayOff = 0x01;   // bit 0: horizontal (or vertical) blanking
constexpr std::uint8_t kStatusVerticalRetrace = 0x08;
std::uint8_t status_at(Micros t);
// The first time after `t` at which the bits a poll of this adapter watches change.
Micros next_status_change(Micros t);

// The DAC register a text colour is shown through, and its colour as 8-bit RGB.
std::uint8_t dac_register_of(std::uint8_t colour);
std::uint32_t rgb_of_colour(std::uint8_t colour);

// ---- Mouse driver (INT 33h) and interrupt table -------------------------------------------

void int33h(Regs& r);
std::uint16_t interrupt_vector_offset(std::uint8_t vector);
// Input from the host (mouse_move_cells, mouse_set_buttons, ...) is in pc/host.h.
// Passes the next held button change to the driver when the last one has been read (or
// has waited too long). True when the buttons changed.
bool mouse_settle();
// When mouse_settle() will next let a held change through unread; kForever when none waits.
Micros mouse_hold_ends();

// ---- Keyboard ----------------------------------------------------------------------------

// push_key (input from the host) is in pc/host.h.
void press_ctrl_break();

// ---- Heap --------------------------------------------------------------------------------

std::uint32_t heap_max_avail();
// Takes `bytes` from the heap; false when the largest free block is smaller.
bool heap_take(std::uint32_t bytes);

// ---- Speaker, delays ---------------------------------------------------------------------

void speaker_on(unsigned hz);
void speaker_off();
void delay_ms(unsigned ms);

// ---- Program end -------------------------------------------------------------------------

// Thrown by end_program and caught by main (or a test): the one way the program ends.
struct ProgramEnd {
    int exit_code;
};
[[noreturn]] void end_program(int exit_code);
// A message for standard error, shown by main once the terminal has been given back.
void set_exit_message(std::string message);
const std::string& exit_message();

}  // namespace pc
