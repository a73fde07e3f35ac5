// Start-up, the menu with its palette fade-in, and the closing sequence.
#include "app/program.h"

#include "app/forms.h"
#include "app/screens.h"
#include "console/key_reader.h"
#include "console/palette.h"
#include "console/regions.h"
#include "console/video.h"
#include "fields/field_table.h"
#include "pc/machine.h"
#include "pc/text_console.h"

bool Done = false;
std::uint8_t Menu_Key = 0;
std::int16_t Fade_Step = 0;

namespace {

// The two DAC registers the fade brings up: 1 shows text colour 1 (the logo's blue),
// 9 is set alongside it.
void Blank_Fade_Registers() {
    Set_Palette(9, 0, 0, 0);
    Set_Palette(1, 0, 0, 0);
}

// 21 steps, three vertical retraces each: register 9 rises to (0, 30, 30), register 1 to
// (0, 20, 20).
void Fade_In() {
    for (Fade_Step = 0;; ++Fade_Step) {
        pc::delay_ms(1);
        Wait_Retrace();
        Wait_Retrace();
        Wait_Retrace();
        const auto g = static_cast<std::uint8_t>((3 * Fade_Step) / 2);
        const auto s = static_cast<std::uint8_t>(Fade_Step);
        Set_Palette(9, 0, g, g);
        Set_Palette(1, 0, s, s);
        if (Fade_Step == 20) break;
    }
}

// Draws the prompt, reads one key and echoes it upper-cased between the brackets.
void Read_Menu_Key() {
    pc::goto_xy(41, 20);
    pc::text_color(15);
    pc::write_text("[ ]");
    pc::goto_xy(30, 20);
    pc::text_color(7);
    pc::write_text("S\xEELECT");
    pc::goto_xy(42, 20);
    Menu_Key = pc::read_key();
    pc::text_color(7);
    Menu_Key = pc::upcase(Menu_Key);
    pc::write_char(Menu_Key);
    pc::goto_xy(42, 20);
}

// Starts the chosen form after half a second with its digit still showing.
void Start_Form(void (*form)()) {
    Done = true;
    pc::delay_ms(500);
    form();
}

void Menu_Loop() {
    while (!Done) {
        Read_Menu_Key();
        switch (Menu_Key) {
        case '1':
            Start_Form(Courier_Form);
            break;
        case '2':
            Start_Form(Distro_Form);
            break;
        case '3':
            Start_Form(Util_Form);
            break;
        case KeyEsc:
            Done = true;
            break;
        default:
            break;
        }
    }
}

// Text mode 3 (which reloads the standard palette), the closing screen, cursor to row 12.
[[noreturn]] void Close_Program() {
    pc::text_mode(3);
    Show_Screen(Closing_Screen());
    pc::goto_xy(1, 12);
    pc::end_program(0);
}

void Main_Block() {
    pc::set_check_break(false);
    Done = false;
    Menu_Key = 0;
    Fade_Step = 0;
    Blank_Fade_Registers();
    Show_Screen(Menu_Screen());
    Blank_Fade_Registers();
    Fade_In();
    Menu_Loop();
    Close_Program();
}

}  // namespace

int run_application() {
    try {
        pc::console_start();
        Detect_Adapter();
        Init_Key_Reader();
        Init_Screen_Regions();
        Init_Field_Engine();
        Main_Block();
    } catch (const pc::ProgramEnd& end) {
        return end.exit_code;
    }
    return 0;
}
