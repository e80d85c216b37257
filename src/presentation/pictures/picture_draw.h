#pragma once

// Drawing one picture. Works out the picture's present state from its target and start values
// and its effects, places it by its kind (image cells, text, shape, 3 x 3 frame, four corners),
// stores its screen box (or quadrilateral) for hit tests and, with `draw`, draws it through
// the kit with its blend mode, opacity and colour. Without `draw` no kit drawing state changes.

#include "presentation/pictures/picture.h"

void DrawPicture(Picture& picture, bool draw);

// The shape or 3 x 3 frame of a shape picture in the box (left, top)-(right, bottom), game
// pixels, with the drawing state already set; `angle` (radians) turns a tiled frame's centre.
void DrawPictureShape(const Picture& picture, double left, double top, double right, double bottom,
                      double angle);
