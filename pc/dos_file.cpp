#include "pc/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace pc {

namespace {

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

}  // namespace

int save_file(const std::string& name, const std::string& bytes) {
    if (name.find('\0') != std::string::npos) return EINVAL;

    // Past a file size limit a write fails with EFBIG instead of the process being killed.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &previous);

    int error = 0;
    char temporary[] = ".apply-XXXXXX";
    const int fd = ::mkostemp(temporary, O_CLOEXEC);
    if (fd < 0) {
        error = errno;
    } else {
        ::fchmod(fd, created_file_mode());  // a file system without modes keeps its own
        error = fill_temporary(fd, bytes);
        if (error == 0 && ::rename(temporary, name.c_str()) != 0) error = errno;
        if (error == 0) {
            sync_current_directory();
        } else {
            ::unlink(temporary);
        }
    }
    ::sigaction(SIGXFSZ, &previous, nullptr);
    return error;
}

}  // namespace pc
