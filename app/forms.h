// The three application forms: each shows its screen, runs its fields until F10 and writes
// the application file.
#pragma once

void Courier_Form();
void Distro_Form();
void Util_Form();
