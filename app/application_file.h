// The application file: its name from the handle, the report of each kind of form, and the
// write that either saves the whole report or leaves everything as it was.
#pragma once

#include <span>
#include <string>

#include "pc/dos_file.h"

// The file's base name, built from the handle.
extern std::string App_Name;
// The report being built: CP437 bytes, every line ending CR LF, no end-of-file marker.
extern std::string App_File;

enum class ReportKind { Courier, Distro, Util };

// Sets App_Name from the handle and returns the file name, App_Name + ".APP". The first
// space becomes "_" and at most 8 characters after it are kept; "\", "/" and ":" become "_",
// so the name never leads out of the current directory. Where the file system has rules of
// its own for names (Windows: more forbidden characters, device names), they are applied to
// the file name, not to App_Name.
std::string Make_App_Name(const std::string& handle);

// Appends one line and its CR LF to App_File.
void Write_Line(const std::string& line);
// The banner: logo lines 1 to 7, line 7 again, then lines 8 to 13.
void Write_Banner();
// App_File := the whole report of this kind; answers[i - 1] is answer i.
void Write_Report(ReportKind kind, std::span<const std::string> answers);

struct SaveResult {
    bool saved = false;
    int error = 0;  // errno of the step that failed
    pc::SaveCause cause = pc::SaveCause::None;  // where the errno alone does not tell why
    bool temporary_left = false;  // the temporary file could not be removed
};

// Writes App_File as `file_name` in the current directory: into a temporary file there,
// flushed to the disk, then renamed over the target. An existing file of that name is
// replaced only by a complete report and keeps its permissions; a file that may not be
// written is refused; on failure no file is left behind and an existing one is untouched.
SaveResult Save_App_File(const std::string& file_name);

// A short plain-ASCII reason for a failed save, from its error number.
std::string Save_Failure_Reason(int error);
// The reason for this failed save of `file_name`: its real cause, naming the file where the
// file itself is the cause ("ABC.APP is read-only"), and a temporary file left behind.
std::string Save_Failure_Reason(const SaveResult& result, const std::string& file_name);
