// Ways to make the current directory refuse a save that hold for root as well: permission
// bits do not stop root, so for root the directory is bind-mounted read-only over itself in
// a private mount namespace; a file size limit stands in for a full disk.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

// Makes `dir` (the current directory) read-only until undo() or the end of the object.
class ReadOnlyDir {
public:
    explicit ReadOnlyDir(std::filesystem::path dir) : dir_(std::move(dir)) {
        if (::geteuid() != 0) {
            state_ = ::chmod(dir_.c_str(), 0555) == 0 ? State::Chmod : State::Off;
        } else if (::unshare(CLONE_NEWNS) == 0 &&
                   ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount(dir_.c_str(), dir_.c_str(), nullptr, MS_BIND, nullptr) == 0) {
            state_ = State::Mounted;
            if (::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                undo();
        }
        reenter();
    }
    ~ReadOnlyDir() { undo(); }
    ReadOnlyDir(const ReadOnlyDir&) = delete;
    ReadOnlyDir& operator=(const ReadOnlyDir&) = delete;

    // True when a file really cannot be created in the directory now.
    bool effective() const {
        const std::string probe = (dir_ / "probe").string();
        if (std::FILE* f = std::fopen(probe.c_str(), "w")) {
            std::fclose(f);
            std::remove(probe.c_str());
            return false;
        }
        return true;
    }

    void undo() {
        if (state_ == State::Chmod) ::chmod(dir_.c_str(), 0755);
        if (state_ == State::Mounted) ::umount2(dir_.c_str(), MNT_DETACH);
        state_ = State::Off;
        reenter();
    }

private:
    enum class State { Off, Chmod, Mounted };
    // The current directory must name the directory as it is now mounted.
    void reenter() const {
        if (::chdir(dir_.c_str()) != 0) std::perror("chdir");
    }

    std::filesystem::path dir_;
    State state_ = State::Off;
};

// A soft limit on the size of files this process writes, until lift() or the end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return active_; }
    void lift() {
        if (active_) ::setrlimit(RLIMIT_FSIZE, &saved_);
        active_ = false;
    }

private:
    rlimit saved_{};
    bool active_ = false;
};
