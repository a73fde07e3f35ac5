// The terminal input decoder under any bytes, split anywhere, arriving at any times. Checks:
// bytes split into reads that come before the time-out decode exactly as one read does; once
// the time-out has passed nothing is held back; no input makes more events than it has bytes
// (two per mouse report); no key carries a character a field cannot hold (only printable
// ASCII, an extended key, or a control key with its scan code); every key, put into the PC's
// keyboard, reads as a key code other than 0; and a control string (OSC, DCS, APC, PM, SOS)
// of any content and any length, split anywhere, types nothing, and one longer than the
// decoder keeps is no reply either.
#include <cstdint>
#include <string>
#include <vector>

#include "console/key_reader.h"
#include "fuzz_input.h"
#include "host/scripted_host.h"
#include "host/terminal_decoder.h"
#include "pc/machine.h"
#include "pc/text_console.h"

namespace {

using host::InputEvent;
using host::Micros;
using host::TerminalDecoder;

constexpr Micros kTimeout = 50'000;

struct Chunk {
    std::string bytes;
    Micros gap = 0;  // time since the chunk before
};

void Check_Count(const std::vector<InputEvent>& events, std::size_t bytes) {
    FUZZ_CHECK(events.size() <= 2 * bytes);
}

// Printable ASCII, an extended key (0 and a scan code), a control key 1-31 with its scan
// code, or Ctrl-Backspace (127, 0Eh): nothing else may reach the keyboard buffer.
void Check_Keys(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) {
        if (e.kind != InputEvent::Kind::Key) continue;
        const bool printable = e.ch >= 32 && e.ch <= 126;
        const bool extended = e.ch == 0 && e.scan != 0;
        const bool control = e.ch >= 1 && e.ch <= 31 && e.scan != 0;
        const bool ctrl_backspace = e.ch == 127 && e.scan == 0x0E;
        FUZZ_CHECK(printable || extended || control || ctrl_backspace);
    }
}

// The chunks as a terminal would deliver them, each at its time; the host expires held
// bytes when their deadline comes before the next read.
std::vector<InputEvent> Timed(TerminalDecoder& decoder, const std::vector<Chunk>& chunks) {
    std::vector<InputEvent> out;
    Micros now = 0;
    std::size_t bytes = 0;
    for (const Chunk& c : chunks) {
        const Micros arrives = now + c.gap;
        const Micros due = decoder.deadline();
        if (due <= arrives) {
            decoder.expire(due, out);
            FUZZ_CHECK(decoder.deadline() == host::kForever);
        }
        now = arrives;
        decoder.feed(c.bytes, now, out);
        bytes += c.bytes.size();
        FUZZ_CHECK(decoder.deadline() == host::kForever || decoder.deadline() > now);
    }
    decoder.expire(decoder.deadline(), out);
    FUZZ_CHECK(decoder.deadline() == host::kForever);
    Check_Count(out, bytes);
    return out;
}

// All chunks at one moment, then the time-out.
std::vector<InputEvent> At_Once(TerminalDecoder& decoder, const std::vector<Chunk>& chunks,
                                bool whole) {
    std::vector<InputEvent> out;
    if (whole) {
        std::string all;
        for (const Chunk& c : chunks) all += c.bytes;
        decoder.feed(all, 0, out);
    } else {
        for (const Chunk& c : chunks) decoder.feed(c.bytes, 0, out);
    }
    decoder.expire(decoder.deadline(), out);
    return out;
}

// The keys go into the PC's keyboard buffer and are read back by the key reader.
void Check_Read_Back(const std::vector<InputEvent>& events) {
    pc::Setup setup;
    setup.mouse = false;
    pc::power_on(setup);
    host::ScriptedHost script;
    pc::attach_host(&script);
    pc::console_start();
    Init_Key_Reader();
    for (const InputEvent& e : events)
        if (e.kind == InputEvent::Kind::Key) pc::push_key(e.ch, e.scan);
    try {
        // The reader discards some extended keys and waits for the next; the empty script
        // ends the reading then.
        while (!pc::machine.keyboard.empty() || pc::machine.pending_scan >= 0)
            FUZZ_CHECK(Read_Key() != 0);
    } catch (const host::ScriptEnded&) {
    }
    pc::attach_host(nullptr);
}

// A terminal's reply or report: the introducer, `payload` without ESC, BEL, CAN and SUB
// (repeated past what the decoder keeps when `long_string`), the end. Cut once anywhere and
// read at once, nothing is typed; with a pause past the Esc time-out at a cut inside the
// string, still nothing printable is typed.
void Check_Control_String(std::uint8_t how, const std::string& payload, host::KeyFamily family,
                          bool utf8) {
    static const char kIntroducers[] = "]P_^X";
    std::string body;
    for (char c : payload)
        if (c != '\x1b' && c != '\x07' && c != '\x18' && c != '\x1a') body += c;
    const bool long_string = (how & 0x40) != 0 && !body.empty();
    if (long_string)
        while (body.size() <= TerminalDecoder::kMaxData + 16) body += body;
    std::string bytes = std::string("\x1b") + kIntroducers[how % 5] + body;
    bytes += (how & 8) ? "\x07" : "\x1b\\";
    const std::size_t cut = 1 + (how >> 4) % (bytes.size() - 1);
    {
        TerminalDecoder decoder(family, utf8, kTimeout);
        const std::vector<InputEvent> events =
            At_Once(decoder, {Chunk{bytes.substr(0, cut)}, Chunk{bytes.substr(cut)}}, false);
        for (const InputEvent& e : events) {
            FUZZ_CHECK(e.kind == InputEvent::Kind::Reply);
            FUZZ_CHECK(!long_string);
        }
    }
    if (cut >= 3) {
        TerminalDecoder decoder(family, utf8, kTimeout);
        const std::vector<InputEvent> events =
            Timed(decoder, {Chunk{bytes.substr(0, cut), 0}, Chunk{bytes.substr(cut), 3 * kTimeout}});
        for (const InputEvent& e : events) FUZZ_CHECK(e.kind != InputEvent::Kind::Key || e.ch < 32 || e.ch > 126);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    static const host::KeyFamily kFamilies[] = {host::KeyFamily::Xterm, host::KeyFamily::Rxvt,
                                                host::KeyFamily::Linux, host::KeyFamily::Putty,
                                                host::KeyFamily::St};
    const std::uint8_t setup = in.byte();
    const host::KeyFamily family = kFamilies[(setup & 3) + ((setup & 0x80) ? 1 : 0)];
    const bool utf8 = (setup & 4) == 0;

    std::vector<Chunk> chunks;
    std::size_t total = 0;
    while (!in.empty()) {
        Chunk c;
        const std::uint8_t head = in.byte();
        // Mostly quick reads; now and then a gap past the time-out.
        c.gap = (head & 0x80) ? (head & 0x7F) * 1000u : (head & 0x0F) * 100u;
        c.bytes = in.text(48);
        total += c.bytes.size();
        chunks.push_back(std::move(c));
    }

    TerminalDecoder timed(family, utf8, kTimeout);
    const std::vector<InputEvent> events = Timed(timed, chunks);

    TerminalDecoder whole(family, utf8, kTimeout);
    TerminalDecoder split(family, utf8, kTimeout);
    const std::vector<InputEvent> one_read = At_Once(whole, chunks, true);
    const std::vector<InputEvent> many_reads = At_Once(split, chunks, false);
    Check_Count(one_read, total);
    FUZZ_CHECK(one_read == many_reads);
    Check_Keys(events);
    Check_Keys(one_read);

    Check_Read_Back(events);
    if (!chunks.empty()) Check_Control_String(static_cast<std::uint8_t>(setup >> 1), chunks[0].bytes, family, utf8);
    return 0;
}
