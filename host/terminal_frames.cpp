/*
 * Frames are drawn from the picture changed() captured last, so call changed() before make().
 */
#include "host/terminal_frames.h"

#include "pc/picture.h"

namespace host {

void FrameMaker::invalidate() {
    presenter_.invalidate();
    force_ = true;
}

bool FrameMaker::changed() {
    pc::capture_picture(picture_);
    return force_ || !(picture_ == last_);
}

void FrameMaker::make(std::string& out, bool draw) {
    if (bell_) out += '\a';
    bell_ = false;
    // Leaves last_ and force_ untouched, so undrawn changes stay pending.
    if (!draw) return;
    presenter_.frame(picture_, out);
    last_ = picture_;
    force_ = false;
}

}  // namespace host
