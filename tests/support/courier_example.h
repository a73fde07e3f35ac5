// The courier report for the answers ABC DEF, Ann, -, evenings, Atlantis, yes, none and
// nothing else, byte for byte: the banner, then CP437 lines ending CR LF.
#pragma once

#include <string>

#include "app/banner.h"

inline std::string Courier_Example_Bytes() {
    const auto& logo = Logo_Lines();
    std::string bytes;
    for (int k : {0, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11, 12}) bytes += logo[k] + "\r\n";
    const char* const lines[] = {
        "",
        "CoURi\xEER iNFoFORM",
        "\xFA\xC4\xC4-\xC4\xC4\xFA\xC4\xC4--\xC4\xC4-\xC4\xC4\xFA",
        "",
        "HANDL\xEE.........ABC DEF",
        "REAL NAME......Ann",
        "VoiCE #........",
        "BeST TiME......evenings",
        "CoUNTRy........Atlantis",
        "LD CALLS.......yes",
        "",
        "oTH\xEER GRoUPS M\xEEMB\xEER:",
        "\xFA\xC4\xC4-\xC4\xC4\xFA\xC4\xC4--\xC4\xC4\xC4-\xC4\xC4\xFA\xC4\xFA",
        "GRouP #1.......none",
        "GRouP #2.......",
        "GRouP #3.......",
        "",
        "oTH\xEER BoARDS oN:",
        "\xFA\xC4\xC4-\xC4\xC4\xFA\xC4\xC4--\xC4\xC4--\xFA",
        "BoaRD #1.......",
        "BoaRD #2.......",
        "BoaRD #3.......",
        "",
        "<EOI>",
    };
    for (const char* line : lines) bytes += std::string(line) + "\r\n";
    return bytes;
}
