#pragma once

// Filters on pictures. They never touch the image a picture shares with the image cache: the
// first filter gives the picture a private copy and cuts its cells again from it; later ones
// work on that copy; clearing drops the copy and gives the picture its own image back.

#include <cstdint>
#include <vector>

struct Picture;

// One request: kind (effect code - 21) and four values.
void ApplyPictureFilter(Picture& picture, const std::vector<int32_t>& request);
void ClearPictureFilterCopy(Picture& picture);

// The parameters a request passes to the pixel filters.
int RelativePictureHue(int32_t hue);
int PictureBlurWidth(int32_t p1);
int PictureBlurStrength(int32_t p1);
