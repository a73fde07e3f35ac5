// Deployment data: the group's boards named on the closing screen, and the logon that
// applicants use there to upload their application file.
//
// A group sets its own values here and rebuilds (make). Texts are UTF-8 and may use any
// character of code page 437. The build refuses values that do not fit the closing screen.
#pragma once

#include <string_view>

#include "pc/cp437.h"

struct Board {
    std::string_view name;   // up to 16 characters, shown right-aligned to column 16
    std::string_view phone;  // international form: "+" and up to 16 more characters
    std::string_view sysop;  // the board operator's handle, up to 38 characters
};

inline constexpr Board kBoards[2] = {
    {"Neon Graveyard", "+1 (212) 555-0147", "Razorwire"},
    {"Phantom Circuit", "+1 (415) 555-0186", "Static Ghost"},
};

// Six capital letters each.
inline constexpr std::string_view kLogonUser = "JOINER";
inline constexpr std::string_view kLogonPassword = "SESAME";

// ---- Checks on the values above -----------------------------------------------------------

constexpr bool Fits(std::string_view text, std::size_t most) {
    return pc::cp437::representable(text) && pc::cp437::length(text) <= most;
}

constexpr bool Six_Capitals(std::string_view text) {
    if (text.size() != 6) return false;
    for (char c : text) {
        if (c < 'A' || c > 'Z') return false;
    }
    return true;
}

constexpr bool Board_Fits(const Board& b) {
    return !b.name.empty() && Fits(b.name, 16) && !b.phone.empty() && b.phone[0] == '+' &&
           Fits(b.phone, 17) && Fits(b.sysop, 38);
}

static_assert(Board_Fits(kBoards[0]) && Board_Fits(kBoards[1]),
              "a board name, telephone number or handle does not fit the closing screen");
static_assert(Six_Capitals(kLogonUser) && Six_Capitals(kLogonPassword),
              "the logon user name and password must be six capital letters each");
