/*
 * Turns picture requests into changes of a picture record, and runs each record's per-frame step.
 * ChangeFor picks the handler for a request. The moves and the erase set targets and a length
 * after the start helpers have frozen the values shown now as the new starts, so a change that
 * interrupts another continues from where the picture stands. UpdatePicture runs a record's
 * delayed commands, effects, movie and countdown once a frame, then settles its starts for the
 * next draw.
 */
#include "presentation/pictures/picture_changes.h"

#include <algorithm>
#include <cmath>

#include "core/game_state.h"
#include "core/imagecache/image_cache.h"
#include "presentation/effects/picture_effects.h"
#include "presentation/effects/picture_filters.h"
#include "presentation/pictures/picture_errors.h"
#include "presentation/pictures/picture_geometry.h"
#include "presentation/pictures/picture_movie.h"
#include "presentation/pictures/picture_queue.h"

namespace {

// A move takes the opacity shown now as its start too (a show keeps the start it has); with no
// change running, every start takes its target.
void RefreshStartValues(Picture& p) {
    // The countdown is ticked first, so the values frozen below are those of this frame; a change
    // that ran out becomes -1 and its starts simply take the targets.
    p.TickPictureFrames();
    if (p.FramesLeft > 0)
        p.StartOpacity =
            ValueShownNow(p.Opacity, p.StartOpacity, p.FramesLeft, std::max(p.Frames, 1));
    StartFromValuesShown(p, p.CornerMode);
    // The origin has no interpolation, so its start always takes the current origin.
    p.StartOrigin = p.Origin;
}

void SetMoveTargets(Picture& p, const PictureRequest& a) {
    if (!KeepsValue(a.pattern)) p.Pattern = a.pattern;
    if (!KeepsValue(a.opacity)) p.Opacity = a.opacity;
    if (a.blend != PictureBlend::kKeep) p.Blend = a.blend;
    // The zoom changes only when both axes are given; keeping either one keeps both.
    if (!KeepsValue(a.zoom_x) && !KeepsValue(a.zoom_y)) {
        p.ZoomX = a.zoom_x;
        p.ZoomY = a.zoom_y;
    }
    if (!KeepsValue(a.angle)) p.Angle = a.angle;
    SetColourTargets(p, a.colour);
}

// The pattern check of a move; false after the message.
bool MovePatternFits(Picture& p) {
    if (p.IsStringPicture) {
        // A string picture has no pattern to check; its cell size is measured again from its text
        // instead.
        p.Text.MeasureText(&p.CellWidth, &p.CellHeight);
        return true;
    }
    if (p.IsShapePicture) return true;
    return CheckPatternFits(p);
}

// A move of the position to (x, y); a move of the four corners of a string or shape picture
// moves it to its first corner.
void MoveTo(Picture& p, const PictureRequest& a, int32_t x, int32_t y) {
    RefreshStartValues(p);
    if (!p.CornerMode) {
        // A relative move adds to the start, which RefreshStartValues has just set to the position
        // shown now, not to the old target.
        p.X = a.relative ? p.StartX + x : x;
        p.Y = a.relative ? p.StartY + y : y;
    } else {
        MoveCornerTargetsTo(p, x, y, a.relative);
    }
    SetMoveTargets(p, a);
    // The new length is set only after the pattern check passes; when it fails, the targets above
    // are already changed.
    if (!MovePatternFits(p)) return;
    p.FramesLeft = p.Frames = a.frames;
}

// The handler for a cleared queue; it leaves the record as it is.
void Unchanged(Picture&, const PictureRequest&) {}

}  // namespace

PictureChange ChangeFor(const PictureRequest& r) {
    using Operation = PictureRequest::Operation;
    using Form = PictureRequest::Form;
    // The order decides the handler: a queue clear is never queued itself, every other request
    // with a delay goes to the queue whatever its operation, and only an immediate request reaches
    // erase, move or show.
    if (r.operation == Operation::kClearQueue) return Unchanged;
    if (r.delay >= 1) return QueuePictureRequest;
    if (r.operation == Operation::kErase) return ErasePicture;
    if (r.operation == Operation::kMove)
        return r.form == Form::kCorners ? MovePictureCorners : MovePicture;
    switch (r.form) {
        case Form::kText:
            return ShowStringPicture;
        case Form::kCorners:
            return ShowCornerPicture;
        case Form::kImage:
        // Image and shape shows share ShowPicture.
        case Form::kShape:
            break;
    }
    return ShowPicture;
}

std::array<int32_t, 3> ColourOffsets(int32_t colour) {
    // Each channel is a percent with 100 as neutral, scaled to an offset of about -255..255 and
    // truncated: channel 100 gives 0, and channel 150 gives 50 x 2.55 = 127.
    const int32_t r = colour / 65536, g = (colour % 65536) / 256, b = colour % 256;
    auto offset = [](int32_t c) { return int32_t((c - 100) * 2.55); };
    return {offset(r), offset(g), offset(b)};
}

void SetColourTargets(Picture& p, int32_t colour) {
    // A colour that KeepsColour accepts leaves all three targets unchanged.
    if (KeepsColour(colour)) return;
    const std::array<int32_t, 3> c = ColourOffsets(colour);
    p.Red = c[0];
    p.Green = c[1];
    p.Blue = c[2];
}

void MovePicture(Picture& p, const PictureRequest& a) {
    MoveTo(p, a, a.x, a.y);
}

void MovePictureCorners(Picture& p, const PictureRequest& a) {
    const std::array<int32_t, 8>& corners = a.corners;
    // String and shape pictures never enter corner mode; they are moved by the first corner pair
    // as a position.
    if (p.IsStringPicture || p.IsShapePicture) {
        MoveTo(p, a, corners[0], corners[1]);
        return;
    }
    // A plain picture is first turned into corner mode: the rectangle it covers now becomes both
    // the target and the start corners. For example, with origin 4 (bottom-right), X 200, cell
    // width 32 and zoom 100, the left edge is 200 - 32 = 168.
    if (!p.CornerMode) {
        auto h = [](int32_t o, double w) {
            return (o == 1 || o == 5 || o == 6) ? w / 2 : (o == 3 || o == 4) ? w : 0.0;
        };
        auto v = [](int32_t o, double hgt) {
            return o == 1 ? hgt / 2 : (o == 2 || o == 4 || o == 6) ? hgt : 0.0;
        };
        const double tw = p.CellWidth * p.ZoomX / 100, th = p.CellHeight * p.ZoomY / 100;
        const double t_left = p.X - h(p.Origin, tw), t_top = p.Y - v(p.Origin, th);
        double left = t_left, top = t_top, width = tw, height = th;
        // While a change is set, the rectangle is interpolated between the start and target
        // rectangles. The width uses the interpolated zoom with the current cell width, and k is 0
        // when FramesLeft is 0.
        if (p.FramesLeft != -1) {
            const double sw = p.StartCellWidth * p.StartZoomX / 100,
                         sh = p.StartCellHeight * p.StartZoomY / 100;
            const double s_left = p.StartX - h(p.StartOrigin, sw),
                         s_top = p.StartY - v(p.StartOrigin, sh);
            const double k = double(std::max(p.FramesLeft, 0)) / std::max(p.Frames, 1);
            left = t_left + (s_left - t_left) * k;
            top = t_top + (s_top - t_top) * k;
            width = (p.ZoomX + (p.StartZoomX - p.ZoomX) * k) * p.CellWidth / 100;
            height = (p.ZoomY + (p.StartZoomY - p.ZoomY) * k) * p.CellHeight / 100;
        }
        // At window scale 1, the right and bottom edges round up from a half: an edge at 30.5
        // becomes 31, while at other scales it becomes 30.
        const double r = Game().globals.WindowScale == 1 ? 0.5 : 0.0;
        const double L = std::trunc(left), T = std::trunc(top), R = std::trunc(left + width + r),
                     B = std::trunc(top + height + r);
        p.CornerX = p.StartCornerX = {L, R, L, R};
        p.CornerY = p.StartCornerY = {T, T, B, B};
        p.CornerMode = 1;
    }
    // Both corner arrays now hold the same rectangle, so the refresh keeps it as the start of the
    // corner move.
    RefreshStartValues(p);
    for (size_t i = 0; i < 4; ++i) {
        // Relative corners offset the start corners, which are the corners shown now.
        p.CornerX[i] = (a.relative ? p.StartCornerX[i] : 0) + corners[2 * i];
        p.CornerY[i] = (a.relative ? p.StartCornerY[i] : 0) + corners[2 * i + 1];
    }
    SetMoveTargets(p, a);
    if (!MovePatternFits(p)) {
        // A failed pattern check leaves the picture out of corner mode, though its corner arrays
        // stay as set.
        p.CornerMode = 0;
        return;
    }
    p.FramesLeft = p.Frames = a.frames;
    p.CornerMode = 1;
}

void ErasePicture(Picture& p, const PictureRequest& a) {
    const int32_t frames = a.frames, colour = a.colour;
    // An erase already running is neither restarted nor given a new length.
    if (p.Erasing) return;
    p.FramesLeft = p.Frames = frames;
    // The fade's colour starts from the current colour targets, not from the values shown.
    p.StartRed = p.Red;
    p.StartGreen = p.Green;
    p.StartBlue = p.Blue;
    SetColourTargets(p, colour);
    p.Erasing = 1;
    // With no length, the picture is erased at once and its images dropped; otherwise
    // UpdatePicture counts the length down and discards the picture at 0.
    if (frames <= 0) {
        ClearPictureFilterCopy(p);
        p.Erased = 1;
        p.Image = p.PreviousImage = 0;
    }
}

void DiscardPicture(Picture& p) {
    MarkImagePurgeCandidate(0, p.Number, p.FileName);
    ClearPictureFilterCopy(p);
    p.Erased = 1;
    p.NotShown = 1;
    p.Image = p.PreviousImage = 0;
}

void UpdatePicture(Picture& p) {
    // Most pictures wait for no delayed command: the list step skips the call for them.
    if (!p.QueuedArgs.empty()) RunDuePictureRequests(p);
    if (p.IsStringPicture) p.Text.AdvanceTextReveal();
    StepPictureEffects(p);
    StepPictureMovie(p);
    if (p.Erasing) {
        // An erase counts down without the -1 clamp, so any value at or below 0 ends it.
        p.FramesLeft -= Game().globals.TicksPerFrame;
        if (p.FramesLeft <= 0) DiscardPicture(p);
    } else {
        p.TickPictureFrames();
    }
    if (p.Erased || p.NotShown) return;
    // What a shown picture's next frame is drawn from, settled here (once a frame, drawn or
    // not): a change of no frames counts one, and a fading-out picture stands at its targets.
    if (p.Frames < 1) p.Frames = 1;
    if (p.Erasing) {
        p.StartX = p.X;
        p.StartY = p.Y;
        p.StartZoomX = p.ZoomX;
        p.StartZoomY = p.ZoomY;
        p.StartAngle = p.Angle;
        p.StartCornerX = p.CornerX;
        p.StartCornerY = p.CornerY;
    }
    // The codes of the text revealed so far take effect here, where the draw of a text it
    // shows once walked them.
    if (p.IsStringPicture && PictureOpacityNow(p) >= 1) WalkTextReveal(p.Text);
}

// After this, start equals target, so nothing moves. The flag picks which position pair is copied;
// the origin is not touched.
void StartFromTargets(Picture& p, bool corners) {
    if (corners) {
        p.StartCornerX = p.CornerX;
        p.StartCornerY = p.CornerY;
    } else {
        p.StartX = p.X;
        p.StartY = p.Y;
    }
    p.StartPattern = p.Pattern;
    p.StartOpacity = p.Opacity;
    p.StartBlend = p.Blend;
    p.StartAngle = p.Angle;
    p.StartZoomX = p.ZoomX;
    p.StartZoomY = p.ZoomY;
    p.StartRed = p.Red;
    p.StartGreen = p.Green;
    p.StartBlue = p.Blue;
}

void StartCornersFromShown(Picture& p) {
    if (p.FramesLeft <= 0) {
        p.StartCornerX = p.CornerX;
        p.StartCornerY = p.CornerY;
        return;
    }
    const int32_t left = p.FramesLeft, total = std::max(p.Frames, 1);
    for (size_t i = 0; i < 4; ++i) {
        // Corner starts are truncated toward zero to whole pixels: target 100, start 0, with 1 of
        // 3 frames left, gives 33.33, which becomes 33.
        p.StartCornerX[i] = std::trunc(ValueShownNow(p.CornerX[i], p.StartCornerX[i], left, total));
        p.StartCornerY[i] = std::trunc(ValueShownNow(p.CornerY[i], p.StartCornerY[i], left, total));
    }
}

void StartFromValuesShown(Picture& p, bool corners) {
    // Pattern, opacity and blend keep their starts while a change runs; RefreshStartValues sets
    // the opacity separately. Zooms use the double form and are not truncated.
    if (p.FramesLeft <= 0) {
        StartFromTargets(p, corners);
        return;
    }
    const int32_t left = p.FramesLeft, total = std::max(p.Frames, 1);
    if (corners) {
        StartCornersFromShown(p);
    } else {
        p.StartX = std::trunc(ValueShownNow(p.X, p.StartX, left, total));
        p.StartY = std::trunc(ValueShownNow(p.Y, p.StartY, left, total));
    }
    p.StartZoomX = ValueShownNow(p.ZoomX, p.StartZoomX, left, total);
    p.StartZoomY = ValueShownNow(p.ZoomY, p.StartZoomY, left, total);
    p.StartAngle = ValueShownNow(p.Angle, p.StartAngle, left, total);
    p.StartRed = ValueShownNow(p.Red, p.StartRed, left, total);
    p.StartGreen = ValueShownNow(p.Green, p.StartGreen, left, total);
    p.StartBlue = ValueShownNow(p.Blue, p.StartBlue, left, total);
}

std::array<double, 2> StartCornersCentre(const Picture& p) {
    double sx = 0, sy = 0;
    for (size_t i = 0; i < 4; ++i) {
        sx += p.StartCornerX[i];
        sy += p.StartCornerY[i];
    }
    // The mean of the four start corners, used as the anchor of an absolute move.
    return {sx / 4, sy / 4};
}

void MoveCornerTargetsTo(Picture& p, int32_t x, int32_t y, bool relative) {
    double dx = x, dy = y;
    // An absolute move shifts by the distance from the truncated start centre to (x, y): centre
    // (50.5, 20) and x 100 give dx 50. A relative move shifts by (x, y) itself.
    if (!relative) {
        const auto [cx, cy] = StartCornersCentre(p);
        dx = x - std::trunc(cx);
        dy = y - std::trunc(cy);
    }
    for (size_t i = 0; i < 4; ++i) {
        // Every corner shifts by the same amount, so the picture keeps its shape.
        p.CornerX[i] = p.StartCornerX[i] + dx;
        p.CornerY[i] = p.StartCornerY[i] + dy;
    }
}
