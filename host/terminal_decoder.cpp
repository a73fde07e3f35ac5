#include "host/terminal_decoder.h"

#include "host/terminal_cp437.h"
#include "pc/keyboard_layout.h"

namespace host {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
// Held-back bytes beyond this are no key of any terminal: they are dropped.
constexpr std::size_t kMaxHeld = 4096;

// xterm modifier bits (the parameter minus 1).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

InputEvent key(std::uint8_t ch, std::uint8_t scan) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.ch = ch;
    e.scan = scan;
    return e;
}

InputEvent extended(std::uint8_t scan) { return key(0, scan); }

bool alt_of(int mods) { return (mods & (kAlt | kMeta)) != 0; }

// Cursor and editing keys: scan codes plain (Shift gives the same), with Ctrl, with Alt.
enum EditKey { Up, Down, Right, Left, Home, End, Begin, Ins, Del, PgUp, PgDn };
struct EditScans {
    std::uint8_t plain, ctrl, alt;
};
constexpr EditScans kEditScans[] = {
    {0x48, 0x8D, 0x98}, {0x50, 0x91, 0xA0}, {0x4D, 0x74, 0x9D}, {0x4B, 0x73, 0x9B},
    {0x47, 0x77, 0x97}, {0x4F, 0x75, 0x9F}, {0x4C, 0x8F, 0x00}, {0x52, 0x92, 0xA2},
    {0x53, 0x93, 0xA3}, {0x49, 0x84, 0x99}, {0x51, 0x76, 0xA1},
};

void edit_key(EditKey k, int mods, std::vector<InputEvent>& out) {
    const EditScans& s = kEditScans[k];
    const std::uint8_t scan = alt_of(mods) ? s.alt : (mods & kCtrl) ? s.ctrl : s.plain;
    if (scan != 0) out.push_back(extended(scan));
}

// F1..F12 plain, with Shift, Ctrl, Alt (Alt wins over Ctrl, Ctrl over Shift).
void function_key(int n, int mods, std::vector<InputEvent>& out) {
    if (n < 1 || n > 12) return;
    std::uint8_t scan;
    if (n <= 10) {
        const auto i = static_cast<std::uint8_t>(n - 1);
        scan = alt_of(mods) ? 0x68 + i : (mods & kCtrl) ? 0x5E + i : (mods & kShift) ? 0x54 + i : 0x3B + i;
    } else {
        const auto i = static_cast<std::uint8_t>(n - 11);
        scan = alt_of(mods) ? 0x8B + i : (mods & kCtrl) ? 0x89 + i : (mods & kShift) ? 0x87 + i : 0x85 + i;
    }
    out.push_back(extended(scan));
}

// A byte typed with Alt (sent as ESC and the byte).
void alt_key(std::uint8_t b, KeyFamily family, std::vector<InputEvent>& out) {
    switch (b) {
    case 0x7F:
    case 0x08: out.push_back(extended(0x0E)); return;  // Alt-Backspace
    case 0x0D: out.push_back(extended(0x1C)); return;  // Alt-Enter
    case 0x09:
        // The Linux console's keymaps send Shift-Tab as ESC Tab.
        out.push_back(extended(family == KeyFamily::Linux ? 0x0F : 0xA5));
        return;
    case ' ': out.push_back(key(' ', 0x39)); return;
    default: break;
    }
    if (b < 0x20 || b >= 0x7F) return;
    const std::uint8_t s = pc::scan_code_of(b);
    if (s >= 0x02 && s <= 0x0B) {
        out.push_back(extended(static_cast<std::uint8_t>(s + 0x76)));  // Alt-1 .. Alt-0
    } else if (s == 0x0C) {
        out.push_back(extended(0x82));  // Alt-minus
    } else if (s == 0x0D) {
        out.push_back(extended(0x83));  // Alt-equals
    } else if (s != 0) {
        out.push_back(extended(s));
    }
}

// A byte typed without Alt.
void plain_key(std::uint8_t b, std::vector<InputEvent>& out) {
    switch (b) {
    case 0x00: out.push_back(extended(0x03)); return;  // Ctrl-2 / Ctrl-Space
    case 0x08:
    case 0x7F: out.push_back(key(8, 0x0E)); return;  // Backspace, whichever byte it sends
    default: out.push_back(key(b, pc::scan_code_of(b))); return;
    }
}

// A key given by its character code and modifiers (CSI u, modifyOtherKeys).
void coded_key(int code, int mods, KeyFamily family, std::vector<InputEvent>& out) {
    const bool alt = alt_of(mods);
    const bool ctrl = (mods & kCtrl) != 0;
    const bool shift = (mods & kShift) != 0;
    switch (code) {
    case 9:
        if (alt) out.push_back(extended(0xA5));
        else if (ctrl) out.push_back(extended(0x94));
        else if (shift) out.push_back(extended(0x0F));
        else out.push_back(key(9, 0x0F));
        return;
    case 13:
        if (alt) out.push_back(extended(0x1C));
        else out.push_back(key(ctrl ? 10 : 13, 0x1C));
        return;
    case 27: out.push_back(alt ? extended(0x01) : key(27, 0x01)); return;
    case 8:
    case 127:
        if (alt) out.push_back(extended(0x0E));
        else out.push_back(key(ctrl ? 127 : 8, 0x0E));
        return;
    case 32: out.push_back(key(' ', 0x39)); return;
    default: break;
    }
    if (code < 33 || code > 126) return;
    auto ch = static_cast<std::uint8_t>(code);
    if (alt) {
        alt_key(ch, family, out);
        return;
    }
    if (ctrl) {
        if (ch >= 'a' && ch <= 'z') out.push_back(key(static_cast<std::uint8_t>(ch - 'a' + 1), pc::scan_code_of(ch)));
        else if (ch >= 'A' && ch <= 'Z') out.push_back(key(static_cast<std::uint8_t>(ch - 'A' + 1), pc::scan_code_of(ch)));
        else if (ch == '2' || ch == '@') out.push_back(extended(0x03));
        else if (ch == '6' || ch == '^') out.push_back(key(0x1E, 0x07));
        else if (ch == '-' || ch == '_') out.push_back(key(0x1F, 0x0C));
        else if (ch == '[') out.push_back(key(0x1B, 0x1A));
        else if (ch == '\\') out.push_back(key(0x1C, 0x2B));
        else if (ch == ']') out.push_back(key(0x1D, 0x1B));
        return;
    }
    if (shift && ch >= 'a' && ch <= 'z') ch = static_cast<std::uint8_t>(ch - 'a' + 'A');
    out.push_back(key(ch, pc::scan_code_of(ch)));
}

// The parameters of a CSI sequence: up to 8 numbers, each with its first sub-parameter.
struct Params {
    int count = 0;
    int value[8] = {};
    int sub[8] = {};
    char marker = 0;  // '<', '=', '>' or '?' before the numbers

    int at(int i, int fallback) const { return i < count && value[i] != 0 ? value[i] : fallback; }
};

Params parse_params(const std::string& s, std::size_t from, std::size_t to) {
    Params p;
    std::size_t i = from;
    if (i < to && (s[i] == '<' || s[i] == '=' || s[i] == '>' || s[i] == '?')) p.marker = s[i++];
    if (i >= to) return p;
    p.count = 1;
    bool in_sub = false;
    for (; i < to; ++i) {
        const char c = s[i];
        if (c == ';') {
            if (p.count == 8) break;
            ++p.count;
            in_sub = false;
        } else if (c == ':') {
            in_sub = true;
        } else if (c >= '0' && c <= '9') {
            int& v = in_sub ? p.sub[p.count - 1] : p.value[p.count - 1];
            if (v < 100000) v = v * 10 + (c - '0');
        }
    }
    return p;
}

bool shifts_function_keys(KeyFamily f) {
    return f == KeyFamily::Rxvt || f == KeyFamily::Linux || f == KeyFamily::Putty;
}

// CSI n ~ and the rxvt forms CSI n $, n ^, n @.
void tilde_key(const Params& p, char final_byte, bool alt, KeyFamily family,
               std::vector<InputEvent>& out) {
    const int n = p.at(0, 0);
    int mods = p.at(1, 1) - 1;
    const bool explicit_mods = p.count >= 2 || final_byte != '~';
    if (final_byte == '$') mods |= kShift;
    if (final_byte == '^') mods |= kCtrl;
    if (final_byte == '@') mods |= kCtrl | kShift;
    if (alt) mods |= kAlt;
    switch (n) {
    case 1:
    case 7: edit_key(Home, mods, out); return;
    case 4:
    case 8: edit_key(End, mods, out); return;
    case 2: edit_key(Ins, mods, out); return;
    case 3: edit_key(Del, mods, out); return;
    case 5: edit_key(PgUp, mods, out); return;
    case 6: edit_key(PgDn, mods, out); return;
    case 11: case 12: case 13: case 14: case 15: function_key(n - 10, mods, out); return;
    case 17: case 18: case 19: case 20: case 21: function_key(n - 11, mods, out); return;
    case 23:
    case 24:
        // F11 and F12 in xterm; Shift-F1 and Shift-F2 where F1-F10 with Shift become F11-F20.
        if (shifts_function_keys(family) && !explicit_mods) {
            function_key(n - 22, mods | kShift, out);
        } else {
            function_key(n - 12, mods, out);
        }
        return;
    case 25: case 26: case 28: case 29: case 31: case 32: case 33: case 34:
        if (shifts_function_keys(family)) {
            constexpr int kShifted[] = {3, 4, 0, 5, 6, 0, 7, 8, 9, 10};
            function_key(kShifted[n - 25], mods | kShift, out);
        }
        return;
    case 27:
        if (p.count >= 3) coded_key(p.value[2], mods, family, out);  // modifyOtherKeys
        return;
    default: return;
    }
}

}  // namespace

TerminalDecoder::TerminalDecoder(KeyFamily family, bool utf8, Micros esc_timeout)
    : family_(family), utf8_(utf8), esc_timeout_(esc_timeout) {}

void TerminalDecoder::reset() {
    held_.clear();
    pointer_known_ = false;
}

Micros TerminalDecoder::deadline() const {
    return held_.empty() ? kForever : held_since_ + esc_timeout_;
}

void TerminalDecoder::feed(const std::uint8_t* bytes, std::size_t count, Micros now,
                           std::vector<InputEvent>& out) {
    if (count == 0) return;
    if (!held_.empty() && now >= deadline()) expire(now, out);
    held_.append(reinterpret_cast<const char*>(bytes), count);
    held_since_ = now;
    decode(false, out);
    if (held_.size() > kMaxHeld) held_.clear();
}

void TerminalDecoder::expire(Micros now, std::vector<InputEvent>& out) {
    if (held_.empty() || now < deadline()) return;
    decode(true, out);
    held_.clear();
}

void TerminalDecoder::decode(bool at_deadline, std::vector<InputEvent>& out) {
    std::size_t pos = 0;
    while (pos < held_.size()) {
        std::size_t p = pos;
        if (decode_one(p, at_deadline, out) == Result::Incomplete) break;
        pos = p;
    }
    held_.erase(0, pos);
}

TerminalDecoder::Result TerminalDecoder::decode_one(std::size_t& pos, bool at_deadline,
                                                    std::vector<InputEvent>& out) {
    if (static_cast<std::uint8_t>(held_[pos]) == kEsc) return decode_escape(pos, at_deadline, out);
    return decode_text(pos, false, at_deadline, out);
}

TerminalDecoder::Result TerminalDecoder::decode_escape(std::size_t& pos, bool at_deadline,
                                                       std::vector<InputEvent>& out) {
    const std::size_t start = pos;
    if (start + 1 >= held_.size()) {
        if (!at_deadline) return Result::Incomplete;
        out.push_back(key(27, 0x01));  // a lone Esc
        pos = start + 1;
        return Result::Done;
    }
    const auto next = static_cast<std::uint8_t>(held_[start + 1]);
    if (next == '[') return decode_csi(start, pos = start + 2, false, at_deadline, out);
    if (next == 'O') return decode_ss3(start, pos = start + 2, false, at_deadline, out);
    if (next == kEsc) {
        // ESC ESC [ / ESC ESC O: a sequence with Alt (iTerm2, Terminal.app, rxvt).
        // Otherwise the first Esc is a key of its own.
        if (start + 2 >= held_.size()) {
            if (!at_deadline) return Result::Incomplete;
            out.push_back(key(27, 0x01));
            pos = start + 1;
            return Result::Done;
        }
        const auto third = static_cast<std::uint8_t>(held_[start + 2]);
        if (third == '[') return decode_csi(start, pos = start + 3, true, at_deadline, out);
        if (third == 'O') return decode_ss3(start, pos = start + 3, true, at_deadline, out);
        out.push_back(key(27, 0x01));
        pos = start + 1;
        return Result::Done;
    }
    if (next == ']' || next == 'P' || next == '_' || next == '^' || next == 'X') {
        // OSC, DCS, APC, PM and SOS strings (replies and reports of the terminal, never a
        // key) run to BEL or ST (ESC \) and are dropped whole. One that meets another ESC,
        // or has not ended by the time-out, was an Alt key after all (Alt-], Alt-P ...).
        bool ended = false, key = false;
        std::size_t i = start + 2;
        for (; i < held_.size() && !ended && !key; ++i) {
            const auto c = static_cast<std::uint8_t>(held_[i]);
            if (c == 0x07) {
                ended = true;
            } else if (c == kEsc && i + 1 < held_.size()) {
                ended = held_[i + 1] == '\\';
                key = !ended;
                i += ended ? 1 : 0;
            } else if (c == kEsc) {
                break;  // ST may be on its way
            }
        }
        if (ended) {
            pos = i;
            return Result::Done;
        }
        if (!key && !at_deadline) {
            pos = start;
            return Result::Incomplete;
        }
    }
    pos = start + 1;
    const Result r = decode_text(pos, true, at_deadline, out);
    if (r == Result::Incomplete) pos = start;
    return r;
}

TerminalDecoder::Result TerminalDecoder::decode_csi(std::size_t start, std::size_t& pos, bool alt,
                                                    bool at_deadline,
                                                    std::vector<InputEvent>& out) {
    const std::size_t body = pos;
    auto incomplete = [&]() {
        if (!at_deadline) {
            pos = start;
            return Result::Incomplete;
        }
        pos = held_.size();  // an incomplete sequence is dropped whole
        return Result::Done;
    };
    if (body >= held_.size()) return incomplete();
    const auto first = static_cast<std::uint8_t>(held_[body]);

    if (first == '[') {
        // The Linux console's F1-F5: CSI [ A .. CSI [ E.
        if (body + 1 >= held_.size()) return incomplete();
        const auto f = static_cast<std::uint8_t>(held_[body + 1]);
        if (f >= 'A' && f <= 'E') {
            function_key(f - 'A' + 1, alt ? kAlt : 0, out);
            pos = body + 2;
        } else {
            pos = (f >= 0x40 && f <= 0x7E) ? body + 2 : body + 1;
        }
        return Result::Done;
    }
    if (first == 'M') {
        // X10-encoded mouse report: three raw bytes follow.
        if (body + 3 >= held_.size()) return incomplete();
        const int b = static_cast<std::uint8_t>(held_[body + 1]) - 32;
        const int x = static_cast<std::uint8_t>(held_[body + 2]) - 32;
        const int y = static_cast<std::uint8_t>(held_[body + 3]) - 32;
        mouse_report(b, x, y, false, out);
        pos = body + 4;
        return Result::Done;
    }

    std::size_t i = body;
    while (i < held_.size()) {
        const auto c = static_cast<std::uint8_t>(held_[i]);
        if (c >= 0x30 && c <= 0x3F) {
            ++i;
            continue;
        }
        break;
    }
    const std::size_t params_end = i;
    const Params p = parse_params(held_, body, params_end);
    bool intermediates = false;
    while (i < held_.size()) {
        const auto c = static_cast<std::uint8_t>(held_[i]);
        // rxvt ends Shift-modified keys with '$', which is otherwise an intermediate byte.
        if (c == '$' && !intermediates && p.marker == 0) break;
        if (c >= 0x20 && c <= 0x2F) {
            intermediates = true;
            ++i;
            continue;
        }
        break;
    }
    if (i >= held_.size()) return incomplete();
    const auto final_byte = static_cast<std::uint8_t>(held_[i]);
    if (!(final_byte >= 0x40 && final_byte <= 0x7E) && final_byte != '$') {
        pos = i;  // not a sequence after all: drop what was read, go on at this byte
        return Result::Done;
    }
    pos = i + 1;
    if (intermediates) return Result::Done;

    if (p.marker == '<') {
        if ((final_byte == 'M' || final_byte == 'm') && p.count >= 3) {
            mouse_report(p.value[0], p.value[1], p.value[2], final_byte == 'm', out);
        }
        return Result::Done;
    }
    if (p.marker != 0) return Result::Done;

    int mods = p.at(1, 1) - 1;
    if (alt) mods |= kAlt;
    switch (final_byte) {
    case 'A': edit_key(Up, mods, out); break;
    case 'B': edit_key(Down, mods, out); break;
    case 'C': edit_key(Right, mods, out); break;
    case 'D': edit_key(Left, mods, out); break;
    case 'H': edit_key(Home, mods, out); break;
    case 'F': edit_key(End, mods, out); break;
    case 'E':
    case 'G': edit_key(Begin, mods, out); break;
    case 'P': case 'Q': case 'R': case 'S': function_key(final_byte - 'P' + 1, mods, out); break;
    case 'Z': out.push_back(extended(0x0F)); break;  // Shift-Tab
    case 'a': edit_key(Up, mods | kShift, out); break;  // rxvt Shift-arrows
    case 'b': edit_key(Down, mods | kShift, out); break;
    case 'c': edit_key(Right, mods | kShift, out); break;
    case 'd': edit_key(Left, mods | kShift, out); break;
    case '~': case '$': case '^': case '@': tilde_key(p, static_cast<char>(final_byte), alt, family_, out); break;
    case 'u':
        if (p.count >= 2 && p.sub[1] == 3) break;  // key release
        coded_key(p.at(0, 0), mods, family_, out);
        break;
    default: break;
    }
    return Result::Done;
}

TerminalDecoder::Result TerminalDecoder::decode_ss3(std::size_t start, std::size_t& pos, bool alt,
                                                    bool at_deadline,
                                                    std::vector<InputEvent>& out) {
    std::size_t i = pos;
    int modifier = 0;
    while (i < held_.size() && held_[i] >= '0' && held_[i] <= '9') {
        if (modifier < 1000) modifier = modifier * 10 + (held_[i] - '0');
        ++i;
    }
    if (i >= held_.size()) {
        if (!at_deadline) {
            pos = start;
            return Result::Incomplete;
        }
        pos = held_.size();
        return Result::Done;
    }
    const auto f = static_cast<std::uint8_t>(held_[i]);
    if (f < 0x40 || f > 0x7E) {
        pos = i;
        return Result::Done;
    }
    pos = i + 1;
    int mods = modifier > 0 ? modifier - 1 : 0;
    if (alt) mods |= kAlt;
    // PuTTY sends Ctrl-arrows in the other cursor mode: SS3 arrows are Ctrl-arrows there.
    const bool putty_ctrl = family_ == KeyFamily::Putty && modifier == 0;
    switch (f) {
    case 'A': edit_key(Up, putty_ctrl ? mods | kCtrl : mods, out); break;
    case 'B': edit_key(Down, putty_ctrl ? mods | kCtrl : mods, out); break;
    case 'C': edit_key(Right, putty_ctrl ? mods | kCtrl : mods, out); break;
    case 'D': edit_key(Left, putty_ctrl ? mods | kCtrl : mods, out); break;
    case 'H': edit_key(Home, mods, out); break;
    case 'F': edit_key(End, mods, out); break;
    case 'E': edit_key(Begin, mods, out); break;
    case 'P': case 'Q': case 'R': case 'S': function_key(f - 'P' + 1, mods, out); break;
    case 'a': edit_key(Up, mods | kCtrl, out); break;  // rxvt Ctrl-arrows
    case 'b': edit_key(Down, mods | kCtrl, out); break;
    case 'c': edit_key(Right, mods | kCtrl, out); break;
    case 'd': edit_key(Left, mods | kCtrl, out); break;
    // The keypad in application mode.
    case 'M': out.push_back(key(13, 0x1C)); break;
    case 'j': out.push_back(key('*', 0x37)); break;
    case 'k': out.push_back(key('+', 0x4E)); break;
    case 'l': out.push_back(key(',', 0x33)); break;
    case 'm': out.push_back(key('-', 0x4A)); break;
    case 'n': out.push_back(key('.', 0x53)); break;
    case 'o': out.push_back(key('/', 0x35)); break;
    case 'X': out.push_back(key('=', 0x0D)); break;
    case 'p': case 'q': case 'r': case 's': case 't': case 'u': case 'v': case 'w': case 'x': case 'y': {
        constexpr std::uint8_t kKeypadScans[] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                 0x4C, 0x4D, 0x47, 0x48, 0x49};
        out.push_back(key(static_cast<std::uint8_t>('0' + (f - 'p')), kKeypadScans[f - 'p']));
        break;
    }
    default: break;
    }
    return Result::Done;
}

TerminalDecoder::Result TerminalDecoder::decode_text(std::size_t& pos, bool alt, bool at_deadline,
                                                     std::vector<InputEvent>& out) {
    const auto b = static_cast<std::uint8_t>(held_[pos]);
    if (b < 0x80) {
        if (alt) alt_key(b, family_, out);
        else plain_key(b, out);
        ++pos;
        return Result::Done;
    }
    if (!utf8_) {
        // Bytes of another character set go to the PC unchanged.
        if (!alt) out.push_back(key(b, 0));
        ++pos;
        return Result::Done;
    }
    int length;
    char32_t cp;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        cp = b & 0x07;
    } else {
        ++pos;  // not the first byte of a character: dropped
        return Result::Done;
    }
    for (int k = 1; k < length; ++k) {
        if (pos + static_cast<std::size_t>(k) >= held_.size()) {
            if (!at_deadline) return Result::Incomplete;
            pos = held_.size();
            return Result::Done;
        }
        const auto c = static_cast<std::uint8_t>(held_[pos + static_cast<std::size_t>(k)]);
        std::uint8_t lo = 0x80, hi = 0xBF;
        if (k == 1) {
            // No overlong forms, no surrogates, nothing past U+10FFFF.
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        }
        if (c < lo || c > hi) {
            pos += static_cast<std::size_t>(k);  // the broken start is dropped; go on at c
            return Result::Done;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    pos += static_cast<std::size_t>(length);
    const int cp437 = cp437_from_unicode(cp);
    if (cp437 >= 0 && !alt) out.push_back(key(static_cast<std::uint8_t>(cp437), 0));
    return Result::Done;
}

void TerminalDecoder::mouse_report(int b, int x, int y, bool release,
                                   std::vector<InputEvent>& out) {
    if (pointer_known_ && (x != pointer_x_ || y != pointer_y_)) {
        InputEvent e;
        e.kind = InputEvent::Kind::MouseMove;
        e.dx = x - pointer_x_;
        e.dy = y - pointer_y_;
        out.push_back(e);
    }
    pointer_known_ = true;
    pointer_x_ = x;
    pointer_y_ = y;
    if ((b & (64 | 128)) != 0) return;  // wheel and extra buttons
    const int low = b & 3;
    const bool motion = (b & 32) != 0;
    // Terminal buttons 1, 2, 3 are left, middle, right; the driver's bits are left, right, middle.
    const std::uint8_t bit = low == 0 ? 1 : low == 1 ? 4 : low == 2 ? 2 : 0;
    std::uint8_t buttons = buttons_;
    if (release) {
        buttons = bit != 0 ? static_cast<std::uint8_t>(buttons & ~bit) : 0;
    } else if (low == 3) {
        buttons = 0;  // motion with no button held, or an X10 release
    } else if (motion || bit != 0) {
        buttons = static_cast<std::uint8_t>(buttons | bit);
    }
    if (buttons != buttons_) {
        buttons_ = buttons;
        InputEvent e;
        e.kind = InputEvent::Kind::MouseButtons;
        e.buttons = buttons;
        out.push_back(e);
    }
}

}  // namespace host
