// The names every host takes from the PC's side of the interface (pc/host.h).
#pragma once

#include "pc/host.h"

namespace host {

using pc::Host;
using pc::kForever;
using pc::Micros;

}  // namespace host
