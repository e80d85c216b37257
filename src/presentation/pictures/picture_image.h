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
// The same without the cache: the image and cells become the picture's own (filtered copies),
// kept as below.
bool LoadPictureImageUncached(Picture& picture, int32_t across, int32_t down,
                              const std::string& name);

// The images a picture made for itself (a filtered copy and the cells cut from it, an image loaded
// past the cache). The record only names them, and so do its copies (a save snapshot's), so they
// are owned here, each deleted exactly once: when the code that made it gives it up, or when the
// live pictures are cleared with their images.
void KeepPictureImage(int32_t handle);
// Deletes `handle` when it is kept above; any other handle (the image cache's) is left alone.
void DropPictureImage(int32_t handle);
// Deletes every image kept above.
void DropAllPictureImages();

// Points a picture of a kept capture ("<SCREENSHOT>", "<MAP_SCREENSHOT>") at the capture as
// it is now, after the captures were made anew: the cache entries of its name become views of
// the new capture with their cells cut again, and the picture takes the image and cells of the
// one cut into its divisions. Its cell size (a cut-out's included) stays; pictures of files
// are left alone.
void CutPictureCells(Picture& picture);

// True when the path ends in ".avi", ".mp4", ".mpg" or ".ogv" in any case.
bool IsMovieFile(const std::string& path);
