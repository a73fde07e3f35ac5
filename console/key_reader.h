// The key and mouse reader: one key code for keys, extended keys and mouse gestures.
#pragma once

#include <cstdint>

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
