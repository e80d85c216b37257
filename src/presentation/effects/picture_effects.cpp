#include "presentation/effects/picture_effects.h"

#include <algorithm>
#include <cstdlib>

#include "core/game_state.h"
#include "kit/gfx/graphics.h"
#include "presentation/effects/picture_filters.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_movie.h"

namespace {

// The value of a two-valued effect shown now.
int32_t Current(int32_t target, int32_t start, int32_t left, int32_t total) {
    return int32_t(target - int64_t(target - start) * left / std::max(total, 1));
}

int32_t Channel(int32_t packed, int shift) {
    return (packed >> shift) & 0xFF;
}

int32_t Pack(int32_t r, int32_t g, int32_t b) {
    return PackedEffectChannel(r) << 16 | PackedEffectChannel(g) << 8 | PackedEffectChannel(b);
}

// The tint shown now, each channel clamped to 0..200.
int32_t CurrentTint(const Picture& p) {
    int32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const int32_t c = Current(Channel(p.tintColor, shift), Channel(p.startTintColor, shift),
                                  p.tintLeft, p.tintFrames);
        out |= std::clamp(c, 0, 200) << shift;
    }
    return out;
}

void ResetEffects(Picture& p) {
    const Picture fresh;
    p.flashColor = fresh.flashColor, p.flashFrames = fresh.flashFrames,
    p.flashLeft = fresh.flashLeft;
    p.pulseColor = fresh.pulseColor, p.pulseFrames = fresh.pulseFrames,
    p.pulseLeft = fresh.pulseLeft;
    p.tintColor = fresh.tintColor, p.startTintColor = fresh.startTintColor;
    p.tintFrames = fresh.tintFrames, p.tintLeft = fresh.tintLeft;
    p.offsetX = p.startOffsetX = p.offsetY = p.startOffsetY = 0;
    p.offsetFrames = p.offsetLeft = 0;
    p.shakeAmplitudeX = p.shakeAmplitudeY = p.shakeCount = p.shakePeriod = p.shakeCounter = 0;
    p.pointZoomX = p.startPointZoomX = p.pointZoomY = p.startPointZoomY = 0;
    p.pointZoom = p.startPointZoom = fresh.pointZoom;
    p.pointZoomFrames = p.pointZoomLeft = 0;
    p.cycleColor = p.cyclePeriod = p.cycleCounter = p.cycleMode = 0;
    p.zoomPulseX = p.zoomPulseY = p.zoomPulseCounter = p.zoomPulsePeriod = p.zoomPulsePause = 0;
    p.animFirstPattern = p.animLastPattern = p.animCountdown = p.animStepFrames = 0;
    p.animMode = p.animPattern = 0;
    p.pivotX = p.startPivotX = p.pivotY = p.startPivotY = p.pivotFrames = p.pivotLeft = 0;
    p.zoomFactorX = p.startZoomFactorX = fresh.zoomFactorX;
    p.zoomFactorY = p.startZoomFactorY = fresh.zoomFactorY;
    p.zoomFactorFrames = p.zoomFactorLeft = 0;
    p.angleOffset = p.startAngleOffset = p.angleOffsetFrames = p.angleOffsetLeft = 0;
    p.opacityOffset = p.startOpacityOffset = p.opacityOffsetFrames = p.opacityOffsetLeft = 0;
    p.zoomFactorActive = p.offsetsActive = p.pivotActive = 0;
}

// Code 27: the filtered copy goes; a picture left without cells cuts them again from its image.
void FiltersOff(Picture& p) {
    if (p.filteredImage == -1) return;
    ClearPictureFilterCopy(p);
    if (!p.cells.empty()) return;
    kit::Graphics& gfx = kit::Gfx();
    for (int32_t row = 0; row < p.divisionsY; ++row)
        for (int32_t column = 0; column < p.divisionsX; ++column)
            p.cells.push_back(gfx.DeriveImage(p.image, column * p.cellWidth, row * p.cellHeight,
                                              p.cellWidth, p.cellHeight));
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

// A two-valued effect's countdown: when it reaches 0 the starts take the targets.
void CountDown(int32_t& left, int32_t& start_a, int32_t target_a, int32_t* start_b,
               int32_t target_b) {
    if (left <= 0) return;
    if (--left != 0) return;
    start_a = target_a;
    if (start_b) *start_b = target_b;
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
            p.startTintColor = CurrentTint(p);
            p.tintColor = Pack(p1, p2, p3);
            p.tintFrames = p.tintLeft = frames;
            return;
        case 2:
            p.startOffsetX = Current(p.offsetX, p.startOffsetX, p.offsetLeft, p.offsetFrames);
            p.startOffsetY = Current(p.offsetY, p.startOffsetY, p.offsetLeft, p.offsetFrames);
            p.offsetX = p1, p.offsetY = p2;
            p.offsetFrames = p.offsetLeft = frames;
            return;
        case 3:
            p.shakeAmplitudeX = p1, p.shakeAmplitudeY = p2, p.shakeCount = p3;
            p.shakePeriod = std::max(frames, 1);
            p.shakeCounter = 2 * p.shakePeriod;
            return;
        case 4: {
            p.startPointZoom =
                Current(p.pointZoom, p.startPointZoom, p.pointZoomLeft, p.pointZoomFrames);
            if (p.startPointZoom == 100) {
                p.startPointZoomX = p1, p.startPointZoomY = p2;
            } else {
                p.startPointZoomX =
                    Current(p.pointZoomX, p.startPointZoomX, p.pointZoomLeft, p.pointZoomFrames);
                p.startPointZoomY =
                    Current(p.pointZoomY, p.startPointZoomY, p.pointZoomLeft, p.pointZoomFrames);
            }
            p.pointZoomX = p1, p.pointZoomY = p2, p.pointZoom = p3;
            p.pointZoomFrames = p.pointZoomLeft = frames;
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
            p.startPivotX = Current(p.pivotX, p.startPivotX, p.pivotLeft, p.pivotFrames);
            p.startPivotY = Current(p.pivotY, p.startPivotY, p.pivotLeft, p.pivotFrames);
            p.pivotX = p1, p.pivotY = p2;
            p.pivotFrames = p.pivotLeft = frames;
            return;
        case 12:
            p.startZoomFactorX =
                Current(p.zoomFactorX, p.startZoomFactorX, p.zoomFactorLeft, p.zoomFactorFrames);
            p.startZoomFactorY =
                Current(p.zoomFactorY, p.startZoomFactorY, p.zoomFactorLeft, p.zoomFactorFrames);
            p.zoomFactorX = p1, p.zoomFactorY = p2;
            p.zoomFactorFrames = p.zoomFactorLeft = frames;
            return;
        case 13:
            p.startAngleOffset =
                Current(p.angleOffset, p.startAngleOffset, p.angleOffsetLeft, p.angleOffsetFrames);
            p.angleOffset = p1;
            p.angleOffsetFrames = p.angleOffsetLeft = frames;
            return;
        case 14:
            p.startOpacityOffset = Current(p.opacityOffset, p.startOpacityOffset,
                                           p.opacityOffsetLeft, p.opacityOffsetFrames);
            p.opacityOffset = p1;
            p.opacityOffsetFrames = p.opacityOffsetLeft = frames;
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
    for (int32_t* left : {&p.flashLeft, &p.pulseLeft, &p.tintLeft, &p.offsetLeft})
        if (*left > 0) --*left;
    if (p.shakeCount > 0 && --p.shakeCounter <= 0) {
        // An endless shake stays odd and even in turn without ever running out.
        if (p.shakeCount >= 100000 && p.shakeCount % 2 == 0) p.shakeCount += 2;
        --p.shakeCount;
        p.shakeCounter = 2 * p.shakePeriod;
    }
    if (p.pointZoomLeft > 0 && --p.pointZoomLeft == 0) p.startPointZoom = p.pointZoom;
    if (p.cyclePeriod > 0) {
        if (p.cycleMode == 0)
            p.cycleCounter = (p.cycleCounter + 1) % (2 * p.cyclePeriod);
        else if (p.cycleMode == 1)
            p.cycleCounter = (p.cycleCounter + 1) % p.cyclePeriod;
    }
    if (p.zoomPulsePeriod > 0 && --p.zoomPulseCounter <= -p.zoomPulsePause)
        p.zoomPulseCounter = 2 * p.zoomPulsePeriod;
    StepAnimation(p);

    const bool pivot_resting = p.pivotLeft <= 0;
    p.pivotActive = 1;
    CountDown(p.pivotLeft, p.startPivotX, p.pivotX, &p.startPivotY, p.pivotY);
    if (pivot_resting && p.pivotX == 0 && p.pivotY == 0) p.pivotActive = 0;

    const bool zoom_resting = p.zoomFactorLeft <= 0;
    p.zoomFactorActive = 1;
    CountDown(p.zoomFactorLeft, p.startZoomFactorX, p.zoomFactorX, &p.startZoomFactorY,
              p.zoomFactorY);
    if (zoom_resting && p.zoomFactorX == 100 && p.zoomFactorY == 100) p.zoomFactorActive = 0;

    p.offsetsActive = 1;
    CountDown(p.angleOffsetLeft, p.startAngleOffset, p.angleOffset, nullptr, 0);
    CountDown(p.opacityOffsetLeft, p.startOpacityOffset, p.opacityOffset, nullptr, 0);
    if (p.angleOffsetLeft == 0 && p.opacityOffsetLeft == 0 && p.angleOffset == 0 &&
        p.opacityOffset == 0)
        p.offsetsActive = 0;
}
