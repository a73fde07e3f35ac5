// The key and mouse reader: one key code for keys, extended keys and mouse gestures.
#pragma once

#include <cstdint>

#include "pc/keyboard_layout.h"

// Key codes. A character key gives its character byte; an extended key gives its scan code
// + 128 (scan codes 128..140 give scan + 6 instead, so Ctrl-F11 and Alt-F12 read as
// Shift-Tab and Alt-E).
constexpr std::uint8_t KeyBackspace = 8;
constexpr std::uint8_t KeyTab = 9;
constexpr std::uint8_t KeyEnter = 13;
constexpr std::uint8_t KeyEsc = 27;
constexpr std::uint8_t Extended_Key(std::uint8_t scan) { return static_cast<std::uint8_t>(scan + 128); }
constexpr std::uint8_t KeyShiftTab = Extended_Key(pc::scan::ShiftTab);    // 143
constexpr std::uint8_t KeyAltE = Extended_Key(pc::scan::AltE);            // 146
constexpr std::uint8_t KeyAltD = Extended_Key(pc::scan::AltD);            // 160
constexpr std::uint8_t KeyF1 = Extended_Key(pc::scan::F1);                // 187
constexpr std::uint8_t KeyF10 = Extended_Key(pc::scan::F10);              // 196
constexpr std::uint8_t KeyHome = Extended_Key(pc::scan::Home);            // 199
constexpr std::uint8_t KeyUp = Extended_Key(pc::scan::Up);                // 200
constexpr std::uint8_t KeyPgUp = Extended_Key(pc::scan::PgUp);            // 201
constexpr std::uint8_t KeyLeft = Extended_Key(pc::scan::Left);            // 203
constexpr std::uint8_t KeyRight = Extended_Key(pc::scan::Right);          // 205
constexpr std::uint8_t KeyEnd = Extended_Key(pc::scan::End);              // 207
constexpr std::uint8_t KeyDown = Extended_Key(pc::scan::Down);            // 208
constexpr std::uint8_t KeyIns = Extended_Key(pc::scan::Ins);              // 210
constexpr std::uint8_t KeyDel = Extended_Key(pc::scan::Del);              // 211
constexpr std::uint8_t KeyCtrlLeft = Extended_Key(pc::scan::CtrlLeft);    // 243
constexpr std::uint8_t KeyCtrlRight = Extended_Key(pc::scan::CtrlRight);  // 244

// Mouse gestures: codes that no extended key gives.
constexpr std::uint8_t MouseUp = 128;
constexpr std::uint8_t MouseDown = 129;
constexpr std::uint8_t MouseLeft = 130;
constexpr std::uint8_t MouseRight = 131;
constexpr std::uint8_t MouseRightButton = 132;
constexpr std::uint8_t MouseLeftButton = 133;

extern bool MousePresent;
extern std::int16_t MouseThreshold;
extern bool KeyClickOn;
extern void (*IdleHook)();
extern void (*KeyFilterHook)(std::uint8_t& key);

void Init_Key_Reader();
void Reset_Key_Options();
std::uint8_t Read_Key();
bool Detect_Mouse();
void Read_Mouse(std::uint8_t& button, std::int16_t& col, std::int16_t& row);
void Move_Mouse(std::int16_t col, std::int16_t row);
bool Button_Pressed(std::int16_t button);
void Key_Click();
