// A real program on a pseudo-terminal, with the test or benchmark as its terminal: the output
// is read at a chosen rate (a slow link), each read is noted with its time, and the queries
// a terminal answers are answered as xterm would (device attributes, status report, cursor
// position, palette colour), so the program runs as it does in a terminal emulator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class PtyTerminal {
public:
    struct Options {
        std::vector<std::string> argv;
        std::vector<std::string> env;  // NAME=value, added to (or replacing in) the environment
        std::string directory;         // where the program runs; empty: here
        int cols = 80;
        int rows = 25;
        double bytes_per_second = 0;   // 0: read as fast as the program writes
        bool answer_palette = true;    // answer OSC 4 colour queries
        int probe_width = 1;           // columns a glyph takes, as the cursor report tells
    };
    struct Chunk {
        std::uint64_t at_us;  // since the start
        std::size_t bytes;
    };

    explicit PtyTerminal(const Options& options);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Reads (at the rate) for `ms` milliseconds, or until `done` says so after a read.
    void pump(int ms, const std::function<bool(const std::string&)>& done = nullptr);
    // Reads until nothing has come for `quiet_ms` (at most `limit_ms` in all).
    void settle(int quiet_ms, int limit_ms = 20000);
    void type(const std::string& bytes);

    const std::string& received() const { return received_; }
    const std::vector<Chunk>& chunks() const { return chunks_; }
    std::uint64_t elapsed_us() const;

    // The program's figures from /proc: voluntary context switches (its wake-ups), processor
    // time in ms, peak resident memory in KiB; -1 when not readable.
    long wakeups() const;
    double cpu_ms() const;
    long peak_rss_kib() const;

    // Ends the program (SIGTERM if it still runs after `grace_ms`) and returns its wait status.
    int finish(int grace_ms = 0);

private:
    void answer(std::size_t from);

    Options options_;
    pid_t pid_ = -1;
    int master_ = -1;
    std::uint64_t start_us_ = 0;
    std::uint64_t read_budget_start_us_ = 0;
    std::size_t budget_used_ = 0;
    std::string received_;
    std::vector<Chunk> chunks_;
    std::size_t scanned_ = 0;
};
