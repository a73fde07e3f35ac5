// Stand-in until the console lands: enough for the start-up order to link.
#include "console/regions.h"

std::uint8_t ScreenRows = 25;

void Init_Screen_Regions() {}
void Save_Region(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t*) {}
void Restore_Region(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, const std::uint8_t*) {}
void Place_Cursor(std::uint8_t, std::uint8_t) {}
void Set_Cursor_Shape(std::uint8_t, std::uint8_t) {}
void Cursor_Block() {}
void Cursor_Underline() {}
void Prompt_Key(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, const std::string&,
                std::uint8_t& key) {
    key = 0;
}
