// The whole-or-nothing file write with the Windows calls: a temporary file in the current
// directory, written, flushed to the disk, closed, then moved over the target with
// write-through, so an existing file is replaced only by the complete contents.
#include "pc/dos_file.h"
#include "pc/dos_file_windows.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>

#include "pc/cp437.h"
#include "pc/file_names.h"

namespace pc {

namespace {

SRWLOCK write_lock = SRWLOCK_INIT;

// The name in UTF-16; the bytes are code page 437 as everywhere in the PC.
std::wstring wide_name(const std::string& name) {
    std::wstring wide;
    for (const char c : name) wide += static_cast<wchar_t>(cp437::kGlyphs[static_cast<unsigned char>(c)]);
    return wide;
}

// Windows refuses to replace a directory, a read-only file and a file another program holds
// open all with "access denied"; the target itself tells which.
int refused_move(const std::wstring& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return EACCES;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return EACCES;
    return EBUSY;
}

// The errno that says what a Windows error code means for the applicant; `moving` when
// the error came from the final move onto the target.
int errno_of(DWORD error, const std::wstring& target, bool moving) {
    switch (error) {
    case ERROR_ACCESS_DENIED: return moving ? refused_move(target) : EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
    }
}

// A new, empty temporary file in the current directory; INVALID_HANDLE_VALUE on failure.
HANDLE create_temporary(std::wstring& name) {
    static unsigned counter = 0;
    const std::uint64_t seed = GetTickCount64() ^ (std::uint64_t(GetCurrentProcessId()) << 20);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::uint64_t n = seed + std::uint64_t(++counter) * 7919;
        name = L".apply-";
        for (int shift = 20; shift >= 0; shift -= 4) name += L"0123456789abcdef"[(n >> shift) & 0xF];
        name += L".tmp";
        const HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return h;
    }
    return INVALID_HANDLE_VALUE;
}

// Writes all of `bytes`, flushes and closes; 0 or the Windows error of the step that failed.
DWORD fill_temporary(HANDLE h, const std::string& bytes) {
    DWORD error = 0;
    std::size_t done = 0;
    while (error == 0 && done < bytes.size()) {
        const std::size_t left = bytes.size() - done;
        const DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr)) {
            error = GetLastError();
        } else if (written == 0) {
            error = ERROR_WRITE_FAULT;
        }
        done += written;
    }
    if (error == 0 && !FlushFileBuffers(h)) error = GetLastError();
    if (!CloseHandle(h) && error == 0) error = GetLastError();
    return error;
}

}  // namespace

int save_file(const std::string& name, const std::string& bytes) {
    if (name.find('\0') != std::string::npos) return EINVAL;
    const std::wstring target = wide_name(windows_plain_name(name));
    if (target.empty()) return EINVAL;

    AcquireSRWLockExclusive(&write_lock);
    int result = 0;
    std::wstring temporary;
    const HANDLE h = create_temporary(temporary);
    if (h == INVALID_HANDLE_VALUE) {
        result = errno_of(GetLastError(), target, false);
    } else {
        DWORD error = fill_temporary(h, bytes);
        bool moving = false;
        if (error == 0 && !MoveFileExW(temporary.c_str(), target.c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            error = GetLastError();
            moving = true;
        }
        if (error != 0) {
            DeleteFileW(temporary.c_str());
            result = errno_of(error, target, moving);
        }
    }
    ReleaseSRWLockExclusive(&write_lock);
    return result;
}

void hold_file_writes() { AcquireSRWLockExclusive(&write_lock); }

}  // namespace pc
