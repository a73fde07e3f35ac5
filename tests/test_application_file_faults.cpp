// Saves under names that the file system would read differently from what was built.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "app/application_file.h"
#include "support/scratch_dir.h"

TEST(ApplicationFileSave, ANameWithANulByteIsRefusedAndLeavesNothing) {
    ScratchDir dir;
    App_File = "report\r\n";
    // Saved as "AB" the report would stand under a name the applicant never sees.
    const SaveResult result = Save_App_File(std::string("AB\0CD.APP", 9));
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.error, EINVAL);
    EXPECT_TRUE(names_in(dir.path()).empty());
}
