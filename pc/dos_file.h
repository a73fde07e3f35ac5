// Text file output on the emulated PC: a file in the current directory is written whole
// or not at all.
#pragma once

#include <string>

namespace pc {

// Writes `bytes` as the file `name` in the current directory: into a temporary file there,
// flushed to the disk, then renamed over `name`. An existing file of that name is replaced
// only by the complete contents; on failure no file is left behind and an existing one is
// untouched. Returns 0, or the errno of the step that failed (EINVAL for a name that holds
// a NUL byte, which the file system would read as a shorter name).
int save_file(const std::string& name, const std::string& bytes);

}  // namespace pc
