// Field tables and field records: the definition calls with which a form describes its
// input fields. (The calls a form makes; the engine adds the rest of its state here.)
#pragma once

#include <cstdint>
#include <string>

// Start-up step of the engine: table 1 active, no tables yet, hooks none.
void Init_Field_Engine();

void Create_Fields(std::uint8_t n);
void Set_Colors(std::uint8_t active_fg, std::uint8_t active_bg, std::uint8_t inactive_fg,
                std::uint8_t inactive_bg, std::uint8_t message_fg, std::uint8_t message_bg);
void Set_Escape(bool allow);
void Set_Beep(bool on);
void Add_Field(std::uint8_t id, std::uint8_t up, std::uint8_t down, std::uint8_t left,
               std::uint8_t right, std::uint8_t col, std::uint8_t row);
void Add_Message(std::uint8_t id, std::uint8_t col, std::uint8_t row, const std::string& text);
// `variable` is the caller's answer (room for 255 characters); it receives the field's text
// whenever the field is committed.
void Bind_String(std::uint8_t id, std::string& variable, const std::string& picture);
