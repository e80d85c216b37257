/*
 * Applies numbered picture effect commands to a Picture and advances them once per frame.
 * SetPictureEffect starts an effect by its code, scaling a duration of two or more frames by the
 * game's ticks per frame and packing colour arguments into channels of 0..200. StepPictureEffects
 * then counts the running effects down, steps their tweens, advances the pattern animation and
 * recomputes whether pivot, zoom factor and offsets are in use.
 */
#include "presentation/effects/picture_effects.h"

#include <algorithm>
#include <cstdlib>

#include "core/game_state.h"
#include "kit/gfx/graphics.h"
#include "presentation/effects/picture_filters.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_image.h"
#include "presentation/pictures/picture_movie.h"

namespace {

// Red lands in bits 16..23, green in 8..15, blue in 0..7. Example: (0, 100, -300) gives channels
// 100, 150 and 0.
int32_t Pack(int32_t r, int32_t g, int32_t b) {
    return PackedEffectChannel(r) << 16 | PackedEffectChannel(g) << 8 | PackedEffectChannel(b);
}

// The tint shown now, each channel clamped to 0..200.
int32_t CurrentTint(const Picture& p) {
    int32_t out = 0;
    for (int shift : {16, 8, 0}) out |= std::clamp(ShownChannel(p.Tint, shift), 0, 200) << shift;
    return out;
}

void ResetEffects(Picture& p) {
    // A default-constructed Picture supplies the starting values of the tweens and colours; plain
    // counters are zeroed directly.
    const Picture fresh;
    p.FlashColor = fresh.FlashColor, p.FlashFrames = fresh.FlashFrames,
    p.FlashLeft = fresh.FlashLeft;
    p.PulseColor = fresh.PulseColor, p.PulseFrames = fresh.PulseFrames,
    p.PulseLeft = fresh.PulseLeft;
    p.Tint = fresh.Tint;
    p.Offset = fresh.Offset;
    p.ShakeAmplitudeX = p.ShakeAmplitudeY = p.ShakeCount = p.ShakePeriod = p.ShakeCounter = 0;
    p.PointZoom = fresh.PointZoom;
    p.CycleColor = p.CyclePeriod = p.CycleCounter = p.CycleMode = 0;
    p.ZoomPulseX = p.ZoomPulseY = p.ZoomPulseCounter = p.ZoomPulsePeriod = p.ZoomPulsePause = 0;
    p.AnimFirstPattern = p.AnimLastPattern = p.AnimCountdown = p.AnimStepFrames = 0;
    p.AnimMode = p.AnimPattern = 0;
    p.Pivot = fresh.Pivot;
    p.ZoomFactor = fresh.ZoomFactor;
    p.AngleOffset = fresh.AngleOffset;
    p.OpacityOffset = fresh.OpacityOffset;
    p.ZoomFactorActive = p.OffsetsActive = p.PivotActive = 0;
}

// Code 27: the filtered copy goes; a picture left without cells cuts them again from its image.
void FiltersOff(Picture& p) {
    if (p.FilteredImage == -1) return;
    ClearPictureFilterCopy(p);
    // Otherwise the image is cut row by row into DivisionsX by DivisionsY cells; with 32 by 48
    // cells, column 2 of row 1 starts at (64, 48).
    if (!p.Cells.empty()) return;
    kit::Graphics& gfx = kit::Gfx();
    for (int32_t row = 0; row < p.DivisionsY; ++row)
        for (int32_t column = 0; column < p.DivisionsX; ++column) {
            p.Cells.push_back(gfx.DeriveImage(p.Image, column * p.CellWidth, row * p.CellHeight,
                                              p.CellWidth, p.CellHeight));
            KeepPictureImage(p.Cells.back());
        }
}

void StepAnimation(Picture& p) {
    // A step length of zero or less means no animation runs.
    if (p.AnimStepFrames <= 0) return;
    if (--p.AnimCountdown != 0) return;
    const int32_t d = p.AnimLastPattern - p.AnimFirstPattern;
    // The step direction: +1, -1, or 0 when the first and last patterns are equal. Example: first
    // 5, last 2 gives d = -3 and s = -1.
    const int32_t s = d / std::max(std::abs(d), 1);
    switch (p.AnimMode) {
        // Mode 0 plays once and stops by zeroing AnimStepFrames; it is the only mode that copies
        // the pattern into p.Pattern.
        case 0:
            if (p.AnimPattern == p.AnimLastPattern) {
                p.AnimStepFrames = 0;
                return;
            }
            p.AnimCountdown = p.AnimStepFrames;
            p.AnimPattern += s;
            p.Pattern = p.AnimPattern;
            return;
        case 1:
            p.AnimCountdown = p.AnimStepFrames;
            p.AnimPattern =
                p.AnimPattern == p.AnimLastPattern ? p.AnimFirstPattern : p.AnimPattern + s;
            return;
        // Modes 2 and -2 run forward and back, turning at each end: from 1 to 3 the pattern goes
        // 2, 3, 2, 1, 2 and so on.
        case 2:
            p.AnimCountdown = p.AnimStepFrames;
            if (p.AnimPattern == p.AnimLastPattern) {
                p.AnimMode = -2;
                p.AnimPattern -= s;
            } else {
                p.AnimPattern += s;
            }
            return;
        case -2:
            p.AnimCountdown = p.AnimStepFrames;
            if (p.AnimPattern == p.AnimFirstPattern) {
                p.AnimMode = 2;
                p.AnimPattern += s;
            } else {
                p.AnimPattern -= s;
            }
            return;
        default:
            return;
    }
}

}  // namespace

int32_t PackedEffectChannel(int32_t argument) {
    // Example: -200 gives 0, 0 gives 100, and 200 or more gives 200.
    return std::clamp(argument / 2 + 100, 0, 200);
}

void SetPictureEffect(Picture& p, int code, int p1, int p2, int p3, int frames) {
    // Durations of 0 or 1 stay as given; 60 frames at 2 ticks per frame becomes 30, and 3 at 4
    // ticks becomes 0.
    if (frames >= 2) frames /= std::max(Game().globals.TicksPerFrame, 1);
    switch (code) {
        case 0:
            p.FlashColor = Pack(p1, p2, p3);
            p.FlashFrames = p.FlashLeft = frames;
            return;
        case 1:
            p.Tint.Start[0] = CurrentTint(p);
            p.Tint.Value[0] = Pack(p1, p2, p3);
            p.Tint.Frames = p.Tint.Left = frames;
            return;
        case 2:
            p.Offset.Begin({p1, p2}, frames);
            return;
        case 3:
            p.ShakeAmplitudeX = p1, p.ShakeAmplitudeY = p2, p.ShakeCount = p3;
            p.ShakePeriod = std::max(frames, 1);
            p.ShakeCounter = 2 * p.ShakePeriod;
            return;
        case 4: {
            // From an unzoomed picture the point starts where it ends: only the zoom moves.
            EffectTween<3>& z = p.PointZoom;
            const int32_t zoom_now = z.Shown(2);
            z.Begin({p1, p2, p3}, frames);
            if (zoom_now == 100) z.Start[0] = p1, z.Start[1] = p2;
            return;
        }
        case 5:
        case 6:
            p.CycleColor = Pack(p1, p2, p3);
            p.CyclePeriod = frames;
            p.CycleCounter = 0;
            // Mode 0 makes StepPictureEffects cycle over twice the period, mode 1 over one period.
            p.CycleMode = code - 5;
            return;
        case 7:
            p.ZoomPulseX = p1, p.ZoomPulseY = p2, p.ZoomPulsePause = p3;
            p.ZoomPulsePeriod = frames;
            // The counter runs from twice the period down to minus the pause before it restarts,
            // so one round lasts 2 x period + pause frames.
            p.ZoomPulseCounter = 2 * frames;
            return;
        case 8:
        case 9:
        case 10:
            p.AnimFirstPattern = p1, p.AnimLastPattern = p2;
            p.AnimStepFrames = p.AnimCountdown = frames;
            p.AnimPattern = p1;
            p.AnimMode = code - 8;
            return;
        case 11:
            p.Pivot.Begin({p1, p2}, frames);
            return;
        case 12:
            p.ZoomFactor.Begin({p1, p2}, frames);
            return;
        case 13:
            p.AngleOffset.Begin({p1}, frames);
            return;
        case 14:
            p.OpacityOffset.Begin({p1}, frames);
            return;
        case 17:
            p.PulseColor = Pack(p1, p2, p3);
            p.PulseFrames = p.PulseLeft = frames;
            return;
        case 18:
        case 19:
        case 20:
            ChangePictureMovie(p, code, p1);
            return;
        case 21:
        case 22:
        case 23:
        case 24:
        case 26:
            // Filters apply only to image pictures. The filter kind is code - 21, so code 26 is
            // kind 5.
            if (p.IsStringPicture || p.ShapeType >= 0 || p.IsMovie) return;
            p.Filters.push_back({code - 21, p1, p2, p3, frames});
            ApplyPictureFilter(p, p.Filters.back());
            return;
        case 25:
            ResetEffects(p);
            return;
        case 27:
            FiltersOff(p);
            return;
        default:
            return;
    }
}

void StepPictureEffects(Picture& p) {
    for (int32_t* left : {&p.FlashLeft, &p.PulseLeft, &p.Tint.Left, &p.Offset.Left})
        if (*left > 0) --*left;
    if (p.ShakeCount > 0 && --p.ShakeCounter <= 0) {
        // An endless shake stays odd and even in turn without ever running out.
        if (p.ShakeCount >= 100000 && p.ShakeCount % 2 == 0) p.ShakeCount += 2;
        --p.ShakeCount;
        p.ShakeCounter = 2 * p.ShakePeriod;
    }
    // Only the zoom settles: the point's start stays where the change began.
    if (p.PointZoom.Step()) p.PointZoom.Start[2] = p.PointZoom.Value[2];
    if (p.CyclePeriod > 0) {
        if (p.CycleMode == 0)
            p.CycleCounter = (p.CycleCounter + 1) % (2 * p.CyclePeriod);
        else if (p.CycleMode == 1)
            p.CycleCounter = (p.CycleCounter + 1) % p.CyclePeriod;
    }
    if (p.ZoomPulsePeriod > 0 && --p.ZoomPulseCounter <= -p.ZoomPulsePause)
        p.ZoomPulseCounter = 2 * p.ZoomPulsePeriod;
    StepAnimation(p);

    // Rest is read before Step, so the flag stays set on the frame a change ends and clears only
    // on a later frame at (0, 0).
    const bool pivot_resting = p.Pivot.Left <= 0;
    p.PivotActive = 1;
    if (p.Pivot.Step()) p.Pivot.Settle();
    if (pivot_resting && p.Pivot.Value == std::array<int32_t, 2>{0, 0}) p.PivotActive = 0;

    const bool zoom_resting = p.ZoomFactor.Left <= 0;
    p.ZoomFactorActive = 1;
    if (p.ZoomFactor.Step()) p.ZoomFactor.Settle();
    if (zoom_resting && p.ZoomFactor.Value == std::array<int32_t, 2>{100, 100})
        p.ZoomFactorActive = 0;

    // Offsets count as inactive only once both tweens have ended and both values are back at 0.
    p.OffsetsActive = 1;
    if (p.AngleOffset.Step()) p.AngleOffset.Settle();
    if (p.OpacityOffset.Step()) p.OpacityOffset.Settle();
    if (p.AngleOffset.Left == 0 && p.OpacityOffset.Left == 0 && p.AngleOffset.Value[0] == 0 &&
        p.OpacityOffset.Value[0] == 0)
        p.OffsetsActive = 0;
}
