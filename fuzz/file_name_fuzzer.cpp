// The application file's name from any handle: always a plain name in the current
// directory, built by the first-space rule, and a save under it leaves exactly that file.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/application_file.h"
#include "fuzz_input.h"
#include "fuzz_scratch.h"

namespace {

bool Is_Separator(char c) { return c == '/' || c == '\\' || c == ':'; }

void Check_Name(const std::string& handle, const std::string& name) {
    const std::string suffix = ".APP";
    FUZZ_CHECK(name.size() >= suffix.size());
    FUZZ_CHECK(name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
    const std::string base = name.substr(0, name.size() - suffix.size());
    FUZZ_CHECK(base == App_Name);
    for (char c : base) FUZZ_CHECK(!Is_Separator(c));

    // The first space becomes "_" and at most 8 characters follow it; every other
    // character stands where it stood, a separator turned into "_".
    const std::size_t space = handle.find(' ');
    const std::size_t length =
        space == std::string::npos ? handle.size()
                                   : space + 1 + std::min<std::size_t>(8, handle.size() - space - 1);
    FUZZ_CHECK(base.size() == length);
    for (std::size_t i = 0; i < base.size(); ++i) {
        if (i == space) {
            FUZZ_CHECK(base[i] == '_');
        } else if (Is_Separator(handle[i])) {
            FUZZ_CHECK(base[i] == '_');
        } else {
            FUZZ_CHECK(base[i] == handle[i]);
        }
    }
}

// What the file system is handed: the name up to a NUL byte.
std::string As_File_System_Sees(const std::string& name) { return name.substr(0, name.find('\0')); }

void Check_Save(const std::string& name) {
    App_File = "report\r\n<EOI>\r\n";
    const SaveResult result = Save_App_File(name);
    const std::set<std::string> names = Names_Here();
    const std::string on_disk = As_File_System_Sees(name);
    if (result.saved) {
        // Saved means saved under the name asked for, here, and nothing else left over.
        FUZZ_CHECK(on_disk == name);
        FUZZ_CHECK(names == std::set<std::string>{name});
        FUZZ_CHECK(std::filesystem::file_size(name) == App_File.size());
        FUZZ_CHECK(::unlink(name.c_str()) == 0);
    } else {
        FUZZ_CHECK(names.empty());
    }
}

FuzzScratch Scratch;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Scratch.make();
    std::atexit([] { std::filesystem::remove_all(Scratch.dir); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const bool save = in.byte() & 1;
    std::string handle;
    while (!in.empty()) handle += static_cast<char>(in.byte());

    const std::string name = Make_App_Name(handle);
    Check_Name(handle, name);
    if (save) {
        Scratch.enter();
        Check_Save(name);
        Scratch.leave();
    }
    return 0;
}
