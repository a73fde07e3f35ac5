// A pseudo-terminal for in-process tests of the terminal host: the host runs on the slave
// side, the test types into and reads from the master side.
#pragma once

#include <string>
#include <termios.h>

struct PtyPair {
    int master = -1;
    int slave = -1;

    PtyPair(int cols = 80, int rows = 25);
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    void resize(int cols, int rows) const;
    void type(const std::string& bytes) const;
    // Waits (at most a second) until what was typed can be read on the slave side.
    void wait_readable() const;
    // Everything the slave side has written so far (waits up to `ms` for the first byte).
    std::string output(int ms = 0) const;
    termios settings() const;
    void close_master();
};

bool same_settings(const termios& a, const termios& b);
