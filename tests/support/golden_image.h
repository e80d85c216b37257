#pragma once

// Golden frames: a drawn frame compared pixel for pixel with a PNG that a person has looked at
// once. PELTA_UPDATE_GOLDENS=1 writes the frame as the new golden instead (look at it before
// committing it).

#include <string>

#include "kit/gfx/image_codec.h"

namespace test_support {

// Frames without alpha are compared on their colours; frames with alpha on all four channels.
// On a mismatch the frame is written to `actual_path` so it can be looked at beside the golden.
void ExpectFrameMatchesGolden(const kit::PixelRows& frame, const std::string& golden_path,
                              const std::string& actual_path);

}  // namespace test_support
