// Reads a fuzz input a few bytes at a time; past its end every read gives 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::size_t left() const { return size_ - pos_; }

    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // A value in 0..n-1 (n >= 1).
    unsigned pick(unsigned n) { return byte() % n; }
    // Up to `max` bytes, the count first.
    std::string text(std::size_t max) {
        std::size_t n = byte() % (max + 1);
        std::string s;
        while (n-- > 0 && !empty()) s += static_cast<char>(byte());
        return s;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A broken property: says which, and aborts so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                             \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            std::fprintf(stderr, "property broken: %s (%s:%d)\n", #condition, __FILE__,   \
                         __LINE__);                                                       \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)
