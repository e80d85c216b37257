#pragma once

// The picture commands over ranges of picture numbers, the queries about one picture and the
// per-frame list step.
//
// Range forms take first <= last (the picture command orders them).

#include <array>
#include <cstdint>
#include <string>

#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_request.h"

// Carries out a request over its range of numbers: a show on every number (a record made for
// each one missing), a move, an erase or the clearing of the delayed commands on every picture
// of the range that exists.
void RunPictureRequest(PictureList& list, const PictureRequest& request);

// Effect codes 15 and 16 copy or move picture p1 onto the range; 1001 and 1002 switch drawing
// through the screen mask on and off; other codes go to the effect code.
void PictureEffectRange(PictureList& list, int32_t first, int32_t last, int32_t code, int32_t p1,
                        int32_t p2, int32_t p3, int32_t frames);
void CopyPictureToRange(PictureList& list, int32_t first, int32_t last, int32_t source, bool move);

// One property of a picture (codes 0..22; -1 for others).
int32_t GetPictureProperty(Picture& picture, int32_t code);
// The property of the picture with that number; -1 when there is none (0 for code 9, exists).
int32_t GetPicturePropertyByNumber(PictureList& list, int32_t number, int32_t code);
// A string picture's text (still encoded), otherwise its file name; "<<NotFound>>" when there
// is no picture of that number.
std::string GetPictureText(PictureList& list, int32_t number);

// The text of the highest-numbered string picture under the mouse (F2 copies it); empty when
// there is none.
std::string PointedPictureText(PictureList& list);

// The per-frame step: every picture updated once, erased pictures without delayed commands
// removed (a run of them at once), the index rebuilt, released cached images purged.
void UpdatePictureList(PictureList& list);
// Draws the pictures of one layer (-2: -100000 and below; -1: -99999..-1; 0: 0..99999;
// 1: 100000 and above) in ascending number.
void DrawPictureLayerOf(PictureList& list, int32_t layer);
