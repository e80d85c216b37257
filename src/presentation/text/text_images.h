#pragma once

// Where text takes its inline images ("\img[...]") from: the game's graph cache
// (core/imagecache), which loads each image of the data folder once, by name, and keeps it
// until the cache is released.

#include <cstdint>
#include <string>

// Load results below 0.
constexpr int32_t kTextImageMissing = -1;   // no such file: the text reports it
constexpr int32_t kTextImageReported = -2;  // the file could not be read; already reported

// The whole image of a name relative to the data folder: a handle above 0; 0 when the cache
// has the name without a usable image; kTextImageMissing or kTextImageReported.
int32_t LoadTextImage(const std::string& name);
