/*
 * Forks a process that acts as a shell on the pty, and lets a test watch and resume a job there.
 * One pipe says that the job is ready, a second carries the job's pid and then its wait statuses,
 * a third carries commands to the shell. With job control the shell is the job's parent and passes
 * on what waitpid() reports; orphaned, the test process is the parent and waits itself. Text read
 * during start-up is kept and handed out before later output.
 */
#include "support/job_shell.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/pty_pair.h"

namespace {

// Write end of the ready pipe, set in the forked process before the job runs, because the static
// ready() has no object to take it from.
int g_ready_fd = -1;

void set_signal(int sig, void (*handler)(int)) {
    struct sigaction sa{};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

bool write_int(int fd, int value) { return write(fd, &value, sizeof value) == sizeof value; }

// Reads one int from `fd` within `ms`, reading the pty meanwhile.
bool read_int(int fd, int& value, int ms, const PtyPair* pty, std::string& seen) {
    for (int waited = 0; waited <= ms; waited += 5) {
        pollfd p{fd, POLLIN, 0};
        // poll() also wakes when the writer is gone; read() then gives 0 bytes and the result is
        // false without waiting out `ms`.
        if (poll(&p, 1, 5) > 0) return read(fd, &value, sizeof value) == sizeof value;
        if (pty != nullptr) seen += pty->output();
    }
    return false;
}

// The shell's loop: reports every change of the job's state, takes the terminal back when
// the job stops, gives it back on fg, and ends with the job (or kills it when the test goes).
[[noreturn]] void run_shell(int tty, pid_t job, int reports, int commands) {
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(job, &status, WUNTRACED | WCONTINUED | WNOHANG);
        if (r == job) {
            // Taken back before the report goes out, so a test that has read the stop finds the
            // shell in the foreground.
            if (WIFSTOPPED(status)) tcsetpgrp(tty, getpgrp());
            write_int(reports, status);
            if (WIFEXITED(status) || WIFSIGNALED(status)) _exit(0);
            continue;
        }
        pollfd p{commands, POLLIN, 0};
        if (poll(&p, 1, 2) <= 0) continue;
        char command = 0;
        if (read(commands, &command, 1) != 1) {
            kill(-job, SIGKILL);
            waitpid(job, &status, 0);
            _exit(0);
        }
        if (command == 'f') {
            // The terminal is handed over first, or the resumed job could touch it from the
            // background and be stopped again.
            tcsetpgrp(tty, job);
            kill(-job, SIGCONT);
        }
    }
}

}  // namespace

void JobShell::ready() {
    const char byte = 1;
    if (write(g_ready_fd, &byte, 1) != 1) _exit(93);
    close(g_ready_fd);
}

JobShell::JobShell(const PtyPair& pty, std::function<void()> job, Mode mode) : pty_(pty), mode_(mode) {
    int ready_pipe[2], report_pipe[2], command_pipe[2];
    if (pipe(ready_pipe) != 0) return;
    if (pipe(report_pipe) != 0 || pipe(command_pipe) != 0) return;
    shell_ = fork();
    if (shell_ < 0) return;
    if (shell_ == 0) {
        close(ready_pipe[0]);
        close(report_pipe[0]);
        close(command_pipe[1]);
        if (setsid() < 0 || ioctl(pty.slave, TIOCSCTTY, 0) != 0) _exit(90);
        g_ready_fd = ready_pipe[1];
        if (mode == Mode::Orphaned) {
            job();
            _exit(91);
        }
        // As an interactive shell: the terminal's stop signals never stop the shell itself.
        set_signal(SIGTTOU, SIG_IGN);
        set_signal(SIGTTIN, SIG_IGN);
        set_signal(SIGTSTP, SIG_IGN);
        const pid_t child = fork();
        if (child == 0) {
            close(report_pipe[1]);
            close(command_pipe[0]);
            // Job and shell both set the group, so it exists whichever runs first. The job takes
            // the terminal while SIGTTOU is still ignored; with the default action, tcsetpgrp()
            // from a background group would stop it.
            setpgid(0, 0);
            tcsetpgrp(pty.slave, getpid());
            set_signal(SIGTTOU, SIG_DFL);
            set_signal(SIGTTIN, SIG_DFL);
            set_signal(SIGTSTP, SIG_DFL);
            job();
            _exit(91);
        }
        // With the other copies closed only the job holds this end, so its death before ready()
        // shows as end of file instead of a ten-second wait.
        close(ready_pipe[1]);
        if (child < 0) _exit(92);
        setpgid(child, child);
        tcsetpgrp(pty.slave, child);
        write_int(report_pipe[1], child);
        run_shell(pty.slave, child, report_pipe[1], command_pipe[0]);
    }
    close(ready_pipe[1]);
    close(report_pipe[1]);
    close(command_pipe[0]);
    reports_ = report_pipe[0];
    commands_ = command_pipe[1];
    int child = shell_;
    if (mode == Mode::JobControl && !read_int(reports_, child, 5000, &pty_, early_)) child = -1;
    // The job takes the terminal, then says so.
    pollfd p{ready_pipe[0], POLLIN, 0};
    char byte = 0;
    if (child > 0 && poll(&p, 1, 10000) > 0 && read(ready_pipe[0], &byte, 1) == 1) job_ = child;
    early_ += pty_.output();
    close(ready_pipe[0]);
    if (job_ < 0) {
        kill(shell_, SIGKILL);
        if (child > 0) kill(child, SIGKILL);
    }
}

JobShell::~JobShell() {
    if (shell_ <= 0) return;
    // An ended job has been reaped and its pid may belong to another process by now, so it gets no
    // signal.
    if (!ended_ && job_ > 0) kill(job_, SIGKILL);
    if (commands_ >= 0) close(commands_);
    int status = 0;
    waitpid(shell_, &status, 0);
    if (reports_ >= 0) close(reports_);
}

bool JobShell::next_state(int& status, int ms, std::string& seen) {
    seen += early_;
    early_.clear();
    if (ended_) return false;
    bool got = false;
    if (mode_ == Mode::JobControl) {
        got = read_int(reports_, status, ms, read_pty_ ? &pty_ : nullptr, seen);
    } else {
        for (int waited = 0; waited <= ms && !got; waited += 5) {
            got = waitpid(job_, &status, WUNTRACED | WCONTINUED | WNOHANG) == job_;
            if (got) break;
            if (read_pty_) {
                seen += pty_.output(5);
            } else {
                poll(nullptr, 0, 5);
            }
        }
    }
    if (got && (WIFEXITED(status) || WIFSIGNALED(status))) ended_ = true;
    if (read_pty_) seen += pty_.output();
    return got;
}

bool JobShell::wait_end(int& status, int ms, std::string& seen) {
    while (!ended_) {
        // `ms` starts anew with each change of state: with 1000, a stop after 900 and an end 900
        // later are both in time.
        if (!next_state(status, ms, seen)) {
            kill(job_, SIGKILL);
            return false;
        }
    }
    return true;
}

std::string JobShell::output(int ms) {
    std::string out = std::move(early_);
    early_.clear();
    return out + pty_.output(out.empty() ? ms : 0);
}

void JobShell::fg() {
    const char command = 'f';
    if (write(commands_, &command, 1) != 1) return;
}

bool JobShell::job_in_foreground() const {
    pid_t pgrp = 0;
    // The job leads its own process group in both modes, so its pid is also the group's id.
    return ioctl(pty_.master, TIOCGPGRP, &pgrp) == 0 && pgrp == job_;
}
