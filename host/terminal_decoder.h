// Turns what a terminal sends into BIOS keyboard buffer entries and mouse driver changes.
// Pure: bytes and their arrival times go in, events come out. A lone Esc is told from the
// start of a sequence by a time-out that the caller gives and drives (deadline / expire), so
// no clock is read here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/terminal_caps.h"

namespace host {

struct InputEvent {
    enum class Kind : std::uint8_t { Key, MouseMove, MouseButtons };
    Kind kind = Kind::Key;
    std::uint8_t ch = 0;    // Key: the character byte (0 for an extended key)
    std::uint8_t scan = 0;  // Key: the scan code
    int dx = 0, dy = 0;     // MouseMove: cells moved
    std::uint8_t buttons = 0;  // MouseButtons: bit 0 left, bit 1 right, bit 2 middle

    bool operator==(const InputEvent&) const = default;
};

class TerminalDecoder {
public:
    TerminalDecoder(KeyFamily family, bool utf8, Micros esc_timeout);

    // Takes bytes that arrived at time `now`. Complete keys and reports become events; the
    // start of a sequence (or of a UTF-8 character) waits for the rest until the deadline.
    void feed(const std::uint8_t* bytes, std::size_t count, Micros now,
              std::vector<InputEvent>& out);
    void feed(const std::string& bytes, Micros now, std::vector<InputEvent>& out) {
        feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), now, out);
    }

    // When the bytes held back time out; kForever when none are held back.
    Micros deadline() const;
    // At or after the deadline: a lone Esc becomes the Esc key, anything else held back
    // (an incomplete sequence or character) is dropped.
    void expire(Micros now, std::vector<InputEvent>& out);

    // Forgets held-back bytes and where the terminal's mouse pointer was.
    void reset();

private:
    enum class Result { Done, Incomplete };

    void decode(bool at_deadline, std::vector<InputEvent>& out);
    Result decode_one(std::size_t& pos, bool at_deadline, std::vector<InputEvent>& out);
    Result decode_escape(std::size_t& pos, bool at_deadline, std::vector<InputEvent>& out);
    Result decode_csi(std::size_t start, std::size_t& pos, bool alt, bool at_deadline,
                      std::vector<InputEvent>& out);
    Result decode_ss3(std::size_t start, std::size_t& pos, bool alt, bool at_deadline,
                      std::vector<InputEvent>& out);
    Result decode_text(std::size_t& pos, bool alt, bool at_deadline, std::vector<InputEvent>& out);
    void mouse_report(int b, int x, int y, bool release, std::vector<InputEvent>& out);

    KeyFamily family_;
    bool utf8_;
    Micros esc_timeout_;
    std::string held_;
    Micros held_since_ = 0;
    bool pointer_known_ = false;
    int pointer_x_ = 0, pointer_y_ = 0;
    std::uint8_t buttons_ = 0;
};

}  // namespace host
