// The colours of a console that takes no virtual-terminal sequences: each of the 16 text
// colours becomes the console colour of the same number while the VGA palette is at its
// defaults, and the fade's blanked registers show black.
#include <gtest/gtest.h>

#include "host/windows_console_host.h"
#include "pc/picture.h"
#include "pc/machine.h"

TEST(WindowsCells, TheDefaultPaletteGivesEachTextColourItsOwnConsoleColour) {
    pc::power_on();
    pc::Picture picture;
    pc::capture_picture(picture);
    for (std::uint16_t c = 0; c < 16; ++c) {
        EXPECT_EQ(host::WindowsConsoleHost::console_colour(picture.rgb[c]), c) << "text colour " << c;
    }
    EXPECT_EQ(host::WindowsConsoleHost::console_colour(0x000000), 0) << "a blanked register";
    EXPECT_EQ(host::WindowsConsoleHost::console_colour(0x0000A8), 1) << "nearly blue";
    EXPECT_EQ(host::WindowsConsoleHost::console_colour(0xAA0000), 4) << "red, not blue";
}
