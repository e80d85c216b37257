#pragma once

// The one place where a finished frame leaves the renderer for the window.

#include <cstdint>

#include "kit/backend/backend.h"

namespace kit {

void PresentFrame(const FrameView& frame, const FrameChange& change);
// The frame to show is the one the window was last given; false when the window has none to
// show again, and the frame must be handed over.
bool ShowFrameAgain();

}  // namespace kit
