// Stand-in until the field engine lands: enough for the forms to link.
#include "fields/input_loop.h"

std::uint8_t LastKey = 0;
bool FieldChanged = false;

void Edit_Fields(std::uint8_t) {}
