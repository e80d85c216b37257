/*
 * Passes each finished frame and its change to the current backend, or asks it to reshow the last.
 */
#include "kit/gfx/present.h"

namespace kit {

void PresentFrame(const FrameView& frame, const FrameChange& change) {
    CurrentBackend().PresentChange(frame, change);
}

bool ShowFrameAgain() {
    return CurrentBackend().ShowLastFrameAgain();
}

}  // namespace kit
