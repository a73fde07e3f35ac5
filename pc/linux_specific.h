// What only some systems have, each with its portable fallback beside it.
#pragma once

namespace pc {

// The marks a file or directory can carry beyond its permission bits (chattr +i / +a on
// Linux, chflags uchg / uappnd on the BSDs and macOS); 0 where the system has none or they
// cannot be read.
constexpr int kMarkImmutable = 1;
constexpr int kMarkAppendOnly = 2;
int file_marks(const char* path, bool directory);

}  // namespace pc
