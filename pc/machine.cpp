/*
 * Holds the state of the emulated PC in one global and carries out the calls that act on it: text
 * page, BIOS video, ports, mouse driver, keyboard, heap and speaker. Time comes from the attached
 * host, so a host must be attached before a call that reads the clock, waits or sounds the
 * speaker. Reads of the status port compute the retrace bits from that clock, and a tight loop of
 * them turns into host waits. Button changes from the host are queued, and mouse_settle passes
 * them on as the program reads the mouse.
 */
#include "pc/machine.h"

#include <algorithm>
#include <cstring>

namespace pc {

Machine machine;

namespace {

// Kept outside the machine so that power_on, which replaces the whole machine, leaves the host
// attached. It is not owned here.
Host* attached_host = nullptr;

// Colour 6 goes through register 20, which load_default_palette fills with (42, 21, 0), a brown,
// where register 6 would give a dark yellow. Colours 8 to 15 use registers 56 to 63, whose three
// upper bits add 21 to every component.
constexpr std::uint8_t kDefaultAttributePalette[16] = {0,  1,  2,  3,  4,  5,  20, 7,
                                                       56, 57, 58, 59, 60, 61, 62, 63};

// The frame clock of the 70 Hz text modes: 449 lines a frame, 400 of them shown; each line
// is cut into fifths, the last fifth being horizontal blanking. The vertical retrace pulse
// covers lines 412 and 413.
constexpr std::uint64_t kFifthsPerSecond = 70ULL * 449 * 5;
constexpr std::uint64_t kLinesPerFrame = 449;
constexpr std::uint64_t kShownLines = 400;
constexpr std::uint64_t kRetraceFirstLine = 412;
constexpr std::uint64_t kRetraceEndLine = 414;

// Status reads closer together than this are taken as one poll loop.
constexpr Micros kPollGap = 50;

// The product must fit in 64 bits, which holds for clock values up to about 1.17e14 microseconds,
// some 3.7 years.
std::uint64_t fifth_at(Micros t) { return t * kFifthsPerSecond / 1000000ULL; }

// Rounds up so that fifth_at of the result is this fifth again. Fifth 1 starts at 6.36 us: 7 maps
// back to 1, but 6 would map to 0, and a wait would end just before the change it was meant for.
Micros time_of_fifth(std::uint64_t fifth) {
    return (fifth * 1000000ULL + kFifthsPerSecond - 1) / kFifthsPerSecond;
}

std::uint8_t status_of_fifth(std::uint64_t fifth) {
    const std::uint64_t line = (fifth / 5) % kLinesPerFrame;
    std::uint8_t status = 0;
    if (fifth % 5 == 4 || line >= kShownLines) status |= kStatusDisplayOff;
    if (line >= kRetraceFirstLine && line < kRetraceEndLine) status |= kStatusVerticalRetrace;
    return status;
}

void load_default_palette() {
    for (int n = 0; n < 256; ++n) {
        // Bits 0 to 2 of the register number add 42 to blue, green and red, and bits 3 to 5 add 21
        // to the same three, so a level reaches at most 63, the 6-bit limit.
        if (n < 64) {
            machine.dac[n][0] = static_cast<std::uint8_t>(42 * ((n >> 2) & 1) + 21 * ((n >> 5) & 1));
            machine.dac[n][1] = static_cast<std::uint8_t>(42 * ((n >> 1) & 1) + 21 * ((n >> 4) & 1));
            machine.dac[n][2] = static_cast<std::uint8_t>(42 * (n & 1) + 21 * ((n >> 3) & 1));
        } else {
            machine.dac[n][0] = machine.dac[n][1] = machine.dac[n][2] = 0;
        }
    }
    std::memcpy(machine.attribute_palette, kDefaultAttributePalette, 16);
    machine.dac_write_index = 0;
    machine.dac_component = 0;
}

void clear_page() {
    for (int i = 0; i < kPageBytes; i += 2) {
        machine.video[i] = ' ';
        machine.video[i + 1] = 0x07;
    }
}

// A word that starts on the last byte of the page is refused whole, not split.
bool in_page(std::uint16_t segment, std::uint32_t offset, std::uint32_t bytes) {
    return segment == video_segment() && offset + bytes <= static_cast<std::uint32_t>(kPageBytes);
}

int clamp(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }

}  // namespace

void power_on(const Setup& setup) {
    machine = Machine();
    machine.adapter = setup.adapter;
    machine.mouse.installed = setup.mouse;
    machine.mouse.vector_offset = setup.mouse ? 0x0C3A : 0;
    machine.heap.size = setup.heap_bytes;
    // Must follow the reset above, because it fills the page, palette and cursor that the reset
    // has zeroed or set to defaults.
    bios_set_mode(setup.adapter == Adapter::Mono ? 7 : 3);
    machine.video_calls.clear();
}

void attach_host(Host* h) { attached_host = h; }

Host& current_host() { return *attached_host; }

Micros now() { return attached_host->now(); }

// ---- Video memory -------------------------------------------------------------------------

std::uint16_t video_segment() {
    return machine.adapter == Adapter::Mono ? kMonoSegment : kColourSegment;
}

std::uint16_t peek16(std::uint16_t segment, std::uint16_t offset) {
    if (!in_page(segment, offset, 2)) return 0;
    // A cell holding "A" with attribute 0x07 loads as 0x0741.
    return static_cast<std::uint16_t>(machine.video[offset] | (machine.video[offset + 1] << 8));
}

void poke16(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) {
    if (!in_page(segment, offset, 2)) return;
    machine.video[offset] = static_cast<std::uint8_t>(word & 0xFF);
    machine.video[offset + 1] = static_cast<std::uint8_t>(word >> 8);
}

void copy_to_video(std::uint16_t segment, std::uint16_t offset, const std::uint8_t* bytes,
                   std::size_t count) {
    // The offset test has to come before the subtraction below: a negative difference would turn
    // into a huge unsigned room.
    if (segment != video_segment() || offset >= kPageBytes) return;
    const std::size_t room = static_cast<std::size_t>(kPageBytes - offset);
    std::memcpy(machine.video + offset, bytes, std::min(count, room));
}

std::uint8_t cell_char(int col, int row) {
    return machine.video[cell_offset(col, row)];
}

std::uint8_t cell_attr(int col, int row) {
    return machine.video[cell_offset(col, row) + 1];
}

// Both ends are included; a from_col past to_col gives an empty string.
std::string row_text(int row, int from_col, int to_col) {
    std::string text;
    for (int col = from_col; col <= to_col; ++col) text += static_cast<char>(cell_char(col, row));
    return text;
}

// ---- BIOS video service -------------------------------------------------------------------

void bios_set_mode(std::uint8_t mode) {
    machine.video_mode = mode;
    clear_page();
    load_default_palette();
    machine.cursor_col = 1;
    machine.cursor_row = 1;
    if (mode == 7) {
        machine.cursor_start = 11;
        machine.cursor_end = 12;
    } else {
        machine.cursor_start = 6;
        machine.cursor_end = 7;
    }
    // The page itself is cleared with attribute 0x07 whatever start_attr is.
    machine.text_attr = machine.start_attr;
}

// Function 01h stores the start line unmasked, so CX = 2000h leaves 0x20 there and hides the
// cursor.
bool cursor_hidden() { return (machine.cursor_start & 0x20) != 0; }

void int10h(Regs& r) {
    // Recorded before the switch, so the record shows the registers as the caller passed them and
    // not the answer.
    machine.video_calls.push_back({r.ax, r.bx, r.cx});
    const std::uint8_t ah = static_cast<std::uint8_t>(r.ax >> 8);
    const std::uint8_t al = static_cast<std::uint8_t>(r.ax & 0xFF);
    const std::uint8_t bl = static_cast<std::uint8_t>(r.bx & 0xFF);
    const bool vga = machine.adapter == Adapter::Vga;
    const bool ega_or_vga = vga || machine.adapter == Adapter::Ega;
    // A function the adapter lacks leaves the registers untouched, and that is the caller's
    // answer. After AX = 1200h with BL = 32h, AL is 12h on a VGA and still 00h elsewhere.
    switch (ah) {
    case 0x00:
        bios_set_mode(al);
        break;
    case 0x01:
        machine.cursor_start = static_cast<std::uint8_t>(r.cx >> 8);
        machine.cursor_end = static_cast<std::uint8_t>(r.cx & 0xFF);
        break;
    case 0x0F:
        // In mode 3 with 80 columns this gives AX = 5003h. Clearing BH reports page 0 and keeps
        // BL.
        r.ax = static_cast<std::uint16_t>((kColumns << 8) | machine.video_mode);
        r.bx &= 0x00FF;
        break;
    case 0x1C:  // save/restore video state: buffer size
        if (vga && al == 0x00) {
            r.ax = 0x001C;
            r.bx = 0x0034;
        }
        break;
    case 0x12:
        if (al == 0x00 && bl == 0x32) {  // alternate select: enable video memory access
            if (vga) r.ax = 0x0012;
        } else if (bl == 0x10) {  // alternate select: return EGA information
            if (ega_or_vga) {
                r.bx = 0x0003;  // colour, 256 KB
                r.cx = 0x0009;  // feature bits and switch settings
            }
        }
        break;
    default:
        break;
    }
}

// ---- Ports -------------------------------------------------------------------------------

std::uint8_t status_at(Micros t) { return status_of_fifth(fifth_at(t)); }

Micros next_status_change(Micros t) {
    const std::uint64_t fifth = fifth_at(t);
    if (machine.adapter == Adapter::Cga) {
        // Only a CGA's programs wait for horizontal blanking (to avoid snow): there a poll
        // lasts until either bit changes.
        const std::uint8_t now_status = status_of_fifth(fifth);
        std::uint64_t next = fifth + 1;
        while (status_of_fifth(next) == now_status) ++next;
        return time_of_fifth(next);
    }
    // Elsewhere a poll lasts until the vertical retrace bit changes, so a retrace wait costs
    // two wake-ups a frame.
    const std::uint64_t frame = fifth / 5 / kLinesPerFrame;
    const std::uint64_t line = (fifth / 5) % kLinesPerFrame;
    std::uint64_t target_line;
    if (line < kRetraceFirstLine) {
        target_line = frame * kLinesPerFrame + kRetraceFirstLine;
    } else if (line < kRetraceEndLine) {
        target_line = frame * kLinesPerFrame + kRetraceEndLine;
    } else {
        target_line = (frame + 1) * kLinesPerFrame + kRetraceFirstLine;
    }
    return time_of_fifth(target_line * 5);
}

std::uint8_t in_port(std::uint16_t port) {
    if (port != 0x3DA) return 0xFF;
    // A read that follows the previous one at once is part of a poll loop: it lets time pass
    // until the status next changes, and then reads it. A read after other work (a delay,
    // a key wait) sees the status as it is, so a wait that starts inside a retrace ends with
    // that retrace, and one that ends with a retrace returns just after it.
    Micros t = now();
    // The kForever test guards the first read: subtracting it from t would wrap round to t + 1,
    // which could look like a short gap.
    if (machine.last_status_time != kForever && t - machine.last_status_time < kPollGap) {
        // Input does not cut this wait short, so the read after it sees the changed status.
        current_host().wait(next_status_change(t), false);
        t = now();
    }
    // Takes the time after the wait, so the next read of the same loop again counts as close and
    // moves on by one more change.
    machine.last_status_time = t;
    const std::uint8_t status = status_at(t);
    ++machine.status_reads;
    const bool in_retrace = (status & kStatusVerticalRetrace) != 0;
    // Counts only the step from inside a retrace to outside, as seen by successive reads; a
    // retrace that passes between two reads is not counted.
    if (machine.last_status_in_retrace && !in_retrace) ++machine.retrace_ends_seen;
    machine.last_status_in_retrace = in_retrace;
    return status;
}

void out_port(std::uint16_t port, std::uint8_t value) {
    if (port == 0x3C8) {
        machine.dac_write_index = value;
        machine.dac_component = 0;
    } else if (port == 0x3C9) {
        // The value is cut to the 6 bits of a DAC level. After the third component the index moves
        // on, so one write to 3C8h can be followed by a run of registers; being 8 bits wide, it
        // goes from 255 to 0.
        machine.dac[machine.dac_write_index][machine.dac_component] = value & 0x3F;
        if (++machine.dac_component == 3) {
            machine.dac_component = 0;
            ++machine.dac_write_index;
        }
    }
}

void disable_interrupts() { machine.interrupts_enabled = false; }

void enable_interrupts() { machine.interrupts_enabled = true; }

std::uint8_t dac_register_of(std::uint8_t colour) { return machine.attribute_palette[colour & 15]; }

std::uint32_t rgb_of_colour(std::uint8_t colour) {
    const std::uint8_t* level = machine.dac[dac_register_of(colour)];
    // Repeats the top two bits at the bottom so the full range is reached: 63 becomes 255, 42
    // becomes 170 and 21 becomes 85.
    auto to8 = [](std::uint8_t v) { return static_cast<std::uint32_t>((v << 2) | (v >> 4)); };
    return (to8(level[0]) << 16) | (to8(level[1]) << 8) | to8(level[2]);
}

// ---- Mouse driver ------------------------------------------------------------------------

void int33h(Regs& r) {
    MouseDriver& m = machine.mouse;
    // Without a driver the registers stay as they were, so a reset call returns with AX still 0.
    if (!m.installed) return;
    switch (r.ax) {
    case 0x0000:
        r.ax = 0xFFFF;
        r.bx = 2;
        m.x = 320;
        m.y = 100;
        m.buttons = 0;
        std::fill(std::begin(m.presses), std::end(m.presses), 0);
        // Changes queued before the reset are dropped, so an old click cannot show up afterwards;
        // with `seen` set, the next change is applied at once.
        m.pending.clear();
        m.seen = true;
        break;
    case 0x0003:
        // Settles first, then marks the state as read, so each call can bring in one further
        // change. If a press and a release arrive together, the press is applied at once, the
        // first call returns it, and the second call returns the release.
        mouse_settle();
        r.bx = m.buttons;
        r.cx = static_cast<std::uint16_t>(m.x);
        r.dx = static_cast<std::uint16_t>(m.y);
        m.seen = true;
        break;
    case 0x0004:
        // Read as signed, so a coordinate just below zero is clamped to 0 and not taken for a
        // large one and put at the far edge.
        m.x = clamp(static_cast<std::int16_t>(r.cx), 0, kColumns * 8 - 1);
        m.y = clamp(static_cast<std::int16_t>(r.dx), 0, kRows * 8 - 1);
        break;
    case 0x0005: {
        // Reading the press counts does not count as seeing the state: a double click
        // that arrived in one read would otherwise fold into one click here.
        mouse_settle();
        const unsigned button = r.bx;
        r.ax = m.buttons;
        if (button < 3) {
            r.bx = m.presses[button];
            // Reading takes the count away, so each press is reported once.
            m.presses[button] = 0;
        } else {
            r.bx = 0;
        }
        r.cx = static_cast<std::uint16_t>(m.x);
        r.dx = static_cast<std::uint16_t>(m.y);
        break;
    }
    default:
        break;
    }
}

std::uint16_t interrupt_vector_offset(std::uint8_t vector) {
    return vector == 0x33 ? machine.mouse.vector_offset : 0;
}

// Moves are not queued: one takes effect at once even while button changes wait, so a held click
// is later reported at the newer position.
void mouse_move_cells(int dx, int dy) {
    MouseDriver& m = machine.mouse;
    m.x = clamp(m.x + dx * 8, 0, kColumns * 8 - 1);
    m.y = clamp(m.y + dy * 8, 0, kRows * 8 - 1);
}

namespace {

void apply_buttons(std::uint8_t buttons) {
    MouseDriver& m = machine.mouse;
    for (int i = 0; i < 3; ++i) {
        const bool was = (m.buttons >> i) & 1;
        const bool is = (buttons >> i) & 1;
        // Only a button that goes down counts: from 1 to 3 adds a press for the right button and
        // none for the left.
        if (is && !was) ++m.presses[i];
    }
    m.buttons = buttons;
    m.seen = false;
}

// The newest state the host has reported, which may still be waiting in the queue. New changes
// must be compared with this and not with the driver's state, or a release queued behind an unread
// press could be lost.
std::uint8_t last_buttons() {
    const MouseDriver& m = machine.mouse;
    return m.pending.empty() ? m.buttons : m.pending.back().buttons;
}

}  // namespace

void mouse_set_buttons(std::uint8_t buttons) {
    MouseDriver& m = machine.mouse;
    buttons &= 7;
    if (buttons == last_buttons()) return;
    // When the queue is full, the oldest change goes through unread to make room. Its presses are
    // still counted, and the order is kept.
    if (m.pending.size() >= kMaxMouseChanges) {
        apply_buttons(m.pending.front().buttons);
        m.pending.pop_front();
    }
    m.pending.push_back({buttons, now()});
    mouse_settle();
}

void mouse_release_buttons(std::uint8_t still_down) {
    // With buttons 1 and 2 down (3), a still_down of 1 gives 1 and one of 4 gives 0, so no button
    // is ever added.
    mouse_set_buttons(static_cast<std::uint8_t>(last_buttons() & still_down));
}

bool mouse_settle() {
    MouseDriver& m = machine.mouse;
    bool changed = false;
    while (!m.pending.empty()) {
        const MouseDriver::Change next = m.pending.front();
        // apply_buttons clears `seen`, so after one change the loop goes on only with changes that
        // have waited out kMouseHold. An unread state thus holds back recent changes but cannot
        // block the queue for good.
        if (!m.seen && now() < next.arrived + kMouseHold) break;
        m.pending.pop_front();
        apply_buttons(next.buttons);
        changed = true;
    }
    return changed;
}

Micros mouse_hold_ends() {
    const MouseDriver& m = machine.mouse;
    return m.pending.empty() ? kForever : m.pending.front().arrived + kMouseHold;
}

// ---- Keyboard ----------------------------------------------------------------------------

void push_key(std::uint8_t ch, std::uint8_t scan) { machine.keyboard.push_back({ch, scan}); }

void press_ctrl_break() { machine.break_pending = true; }

// ---- Heap --------------------------------------------------------------------------------

std::uint32_t heap_max_avail() { return machine.heap.size - machine.heap.used; }

bool heap_take(std::uint32_t bytes) {
    // This check keeps `used` from passing `size`, so the subtraction in heap_max_avail cannot
    // wrap. A request for exactly what is left succeeds.
    if (heap_max_avail() < bytes) return false;
    machine.heap.used += bytes;
    return true;
}

// ---- Speaker, delays ---------------------------------------------------------------------

void speaker_on(unsigned hz) {
    machine.speaker_hz = hz;
    current_host().speaker(hz);
}

void speaker_off() {
    machine.speaker_hz = 0;
    current_host().speaker(0);
}

void delay_ms(unsigned ms) {
    // A key press does not shorten the delay. The milliseconds are widened before the
    // multiplication so that long delays do not overflow.
    current_host().wait(now() + static_cast<Micros>(ms) * 1000, false);
}

// ---- Program end -------------------------------------------------------------------------

void end_program(int exit_code) { throw ProgramEnd{exit_code}; }

// Leaves by an exception, so it unwinds through the host call it was made from and must be called
// where ProgramEnd can travel up to its catch.
void input_ended(int exit_code) { end_program(exit_code); }

// The message is part of the machine, so a later power_on clears it.
void set_exit_message(std::string message) { machine.exit_message = std::move(message); }

const std::string& exit_message() { return machine.exit_message; }

}  // namespace pc
