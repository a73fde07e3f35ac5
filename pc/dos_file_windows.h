// Windows only: what the console host needs of the file write when the process is ended from
// outside (Ctrl-C, Ctrl-Break, the console window closed).
#pragma once

namespace pc {

// Waits until a file write in progress is complete (renamed into place, or cleaned away) and
// keeps any further one from starting: the process is about to end, and must leave neither a
// temporary file nor half a report behind.
void hold_file_writes();

}  // namespace pc
