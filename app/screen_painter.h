// Builds the screen images from rows of text and the colour rules they follow.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/screens.h"

// How the characters of a text are coloured (all on black unless stated).
enum class Colouring {
    Scheme,    // form labels: bullet 9, the label's first letter 15, colons and "1." items 15, rest 7
    Words,     // first character of every word 15, colons 15, rest 7
    Plain,     // colour 7
    Phone,     // "+" 15, rest 7
    Title,     // frame 7, square brackets 8, the title 15
    MenuItem,  // digit 7, dots 8, capitals 9, small letters 3, other marks 1
    Logo,      // block letters: body 9 on 1, top edges 9, shadows 1, shadow strokes 15
};

// A screen image under construction: 2000 cells, all blank to start with.
struct Canvas {
    std::uint8_t cells[pc::kPageBytes];
};

void Clear_Canvas(Canvas& canvas);

// Writes a UTF-8 text from `col`, `row` (both from 1) coloured by `colouring`. Inside the text,
// "{...}" marks characters that are colour 15 and "<...>" characters that are colour 7,
// whatever the rule says; the marks themselves take no cell. Characters past column 80 are
// dropped.
void Paint(Canvas& canvas, int col, int row, std::string_view text, Colouring colouring);

// As Paint, for data that may hold any character: no marks are read.
void Paint_Data(Canvas& canvas, int col, int row, std::string_view text, Colouring colouring);

ScreenImage Finish_Image(const Canvas& canvas);
