// A powered-on PC with the console and the field engine started as the program starts
// them, and helpers for the engine's tests.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "console/key_reader.h"
#include "console/regions.h"
#include "console/video.h"
#include "fields/field_table.h"
#include "pc/keyboard_layout.h"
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

// A small form of five fields, one of each picture character, with literals between input
// positions, help messages (centred, clipped at column 80, none) and a field that runs past
// column 80:
//   1  col 10 row 5  [!!!!!]        help centred on row 24
//   2  col 10 row 6  ##-##          help at column 5 of row 24
//   3  col 10 row 7  (***)          no help; links up 1, down 5, left 2, right 4
//   4  col 10 row 8  @@@@@@@@       help from column 70 of row 23 (clipped to the row)
//   5  col 75 row 9  <**********>   help at column 40 of row 24; picture clipped at column 80
// The fields link in a ring: right to the next, left to the one before; up and down as left
// and right except on field 3.
struct FormFixture : FieldFixture {
    std::string answers[6] = {"", "", "", "", "old", ""};

    static constexpr const char* Help1 = "Your handle, in capitals";
    static constexpr const char* Help2 = "Numbers";
    static constexpr const char* Help4 = "Anything at all, up to eight";
    static constexpr const char* Help5 = "Five";

    FormFixture() { Build_Form(); }

    void Build_Form() {
        Create_Fields(5);
        Add_Field(1, 5, 2, 5, 2, 10, 5);
        Bind_String(1, answers[1], "[!!!!!]");
        Add_Field(2, 1, 3, 1, 3, 10, 6);
        Bind_String(2, answers[2], "##-##");
        Add_Field(3, 1, 5, 2, 4, 10, 7);
        Bind_String(3, answers[3], "(***)");
        Add_Field(4, 3, 5, 3, 5, 10, 8);
        Bind_String(4, answers[4], "@@@@@@@@");
        Add_Field(5, 4, 1, 4, 1, 75, 9);
        Bind_String(5, answers[5], "<**********>");
        Add_Message(1, 0, 24, Help1);
        Add_Message(2, 5, 24, Help2);
        Add_Message(4, 70, 23, Help4);
        Add_Message(5, 40, 24, Help5);
    }

    // Queues keys by their engine codes: characters as typed, extended keys by scan code.
    void Press(std::initializer_list<std::uint8_t> codes) {
        for (std::uint8_t code : codes) {
            if (code < 128) {
                host.key(code, pc::scan_code_of(code));
            } else {
                host.extended(static_cast<std::uint8_t>(code - 128));
            }
        }
    }
    void Type(const std::string& text) { host.type(text); }

    static FieldTable& Table() { return *Active_Table(); }
    static std::uint8_t Current_Field() { return Active_Table()->CurrentField; }
    static bool Underline_Cursor() {
        return pc::machine.cursor_start == 6 && pc::machine.cursor_end == 7;
    }
    static bool Block_Cursor() { return pc::machine.cursor_start == 0 && pc::machine.cursor_end == 7; }
};
