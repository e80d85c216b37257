#pragma once

// What the drawing of the pictures keeps between frames beside the records: for each string
// picture, by picture number, the composed image of its still text and the copy its walks go
// over. The records never hold it, so a copy of the
// pictures (a save snapshot) shares nothing with the drawing, and a number shown again with
// another text finds its kept image out of date by the image's own checks.

#include <cstdint>

#include "presentation/text/composed_text.h"

// The kept text of the picture of that number (made empty when missing).
ComposedText& KeptPictureText(int32_t number);
// Counts one drawn layer; texts of pictures not drawn for many layers are given up.
void AgePictureDrawCache();
// Gives up everything kept (the live pictures were cleared with their images).
void ClearPictureDrawCache();
