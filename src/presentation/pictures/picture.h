#pragma once

// The picture record and the picture list.
//
// A Picture is one numbered picture of the screen: an image cut into pattern cells, a text, a
// shape, a 3 x 3 window frame or a movie, with the target and start values of the change that is
// running, the state of every picture effect, its delayed commands and its filters. The list
// keeps every picture in ascending number with a small sampled index that speeds up the search.
//
// Who owns what: the live list is a part of the game state (LivePictures()); a save snapshot
// keeps lists of its own. The picture commands, the list step and the drawing write the live
// records on the game thread; a record owns its texts and vectors but no kit image handle (the
// images and cells of a cached load belong to the image cache, those of filtered copies and
// uncached loads to the pictures' own images, KeepPictureImage).
//
// Conventions: a pair `x` / `startX` is a target and the value shown when the change began; the
// value shown is target + (start - target) * left / total with left = max(framesLeft, 0) and
// total = max(frames, 1). framesLeft -1: no change runs. Durations are ticks of 1/60 s; effect
// counters count frames. Positions are game pixels, zooms percent, angles tenths of a degree,
// opacity 0..255, colours offsets -255..255. Origins: 0 top-left, 1 centre, 2 bottom-left,
// 3 top-right, 4 bottom-right, 5 top-centre, 6 bottom-centre. Corner arrays: 0 top-left,
// 1 top-right, 2 bottom-left, 3 bottom-right.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "presentation/pictures/effect_tween.h"
#include "presentation/text/text_renderer.h"

struct Picture {
    // A blank record: number -1, notShown, every field at its default.
    //
    // The fields that the per-frame list step, the range commands and the drawing read for
    // every picture come first, so that a walk over thousands of records touches a few cache
    // lines of each; texts, effects and bookkeeping follow.

    int32_t number = -1;
    uint8_t erasing = 0;
    uint8_t erased = 0;    // to be removed by the list step
    uint8_t notShown = 1;  // nothing to draw
    uint8_t isStringPicture = 0;
    uint8_t isShapePicture = 0;  // a shape keyword, or an image drawn as a 3 x 3 frame
    uint8_t cornerMode = 0;      // drawn from its four corners
    uint8_t followsScroll = 0;   // position in map pixels, moving with the map scroll
    uint8_t tiledWindow = 0;     // a frame repeats its edge and centre cells
    int16_t origin = 0, startOrigin = 0;
    int32_t framesLeft = 0;
    int32_t frames = 0;
    int32_t isMovie = 0;
    int32_t movieStateSaved = 0;  // a load restored the movie fields; the next step applies them
    std::vector<std::vector<int32_t>> queuedArgs;       // per delayed command
    std::vector<std::vector<std::string>> queuedTexts;  // parallel to queuedArgs
    double x = 0, startX = 0;
    double y = 0, startY = 0;
    double zoomX = 100, startZoomX = 100;
    double zoomY = 100, startZoomY = 100;
    int32_t pattern = 1, startPattern = 1;
    int32_t opacity = 0, startOpacity = 0;
    int32_t blend = 0, startBlend = 0;  // index 0..4 of the picture blend table
    int32_t angle = 0, startAngle = 0;
    int32_t red = 0, green = 0, blue = 0;
    int32_t startRed = 0, startGreen = 0, startBlue = 0;
    int32_t cellWidth = 0, startCellWidth = 0;  // a string picture: its measured size
    int32_t cellHeight = 0, startCellHeight = 0;
    std::vector<int32_t> cells;  // pattern p (from 1) is cells[p - 1]
    int32_t movedMapId = -1, movedMapEventId = -1, movedCommonEventId = -1, movedLine = -1;
    int32_t divisionsX = 1, divisionsY = 1;  // in shape mode the size in pixels

    int32_t image = 0;          // whole image; 0 none (a cached load shares the cache's)
    int32_t previousImage = 0;  // image when the current show began; 0 blank before
    std::array<double, 4> cornerX{}, startCornerX{};
    std::array<double, 4> cornerY{}, startCornerY{};
    int32_t loopShiftX = 0, loopShiftY = 0;  // wrap of a looping map in the last draw
    double screenLeft = -100, screenRight = -100, screenTop = -100, screenBottom = -100;
    std::array<double, 4> screenCornerX{}, screenCornerY{};

    // Picture effects (see the effect code).
    int32_t flashColor = 0, flashFrames = 0, flashLeft = 0;
    int32_t pulseColor = 0, pulseFrames = 0, pulseLeft = 0;
    EffectTween<1> tint{{0x646464}, {0x646464}};  // a packed colour, moved channel by channel
    EffectTween<2> offset;                        // x, y
    int32_t shakeAmplitudeX = 0, shakeAmplitudeY = 0, shakeCount = 0, shakePeriod = 0,
            shakeCounter = 0;
    EffectTween<3> pointZoom{{0, 0, 100}, {0, 0, 100}};  // the point's x, y; the zoom percent
    int32_t cycleColor = 0, cyclePeriod = 0, cycleCounter = 0, cycleMode = 0;
    int32_t zoomPulseX = 0, zoomPulseY = 0, zoomPulseCounter = 0, zoomPulsePeriod = 0,
            zoomPulsePause = 0;
    int32_t animFirstPattern = 0, animLastPattern = 0, animCountdown = 0, animStepFrames = 0,
            animMode = 0, animPattern = 0;
    EffectTween<2> pivot;                               // x, y
    EffectTween<2> zoomFactor{{100, 100}, {100, 100}};  // x, y percent
    EffectTween<1> angleOffset;
    EffectTween<1> opacityOffset;
    uint8_t zoomFactorActive = 0, offsetsActive = 0, pivotActive = 0;

    // Where the last show came from.
    int32_t shownMapId = -1, shownMapEventId = -1, shownCommonEventId = -1, shownLine = -1;

    // -1 an image (a frame in shape mode); 0 square, 1 line, 2 circle, 3 triangle,
    // 4 horizontal gradient, 5 vertical gradient.
    int32_t shapeType = -1;
    int32_t shapeParam = -1;  // triangle direction or the gradient's six digits
    int32_t shapeFilled = 1;
    int32_t nearestSampling = 0;
    int32_t movieSeek = -1;
    int32_t moviePlaying = -1;
    int32_t movieLoop = 0;
    int32_t movieVolume = 0;
    int32_t movieSpeed = 0;
    std::vector<std::vector<int32_t>> filters;         // code and four values each
    std::vector<std::vector<int32_t>> pendingFilters;  // waiting for a new map screenshot
    int32_t filteredImage = -1;
    int32_t unfilteredImage = -1;
    std::vector<int32_t> unfilteredCells;
    int32_t useMask = 0;
    int32_t sourceKind = 0;  // -1 a file; 1 map screenshot; 2 screenshot
    int32_t reloadPending = 0;
    int32_t cropped = 0;
    int32_t cropX = 0, cropWidth = 0, cropY = 0, cropHeight = 0;
    int32_t imageWidth = 0, imageHeight = 0;
    int32_t lastOpacity = -1;
    std::vector<int32_t> previousCells;  // cells before the latest image load
    std::string cacheName;               // name registered with the image cache's purge marks
    std::string fileName;       // name shown with (file, shape keyword, screenshot); "" for text
    TextRenderer textRenderer;  // a string picture's text (SourceText) and layout

    // Every field back to the value of a freshly built record (the constructor's only step).
    void ResetPicture();
    // framesLeft -= TicksPerFrame; below 0 becomes -1.
    void TickPictureFrames();
};

struct PictureList {
    PictureList();

    std::vector<Picture> pictures;  // ascending number, one record per number
    int32_t indexedCount = 0;       // records when the index was last rebuilt
    // samples[i] (i < 31): number of the record at indexedCount * (i + 1) / 32; slot 31 stays 0.
    std::array<int32_t, 32> samples{};
    int32_t scratchIndex = 0;  // where the range forms' search landed

    // Removes every record and clears the index; with `release_images` (the live list only) the
    // image cache is emptied too and the pictures' own images are deleted.
    void ClearPictures(bool release_images);
    // The first index whose record's number is at least n (the size when there is none). The
    // samples are kept for the record's layout; the search itself is a binary search.
    int32_t FindPicture(int32_t n) const;
    void RebuildPictureIndex();
};

// The pictures of the running game.
PictureList& LivePictures();
