// Turns what a terminal sends into BIOS keyboard buffer entries, mouse driver changes and the
// terminal's answers to the host's queries. Pure: bytes and their arrival times go in, events
// come out; no clock is read here. The caller drives the time-outs (deadline / expire).
//
// The bytes run through a table-driven state machine of the DEC VT kind (ground, escape,
// CSI, DCS, OSC and SOS/PM/APC strings; one transition per byte; CAN and SUB cancel). A
// sequence or string of any length is consumed whole up to its final byte, keeping only a
// few parameters and a short string, and dropped when it is no key, report or reply. Keys
// are looked up in a table per terminal family. Text is folded to printable ASCII (see
// terminal_fold.h): a key event never carries a character a field cannot hold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/terminal_caps.h"
#include "host/terminal_terminfo.h"

namespace host {

// A terminal's answer to a query (never a key). Which of them the host asked for is the
// host's business; the decoder hands over every one it recognises.
struct TerminalReply {
    enum class Type : std::uint8_t { Csi, Osc, Dcs };
    Type type = Type::Csi;
    char marker = 0;            // private marker before the parameters: '?', '>', '=' or 0
    std::string intermediates;  // CSI/DCS intermediate bytes, e.g. "$" of CSI ? 2004;2 $ y
    char final = 0;             // CSI/DCS final byte ('c', 'u', 'y', 'R', 'n', ...); 0 for OSC
    std::vector<int> params;    // CSI/DCS parameters in order, an empty one as 0
    std::string data;           // OSC: the string between ESC ] and BEL/ST; DCS: the data
                                // after the final byte

    bool operator==(const TerminalReply&) const = default;
};

struct InputEvent {
    enum class Kind : std::uint8_t { Key, MouseMove, MouseButtons, Reply };
    Kind kind = Kind::Key;
    // Key: ch is printable ASCII (32-126) with its scan code; or 0 with the scan code of an
    // extended key; or a control key 1-31 with its BIOS scan code (Tab, Enter, Backspace,
    // Esc, Ctrl-letters); or 127 with scan 0Eh (Ctrl-Backspace). Never 128-255.
    std::uint8_t ch = 0;
    std::uint8_t scan = 0;
    int dx = 0, dy = 0;        // MouseMove: cells moved
    std::uint8_t buttons = 0;  // MouseButtons: bit 0 left, bit 1 right, bit 2 middle
    TerminalReply reply;       // Reply

    bool operator==(const InputEvent&) const = default;
};

// After a lone Esc has timed out: how long a following report or reply tail is still known
// as one (and dropped), and how long a digit typed after Esc still makes a function key.
constexpr Micros kLateWindow = 1'000'000;
// A bracketed paste whose end marker never comes ends after this long without input.
constexpr Micros kPasteIdle = 2'000'000;

class TerminalDecoder {
public:
    TerminalDecoder(KeyFamily family, bool utf8, Micros esc_timeout);

    // Takes bytes that arrived at time `now`. Complete keys, reports and replies become
    // events; an unfinished sequence, string or character waits for the rest.
    void feed(const std::uint8_t* bytes, std::size_t count, Micros now,
              std::vector<InputEvent>& out);
    void feed(const std::string& bytes, Micros now, std::vector<InputEvent>& out) {
        feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), now, out);
    }

    // When what is held back times out; kForever when nothing is.
    Micros deadline() const;
    // At or after the deadline: a lone Esc becomes the Esc key, a string introducer with
    // nothing after it the Alt key it also is, anything else unfinished is dropped.
    void expire(Micros now, std::vector<InputEvent>& out);

    // The host has asked for the cursor position: the next CSI row;col R is that report
    // (a Reply), not the modified F3 it otherwise is. One report per call.
    void await_cursor_report() { ++cursor_reports_awaited_; }
    void cancel_cursor_reports() { cursor_reports_awaited_ = 0; }

    // Keys of the terminal's terminfo entry, read where the family's table has no key for a
    // CSI or SS3 sequence (the table wins where both know one).
    void add_terminfo_keys(std::vector<TerminfoKey> keys) { terminfo_keys_ = std::move(keys); }

    // True between the start and the end marker of a bracketed paste.
    bool in_paste() const { return paste_; }

    // Forgets everything held back, the paste, and where the terminal's mouse pointer was.
    void reset();

    enum class State : std::uint8_t {
        Ground,
        Escape,
        CsiEntry,
        CsiParam,
        CsiIntermediate,
        CsiIgnore,
        Ss3,       // after ESC O: an optional modifier, then one final byte
        X10,       // after CSI M: three raw bytes of a mouse report
        LinuxFn,   // after CSI [: one final byte (the Linux console's F1-F5)
        DcsEntry,
        DcsParam,
        DcsIntermediate,
        DcsPassthrough,
        DcsIgnore,
        OscString,
        SosPmApcString,
        Count
    };

    // Limits of what is kept of a sequence; the rest is only counted.
    static constexpr std::size_t kMaxParams = 32;
    static constexpr std::size_t kMaxIntermediates = 2;
    static constexpr std::size_t kMaxData = 512;
    static constexpr std::size_t kMaxReplay = 32;

private:
    enum class StringKind : std::uint8_t { None, Osc, Dcs, Other };
    // What the byte after a time-out may go on with: after a lone Esc, a '[', ']' or 'P'
    // beginning a report or reply; after a cut-off ESC [, ESC ] or ESC P, its parameters or
    // string; after the cut-off ESC of a string's ST, its '\'.
    enum class TailKind : std::uint8_t {
        None, Lone, CsiBody, Ss3Body, LinuxBody, OscBody, DcsBody, StringBody, Backslash
    };

    void step(std::uint8_t b, std::vector<InputEvent>& out);
    void enter(State next);
    void clear_sequence();

    // Actions of the table.
    void execute(std::uint8_t b, std::vector<InputEvent>& out);
    void print(std::uint8_t b, std::vector<InputEvent>& out);
    void text_byte(std::uint8_t b, std::vector<InputEvent>& out);
    void param(std::uint8_t b);
    void collect(std::uint8_t b);
    void esc_dispatch(std::uint8_t b, std::vector<InputEvent>& out);
    void escape_escape(std::vector<InputEvent>& out);
    void csi_dispatch(std::uint8_t final_byte, std::vector<InputEvent>& out);
    void ss3_dispatch(std::uint8_t final_byte, std::vector<InputEvent>& out);
    void x10_report(std::vector<InputEvent>& out);
    void linux_fn(std::uint8_t b, std::vector<InputEvent>& out);
    void string_put(std::uint8_t b);
    void string_end(std::vector<InputEvent>& out);

    // What the machine produces, filtered by the paste and the windows after an Esc.
    void emit_key(std::uint8_t ch, std::uint8_t scan, std::vector<InputEvent>& out);
    void emit_printable(std::uint8_t ch, std::uint8_t scan, std::vector<InputEvent>& out);
    void emit_text(char32_t ch, std::vector<InputEvent>& out);
    void emit_esc_key(std::vector<InputEvent>& out);
    void emit_reply(TerminalReply reply, std::vector<InputEvent>& out);
    void mouse_report(int b, int x, int y, bool release, std::vector<InputEvent>& out);
    void key_token(char intro, std::uint8_t final_byte, std::vector<InputEvent>& out);
    bool terminfo_key(char intro, std::uint8_t final_byte, std::vector<InputEvent>& out);
    void coded_key(int code, int mods, std::vector<InputEvent>& out);
    void alt_key(std::uint8_t b, std::vector<InputEvent>& out);

    // Late tails: a sequence begun from ground right after a lone Esc timed out.
    void begin_tail(State s, std::uint8_t intro);
    bool tail_accepts(std::uint8_t b) const;
    void replay_tail(std::vector<InputEvent>& out);
    bool short_timeout() const;

    KeyFamily family_;
    std::vector<TerminfoKey> terminfo_keys_;
    bool utf8_;
    Micros esc_timeout_;

    State state_ = State::Ground;
    Micros last_ = 0;  // arrival of the last byte

    // The sequence in progress.
    std::array<int, kMaxParams> params_{};
    std::array<int, kMaxParams> subs_{};  // first sub-parameter (after ':') of each
    std::size_t param_count_ = 0;         // 0: no parameter bytes at all
    bool in_sub_ = false;
    bool sub_seen_ = false;
    char marker_ = 0;
    std::array<char, kMaxIntermediates> intermediates_{};
    std::size_t intermediate_count_ = 0;
    bool overflow_ = false;  // more parameters or intermediates than are kept
    bool alt_ = false;       // an ESC before the one that began this sequence
    std::uint8_t x10_[3] = {};
    int x10_count_ = 0;
    char dcs_final_ = 0;

    // The string in progress (OSC, DCS, SOS/PM/APC), and one waiting for the '\' of its ST.
    StringKind string_ = StringKind::None;
    StringKind string_before_esc_ = StringKind::None;
    std::uint8_t intro_ = 0;  // ']', 'P', 'X', '^' or '_'
    std::size_t string_length_ = 0;
    std::string data_;

    // A UTF-8 character in progress.
    std::array<char, 4> char_{};
    std::size_t utf8_length_ = 0;
    bool drop_char_ = false;  // the character came with Alt: dropped

    // Bracketed paste.
    bool paste_ = false;

    // After a lone Esc timed out: the next byte may begin the tail of a report or reply.
    Micros tail_until_ = 0;
    TailKind tail_kind_ = TailKind::None;
    bool tail_ = false;       // the sequence in progress is such a tail
    bool tail_lone_ = false;  // ... begun by a '[', ']' or 'P' after a lone Esc
    std::array<std::uint8_t, kMaxReplay> replay_{};
    std::size_t replay_count_ = 0;  // bytes of the tail, for typing them if it is none
    bool replayable_ = false;

    // After the Esc key: a digit up to this time is a function key.
    Micros digit_until_ = 0;

    int cursor_reports_awaited_ = 0;

    bool pointer_known_ = false;
    int pointer_x_ = 0, pointer_y_ = 0;
    std::uint8_t buttons_ = 0;
};

}  // namespace host
