/*
 * Builds the application file in memory and saves it. Make_App_Name turns the handle into a file
 * name, Write_Report picks the table for the report kind and fills App_File line by line through
 * Write_Line, and Save_App_File hands that text to pc::save_file. App_File is a global shared by
 * these steps, so the report must be written before it is saved. When a save fails, the two
 * Save_Failure_Reason overloads turn its result into text for the applicant.
 */
#include "app/application_file.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "app/banner.h"
#include "pc/cp437.h"
#include "pc/dos_file.h"
#include "pc/file_names.h"

std::string App_Name;
std::string App_File;

std::string Make_App_Name(const std::string& handle) {
    App_Name = handle;
    const std::size_t space = handle.find(' ');
    // A later space stays in the name: "AB CD EF" gives "AB_CD EF". A handle that ends in its only
    // space does not throw, because substr at the end of a string yields an empty text: "AB "
    // becomes "AB_".
    if (space != std::string::npos) App_Name = handle.substr(0, space) + "_" + handle.substr(space + 1, 8);
    for (char& c : App_Name)
        if (c == '\\' || c == '/' || c == ':') c = '_';
    return pc::local_file_name(App_Name + ".APP");
}

void Write_Line(const std::string& line) {
    App_File += line;
    App_File += "\r\n";
}

void Write_Banner() {
    for (const std::string& line : Banner_Lines()) Write_Line(line);
}

namespace {

// One report line after the banner: a fixed text, or a 15-character label followed by
// answer `answer` (numbered from 1).
struct ReportLine {
    std::string_view text;
    int answer = 0;
};

constexpr std::string_view kGroupsTitle = "oTHεR GRoUPS MεMBεR:";
constexpr std::string_view kGroupsRule = "·──-──·──--───-──·─·";
constexpr std::string_view kTitleRule = "·──-──·──--──-──·";

// Answer n comes from field n of the matching form, which passes its answers in field order, so
// reordering the fields means changing these numbers too.
const ReportLine kCourierReport[] = {
    {""}, {"CoURiεR iNFoFORM"}, {kTitleRule}, {""},
    {"HANDLε.........", 1}, {"REAL NAME......", 2}, {"VoiCE #........", 3},
    {"BeST TiME......", 4}, {"CoUNTRy........", 5}, {"LD CALLS.......", 6}, {""},
    {kGroupsTitle}, {kGroupsRule},
    {"GRouP #1.......", 7}, {"GRouP #2.......", 8}, {"GRouP #3.......", 9}, {""},
    {"oTHεR BoARDS oN:"}, {"·──-──·──--──--·"},
    {"BoaRD #1.......", 10}, {"BoaRD #2.......", 11}, {"BoaRD #3.......", 12}, {""},
    {"<EOI>"},
};

const ReportLine kDistroReport[] = {
    {""}, {"DiSTRO iNFoFORM"}, {kTitleRule}, {""},
    {"HANDLε.........", 1}, {"REAL NAME......", 2}, {"VoiCE #........", 3},
    {"CoUNTRY........", 4}, {"MoDεM..........", 5}, {"BBS NAMε.......", 6}, {""},
    {"NoDε NUMBεRS:"}, {"·──-──·──·─·"},
    {"NoDε #1........", 7}, {"NoDε #2........", 8}, {"NoDε #3........", 9},
    {"NoDε #4........", 10}, {""},
    {"MεGA BYTεS.....", 11}, {"BBS SoFTWARε...", 12}, {""},
    {kGroupsTitle}, {kGroupsRule},
    {"GRouP #1.......", 13}, {"GRouP #2.......", 14}, {"GRouP #3.......", 15}, {""},
    {"<EOI>"},
};

const ReportLine kUtilReport[] = {
    {""}, {"UTiL iNFoFORM"}, {"·──-─---──-──·"}, {""},
    {"HANDLε.........", 1}, {"REAL NAME......", 2}, {"VoiCE #........", 3},
    {"BeST TiME......", 4}, {"CoUNTRy........", 5}, {"LD CALLS.......", 6},
    {"PRG LANGUAGε...", 7}, {""},
    {kGroupsTitle}, {kGroupsRule},
    {"GRouP #1.......", 8}, {"GRouP #2.......", 9}, {"GRouP #3.......", 10}, {""},
    {"WHAT CaN YoU Do FoR US"}, {"·──---────-──·──--──--·"},
    {"1..............", 11}, {"2..............", 12}, {"3..............", 13},
    {"4..............", 14}, {""},
    {"<EOI>"},
};

std::span<const ReportLine> report_lines(ReportKind kind) {
    switch (kind) {
    case ReportKind::Courier: return kCourierReport;
    case ReportKind::Distro: return kDistroReport;
    case ReportKind::Util: break;
    }
    return kUtilReport;
}

}  // namespace

void Write_Report(ReportKind kind, std::span<const std::string> answers) {
    // A retry after a failed save builds the report again; without this the new text would follow
    // the old.
    App_File.clear();
    Write_Banner();
    for (const ReportLine& line : report_lines(kind)) {
        // Conversion leaves one byte per character, so a 15-character label with a two-byte ε
        // still fills 15 columns. The answer is appended as it stands, without conversion.
        std::string text = pc::cp437::from_utf8(line.text);
        // Number 0 marks a fixed text. A number past the end of the answers leaves the label
        // alone: with 12 answers, 12 reads answers[11] and 13 would read nothing.
        if (line.answer > 0 && static_cast<std::size_t>(line.answer) <= answers.size())
            text += answers[static_cast<std::size_t>(line.answer - 1)];
        Write_Line(text);
    }
}

SaveResult Save_App_File(const std::string& file_name) {
    const pc::SaveStatus status = pc::save_file(file_name, App_File);
    return SaveResult{status.saved(), status.error, status.cause, status.temporary_left};
}

std::string Save_Failure_Reason(int error) {
    switch (error) {
    case EACCES:
    case EROFS: return "the directory is not writable";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return "the disk is full";
    case EFBIG: return "the file size limit was reached";
    case ENOENT: return "the current directory no longer exists";
    case EISDIR: return "a directory has that name";
    case EBUSY: return "another program is using the file";
    default: break;
    }
    std::string reason;
    // The system's text may be localised, so only printable ASCII is kept. Where char is signed,
    // bytes from 80h up are negative and fail the first test; where it is unsigned, they fail the
    // second. If nothing remains, the number is given, as in "error 5".
    for (const char* p = std::strerror(error); *p != '\0'; ++p)
        if (*p >= 0x20 && *p < 0x7F) reason += *p;
    return reason.empty() ? "error " + std::to_string(error) : reason;
}

std::string Save_Failure_Reason(const SaveResult& result, const std::string& file_name) {
    std::string reason;
    switch (result.cause) {
    case pc::SaveCause::ReadOnlyFile: reason = file_name + " is read-only"; break;
    case pc::SaveCause::ImmutableFile: reason = file_name + " is marked immutable"; break;
    case pc::SaveCause::AppendOnlyFile: reason = file_name + " is marked append-only"; break;
    case pc::SaveCause::OtherUsersFile: reason = file_name + " belongs to another user"; break;
    case pc::SaveCause::AppendOnlyDirectory: reason = "the directory is marked append-only"; break;
    case pc::SaveCause::ImmutableDirectory: reason = "the directory is marked immutable"; break;
    case pc::SaveCause::None:
    // Without a more exact cause the errno decides: ENOSPC gives "the disk is full".
    case pc::SaveCause::System: reason = Save_Failure_Reason(result.error); break;
    }
    if (result.temporary_left) reason += "; the temporary file " + std::string(pc::unfinished_save_name()) + " is left";
    return reason;
}
