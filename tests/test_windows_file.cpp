// The whole-or-nothing save with the Windows calls: the report lands complete as a plain file
// of the current directory, or not at all, with the reason the applicant is shown.
#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/application_file.h"
#include "support/scratch_dir.h"

namespace {

// Holds a file open the way an editor that locks it would: no sharing at all.
class HeldOpen {
public:
    // Share mode 0 makes every other open of the file fail while this handle lives. OPEN_EXISTING
    // means the file must be written first; a failed open throws nothing and shows only through
    // held().
    explicit HeldOpen(const std::filesystem::path& file)
        : handle_(CreateFileW(file.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldOpen() { release(); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Called by a test and again by the destructor, so the handle is reset to make the second call
    // do nothing.
    void release() {
        if (held()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

}  // namespace

TEST(WindowsSave, WritesTheReportWholeAndReplacesAnOldOne) {
    ScratchDir dir;
    // 70000 characters plus 9 for the ending make 70009 bytes, more than a 16-bit length can
    // count. The ending also shows a text-mode write, which would turn \r\n into \r\r\n.
    App_File = std::string(70000, 'r') + "\r\n<EOI>\r\n";
    ASSERT_TRUE(Save_App_File("ABC_DEF.APP").saved);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"ABC_DEF.APP"}) << "no temporary file left";
    EXPECT_EQ(file_bytes(dir.path() / "ABC_DEF.APP"), App_File);

    // Five bytes over 70009: a tail left from the old report would fail the comparison.
    App_File = "new\r\n";
    ASSERT_TRUE(Save_App_File("ABC_DEF.APP").saved);
    EXPECT_EQ(file_bytes(dir.path() / "ABC_DEF.APP"), "new\r\n") << "replaced, not appended to";
    EXPECT_EQ(names_in(dir.path()).size(), 1u);
}

TEST(WindowsSave, HandlesThatWindowsWouldReadAsADeviceOrAPathSaveAsPlainFiles) {
    // Device names get a leading underscore, whatever their case and even with an extension, as in
    // aux.x. Each character Windows forbids becomes one underscore: in C:\X/Y the colon and
    // backslash give two, the slash one.
    const struct {
        const char* handle;
        const char* file;
    } cases[] = {
        {"CON", "_CON.APP"},
        {"nul", "_nul.APP"},
        {"Lpt1", "_Lpt1.APP"},
        {"aux.x", "_aux.x.APP"},
        {"a<b>\"c|?*d", "a_b__c___d.APP"},
        {"C:\\X/Y", "C__X_Y.APP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handle);
        // A new directory per case, so the listing holds this case's file alone.
        ScratchDir dir;
        App_File = std::string("report of ") + c.handle + "\r\n";
        const std::string name = Make_App_Name(c.handle);
        EXPECT_EQ(name, c.file) << "the name shown is the name saved";
        ASSERT_TRUE(Save_App_File(name).saved);
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{c.file});
        EXPECT_EQ(file_bytes(dir.path() / c.file), App_File);
    }
}

TEST(WindowsSave, ADirectoryOfThatNameIsNotReplacedAndSaysSo) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "A.APP");
    // The temporary stream closes at the end of the statement, before the save. The file inside
    // would show if the directory were emptied to make room.
    std::ofstream(dir.path() / "A.APP" / "inside") << "kept";
    App_File = "x\r\n";
    const SaveResult r = Save_App_File("A.APP");
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(Save_Failure_Reason(r.error), "a directory has that name") << r.error;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "A.APP" / "inside"));
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"A.APP"}) << "no temporary file left";
}

TEST(WindowsSave, AFileAnotherProgramHoldsKeepsItsContentsUntilItIsFree) {
    ScratchDir dir;
    write_bytes(dir.path() / "A.APP", "old report\r\n");
    HeldOpen other(dir.path() / "A.APP");
    // Without the lock the save would succeed and the checks below would mean nothing.
    ASSERT_TRUE(other.held());
    App_File = "new report\r\n";
    const SaveResult r = Save_App_File("A.APP");
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(Save_Failure_Reason(r.error), "another program is using the file") << r.error;
    // Released before the contents are read, since the lock shuts out readers too.
    other.release();
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"A.APP"}) << "no temporary file left";
    EXPECT_EQ(file_bytes(dir.path() / "A.APP"), "old report\r\n");

    ASSERT_TRUE(Save_App_File("A.APP").saved) << "F10 again once the file is free";
    EXPECT_EQ(file_bytes(dir.path() / "A.APP"), "new report\r\n");
}

TEST(WindowsSave, AReadOnlyFileIsRefusedAndKept) {
    ScratchDir dir;
    write_bytes(dir.path() / "A.APP", "old report\r\n");
    const std::wstring file = (dir.path() / "A.APP").wstring();
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    App_File = "new report\r\n";
    const SaveResult r = Save_App_File("A.APP");
    EXPECT_FALSE(r.saved);
    // This overload also takes the file name, which the message quotes.
    EXPECT_EQ(Save_Failure_Reason(r, "A.APP"), "A.APP is read-only");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"A.APP"}) << "no temporary file left";
    EXPECT_EQ(file_bytes(dir.path() / "A.APP"), "old report\r\n");
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(Save_App_File("A.APP").saved) << "F10 again once it may be written";
}

TEST(WindowsSave, ANameWithANulByteIsRefused) {
    ScratchDir dir;
    App_File = "x\r\n";
    // The count 7 keeps the bytes after the NUL; without it the string would end at "A". The empty
    // listing below shows that no file with the shortened name was made.
    const SaveResult r = Save_App_File(std::string("A\0B.APP", 7));
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.error, EINVAL);
    EXPECT_TRUE(names_in(dir.path()).empty());
}
