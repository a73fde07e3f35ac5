// Showing a screen image: its cells go to the colour text page in one block.
#include "app/screens.h"

#include "pc/machine.h"

void Show_Screen(const ScreenImage& image) {
    pc::copy_to_video(pc::kColourSegment, 0, Image_Cells(image), pc::kPageBytes);
}
