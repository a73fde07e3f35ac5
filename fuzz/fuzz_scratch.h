// A private scratch directory for targets that save files, in memory where the system has
// one (a save is synced to the disk), removed when the fuzzer ends. The fuzzer's own files
// stay in the directory it was started in.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

struct FuzzScratch {
    std::string dir;   // where the saves go
    std::string home;  // where the fuzzer was started

    void make() {
        const std::string base = std::filesystem::exists("/dev/shm")
                                     ? "/dev/shm"
                                     : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/apply-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
        home = std::filesystem::current_path().string();
    }
    void enter() const {
        if (::chdir(dir.c_str()) != 0) std::abort();
    }
    void leave() const {
        if (::chdir(home.c_str()) != 0) std::abort();
    }
};

// The names in the current directory, "." and ".." left out.
inline std::set<std::string> Names_Here() {
    std::set<std::string> names;
    if (DIR* d = ::opendir(".")) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        ::closedir(d);
    }
    return names;
}
