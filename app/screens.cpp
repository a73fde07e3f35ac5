// Stand-in until the screen images land.
#include "app/screens.h"

#include "app/banner.h"
#include "pc/machine.h"

namespace {
ScreenImage blank_image() {
    ScreenImage image{};
    return image;
}
}  // namespace

const ScreenImage& Menu_Screen() { static const ScreenImage i = blank_image(); return i; }
const ScreenImage& Courier_Screen() { return Menu_Screen(); }
const ScreenImage& Distro_Screen() { return Menu_Screen(); }
const ScreenImage& Util_Screen() { return Menu_Screen(); }
const ScreenImage& Closing_Screen() { return Menu_Screen(); }

void Show_Screen(const ScreenImage& image) {
    pc::copy_to_video(pc::kColourSegment, 0, image.data() + 6, 4000);
}

const std::array<std::string, 13>& Logo_Lines() {
    static const std::array<std::string, 13> lines{};
    return lines;
}
