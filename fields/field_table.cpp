// Stand-in until the field engine lands: enough for the forms to link.
#include "fields/field_table.h"

void Init_Field_Engine() {}
void Create_Fields(std::uint8_t) {}
void Set_Colors(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {}
void Set_Escape(bool) {}
void Set_Beep(bool) {}
void Add_Field(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
               std::uint8_t) {}
void Add_Message(std::uint8_t, std::uint8_t, std::uint8_t, const std::string&) {}
void Bind_String(std::uint8_t, std::string&, const std::string&) {}
