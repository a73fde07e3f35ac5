// The menu screen: the logo on rows 2 to 14 and the three choices on rows 16 to 18.
#include "app/logo.h"
#include "app/screen_painter.h"
#include "app/screens.h"

namespace {

ScreenImage Build_Menu() {
    Canvas canvas;
    Clear_Canvas(canvas);
    for (int k = 1; k <= 13; ++k) Paint_Data(canvas, 1, k + 1, Logo_Drawing_Row(k), Colouring::Logo);
    Paint(canvas, 26, 16, "1.......[COURiER]", Colouring::MenuItem);
    Paint(canvas, 26, 17, "2........[DiSTRO]", Colouring::MenuItem);
    Paint(canvas, 26, 18, "3..[CODER/UTiL'S]", Colouring::MenuItem);
    return Finish_Image(canvas);
}

}  // namespace

const ScreenImage& Menu_Screen() {
    static const ScreenImage image = Build_Menu();
    return image;
}
