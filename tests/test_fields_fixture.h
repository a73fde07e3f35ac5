// A powered-on PC with the console and the field engine started as the program starts
// them, and helpers for the engine's tests.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "console/key_reader.h"
#include "console/regions.h"
#include "console/video.h"
#include "fields/field_table.h"
#include "pc/machine.h"
#include "pc/text_console.h"
#include "support/pc_fixture.h"

struct FieldFixture : PcFixture {
    FieldFixture() { Start_Units(); }

    // Powers the PC on again with another set-up and starts the units on it.
    void Power_On(const pc::Setup& setup) {
        pc::power_on(setup);
        Start_Units();
    }

    static void Start_Units() {
        pc::console_start();
        Detect_Adapter();
        Init_Key_Reader();
        Init_Screen_Regions();
        Init_Field_Engine();
    }

    // Runs `body` and gives the exit code it ended the program with, or none when it
    // returned normally.
    static std::optional<int> Exit_Code_Of(const std::function<void()>& body) {
        try {
            body();
        } catch (const pc::ProgramEnd& end) {
            return end.exit_code;
        }
        return std::nullopt;
    }

    // Characters of columns from..to of a row.
    static std::string Row(int row, int from = 1, int to = 80) { return pc::row_text(row, from, to); }
    // Attributes of columns from..to of a row, one byte each.
    static std::string Attrs(int row, int from = 1, int to = 80) {
        std::string attrs;
        for (int col = from; col <= to; ++col) attrs += static_cast<char>(pc::cell_attr(col, row));
        return attrs;
    }
};
