// The terminal host under signals, each run as a job of a small shell in a session of its
// own (tests/support/job_shell): every signal that would end the process gives the terminal
// back and then ends it by that signal; a stop gives the terminal to the shell and a resume
// takes it again; without job control a stop is dropped and the program keeps its terminal;
// storms of stops and resumes leave no stray bytes; a terminal that stops reading never holds
// up the end.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <memory>
#include <random>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/terminal_host.h"
#include "host/terminal_presenter.h"
#include "pc/machine.h"
#include "support/job_shell.h"
#include "support/pty_host.h"
#include "support/pty_pair.h"
#include "support/terminal_screen.h"

namespace {

constexpr const char* kLeave = "\x1b[?25h\x1b[?7h";  // the end of the leave bytes
constexpr const char* kMouseOn = "\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l";

// A picture with many colours, so that frames are long and full of sequences.
void paint(int step) {
    for (int i = 0; i < 2000; ++i) {
        pc::machine.video[2 * i] = static_cast<std::uint8_t>('A' + (i + step) % 26);
        pc::machine.video[2 * i + 1] = static_cast<std::uint8_t>(1 + (i / 3 + step) % 126);
    }
}
constexpr int kFinalStep = 1000;

enum class Job {
    Idle,      // waits for input; "x" ends it normally
    Animated,  // changes the whole picture every millisecond until "q", then shows step kFinalStep
};

// The job: the host on the pty with its signal handlers.
void run_host_job(const PtyPair& pty, Job kind) {
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    host::TerminalHost child_host(pty_host_options(pty, true));
    pc::power_on();
    pc::attach_host(&child_host);
    std::string error;
    if (!child_host.start(error)) _exit(3);
    JobShell::ready();
    int code = 5;
    try {
        if (kind == Job::Animated) {
            for (int step = 0; pc::machine.keyboard.empty(); ++step) {
                paint(step);
                pc::delay_ms(1);
            }
            paint(kFinalStep);
        }
        for (;;) {
            child_host.wait(host::kForever, true);
            if (kind == Job::Idle && !pc::machine.keyboard.empty() && pc::machine.keyboard.front().ch == 'x') break;
            pc::machine.keyboard.clear();
        }
        code = 0;
    } catch (...) {
    }
    child_host.finish();
    _exit(code);
}

bool ended_by(int status, int sig) { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }

std::string name_of(int sig) {
    if (sig >= SIGRTMIN && sig <= SIGRTMAX) return "SIGRTMIN+" + std::to_string(sig - SIGRTMIN);
    return sigabbrev_np(sig) ? std::string("SIG") + sigabbrev_np(sig) : std::to_string(sig);
}

// Every signal whose default action ends a process.
std::vector<int> default_terminating_signals() {
    std::vector<int> list = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,
                             SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM,
                             SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS, SIGIO};
#ifdef SIGSTKFLT
    list.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
    list.push_back(SIGPWR);
#endif
    list.push_back(SIGRTMIN);
    list.push_back(SIGRTMIN + 1);
    list.push_back(SIGRTMAX);
    return list;
}

TEST(TerminalHostSignals, EverySignalThatWouldEndTheProcessGivesTheTerminalBackAndEndsByIt) {
    for (int sig : default_terminating_signals()) {
        PtyPair pty;
        const termios before = pty.settings();
        JobShell shell(pty, [&] { run_host_job(pty, Job::Idle); });
        ASSERT_TRUE(shell.started()) << name_of(sig);
        EXPECT_FALSE(same_settings(pty.settings(), before)) << "raw mode while running";
        std::string seen = shell.output(20);
        kill(shell.job(), sig);
        int status = 0;
        ASSERT_TRUE(shell.wait_end(status, 5000, seen)) << name_of(sig) << ": the job did not end";
        EXPECT_TRUE(ended_by(status, sig)) << name_of(sig) << ": status " << status;
        EXPECT_TRUE(same_settings(pty.settings(), before)) << name_of(sig);
        EXPECT_NE(seen.find(kLeave), std::string::npos) << name_of(sig);
        EXPECT_GT(seen.rfind(kMouseOff) + 1, seen.rfind(kMouseOn) + 1) << name_of(sig) << ": mouse reports off";
    }
}

// Waits until the settings are no longer `before` (raw again); false after 1 s.
bool raw_again(const PtyPair& pty, const termios& before, JobShell& shell, std::string& seen) {
    for (int i = 0; i < 200; ++i) {
        if (!same_settings(pty.settings(), before)) return true;
        seen += shell.output(5);
    }
    return false;
}

// Reads until `what` has been seen after position `from`, for at most `ms`.
bool wait_for_output(JobShell& shell, std::string& seen, std::size_t from, const std::string& what, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (seen.find(what, from) != std::string::npos) return true;
        seen += shell.output(10);
    }
    return seen.find(what, from) != std::string::npos;
}

// Stops the job with SIGTSTP and waits until the shell sees it stopped.
::testing::AssertionResult stop_job(JobShell& shell, std::string& seen) {
    kill(shell.job(), SIGTSTP);
    int status = 0;
    if (!shell.next_state(status, 5000, seen)) return ::testing::AssertionFailure() << "the job did not stop";
    if (!WIFSTOPPED(status)) return ::testing::AssertionFailure() << "not stopped: status " << status;
    return ::testing::AssertionSuccess();
}

// Ends the job with SIGTERM: it ends by that signal and the terminal's settings are `before`.
void end_by_sigterm(JobShell& shell, const PtyPair& pty, const termios& before, std::string& seen) {
    kill(shell.job(), SIGTERM);
    int status = 0;
    ASSERT_TRUE(shell.wait_end(status, 5000, seen)) << "the job did not end";
    EXPECT_TRUE(ended_by(status, SIGTERM)) << status;
    EXPECT_TRUE(same_settings(pty.settings(), before));
}

// Under a shell with job control: the stop gives the terminal back and the shell gets it;
// fg gives it to the program again, which takes raw mode and redraws.
TEST(TerminalHostSignals, AStopGivesTheTerminalBackAndTheResumeTakesItAgain) {
    PtyPair pty;
    const termios before = pty.settings();
    JobShell shell(pty, [&] { run_host_job(pty, Job::Idle); });
    ASSERT_TRUE(shell.started());
    std::string seen = shell.output(50);
    ASSERT_TRUE(stop_job(shell, seen));
    EXPECT_TRUE(same_settings(pty.settings(), before));
    EXPECT_NE(seen.find(kLeave), std::string::npos) << "modes given back";
    EXPECT_FALSE(shell.job_in_foreground()) << "the shell has the terminal";
    const std::size_t mark = seen.size();
    shell.fg();
    int status = 0;
    ASSERT_TRUE(shell.next_state(status, 5000, seen)) << "the job did not continue";
    EXPECT_TRUE(WIFCONTINUED(status)) << status;
    EXPECT_TRUE(raw_again(pty, before, shell, seen));
    EXPECT_TRUE(wait_for_output(shell, seen, mark, "\x1b[2J", 2000)) << "redrawn after the resume";
    EXPECT_NE(seen.find(kMouseOn, mark), std::string::npos) << "modes taken again";
    end_by_sigterm(shell, pty, before, seen);
}

// Resumed in the background (bg, or a plain SIGCONT while the shell has the terminal), the
// program does not take the terminal from the shell: it stops again until fg.
TEST(TerminalHostSignals, AResumeInTheBackgroundWaitsForTheForeground) {
    PtyPair pty;
    const termios before = pty.settings();
    JobShell shell(pty, [&] { run_host_job(pty, Job::Idle); });
    ASSERT_TRUE(shell.started());
    std::string seen = shell.output(50);
    ASSERT_TRUE(stop_job(shell, seen));
    kill(shell.job(), SIGCONT);
    int status = 0;
    // (The shell may see the continue, or only the stop that follows it at once.)
    ASSERT_TRUE(shell.next_state(status, 5000, seen)) << status;
    if (WIFCONTINUED(status)) {
        ASSERT_TRUE(shell.next_state(status, 5000, seen)) << "went on in the background";
    }
    EXPECT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == SIGTTOU) << status;
    EXPECT_TRUE(same_settings(pty.settings(), before)) << "the shell's settings untouched";
    const std::size_t mark = seen.size();
    shell.fg();
    ASSERT_TRUE(shell.next_state(status, 5000, seen) && WIFCONTINUED(status)) << status;
    EXPECT_TRUE(raw_again(pty, before, shell, seen));
    EXPECT_TRUE(wait_for_output(shell, seen, mark, "\x1b[2J", 2000)) << "redrawn in the foreground";
    end_by_sigterm(shell, pty, before, seen);
}

// Started straight by a terminal, tmux or sshd, nobody could resume the program, so the
// system drops its stops: it keeps raw mode and redraws instead of running on in cooked mode.
TEST(TerminalHostSignals, WithoutJobControlAStopKeepsTheTerminalRawAndRedraws) {
    PtyPair pty;
    const termios before = pty.settings();
    JobShell shell(pty, [&] { run_host_job(pty, Job::Idle); }, JobShell::Mode::Orphaned);
    ASSERT_TRUE(shell.started());
    std::string seen = shell.output(50);
    const termios raw = pty.settings();
    for (int round = 0; round < 3; ++round) {
        const std::size_t mark = seen.size();
        kill(shell.job(), SIGTSTP);
        EXPECT_TRUE(wait_for_output(shell, seen, mark, "\x1b[2J", 2000)) << "redrawn";
        int status = 0;
        EXPECT_FALSE(shell.next_state(status, 100, seen)) << "stopped or ended: " << status;
        EXPECT_TRUE(same_settings(pty.settings(), raw)) << "still raw";
        EXPECT_EQ(seen.find(kMouseOff, mark), std::string::npos) << "the modes were never given back";
    }
    // Still reading keys in raw mode: a typed key arrives at once, unechoed.
    pty.type("x");
    int status = 0;
    ASSERT_TRUE(shell.wait_end(status, 5000, seen));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(same_settings(pty.settings(), before));
}

// Stops, resumes, SIGSTOP and resizes in quick random succession while whole-screen frames
// are going out: no byte of a restore or a take lands inside a frame, the picture comes back
// whole, and the terminal ends in the program's modes.
TEST(TerminalHostSignals, AStormOfStopsAndResumesLeavesNoStrayBytesAndTheModesRight) {
    for (JobShell::Mode mode : {JobShell::Mode::JobControl, JobShell::Mode::Orphaned}) {
        const char* mode_name = mode == JobShell::Mode::JobControl ? "job control" : "orphaned";
        PtyPair pty;
        const termios before = pty.settings();
        JobShell shell(pty, [&] { run_host_job(pty, Job::Animated); }, mode);
        ASSERT_TRUE(shell.started()) << mode_name;
        std::string seen = shell.output(20);
        const termios raw = pty.settings();
        std::mt19937 random(7);
        const int signals[] = {SIGTSTP, SIGCONT, SIGSTOP, SIGWINCH, SIGTSTP, SIGCONT};
        int status = 0;
        for (int i = 0; i < 150; ++i) {
            kill(shell.job(), signals[random() % 6]);
            if (random() % 4 == 0) kill(shell.job(), SIGCONT);  // a stop at once followed by a resume
            usleep(static_cast<useconds_t>(random() % 1500));
            seen += shell.output();
            while (shell.next_state(status, 0, seen)) ASSERT_FALSE(WIFEXITED(status) || WIFSIGNALED(status)) << status;
        }
        // The storm is over: the shell brings the job back (without job control a resume).
        usleep(20000);
        while (shell.next_state(status, 0, seen)) {
        }
        if (mode == JobShell::Mode::JobControl) {
            shell.fg();
        } else {
            kill(shell.job(), SIGCONT);
        }
        usleep(50000);
        while (shell.next_state(status, 0, seen)) {
        }
        EXPECT_TRUE(same_settings(pty.settings(), raw) || raw_again(pty, before, shell, seen)) << mode_name;
        EXPECT_TRUE(same_settings(pty.settings(), raw)) << mode_name << ": the program's own settings";
        // The last mode change sent is the program's own (its bytes may still be on the way).
        const auto modes_on_last = [&] { return seen.rfind(kMouseOn) + 1 > seen.rfind(kMouseOff) + 1; };
        for (int waited = 0; waited < 2000 && !modes_on_last(); waited += 10) seen += shell.output(10);
        EXPECT_TRUE(modes_on_last()) << mode_name;

        // The final picture: every byte sent must replay cleanly, ending in exactly that.
        pty.type("q");
        pc::power_on();
        paint(kFinalStep);
        host::Picture expected;
        pc::capture_picture(expected);
        // The job goes quiet once the final picture is out; the whole output then replays.
        const std::size_t mark = seen.size();
        for (int waited = 0; waited < 3000; waited += 100) {
            const std::string more = shell.output(100);
            if (more.empty() && seen.size() > mark) break;
            seen += more;
        }
        TerminalScreen screen(pty_host_options(pty, true).caps);
        ASSERT_TRUE(screen.feed(seen)) << mode_name << ": " << screen.error();
        const std::string difference = screen.difference(expected);
        EXPECT_EQ(difference, "") << mode_name;
        kill(shell.job(), SIGTERM);
        ASSERT_TRUE(shell.wait_end(status, 5000, seen)) << mode_name;
        EXPECT_TRUE(ended_by(status, SIGTERM)) << mode_name << " " << status;
        EXPECT_TRUE(same_settings(pty.settings(), before)) << mode_name;
    }
}

// Fills the pty's output buffer, as a terminal does that stopped reading.
void stop_reading(const PtyPair& pty) {
    const int fd = open(ptsname(pty.master), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const std::string filler(4096, '.');
    // The line discipline moves what was written on in the background and makes room again,
    // so fill until a round after a pause takes nothing more.
    for (int round = 0; round < 100; ++round) {
        std::size_t taken = 0;
        for (std::size_t chunk : {filler.size(), std::size_t{1}}) {
            ssize_t n;
            while ((n = write(fd, filler.data(), chunk)) > 0) taken += static_cast<std::size_t>(n);
        }
        if (taken == 0 && round > 0) break;
        usleep(20000);
    }
    close(fd);
}

// A terminal that stops reading: every way out still ends the program within two seconds,
// the settings are back at once, and the modes once the terminal reads again. (All cases at
// once, each on its own pty, so the test takes about the one second each way out waits.)
TEST(TerminalHostSignals, ATerminalThatStopsReadingNeverHoldsUpTheEnd) {
    struct Case {
        int sig;  // 0: the normal end
        std::unique_ptr<PtyPair> pty;
        std::unique_ptr<JobShell> shell;
        termios before{};
        int status = 0;
        host::Micros took = 0;
    };
    std::vector<Case> cases;
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGUSR1, SIGALRM, 0}) {
        Case c{sig, std::make_unique<PtyPair>(), nullptr};
        c.before = c.pty->settings();
        const PtyPair& pty = *c.pty;
        c.shell = std::make_unique<JobShell>(pty, [&pty] { run_host_job(pty, Job::Idle); });
        ASSERT_TRUE(c.shell->started());
        c.shell->output(50);
        cases.push_back(std::move(c));
    }
    for (Case& c : cases) {
        stop_reading(*c.pty);
        c.shell->read_pty(false);
    }
    const host::Micros t0 = host::monotonic_micros();
    for (Case& c : cases) {
        if (c.sig == 0) {
            c.pty->type("x");
        } else {
            kill(c.shell->job(), c.sig);
        }
    }
    std::size_t ended = 0;
    std::string ignored;
    while (ended < cases.size() && host::monotonic_micros() - t0 < 2000000) {
        for (Case& c : cases) {
            if (c.took == 0 && c.shell->next_state(c.status, 0, ignored) &&
                (WIFEXITED(c.status) || WIFSIGNALED(c.status))) {
                c.took = host::monotonic_micros() - t0;
                ++ended;
            }
        }
    }
    for (Case& c : cases) {
        const std::string what = c.sig == 0 ? "the normal end" : name_of(c.sig);
        ASSERT_NE(c.took, 0u) << what << ": still running after 2 s";
        EXPECT_TRUE(c.sig == 0 ? WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0 : ended_by(c.status, c.sig))
            << what << ": status " << c.status;
        EXPECT_TRUE(same_settings(c.pty->settings(), c.before)) << what;
        // The terminal reads again: the rest comes, up to the leave bytes.
        std::string later;
        for (int i = 0; i < 300 && later.find(kLeave) == std::string::npos; ++i) later += c.pty->output(10);
        EXPECT_NE(later.find(kLeave), std::string::npos) << what << ": the modes never came";
        std::cout << what << ": ended after " << c.took / 1000 << " ms\n";
    }
}

}  // namespace
