// What a typed character becomes in a field that holds printable ASCII only: the character
// itself (32-126), the plain letter of a Latin letter with a diacritic (é -> e, Ü -> U,
// ñ -> n, å -> a, Ł -> L), or nothing. Letters with no single plain letter (Æ, Œ, ß, Þ,
// Ĳ, Ŋ, ĸ, ŉ) and every other character are dropped.
#pragma once

#include <cstdint>

namespace host {

// The printable ASCII character `ch` stands for, or 0 when it is dropped.
char fold_to_ascii(char32_t ch);

}  // namespace host
