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

// The temporary file of the save under way ("" when none), for discard_unfinished_save().
wchar_t unfinished_wide[32] = L"";
char unfinished_narrow[32] = "";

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

void note_unfinished(const std::wstring& name) {
    std::size_t i = 0;
    for (; i < name.size() && i + 1 < sizeof unfinished_narrow; ++i) {
        unfinished_wide[i] = name[i];
        unfinished_narrow[i] = static_cast<char>(name[i]);  // the name is plain ASCII
    }
    unfinished_wide[i] = L'\0';
    unfinished_narrow[i] = '\0';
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

// What the old file keeps through the replacement: the attributes a user may have set.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

SaveStatus save_file(const std::string& name, const std::string& bytes) {
    SaveStatus status;
    if (name.find('\0') != std::string::npos) {
        status.error = EINVAL;
        status.cause = SaveCause::System;
        return status;
    }
    const std::wstring target = wide_name(windows_plain_name(name));
    if (target.empty()) {
        status.error = EINVAL;
        status.cause = SaveCause::System;
        return status;
    }

    // A read-only file is refused, as opening it for writing would have been.
    const DWORD old_attributes = GetFileAttributesW(target.c_str());
    if (old_attributes != INVALID_FILE_ATTRIBUTES && (old_attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        (old_attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        status.error = EACCES;
        status.cause = SaveCause::ReadOnlyFile;
        return status;
    }

    AcquireSRWLockExclusive(&write_lock);
    std::wstring temporary;
    const HANDLE h = create_temporary(temporary);
    if (h == INVALID_HANDLE_VALUE) {
        status.error = errno_of(GetLastError(), target, false);
        status.cause = SaveCause::System;
    } else {
        note_unfinished(temporary);
        DWORD error = fill_temporary(h, bytes);
        bool moving = false;
        if (error == 0 && old_attributes != INVALID_FILE_ATTRIBUTES && (old_attributes & kKeptAttributes) != 0) {
            SetFileAttributesW(temporary.c_str(), old_attributes & kKeptAttributes);
        }
        if (error == 0 && !MoveFileExW(temporary.c_str(), target.c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            error = GetLastError();
            moving = true;
        }
        if (error != 0) {
            status.error = errno_of(error, target, moving);
            status.cause = SaveCause::System;
            status.temporary_left = !DeleteFileW(temporary.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND;
        }
        if (!status.temporary_left) note_unfinished(L"");
    }
    ReleaseSRWLockExclusive(&write_lock);
    return status;
}

int discard_unfinished_save() {
    if (unfinished_wide[0] == L'\0') return 0;
    if (DeleteFileW(unfinished_wide) || GetLastError() == ERROR_FILE_NOT_FOUND) return 0;
    return EACCES;
}

const char* unfinished_save_name() { return unfinished_narrow; }

void hold_file_writes() { AcquireSRWLockExclusive(&write_lock); }

}  // namespace pc
