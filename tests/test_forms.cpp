// The three forms on the scripted host: fields drawn and linked as laid out, answers into the
// report, and what the applicant sees when the save fails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application_file.h"
#include "app/forms.h"
#include "pc/cp437.h"
#include "pc/keyboard_layout.h"
#include "support/courier_example.h"
#include "support/scratch_dir.h"
#include "support/unwritable_dir.h"
#include "test_fields_fixture.h"

namespace {


// Plays scripted keys into the three forms and checks the screen, the saved report and the exit. A
// test first queues keys and check callbacks on the host; the form call then plays them in order,
// so the whole script must be queued before it. The layout table gives the expected place, colours
// and help message of each field, while the fixture's helpers compare them with the video cells.
// Saved files are compared with App_File, the text of the last report built. Later tests put
// something in the way of the save and follow the error line through retry, erase and quit.
constexpr std::uint8_t kActive = 0x0B, kInactive = 0x07, kMessage = 0x03;

struct Layout {
    // Columns and rows count from 1, and the length includes both brackets: a field of 44 at
    // column 37 ends at column 80 and has 42 positions for typing.
    int col, row, length;
    std::string message;  // UTF-8; empty for a field without a help message
    int message_col;
};

// The kind must belong to the same form as run, because tests build the expected report from it.
// The order of the fields is their number in the form, starting at 1.
struct FormCase {
    const char* name;
    void (*run)();
    ReportKind kind;
    std::vector<Layout> fields;
};

// Tests pick forms by index, 0 for courier and 1 for distro, so the order of this table matters.
// The table is static, so references to its entries stay valid while a script plays.
const std::vector<FormCase>& All_Forms() {
    static const std::vector<FormCase> forms = {
        {"courier", Courier_Form, ReportKind::Courier,
         {{37, 3, 44, "  εNTεR YoUR HANDLε", 25},
          {37, 4, 44, "YoUR RεAL FiRST NAMε", 25},
          {37, 5, 44, "VoiCE PHoNE NUMBεR", 25},
          {37, 6, 44, "AT WHAT oUR ARε YoU AT HoMε?", 23},
          {37, 7, 44, " WHεRε YoU LiVε", 25},
          {37, 8, 44, "CAN YoU CALL OTHεR CoUNTRY'S", 23},
          {15, 11, 22, "GRoUP MεMBεR #1", 25},
          {15, 12, 22, "GRoUP MεMBεR #2", 25},
          {15, 13, 22, "GRoUP MεMBεR #3 ", 25},
          {15, 17, 44, "BoARD WHεRε YoU CALL #1", 21},
          {15, 18, 44, "BoARD WHεRε YoU CALL #2", 21},
          {15, 19, 44, "BoARD WHεRε YoU CALL #3", 21}}},
        {"distro", Distro_Form, ReportKind::Distro,
         {{18, 3, 44, "  εNTεR YoUR HANDLε", 25},
          {18, 4, 44, "YoUR RεAL FiRST NAMε", 25},
          {18, 5, 44, "VoiCE PHoNE NUMBεR", 25},
          {18, 6, 44, "WHεRε Do YoU LiVε", 25},
          {18, 7, 44, "TYPε oF MoDεM YoU HAVε", 23},
          {18, 8, 44, "THε NAMε oF YoUR BoARD", 23},
          {55, 9, 22, "BBS NUMBεR NODε #1", 25},
          {55, 10, 22, "BBS NUMBεR NODε #2", 25},
          {55, 11, 22, "BBS NUMBεR NODε #3", 25},
          {55, 12, 22, "BBS NUMBεR NODε #4", 25},
          {20, 13, 13, "SiZε oF YoUR HDD", 25},
          {56, 13, 17, "PCB/PCEXPRESS/EVL", 25},
          {16, 17, 17, "GRoUP YoU ARε oN #1", 24},
          {16, 18, 17, "GRoUP YoU ARε oN #2", 24},
          {16, 19, 17, "GRoUP YoU ARε oN #3", 24}}},
        {"util", Util_Form, ReportKind::Util,
         {{37, 3, 44, "  εNTεR YoUR HANDLε", 25},
          {37, 4, 44, "YoUR RεAL FiRST NAMε", 25},
          {37, 5, 44, "VoiCE PHoNE NUMBεR", 25},
          {37, 6, 44, "AT WHAT oUR ARε YoU AT HoMε?", 23},
          {37, 7, 44, " WHεRε YoU LiVε", 25},
          {37, 8, 44, "CAN YoU CALL OTHεR CoUNTRY'S", 23},
          {37, 9, 44, "PASCAL/ASM/PPE/C", 25},
          {15, 12, 22, "GRoUP MεMBεR #1", 25},
          {15, 13, 22, "GRoUP MεMBεR #2 ", 25},
          {15, 14, 22, "GRoUP MεMBεR #3", 21},
          {15, 18, 44, "", 0},
          {15, 19, 44, "", 0},
          {15, 20, 44, "", 0},
          {15, 21, 44, "", 0}}},
    };
    return forms;
}

struct Forms : FieldFixture {
    // Forms save here, and tests compare the complete list of names in it. A loop that runs
    // several forms therefore has to remove each report before the next pass.
    ScratchDir dir;

    // Cells of row 24 in the message colours, as (column, character) text.
    static std::string Message_Cells() {
        std::string cells;
        // Cells are picked by colour alone and joined, so their columns are lost; Expect_Help_Row
        // checks the position separately.
        for (int col = 1; col <= 80; ++col)
            if (pc::cell_attr(col, 24) == kMessage) cells += static_cast<char>(pc::cell_char(col, 24));
        return cells;
    }

    // The help row shows exactly `text` from `col` in the message colours, and nothing else
    // in those colours.
    static void Expect_Help_Row(const std::string& text, int col, const std::string& where) {
        // Without a message there is no range to compare, so it is enough that no cell has the
        // message colours. The last four fields of the util form take this path.
        if (text.empty()) {
            EXPECT_EQ(Message_Cells(), "") << where;
            return;
        }
        // The text is already in CP437, one byte a cell, so its size is its width: 20 characters
        // from column 25 end at column 44.
        const int last = col + static_cast<int>(text.size()) - 1;
        EXPECT_EQ(Row(24, col, last), text) << where;
        EXPECT_EQ(Attrs(24, col, last), std::string(text.size(), static_cast<char>(kMessage))) << where;
        // Catches the remains of a longer message that a shorter one did not cover.
        EXPECT_EQ(Message_Cells(), text) << where << ": other cells of row 24 in message colours";
    }

    // Field `i` of the form is current: drawn active, cursor after the `typed` characters
    // it holds, its help message on row 24.
    static void Expect_Current(const FormCase& form, int i, int typed = 0) {
        // Field numbers start at 1, the vector at 0.
        const Layout& f = form.fields[static_cast<std::size_t>(i - 1)];
        const std::string where = std::string(form.name) + " field " + std::to_string(i);
        EXPECT_EQ(Attrs(f.row, f.col, f.col + f.length - 1),
                  std::string(static_cast<std::size_t>(f.length), static_cast<char>(kActive)))
            << where;
        // The 1 steps over the opening bracket: with three characters typed in a field at column
        // 37 the cursor stands at 41.
        EXPECT_EQ(pc::where_x(), f.col + 1 + typed) << where;
        EXPECT_EQ(pc::where_y(), f.row) << where;
        // The table holds UTF-8, where ε takes two bytes; without the conversion the lengths and
        // cells would not match the screen.
        Expect_Help_Row(pc::cp437::from_utf8(f.message), f.message_col, where);
    }

    static std::string Empty_Field(int length) {
        // A length of 44 gives 42 filler dots (FAh in CP437) between the brackets.
        return "[" + std::string(static_cast<std::size_t>(length - 2), '\xFA') + "]";
    }
};

}  // namespace

TEST_F(Forms, FieldsAreDrawnLinkedAndHelpedAsLaidOut) {
    for (const FormCase& form : All_Forms()) {
        SCOPED_TRACE(form.name);
        // A fresh machine and fresh units for each form, so that colours, cursor or field state of
        // the previous one cannot satisfy a check.
        pc::power_on();
        Start_Units();
        const int n = static_cast<int>(form.fields.size());
        // Queued ahead of the first key, so it sees the form as it was first drawn.
        host.then([&] {
            for (int i = 1; i <= n; ++i) {
                const Layout& f = form.fields[static_cast<std::size_t>(i - 1)];
                EXPECT_EQ(Row(f.row, f.col, f.col + f.length - 1), Empty_Field(f.length)) << i;
                // Field 1 is current at the start and has the active colours, which Expect_Current
                // checks below.
                if (i > 1) {
                    EXPECT_EQ(Attrs(f.row, f.col, f.col + f.length - 1),
                              std::string(static_cast<std::size_t>(f.length), static_cast<char>(kInactive)))
                        << i;
                }
            }
            EXPECT_EQ(Row(25, 57, 69), "F10 SAV\xEE/\xEEXiT");
            EXPECT_EQ(Attrs(25, 57, 69), std::string(13, '\x1F'));
            Expect_Current(form, 1);
        });
        // Tab walks every field in number order and wraps to field 1.
        for (int i = 2; i <= n + 1; ++i) {
            // The last pass, i = n + 1, is the wrap: in the courier form the twelfth Tab leads
            // from field 12 back to field 1.
            const int expected = i > n ? 1 : i;
            // The callback runs inside form.run(), long after this pass of the loop, so expected
            // must be captured by value; a reference to it would dangle.
            host.type("\t").then([&form, expected] { Expect_Current(form, expected); });
        }
        // Shift-Tab and Up go back, wrapping to the last field; Down goes on, wrapping to 1.
        host.extended(pc::scan::ShiftTab).then([&form, n] { Expect_Current(form, n); });
        // From the last field the keys go to n - 1, n, 1 and n again, so both directions are seen
        // to wrap.
        host.extended(pc::scan::Up).then([&form, n] { Expect_Current(form, n - 1); });
        host.extended(pc::scan::Down).then([&form, n] { Expect_Current(form, n); });
        host.extended(pc::scan::Down).then([&form] { Expect_Current(form, 1); });
        host.extended(pc::scan::Up).then([&form, n] { Expect_Current(form, n); });
        host.extended(pc::scan::F10);
        form.run();
        // Checks left in the script would never have run, and the test would pass without them;
        // this shows that the script was played to its end.
        EXPECT_TRUE(host.script_done());
        // No handle was typed, so the report's name is the bare extension.
        std::filesystem::remove(dir.path() / ".APP");
    }
}

TEST_F(Forms, DownFollowsFieldNumbersAlongTheSharedRowOfTheDistroForm) {
    const FormCase& distro = All_Forms()[1];
    // Ten Tabs lead from field 1 to field 11. Fields 11 and 12 share row 13, so Down has to move
    // sideways to 12 before it reaches 13 on row 17; choosing by screen row would skip 12.
    for (int i = 0; i < 10; ++i) host.type("\t");
    host.then([&] { Expect_Current(distro, 11); });
    host.extended(pc::scan::Down).then([&] { Expect_Current(distro, 12); });
    host.extended(pc::scan::Down).then([&] { Expect_Current(distro, 13); });
    host.extended(pc::scan::F10);
    Distro_Form();
    EXPECT_TRUE(host.script_done());
}

// The double Tab leaves field 3 empty, so the answers land in fields 1, 2, 4, 5, 6 and 7.
TEST_F(Forms, TheWorkedExampleGivesItsReportByteForByte) {
    // F10 is pressed while field 7 is still being edited: its text is saved too.
    host.type("ABC DEF\tAnn\t\tevenings\tAtlantis\tyes\tnone").extended(pc::scan::F10);
    Courier_Form();
    // The blank in the handle becomes an underscore in the file name.
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"ABC_DEF.APP"});
    EXPECT_EQ(file_bytes(dir.path() / "ABC_DEF.APP"), Courier_Example_Bytes());
}

TEST_F(Forms, NothingTypedGivesEmptyAnswersUnderTheNameDotApp) {
    for (const FormCase& form : All_Forms()) {
        SCOPED_TRACE(form.name);
        pc::power_on();
        Start_Units();
        host.extended(pc::scan::F10);
        form.run();
        // Builds the expected text in App_File from known empty answers. Without this call the
        // file would be compared with what the form itself had put there.
        Write_Report(form.kind, std::vector<std::string>(form.fields.size()));
        EXPECT_EQ(file_bytes(dir.path() / ".APP"), App_File);
        std::filesystem::remove(dir.path() / ".APP");
    }
}

TEST_F(Forms, EraseAllThenF10SavesEmptyAnswersAndTheHelpRowFollows) {
    const FormCase& courier = All_Forms()[0];
    // The erase is started from field 5 and confirmed with y; it must return to field 1 with the
    // cursor at its first position.
    host.type("ABC\tBob\t\t\tAtlantis").extended(pc::scan::AltE).type("y").then([&] { Expect_Current(courier, 1); });
    host.type("\t").then([&] { Expect_Current(courier, 2); });
    host.extended(pc::scan::F10);
    Courier_Form();
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{".APP"});
    // Twelve is the number of fields in the courier form; the handle must be empty too, hence the
    // name .APP above.
    Write_Report(ReportKind::Courier, std::vector<std::string>(12));
    EXPECT_EQ(file_bytes(dir.path() / ".APP"), App_File);
}

TEST_F(Forms, AFieldTakesAsManyCharactersAsItsPictureHasPositions) {
    // The distribution site form has all four picture lengths.
    const std::string typed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // 52 characters are typed into each field tested, more than the longest holds. The surplus is
    // dropped and does not run on into the next field, or the Tab counts below would end
    // elsewhere.
    host.type(typed);                                 // field 1: 42 positions
    host.type("\t\t\t\t\t\t").type(typed);            // field 7: 20
    host.type("\t\t\t\t").type(typed);                // field 11: 11
    host.type("\t\t").type(typed);                    // field 13: 15
    host.extended(pc::scan::F10);
    Distro_Form();
    const std::string name = typed.substr(0, 42) + ".APP";
    const std::string report = file_bytes(dir.path() / name);
    // The line ends on both sides make the match cover a whole line, so one character too many in
    // the answer would fail it.
    for (const std::string& line : {pc::cp437::from_utf8("HANDLε.........") + typed.substr(0, 42),
                                    pc::cp437::from_utf8("NoDε #1........") + typed.substr(0, 20),
                                    pc::cp437::from_utf8("MεGA BYTεS.....") + typed.substr(0, 11),
                                    pc::cp437::from_utf8("GRouP #1.......") + typed.substr(0, 15)})
        EXPECT_NE(report.find("\r\n" + line + "\r\n"), std::string::npos) << line;
}

TEST_F(Forms, EscInAFormDoesNothingAndIsSilent) {
    // Esc is tried in an empty field and after a character. Had it left the form or cleared the
    // field, there would be no A.APP.
    host.type("\x1b").type("A\x1b").extended(pc::scan::F10);
    Courier_Form();
    EXPECT_EQ(host.bells, 0u);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "A.APP"));
}

TEST_F(Forms, AnExistingFileIsReplacedWhole) {
    // Longer than the new report, so a save that merely wrote over the beginning would leave a
    // tail of o's.
    write_bytes(dir.path() / "A.APP", std::string(20000, 'o'));
    host.type("A").extended(pc::scan::F10);
    Util_Form();
    EXPECT_EQ(file_bytes(dir.path() / "A.APP"), App_File);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"A.APP"});
}

// ---- A save that fails --------------------------------------------------------------------

namespace {

// The error line expected on row 24, centred.
int Centred(const std::string& text) { return (80 - static_cast<int>(text.size())) / 2 + 1; }

// For ABC.APP and "a directory has that name" the line has 67 characters, and Centred puts it at
// column (80 - 67) / 2 + 1 = 7.
std::string Error_Text(const std::string& file, const std::string& reason) {
    return "Not saved: " + file + " - " + reason + ". F10 retry, Esc quit";
}

// One way for a save to fail, and the way to take the cause away again.
struct Obstacle {
    // May be called twice, once from the script and once after the form, so a repeated call must
    // do no harm.
    std::function<void()> undo;
    // False when the cause could not be set up on this system; the case is then skipped instead of
    // failing.
    bool effective = true;
};

struct FailureCase {
    const char* name;
    // Must match the words on the error line exactly, since the whole line is compared.
    std::string reason;
    std::function<Obstacle(const std::filesystem::path& dir)> make;
};

}  // namespace

TEST_F(Forms, AFailedSaveShowsWhyAndSavesOnF10OnceTheCauseIsGone) {
    const FailureCase cases[] = {
        {"read-only directory", "the directory is not writable",
         [](const std::filesystem::path& d) {
             // The object has to outlive this function, until undo is called, and std::function
             // needs a callable that can be copied; a shared pointer captured by value gives both.
             auto ro = std::make_shared<ReadOnlyDir>(d);
             return Obstacle{[ro] { ro->undo(); }, ro->effective()};
         }},
        {"file size limit", "the file size limit was reached",
         [](const std::filesystem::path&) {
             // The limit in bytes has to stay below the size of the report, or the save would
             // succeed.
             auto limit = std::make_shared<FileSizeLimit>(200);
             return Obstacle{[limit] { limit->lift(); }, limit->active()};
         }},
        {"removed directory", "the current directory no longer exists",
         [](const std::filesystem::path& d) {
             // rmdir removes only an empty directory, so this case depends on the earlier passes
             // having deleted their reports.
             const bool removed = ::rmdir(d.c_str()) == 0;
             return Obstacle{[d] {
                                 // A new directory at the same path is not the one the process was
                                 // in, so the current directory must be set again before a
                                 // relative file name works.
                                 std::filesystem::create_directory(d);
                                 std::filesystem::current_path(d);
                             },
                             removed};
         }},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        pc::power_on();
        Start_Units();
        // Made before the form starts, so the first F10 already meets it.
        Obstacle obstacle = c.make(dir.path());
        if (!obstacle.effective) {
            obstacle.undo();
            std::cout << "[ SKIPPED  ] " << c.name << ": cannot be set up here\n";
            continue;
        }
        const std::string error = Error_Text("ABC.APP", c.reason);
        host.type("ABC").extended(pc::scan::F10).then([&] {
            Expect_Help_Row(error, Centred(error), "error shown");
            EXPECT_EQ(Attrs(3, 37, 80), std::string(44, static_cast<char>(kActive))) << "form still up";
            EXPECT_EQ(pc::where_x(), 41) << "cursor after the handle";
            EXPECT_EQ(names_in(dir.path()), std::set<std::string>{}) << "no partial file";
            // Taken away between the two F10 keys, so that the second one saves from the same
            // form, with the handle still typed in.
            obstacle.undo();
        });
        host.extended(pc::scan::F10);
        Courier_Form();
        // Covers the case that the callback was never reached; the obstacle must not remain for
        // the checks below or for the next pass.
        obstacle.undo();
        EXPECT_TRUE(host.script_done());
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"ABC.APP"});
        EXPECT_EQ(file_bytes(dir.path() / "ABC.APP"), App_File);
        std::filesystem::remove(dir.path() / "ABC.APP");
    }
}

TEST_F(Forms, TheErrorLastsWhileItsFieldIsCurrentAndEscQuitsOnlyThen) {
    // A directory of the report's name is in the way of every save.
    std::filesystem::create_directory(dir.path() / "ABC.APP");
    const FormCase& courier = All_Forms()[0];
    const std::string error = Error_Text("ABC.APP", "a directory has that name");
    host.type("ABC").extended(pc::scan::F10).then([&] { Expect_Help_Row(error, Centred(error), "error shown"); });
    // Leaving the field takes the error down and brings the help messages back.
    host.type("\t").then([&] { Expect_Current(courier, 2); });
    // Back in field 1 the three characters of the handle are still there, and the help message has
    // replaced the error.
    host.extended(pc::scan::ShiftTab).then([&] { Expect_Current(courier, 1, 3); });
    // Esc does nothing again; F10 fails once more and shows the error again.
    host.type("\x1b").extended(pc::scan::F10).then([&] { Expect_Help_Row(error, Centred(error), "shown again"); });
    // The error is on screen again, so this Esc, unlike the one before, quits.
    host.type("\x1b");
    const auto code = Exit_Code_Of(Courier_Form);
    // Stops here if the form did not exit with 1, since the exit message would then mean nothing.
    ASSERT_EQ(code, 1);
    EXPECT_TRUE(host.script_done());
    EXPECT_EQ(host.bells, 0u);
    const std::string& message = pc::exit_message();
    EXPECT_NE(message.find("ABC.APP"), std::string::npos) << message;
    EXPECT_NE(message.find("a directory has that name"), std::string::npos) << message;
    EXPECT_NE(message.find("not saved"), std::string::npos) << message;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "ABC.APP"));
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"ABC.APP"});
}

TEST_F(Forms, AfterAFailureAnotherHandleSavesUnderItsOwnName) {
    std::filesystem::create_directory(dir.path() / "ABC.APP");
    host.type("ABC").extended(pc::scan::F10);
    // Home puts the cursor before the A, and X is inserted there: the handle becomes XABC, whose
    // name is free, and F10 saves without the directory being removed.
    host.extended(pc::scan::Home).type("X").extended(pc::scan::F10);
    Distro_Form();
    EXPECT_TRUE(host.script_done());
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"ABC.APP", "XABC.APP"}));
    EXPECT_NE(file_bytes(dir.path() / "XABC.APP").find(pc::cp437::from_utf8("HANDLε.........XABC") + "\r\n"), std::string::npos);
}

TEST_F(Forms, ALongReasonStillFitsTheHelpRow) {
    // A handle of 42 characters makes the longest file name.
    const std::string handle(42, 'H');
    std::filesystem::create_directory(dir.path() / (handle + ".APP"));
    host.type(handle).extended(pc::scan::F10).then([&] {
        const std::string cells = Message_Cells();
        // In full the line would need 106 characters: 46 for the file name, 25 for the reason and
        // 35 for the words around them. It has to be shortened, but the name and the reason must
        // stay whole; with ": " between them they take 73 of the 80 columns.
        EXPECT_LE(cells.size(), 80u);
        EXPECT_NE(cells.find(handle + ".APP"), std::string::npos) << cells;
        EXPECT_NE(cells.find(": a directory has that name"), std::string::npos) << cells;
    });
    host.type("\x1b");
    EXPECT_EQ(Exit_Code_Of(Util_Form), 1);
}

TEST_F(Forms, EraseAllWhileTheErrorIsShownTakesItDownWithItsEsc) {
    std::filesystem::create_directory(dir.path() / "ABC.APP");
    const FormCase& courier = All_Forms()[0];
    const std::string error = Error_Text("ABC.APP", "a directory has that name");
    host.type("ABC\tBob\t").extended(pc::scan::F10).then([&] { Expect_Help_Row(error, Centred(error), "error shown"); });
    // The error came up in field 3. Erasing moves to field 1, and that field's help must replace
    // the error line.
    host.extended(pc::scan::AltE).type("y").then([&] { Expect_Current(courier, 1); });
    // Esc does nothing once the error is down; moving on shows each field's own help.
    host.type("\x1b\t").then([&] { Expect_Current(courier, 2); });
    host.extended(pc::scan::ShiftTab).type("XYZ").extended(pc::scan::F10);
    Courier_Form();
    EXPECT_TRUE(host.script_done());
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"ABC.APP", "XYZ.APP"}));
    std::vector<std::string> answers(12);
    // Only the handle was typed after the erase. Bob must be gone from the second answer, so the
    // other eleven stay empty.
    answers[0] = "XYZ";
    Write_Report(ReportKind::Courier, answers);
    EXPECT_EQ(file_bytes(dir.path() / "XYZ.APP"), App_File);
}

TEST_F(Forms, AfterAFailedSaveTheCursorShapeFollowsTheInsertMode) {
    std::filesystem::create_directory(dir.path() / "AB.APP");
    const auto block = [] { return pc::machine.cursor_start == 0 && pc::machine.cursor_end == 7; };
    // One Ins gives overwrite, so a form starts in insert mode. The failed save must leave the
    // shape as it was.
    host.extended(pc::scan::Ins).type("AB").extended(pc::scan::F10).then([&] { EXPECT_TRUE(block()) << "overwrite"; });
    // Ins changes the mode without taking the error down: the Esc that follows still quits with 1.
    host.extended(pc::scan::Ins).then([&] { EXPECT_FALSE(block()) << "insert"; });
    host.type("\x1b");
    EXPECT_EQ(Exit_Code_Of(Courier_Form), 1);
    EXPECT_TRUE(host.script_done());
}

// On POSIX systems, replacing a file by renaming another over it needs write permission on the
// directory, not on the file. The refusal therefore has to come from the file's own permissions,
// as the directory here is writable.
TEST_F(Forms, AReadOnlyFileIsRefusedKeptAndSavedOnceItMayBeWritten) {
    write_bytes(dir.path() / "ABC.APP", "the old report");
    std::filesystem::permissions(dir.path() / "ABC.APP", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::group_read |
                                                          std::filesystem::perms::others_read);
    // This cause has its own wording, without the dash and reason that Error_Text puts in.
    const std::string error = "Not saved: ABC.APP is read-only. F10 retry, Esc quit";
    host.type("ABC").extended(pc::scan::F10).then([&] {
        Expect_Help_Row(error, Centred(error), "error shown");
        EXPECT_EQ(file_bytes(dir.path() / "ABC.APP"), "the old report") << "kept as it was";
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"ABC.APP"}) << "no temporary file";
        // Makes the file writable before the second F10, which then replaces the old report.
        std::filesystem::permissions(dir.path() / "ABC.APP", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    });
    host.extended(pc::scan::F10);
    Courier_Form();
    EXPECT_TRUE(host.script_done());
    EXPECT_EQ(file_bytes(dir.path() / "ABC.APP"), App_File);
}
