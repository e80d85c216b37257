#pragma once

// Putting an image into a picture: loaded through the image cache (one entry per name and
// division pair, shared by every picture that shows it) and cut into pattern cells.

#include <cstdint>
#include <string>

#include "presentation/pictures/picture.h"

// A picture is cut into fewer cells than this: a show asking for more is refused, and a saved
// picture asking for more is loaded uncut.
constexpr int32_t kMaxPictureCells = 10000;

// Loads `name` (below the data folder; "<SCREENSHOT>" and "<MAP_SCREENSHOT>" take the kept
// captures) cut into across x down cells and fills the picture's image, cells and sizes. False
// after the error screen said why (nothing for an empty name).
bool LoadPictureImage(Picture& picture, int32_t across, int32_t down, const std::string& name);
// The same without the cache: the image and cells become the picture's own (filtered copies).
bool LoadPictureImageUncached(Picture& picture, int32_t across, int32_t down,
                              const std::string& name);

// True when the path ends in ".avi", ".mp4", ".mpg" or ".ogv" in any case.
bool IsMovieFile(const std::string& path);
