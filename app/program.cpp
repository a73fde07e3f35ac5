// Stand-in until the menu lands.
#include "app/program.h"

int run_application() { return 0; }
