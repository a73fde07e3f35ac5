// The program: start-up, the menu, one form, the closing screen.
#pragma once

// Runs the whole program on the attached PC and returns its exit code.
int run_application();
