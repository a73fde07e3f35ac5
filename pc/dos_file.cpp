#include "pc/dos_file.h"

#include "pc/linux_specific.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace pc {

namespace {

// The temporary file of the save under way, in fixed storage for a signal handler.
char g_temporary[] = ".apply-XXXXXX";
volatile std::sig_atomic_t g_armed = 0;  // g_temporary may exist and must go if the save is cut short

// Holds off every signal for the few microseconds in which the temporary file's existence
// and the mark that a handler must remove it have to agree. (A real fault while they are
// held still ends the process: the system does not hold those back.)
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &previous_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// Writes all of `bytes`, going on after partial writes and interrupted calls.
bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The mode a plainly created file gets: 0666 less the umask.
mode_t created_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Makes the rename itself durable; the file is complete and in place whatever this gives.
void sync_current_directory() {
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

// Writes, flushes and closes the temporary file; 0 or the errno of the step that failed.
int fill_temporary(int fd, const std::string& bytes) {
    int error = 0;
    if (!write_all(fd, bytes)) error = errno;
    // Some file systems cannot sync; their writes still count as done.
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

// Whether an existing file may be written by this process. Root may write any file, but a
// file with no write bit at all is one its owner made read-only on purpose: it is refused
// for root as well, as a careful editor would. Everyone else gets the system's own answer
// for the effective user (which also honours access control lists).
bool may_write(const char* name, const struct stat& st) {
    if (::geteuid() == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return ::faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0 || errno != EACCES;
}

// Why replacing an existing file, or a file in this directory, is not allowed: the causes
// the error number alone cannot tell.
SaveCause refusal(const char* name, const struct stat* target) {
    const int dir_marks = file_marks(".", true);
    if (dir_marks & kMarkImmutable) return SaveCause::ImmutableDirectory;
    if (dir_marks & kMarkAppendOnly) return SaveCause::AppendOnlyDirectory;
    if (target == nullptr) return SaveCause::None;
    const int marks = file_marks(name, false);
    if (marks & kMarkImmutable) return SaveCause::ImmutableFile;
    if (marks & kMarkAppendOnly) return SaveCause::AppendOnlyFile;
    if (!may_write(name, *target)) return SaveCause::ReadOnlyFile;
    struct stat dir {};
    const uid_t me = ::geteuid();
    if (me != 0 && ::stat(".", &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 && target->st_uid != me &&
        dir.st_uid != me) {
        return SaveCause::OtherUsersFile;
    }
    return SaveCause::None;
}

// The temporary file gets the old file's permission bits, and its owner and group where
// this process may give them; setuid and setgid bits only with the owner and group kept.
void take_over_identity(int fd, const struct stat& old) {
    bool same_owner = old.st_uid == ::geteuid();
    bool same_group = old.st_gid == ::getegid();
    if (!same_owner || !same_group) {
        if (::fchown(fd, old.st_uid, old.st_gid) == 0) {
            same_owner = same_group = true;
        } else if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) {
            same_group = true;
        }
    }
    mode_t mode = old.st_mode & 07777;
    if (!same_owner) mode &= ~static_cast<mode_t>(S_ISUID);
    if (!same_group) mode &= ~static_cast<mode_t>(S_ISGID);
    ::fchmod(fd, mode);
}

// Removes the temporary file after a failure; false when it stays behind.
bool remove_temporary() {
    SignalsHeld held;
    const bool gone = ::unlink(g_temporary) == 0 || errno == ENOENT;
    g_armed = 0;
    return gone;
}

}  // namespace

SaveStatus save_file(const std::string& name, const std::string& bytes) {
    SaveStatus status;
    if (name.find('\0') != std::string::npos) return {EINVAL, SaveCause::System, false};

    struct stat old {};
    const bool exists = ::stat(name.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return {EISDIR, SaveCause::System, false};
    const SaveCause refused = refusal(name.c_str(), exists ? &old : nullptr);
    if (refused != SaveCause::None) return {refused == SaveCause::ReadOnlyFile ? EACCES : EPERM, refused, false};

    // Past a file size limit a write fails with EFBIG instead of the process being killed.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &previous);

    int fd = -1;
    {
        // The name is in fixed storage before a signal can see the file.
        SignalsHeld held;
        std::memcpy(g_temporary + 7, "XXXXXX", 6);
        fd = ::mkostemp(g_temporary, O_CLOEXEC);
        if (fd >= 0) g_armed = 1;
    }
    if (fd < 0) {
        status = {errno, SaveCause::System, false};
    } else {
        if (exists) {
            take_over_identity(fd, old);
        } else {
            ::fchmod(fd, created_file_mode());  // a file system without modes keeps its own
        }
        int error = fill_temporary(fd, bytes);
        if (error == 0) {
            SignalsHeld held;
            if (::rename(g_temporary, name.c_str()) == 0) {
                g_armed = 0;
            } else {
                error = errno;
            }
        }
        if (error == 0) {
            sync_current_directory();
        } else {
            status.error = error;
            status.cause = SaveCause::System;
            // The rename may have been refused for a cause that arose meanwhile.
            if (error == EPERM || error == EACCES) {
                struct stat now {};
                const bool there = ::stat(name.c_str(), &now) == 0;
                const SaveCause cause = refusal(name.c_str(), there ? &now : nullptr);
                if (cause != SaveCause::None) status.cause = cause;
            }
            status.temporary_left = !remove_temporary();
        }
    }
    ::sigaction(SIGXFSZ, &previous, nullptr);
    return status;
}

int discard_unfinished_save() {
    if (!g_armed) return 0;
    g_armed = 0;
    if (::unlink(g_temporary) == 0 || errno == ENOENT) return 0;
    return errno;
}

const char* unfinished_save_name() { return g_temporary; }

}  // namespace pc
