// A small job-control shell for the signal tests, so that a stop behaves the same however
// the test runner itself was started (from an interactive shell, by `setsid -w ctest`, by a
// CI agent without a terminal).
//
// The shell is a process of its own session with the pty as its controlling terminal. With
// job control it runs the job in a process group of its own as the foreground job, takes the
// terminal back when the job stops and gives it to the job again on fg, as an interactive
// shell does. Orphaned, the job is the session leader itself, as when a terminal emulator,
// tmux or sshd starts a program directly: nobody could resume it, so the system drops its
// stops.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

struct PtyPair;

class JobShell {
public:
    enum class Mode { JobControl, Orphaned };

    // Starts `job` (which must not return) and waits until it calls JobShell::ready().
    JobShell(const PtyPair& pty, std::function<void()> job, Mode mode = Mode::JobControl);
    // Kills the job and the shell if they still run.
    ~JobShell();
    JobShell(const JobShell&) = delete;
    JobShell& operator=(const JobShell&) = delete;

    // Called by the job once it has taken the terminal.
    static void ready();

    bool started() const { return job_ > 0; }
    pid_t job() const { return job_; }

    // The job's next change of state (a waitpid status: stopped, continued, ended), waiting
    // at most `ms` and reading the pty meanwhile into `seen`, so that a job writing to a full
    // pty is never held up. False when nothing changed in that time.
    bool next_state(int& status, int ms, std::string& seen);
    // Waits until the job has ended; false (after killing it) when it did not within `ms`.
    bool wait_end(int& status, int ms, std::string& seen);
    // What the job has written since the last look (waiting up to `ms` for the first byte).
    std::string output(int ms = 0);
    // Whether next_state() reads the pty meanwhile (on by default).
    void read_pty(bool on) { read_pty_ = on; }
    // The shell's fg: the job becomes the foreground process group again and gets SIGCONT.
    void fg();
    // Whether the job's process group owns the terminal now.
    bool job_in_foreground() const;

private:
    const PtyPair& pty_;
    Mode mode_;
    pid_t shell_ = -1;  // the shell process (the job itself when orphaned)
    pid_t job_ = -1;
    int reports_ = -1;  // job states from the shell
    int commands_ = -1; // commands to the shell
    bool ended_ = false;
    bool read_pty_ = true;
    std::string early_;  // what the job wrote while starting
};
