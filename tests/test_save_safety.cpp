// Replacing an application file: its permissions are kept, a file that may not be written is
// refused and kept, each refusal names its real cause, and a signal at any point of a save
// leaves no temporary file and the target either old or new, whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#endif

#include <csignal>
#include <random>
#include <set>
#include <string>

#include "app/application_file.h"
#include "host/terminal_host.h"
#include "pc/dos_file.h"
#include "pc/machine.h"
#include "support/job_shell.h"
#include "support/pty_pair.h"
#include "support/scratch_dir.h"

namespace {

mode_t mode_of(const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

const std::set<std::string> kJustTheFile = {"ABC.APP"};

TEST(SaveSafety, ReplacingAFileKeepsItsPermissionBits) {
    for (mode_t mode : {0600, 0640, 0604, 0660, 0664, 0755}) {
        ScratchDir dir;
        write_bytes("ABC.APP", "old");
        ::chmod("ABC.APP", mode);
        App_File = "new report\r\n";
        ASSERT_TRUE(Save_App_File("ABC.APP").saved) << std::oct << mode;
        EXPECT_EQ(file_bytes("ABC.APP"), App_File);
        EXPECT_EQ(mode_of("ABC.APP"), mode) << std::oct << mode;
    }
    // A new file gets what the umask leaves of 0666.
    ScratchDir dir;
    const mode_t mask = ::umask(027);
    App_File = "report\r\n";
    ASSERT_TRUE(Save_App_File("NEW.APP").saved);
    ::umask(mask);
    EXPECT_EQ(mode_of("NEW.APP"), 0640u);
}

TEST(SaveSafety, AFileThatMayNotBeWrittenIsRefusedAndKept) {
    // Root could write it, but a file without any write bit was made read-only on purpose.
    for (mode_t mode : {0444, 0400, 0000}) {
        ScratchDir dir;
        write_bytes("ABC.APP", "the old report");
        ::chmod("ABC.APP", mode);
        App_File = "new report\r\n";
        const SaveResult r = Save_App_File("ABC.APP");
        EXPECT_FALSE(r.saved) << std::oct << mode;
        EXPECT_EQ(r.cause, pc::SaveCause::ReadOnlyFile);
        EXPECT_EQ(Save_Failure_Reason(r, "ABC.APP"), "ABC.APP is read-only");
        EXPECT_EQ(file_bytes("ABC.APP"), "the old report");
        EXPECT_EQ(mode_of("ABC.APP"), mode);
        EXPECT_EQ(names_in(dir.path()), kJustTheFile) << "no temporary file";
    }
}

// The rest needs root: another user's files, and the immutable and append-only marks.
bool is_root() { return ::geteuid() == 0; }

TEST(SaveSafety, AsRootTheOwnerAndGroupOfAReplacedFileAreKept) {
    if (!is_root()) GTEST_SKIP() << "needs root to give a file to another user";
    ScratchDir dir;
    write_bytes("ABC.APP", "old");
    ASSERT_EQ(::chown("ABC.APP", 65534, 65534), 0);
    ::chmod("ABC.APP", 0640);
    App_File = "new\r\n";
    ASSERT_TRUE(Save_App_File("ABC.APP").saved);
    struct stat st {};
    ASSERT_EQ(::stat("ABC.APP", &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

#if defined(__linux__) && defined(FS_IOC_SETFLAGS)
// Sets or clears an inode mark (chattr +i / +a); false where the file system has none.
bool set_mark(const std::filesystem::path& p, int flag, bool on) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | flag : flags & ~flag;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

TEST(SaveSafety, ImmutableAndAppendOnlyMarksAreNamedAndLeaveNothingBehind) {
    if (!is_root()) GTEST_SKIP() << "needs root to set immutable and append-only marks";
    struct Case {
        const char* what;
        bool on_directory;
        int flag;
        pc::SaveCause cause;
        const char* reason;
    };
    const Case cases[] = {
        {"immutable file", false, FS_IMMUTABLE_FL, pc::SaveCause::ImmutableFile, "ABC.APP is marked immutable"},
        {"append-only file", false, FS_APPEND_FL, pc::SaveCause::AppendOnlyFile, "ABC.APP is marked append-only"},
        {"immutable directory", true, FS_IMMUTABLE_FL, pc::SaveCause::ImmutableDirectory,
         "the directory is marked immutable"},
        {"append-only directory", true, FS_APPEND_FL, pc::SaveCause::AppendOnlyDirectory,
         "the directory is marked append-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        write_bytes("ABC.APP", "the old report");
        const std::filesystem::path marked = c.on_directory ? dir.path() : dir.path() / "ABC.APP";
        if (!set_mark(marked, c.flag, true)) GTEST_SKIP() << "the file system here has no " << c.what;
        App_File = "new report\r\n";
        const SaveResult r = Save_App_File("ABC.APP");
        const std::set<std::string> names = names_in(dir.path());
        set_mark(marked, c.flag, false);
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.cause, c.cause);
        EXPECT_FALSE(r.temporary_left);
        EXPECT_EQ(Save_Failure_Reason(r, "ABC.APP"), c.reason);
        EXPECT_EQ(names, kJustTheFile) << "no temporary file";
        EXPECT_EQ(file_bytes("ABC.APP"), "the old report");
    }
}
#endif

// In a shared directory (mode 1777, like /tmp) a user may not replace another user's file,
// even one everybody may write.
TEST(SaveSafety, AnotherUsersFileInASharedDirectoryIsNamedAsSuch) {
    if (!is_root()) GTEST_SKIP() << "needs root to act as two users";
    ScratchDir dir;
    ::chmod(dir.path().c_str(), 01777);
    write_bytes("ABC.APP", "theirs");
    ASSERT_EQ(::chown("ABC.APP", 65533, 65533), 0);
    ::chmod("ABC.APP", 0666);
    const pid_t pid = fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(10);
        App_File = "mine\r\n";
        const SaveResult r = Save_App_File("ABC.APP");
        if (r.saved) _exit(11);
        if (Save_Failure_Reason(r, "ABC.APP") != "ABC.APP belongs to another user") _exit(12);
        _exit(names_in(".") == kJustTheFile ? 0 : 13);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_EQ(file_bytes("ABC.APP"), "theirs");
}

TEST(SaveSafety, ReasonsNameTheRealCause) {
    struct Case {
        SaveResult result;
        const char* reason;
    };
    const Case cases[] = {
        {{false, EACCES, pc::SaveCause::ReadOnlyFile, false}, "ABC.APP is read-only"},
        {{false, EPERM, pc::SaveCause::OtherUsersFile, false}, "ABC.APP belongs to another user"},
        {{false, EACCES, pc::SaveCause::System, false}, "the directory is not writable"},
        {{false, ENOSPC, pc::SaveCause::System, false}, "the disk is full"},
        // Where no better words exist, the system's own.
        {{false, EPERM, pc::SaveCause::System, false}, "Operation not permitted"},
        {{false, EIO, pc::SaveCause::System, true},
         "Input/output error; the temporary file .apply-XXXXXX is left"},
    };
    std::string name = pc::unfinished_save_name();
    for (const Case& c : cases) {
        std::string expected = c.reason;
        const std::size_t at = expected.find(".apply-XXXXXX");
        if (at != std::string::npos) expected.replace(at, 13, name);
        EXPECT_EQ(Save_Failure_Reason(c.result, "ABC.APP"), expected);
    }
}

// ---- Signals during the save --------------------------------------------------------------

host::TerminalHost::Options options_for(const PtyPair& pty) {
    host::TerminalHost::Options o;
    o.query_timeout = 0;  // nobody answers the start-up questions here
    o.in_fd = pty.slave;
    o.out_fd = pty.slave;
    o.handle_signals = true;
    return o;
}

// The job: the program's signal handlers in place, saving the two reports in turn forever.
[[noreturn]] void save_forever(const PtyPair& pty, const std::string& a, const std::string& b) {
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    host::TerminalHost terminal(options_for(pty));
    pc::power_on();
    pc::attach_host(&terminal);
    std::string error;
    if (!terminal.start(error)) _exit(3);
    JobShell::ready();
    for (int k = 0;; ++k) pc::save_file("T.APP", k % 2 == 0 ? b : a);
}

TEST(SaveSafety, ASignalAtAnyPointOfTheSaveLeavesNoTemporaryAndTheFileWhole) {
    ScratchDir dir;
    const std::string a(200000, 'a');
    const std::string b = std::string(150000, 'b') + "\r\n";
    std::mt19937 random(12);
    // (SIGXFSZ is not among them: the save ignores it, so that a file size limit is an error.)
    const int signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, SIGTRAP};
    for (int run = 0; run < 120; ++run) {
        write_bytes("T.APP", a);
        PtyPair pty;
        JobShell shell(pty, [&] { save_forever(pty, a, b); });
        ASSERT_TRUE(shell.started());
        usleep(static_cast<useconds_t>(random() % 3000));
        const int sig = signals[random() % 8];
        kill(shell.job(), sig);
        int status = 0;
        std::string seen;
        ASSERT_TRUE(shell.wait_end(status, 5000, seen)) << "run " << run;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "run " << run << " status " << status;
        const std::set<std::string> names = names_in(dir.path());
        ASSERT_EQ(names, std::set<std::string>{"T.APP"}) << "run " << run << ", " << strsignal(sig);
        const std::string now = file_bytes("T.APP");
        ASSERT_TRUE(now == a || now == b) << "run " << run << ": " << now.size() << " bytes";
    }
}

}  // namespace
