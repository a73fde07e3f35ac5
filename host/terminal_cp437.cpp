/*
 * Stateless forwarding to pc::cp437, so a mapping changed there changes here too, with no second
 * table to update.
 */
#include "host/terminal_cp437.h"

#include "pc/cp437.h"

namespace host {

std::string_view cp437_utf8(std::uint8_t byte) { return pc::cp437::utf8_of(byte); }

int cp437_from_unicode(char32_t ch) { return pc::cp437::byte_of(ch); }

std::uint8_t cp437_raw_byte(std::uint8_t byte) { return pc::cp437::plain_byte(byte); }

}  // namespace host
