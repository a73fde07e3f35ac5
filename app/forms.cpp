// The three application forms: each shows its screen, defines its fields, runs them until
// F10 and saves the application file. A save that fails keeps the form on the screen with
// the reason on the help row, so the applicant can fix the cause and press F10 again, or
// press Esc to leave without a file.
#include "app/forms.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/application_file.h"
#include "app/screens.h"
#include "console/key_reader.h"
#include "console/regions.h"
#include "fields/field_table.h"
#include "fields/input_loop.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "pc/text_console.h"

namespace {

constexpr std::uint8_t kMessageRow = 24;

// One field of a form: its place, the length of its picture and its help message
// (MessageCol NoMessage for none).
struct FieldLayout {
    std::uint8_t col;
    std::uint8_t row;
    std::uint8_t picture_length;
    std::string_view message;
    std::uint8_t message_col;
};

constexpr FieldLayout kCourierFields[] = {
    {37, 3, 44, "  εNTεR YoUR HANDLε", 25},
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
    {15, 19, 44, "BoARD WHεRε YoU CALL #3", 21},
};

// Fields 1 to 6 start on the labels' colons; field 12 shares row 13 with field 11.
constexpr FieldLayout kDistroFields[] = {
    {18, 3, 44, "  εNTεR YoUR HANDLε", 25},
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
    {16, 19, 17, "GRoUP YoU ARε oN #3", 24},
};

// Fields 11 to 14 have no help message: the help row stays blank there.
constexpr FieldLayout kUtilFields[] = {
    {37, 3, 44, "  εNTεR YoUR HANDLε", 25},
    {37, 4, 44, "YoUR RεAL FiRST NAMε", 25},
    {37, 5, 44, "VoiCE PHoNE NUMBεR", 25},
    {37, 6, 44, "AT WHAT oUR ARε YoU AT HoMε?", 23},
    {37, 7, 44, " WHεRε YoU LiVε", 25},
    {37, 8, 44, "CAN YoU CALL OTHεR CoUNTRY'S", 23},
    {37, 9, 44, "PASCAL/ASM/PPE/C", 25},
    {15, 12, 22, "GRoUP MεMBεR #1", 25},
    {15, 13, 22, "GRoUP MεMBεR #2 ", 25},
    {15, 14, 22, "GRoUP MεMBεR #3", 21},
    {15, 18, 44, "", NoMessage},
    {15, 19, 44, "", NoMessage},
    {15, 20, 44, "", NoMessage},
    {15, 21, 44, "", NoMessage},
};

// "[", a run of input positions, "]".
std::string Picture_Of_Length(std::uint8_t length) {
    return "[" + std::string(length - 2u, '*') + "]";
}

// ---- A failed save ----------------------------------------------------------------------

// While a save error is shown it stands in for the help message of the field that was
// current, and Esc is allowed. Leaving that field (or ending input) puts the help message
// back and makes Esc do nothing again.
struct ErrorDisplay {
    bool shown = false;
    std::uint8_t field = 0;
    std::string message;
    std::uint8_t message_col = NoMessage;
    std::uint8_t message_row = 0;
};

ErrorDisplay CurrentError;

void Take_Error_Down() {
    if (!CurrentError.shown) return;
    FieldRecord& record = Field(CurrentError.field);
    record.Message = CurrentError.message;
    record.MessageCol = CurrentError.message_col;
    record.MessageRow = CurrentError.message_row;
    CurrentError = ErrorDisplay{};
    LeaveFieldHook = nullptr;
    Set_Escape(false);
}

void Error_Field_Left(std::uint8_t&, std::uint8_t&) { Take_Error_Down(); }

// Puts the error up as the help message of field `n` (the message is drawn when input
// starts on the field).
void Put_Error_Up(std::uint8_t n, const std::string& text) {
    const FieldRecord& record = Field(n);
    CurrentError = ErrorDisplay{true, n, record.Message, record.MessageCol, record.MessageRow};
    const auto col = static_cast<std::uint8_t>((80 - text.size()) / 2 + 1);
    Add_Message(n, col, kMessageRow, text);
    LeaveFieldHook = Error_Field_Left;
    Set_Escape(true);
}

// The text on the help row: the longest of these forms that fits in 80 columns, the last
// one with the file name shortened if it has to be.
std::string Error_Line(const std::string& file_name, const std::string& reason) {
    // A reason that names the file already ("ABC.APP is read-only") stands alone.
    if (reason.starts_with(file_name + " ")) {
        const std::string text = "Not saved: " + reason + ". F10 retry, Esc quit";
        if (text.size() <= 80) return text;
        if (reason.size() + 21 <= 80) return reason + ". F10 retry, Esc quit";
    }
    const std::string forms[] = {
        "Not saved: " + file_name + " - " + reason + ". F10 retry, Esc quit",
        file_name + ": " + reason + ". F10 retry, Esc quit",
        file_name + ": " + reason,
    };
    for (const std::string& text : forms)
        if (text.size() <= 80) return text;
    const std::size_t room = reason.size() + 5 < 80 ? 80 - reason.size() - 5 : 0;
    return (file_name.substr(0, room) + "...: " + reason).substr(0, 80);
}

// Shows why the save failed and hands input back to the applicant. Returns when F10 is
// pressed again; Esc while the error is shown ends the program with exit code 1.
void Offer_Retry(const ScreenImage& screen, const std::string& file_name, const std::string& reason) {
    // Edit_Fields leaves the current help message up; the screen's own help row goes back.
    Restore_Region(1, kMessageRow, 80, kMessageRow, Image_Cells(screen) + pc::cell_offset(1, kMessageRow));
    const std::uint8_t current = Active_Table()->CurrentField;
    Put_Error_Up(current, Error_Line(file_name, reason));
    try {
        Edit_Fields(current);
    } catch (...) {
        Take_Error_Down();
        throw;
    }
    const bool quit = CurrentError.shown && (LastKey == KeyEsc || LastKey == MouseRightButton);
    Take_Error_Down();
    if (!quit) return;
    pc::set_exit_message("the application was not saved: " + file_name + " could not be written (" +
                         reason + ").");
    pc::text_mode(3);
    pc::end_program(1);
}

// Writes the application file, offering the applicant another try for as long as it fails.
void Save_Answers(const ScreenImage& screen, ReportKind kind, std::span<const std::string> answers) {
    for (;;) {
        const std::string file_name = Make_App_Name(answers[0]);
        Write_Report(kind, answers);
        const SaveResult result = Save_App_File(file_name);
        if (result.saved) return;
        Offer_Retry(screen, file_name, Save_Failure_Reason(result, file_name));
    }
}

// ---- The procedure all three forms follow -----------------------------------------------

void Run_Form(const ScreenImage& screen, std::span<const FieldLayout> layout, ReportKind kind) {
    const auto n = static_cast<std::uint8_t>(layout.size());
    CurrentError = ErrorDisplay{};
    Show_Screen(screen);
    Create_Fields(n);
    Set_Beep(false);
    Set_Escape(false);
    pc::text_color(15);
    pc::text_background(1);
    pc::goto_xy(57, 25);
    pc::write_text(pc::cp437::from_utf8("F10 SAVε/εXiT"));

    std::vector<std::string> answers(n);  // every answer starts empty
    Set_Colors(11, 0, 7, 0, 3, 0);
    for (std::uint8_t i = 1; i <= n; ++i) {
        const FieldLayout& f = layout[i - 1u];
        const std::uint8_t previous = i == 1 ? n : static_cast<std::uint8_t>(i - 1);
        const std::uint8_t next = i == n ? 1 : static_cast<std::uint8_t>(i + 1);
        Add_Field(i, previous, next, previous, next, f.col, f.row);
        Bind_String(i, answers[i - 1u], Picture_Of_Length(f.picture_length));
    }
    for (std::uint8_t i = 1; i <= n; ++i) {
        const FieldLayout& f = layout[i - 1u];
        if (f.message_col != NoMessage) Add_Message(i, f.message_col, kMessageRow, pc::cp437::from_utf8(f.message));
    }
    Edit_Fields(1);
    Save_Answers(screen, kind, answers);
}

}  // namespace

void Courier_Form() { Run_Form(Courier_Screen(), kCourierFields, ReportKind::Courier); }
void Distro_Form() { Run_Form(Distro_Screen(), kDistroFields, ReportKind::Distro); }
void Util_Form() { Run_Form(Util_Screen(), kUtilFields, ReportKind::Util); }
