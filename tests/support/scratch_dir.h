// A fresh temporary directory as the current directory for the length of one test, and a
// few helpers to look at the files written there.
#pragma once

#ifndef _WIN32
#include <dirent.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

// The current directory belongs to the whole process, so these objects must be destroyed in the
// reverse order of their creation, and threads using relative paths are affected too.
class ScratchDir {
public:
    ScratchDir() {
        previous_ = std::filesystem::current_path();
#ifdef _WIN32
        for (unsigned n = 0;; ++n) {
            if (n == 1000) std::abort();
            path_ = std::filesystem::temp_directory_path() /
                    ("apply-test-" + std::to_string(std::rand()) + "-" + std::to_string(n));
            // create_directory returns false for a directory that already exists, and the loop
            // then tries another name.
            if (std::filesystem::create_directory(path_)) break;
        }
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "apply-test-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so it needs a modifiable string.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
#endif
        std::filesystem::current_path(path_);
    }
    ~ScratchDir() {
        // The error_code overloads keep the destructor from throwing. Leaving the directory comes
        // first, as Windows does not remove a current directory.
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// The names in a directory, dot files included ("." and ".." left out).
inline std::set<std::string> names_in(const std::filesystem::path& dir) {
    std::set<std::string> names;
#ifdef _WIN32
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
        names.insert(entry.path().filename().string());
#else
    // A directory that cannot be opened gives an empty set.
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        ::closedir(d);
    }
#endif
    return names;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string file_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
    // Replaces earlier contents; the temporary stream is flushed and closed at the end of this
    // statement.
    std::ofstream(file, std::ios::binary) << bytes;
}
