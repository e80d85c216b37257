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

int32_t Pack(int32_t r, int32_t g, int32_t b) {
    return PackedEffectChannel(r) << 16 | PackedEffectChannel(g) << 8 | PackedEffectChannel(b);
}

// The tint shown now, each channel clamped to 0..200.
int32_t CurrentTint(const Picture& p) {
    int32_t out = 0;
    for (int shift : {16, 8, 0}) out |= std::clamp(ShownChannel(p.tint, shift), 0, 200) << shift;
    return out;
}

void ResetEffects(Picture& p) {
    const Picture fresh;
    p.flashColor = fresh.flashColor, p.flashFrames = fresh.flashFrames,
    p.flashLeft = fresh.flashLeft;
    p.pulseColor = fresh.pulseColor, p.pulseFrames = fresh.pulseFrames,
    p.pulseLeft = fresh.pulseLeft;
    p.tint = fresh.tint;
    p.offset = fresh.offset;
    p.shakeAmplitudeX = p.shakeAmplitudeY = p.shakeCount = p.shakePeriod = p.shakeCounter = 0;
    p.pointZoom = fresh.pointZoom;
    p.cycleColor = p.cyclePeriod = p.cycleCounter = p.cycleMode = 0;
    p.zoomPulseX = p.zoomPulseY = p.zoomPulseCounter = p.zoomPulsePeriod = p.zoomPulsePause = 0;
    p.animFirstPattern = p.animLastPattern = p.animCountdown = p.animStepFrames = 0;
    p.animMode = p.animPattern = 0;
    p.pivot = fresh.pivot;
    p.zoomFactor = fresh.zoomFactor;
    p.angleOffset = fresh.angleOffset;
    p.opacityOffset = fresh.opacityOffset;
    p.zoomFactorActive = p.offsetsActive = p.pivotActive = 0;
}

// Code 27: the filtered copy goes; a picture left without cells cuts them again from its image.
void FiltersOff(Picture& p) {
    if (p.filteredImage == -1) return;
    ClearPictureFilterCopy(p);
    if (!p.cells.empty()) return;
    kit::Graphics& gfx = kit::Gfx();
    for (int32_t row = 0; row < p.divisionsY; ++row)
        for (int32_t column = 0; column < p.divisionsX; ++column) {
            p.cells.push_back(gfx.DeriveImage(p.image, column * p.cellWidth, row * p.cellHeight,
                                              p.cellWidth, p.cellHeight));
            KeepPictureImage(p.cells.back());
        }
}

void StepAnimation(Picture& p) {
    if (p.animStepFrames <= 0) return;
    if (--p.animCountdown != 0) return;
    const int32_t d = p.animLastPattern - p.animFirstPattern;
    const int32_t s = d / std::max(std::abs(d), 1);
    switch (p.animMode) {
        case 0:
            if (p.animPattern == p.animLastPattern) {
                p.animStepFrames = 0;
                return;
            }
            p.animCountdown = p.animStepFrames;
            p.animPattern += s;
            p.pattern = p.animPattern;
            return;
        case 1:
            p.animCountdown = p.animStepFrames;
            p.animPattern =
                p.animPattern == p.animLastPattern ? p.animFirstPattern : p.animPattern + s;
            return;
        case 2:
            p.animCountdown = p.animStepFrames;
            if (p.animPattern == p.animLastPattern) {
                p.animMode = -2;
                p.animPattern -= s;
            } else {
                p.animPattern += s;
            }
            return;
        case -2:
            p.animCountdown = p.animStepFrames;
            if (p.animPattern == p.animFirstPattern) {
                p.animMode = 2;
                p.animPattern += s;
            } else {
                p.animPattern -= s;
            }
            return;
        default:
            return;
    }
}

}  // namespace

int32_t PackedEffectChannel(int32_t argument) {
    return std::clamp(argument / 2 + 100, 0, 200);
}

void SetPictureEffect(Picture& p, int code, int p1, int p2, int p3, int frames) {
    if (frames >= 2) frames /= std::max(Game().globals.TicksPerFrame, 1);
    switch (code) {
        case 0:
            p.flashColor = Pack(p1, p2, p3);
            p.flashFrames = p.flashLeft = frames;
            return;
        case 1:
            p.tint.start[0] = CurrentTint(p);
            p.tint.value[0] = Pack(p1, p2, p3);
            p.tint.frames = p.tint.left = frames;
            return;
        case 2:
            p.offset.Begin({p1, p2}, frames);
            return;
        case 3:
            p.shakeAmplitudeX = p1, p.shakeAmplitudeY = p2, p.shakeCount = p3;
            p.shakePeriod = std::max(frames, 1);
            p.shakeCounter = 2 * p.shakePeriod;
            return;
        case 4: {
            // From an unzoomed picture the point starts where it ends: only the zoom moves.
            EffectTween<3>& z = p.pointZoom;
            const int32_t zoom_now = z.Shown(2);
            z.Begin({p1, p2, p3}, frames);
            if (zoom_now == 100) z.start[0] = p1, z.start[1] = p2;
            return;
        }
        case 5:
        case 6:
            p.cycleColor = Pack(p1, p2, p3);
            p.cyclePeriod = frames;
            p.cycleCounter = 0;
            p.cycleMode = code - 5;
            return;
        case 7:
            p.zoomPulseX = p1, p.zoomPulseY = p2, p.zoomPulsePause = p3;
            p.zoomPulsePeriod = frames;
            p.zoomPulseCounter = 2 * frames;
            return;
        case 8:
        case 9:
        case 10:
            p.animFirstPattern = p1, p.animLastPattern = p2;
            p.animStepFrames = p.animCountdown = frames;
            p.animPattern = p1;
            p.animMode = code - 8;
            return;
        case 11:
            p.pivot.Begin({p1, p2}, frames);
            return;
        case 12:
            p.zoomFactor.Begin({p1, p2}, frames);
            return;
        case 13:
            p.angleOffset.Begin({p1}, frames);
            return;
        case 14:
            p.opacityOffset.Begin({p1}, frames);
            return;
        case 17:
            p.pulseColor = Pack(p1, p2, p3);
            p.pulseFrames = p.pulseLeft = frames;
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
            if (p.isStringPicture || p.shapeType >= 0 || p.isMovie) return;
            p.filters.push_back({code - 21, p1, p2, p3, frames});
            ApplyPictureFilter(p, p.filters.back());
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
    for (int32_t* left : {&p.flashLeft, &p.pulseLeft, &p.tint.left, &p.offset.left})
        if (*left > 0) --*left;
    if (p.shakeCount > 0 && --p.shakeCounter <= 0) {
        // An endless shake stays odd and even in turn without ever running out.
        if (p.shakeCount >= 100000 && p.shakeCount % 2 == 0) p.shakeCount += 2;
        --p.shakeCount;
        p.shakeCounter = 2 * p.shakePeriod;
    }
    // Only the zoom settles: the point's start stays where the change began.
    if (p.pointZoom.Step()) p.pointZoom.start[2] = p.pointZoom.value[2];
    if (p.cyclePeriod > 0) {
        if (p.cycleMode == 0)
            p.cycleCounter = (p.cycleCounter + 1) % (2 * p.cyclePeriod);
        else if (p.cycleMode == 1)
            p.cycleCounter = (p.cycleCounter + 1) % p.cyclePeriod;
    }
    if (p.zoomPulsePeriod > 0 && --p.zoomPulseCounter <= -p.zoomPulsePause)
        p.zoomPulseCounter = 2 * p.zoomPulsePeriod;
    StepAnimation(p);

    const bool pivot_resting = p.pivot.left <= 0;
    p.pivotActive = 1;
    if (p.pivot.Step()) p.pivot.Settle();
    if (pivot_resting && p.pivot.value == std::array<int32_t, 2>{0, 0}) p.pivotActive = 0;

    const bool zoom_resting = p.zoomFactor.left <= 0;
    p.zoomFactorActive = 1;
    if (p.zoomFactor.Step()) p.zoomFactor.Settle();
    if (zoom_resting && p.zoomFactor.value == std::array<int32_t, 2>{100, 100})
        p.zoomFactorActive = 0;

    p.offsetsActive = 1;
    if (p.angleOffset.Step()) p.angleOffset.Settle();
    if (p.opacityOffset.Step()) p.opacityOffset.Settle();
    if (p.angleOffset.left == 0 && p.opacityOffset.left == 0 && p.angleOffset.value[0] == 0 &&
        p.opacityOffset.value[0] == 0)
        p.offsetsActive = 0;
}
