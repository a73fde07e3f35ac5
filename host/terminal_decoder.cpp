#include "host/terminal_decoder.h"

#include <algorithm>

#include "host/terminal_fold.h"
#include "pc/cp437.h"
#include "pc/keyboard_layout.h"

namespace host {

namespace {

using State = TerminalDecoder::State;

// ---------------------------------------------------------------------------------------
// The state machine: one transition per state and byte.

enum class Act : std::uint8_t {
    None,          // the byte is consumed and changes nothing
    Execute,       // a C0 control: its key
    Print,         // printable ASCII in ground
    Text,          // a byte 80h-FFh in ground (UTF-8, or a CP437 byte)
    Cancel,        // CAN or SUB: its key, and the sequence is cancelled
    Param,         // parameter digits, ';' and ':'
    Marker,        // private marker '<', '=', '>', '?' before the parameters
    Collect,       // intermediate byte
    CsiDollar,     // '$' after parameters: rxvt's Shift final, otherwise an intermediate
    CsiDispatch,   // final byte of a CSI sequence
    X10Start,      // CSI M: an X10 mouse report follows (st: Ctrl-Del)
    X10Byte,       // one of its three raw bytes
    LinuxFn,       // final byte after CSI [
    Ss3Dispatch,   // final byte after ESC O
    EscDispatch,   // ESC and a byte: that key with Alt
    EscEsc,        // a second ESC
    EscText,       // ESC and a non-ASCII byte: a character with Alt, dropped
    EscBackslash,  // ESC \: the end of a string, or Alt-backslash
    DcsHook,       // final byte of a DCS header: the data string follows
    StringPut,     // a byte of an OSC or DCS string
    StringEnd,     // BEL: the end of an OSC string
};

struct Transition {
    Act act = Act::None;
    State next = State::Count;  // Count: stay
};

constexpr std::size_t kStates = static_cast<std::size_t>(State::Count);
using Table = std::array<std::array<Transition, 256>, kStates>;

constexpr Table make_table() {
    Table t{};
    auto set = [&t](State s, int from, int to, Act a, State next = State::Count) {
        for (int b = from; b <= to; ++b)
            t[static_cast<std::size_t>(s)][static_cast<std::size_t>(b)] = Transition{a, next};
    };
    // C0 controls other than CAN, SUB and ESC.
    auto c0 = [&set](State s, Act a, State next = State::Count) {
        set(s, 0x00, 0x17, a, next);
        set(s, 0x19, 0x19, a, next);
        set(s, 0x1C, 0x1F, a, next);
    };
    using S = State;
    for (std::size_t s = 0; s < kStates; ++s) set(static_cast<S>(s), 0x00, 0xFF, Act::None);

    c0(S::Ground, Act::Execute);
    set(S::Ground, 0x20, 0x7E, Act::Print);
    set(S::Ground, 0x7F, 0x7F, Act::Execute);
    set(S::Ground, 0x80, 0xFF, Act::Text);

    // Terminals send no ESC-intermediate sequences as input: ESC and any byte is that key
    // with Alt, except the introducers of sequences and strings.
    c0(S::Escape, Act::EscDispatch, S::Ground);
    set(S::Escape, 0x20, 0x7F, Act::EscDispatch, S::Ground);
    set(S::Escape, '[', '[', Act::None, S::CsiEntry);
    set(S::Escape, 'O', 'O', Act::None, S::Ss3);
    set(S::Escape, ']', ']', Act::None, S::OscString);
    set(S::Escape, 'P', 'P', Act::None, S::DcsEntry);
    set(S::Escape, 'X', 'X', Act::None, S::SosPmApcString);
    set(S::Escape, '^', '^', Act::None, S::SosPmApcString);
    set(S::Escape, '_', '_', Act::None, S::SosPmApcString);
    set(S::Escape, '\\', '\\', Act::EscBackslash, S::Ground);
    set(S::Escape, 0x80, 0xFF, Act::EscText, S::Ground);

    c0(S::CsiEntry, Act::Execute);
    set(S::CsiEntry, 0x20, 0x2F, Act::Collect, S::CsiIntermediate);
    set(S::CsiEntry, 0x30, 0x3B, Act::Param, S::CsiParam);
    set(S::CsiEntry, 0x3C, 0x3F, Act::Marker, S::CsiParam);
    set(S::CsiEntry, 0x40, 0x7E, Act::CsiDispatch, S::Ground);
    set(S::CsiEntry, 'M', 'M', Act::X10Start, S::X10);
    set(S::CsiEntry, '[', '[', Act::None, S::LinuxFn);
    set(S::CsiEntry, 0x80, 0xFF, Act::None, S::CsiIgnore);

    c0(S::CsiParam, Act::Execute);
    set(S::CsiParam, 0x20, 0x2F, Act::Collect, S::CsiIntermediate);
    set(S::CsiParam, '$', '$', Act::CsiDollar);
    set(S::CsiParam, 0x30, 0x3B, Act::Param);
    set(S::CsiParam, 0x3C, 0x3F, Act::None, S::CsiIgnore);
    set(S::CsiParam, 0x40, 0x7E, Act::CsiDispatch, S::Ground);
    set(S::CsiParam, 0x80, 0xFF, Act::None, S::CsiIgnore);

    c0(S::CsiIntermediate, Act::Execute);
    set(S::CsiIntermediate, 0x20, 0x2F, Act::Collect);
    set(S::CsiIntermediate, 0x30, 0x3F, Act::None, S::CsiIgnore);
    set(S::CsiIntermediate, 0x40, 0x7E, Act::CsiDispatch, S::Ground);
    set(S::CsiIntermediate, 0x80, 0xFF, Act::None, S::CsiIgnore);

    c0(S::CsiIgnore, Act::Execute);
    set(S::CsiIgnore, 0x40, 0x7E, Act::None, S::Ground);

    c0(S::Ss3, Act::Execute);
    set(S::Ss3, 0x20, 0xFF, Act::None, S::Ground);
    set(S::Ss3, 0x30, 0x39, Act::Param, S::Count);
    set(S::Ss3, 0x40, 0x7E, Act::Ss3Dispatch, S::Ground);

    c0(S::X10, Act::Execute, S::Ground);
    set(S::X10, 0x20, 0xFF, Act::X10Byte);

    c0(S::LinuxFn, Act::Execute);
    set(S::LinuxFn, 0x20, 0xFF, Act::None, S::Ground);
    set(S::LinuxFn, 0x40, 0x7E, Act::LinuxFn, S::Ground);

    set(S::DcsEntry, 0x20, 0x2F, Act::Collect, S::DcsIntermediate);
    set(S::DcsEntry, 0x30, 0x3B, Act::Param, S::DcsParam);
    set(S::DcsEntry, 0x3C, 0x3F, Act::Marker, S::DcsParam);
    set(S::DcsEntry, 0x40, 0x7E, Act::DcsHook, S::DcsPassthrough);
    set(S::DcsEntry, 0x80, 0xFF, Act::None, S::DcsIgnore);

    set(S::DcsParam, 0x20, 0x2F, Act::Collect, S::DcsIntermediate);
    set(S::DcsParam, 0x30, 0x3B, Act::Param);
    set(S::DcsParam, 0x3C, 0x3F, Act::None, S::DcsIgnore);
    set(S::DcsParam, 0x40, 0x7E, Act::DcsHook, S::DcsPassthrough);
    set(S::DcsParam, 0x80, 0xFF, Act::None, S::DcsIgnore);

    set(S::DcsIntermediate, 0x20, 0x2F, Act::Collect);
    set(S::DcsIntermediate, 0x30, 0x3F, Act::None, S::DcsIgnore);
    set(S::DcsIntermediate, 0x40, 0x7E, Act::DcsHook, S::DcsPassthrough);
    set(S::DcsIntermediate, 0x80, 0xFF, Act::None, S::DcsIgnore);

    c0(S::DcsPassthrough, Act::StringPut);
    set(S::DcsPassthrough, 0x20, 0x7E, Act::StringPut);
    set(S::DcsPassthrough, 0x80, 0xFF, Act::StringPut);

    // xterm ends an OSC string with BEL as well as with ST.
    set(S::OscString, 0x07, 0x07, Act::StringEnd, S::Ground);
    set(S::OscString, 0x20, 0xFF, Act::StringPut);

    // Anywhere: CAN and SUB cancel, ESC begins a new sequence (or the ST of a string).
    for (std::size_t s = 0; s < kStates; ++s) {
        set(static_cast<S>(s), 0x18, 0x18, Act::Cancel, S::Ground);
        set(static_cast<S>(s), 0x1A, 0x1A, Act::Cancel, S::Ground);
        set(static_cast<S>(s), 0x1B, 0x1B, Act::None, S::Escape);
    }
    set(S::Escape, 0x1B, 0x1B, Act::EscEsc);
    return t;
}

constexpr Table kTable = make_table();

bool is_string(State s) {
    return s == State::DcsEntry || s == State::DcsParam || s == State::DcsIntermediate ||
           s == State::DcsPassthrough || s == State::DcsIgnore || s == State::OscString ||
           s == State::SosPmApcString;
}

// ---------------------------------------------------------------------------------------
// PC keys.

// xterm modifier bits (the parameter minus 1).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;
// kitty adds Caps Lock and Num Lock; they change no PC key.
constexpr int kModMask = 0x3F;

bool alt_of(int mods) { return (mods & (kAlt | kMeta)) != 0; }

// Cursor and editing keys: scan codes plain (Shift gives the same), with Ctrl, with Alt.
enum EditKey : std::uint8_t { Up, Down, Right, Left, Home, End, Begin, Ins, Del, PgUp, PgDn };
struct EditScans {
    std::uint8_t plain, ctrl, alt;
};
constexpr EditScans kEditScans[] = {
    {0x48, 0x8D, 0x98}, {0x50, 0x91, 0xA0}, {0x4D, 0x74, 0x9D}, {0x4B, 0x73, 0x9B},
    {0x47, 0x77, 0x97}, {0x4F, 0x75, 0x9F}, {0x4C, 0x8F, 0x00}, {0x52, 0x92, 0xA2},
    {0x53, 0x93, 0xA3}, {0x49, 0x84, 0x99}, {0x51, 0x76, 0xA1},
};

std::uint8_t edit_scan(int k, int mods) {
    const EditScans& s = kEditScans[k];
    return alt_of(mods) ? s.alt : (mods & kCtrl) ? s.ctrl : s.plain;
}

// F1..F12 plain, with Shift, Ctrl, Alt (Alt wins over Ctrl, Ctrl over Shift); 0 for others.
std::uint8_t function_scan(int n, int mods) {
    if (n < 1 || n > 12) return 0;
    if (n <= 10) {
        const int i = n - 1;
        return static_cast<std::uint8_t>(alt_of(mods) ? 0x68 + i : (mods & kCtrl) ? 0x5E + i
                                         : (mods & kShift) ? 0x54 + i : 0x3B + i);
    }
    const int i = n - 11;
    return static_cast<std::uint8_t>(alt_of(mods) ? 0x8B + i : (mods & kCtrl) ? 0x89 + i
                                     : (mods & kShift) ? 0x87 + i : 0x85 + i);
}


// The key tables. A row names the families it holds for, the sequence (CSI or SS3, final
// byte, first parameter) and the PC key. Rows of one family come before the common ones;
// the first row that matches wins.
constexpr std::uint8_t family_bit(KeyFamily f) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(f)); }
constexpr std::uint8_t kXt = family_bit(KeyFamily::Xterm);
constexpr std::uint8_t kRx = family_bit(KeyFamily::Rxvt);
constexpr std::uint8_t kLx = family_bit(KeyFamily::Linux);
constexpr std::uint8_t kPu = family_bit(KeyFamily::Putty);
constexpr std::uint8_t kSt = family_bit(KeyFamily::St);
constexpr std::uint8_t kAll = kXt | kRx | kLx | kPu | kSt;

constexpr int kNone = -1;  // the sequence has no parameter
constexpr int kAny = -2;   // any first parameter, or none

enum class Op : std::uint8_t {
    Edit,       // arg: EditKey
    Fn,         // arg: F-key number
    Fixed,      // arg: character, scan: scan code
    Coded,      // CSI code ; mods u
    OtherKeys,  // CSI 27 ; mods ; code ~
};

struct KeyRow {
    std::uint8_t families;
    char intro;    // '[' CSI, 'O' SS3
    char final;
    int number;    // first parameter: kNone, kAny or its value
    bool bare;     // only without a modifier parameter
    Op op;
    std::uint8_t arg;
    std::uint8_t mods;  // modifiers the sequence itself stands for
    std::uint8_t scan;  // Op::Fixed
};

constexpr KeyRow E(std::uint8_t fam, char intro, char fin, int number, EditKey k, int mods = 0) {
    return {fam, intro, fin, number, false, Op::Edit, k, static_cast<std::uint8_t>(mods), 0};
}
constexpr KeyRow F(std::uint8_t fam, char intro, char fin, int number, int n, int mods = 0, bool bare = false) {
    return {fam, intro, fin, number, bare, Op::Fn, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(mods), 0};
}
constexpr KeyRow C(std::uint8_t fam, char intro, char fin, int number, std::uint8_t ch, std::uint8_t scan) {
    return {fam, intro, fin, number, false, Op::Fixed, ch, 0, scan};
}

constexpr KeyRow kKeyRows[] = {
    // st's own keys without the application keypad mode.
    E(kSt, '[', 'h', 4, Ins),             // Insert
    E(kSt, '[', 'l', 4, Ins),             // Shift-Insert
    E(kSt, '[', 'P', kNone, Del),         // Delete
    E(kSt, '[', 'L', kNone, Ins, kCtrl),  // Ctrl-Insert
    E(kSt, '[', 'M', kNone, Del, kCtrl),  // Ctrl-Delete
    E(kSt, '[', 'J', 2, Home),            // Shift-Home
    E(kSt, '[', 'J', kNone, End, kCtrl),  // Ctrl-End
    E(kSt, '[', 'K', kNone, End),         // Shift-End
    E(kSt, '[', 'K', 2, Del),             // Shift-Delete
    // rxvt, the Linux console and PuTTY: F1-F10 with Shift are F11-F20.
    F(kRx | kLx | kPu, '[', '~', 23, 1, kShift, true),
    F(kRx | kLx | kPu, '[', '~', 24, 2, kShift, true),
    F(kRx | kLx | kPu, '[', '~', 25, 3, kShift),
    F(kRx | kLx | kPu, '[', '~', 26, 4, kShift),
    F(kRx | kLx | kPu, '[', '~', 28, 5, kShift),
    F(kRx | kLx | kPu, '[', '~', 29, 6, kShift),
    F(kRx | kLx | kPu, '[', '~', 31, 7, kShift),
    F(kRx | kLx | kPu, '[', '~', 32, 8, kShift),
    F(kRx | kLx | kPu, '[', '~', 33, 9, kShift),
    F(kRx | kLx | kPu, '[', '~', 34, 10, kShift),
    // PuTTY sends Ctrl-arrows in the other cursor mode.
    E(kPu, 'O', 'A', kNone, Up, kCtrl),
    E(kPu, 'O', 'B', kNone, Down, kCtrl),
    E(kPu, 'O', 'C', kNone, Right, kCtrl),
    E(kPu, 'O', 'D', kNone, Left, kCtrl),

    // Every family: cursor and editing keys.
    E(kAll, '[', 'A', kAny, Up), E(kAll, '[', 'B', kAny, Down),
    E(kAll, '[', 'C', kAny, Right), E(kAll, '[', 'D', kAny, Left),
    E(kAll, '[', 'H', kAny, Home), E(kAll, '[', 'F', kAny, End),
    E(kAll, '[', 'E', kAny, Begin), E(kAll, '[', 'G', kAny, Begin),
    E(kAll, 'O', 'A', kAny, Up), E(kAll, 'O', 'B', kAny, Down),
    E(kAll, 'O', 'C', kAny, Right), E(kAll, 'O', 'D', kAny, Left),
    E(kAll, 'O', 'H', kAny, Home), E(kAll, 'O', 'F', kAny, End),
    E(kAll, 'O', 'E', kAny, Begin),
    // rxvt: Shift-arrows CSI a-d, Ctrl-arrows SS3 a-d.
    E(kAll, '[', 'a', kAny, Up, kShift), E(kAll, '[', 'b', kAny, Down, kShift),
    E(kAll, '[', 'c', kAny, Right, kShift), E(kAll, '[', 'd', kAny, Left, kShift),
    E(kAll, 'O', 'a', kAny, Up, kCtrl), E(kAll, 'O', 'b', kAny, Down, kCtrl),
    E(kAll, 'O', 'c', kAny, Right, kCtrl), E(kAll, 'O', 'd', kAny, Left, kCtrl),
    E(kAll, '[', '~', 1, Home), E(kAll, '[', '~', 7, Home),
    E(kAll, '[', '~', 4, End), E(kAll, '[', '~', 8, End),
    E(kAll, '[', '~', 2, Ins), E(kAll, '[', '~', 3, Del),
    E(kAll, '[', '~', 5, PgUp), E(kAll, '[', '~', 6, PgDn),
    C(kAll, '[', 'Z', kAny, 0, 0x0F),  // Shift-Tab
    // Function keys: SS3 P-S, CSI 1;m P-S (kitty also bare CSI P, Q, S), CSI n ~.
    F(kAll, 'O', 'P', kAny, 1), F(kAll, 'O', 'Q', kAny, 2),
    F(kAll, 'O', 'R', kAny, 3), F(kAll, 'O', 'S', kAny, 4),
    F(kAll, '[', 'P', kAny, 1), F(kAll, '[', 'Q', kAny, 2),
    F(kAll, '[', 'R', kAny, 3), F(kAll, '[', 'S', kAny, 4),
    F(kAll, '[', '~', 11, 1), F(kAll, '[', '~', 12, 2), F(kAll, '[', '~', 13, 3),
    F(kAll, '[', '~', 14, 4), F(kAll, '[', '~', 15, 5), F(kAll, '[', '~', 17, 6),
    F(kAll, '[', '~', 18, 7), F(kAll, '[', '~', 19, 8), F(kAll, '[', '~', 20, 9),
    F(kAll, '[', '~', 21, 10), F(kAll, '[', '~', 23, 11), F(kAll, '[', '~', 24, 12),
    // Keys by character code: kitty's CSI u, xterm's modifyOtherKeys.
    {kAll, '[', 'u', kAny, false, Op::Coded, 0, 0, 0},
    {kAll, '[', '~', 27, false, Op::OtherKeys, 0, 0, 0},
    // The keypad in application mode.
    C(kAll, 'O', 'M', kAny, 13, 0x1C), C(kAll, 'O', 'j', kAny, '*', 0x37),
    C(kAll, 'O', 'k', kAny, '+', 0x4E), C(kAll, 'O', 'l', kAny, ',', 0x33),
    C(kAll, 'O', 'm', kAny, '-', 0x4A), C(kAll, 'O', 'n', kAny, '.', 0x53),
    C(kAll, 'O', 'o', kAny, '/', 0x35), C(kAll, 'O', 'X', kAny, '=', 0x0D),
    C(kAll, 'O', 'p', kAny, '0', 0x52), C(kAll, 'O', 'q', kAny, '1', 0x4F),
    C(kAll, 'O', 'r', kAny, '2', 0x50), C(kAll, 'O', 's', kAny, '3', 0x51),
    C(kAll, 'O', 't', kAny, '4', 0x4B), C(kAll, 'O', 'u', kAny, '5', 0x4C),
    C(kAll, 'O', 'v', kAny, '6', 0x4D), C(kAll, 'O', 'w', kAny, '7', 0x47),
    C(kAll, 'O', 'x', kAny, '8', 0x48), C(kAll, 'O', 'y', kAny, '9', 0x49),
};

const KeyRow* find_key(KeyFamily family, char intro, std::uint8_t final_byte, int number, bool bare) {
    const std::uint8_t bit = family_bit(family);
    for (const KeyRow& row : kKeyRows) {
        if ((row.families & bit) == 0 || row.intro != intro || static_cast<std::uint8_t>(row.final) != final_byte)
            continue;
        if (row.number != kAny && row.number != number) continue;
        if (row.bare && !bare) continue;
        return &row;
    }
    return nullptr;
}

// kitty's keypad keys (with the "disambiguate" level) and the keys they stand for.
constexpr int kKittyKeypadFirst = 57399;  // KP_0
constexpr int kKittyKeypadLast = 57427;   // KP_BEGIN
struct KittyKeypad {
    bool edit;
    std::uint8_t arg;   // EditKey, or the character
    std::uint8_t scan;  // of the character
};
constexpr KittyKeypad kKittyKeypad[] = {
    {false, '0', 0x52}, {false, '1', 0x4F}, {false, '2', 0x50}, {false, '3', 0x51},
    {false, '4', 0x4B}, {false, '5', 0x4C}, {false, '6', 0x4D}, {false, '7', 0x47},
    {false, '8', 0x48}, {false, '9', 0x49}, {false, '.', 0x53}, {false, '/', 0x35},
    {false, '*', 0x37}, {false, '-', 0x4A}, {false, '+', 0x4E}, {false, 13, 0x1C},
    {false, '=', 0x0D}, {false, ',', 0x33}, {true, Left, 0},    {true, Right, 0},
    {true, Up, 0},      {true, Down, 0},    {true, PgUp, 0},    {true, PgDn, 0},
    {true, Home, 0},    {true, End, 0},     {true, Ins, 0},     {true, Del, 0},
    {true, Begin, 0},
};
static_assert(sizeof kKittyKeypad / sizeof kKittyKeypad[0] == kKittyKeypadLast - kKittyKeypadFirst + 1);

// After a lone Esc: the bytes that go on with the tail of an SS3 key (a modifier, or the
// final byte of a cursor or function key), not letters that were typed.
bool ss3_tail_byte(std::uint8_t b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'H') || (b >= 'P' && b <= 'S');
}

int saturating_digit(int value, std::uint8_t digit) {
    constexpr int kLimit = 10'000'000;
    return value >= kLimit ? kLimit : value * 10 + (digit - '0');
}

}  // namespace

// ---------------------------------------------------------------------------------------

TerminalDecoder::TerminalDecoder(KeyFamily family, bool utf8, Micros esc_timeout)
    : family_(family), utf8_(utf8), esc_timeout_(esc_timeout) {}

void TerminalDecoder::reset() {
    state_ = State::Ground;
    clear_sequence();
    alt_ = false;
    string_ = string_before_esc_ = StringKind::None;
    utf8_length_ = 0;
    drop_char_ = false;
    paste_ = false;
    tail_until_ = 0;
    tail_ = replayable_ = false;
    digit_until_ = 0;
    cursor_reports_awaited_ = 0;
    pointer_known_ = false;
}

void TerminalDecoder::clear_sequence() {
    params_.fill(0);
    subs_.fill(0);
    param_count_ = 0;
    in_sub_ = false;
    sub_seen_ = false;
    marker_ = 0;
    intermediate_count_ = 0;
    overflow_ = false;
    x10_count_ = 0;
    dcs_final_ = 0;
}

bool TerminalDecoder::short_timeout() const {
    if (tail_) return false;  // a tail already came late: its rest may come late too
    switch (state_) {
    case State::Escape:
    case State::CsiEntry:
    case State::Ss3:
    case State::LinuxFn: return true;
    default: return is_string(state_) && string_length_ == 0;
    }
}

Micros TerminalDecoder::deadline() const {
    if (paste_) return last_ + kPasteIdle;
    if (state_ == State::Ground && utf8_length_ == 0) return kForever;
    return last_ + (short_timeout() ? esc_timeout_ : kLateWindow);
}

void TerminalDecoder::feed(const std::uint8_t* bytes, std::size_t count, Micros now,
                           std::vector<InputEvent>& out) {
    if (count == 0) return;
    if (now >= deadline()) expire(now, out);
    last_ = now;
    for (std::size_t i = 0; i < count; ++i) step(bytes[i], out);
}

void TerminalDecoder::expire(Micros now, std::vector<InputEvent>& out) {
    if (now < deadline()) return;
    if (paste_) {
        // A paste whose end marker never came: it ends, and what is unfinished is dropped.
        paste_ = false;
        utf8_length_ = 0;
        enter(State::Ground);
        return;
    }
    const State was = state_;
    if (was == State::Ground) {
        utf8_length_ = 0;  // a character that never ended
        drop_char_ = false;
        return;
    }
    if (was == State::Escape) {
        if (string_before_esc_ != StringKind::None) {
            // The ESC of a string's ST, cut off: the string is dropped, and a '\' that
            // still comes is its rest.
            enter(State::Ground);
            tail_until_ = last_ + kLateWindow;
            tail_kind_ = TailKind::Backslash;
            return;
        }
        const bool twice = alt_;
        enter(State::Ground);
        if (twice) emit_esc_key(out);
        emit_esc_key(out);
        tail_until_ = last_ + kLateWindow;
        tail_kind_ = TailKind::Lone;
        return;
    }
    if (tail_ && replayable_ && tail_lone_ && replay_count_ == 1) {
        replay_tail(out);  // a '[', ']' or 'P' typed after Esc, and nothing after it
        return;
    }
    const bool was_tail = tail_;
    const std::uint8_t intro = intro_;
    const bool empty_string = is_string(was) && string_length_ == 0;
    const bool twice = alt_;
    enter(State::Ground);
    if (was_tail) return;
    if (empty_string) {
        // ESC ] and nothing more: Alt-] (and so on); what follows may still be a reply's rest.
        if (twice) emit_esc_key(out);
        alt_key(intro, out);
        tail_until_ = last_ + kLateWindow;
        tail_kind_ = intro == ']' ? TailKind::OscBody : intro == 'P' ? TailKind::DcsBody : TailKind::StringBody;
    } else if (was == State::CsiEntry || was == State::Ss3 || was == State::LinuxFn) {
        // ESC [, ESC O or CSI [ and nothing more: the rest may still come.
        tail_until_ = last_ + kLateWindow;
        tail_kind_ = was == State::CsiEntry ? TailKind::CsiBody
                     : was == State::Ss3    ? TailKind::Ss3Body
                                            : TailKind::LinuxBody;
    }
}

void TerminalDecoder::enter(State next) {
    if (next == State::Escape) {
        string_before_esc_ = string_;
        if (string_before_esc_ == StringKind::None) tail_ = false;
        string_ = StringKind::None;
        alt_ = false;
        utf8_length_ = 0;
        drop_char_ = false;
        state_ = next;
        return;
    }
    string_before_esc_ = StringKind::None;
    switch (next) {
    case State::Ground:
        tail_ = replayable_ = false;
        string_ = StringKind::None;
        alt_ = false;
        break;
    case State::CsiEntry:
    case State::Ss3: clear_sequence(); break;
    case State::DcsEntry:
        clear_sequence();
        string_ = StringKind::Dcs;
        string_length_ = 0;
        data_.clear();
        break;
    case State::OscString:
        string_ = StringKind::Osc;
        string_length_ = 0;
        overflow_ = false;
        data_.clear();
        break;
    case State::SosPmApcString:
        string_ = StringKind::Other;
        string_length_ = 0;
        break;
    case State::DcsPassthrough: data_.clear(); break;
    case State::DcsIgnore: overflow_ = true; break;
    case State::X10: x10_count_ = 0; break;
    default: break;
    }
    state_ = next;
}

// Whether the byte after a '[', 'O', ']' or 'P' typed right after a timed-out Esc goes on
// with a tail (a report, reply or key of the terminal); if not, they were typed text.
bool TerminalDecoder::tail_accepts(std::uint8_t b) const {
    if (b == 0x18 || b == 0x1A) return true;
    switch (state_) {
    case State::CsiEntry: return b >= 0x20 && b <= 0x7E;  // a bare final is judged at dispatch
    case State::Ss3: return ss3_tail_byte(b);
    case State::OscString: return b >= '0' && b <= '9';   // replies are OSC n ; ...
    case State::DcsEntry: return b >= 0x30 && b <= 0x3F;  // replies begin with a parameter
    default: return true;
    }
}

void TerminalDecoder::begin_tail(State s, std::uint8_t b) {
    enter(s);
    intro_ = b;
    tail_ = true;
    tail_lone_ = false;
    replayable_ = true;
    replay_count_ = 0;
}

void TerminalDecoder::replay_tail(std::vector<InputEvent>& out) {
    const std::size_t n = replay_count_;
    const auto bytes = replay_;
    enter(State::Ground);
    utf8_length_ = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = bytes[i];
        switch (kTable[static_cast<std::size_t>(State::Ground)][b].act) {
        case Act::Print: print(b, out); break;
        case Act::Text: text_byte(b, out); break;
        default: execute(b, out); break;
        }
    }
}

void TerminalDecoder::step(std::uint8_t b, std::vector<InputEvent>& out) {
    // The byte after a timed-out Esc (or a cut-off sequence) may begin or go on with the
    // tail of a report or reply.
    if (tail_until_ != 0) {
        const bool open = last_ < tail_until_ && state_ == State::Ground && !paste_;
        const TailKind kind = tail_kind_;
        tail_until_ = 0;
        tail_kind_ = TailKind::None;
        if (open) {
            switch (kind) {
            case TailKind::Backslash:
                if (b == '\\') return;
                break;
            case TailKind::Lone:
                if (b == '[' || b == 'O' || b == ']' || b == 'P') {
                    begin_tail(b == '[' ? State::CsiEntry : b == 'O' ? State::Ss3
                               : b == ']' ? State::OscString : State::DcsEntry, b);
                    tail_lone_ = true;
                    replay_[replay_count_++] = b;
                    return;
                }
                break;
            case TailKind::CsiBody:
                if (b >= 0x20 && b <= 0x7E) begin_tail(State::CsiEntry, '[');
                break;
            case TailKind::Ss3Body:
                if (b >= 0x30 && b <= 0x7E) begin_tail(State::Ss3, 'O');
                break;
            case TailKind::LinuxBody:
                if (b >= 'A' && b <= 'E') return;
                break;
            case TailKind::OscBody:
                if (b >= '0' && b <= '9') begin_tail(State::OscString, ']');
                break;
            case TailKind::DcsBody:
                if (b >= 0x30 && b <= 0x3F) begin_tail(State::DcsEntry, 'P');
                break;
            case TailKind::StringBody:
                if (b >= 0x20 && b <= 0x7E) begin_tail(State::SosPmApcString, '_');
                break;
            case TailKind::None: break;
            }
        }
    }
    if (tail_ && replayable_) {
        if (tail_lone_ && replay_count_ == 1 && !tail_accepts(b)) {
            replay_tail(out);
        } else if (replay_count_ < kMaxReplay) {
            replay_[replay_count_++] = b;
        } else {
            replayable_ = false;
        }
    }

    const State from = state_;
    if (from == State::Escape && is_string(kTable[static_cast<std::size_t>(from)][b].next)) intro_ = b;
    if (is_string(from) && ++string_length_ > kMaxData) overflow_ = true;  // longer than any reply
    const Transition t = kTable[static_cast<std::size_t>(from)][b];
    State next = t.next;
    switch (t.act) {
    case Act::None: break;
    case Act::Execute:
        if (from == State::Ground) utf8_length_ = 0;
        execute(b, out);
        break;
    case Act::Print:
        utf8_length_ = 0;
        drop_char_ = false;
        print(b, out);
        break;
    case Act::Text: text_byte(b, out); break;
    case Act::Cancel:
        utf8_length_ = 0;
        execute(b, out);
        break;
    case Act::Param: param(b); break;
    case Act::Marker:
        if (marker_ == 0) marker_ = static_cast<char>(b);
        break;
    case Act::Collect: collect(b); break;
    case Act::CsiDollar:
        if (family_ == KeyFamily::Rxvt && marker_ == 0 && intermediate_count_ == 0) {
            csi_dispatch(b, out);
            next = State::Ground;
        } else {
            collect(b);
            next = State::CsiIntermediate;
        }
        break;
    case Act::CsiDispatch: csi_dispatch(b, out); break;
    case Act::X10Start:
        if (family_ == KeyFamily::St) {
            csi_dispatch(b, out);  // st's Ctrl-Delete; st reports the mouse as SGR
            next = State::Ground;
        }
        break;
    case Act::X10Byte:
        x10_[x10_count_++] = b;
        if (x10_count_ == 3) {
            x10_report(out);
            next = State::Ground;
        }
        break;
    case Act::LinuxFn: linux_fn(b, out); break;
    case Act::Ss3Dispatch: ss3_dispatch(b, out); break;
    case Act::EscDispatch:
        if (alt_) emit_esc_key(out);  // ESC ESC x: Esc, then Alt-x
        alt_key(b, out);
        break;
    case Act::EscEsc:
        if (string_before_esc_ != StringKind::None) {
            string_before_esc_ = StringKind::None;  // not an ST: the string is dropped
            tail_ = false;
        } else if (alt_) {
            emit_esc_key(out);
        } else {
            alt_ = true;
        }
        break;
    case Act::EscText:
        if (alt_) emit_esc_key(out);
        enter(State::Ground);
        drop_char_ = true;
        text_byte(b, out);
        return;
    case Act::EscBackslash:
        if (string_before_esc_ != StringKind::None) {
            string_end(out);
        } else {
            if (alt_) emit_esc_key(out);
            alt_key(b, out);
        }
        break;
    case Act::DcsHook: dcs_final_ = static_cast<char>(b); break;
    case Act::StringPut: string_put(b); break;
    case Act::StringEnd: string_end(out); break;
    }
    if (from == State::Escape && alt_ && is_string(next)) emit_esc_key(out);  // ESC ESC ]
    if (next != State::Count && state_ == from) enter(next);
}

// ---------------------------------------------------------------------------------------
// Actions.

void TerminalDecoder::execute(std::uint8_t b, std::vector<InputEvent>& out) {
    if (paste_) {
        // Inside a paste, Tab, CR and LF move to the next field as typing Tab does;
        // every other control is dropped.
        if (b == 0x09 || b == 0x0D || b == 0x0A) {
            InputEvent e;
            e.ch = 9;
            e.scan = 0x0F;
            out.push_back(e);
        }
        return;
    }
    switch (b) {
    case 0x00: emit_key(0, 0x03, out); return;  // Ctrl-2 / Ctrl-Space
    case 0x08:
    case 0x7F: emit_key(8, 0x0E, out); return;  // Backspace, whichever byte it sends
    default: emit_key(b, pc::scan_code_of(b), out); return;
    }
}

void TerminalDecoder::print(std::uint8_t b, std::vector<InputEvent>& out) { emit_text(b, out); }

void TerminalDecoder::text_byte(std::uint8_t b, std::vector<InputEvent>& out) {
    if (!utf8_) {
        // A byte of code page 437: the character it stands for, folded.
        if (!drop_char_) emit_text(pc::cp437::kGlyphs[b], out);
        drop_char_ = false;
        return;
    }
    // A UTF-8 character, gathered a byte at a time (strict: a broken one is dropped, and the
    // byte that broke it begins the next).
    char_[utf8_length_++] = static_cast<char>(b);
    for (;;) {
        const pc::cp437::Utf8Char c = pc::cp437::decode_utf8({char_.data(), utf8_length_}, 0);
        if (c.status == pc::cp437::Utf8Status::Incomplete) return;
        if (c.status == pc::cp437::Utf8Status::Complete) {
            if (!drop_char_) emit_text(c.ch, out);
            drop_char_ = false;
            utf8_length_ = 0;
            return;
        }
        drop_char_ = false;
        utf8_length_ -= c.length;
        if (utf8_length_ == 0) return;
        std::copy(char_.begin() + static_cast<std::ptrdiff_t>(c.length),
                  char_.begin() + static_cast<std::ptrdiff_t>(c.length + utf8_length_), char_.begin());
    }
}

void TerminalDecoder::param(std::uint8_t b) {
    if (param_count_ == 0) param_count_ = 1;
    if (overflow_) return;
    if (b == ';') {
        if (param_count_ == kMaxParams) {
            overflow_ = true;
            return;
        }
        ++param_count_;
        in_sub_ = sub_seen_ = false;
    } else if (b == ':') {
        // Only the first sub-parameter is kept (kitty's event type after the modifiers).
        if (in_sub_) sub_seen_ = true;
        in_sub_ = true;
    } else {
        const std::size_t i = param_count_ - 1;
        if (!in_sub_) {
            params_[i] = saturating_digit(params_[i], b);
        } else if (!sub_seen_) {
            subs_[i] = saturating_digit(subs_[i], b);
        }
    }
}

void TerminalDecoder::collect(std::uint8_t b) {
    if (intermediate_count_ == kMaxIntermediates) {
        overflow_ = true;
        return;
    }
    intermediates_[intermediate_count_++] = static_cast<char>(b);
}

void TerminalDecoder::string_put(std::uint8_t b) {
    if (string_ == StringKind::Other) return;
    if (data_.size() < kMaxData) data_ += static_cast<char>(b);
}

void TerminalDecoder::string_end(std::vector<InputEvent>& out) {
    const StringKind kind = state_ == State::OscString ? StringKind::Osc : string_before_esc_;
    if (overflow_ || kind == StringKind::Other || kind == StringKind::None) return;
    TerminalReply r;
    r.data = data_;
    if (kind == StringKind::Osc) {
        r.type = TerminalReply::Type::Osc;
    } else {
        r.type = TerminalReply::Type::Dcs;
        r.marker = marker_;
        r.intermediates.assign(intermediates_.data(), intermediate_count_);
        r.final = dcs_final_;
        r.params.assign(params_.begin(), params_.begin() + static_cast<std::ptrdiff_t>(param_count_));
    }
    emit_reply(std::move(r), out);
}

void TerminalDecoder::csi_dispatch(std::uint8_t final_byte, std::vector<InputEvent>& out) {
    if (overflow_) return;
    if (marker_ == '<') {
        if ((final_byte == 'M' || final_byte == 'm') && param_count_ >= 3 && intermediate_count_ == 0)
            mouse_report(params_[0], params_[1], params_[2], final_byte == 'm', out);
        return;
    }
    const bool dollar_y = intermediate_count_ == 1 && intermediates_[0] == '$' && final_byte == 'y';
    const bool status = intermediate_count_ == 0 && final_byte == 'n';
    const bool cursor_report = marker_ == 0 && intermediate_count_ == 0 && final_byte == 'R' &&
                               param_count_ == 2 && cursor_reports_awaited_ > 0;
    if (marker_ != 0 || dollar_y || status || cursor_report) {
        if (cursor_report) --cursor_reports_awaited_;
        TerminalReply r;
        r.type = TerminalReply::Type::Csi;
        r.marker = marker_;
        r.intermediates.assign(intermediates_.data(), intermediate_count_);
        r.final = static_cast<char>(final_byte);
        r.params.assign(params_.begin(), params_.begin() + static_cast<std::ptrdiff_t>(param_count_));
        emit_reply(std::move(r), out);
        return;
    }
    if (intermediate_count_ == 0 && final_byte == '~' && param_count_ == 1 &&
        (params_[0] == 200 || params_[0] == 201)) {
        paste_ = params_[0] == 200;
        digit_until_ = 0;
        return;
    }
    if (tail_) {
        // The late tail of a key is dropped; a bracket and a letter that make no key were
        // typed.
        const bool focus_report = final_byte == 'I' || final_byte == 'O';
        if (param_count_ == 0 && intermediate_count_ == 0 && replayable_ && !focus_report &&
            find_key(family_, '[', final_byte, kNone, true) == nullptr)
            replay_tail(out);
        return;
    }
    if (intermediate_count_ != 0) return;
    if (paste_) return;
    key_token('[', final_byte, out);
}

void TerminalDecoder::ss3_dispatch(std::uint8_t final_byte, std::vector<InputEvent>& out) {
    if (paste_ || tail_) return;
    key_token('O', final_byte, out);
}

void TerminalDecoder::x10_report(std::vector<InputEvent>& out) {
    const int b = x10_[0] - 32, x = x10_[1] - 32, y = x10_[2] - 32;
    if (tail_ && replayable_ && (b >= 64 || x < 1 || y < 1)) {
        replay_tail(out);  // "[M" and letters typed after Esc
        return;
    }
    mouse_report(b, x, y, false, out);
}

void TerminalDecoder::linux_fn(std::uint8_t b, std::vector<InputEvent>& out) {
    if (paste_ || tail_) return;
    if (b >= 'A' && b <= 'E') {
        const std::uint8_t scan = function_scan(b - 'A' + 1, alt_ ? kAlt : 0);
        emit_key(0, scan, out);
    }
}

void TerminalDecoder::key_token(char intro, std::uint8_t final_byte, std::vector<InputEvent>& out) {
    if (param_count_ >= 2 && subs_[1] == 3) return;  // kitty: a key released
    int number = param_count_ == 0 ? kNone : params_[0];
    bool bare = param_count_ < 2;
    int mods = 0;
    if (intro == '[') {
        if (param_count_ >= 2 && params_[1] >= 1) mods = (params_[1] - 1) & kModMask;
    } else {
        // konsole's SS3 with a modifier: ESC O 5 P.
        if (param_count_ >= 1 && params_[0] >= 1) mods = (params_[0] - 1) & kModMask;
        bare = param_count_ == 0;
        number = kNone;
    }
    if (alt_) mods |= kAlt;
    if (intro == '[' && family_ == KeyFamily::Rxvt &&
        (final_byte == '$' || final_byte == '^' || final_byte == '@')) {
        // rxvt's modified editing and function keys: CSI n $ (Shift), ^ (Ctrl), @ (both).
        mods |= final_byte == '$' ? kShift : final_byte == '^' ? kCtrl : kCtrl | kShift;
        final_byte = '~';
        bare = false;
    }
    const KeyRow* row = find_key(family_, intro, final_byte, number, bare);
    if (row == nullptr) {
        if (!alt_) terminfo_key(intro, final_byte, out);
        return;
    }
    mods |= row->mods;
    switch (row->op) {
    case Op::Edit: {
        const std::uint8_t scan = edit_scan(row->arg, mods);
        if (scan != 0) emit_key(0, scan, out);
        return;
    }
    case Op::Fn: emit_key(0, function_scan(row->arg, mods), out); return;
    case Op::Fixed:
        if (row->arg >= 0x20 && row->arg <= 0x7E) {
            emit_printable(row->arg, row->scan, out);
        } else {
            emit_key(row->arg, row->scan, out);
        }
        return;
    case Op::Coded: coded_key(number == kNone ? 0 : number, mods, out); return;
    case Op::OtherKeys:
        if (param_count_ >= 3) coded_key(params_[2], mods, out);
        return;
    }
}

// A sequence the family's table does not know, looked up among the terminfo entry's keys
// (written as the entry writes them: ESC, '[' or 'O', the parameters, the final byte).
bool TerminalDecoder::terminfo_key(char intro, std::uint8_t final_byte, std::vector<InputEvent>& out) {
    if (terminfo_keys_.empty() || intermediate_count_ != 0) return false;
    std::string sequence = {'\x1b', intro};
    for (std::size_t i = 0; i < param_count_; ++i) {
        if (i > 0) sequence += ';';
        sequence += std::to_string(params_[i]);
    }
    sequence += static_cast<char>(final_byte);
    for (const TerminfoKey& key : terminfo_keys_) {
        if (key.sequence != sequence) continue;
        if (key.ch >= 0x20 && key.ch <= 0x7E) {
            emit_printable(key.ch, key.scan, out);
        } else {
            emit_key(key.ch, key.scan, out);
        }
        return true;
    }
    return false;
}

// A key given by its character code and modifiers (kitty's CSI u, modifyOtherKeys).
void TerminalDecoder::coded_key(int code, int mods, std::vector<InputEvent>& out) {
    const bool alt = alt_of(mods);
    const bool ctrl = (mods & kCtrl) != 0;
    const bool shift = (mods & kShift) != 0;
    switch (code) {
    case 9:
        if (alt) emit_key(0, 0xA5, out);
        else if (ctrl) emit_key(0, 0x94, out);
        else if (shift) emit_key(0, 0x0F, out);
        else emit_key(9, 0x0F, out);
        return;
    case 13:
        if (alt) emit_key(0, 0x1C, out);
        else emit_key(ctrl ? 10 : 13, 0x1C, out);
        return;
    case 27:
        if (alt) emit_key(0, 0x01, out);
        else emit_esc_key(out);
        return;
    case 8:
    case 127:
        if (alt) emit_key(0, 0x0E, out);
        else emit_key(ctrl ? 127 : 8, 0x0E, out);
        return;
    case 32: emit_printable(' ', 0x39, out); return;
    default: break;
    }
    if (code >= kKittyKeypadFirst && code <= kKittyKeypadLast) {
        const KittyKeypad& k = kKittyKeypad[code - kKittyKeypadFirst];
        if (k.edit) {
            const std::uint8_t scan = edit_scan(k.arg, mods);
            if (scan != 0) emit_key(0, scan, out);
        } else if (k.arg == 13) {
            emit_key(13, 0x1C, out);
        } else {
            emit_printable(k.arg, k.scan, out);
        }
        return;
    }
    if (code < 33 || code > 126) return;
    auto ch = static_cast<std::uint8_t>(code);
    if (alt) {
        alt_key(ch, out);
        return;
    }
    if (ctrl) {
        if (ch >= 'a' && ch <= 'z') emit_key(static_cast<std::uint8_t>(ch - 'a' + 1), pc::scan_code_of(ch), out);
        else if (ch >= 'A' && ch <= 'Z') emit_key(static_cast<std::uint8_t>(ch - 'A' + 1), pc::scan_code_of(ch), out);
        else if (ch == '2' || ch == '@') emit_key(0, 0x03, out);
        else if (ch == '6' || ch == '^') emit_key(0x1E, 0x07, out);
        else if (ch == '-' || ch == '_') emit_key(0x1F, 0x0C, out);
        else if (ch == '[') emit_key(0x1B, 0x1A, out);
        else if (ch == '\\') emit_key(0x1C, 0x2B, out);
        else if (ch == ']') emit_key(0x1D, 0x1B, out);
        return;
    }
    if (shift && ch >= 'a' && ch <= 'z') ch = static_cast<std::uint8_t>(ch - 'a' + 'A');
    emit_printable(ch, pc::scan_code_of(ch), out);
}

// A byte typed with Alt (ESC and the byte, or a coded key with Alt).
void TerminalDecoder::alt_key(std::uint8_t b, std::vector<InputEvent>& out) {
    switch (b) {
    case 0x7F:
    case 0x08: emit_key(0, 0x0E, out); return;  // Alt-Backspace
    case 0x0D: emit_key(0, 0x1C, out); return;  // Alt-Enter
    case 0x09:
        // The Linux console's keymaps send Shift-Tab as ESC Tab.
        emit_key(0, family_ == KeyFamily::Linux ? 0x0F : 0xA5, out);
        return;
    case ' ': emit_printable(' ', 0x39, out); return;
    default: break;
    }
    if (b >= '0' && b <= '9') {
        // Alt+digit (and Esc, digit) is F1..F10, 0 being F10: for terminals that keep the
        // function keys for themselves.
        emit_key(0, function_scan(b == '0' ? 10 : b - '0', 0), out);
        return;
    }
    if (b < 0x20 || b >= 0x7F) return;
    const std::uint8_t s = pc::scan_code_of(b);
    if (s >= 0x02 && s <= 0x0B) {
        emit_key(0, static_cast<std::uint8_t>(s + 0x76), out);  // Alt-1 .. Alt-0 (shifted)
    } else if (s == 0x0C) {
        emit_key(0, 0x82, out);  // Alt-minus
    } else if (s == 0x0D) {
        emit_key(0, 0x83, out);  // Alt-equals
    } else if (s != 0) {
        emit_key(0, s, out);
    }
}

void TerminalDecoder::mouse_report(int b, int x, int y, bool release, std::vector<InputEvent>& out) {
    if (paste_) return;
    // A report's tail that came after the Esc time-out moves nothing and presses nothing;
    // a release still lets go, so that no button stays held.
    const bool late = tail_;
    if (pointer_known_ && (x != pointer_x_ || y != pointer_y_) && !late) {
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
    if ((b & 32) != 0) return;          // motion: buttons come from presses and releases only
    const int low = b & 3;
    // Terminal buttons 1, 2, 3 are left, middle, right; the driver's bits are left, right, middle.
    const std::uint8_t bit = low == 0 ? 1 : low == 1 ? 4 : low == 2 ? 2 : 0;
    std::uint8_t buttons;
    if (release || low == 3) {
        buttons = release && bit != 0 ? static_cast<std::uint8_t>(buttons_ & ~bit) : 0;
    } else {
        if (late) return;
        buttons = static_cast<std::uint8_t>(buttons_ | bit);
    }
    buttons_ = buttons;
    InputEvent e;
    e.kind = InputEvent::Kind::MouseButtons;
    e.buttons = buttons;
    out.push_back(e);
}

// ---------------------------------------------------------------------------------------
// Output, through the paste and the windows after an Esc.

void TerminalDecoder::emit_key(std::uint8_t ch, std::uint8_t scan, std::vector<InputEvent>& out) {
    if (paste_) return;
    digit_until_ = 0;
    InputEvent e;
    e.ch = ch;
    e.scan = scan;
    out.push_back(e);
}

void TerminalDecoder::emit_printable(std::uint8_t ch, std::uint8_t scan, std::vector<InputEvent>& out) {
    const bool digit_is_fn = !paste_ && last_ < digit_until_ && ch >= '0' && ch <= '9';
    digit_until_ = 0;
    InputEvent e;
    if (digit_is_fn) {
        e.scan = function_scan(ch == '0' ? 10 : ch - '0', 0);
    } else {
        e.ch = ch;
        e.scan = scan;
    }
    out.push_back(e);
}

void TerminalDecoder::emit_text(char32_t ch, std::vector<InputEvent>& out) {
    const char plain = fold_to_ascii(ch);
    if (plain == 0) return;
    const auto c = static_cast<std::uint8_t>(plain);
    emit_printable(c, pc::scan_code_of(c), out);
}

void TerminalDecoder::emit_esc_key(std::vector<InputEvent>& out) {
    if (paste_) return;
    InputEvent e;
    e.ch = 27;
    e.scan = 0x01;
    out.push_back(e);
    digit_until_ = last_ + kLateWindow;
}

void TerminalDecoder::emit_reply(TerminalReply reply, std::vector<InputEvent>& out) {
    if (paste_) return;
    InputEvent e;
    e.kind = InputEvent::Kind::Reply;
    e.reply = std::move(reply);
    out.push_back(e);
}

}  // namespace host
