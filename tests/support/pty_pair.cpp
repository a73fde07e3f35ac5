/*
 * Opens a pseudo-terminal and plays the user at its master end, typing, reading the output and
 * changing the size, while the program under test works on the slave.
 */
#include "support/pty_pair.h"

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

PtyPair::PtyPair(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) master = slave = -1;
    if (master >= 0) fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
}

void PtyPair::resize(int cols, int rows) const {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &ws);
}

void PtyPair::type(const std::string& bytes) const {
    const ssize_t n = write(master, bytes.data(), bytes.size());
    (void)n;
}

std::string PtyPair::output(int ms) const {
    std::string out;
    pollfd p{master, POLLIN, 0};
    if (ms > 0) poll(&p, 1, ms);
    char buf[4096];
    for (;;) {
        const ssize_t n = read(master, buf, sizeof buf);
        // The master does not block, so the loop ends once nothing is left to read; `ms` covers
        // only the wait for the first byte.
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

termios PtyPair::settings() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
}

void PtyPair::close_master() {
    close(master);
    // Keeps the destructor from closing the same number again, which may by then belong to another
    // open file.
    master = -1;
}

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

void PtyPair::wait_readable() const {
    pollfd p{slave, POLLIN, 0};
    // Returns after a second even without input, and leaves what has arrived unread.
    poll(&p, 1, 1000);
}
