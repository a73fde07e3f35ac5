/*
 * Feeds scripted reads to the terminal decoder on a made-up clock and turns the resulting events
 * into text for failure messages. Reads, written by hand or cut by pieces(), go through run(),
 * which gathers the events in one list. That list can then be compared, spelled out by describe()
 * or reduced to its typed characters. Time is only a counter here, so no test has to wait for a
 * time-out.
 */
#include "support/decoder_events.h"

#include "pc/keyboard_layout.h"

namespace decoder_test {

std::vector<InputEvent> T(const std::string& text) {
    std::vector<InputEvent> out;
    for (unsigned char c : text) out.push_back(K(c, pc::scan_code_of(c)));
    return out;
}

std::string describe(const std::vector<InputEvent>& events) {
    std::string s;
    char buf[64];
    for (const InputEvent& e : events) {
        switch (e.kind) {
        case InputEvent::Kind::Key:
            if (e.ch >= 0x20 && e.ch < 0x7F) std::snprintf(buf, sizeof buf, "'%c'(%02X) ", e.ch, e.scan);
            else std::snprintf(buf, sizeof buf, "key(%02X,%02X) ", e.ch, e.scan);
            s += buf;
            break;
        case InputEvent::Kind::MouseMove:
            std::snprintf(buf, sizeof buf, "move(%d,%d) ", e.dx, e.dy);
            s += buf;
            break;
        case InputEvent::Kind::MouseButtons:
            std::snprintf(buf, sizeof buf, "buttons(%d) ", e.buttons);
            s += buf;
            break;
        case InputEvent::Kind::Reply: {
            const TerminalReply& r = e.reply;
            s += r.type == TerminalReply::Type::Csi ? "reply(CSI " : r.type == TerminalReply::Type::Osc ? "reply(OSC " : "reply(DCS ";
            // A marker or final byte of 0 stands for none and is left out, since appending it
            // would put a NUL into the text. Marker '?', parameters 1 and 2 and final 'c' give
            // "reply(CSI ?1;2c) ".
            if (r.marker != 0) s += r.marker;
            for (std::size_t i = 0; i < r.params.size(); ++i) s += (i ? ";" : "") + std::to_string(r.params[i]);
            s += r.intermediates;
            if (r.final != 0) s += r.final;
            if (!r.data.empty()) s += " \"" + printable(r.data) + "\"";
            s += ") ";
            break;
        }
        }
    }
    return s.empty() ? "nothing" : s;
}

std::string printable(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c == 0x1B) {
            s += "ESC ";
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            s += buf;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s;
}

const char* family_name(KeyFamily f) {
    switch (f) {
    case KeyFamily::Xterm: return "xterm";
    case KeyFamily::Rxvt: return "rxvt";
    case KeyFamily::Linux: return "linux";
    case KeyFamily::Putty: return "putty";
    case KeyFamily::St: return "st";
    }
    return "?";
}

std::string typed_text(const std::vector<InputEvent>& events) {
    std::string s;
    for (const InputEvent& e : events)
        if (e.kind == InputEvent::Kind::Key && e.ch >= 0x20 && e.ch < 0x7F) s += static_cast<char>(e.ch);
    return s;
}

std::vector<InputEvent> run(host::TerminalDecoder& d, const std::vector<Read>& reads) {
    std::vector<InputEvent> out;
    Micros t = 1000;
    for (const Read& r : reads) {
        t += r.gap;
        // Time-outs due at or before this read come first, so a deadline equal to t expires before
        // the bytes are fed. The limit of eight rounds keeps a deadline that does not move on from
        // hanging the test.
        for (int guard = 0; guard < 8 && d.deadline() <= t; ++guard) d.expire(t, out);
        d.feed(r.bytes, t, out);
    }
    for (int guard = 0; guard < 8 && d.deadline() != host::kForever; ++guard) d.expire(d.deadline(), out);
    return out;
}

std::vector<InputEvent> run(KeyFamily family, bool utf8, const std::vector<Read>& reads) {
    host::TerminalDecoder d(family, utf8, kTimeout);
    std::vector<InputEvent> out = run(d, reads);
    // A deadline still set after the closing rounds adds an event that describe() prints as
    // key(FF,FF).
    if (d.deadline() != host::kForever) out.push_back(K(0xFF, 0xFF));  // shows as a failure
    return out;
}

// Cuts are offsets into the whole text, ascending and within it: "abcdef" cut at 2 and 3 gives
// "ab", "c" and "def". A repeated cut gives an empty read.
std::vector<Read> pieces(const std::string& bytes, const std::vector<std::size_t>& cuts, Micros gap) {
    std::vector<Read> reads;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        reads.push_back({bytes.substr(from, cut - from), gap});
        from = cut;
    }
    reads.push_back({bytes.substr(from), gap});
    return reads;
}

}  // namespace decoder_test
