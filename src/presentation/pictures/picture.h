#pragma once

// The picture record and the picture list.
//
// A Picture is one numbered picture of the screen: an image cut into pattern cells, a text, a
// shape, a 3 x 3 window frame or a movie, with the target and start values of the change that is
// running, the state of every picture effect, its delayed commands and its filters. The list
// keeps every picture in ascending number with a small sampled index that speeds up the search.
// Where a picture is drawn is not kept here: it is worked out from the record (picture_draw.h).
//
// Who owns what: the live list is a part of the game state (LivePictures()); a save snapshot
// keeps lists of its own. The picture commands and the list step write the live records on the
// game thread, the drawing only reads them; a record owns its texts and vectors but no kit image
// handle (the images and cells of a cached load belong to the image cache, those of filtered copies
// and uncached loads to the pictures' own images, KeepPictureImage).
//
// Conventions: a pair `X` / `StartX` is a target and the value shown when the change began; the
// value shown is target + (start - target) * left / total with left = max(FramesLeft, 0) and
// total = max(Frames, 1). FramesLeft -1: no change runs. Durations are ticks of 1/60 s; effect
// counters count frames. Positions are game pixels, zooms percent, angles tenths of a degree,
// opacity 0..255, colours offsets -255..255. Origins: 0 top-left, 1 centre, 2 bottom-left,
// 3 top-right, 4 bottom-right, 5 top-centre, 6 bottom-centre. Corner arrays: 0 top-left,
// 1 top-right, 2 bottom-left, 3 bottom-right.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "presentation/pictures/effect_tween.h"
#include "presentation/pictures/picture_keep_values.h"
#include "presentation/text/text_renderer.h"

// The value a target and start pair shows `left` of `total` frames before its change ends (the
// conventions above): integers in integer arithmetic, truncated toward zero, doubles in double.
inline int32_t ValueShownNow(int32_t target, int32_t start, int32_t left, int32_t total) {
    // Most values are not changing: skip the division for them.
    if (start == target) return target;
    return target + (start - target) * left / total;
}
inline double ValueShownNow(double target, double start, int32_t left, int32_t total) {
    return target + (start - target) * left / total;
}

struct Picture {
    // A blank record: Number -1, NotShown, every field at its default.
    //
    // The fields that the per-frame list step, the range commands and the drawing read for
    // every picture come first, so that a walk over thousands of records touches a few cache
    // lines of each; texts, effects and bookkeeping follow.

    int32_t Number = -1;
    uint8_t Erasing = 0;
    uint8_t Erased = 0;    // to be removed by the list step
    uint8_t NotShown = 1;  // nothing to draw
    uint8_t IsStringPicture = 0;
    uint8_t IsShapePicture = 0;  // a shape keyword, or an image drawn as a 3 x 3 frame
    uint8_t CornerMode = 0;      // drawn from its four corners
    uint8_t FollowsScroll = 0;   // position in map pixels, moving with the map scroll
    uint8_t TiledWindow = 0;     // a frame repeats its edge and centre cells
    int16_t Origin = 0, StartOrigin = 0;
    int32_t FramesLeft = 0;
    int32_t Frames = 0;
    int32_t IsMovie = 0;
    int32_t MovieStateSaved = 0;  // a load restored the movie fields; the next step applies them
    std::vector<std::vector<int32_t>> QueuedArgs;       // per delayed command
    std::vector<std::vector<std::string>> QueuedTexts;  // parallel to QueuedArgs
    double X = 0, StartX = 0;
    double Y = 0, StartY = 0;
    double ZoomX = 100, StartZoomX = 100;
    double ZoomY = 100, StartZoomY = 100;
    int32_t Pattern = 1, StartPattern = 1;
    int32_t Opacity = 0, StartOpacity = 0;
    // A saved blend number outside the named ones is kept as read and drawn as kNormal.
    PictureBlend Blend = PictureBlend::kNormal, StartBlend = PictureBlend::kNormal;
    int32_t Angle = 0, StartAngle = 0;
    int32_t Red = 0, Green = 0, Blue = 0;
    int32_t StartRed = 0, StartGreen = 0, StartBlue = 0;
    int32_t CellWidth = 0, StartCellWidth = 0;  // a string picture: its measured size
    int32_t CellHeight = 0, StartCellHeight = 0;
    std::vector<int32_t> Cells;  // pattern p (from 1) is cells[p - 1]
    int32_t MovedMapId = -1, MovedMapEventId = -1, MovedCommonEventId = -1, MovedLine = -1;
    int32_t DivisionsX = 1, DivisionsY = 1;  // in shape mode the size in pixels

    int32_t Image = 0;          // whole image; 0 none (a cached load shares the cache's)
    int32_t PreviousImage = 0;  // image when the current show began; 0 blank before
    std::array<double, 4> CornerX{}, StartCornerX{};
    std::array<double, 4> CornerY{}, StartCornerY{};

    // Picture effects (see the effect code).
    int32_t FlashColor = 0, FlashFrames = 0, FlashLeft = 0;
    int32_t PulseColor = 0, PulseFrames = 0, PulseLeft = 0;
    EffectTween<1> Tint{{0x646464}, {0x646464}};  // a packed colour, moved channel by channel
    EffectTween<2> Offset;                        // x, y
    int32_t ShakeAmplitudeX = 0, ShakeAmplitudeY = 0, ShakeCount = 0, ShakePeriod = 0,
            ShakeCounter = 0;
    EffectTween<3> PointZoom{{0, 0, 100}, {0, 0, 100}};  // the point's x, y; the zoom percent
    int32_t CycleColor = 0, CyclePeriod = 0, CycleCounter = 0, CycleMode = 0;
    int32_t ZoomPulseX = 0, ZoomPulseY = 0, ZoomPulseCounter = 0, ZoomPulsePeriod = 0,
            ZoomPulsePause = 0;
    int32_t AnimFirstPattern = 0, AnimLastPattern = 0, AnimCountdown = 0, AnimStepFrames = 0,
            AnimMode = 0, AnimPattern = 0;
    EffectTween<2> Pivot;                               // x, y
    EffectTween<2> ZoomFactor{{100, 100}, {100, 100}};  // x, y percent
    EffectTween<1> AngleOffset;
    EffectTween<1> OpacityOffset;
    uint8_t ZoomFactorActive = 0, OffsetsActive = 0, PivotActive = 0;

    // Where the last show came from.
    int32_t ShownMapId = -1, ShownMapEventId = -1, ShownCommonEventId = -1, ShownLine = -1;

    // -1 an image (a frame in shape mode); 0 square, 1 line, 2 circle, 3 triangle,
    // 4 horizontal gradient, 5 vertical gradient.
    int32_t ShapeType = -1;
    int32_t ShapeParam = -1;  // triangle direction or the gradient's six digits
    int32_t ShapeFilled = 1;
    int32_t NearestSampling = 0;
    int32_t MovieSeek = -1;
    int32_t MoviePlaying = -1;
    int32_t MovieLoop = 0;
    int32_t MovieVolume = 0;
    int32_t MovieSpeed = 0;
    std::vector<std::vector<int32_t>> Filters;  // code and four values each
    int32_t FilteredImage = -1;
    int32_t UnfilteredImage = -1;
    std::vector<int32_t> UnfilteredCells;
    int32_t UseMask = 0;
    int32_t SourceKind = 0;  // -1 a file; 1 map screenshot; 2 screenshot
    int32_t Cropped = 0;
    int32_t CropX = 0, CropWidth = 0, CropY = 0, CropHeight = 0;
    int32_t ImageWidth = 0, ImageHeight = 0;
    std::vector<int32_t> PreviousCells;  // cells before the latest image load
    std::string CacheName;               // name registered with the image cache's purge marks
    std::string FileName;  // name shown with (file, shape keyword, screenshot); "" for text
    TextRenderer Text;     // a string picture's text (SourceText) and layout

    // FramesLeft -= TicksPerFrame; below 0 becomes -1.
    void TickPictureFrames();
};

struct PictureList {
    PictureList();

    std::vector<Picture> Pictures;  // ascending number, one record per number
    int32_t IndexedCount = 0;       // records when the index was last rebuilt
    // Samples[i] (i < 31): Number of the record at IndexedCount * (i + 1) / 32; slot 31 stays 0.
    std::array<int32_t, 32> Samples{};
    int32_t ScratchIndex = 0;  // where the range forms' search landed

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
