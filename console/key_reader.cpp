// Stand-in until the console lands: enough for the start-up order to link.
#include "console/key_reader.h"

bool MousePresent = false;
std::int16_t MouseThreshold = 0;
bool KeyClickOn = false;
void (*IdleHook)() = nullptr;
void (*KeyFilterHook)(std::uint8_t& key) = nullptr;

void Init_Key_Reader() {}
void Reset_Key_Options() {}
std::uint8_t Read_Key() { return 27; }
bool Detect_Mouse() { return false; }
void Read_Mouse(std::uint8_t& button, std::int16_t& col, std::int16_t& row) {
    button = 0;
    col = row = 0;
}
void Move_Mouse(std::int16_t, std::int16_t) {}
bool Button_Pressed(std::int16_t) { return false; }
void Key_Click() {}
