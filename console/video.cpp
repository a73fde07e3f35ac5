// Video adapter detection and direct writes into the text screen.
#include "console/video.h"

#include <cstddef>

#include "pc/machine.h"

std::uint16_t ScreenSegment = pc::kColourSegment;
FarPointer WriteTarget = {pc::kColourSegment, 0};
bool SnowCheck = false;

namespace {

constexpr std::uint16_t kInputStatus = 0x3DA;
constexpr std::uint8_t kHorizontalRetrace = 0x01;
constexpr std::uint8_t kVerticalRetrace = 0x08;
constexpr std::uint8_t kMonochromeMode = 7;
constexpr std::size_t kMaxWrite = 80;

std::uint8_t Get_Video_Mode() {
    pc::Regs r;
    r.ax = 0x0F00;
    pc::int10h(r);
    return static_cast<std::uint8_t>(r.ax & 0xFF);
}

// VGA: save/restore video state, size of the buffer for all three state kinds.
bool Probe_Video_State() {
    pc::Regs r;
    r.ax = 0x1C00;
    r.cx = 0x0007;
    pc::int10h(r);
    return (r.ax & 0xFF) == 0x1C;
}

// VGA: alternate select, enable video memory access.
bool Probe_Alternate_Select() {
    pc::Regs r;
    r.ax = 0x1200;
    r.bx = 0x0032;
    pc::int10h(r);
    return (r.ax & 0xFF) == 0x12;
}

// EGA: alternate select, return EGA information; CX changes only when an EGA answers.
bool Probe_Ega_Information() {
    pc::Regs r;
    r.ax = 0x1200;
    r.bx = 0x0010;
    r.cx = 0xFFFF;
    pc::int10h(r);
    return r.cx != 0xFFFF;
}

bool Detect_EGA_VGA() {
    return Probe_Video_State() || Probe_Alternate_Select() || Probe_Ega_Information();
}

}  // namespace

void Snow_Wait() {
    std::uint8_t status = pc::in_port(kInputStatus);
    if (status & kVerticalRetrace) return;
    while (status & kHorizontalRetrace) {
        status = pc::in_port(kInputStatus);
        if (status & kVerticalRetrace) return;
    }
    while ((pc::in_port(kInputStatus) & kHorizontalRetrace) == 0) {
    }
}

void Detect_Adapter() {
    if (Get_Video_Mode() == kMonochromeMode) {
        ScreenSegment = pc::kMonoSegment;
        SnowCheck = false;
    } else {
        ScreenSegment = pc::kColourSegment;
        SnowCheck = !Detect_EGA_VGA();
    }
    WriteTarget = {ScreenSegment, 0};
}

std::uint8_t Make_Attr(std::uint8_t fg, std::uint8_t bg) {
    return static_cast<std::uint8_t>((bg << 4) | fg);
}

std::uint16_t Cell_Offset(std::uint8_t col, std::uint8_t row) {
    return static_cast<std::uint16_t>(Cell_Address(col, row));
}

std::int32_t Cell_Address(int col, int row) {
    return pc::cell_offset(col, row) + WriteTarget.offset;
}

void Store_Cell(std::int32_t offset, std::uint16_t cell) {
    // Cells off the page are dropped: here those outside the 16-bit segment, in the PC's
    // store those past the page's last cell.
    if (offset < 0 || offset > 0xFFFF - 1) return;
    pc::poke16(WriteTarget.segment, static_cast<std::uint16_t>(offset), cell);
}

std::uint16_t Load_Cell(std::int32_t offset) {
    if (offset < 0 || offset > 0xFFFF - 1) return 0;
    return pc::peek16(WriteTarget.segment, static_cast<std::uint16_t>(offset));
}

std::uint16_t Read_Cell(std::int32_t offset) {
    if (!SnowCheck) return Load_Cell(offset);
    pc::disable_interrupts();
    Snow_Wait();
    const std::uint16_t cell = Load_Cell(offset);
    pc::enable_interrupts();
    return cell;
}

void Write_Cell(std::int32_t offset, std::uint16_t cell) {
    if (!SnowCheck) {
        Store_Cell(offset, cell);
        return;
    }
    pc::disable_interrupts();
    Snow_Wait();
    Store_Cell(offset, cell);
    pc::enable_interrupts();
}

void Put_Cells(int col, int row, std::uint8_t attr, std::string_view text) {
    std::int32_t offset = Cell_Address(col, row);
    for (const char c : text) {
        // The character is fetched before the wait.
        Write_Cell(offset, static_cast<std::uint16_t>(static_cast<std::uint8_t>(c) | (attr << 8)));
        offset += 2;
    }
}

void Put_Text(std::uint8_t col, std::uint8_t row, std::uint8_t attr, const std::string& text) {
    Put_Cells(col, row, attr, text);
}

void Fast_Write(std::uint8_t col, std::uint8_t row, std::uint8_t fg, std::uint8_t bg,
                const std::string& text) {
    const std::string_view copy = std::string_view(text).substr(0, kMaxWrite);
    Put_Cells(col, row, Make_Attr(fg, bg), copy);
}
