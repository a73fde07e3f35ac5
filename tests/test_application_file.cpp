// The application file: the name rule, the three reports byte for byte, and the safe write.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/application_file.h"
#include "app/banner.h"
#include "pc/cp437.h"
#include "support/courier_example.h"
#include "support/scratch_dir.h"
#include "support/unwritable_dir.h"

namespace {

const std::string kCrLf = "\r\n";

// Entry 6 of the logo is printed twice, so the thirteen entries 0 to 12 make fourteen lines.
std::string banner_bytes() {
    const auto& logo = Logo_Lines();
    std::string b;
    for (int k : {0, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11, 12}) b += logo[k] + kCrLf;
    return b;
}

std::string lines(const std::vector<std::string>& text) {
    std::string b;
    for (const auto& t : text) b += t + kCrLf;
    return b;
}

// Answers "a1", "a2", ... so that every label shows which answer follows it.
std::vector<std::string> numbered_answers(int n) {
    std::vector<std::string> a;
    for (int i = 1; i <= n; ++i) a.push_back("a" + std::to_string(i));
    return a;
}

}  // namespace

// The cases fix three rules. Only the first blank becomes an underscore ("A B C" gives "A_B C"),
// at most eight characters after that blank are kept ("DEFGHIJKLM" shrinks to "DEFGHIJK"), and the
// part before it is not shortened.
TEST(ApplicationFileName, FollowsTheHandle) {
    struct Case {
        std::string handle, file, base;
    };
    const Case cases[] = {
        {"ABC", "ABC.APP", "ABC"},
        {"ABC DEF", "ABC_DEF.APP", "ABC_DEF"},
        {"ABC DEFGHIJKLM", "ABC_DEFGHIJK.APP", "ABC_DEFGHIJK"},
        {"A B C", "A_B C.APP", "A_B C"},
        {" ABC", "_ABC.APP", "_ABC"},
        {"ABC ", "ABC_.APP", "ABC_"},
        {"", ".APP", ""},
        {"LONGHANDLEBEFORE THESPACE", "LONGHANDLEBEFORE_THESPACE.APP", "LONGHANDLEBEFORE_THESPACE"},
        // Separators of drives and directories never make the name a path.
        {"a/b", "a_b.APP", "a_b"},
        {"C:\\X", "C__X.APP", "C__X"},
        {"../up", ".._up.APP", ".._up"},
        {"x y/z:w\\v", "x_y_z_w_v.APP", "x_y_z_w_v"},
        {"ab 12345678/9", "ab_12345678.APP", "ab_12345678"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Make_App_Name(c.handle), c.file) << '"' << c.handle << '"';
        // Make_App_Name has a second result: it leaves the name without ".APP" in App_Name.
        EXPECT_EQ(App_Name, c.base) << '"' << c.handle << '"';
    }
}

// The worked example: the courier form with six answers, byte for byte.
TEST(ApplicationFileReport, CourierWorkedExample) {
    const std::vector<std::string> answers = {"ABC DEF", "Ann", "", "evenings", "Atlantis", "yes",
                                              "none", "", "", "", "", ""};
    EXPECT_EQ(Make_App_Name(answers[0]), "ABC_DEF.APP");
    Write_Report(ReportKind::Courier, answers);
    EXPECT_EQ(App_File, Courier_Example_Bytes());
}

TEST(ApplicationFileReport, DistroLabelsAndAnswersInOrder) {
    std::vector<std::string> answers = numbered_answers(15);
    // Blanks at both ends would vanish if the report trimmed its answers.
    answers[3] = "  blanks kept  ";
    Write_Report(ReportKind::Distro, answers);
    // A hex escape takes in every hex digit that follows it. When editing a label, split the
    // literal if a digit or a letter from A to F comes right after an escape.
    const std::string expected = banner_bytes() + lines({
        "",
        "DiSTRO iNFoFORM",
        "\xFA\xC4\xC4-\xC4\xC4\xFA\xC4\xC4--\xC4\xC4-\xC4\xC4\xFA",
        "",
        "HANDL\xEE.........a1",
        "REAL NAME......a2",
        "VoiCE #........a3",
        "CoUNTRY........  blanks kept  ",
        "MoD\xEEM..........a5",
        "BBS NAM\xEE.......a6",
        "",
        "NoD\xEE NUMB\xEERS:",
        "\xFA\xC4\xC4-\xC4\xC4\xFA\xC4\xC4\xFA\xC4\xFA",
        "NoD\xEE #1........a7",
        "NoD\xEE #2........a8",
        "NoD\xEE #3........a9",
        "NoD\xEE #4........a10",
        "",
        "M\xEEGA BYT\xEES.....a11",
        "BBS SoFTWAR\xEE...a12",
        "",
        "oTH\xEER GRoUPS M\xEEMB\xEER:",
        "\xFA\xC4\xC4-\xC4\xC4\xFA\xC4\xC4--\xC4\xC4\xC4-\xC4\xC4\xFA\xC4\xFA",
        "GRouP #1.......a13",
        "GRouP #2.......a14",
        "GRouP #3.......a15",
        "",
        "<EOI>",
    });
    EXPECT_EQ(App_File, expected);
}

TEST(ApplicationFileReport, UtilLabelsAndAnswersInOrder) {
    // The fourth answer belongs to the best time here, so the country moves to the fifth, unlike
    // in the distro form.
    Write_Report(ReportKind::Util, numbered_answers(14));
    const std::string expected = banner_bytes() + lines({
        "",
        "UTiL iNFoFORM",
        "\xFA\xC4\xC4-\xC4---\xC4\xC4-\xC4\xC4\xFA",
        "",
        "HANDL\xEE.........a1",
        "REAL NAME......a2",
        "VoiCE #........a3",
        "BeST TiME......a4",
        "CoUNTRy........a5",
        "LD CALLS.......a6",
        "PRG LANGUAG\xEE...a7",
        "",
        "oTH\xEER GRoUPS M\xEEMB\xEER:",
        "\xFA\xC4\xC4-\xC4\xC4\xFA\xC4\xC4--\xC4\xC4\xC4-\xC4\xC4\xFA\xC4\xFA",
        "GRouP #1.......a8",
        "GRouP #2.......a9",
        "GRouP #3.......a10",
        "",
        "WHAT CaN YoU Do FoR US",
        "\xFA\xC4\xC4---\xC4\xC4\xC4\xC4-\xC4\xC4\xFA\xC4\xC4--\xC4\xC4--\xFA",
        "1..............a11",
        "2..............a12",
        "3..............a13",
        "4..............a14",
        "",
        "<EOI>",
    });
    EXPECT_EQ(App_File, expected);
}

TEST(ApplicationFileReport, ABuildStartsAfresh) {
    // Leaves a long report of another kind in App_File, so a build that appended to it would still
    // contain "UTiL".
    Write_Report(ReportKind::Util, numbered_answers(14));
    Write_Report(ReportKind::Courier, std::vector<std::string>(12));
    EXPECT_EQ(App_File.find("UTiL"), std::string::npos);
    // Seven bytes are the five of "<EOI>" and its CR LF, so no text may follow the end mark.
    EXPECT_EQ(App_File.substr(App_File.size() - 7), "<EOI>\r\n");
}

// ---- The safe write -------------------------------------------------------------------------

TEST(ApplicationFileSave, WritesTheReportAndNothingElse) {
    // The save takes a bare name and writes to the current directory, which this directory has to
    // be for the checks below to find the file.
    ScratchDir dir;
    App_File = "line one\r\nline two\r\n";
    const SaveResult r = Save_App_File("ABC_DEF.APP");
    ASSERT_TRUE(r.saved) << r.error;
    // Comparing the whole listing also catches a temporary file left behind under another name.
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"ABC_DEF.APP"});
    EXPECT_EQ(file_bytes(dir.path() / "ABC_DEF.APP"), App_File);
    // A file with mode 0600, which mkstemp gives, lacks the others_read bit and would fail here.
    const auto perms = std::filesystem::status(dir.path() / "ABC_DEF.APP").permissions();
    EXPECT_NE(perms & std::filesystem::perms::others_read, std::filesystem::perms::none)
        << "created like a plain file, not private like a temporary one";
}

TEST(ApplicationFileSave, ReplacesAnExistingFileWhole) {
    ScratchDir dir;
    // The old file is far longer than the new five bytes, so writing over it without truncation
    // would leave a tail of 'o'.
    write_bytes(dir.path() / "X.APP", std::string(5000, 'o'));
    App_File = "new\r\n";
    ASSERT_TRUE(Save_App_File("X.APP").saved);
    EXPECT_EQ(file_bytes(dir.path() / "X.APP"), "new\r\n");
    EXPECT_EQ(names_in(dir.path()).size(), 1u);
}

TEST(ApplicationFileSave, ANameWithoutBaseIsAPlainFileToo) {
    ScratchDir dir;
    App_File = "x\r\n";
    ASSERT_TRUE(Save_App_File(Make_App_Name("")).saved);
    EXPECT_EQ(file_bytes(dir.path() / ".APP"), "x\r\n");
}

TEST(ApplicationFileSave, ARemovedCurrentDirectoryFailsAndSaysSo) {
    ScratchDir dir;
    // Linux lets a process remove its own current directory while it is empty. The process stays
    // in a directory without a name, where creating a file fails with ENOENT.
    ASSERT_EQ(::rmdir(dir.path().c_str()), 0);
    App_File = "x\r\n";
    const SaveResult r = Save_App_File("A.APP");
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.error, ENOENT);
    EXPECT_EQ(Save_Failure_Reason(r.error), "the current directory no longer exists");
}

TEST(ApplicationFileSave, AReadOnlyDirectoryKeepsWhatWasThere) {
    ScratchDir dir;
    write_bytes(dir.path() / "A.APP", "old report\r\n");
    // The old report has to be in place before this line. The constructor also enters the
    // directory again, so that a relative name goes through the read-only mount.
    ReadOnlyDir read_only(dir.path());
    // Neither chmod nor a private mount is certain to work, for instance for root in a container
    // that may not mount, so a trial file decides.
    if (!read_only.effective()) GTEST_SKIP() << "no way to make a directory read-only here";
    App_File = "new report\r\n";
    const SaveResult r = Save_App_File("A.APP");
    EXPECT_FALSE(r.saved);
    // The text is compared instead of the number because the two ways differ: missing permission
    // bits give EACCES, a read-only mount gives EROFS.
    EXPECT_EQ(Save_Failure_Reason(r.error), "the directory is not writable") << r.error;
    read_only.undo();
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"A.APP"});
    EXPECT_EQ(file_bytes(dir.path() / "A.APP"), "old report\r\n");
}

TEST(ApplicationFileSave, RunningOutOfRoomLeavesNoPartialFile) {
    ScratchDir dir;
    write_bytes(dir.path() / "A.APP", "old report\r\n");
    App_File = std::string(4096, 'r');
    // Of the 4096 bytes only the first 100 fit, so the write fails partway. EFBIG comes back only
    // where SIGXFSZ is not left at its default action, which ends the process.
    FileSizeLimit limit(100);
    ASSERT_TRUE(limit.active());
    const SaveResult r = Save_App_File("A.APP");
    // Lifted before the first check, because the limit holds for the whole process and would also
    // cut short a test log written to a file.
    limit.lift();
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.error, EFBIG);
    EXPECT_EQ(Save_Failure_Reason(r.error), "the file size limit was reached");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"A.APP"});
    EXPECT_EQ(file_bytes(dir.path() / "A.APP"), "old report\r\n");
}

TEST(ApplicationFileSave, ADirectoryOfThatNameIsNotReplaced) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "A.APP");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the save. Its content keeps the directory from being empty.
    std::ofstream(dir.path() / "A.APP" / "inside") << "kept";
    App_File = "x\r\n";
    const SaveResult r = Save_App_File("A.APP");
    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "A.APP"));
    // The failed save must also clear away whatever it wrote under another name.
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"A.APP"});
}

TEST(ApplicationFileSave, ReasonsAreShortAndPlain) {
    EXPECT_EQ(Save_Failure_Reason(ENOSPC), "the disk is full");
    EXPECT_EQ(Save_Failure_Reason(EDQUOT), "the disk is full");
    EXPECT_EQ(Save_Failure_Reason(EACCES), "the directory is not writable");
    // EIO has no wording of its own and falls back on the system's error text, here as glibc words
    // it in English.
    EXPECT_EQ(Save_Failure_Reason(EIO), "Input/output error");
}

