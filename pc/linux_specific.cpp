/*
 * Reads the immutable and append-only marks of a path, by an inode flags ioctl on Linux or from
 * the stat flags where those exist, and folds them into the same two bits.
 */
#include "pc/linux_specific.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace pc {

int file_marks(const char* path, bool directory) {
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    if (fd < 0) return 0;
    int flags = 0;
    const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    if (!known) return 0;
    return ((flags & FS_IMMUTABLE_FL) ? kMarkImmutable : 0) | ((flags & FS_APPEND_FL) ? kMarkAppendOnly : 0);
#elif defined(UF_IMMUTABLE) && defined(UF_APPEND)
    (void)directory;
    struct stat st {};
    if (::stat(path, &st) != 0) return 0;
    int marks = 0;
    if (st.st_flags & (UF_IMMUTABLE | SF_IMMUTABLE)) marks |= kMarkImmutable;
    if (st.st_flags & (UF_APPEND | SF_APPEND)) marks |= kMarkAppendOnly;
    return marks;
#else
    (void)path;
    (void)directory;
    return 0;
#endif
}

}  // namespace pc
