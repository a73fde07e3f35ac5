// How a file name of the current directory is stored on this system's file system.
#pragma once

#include <string>

namespace pc {

// The name as a plain file of the current directory on Windows: the characters Windows
// forbids in a name (< > : " / \ | ? * and the control characters) become "_", and a name
// that Windows reserves for a device (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$,
// in any case, with or without an extension) gets a "_" in front, so the file never goes to
// a device. Other names are kept as they are.
std::string windows_plain_name(const std::string& name);

// The name a file written in the current directory gets here: unchanged on POSIX systems,
// whose only separator the application already replaces; windows_plain_name on Windows.
std::string local_file_name(const std::string& name);

}  // namespace pc
