#pragma once

// Changing a shown picture: the shows, the timed moves, the erase and the per-frame step of one
// picture. Each reads a PictureRequest (picture_request.h) and sets the record from it.

#include <array>
#include <cstdint>
#include <string>

#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_request.h"

// The picture's colour offsets for a colour argument: (c - 100) * 2.55 per channel, truncated.
std::array<int32_t, 3> ColourOffsets(int32_t colour);
// The colour targets of a show, move or erase: the offsets of `colour`, unless it keeps the
// present colour.
void SetColourTargets(Picture& picture, int32_t colour);

// What a show, move or erase request does to one picture: the show, move or erase of its
// operation and form, run now, or with a delay of 1 or more the request joining the picture's
// delayed commands. A range chooses it once for all its pictures. Clearing the delayed commands
// is a step of the range of its own and changes nothing here.
using PictureChange = void (*)(Picture& picture, const PictureRequest& request);
PictureChange ChangeFor(const PictureRequest& request);
inline void ChangePicture(Picture& picture, const PictureRequest& request) {
    ChangeFor(request)(picture, request);
}

// The changes themselves; they run now and do not read the delay.
// An image or shape-mode show (Form::kImage, Form::kShape).
void ShowPicture(Picture& picture, const PictureRequest& request);
// A show of an image by its four corners; x and y are unused.
void ShowCornerPicture(Picture& picture, const PictureRequest& request);
// A string picture's show: the text is the name; the divisions are unused.
void ShowStringPicture(Picture& picture, const PictureRequest& request);
void MovePicture(Picture& picture, const PictureRequest& request);
// Moves the four corners (x0, y0 top-left, x1, y1 top-right, x2, y2 bottom-left, x3, y3
// bottom-right); x and y are unused.
void MovePictureCorners(Picture& picture, const PictureRequest& request);
// Reads the frames and the colour.
void ErasePicture(Picture& picture, const PictureRequest& request);
// Ends the picture at once; the list step removes it.
void DiscardPicture(Picture& picture);

// With no change running, the next change starts from the targets: every start value takes its
// target (the corner positions when `corners`, else the position).
void StartFromTargets(Picture& picture, bool corners);
// Before a show or move sets new targets: while a change runs, the values shown now become the
// starts (the corner positions when `corners`, else the position, truncated to whole pixels; the
// zooms, the angle and the colours), so that the new change goes on from where the picture
// stands; the opacity, pattern and blend keep their starts. With no change running,
// StartFromTargets.
void StartFromValuesShown(Picture& picture, bool corners);
// The corners' part of StartFromValuesShown alone (their targets with no change running).
void StartCornersFromShown(Picture& picture);
// The mean of the four start corners (x, y).
std::array<double, 2> StartCornersCentre(const Picture& picture);
// A show or move by position of a picture drawn from its corners: the corner targets are the
// start corners moved by (x, y) when `relative`, else moved so that their centre, truncated to
// whole pixels, comes to (x, y).
void MoveCornerTargetsTo(Picture& picture, int32_t x, int32_t y, bool relative);

// The per-frame step: due delayed commands, the text reveal, the effects, the countdown; then,
// for a shown picture, a change of no frames counts one, a fading-out picture's starts take
// its targets and the codes a visible text has revealed take effect (WalkTextReveal), so that
// the drawing reads the record as it stands and writes nothing.
void UpdatePicture(Picture& picture);
