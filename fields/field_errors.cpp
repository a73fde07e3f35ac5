/*
 * Turns a numbered definition error into its text and ends the program with it, and sounds the
 * beep for refused input. Field_Error is the end of the line for the definition calls, which go on
 * to use pointers and field numbers without testing them again because it does not return.
 */
#include "fields/field_errors.h"

#include "console/video.h"
#include "fields/field_table.h"
#include "fields/text_helpers.h"
#include "pc/machine.h"
#include "pc/text_console.h"

std::string Field_Error_Text(std::uint8_t code, double number) {
    // Formatted without decimals, so Create_Fields(41) reports "Invalid value of 41 ... with a
    // MaxInputFields of 40".
    const std::string n = Num_To_Text(number, 0);
    switch (code) {
    case 1:
        return "Error 1: Invalid value of " + n + " in Create_Fields with a MaxInputFields of " +
               Num_To_Text(MaxInputFields, 0);
    case 2:
        // The free block is measured while the text is built, so it shows the heap as the refused
        // request left it.
        return "Error 2 : Insufficient Memory on Heap. Available " +
               Num_To_Text(pc::heap_max_avail(), 0) + ". Required " + n;
    case 3:
        return "Error 3 : Field operation not allowed before before Create_Fields";
    case 4:
        return "Error 4 : Field ID: " + n + " out of range";
    case 5:
        return "Error 5 : cannot change fields, invalid target field ID: " + n;
    case 6:
        return "Error 6 : Invalid X or Y value defined in Add_Field ID: " + n;
    case 7:
        return "Error 7 : Cannot Add_message before calling Add_Field";
    case 8:
        return "Error 8 : Cannot Add_Message, invalid Field ID: " + n;
    case 9:
        return "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: " + n;
    case 10:
        return "Error 10 : Cannot Dispose_fields, no fields exist";
    case 11:
        return "Error 11 : Cannot Create_Fields - fields already created, reset with Dispose_fields";
    case 12:
        return "Error 12 : Use Create_Tables before Activate_Table";
    case 13:
        return "Error 13 : Cannot Activate_Table - Table outside range";
    default:
        return "Aborting";
    }
}

void Field_Error(std::uint8_t code, double number) {
    Fast_Write(1, 12, 0, 7, Cut_To(Field_Error_Text(code, number)));
    // The key is only detected, not read.
    while (!pc::key_pressed()) {
    }
    pc::end_program(FieldErrorExitCode);
}

void Beep() {
    const FieldTable* table = Active_Table();
    // Before a table exists there is no BeepOn to consult, so the call stays silent.
    if (table == nullptr || !table->BeepOn) return;
    // The delay blocks the caller, so input waits until the tone has ended.
    pc::speaker_on(750);
    pc::delay_ms(150);
    pc::speaker_off();
}
