/*
 * Runs a program on a pseudo-terminal and plays the terminal's part towards it. The constructor
 * forks the child and keeps the master side; pump then appends the output to received_, notes each
 * read in chunks_ and hands the new bytes to answer, which replies through type. settle and the
 * grace period of finish are built on pump, so queries are answered there too. Output must be read
 * regularly: once the pty's buffer is full, the program blocks in its write.
 */
#include "support/pty_terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

std::uint64_t monotonic_us() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

// The match starts at the beginning of the line and needs the colon right after the name, so
// "voluntary_ctxt_switches" does not pick up the "nonvoluntary_ctxt_switches" line. strtol skips
// the blanks before the number and stops at a unit such as " kB". A process that is gone has no
// file to open, which gives -1.
long status_field(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t len = std::strlen(name);
    while (std::getline(in, line)) {
        if (line.compare(0, len, name) == 0 && line.size() > len && line[len] == ':') {
            return std::strtol(line.c_str() + len + 1, nullptr, 10);
        }
    }
    return -1;
}

}  // namespace

PtyTerminal::PtyTerminal(const Options& options) : options_(options) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(options.cols);
    ws.ws_row = static_cast<unsigned short>(options.rows);
    start_us_ = monotonic_us();
    read_budget_start_us_ = start_us_;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    // From here to _exit this is the child. It leaves by _exit because exit would run the test's
    // own exit handlers and flush its copied stdio buffers a second time.
    if (pid_ == 0) {
        // A program ended by a crash signal leaves no core file behind.
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
        for (const std::string& e : options.env) {
            // Only the first '=' splits, so a value may hold more of them. "NAME=" with nothing
            // after it removes the variable, and an entry without '=' is skipped. This comes
            // before execvp, so a changed PATH already counts in the search for the program.
            const std::size_t eq = e.find('=');
            if (eq == std::string::npos) continue;
            const std::string name = e.substr(0, eq), value = e.substr(eq + 1);
            if (value.empty()) unsetenv(name.c_str());
            else setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> args;
        for (const std::string& a : options.argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // Without O_NONBLOCK the drain loop in finish would hang in read as soon as the buffer was
    // empty.
    if (pid_ > 0) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyTerminal::~PtyTerminal() { finish(); }

std::uint64_t PtyTerminal::elapsed_us() const { return monotonic_us() - start_us_; }

void PtyTerminal::type(const std::string& bytes) {
    if (master_ < 0) return;
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    (void)n;
}

// Answers the queries in what was received from `from` on (a query cut by a read is found
// once the rest has come: the scan starts a few bytes back).
void PtyTerminal::answer(std::size_t from) {
    // The longest query below has 9 bytes, so at most 8 of them can lie before `from`, and 16 is
    // enough. scanned_ marks the end of the last query answered, which keeps the bytes looked at
    // again from being answered twice.
    const std::size_t start = from > 16 ? from - 16 : 0;
    std::size_t at = 0;
    std::size_t furthest = scanned_;
    struct Query {
        const char* bytes;
        std::string reply;
    };
    // The report places the cursor where one glyph written at column 1 would leave it: a
    // probe_width of 1 gives column 2, a width of 2 gives column 3.
    const std::string cursor = "\x1b[1;" + std::to_string(1 + options_.probe_width) + "R";
    const Query queries[] = {
        {"\x1b[c", "\x1b[?64;1;2;6;22c"},
        {"\x1b[5n", "\x1b[0n"},
        {"\x1b[6n", cursor},
        {"\x1b]4;4;?\x1b\\", options_.answer_palette ? "\x1b]4;4;rgb:0000/0000/eeee\x1b\\" : ""},
    };
    // Replies go out in the order of the queries in the stream.
    std::vector<std::pair<std::size_t, std::string>> replies;
    for (const Query& q : queries) {
        std::size_t pos = std::max(start, scanned_);
        while ((at = received_.find(q.bytes, pos)) != std::string::npos) {
            replies.emplace_back(at, q.reply);
            pos = at + 1;
            furthest = std::max(furthest, at + std::strlen(q.bytes));
        }
    }
    // The search went query by query; sorting on the position, the first of each pair, restores
    // the stream order.
    std::sort(replies.begin(), replies.end());
    for (const auto& r : replies) type(r.second);
    scanned_ = furthest;
}

void PtyTerminal::pump(int ms, const std::function<bool(const std::string&)>& done) {
    if (master_ < 0) return;
    const std::uint64_t until = monotonic_us() + static_cast<std::uint64_t>(ms) * 1000u;
    char buf[4096];
    for (;;) {
        const std::uint64_t t = monotonic_us();
        if (t >= until) return;
        std::size_t want = sizeof buf;
        int wait_ms = static_cast<int>((until - t + 999) / 1000);
        if (options_.bytes_per_second > 0) {
            // A link of this rate: the bytes allowed so far, less those taken.
            const double allowed =
                options_.bytes_per_second * static_cast<double>(t - read_budget_start_us_) / 1e6;
            const double left = allowed - static_cast<double>(budget_used_);
            // Less than one whole byte is due, so sleep until it is. At 1000 bytes per second with
            // 0.25 left, that is 0.75 ms, or 751 us with the rounding up, cut short at the
            // deadline.
            if (left < 1) {
                const double wait_us = (1 - left) / options_.bytes_per_second * 1e6;
                const std::uint64_t sleep_us = static_cast<std::uint64_t>(wait_us) + 1;
                usleep(static_cast<useconds_t>(std::min<std::uint64_t>(sleep_us, until - t)));
                continue;
            }
            want = std::min(want, static_cast<std::size_t>(left));
            // Short polls let a rate-limited link notice within about 10 ms that it is idle and
            // restart its budget.
            wait_ms = std::min(wait_ms, 10);
        }
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, wait_ms) <= 0) {
            if (options_.bytes_per_second > 0) {
                // An idle link saves no bytes up for later.
                read_budget_start_us_ = monotonic_us();
                budget_used_ = 0;
            }
            continue;
        }
        const ssize_t n = read(master_, buf, want);
        // Once no process holds the slave side open, Linux fails this read with EIO rather than
        // reporting end of file, so both cases end the pump.
        if (n <= 0) {
            if (n < 0 && errno == EAGAIN) continue;
            return;  // the program has gone
        }
        const std::size_t from = received_.size();
        received_.append(buf, static_cast<std::size_t>(n));
        budget_used_ += static_cast<std::size_t>(n);
        chunks_.push_back({monotonic_us() - start_us_, static_cast<std::size_t>(n)});
        answer(from);
        if (done && done(received_)) return;
    }
}

void PtyTerminal::settle(int quiet_ms, int limit_ms) {
    const std::uint64_t give_up = monotonic_us() + static_cast<std::uint64_t>(limit_ms) * 1000u;
    for (;;) {
        // A pump that adds nothing means quiet. It also returns at once when the program has gone,
        // so settle does not wait out its limit then.
        const std::size_t before = received_.size();
        pump(quiet_ms);
        if (received_.size() == before || monotonic_us() >= give_up) return;
    }
}

long PtyTerminal::wakeups() const { return pid_ > 0 ? status_field(pid_, "voluntary_ctxt_switches") : -1; }

long PtyTerminal::peak_rss_kib() const { return pid_ > 0 ? status_field(pid_, "VmHWM") : -1; }

double PtyTerminal::cpu_ms() const {
    if (pid_ <= 0) return -1;
    std::ifstream in("/proc/" + std::to_string(pid_) + "/schedstat");
    // The first number in schedstat is the time spent on the processor in nanoseconds: 2500000
    // gives 2.5 ms.
    double ns = -1;
    if (!(in >> ns)) return -1;
    return ns / 1e6;
}

int PtyTerminal::finish(int grace_ms) {
    // Stays -1 until waitpid has reaped the child, as a real wait status is not negative. A second
    // call finds pid_ and master_ already -1 and returns -1, so the destructor may follow an
    // explicit finish.
    int status = -1;
    if (pid_ > 0) {
        // The program may end by itself meanwhile; its output is read all the time.
        for (int waited = 0; waited < grace_ms && waitpid(pid_, &status, WNOHANG) == 0; waited += 10) {
            pump(10);
        }
        if (status != -1) {
            // What it wrote last (its restore, on the way out) is still to be read.
            pump(100);
            pid_ = -1;
        } else if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGTERM);
            // Up to 100 rounds of 10 ms, about a second, for a clean exit. The output is read and
            // dropped here, not added to received_, so that the program cannot stay blocked on a
            // full pty while it shuts down.
            for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
                char buf[4096];
                while (read(master_, buf, sizeof buf) > 0) {
                }
                usleep(10000);
            }
            // If the loop above has reaped the child, waitpid now fails with -1 instead of 0: no
            // SIGKILL is sent and status keeps its value.
            if (waitpid(pid_, &status, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
        pid_ = -1;
    }
    if (master_ >= 0) close(master_);
    master_ = -1;
    return status;
}
