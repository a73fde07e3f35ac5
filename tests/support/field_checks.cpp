/*
 * Compares a field's record with its picture and the screen, and words the first mismatch as a
 * message with the record's values. The check of the current field makes sure its number is valid,
 * runs the cursor check on it and then looks at the hardware cursor. Later tests rely on earlier
 * ones having passed, so their order matters.
 */
#include "support/field_checks.h"

#include <algorithm>

#include "fields/field_table.h"
#include "fields/text_helpers.h"
#include "pc/text_console.h"

namespace {

std::string Describe(std::uint8_t n, const FieldRecord& field, const std::string& fault) {
    return "field " + std::to_string(n) + ": " + fault + " (CursorPos " +
           std::to_string(field.CursorPos) + ", CursorCol " + std::to_string(field.CursorCol) +
           ", Buffer \"" + field.Buffer + "\", Picture \"" + field.Picture + "\")";
}

}  // namespace

std::string Cursor_Invariant_Fault(std::uint8_t n) {
    const FieldRecord& field = Field(n);
    if (field.Buffer.size() > MaxBufferLength) return Describe(n, field, "Buffer too long");
    if (field.InputLength != Count_Input_Positions(field.Picture)) {
        return Describe(n, field, "InputLength does not match the picture");
    }
    if (field.InputLength == 0) {
        if (field.CursorPos != 1 || field.CursorCol != field.Col) {
            return Describe(n, field, "cursor not on the first column");
        }
        return "";
    }
    const std::size_t pos = field.CursorPos;
    if (pos < 1 || pos > Input_Capacity(field)) {
        return Describe(n, field, "CursorPos outside the input positions");
    }
    // The cursor may stand one past the last character: "abc" allows positions 1 to 4, if the
    // picture has that many.
    if (pos > field.Buffer.size() + 1) return Describe(n, field, "CursorPos past the text");
    const int index = Picture_Position(field.CursorPos, field.Picture);
    if (!Is_Input_Char(field.Picture[index - 1])) {
        return Describe(n, field, "cursor on a literal");
    }
    // index counts picture characters from 1, literals included: Col 10 and index 3 give column
    // 12. The column stops at 255, so Col 250 and index 10 expect 255, not 259.
    if (field.CursorCol != std::min(field.Col - 1 + index, 255)) {
        return Describe(n, field, "CursorCol not on input position CursorPos");
    }
    return "";
}

std::string Current_Field_Fault() {
    const std::uint8_t n = Active_Table()->CurrentField;
    // Tested before Field(n) is used, since 0 or a number above FieldCount names no field.
    if (n < 1 || n > Active_Table()->FieldCount) {
        return "CurrentField " + std::to_string(n) + " is not a field";
    }
    std::string fault = Cursor_Invariant_Fault(n);
    if (!fault.empty()) return fault;
    const FieldRecord& field = Field(n);
    if (field.CursorCol >= 1 && field.CursorCol <= 80 && field.Row >= 1 && field.Row <= 25 &&
        (pc::where_x() != field.CursorCol || pc::where_y() != field.Row)) {
        return Describe(n, field,
                        "hardware cursor at column " + std::to_string(pc::where_x()) + ", row " +
                            std::to_string(pc::where_y()));
    }
    return "";
}
