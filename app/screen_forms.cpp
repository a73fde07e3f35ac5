// The three form screens: a title frame on row 1 and the labels of the fields.
#include <string_view>

#include "app/screen_painter.h"
#include "app/screens.h"

namespace {

// One run of text and the cell where it starts, counted from 1. Row comes before column here, the
// reverse of Paint's arguments.
struct Line {
    int row;
    int col;
    Colouring colouring;
    std::string_view text;  // "<...>" marks characters in colour 7
};

// Paints a form's table onto a blank canvas. N is deduced from the array, so a line can be added
// without keeping a count.
template <std::size_t N>
ScreenImage Build(const Line (&lines)[N]) {
    Canvas canvas;
    // A new Canvas holds indeterminate bytes, and the lines cover only part of it, so clearing
    // comes first.
    Clear_Canvas(canvas);
    for (const Line& line : lines) Paint(canvas, line.col, line.row, line.text, line.colouring);
    return Finish_Image(canvas);
}

constexpr auto S = Colouring::Scheme;
constexpr auto T = Colouring::Title;

// The marked i in the title gets colour 7 between letters of colour 15. Its marks take no cell, so
// the frame lines up only once they are taken out.
constexpr Line kCourier[] = {
    {1, 15, T, "╒═══════════════[    COUR<i>ERS     ]══════════════╕"},
    {3, 6, S, "■  Handle                     :"},
    {4, 6, S, "■  Real First Name            :"},
    {5, 6, S, "■  Voice #                    :"},
    {6, 6, S, "■  Best time to call          :"},
    {7, 6, S, "■  Country                    :"},
    {8, 6, S, "■  Can you call International :"},
    {9, 6, S, "■  Former/Current Group(s)    :"},
    {11, 13, S, "1."},
    {12, 13, S, "2."},
    {13, 13, S, "3."},
    {15, 6, S, "■  Top 3 boards you're on (Add numbers, accounts WILL be verified):"},
    {17, 13, S, "1."},
    {18, 13, S, "2."},
    {19, 13, S, "3."},
};

// The numbers 2 to 4 line up under the "1." that ends row 9: that text starts in column 6 and has
// 45 characters before the "1.", so it lands in column 51.
constexpr Line kDistro[] = {
    {1, 13, T, "╒═══════════════[ DiSTR<i>BUTiON S<i>TE'S ]══════════════╕"},
    {3, 6, S, "■  Handle   :"},
    {4, 6, S, "■  Name     :"},
    {5, 6, S, "■  Voice #  :"},
    {6, 6, S, "■  Country  :"},
    {7, 6, S, "■  Modem    :"},
    {8, 6, S, "■  BBS Name :"},
    {9, 6, S, "■  Nodes                          ■  BBS # : 1."},
    {10, 51, S, "2."},
    {11, 51, S, "3."},
    {12, 51, S, "4."},
    {13, 6, S, "■  Meggage  :                     ■  BBS Software  :"},
    {15, 6, S, "■  Former/Current Group(s):"},
    {17, 10, S, "1."},
    {18, 10, S, "2."},
    {19, 10, S, "3."},
};

constexpr Line kUtil[] = {
    {1, 15, T, "╒═══════════════[     UT<i>L's      ]══════════════╕"},
    {3, 6, S, "■  Handle                     :"},
    {4, 6, S, "■  Real First Name            :"},
    {5, 6, S, "■  Voice #                    :"},
    {6, 6, S, "■  Best time to call          :"},
    {7, 6, S, "■  Country                    :"},
    {8, 6, S, "■  Can you call International :"},
    {9, 6, S, "■  Language you program in    :"},
    {10, 6, S, "■  Former/Current Group(s)    :"},
    {12, 13, S, "1."},
    {13, 13, S, "2."},
    {14, 13, S, "3."},
    {16, 6, S, "■  What can you do for {QVZ} (eg) Write UTiLs/Ansi/Demos/PPE'S"},
    {18, 13, S, "1."},
    {19, 13, S, "2."},
    {20, 13, S, "3."},
    {21, 13, S, "4."},
};

}  // namespace

// The image is built on the first call and kept until the program ends, so the reference stays
// valid and later calls do no painting.
const ScreenImage& Courier_Screen() {
    static const ScreenImage image = Build(kCourier);
    return image;
}

const ScreenImage& Distro_Screen() {
    static const ScreenImage image = Build(kDistro);
    return image;
}

const ScreenImage& Util_Screen() {
    static const ScreenImage image = Build(kUtil);
    return image;
}
