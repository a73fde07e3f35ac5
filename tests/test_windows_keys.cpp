// The Windows console's key and mouse records as the emulated PC receives them: BIOS keyboard
// entries as a PC BIOS makes them, and pointer moves and button changes for the mouse driver.
#include <gtest/gtest.h>

#include <vector>

#include "host/windows_keys.h"

namespace {

using host::winkeys::KeyRecord;
using host::winkeys::key_entries;

// Short names for the state bits, so that a case fits on one row; they are combined with | where
// several modifiers are held.
constexpr std::uint32_t kShift = host::winkeys::kShift;
constexpr std::uint32_t kLCtrl = host::winkeys::kLeftCtrl;
constexpr std::uint32_t kLAlt = host::winkeys::kLeftAlt;
constexpr std::uint32_t kRAlt = host::winkeys::kRightAlt;
constexpr std::uint32_t kEnh = host::winkeys::kEnhanced;

// One console record and the entry it must give. The vk, scan, ch and state columns are copied
// into a KeyRecord, and the last two are compared with the BiosKey that comes out.
struct KeyCase {
    const char* name;
    std::uint16_t vk;
    std::uint16_t scan;
    char16_t ch;
    std::uint32_t state;
    // The one entry expected, or none when ch and scan are both -1.
    int want_ch;
    // Plain ints, because 0 is a real character value here (F1 gives 0 and 0x3B) and so can't
    // stand for "no entry".
    int want_scan;
};

// Starts from an empty vector each time, so the size of the result is the number of entries this
// one record made.
std::vector<host::winkeys::BiosKey> entries_of(const KeyRecord& k) {
    std::vector<host::winkeys::BiosKey> out;
    key_entries(k, out);
    return out;
}

}  // namespace

TEST(WindowsKeys, EachKeyGivesTheEntryOfAPcBios) {
    // Offsets worth knowing when adding rows: F1 to F10 move up by 0x19 with Shift (0x3B to 0x54),
    // 0x23 with Ctrl (0x44 to 0x67) and 0x2D with Alt (0x3C to 0x69); Alt with the digit row adds
    // 0x76 (0x02 to 0x78). Folded letters take the scan code of the plain letter's key, not of the
    // key pressed: e acute typed on scan 0x03 gives 'e' with 0x12. Ctrl and Alt together count as
    // text if a character came with them, otherwise they give nothing. The enhanced bit separates
    // Alt with a grey arrow, which makes an entry, from Alt with the keypad, which is composing.
    const KeyCase cases[] = {
        // Characters: the character with the key's scan code.
        {"a", 0x41, 0x1E, u'a', 0, 'a', 0x1E},
        {"Shift-A", 0x41, 0x1E, u'A', kShift, 'A', 0x1E},
        {"digit 1", 0x31, 0x02, u'1', 0, '1', 0x02},
        {"space", 0x20, 0x39, u' ', 0, ' ', 0x39},
        {"keypad 7 with NumLock", 0x67, 0x47, u'7', 0, '7', 0x47},
        {"pasted text without a scan code", 0, 0, u'q', 0, 'q', 0x10},
        // Keys with a control character.
        {"Enter", 0x0D, 0x1C, u'\r', 0, 0x0D, 0x1C},
        {"Tab", 0x09, 0x0F, u'\t', 0, 0x09, 0x0F},
        {"Backspace", 0x08, 0x0E, u'\b', 0, 0x08, 0x0E},
        {"Esc", 0x1B, 0x01, 0x1B, 0, 0x1B, 0x01},
        {"Esc without a character (wine)", 0x1B, 0x01, 0, 0, 0x1B, 0x01},
        // Keys without a character: 0 and the scan code.
        {"Shift-Tab", 0x09, 0x0F, u'\t', kShift, 0, 0x0F},
        {"F1", 0x70, 0x3B, 0, 0, 0, 0x3B},
        {"F10", 0x79, 0x44, 0, 0, 0, 0x44},
        {"F11", 0x7A, 0x57, 0, 0, 0, 0x85},
        {"F12", 0x7B, 0x58, 0, 0, 0, 0x86},
        {"Shift-F1", 0x70, 0x3B, 0, kShift, 0, 0x54},
        {"Ctrl-F10", 0x79, 0x44, 0, kLCtrl, 0, 0x67},
        {"Alt-F2", 0x71, 0x3C, 0, kLAlt, 0, 0x69},
        {"Shift-F12", 0x7B, 0x58, 0, kShift, 0, 0x88},
        {"Ctrl-F11", 0x7A, 0x57, 0, kLCtrl, 0, 0x89},
        {"Alt-F12", 0x7B, 0x58, 0, kLAlt, 0, 0x8C},
        {"Up", 0x26, 0x48, 0, kEnh, 0, 0x48},
        {"Down", 0x28, 0x50, 0, kEnh, 0, 0x50},
        {"Left", 0x25, 0x4B, 0, 0, 0, 0x4B},
        {"Right", 0x27, 0x4D, 0, 0, 0, 0x4D},
        {"Home", 0x24, 0x47, 0, kEnh, 0, 0x47},
        {"End", 0x23, 0x4F, 0, kEnh, 0, 0x4F},
        {"PgUp", 0x21, 0x49, 0, kEnh, 0, 0x49},
        {"PgDn", 0x22, 0x51, 0, kEnh, 0, 0x51},
        {"Ins", 0x2D, 0x52, 0, kEnh, 0, 0x52},
        {"Del", 0x2E, 0x53, 0, kEnh, 0, 0x53},
        {"Shift-Up is Up", 0x26, 0x48, 0, kShift | kEnh, 0, 0x48},
        {"keypad 5 without NumLock", 0x0C, 0x4C, 0, 0, 0, 0x4C},
        {"Ctrl-Left", 0x25, 0x4B, 0, kLCtrl | kEnh, 0, 0x73},
        {"Ctrl-Right", 0x27, 0x4D, 0, kLCtrl | kEnh, 0, 0x74},
        {"Ctrl-Home", 0x24, 0x47, 0, kLCtrl | kEnh, 0, 0x77},
        {"Ctrl-PgUp", 0x21, 0x49, 0, kLCtrl | kEnh, 0, 0x84},
        {"Alt-Up (grey key)", 0x26, 0x48, 0, kLAlt | kEnh, 0, 0x98},
        // Alt and a key of the main block.
        {"Alt-D", 0x44, 0x20, u'd', kLAlt, 0, 0x20},
        {"Alt-E", 0x45, 0x12, u'e', kLAlt, 0, 0x12},
        {"Alt-Shift-E", 0x45, 0x12, u'E', kLAlt | kShift, 0, 0x12},
        {"right Alt-M", 0x4D, 0x32, u'm', kRAlt, 0, 0x32},
        {"Alt-1", 0x31, 0x02, u'1', kLAlt, 0, 0x78},
        {"Alt-9", 0x39, 0x0A, u'9', kLAlt, 0, 0x80},
        {"Alt-0", 0x30, 0x0B, u'0', kLAlt, 0, 0x81},
        {"Alt-minus", 0xBD, 0x0C, u'-', kLAlt, 0, 0x82},
        {"Alt-equals", 0xBB, 0x0D, u'=', kLAlt, 0, 0x83},
        {"Alt-Tab", 0x09, 0x0F, u'\t', kLAlt, 0, 0xA5},
        {"Alt-Esc", 0x1B, 0x01, 0, kLAlt, 0, 0x01},
        {"Alt-Backspace", 0x08, 0x0E, u'\b', kLAlt, 0, 0x0E},
        {"Alt-Enter", 0x0D, 0x1C, u'\r', kLAlt, 0, 0x1C},
        {"Alt-[", 0xDB, 0x1A, u'[', kLAlt, 0, 0x1A},
        {"Alt-Space", 0x20, 0x39, u' ', kLAlt, ' ', 0x39},
        // Ctrl and a key of the main block.
        {"Ctrl-A", 0x41, 0x1E, 0x01, kLCtrl, 0x01, 0x1E},
        {"Ctrl-C is a key", 0x43, 0x2E, 0x03, kLCtrl, 0x03, 0x2E},
        {"Ctrl-Z", 0x5A, 0x2C, 0x1A, kLCtrl, 0x1A, 0x2C},
        {"Ctrl-E given without its character", 0x45, 0x12, 0, kLCtrl, 0x05, 0x12},
        {"Ctrl-Enter", 0x0D, 0x1C, u'\n', kLCtrl, 0x0A, 0x1C},
        {"Ctrl-Backspace", 0x08, 0x0E, 0x7F, kLCtrl, 0x7F, 0x0E},
        {"Ctrl-Tab", 0x09, 0x0F, u'\t', kLCtrl, 0, 0x94},
        {"Ctrl-2", 0x32, 0x03, 0, kLCtrl, 0, 0x03},
        {"Ctrl-6", 0x36, 0x07, 0x1E, kLCtrl, 0x1E, 0x07},
        {"Ctrl-[", 0xDB, 0x1A, 0x1B, kLCtrl, 0x1B, 0x1A},
        // AltGr (Ctrl and Alt together) typing a character: text.
        {"AltGr-Q typing @", 0x51, 0x10, u'@', kRAlt | kLCtrl, '@', 0x10},
        // Characters outside printable ASCII: folded to a plain letter, or dropped.
        {"e acute, folded", 0x32, 0x03, u'\u00E9', 0, 'e', 0x12},
        {"U umlaut with Shift, folded", 0xBA, 0x1A, u'\u00DC', kShift, 'U', 0x16},
        {"AltGr character outside ASCII, folded", 0x45, 0x12, u'\u0119', kRAlt | kLCtrl, 'e', 0x12},
        {"a letter with no plain form (sharp s)", 0xDB, 0x0C, u'\u00DF', 0, -1, -1},
        {"a character no field can hold", 0xDE, 0x28, u'\u263A', 0, -1, -1},
        {"half of a character beyond the BMP", 0, 0, 0xD83D, 0, -1, -1},
        // Keys that make no entry.
        {"Shift alone", 0x10, 0x2A, 0, kShift, -1, -1},
        {"Ctrl alone", 0x11, 0x1D, 0, kLCtrl, -1, -1},
        {"Alt alone", 0x12, 0x38, 0, kLAlt, -1, -1},
        {"Caps Lock", 0x14, 0x3A, 0, 0, -1, -1},
        {"Windows key", 0x5B, 0x5B, 0, kEnh, -1, -1},
        {"a record without key (wine's ESC[1~)", 0, 0, 0, 0, -1, -1},
        {"Ctrl-Alt-D", 0x44, 0x20, 0, kLCtrl | kLAlt, -1, -1},
        {"Ctrl-digit 3", 0x33, 0x04, 0, kLCtrl, -1, -1},
        {"Alt with keypad 7 (composing)", 0x67, 0x47, 0, kLAlt, -1, -1},
        {"Alt with keypad Home, NumLock off (composing)", 0x24, 0x47, 0, kLAlt, -1, -1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop leaves down and repeat at their defaults, which must therefore describe a
        // single press.
        KeyRecord k;
        k.vk = c.vk;
        k.scan = c.scan;
        k.ch = c.ch;
        k.state = c.state;
        const std::vector<host::winkeys::BiosKey> got = entries_of(k);
        // Testing want_ch is enough, as the rows without an entry set both values to -1. The
        // message reads got[0] only when the check fails, and then the vector has an element.
        if (c.want_ch < 0) {
            EXPECT_TRUE(got.empty()) << "entry " << int(got[0].ch) << "/" << int(got[0].scan);
            continue;
        }
        // An ASSERT, since got[0] is read next; a wrong count ends the whole test, while a wrong
        // value lets the remaining cases run.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].ch, c.want_ch);
        EXPECT_EQ(got[0].scan, c.want_scan);
    }
}

TEST(WindowsKeys, ReleasesCountOnlyForACharacterComposedWithAlt) {
    KeyRecord up;
    up.down = false;
    up.vk = 0x41;
    up.scan = 0x1E;
    up.ch = u'a';
    EXPECT_TRUE(entries_of(up).empty()) << "a released key";

    // Alt held, keypad 6 5 typed, Alt released: Windows hands over "A" with the release.
    KeyRecord alt_up;
    alt_up.down = false;
    alt_up.vk = 0x12;
    alt_up.scan = 0x38;
    alt_up.ch = u'A';
    // The scan code expected is 0x1E, that of the A key, and not the 0x38 of the Alt key that was
    // released.
    const std::vector<host::winkeys::BiosKey> got = entries_of(alt_up);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].ch, 'A');
    EXPECT_EQ(got[0].scan, 0x1E);

    // The character alone decides: the same Alt release with ch 0 makes no entry.
    alt_up.ch = 0;
    EXPECT_TRUE(entries_of(alt_up).empty()) << "Alt released after nothing was composed";
}

TEST(WindowsKeys, ARepeatCountMakesThatManyEntriesWithinALimit) {
    KeyRecord k;
    k.vk = 0x28;
    k.scan = 0x50;
    k.repeat = 3;
    EXPECT_EQ(entries_of(k).size(), 3u);
    k.repeat = 0;  // some consoles report 0 for one press
    EXPECT_EQ(entries_of(k).size(), 1u);
    // The bound is checked from above only, so a lower limit would pass as well.
    k.repeat = 60000;
    EXPECT_LE(entries_of(k).size(), 32u) << "a huge count never floods the keyboard buffer";
}

TEST(WindowsMouse, MovesAreRelativeToTheLastRecordAndButtonsChangeOnce) {
    // One tracker serves the whole test and remembers the last position and buttons, so each step
    // depends on those before it and their order matters.
    host::winkeys::MouseTracker mouse;
    using R = host::winkeys::MouseRecord;
    // Flags default to 1, a move; the calls that press or release a button pass 0.
    auto take = [&](int col, int row, std::uint32_t buttons, std::uint32_t flags = 1) {
        return mouse.take(R{col, row, buttons, flags});
    };
    auto c = take(40, 12, 0);
    EXPECT_EQ(c.dx, 0) << "the first record only sets the origin";
    EXPECT_EQ(c.dy, 0);
    EXPECT_FALSE(c.buttons_changed);

    // Column 37 - 40 = -3 and row 15 - 12 = 3: dy is positive downwards, as rows are counted from
    // the top.
    c = take(37, 15, 0);
    EXPECT_EQ(c.dx, -3);
    EXPECT_EQ(c.dy, 3);

    c = take(37, 15, 0x0001, 0);  // left pressed
    EXPECT_TRUE(c.buttons_changed);
    EXPECT_EQ(c.buttons, 0x01);
    c = take(38, 15, 0x0001);  // moved with the button held: no new change
    EXPECT_EQ(c.dx, 1);
    EXPECT_FALSE(c.buttons_changed);
    c = take(38, 15, 0x0003, 0);  // right pressed too
    EXPECT_TRUE(c.buttons_changed);
    EXPECT_EQ(c.buttons, 0x03);
    // Going from 0x03 to 0x04 changes three buttons in one record, and the result carries the new
    // state as a whole.
    c = take(38, 15, 0x0004, 0);  // both released, middle pressed
    EXPECT_EQ(c.buttons, 0x04);

    // The wheel distance sits in the high half of the buttons value (0x0078), with the middle
    // button still held in the low half. Comparing the full value with the last one would report a
    // false change.
    c = take(10, 2, 0x00780004, 0x0004);  // the wheel: nothing
    EXPECT_EQ(c.dx, 0);
    EXPECT_EQ(c.dy, 0);
    EXPECT_FALSE(c.buttons_changed);
    // 39 - 38 = 1, measured from the last real move; had the wheel record's column 10 been kept,
    // dx would be 29.
    c = take(39, 15, 0x0004);
    EXPECT_EQ(c.dx, 1) << "a wheel record does not move the origin";

    // Without this the next record would be measured from column 39, row 15, and give a jump of
    // -34 and -10.
    mouse.forget();
    c = take(5, 5, 0x0004);
    EXPECT_EQ(c.dx, 0) << "after a resize the next record sets the origin again";
    EXPECT_EQ(c.dy, 0);
}
