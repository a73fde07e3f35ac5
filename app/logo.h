// The logo drawing as written in the source, for the menu screen.
#pragma once

#include <string_view>

// Line k (1..13) of the logo as UTF-8, the same drawing as Logo_Lines()[k - 1].
std::string_view Logo_Drawing_Row(int k);
