// Events of the terminal decoder for tests: short builders, a readable form for failure
// messages, and feeding bytes in pieces at chosen times the way the terminal host does.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/terminal_decoder.h"

namespace decoder_test {

using host::InputEvent;
using host::KeyFamily;
using host::Micros;
using host::TerminalReply;

constexpr Micros kTimeout = 50000;

inline InputEvent K(std::uint8_t ch, std::uint8_t scan) {
    InputEvent e;
    e.ch = ch;
    e.scan = scan;
    return e;
}
inline InputEvent X(std::uint8_t scan) { return K(0, scan); }
inline InputEvent M(int dx, int dy) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseMove;
    e.dx = dx;
    e.dy = dy;
    return e;
}
inline InputEvent B(std::uint8_t buttons) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseButtons;
    e.buttons = buttons;
    return e;
}
// A CSI reply: marker, intermediates, parameters, final byte.
inline InputEvent R(char marker, std::string intermediates, std::vector<int> params, char final_byte) {
    InputEvent e;
    e.kind = InputEvent::Kind::Reply;
    e.reply.type = TerminalReply::Type::Csi;
    e.reply.marker = marker;
    e.reply.intermediates = std::move(intermediates);
    e.reply.params = std::move(params);
    e.reply.final = final_byte;
    return e;
}
inline InputEvent Osc(std::string data) {
    InputEvent e;
    e.kind = InputEvent::Kind::Reply;
    e.reply.type = TerminalReply::Type::Osc;
    e.reply.data = std::move(data);
    return e;
}
inline InputEvent Dcs(char marker, std::string intermediates, std::vector<int> params, char final_byte,
                      std::string data) {
    InputEvent e = R(marker, std::move(intermediates), std::move(params), final_byte);
    e.reply.type = TerminalReply::Type::Dcs;
    e.reply.data = std::move(data);
    return e;
}
// Typed text: each character with the scan code of its key.
std::vector<InputEvent> T(const std::string& text);

inline std::string csi(const std::string& s) { return "\x1b[" + s; }
inline std::string ss3(const std::string& s) { return "\x1bO" + s; }
inline std::string esc(const std::string& s) { return "\x1b" + s; }
inline std::string sgr_mouse(int b, int x, int y, char final_byte = 'M') {
    return csi("<" + std::to_string(b) + ";" + std::to_string(x) + ";" + std::to_string(y)) + final_byte;
}
inline std::string x10_mouse(int b, int x, int y) {
    return csi("M") + static_cast<char>(32 + b) + static_cast<char>(32 + x) + static_cast<char>(32 + y);
}

std::string describe(const std::vector<InputEvent>& events);
std::string printable(const std::string& bytes);
const char* family_name(KeyFamily f);
// The printable characters the events type, in order.
std::string typed_text(const std::vector<InputEvent>& events);

// One read of the terminal: its bytes and the time since the read before.
struct Read {
    std::string bytes;
    Micros gap = 1;
};

// Feeds the reads as the terminal host does (what times out before a read is expired
// first), then lets every time-out pass.
std::vector<InputEvent> run(host::TerminalDecoder& d, const std::vector<Read>& reads);
std::vector<InputEvent> run(KeyFamily family, bool utf8, const std::vector<Read>& reads);

// The bytes cut at `cuts`, each piece `gap` after the one before.
std::vector<Read> pieces(const std::string& bytes, const std::vector<std::size_t>& cuts, Micros gap);

}  // namespace decoder_test
