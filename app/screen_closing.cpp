// The closing screen: where to upload the application file, the group's boards and the
// logon to use there (the board details come from the deployment data).
#include "app/board_data.h"
#include "app/screen_painter.h"
#include "app/screens.h"

namespace {

void Paint_Board(Canvas& canvas, int row, const Board& board) {
    const int name_col = 17 - static_cast<int>(pc::cp437::length(board.name));
    Paint_Data(canvas, name_col, row, board.name, Colouring::Words);
    Paint_Data(canvas, 18, row, board.phone, Colouring::Phone);
    Paint(canvas, 36, row, "[{WHQ}]", Colouring::Plain);
    Paint_Data(canvas, 43, row, board.sysop, Colouring::Words);
}

ScreenImage Build_Closing() {
    Canvas canvas;
    Clear_Canvas(canvas);
    Paint(canvas, 1, 1, "▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█", Colouring::Plain);
    Paint(canvas, 1, 2, "YoUR APPLY HAS BεN SAVεD AND CALLεD AS", Colouring::Words);
    Paint(canvas, 45, 2, "█", Colouring::Plain);
    Paint(canvas, 1, 3, "YoUR HANDLε.APP PLεASε UPLOAD THiZ PHiLε", Colouring::Words);
    Paint(canvas, 45, 3, "▌", Colouring::Plain);
    Paint(canvas, 1, 4, "To oNε oF THiZ COOL BoARDS:", Colouring::Words);
    Paint(canvas, 45, 4, "▌", Colouring::Plain);
    Paint(canvas, 45, 5, "·", Colouring::Plain);
    Paint(canvas, 45, 6, "{·}", Colouring::Plain);
    Paint_Board(canvas, 8, kBoards[0]);
    Paint_Board(canvas, 9, kBoards[1]);
    // The first four words are parted by FFh bytes (U+00A0), which show blank.
    Paint(canvas, 26, 11, "LOGON\u00A0iN\u00A0THiZ\u00A0BOARDS AS", Colouring::Words);
    Paint(canvas, 38, 12, "USR:", Colouring::Words);
    Paint_Data(canvas, 43, 12, kLogonUser, Colouring::Words);
    Paint(canvas, 38, 13, "PWD:", Colouring::Words);
    Paint(canvas, 42, 13, "\u00A0", Colouring::Plain);  // FFh, shows blank
    Paint_Data(canvas, 43, 13, kLogonPassword, Colouring::Words);
    return Finish_Image(canvas);
}

}  // namespace

const ScreenImage& Closing_Screen() {
    static const ScreenImage image = Build_Closing();
    return image;
}
