#include "presentation/pictures/picture_save.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/game_state.h"
#include "core/stream/save_record.h"
#include "interpreter/text/message_text.h"
#include "messages/message_dictionary.h"
#include "presentation/effects/picture_filters.h"
#include "presentation/pictures/picture_changes.h"
#include "presentation/pictures/picture_image.h"

namespace {

// The format version from which each group of the record is stored.
constexpr int16_t kTintGroup = 105;
constexpr int16_t kScrollGroup = 107;
constexpr int16_t kCornerGroup = 114;
constexpr int16_t kCycleGroup = 115;
constexpr int16_t kZoomPulseGroup = 116;
constexpr int16_t kAnimationGroup = 117;
constexpr int16_t kOriginGroup = 115;
constexpr int16_t kShapeGroup = 118;
constexpr int16_t kCurrentControlTokens = 125;
constexpr int16_t kPivotGroup = 129;
constexpr int16_t kMovieGroup = 135;
constexpr int16_t kFilterGroup = 137;
// Number, flags, origin, a text of only its zero and the 18 ints every layout holds.
constexpr size_t kSmallestRecord = 13 + 18 * 4;

// The order in which each effect tween's fields are stored.
using enum TweenField;
constexpr std::array kTintOrder{kValue0, kStart0, kLeft, kFrames};
constexpr std::array kOffsetOrder{kValue0, kValue1, kStart0, kStart1, kLeft, kFrames};
constexpr std::array kPointZoomOrder{kValue0, kStart0, kValue1, kStart1,
                                     kLeft,   kFrames, kValue2, kStart2};
constexpr std::array kPairOrder{kValue0, kStart0, kValue1,
                                kStart1, kFrames, kLeft};             // pivot, zoom factor
constexpr std::array kSingleOrder{kValue0, kStart0, kFrames, kLeft};  // angle, opacity offsets
static_assert(IsTweenOrder<1>(kTintOrder) && IsTweenOrder<2>(kOffsetOrder) &&
              IsTweenOrder<3>(kPointZoomOrder) && IsTweenOrder<2>(kPairOrder) &&
              IsTweenOrder<1>(kSingleOrder));

// Doubles are stored truncated toward zero; values beyond 32 bits saturate instead of wrapping.
int32_t Truncated(double value) {
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    if (t <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (t >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(t);
}

// The fields of a tween in `order`.
template <typename Io, typename Tween, size_t K>
void TweenFields(Io& io, SavedIn v, Tween& tween, const std::array<TweenField, K>& order) {
    for (TweenField f : order) io.Field(v, tween.Field(f));
}

template <typename Io, typename... Field>
void Fields(Io& io, SavedIn v, Field&... fields) {
    (io.Field(v, fields), ...);
}

// A double stored as a whole number (truncated when written).
template <typename Io, typename Value>
void Whole(Io& io, SavedIn v, Value& value) {
    io.Item(
        v, value, [](SaveStream& s, double d) { s.WriteInt32(Truncated(d)); },
        [](SaveStream& s, auto& d) {
            int32_t i = 0;
            if (!s.ReadInt32(i)) return false;
            d = i;
            return true;
        });
}

// A count of entries of at least `min_size` bytes each: a negative count, or one that the data
// left cannot hold, is refused like a read past the end (the stream put back before it) and
// reads as 0, so that nothing is made for it.
bool ReadCount(SaveStream& s, int32_t& n, size_t min_size) {
    const size_t start = s.position;
    bool ok = s.ReadInt32(n);
    if (ok && (n < 0 || size_t(n) > (s.end - s.position) / min_size)) {
        s.position = start;
        s.overrun = true;
        ok = false;
    }
    if (!ok) n = 0;
    return ok;
}

// The text with its 16-bit length counting the terminating zero: a length below 1 (also one
// read as negative) is refused.
bool ReadPictureText(SaveStream& s, std::string& text) {
    const size_t start = s.position;
    int16_t length = 0;
    if (!s.ReadInt16(length)) return false;
    s.position = start;
    if (length < 1) {
        s.overrun = true;
        return false;
    }
    return s.ReadText16(text);
}

// The image, the text layout or the shape of a record read back.
void RestoreImage(Picture& p) {
    if (p.IsStringPicture) {
        p.NotShown = 0;
        p.Text.RevealSpeed = Game().state.PictureTextSpeed;
        int32_t width = 0, height = 0;
        p.Text.MeasureText(&width, &height);
        p.CellWidth = p.StartCellWidth = width;
        p.CellHeight = p.StartCellHeight = height;
        return;
    }
    if (p.FileName.empty()) return;
    if (p.IsShapePicture) {
        const int32_t width = p.DivisionsX, height = p.DivisionsY;
        if (p.FileName.starts_with("<")) {
            p.NotShown = 0;
        } else {
            LoadPictureImage(p, 3, 3, p.FileName);
            if (p.Image != 0) p.NotShown = 0;
        }
        p.DivisionsX = width;
        p.DivisionsY = height;
        return;
    }
    // The show never cuts a picture into so many cells, so a save asking for them is damaged
    // (or made by hand): cutting them could take minutes and all memory. Such a picture is
    // reported and loaded uncut.
    int32_t across = p.DivisionsX, down = p.DivisionsY;
    if (int64_t(std::max(across, 1)) * std::max(down, 1) >= kMaxPictureCells) {
        ShowErrorScreen(
            true,
            FormatMessageText(
                LookupMessageText("【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d"),
                {p.Number, across, down}),
            "", "");
        across = down = 1;
    }
    LoadPictureImage(p, across, down, p.FileName);
    if (p.Image != 0) {
        p.NotShown = 0;
        p.StartCellWidth = p.ImageWidth / std::max(1, p.DivisionsX);
        p.StartCellHeight = p.ImageHeight / std::max(1, p.DivisionsY);
    }
}

}  // namespace

namespace {

// Every item of a record in the order it is stored. `P` is const when writing; `reload_images`
// is used only when reading.
template <typename Io, typename P>
void DescribePicture(Io& io, P& p, bool reload_images) {
    Fields(io, kAlwaysSaved, p.Number, p.Erasing, p.Erased, p.Origin, p.IsStringPicture,
           p.IsShapePicture);
    // A string picture stores its text; any other its file name.
    io.Item(
        kAlwaysSaved, p,
        [](SaveStream& s, const Picture& q) {
            s.WriteText16(q.IsStringPicture ? q.Text.SourceText : q.FileName);
        },
        [](SaveStream& s, auto& q) {
            std::string text;
            if (!ReadPictureText(s, text)) return false;
            if (q.IsStringPicture) {
                if (s.format_version < kCurrentControlTokens) text = ConvertOldControlTokens(text);
                q.Text.SourceText = std::move(text);
            } else {
                q.FileName = std::move(text);
            }
            return true;
        });
    Whole(io, kAlwaysSaved, p.X);
    Whole(io, kAlwaysSaved, p.Y);
    Fields(io, kAlwaysSaved, p.DivisionsX, p.DivisionsY);
    io.AfterReading(kAlwaysSaved, p, [reload_images](auto& q) {
        if (reload_images) RestoreImage(q);
    });
    Fields(io, kAlwaysSaved, p.Pattern, p.Opacity);
    io.Item(
        kAlwaysSaved, p, [](SaveStream& s, const Picture& q) { s.WriteInt32(int32_t(q.Blend)); },
        [](SaveStream& s, auto& q) {
            int32_t blend = 0;
            if (!s.ReadInt32(blend)) return false;
            q.Blend = PictureBlend(blend);
            return true;
        });
    Fields(io, kAlwaysSaved, p.FramesLeft, p.Frames);
    Whole(io, kAlwaysSaved, p.ZoomX);
    Whole(io, kAlwaysSaved, p.ZoomY);
    Fields(io, kAlwaysSaved, p.Angle, p.Red, p.Green, p.Blue, p.StartRed, p.StartGreen,
           p.StartBlue);
    TweenFields(io, SavedFrom(kTintGroup), p.Tint, kTintOrder);
    TweenFields(io, SavedFrom(kTintGroup), p.Offset, kOffsetOrder);
    TweenFields(io, SavedFrom(kTintGroup), p.PointZoom, kPointZoomOrder);
    io.Field(SavedFrom(kScrollGroup), p.FollowsScroll);
    Fields(io, SavedFrom(kCornerGroup), p.TiledWindow, p.CornerMode);
    for (auto& v : p.CornerX) Whole(io, SavedFrom(kCornerGroup), v);
    for (auto& v : p.CornerY) Whole(io, SavedFrom(kCornerGroup), v);
    Fields(io, SavedFrom(kCycleGroup), p.CycleColor, p.CyclePeriod, p.CycleCounter, p.CycleMode);
    Fields(io, SavedFrom(kZoomPulseGroup), p.ZoomPulseX, p.ZoomPulseY, p.ZoomPulseCounter,
           p.ZoomPulsePeriod, p.ZoomPulsePause);
    Fields(io, SavedFrom(kAnimationGroup), p.AnimFirstPattern, p.AnimLastPattern, p.AnimCountdown,
           p.AnimStepFrames, p.AnimMode, p.AnimPattern);
    Fields(io, SavedFrom(kOriginGroup), p.ShownMapEventId, p.ShownCommonEventId, p.ShownLine,
           p.MovedMapEventId, p.MovedCommonEventId, p.MovedLine);
    Fields(io, SavedFrom(kShapeGroup), p.ShapeType, p.ShapeParam, p.ShapeFilled);
    TweenFields(io, SavedFrom(kPivotGroup), p.Pivot, kPairOrder);
    TweenFields(io, SavedFrom(kPivotGroup), p.ZoomFactor, kPairOrder);
    TweenFields(io, SavedFrom(kPivotGroup), p.AngleOffset, kSingleOrder);
    io.Field(SavedFrom(kPivotGroup), p.NearestSampling);
    TweenFields(io, SavedFrom(kPivotGroup), p.OpacityOffset, kSingleOrder);
    Fields(io, SavedFrom(kMovieGroup), p.MovieSeek, p.MoviePlaying, p.MovieLoop, p.MovieVolume,
           p.MovieSpeed);
    io.AfterReading(SavedFrom(kMovieGroup), p, [](auto& q) { q.MovieStateSaved = 1; });
    // The filters: a count, then each entry with its own count of values. An entry read whole
    // is applied to the image at once.
    io.Item(
        SavedFrom(kFilterGroup), p,
        [](SaveStream& s, const Picture& q) {
            s.WriteInt32(int32_t(q.Filters.size()));
            for (const std::vector<int32_t>& entry : q.Filters) {
                s.WriteInt32(int32_t(entry.size()));
                for (int32_t v : entry) s.WriteInt32(v);
            }
        },
        [](SaveStream& s, auto& q) {
            int32_t count = 0;
            if (!ReadCount(s, count, sizeof(int32_t))) return false;
            for (int32_t f = 0; f < count; ++f) {
                int32_t n = 0;
                if (!ReadCount(s, n, sizeof(int32_t))) return false;
                std::vector<int32_t> entry(static_cast<size_t>(n));
                for (int32_t& v : entry)
                    if (!s.ReadInt32(v)) return false;
                q.Filters.push_back(entry);
                if (q.Image != 0 && q.Image != -1) ApplyPictureFilter(q, entry);
            }
            return true;
        });
    Fields(io, SavedFrom(kFilterGroup), p.UseMask, p.SourceKind, p.Cropped, p.CropX, p.CropWidth,
           p.CropY, p.CropHeight);
    io.AfterReading(SavedFrom(kFilterGroup), p, [](auto& q) {
        if (q.Cropped) {
            q.CellWidth = q.StartCellWidth = std::min(q.CropWidth, q.CellWidth);
            q.CellHeight = q.StartCellHeight = std::min(q.CropHeight, q.CellHeight);
        }
        q.StartOrigin = q.Origin;
    });
}

}  // namespace

bool SavePicture(const Picture& p, SaveStream& s) {
    SaveRecordWriter writer(s);
    DescribePicture(writer, p, false);
    return writer.Succeeded();
}

bool LoadPicture(Picture& p, SaveStream& s, bool reload_images) {
    SaveRecordReader reader(s);
    DescribePicture(reader, p, reload_images);
    if (!reader.Succeeded()) return false;
    if ((!p.IsStringPicture && p.FileName.empty()) || p.SourceKind >= 1) {
        if (reload_images) {
            DiscardPicture(p);
        } else {
            p.Erased = 1;
            p.NotShown = 1;
        }
    }
    return true;
}

bool SavePictures(const PictureList& list, SaveStream& s) {
    // The count holds 16 bits: pictures beyond it are left out so the save stays readable.
    const size_t count = std::min<size_t>(list.Pictures.size(), 32767);
    s.WriteInt16(int16_t(count));
    for (size_t i = 0; i < count; ++i) SavePicture(list.Pictures[i], s);
    return true;
}

bool LoadPictures(PictureList& list, SaveStream& s, bool reload_images) {
    int16_t count = 0;
    if (!s.ReadInt16(count) || count < 0) return false;
    // Records are read up to the first damaged one, which goes with everything after it: the bytes
    // that follow are no record, and a count the bytes cannot hold leaves no blank records.
    const size_t left = s.end > s.position ? s.end - s.position : 0;
    list.Pictures.clear();
    list.Pictures.reserve(std::min(size_t(count), left / kSmallestRecord));
    // A record read as erased goes at once: in the oldest layouts a record may take no bytes at
    // all, and 32,767 of them kept until the end cost tens of megabytes for a few bytes of save.
    bool ok = true;
    for (int16_t i = 0; i < count && ok; ++i) {
        Picture& p = list.Pictures.emplace_back();
        ok = LoadPicture(p, s, reload_images);
        if (!ok && reload_images) DiscardPicture(p);
        if (!ok || p.Erased != 0) list.Pictures.pop_back();
    }
    list.RebuildPictureIndex();
    return ok;
}
