// Text file output on the emulated PC: a file in the current directory is written whole
// or not at all.
#pragma once

#include <string>

namespace pc {

// Why a save failed, where the error number alone does not say it.
enum class SaveCause {
    None,                 // saved
    System,               // `error` says it all
    ReadOnlyFile,         // the file is there and may not be written (its mode bits say so)
    ImmutableFile,        // the file is marked immutable
    AppendOnlyFile,       // the file is marked append-only
    OtherUsersFile,       // a shared (sticky) directory, and the file is another user's
    AppendOnlyDirectory,  // the directory is marked append-only: files may be made, not removed
    ImmutableDirectory,   // the directory is marked immutable
};

struct SaveStatus {
    int error = 0;  // errno of the step that failed (EPERM, EACCES... for the causes above)
    SaveCause cause = SaveCause::None;
    // The temporary file could not be removed after the failure; its name is
    // unfinished_save_name().
    bool temporary_left = false;
    bool saved() const { return cause == SaveCause::None; }
};

// Writes `bytes` as the file `name` in the current directory: into a temporary file there,
// flushed to the disk, then renamed over `name`. An existing file of that name is replaced
// only by the complete contents, keeps its permission bits (and its owner and group where
// the process may set them), and is refused when it may not be written, as truncating it
// would have been; on failure no file is left behind and an existing one is untouched.
// A name holding a NUL byte, which the file system would read as a shorter name, is
// refused with EINVAL.
SaveStatus save_file(const std::string& name, const std::string& bytes);

// For a signal handler that is about to end the process (async-signal-safe): removes the
// temporary file of a save that is under way. 0 when nothing is left behind, else the
// errno of the failed removal.
int discard_unfinished_save();
// The name of the temporary file of the last save (for reporting one left behind).
const char* unfinished_save_name();

}  // namespace pc
