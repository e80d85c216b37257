#pragma once

// Drawing one picture. Works out the picture's present state from its target and start values
// and its effects, places it by its kind (image cells, text, shape, 3 x 3 frame, four corners)
// and draws it through the kit with its blend mode, opacity and colour.
//
// The drawing only reads the record: what a picture's state is (its frames, the starts of a
// fade-out, its text's reveal) the commands and the list step keep, so a frame drawn twice or
// not at all changes nothing. Its place and hit box are worked out from the record and the
// screen whenever they are asked for (PlacePicture); what the drawing keeps between frames lives
// in the pictures' draw cache (picture_draw_cache.h).

#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_geometry.h"

void DrawPicture(const Picture& picture);

// The screen and map the picture is shown over now.
PictureView PictureViewOf(const Picture& picture);
// Where the picture stands now, with its hit box, as a draw now would place it.
PictureGeometry PlacePicture(const Picture& picture);

// The shape or 3 x 3 frame of a shape picture in the box (left, top)-(right, bottom), game
// pixels, with the drawing state already set; `angle` (radians) turns a tiled frame's centre.
void DrawPictureShape(const Picture& picture, double left, double top, double right, double bottom,
                      double angle);
