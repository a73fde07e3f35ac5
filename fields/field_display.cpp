#include "fields/field_display.h"

#include <algorithm>

#include "console/regions.h"
#include "console/video.h"
#include "fields/field_table.h"

namespace {

// The part of `text` that fits on the row from column `col` on: writes never run into the
// next row.
std::string Clip_To_Row(const std::string& text, std::uint8_t col) {
    const std::size_t room = col >= 1 && col <= 80 ? 81u - col : 0u;
    return text.substr(0, std::min(text.size(), room));
}

void Draw_Field(std::uint8_t n, std::uint8_t fg, std::uint8_t bg) {
    const FieldRecord& field = Field(n);
    // A field that Add_Field never placed has no cell to be drawn on.
    if (field.Col == 0 || field.Row == 0) return;
    Fast_Write(field.Col, field.Row, fg, bg,
               Clip_To_Row(Merge_Picture(field.Buffer, field.Picture), field.Col));
}

// Number of cells the field's message covers on its row.
std::uint8_t Message_Cells(const FieldRecord& field) {
    return static_cast<std::uint8_t>(Clip_To_Row(field.Message, field.MessageCol).size());
}

}  // namespace

std::string Merge_Picture(const std::string& buffer, const std::string& picture) {
    const char pad = static_cast<char>(Active_Table()->PadChar);
    std::string result = picture;
    std::size_t k = 0;
    for (char& ch : result) {
        if (!Is_Input_Char(ch)) continue;
        ++k;
        ch = k <= buffer.size() ? buffer[k - 1] : pad;
    }
    return result;
}

void Commit_Field(std::uint8_t n) {
    const FieldRecord& field = Field(n);
    if (field.Target != nullptr) *field.Target = field.Buffer;
}

void Draw_Field_Active(std::uint8_t n) {
    const FieldTable& table = *Active_Table();
    Draw_Field(n, table.ActiveFg, table.ActiveBg);
}

void Draw_Field_Inactive(std::uint8_t n) {
    const FieldTable& table = *Active_Table();
    Draw_Field(n, table.InactiveFg, table.InactiveBg);
}

void Draw_All_Fields() {
    FieldTable& table = *Active_Table();
    for (std::uint8_t n = 1; n <= table.FieldCount; ++n) Draw_Field_Inactive(n);
    table.FieldsDisplayed = true;
}

void Show_Message(std::uint8_t n, MessageSaveArea& save) {
    const FieldTable& table = *Active_Table();
    FieldRecord& field = Field(n);
    if (field.MessageCol == 0) {
        // Centred; a message of 80 characters or more starts at column 1.
        const int len = static_cast<int>(field.Message.size());
        field.MessageCol = static_cast<std::uint8_t>(len >= 80 ? 1 : (80 - len) / 2 + 1);
    }
    const std::uint8_t cells = Message_Cells(field);
    if (cells == 0) return;
    const auto last = static_cast<std::uint8_t>(field.MessageCol + cells - 1);
    Save_Region(field.MessageCol, field.MessageRow, last, field.MessageRow, save.data());
    Fast_Write(field.MessageCol, field.MessageRow, table.MessageFg, table.MessageBg,
               field.Message.substr(0, cells));
}

void Hide_Message(std::uint8_t n, const MessageSaveArea& save) {
    const FieldRecord& field = Field(n);
    // A centred message that has not been shown yet has no cells to give back.
    const std::uint8_t cells = Message_Cells(field);
    if (cells == 0) return;
    const auto last = static_cast<std::uint8_t>(field.MessageCol + cells - 1);
    Restore_Region(field.MessageCol, field.MessageRow, last, field.MessageRow, save.data());
}
