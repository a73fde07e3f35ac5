// The name a report gets as a plain file of the current directory on Windows, and that the
// name is left alone on POSIX systems.
#include <gtest/gtest.h>

#include <string>

#include "pc/file_names.h"

TEST(WindowsFileName, ForbiddenCharactersAndDeviceNamesNeverReachTheFileSystem) {
    const struct {
        std::string name, plain;
    } cases[] = {
        {"ABC_DEF.APP", "ABC_DEF.APP"},
        {".APP", ".APP"},
        {"A_B C.APP", "A_B C.APP"},
        {"a<b>c.APP", "a_b_c.APP"},
        {"q\"u|o?t*e.APP", "q_u_o_t_e.APP"},
        {"x:y\\z/w.APP", "x_y_z_w.APP"},
        {std::string("tab\there\x01.APP"), "tab_here_.APP"},
        {"CON.APP", "_CON.APP"},
        {"con.APP", "_con.APP"},
        {"Prn.APP", "_Prn.APP"},
        {"AUX.APP", "_AUX.APP"},
        {"NUL.APP", "_NUL.APP"},
        {"NUL.tar.APP", "_NUL.tar.APP"},
        {"COM1.APP", "_COM1.APP"},
        {"com9.APP", "_com9.APP"},
        {"LPT1.APP", "_LPT1.APP"},
        {"lpt9.APP", "_lpt9.APP"},
        {"COM0.APP", "_COM0.APP"},
        {std::string("COM\xFD.APP"), std::string("_COM\xFD.APP")},
        {"CONIN$.APP", "_CONIN$.APP"},
        {"CON .APP", "_CON .APP"},
        {"CON_.APP", "CON_.APP"},
        {"CONSOLE.APP", "CONSOLE.APP"},
        {"COM10.APP", "COM10.APP"},
        {"COMA.APP", "COMA.APP"},
        {"XCON.APP", "XCON.APP"},
        {"C?N.APP", "C_N.APP"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pc::windows_plain_name(c.name), c.plain) << c.name;
        EXPECT_EQ(pc::windows_plain_name(c.plain), c.plain) << "applied twice: " << c.name;
    }
}

TEST(LocalFileName, IsTheWindowsNameOnlyOnWindows) {
#ifdef _WIN32
    EXPECT_EQ(pc::local_file_name("CON.APP"), "_CON.APP");
    EXPECT_EQ(pc::local_file_name("a?b.APP"), "a_b.APP");
#else
    // A POSIX file system takes these as plain names; the report's name stays as built.
    EXPECT_EQ(pc::local_file_name("CON.APP"), "CON.APP");
    EXPECT_EQ(pc::local_file_name("a?b<c>*.APP"), "a?b<c>*.APP");
#endif
}
