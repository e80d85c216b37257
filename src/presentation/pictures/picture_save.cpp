#include "presentation/pictures/picture_save.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/game_state.h"
#include "core/startup/subsystem_hooks.h"
#include "messages/message_dictionary.h"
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

template <size_t N, size_t K>
void WriteTween(SaveStream& s, const EffectTween<N>& tween,
                const std::array<TweenField, K>& order) {
    for (TweenField f : order) s.WriteInt32(tween.Field(f));
}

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

// Reads the groups with one failure flag: after the first short read nothing more is read.
class Reader {
  public:
    explicit Reader(SaveStream& stream) : s_(stream) {}
    bool ok() const { return ok_; }
    void Int(int32_t& v) {
        if (ok_) ok_ = s_.ReadInt32(v);
    }
    void Ints(std::initializer_list<int32_t*> fields) {
        for (int32_t* f : fields) Int(*f);
    }
    template <size_t N, size_t K>
    void Tween(EffectTween<N>& tween, const std::array<TweenField, K>& order) {
        for (TweenField f : order) Int(tween.Field(f));
    }
    void Byte(uint8_t& v) {
        if (ok_) ok_ = s_.ReadByte(v);
    }
    void Short(int16_t& v) {
        if (ok_) ok_ = s_.ReadInt16(v);
    }
    void Whole(double& v) {
        int32_t i = 0;
        Int(i);
        if (ok_) v = i;
    }
    // A count of entries of at least `min_size` bytes each: a negative count, or one that the
    // data left cannot hold, is refused like a read past the end and reads as 0, so that nothing
    // is made for it.
    void Count(int32_t& n, size_t min_size) {
        const size_t start = s_.position;
        Int(n);
        if (ok_ && (n < 0 || size_t(n) > (s_.end - s_.position) / min_size)) Refuse(start);
        if (!ok_) n = 0;
    }
    // The text with its 16-bit length counting the terminating zero: a length below 1 (also one
    // read as negative) is refused.
    void Text(std::string& text) {
        if (!ok_) return;
        const size_t start = s_.position;
        int16_t length = 0;
        if (!(ok_ = s_.ReadInt16(length))) return;
        s_.position = start;
        if (length < 1) return Refuse(start);
        ok_ = s_.ReadText16(text);
    }

  private:
    void Refuse(size_t start) {
        s_.position = start;
        s_.overrun = true;
        ok_ = false;
    }
    SaveStream& s_;
    bool ok_ = true;
};

// The image, the text layout or the shape of a record read back.
void RestoreImage(Picture& p) {
    if (p.isStringPicture) {
        p.notShown = 0;
        p.textRenderer.RevealSpeed = Game().state.PictureTextSpeed;
        int32_t width = 0, height = 0;
        p.textRenderer.MeasureText(&width, &height);
        p.cellWidth = p.startCellWidth = width;
        p.cellHeight = p.startCellHeight = height;
        return;
    }
    if (p.fileName.empty()) return;
    if (p.isShapePicture) {
        const int32_t width = p.divisionsX, height = p.divisionsY;
        if (p.fileName.starts_with("<")) {
            p.notShown = 0;
        } else {
            LoadPictureImage(p, 3, 3, p.fileName);
            if (p.image != 0) p.notShown = 0;
        }
        p.divisionsX = width;
        p.divisionsY = height;
        return;
    }
    // The show never cuts a picture into so many cells, so a save asking for them is damaged
    // (or made by hand): cutting them could take minutes and all memory. Such a picture is
    // reported and loaded uncut.
    int32_t across = p.divisionsX, down = p.divisionsY;
    if (int64_t(std::max(across, 1)) * std::max(down, 1) >= kMaxPictureCells) {
        ShowErrorScreen(
            true,
            FormatMessageText(
                LookupMessageText("【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d"),
                {p.number, across, down}),
            "", "");
        across = down = 1;
    }
    LoadPictureImage(p, across, down, p.fileName);
    if (p.image != 0) {
        p.notShown = 0;
        p.startCellWidth = p.imageWidth / std::max(1, p.divisionsX);
        p.startCellHeight = p.imageHeight / std::max(1, p.divisionsY);
    }
}

}  // namespace

bool SavePicture(const Picture& p, SaveStream& s) {
    s.WriteInt32(p.number);
    s.WriteByte(p.erasing);
    s.WriteByte(p.erased);
    s.WriteInt16(p.origin);
    s.WriteByte(p.isStringPicture);
    s.WriteByte(p.isShapePicture);
    s.WriteText16(p.isStringPicture ? p.textRenderer.SourceText : p.fileName);
    auto ints = [&s](std::initializer_list<int32_t> values) {
        for (int32_t v : values) s.WriteInt32(v);
    };
    ints({Truncated(p.x), Truncated(p.y), p.divisionsX, p.divisionsY, p.pattern, p.opacity, p.blend,
          p.framesLeft, p.frames, Truncated(p.zoomX), Truncated(p.zoomY), p.angle, p.red, p.green,
          p.blue, p.startRed, p.startGreen, p.startBlue});
    WriteTween(s, p.tint, kTintOrder);
    WriteTween(s, p.offset, kOffsetOrder);
    WriteTween(s, p.pointZoom, kPointZoomOrder);
    s.WriteByte(p.followsScroll);
    s.WriteByte(p.tiledWindow);
    s.WriteByte(p.cornerMode);
    for (double v : p.cornerX) s.WriteInt32(Truncated(v));
    for (double v : p.cornerY) s.WriteInt32(Truncated(v));
    ints({p.cycleColor, p.cyclePeriod, p.cycleCounter, p.cycleMode});
    ints({p.zoomPulseX, p.zoomPulseY, p.zoomPulseCounter, p.zoomPulsePeriod, p.zoomPulsePause});
    ints({p.animFirstPattern, p.animLastPattern, p.animCountdown, p.animStepFrames, p.animMode,
          p.animPattern});
    ints({p.shownMapEventId, p.shownCommonEventId, p.shownLine, p.movedMapEventId,
          p.movedCommonEventId, p.movedLine});
    ints({p.shapeType, p.shapeParam, p.shapeFilled});
    WriteTween(s, p.pivot, kPairOrder);
    WriteTween(s, p.zoomFactor, kPairOrder);
    WriteTween(s, p.angleOffset, kSingleOrder);
    s.WriteInt32(p.nearestSampling);
    WriteTween(s, p.opacityOffset, kSingleOrder);
    ints({p.movieSeek, p.moviePlaying, p.movieLoop, p.movieVolume, p.movieSpeed});
    s.WriteInt32(int32_t(p.filters.size()));
    for (const std::vector<int32_t>& entry : p.filters) {
        s.WriteInt32(int32_t(entry.size()));
        for (int32_t v : entry) s.WriteInt32(v);
    }
    ints({p.useMask, p.sourceKind, p.cropped, p.cropX, p.cropWidth, p.cropY, p.cropHeight});
    return true;
}

bool LoadPicture(Picture& p, SaveStream& s, bool reload_images) {
    Reader r(s);
    const int16_t version = s.format_version;
    r.Int(p.number);
    r.Byte(p.erasing);
    r.Byte(p.erased);
    r.Short(p.origin);
    r.Byte(p.isStringPicture);
    r.Byte(p.isShapePicture);
    std::string text;
    r.Text(text);
    if (!r.ok()) return false;
    if (p.isStringPicture) {
        if (version < kCurrentControlTokens) text = Hooks().ConvertOldControlTokens(text);
        p.textRenderer.SourceText = std::move(text);
    } else {
        p.fileName = std::move(text);
    }
    r.Whole(p.x);
    r.Whole(p.y);
    r.Ints({&p.divisionsX, &p.divisionsY});
    if (!r.ok()) return false;
    if (reload_images) RestoreImage(p);

    r.Ints({&p.pattern, &p.opacity, &p.blend, &p.framesLeft, &p.frames});
    r.Whole(p.zoomX);
    r.Whole(p.zoomY);
    r.Ints({&p.angle, &p.red, &p.green, &p.blue, &p.startRed, &p.startGreen, &p.startBlue});
    if (version >= kTintGroup) {
        r.Tween(p.tint, kTintOrder);
        r.Tween(p.offset, kOffsetOrder);
        r.Tween(p.pointZoom, kPointZoomOrder);
    }
    if (version >= kScrollGroup) r.Byte(p.followsScroll);
    if (version >= kCornerGroup) {
        r.Byte(p.tiledWindow);
        r.Byte(p.cornerMode);
        for (double& v : p.cornerX) r.Whole(v);
        for (double& v : p.cornerY) r.Whole(v);
    }
    if (version >= kCycleGroup)
        r.Ints({&p.cycleColor, &p.cyclePeriod, &p.cycleCounter, &p.cycleMode});
    if (version >= kZoomPulseGroup)
        r.Ints({&p.zoomPulseX, &p.zoomPulseY, &p.zoomPulseCounter, &p.zoomPulsePeriod,
                &p.zoomPulsePause});
    if (version >= kAnimationGroup)
        r.Ints({&p.animFirstPattern, &p.animLastPattern, &p.animCountdown, &p.animStepFrames,
                &p.animMode, &p.animPattern});
    if (version >= kOriginGroup)
        r.Ints({&p.shownMapEventId, &p.shownCommonEventId, &p.shownLine, &p.movedMapEventId,
                &p.movedCommonEventId, &p.movedLine});
    if (version >= kShapeGroup) r.Ints({&p.shapeType, &p.shapeParam, &p.shapeFilled});
    if (version >= kPivotGroup) {
        r.Tween(p.pivot, kPairOrder);
        r.Tween(p.zoomFactor, kPairOrder);
        r.Tween(p.angleOffset, kSingleOrder);
        r.Int(p.nearestSampling);
        r.Tween(p.opacityOffset, kSingleOrder);
    }
    if (version >= kMovieGroup) {
        r.Ints({&p.movieSeek, &p.moviePlaying, &p.movieLoop, &p.movieVolume, &p.movieSpeed});
        if (r.ok()) p.movieStateSaved = 1;
    }
    if (version >= kFilterGroup) {
        int32_t count = 0;
        r.Count(count, sizeof(int32_t));
        for (int32_t f = 0; f < count && r.ok(); ++f) {
            int32_t n = 0;
            r.Count(n, sizeof(int32_t));
            std::vector<int32_t> entry(size_t(std::max(n, 0)));
            for (int32_t& v : entry) r.Int(v);
            if (!r.ok()) break;
            p.filters.push_back(entry);
            if (p.image != 0 && p.image != -1) ApplyPictureFilters(p, entry);
        }
        r.Ints({&p.useMask, &p.sourceKind, &p.cropped, &p.cropX, &p.cropWidth, &p.cropY,
                &p.cropHeight});
        if (r.ok()) {
            if (p.cropped) {
                p.cellWidth = p.startCellWidth = std::min(p.cropWidth, p.cellWidth);
                p.cellHeight = p.startCellHeight = std::min(p.cropHeight, p.cellHeight);
            }
            p.startOrigin = p.origin;
        }
    }
    if (!r.ok()) return false;
    if ((!p.isStringPicture && p.fileName.empty()) || p.sourceKind >= 1) {
        if (reload_images) {
            DiscardPicture(p);
        } else {
            p.erased = 1;
            p.notShown = 1;
        }
    }
    return true;
}

bool SavePictures(const PictureList& list, SaveStream& s) {
    // The count holds 16 bits: pictures beyond it are left out so the save stays readable.
    const size_t count = std::min<size_t>(list.pictures.size(), 32767);
    s.WriteInt16(int16_t(count));
    for (size_t i = 0; i < count; ++i) SavePicture(list.pictures[i], s);
    return true;
}

bool LoadPictures(PictureList& list, SaveStream& s, bool reload_images) {
    int16_t count = 0;
    if (!s.ReadInt16(count) || count < 0) return false;
    // Records are read up to the first damaged one, which goes with everything after it: the bytes
    // that follow are no record, and a count the bytes cannot hold leaves no blank records.
    const size_t left = s.end > s.position ? s.end - s.position : 0;
    list.pictures.clear();
    list.pictures.reserve(std::min(size_t(count), left / kSmallestRecord));
    bool ok = true;
    for (int16_t i = 0; i < count && ok; ++i) {
        Picture& p = list.pictures.emplace_back();
        ok = LoadPicture(p, s, reload_images);
        if (!ok) {
            if (reload_images) DiscardPicture(p);
            list.pictures.pop_back();
        }
    }
    std::erase_if(list.pictures, [](const Picture& p) { return p.erased != 0; });
    list.RebuildPictureIndex();
    return ok;
}
