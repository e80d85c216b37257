// The pictures section of a save: written in the current layout, read back byte for byte, and
// older layouts read group by group with the defaults of the groups they lack.

#include "presentation/pictures/picture_save.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors/error_box.h"
#include "core/game_state.h"
#include "core/imagecache/image_cache.h"
#include "core/stream/save_stream.h"
#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"
#include "picture_fixture.h"
#include "presentation/pictures/picture.h"

namespace {

constexpr int16_t kCurrentVersion = 142;

std::vector<uint8_t> Save(const PictureList& list) {
    SaveStream s;
    s.BeginMeasure();
    SavePictures(list, s);
    s.BeginStore();
    SavePictures(list, s);
    return s.buffer;
}

bool Load(PictureList& list, std::vector<uint8_t> bytes, int16_t version,
          SaveStream* out = nullptr) {
    SaveStream s;
    s.BeginRead(std::move(bytes), version, true);
    const bool ok = LoadPictures(list, s, false);
    if (out) *out = s;
    return ok;
}

// A record with every group away from its defaults.
Picture Busy(int32_t number) {
    Picture p;
    p.Number = number;
    p.Origin = 4;
    p.FileName = "Picture/face.png";
    p.X = -12.9;
    p.Y = 40.5;
    p.DivisionsX = 3;
    p.DivisionsY = 2;
    p.Pattern = 5;
    p.Opacity = 200;
    p.Blend = PictureBlend::kSubtract;
    p.FramesLeft = 7;
    p.Frames = 20;
    p.ZoomX = 150.7;
    p.ZoomY = 80;
    p.Angle = 900;
    p.Red = -40;
    p.Green = 25;
    p.Blue = 255;
    p.StartRed = 1;
    p.StartGreen = 2;
    p.StartBlue = 3;
    p.Tint.Value[0] = 0x102030;
    p.Offset.Value[0] = 6;
    p.PointZoom.Value[2] = 120;
    p.FollowsScroll = 1;
    p.TiledWindow = 1;
    p.CornerMode = 1;
    p.CornerX = {1.5, 2, 3, 4};
    p.CornerY = {-5.5, 6, 7, 8};
    p.CycleColor = 0x646464;
    p.CyclePeriod = 9;
    p.ZoomPulsePeriod = 11;
    p.AnimLastPattern = 4;
    p.ShownMapEventId = 3;
    p.MovedLine = 15;
    p.ShapeType = 2;
    p.ShapeParam = 4;
    p.ShapeFilled = 0;
    p.Pivot.Value[0] = 13;
    p.ZoomFactor.Value[1] = 90;
    p.AngleOffset.Left = 2;
    p.NearestSampling = 1;
    p.OpacityOffset.Value[0] = -30;
    p.MovieSeek = 500;
    p.MoviePlaying = 1;
    p.MovieLoop = 1;
    p.MovieVolume = 80;
    p.MovieSpeed = 50;
    p.Filters = {{1, 10, 20, 30, 40}, {3}};
    p.UseMask = 1;
    p.Cropped = 1;
    p.CropX = 2;
    p.CropWidth = 10;
    p.CropY = 3;
    p.CropHeight = 12;
    p.CellWidth = 30;
    p.CellHeight = 8;
    return p;
}

class PictureSaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::UseHeadlessBackend();
        kit::ResetGfx(640, 480);
        Game().ResetAll();
    }
};

int32_t Int32At(const std::vector<uint8_t>& bytes, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

TEST_F(PictureSaveTest, TheRecordLayoutHasItsFieldsWhereTheFormatPutsThem) {
    PictureList list;
    list.Pictures.push_back(Busy(12));
    const std::vector<uint8_t> bytes = Save(list);
    const size_t L = std::string("Picture/face.png").size() + 1;
    const size_t T = 2 + 12 + L;  // after the count
    ASSERT_EQ(bytes.size(), T + 383 + 4 + 20 + 4 + 4 + 28);
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), 1);
    EXPECT_EQ(Int32At(bytes, 2), 12);
    EXPECT_EQ(bytes[8] | (bytes[9] << 8), 4);            // origin
    EXPECT_EQ(size_t(bytes[12] | (bytes[13] << 8)), L);  // text length with its zero
    EXPECT_EQ(bytes[14 + L - 1], 0);
    EXPECT_EQ(Int32At(bytes, T), -12);       // x truncated toward zero
    EXPECT_EQ(Int32At(bytes, T + 4), 40);    // y
    EXPECT_EQ(Int32At(bytes, T + 36), 150);  // zoom x truncated
    EXPECT_EQ(Int32At(bytes, T + 72), 0x102030);
    EXPECT_EQ(bytes[T + 144], 1);            // follows the scroll
    EXPECT_EQ(bytes[T + 145], 1);            // tiled window
    EXPECT_EQ(bytes[T + 146], 1);            // corner mode
    EXPECT_EQ(Int32At(bytes, T + 147), 1);   // corner x 0 truncated
    EXPECT_EQ(Int32At(bytes, T + 163), -5);  // corner y 0 truncated
    EXPECT_EQ(Int32At(bytes, T + 179), 0x646464);
    EXPECT_EQ(Int32At(bytes, T + 263), 2);    // shape type
    EXPECT_EQ(Int32At(bytes, T + 339), 1);    // nearest sampling
    EXPECT_EQ(Int32At(bytes, T + 359), 500);  // movie seek
    EXPECT_EQ(Int32At(bytes, T + 379), 2);    // two filters
    EXPECT_EQ(Int32At(bytes, T + 383), 5);    // the first has five values
    EXPECT_EQ(Int32At(bytes, T + 407), 1);    // the second has one
    EXPECT_EQ(Int32At(bytes, T + 415), 1);    // UseMask, after the filters
}

// Each effect's target, start, length and countdown land in the slots of the format.
TEST_F(PictureSaveTest, EveryEffectFieldHasItsSlot) {
    PictureList list;
    Picture& p = list.Pictures.emplace_back(Busy(12));
    p.Tint = {{101}, {102}, 103, 104};
    p.Offset = {{201, 202}, {203, 204}, 205, 206};
    p.PointZoom = {{301, 302, 303}, {304, 305, 306}, 307, 308};
    p.Pivot = {{401, 402}, {403, 404}, 405, 406};
    p.ZoomFactor = {{501, 502}, {503, 504}, 505, 506};
    p.AngleOffset = {{601}, {602}, 603, 604};
    p.OpacityOffset = {{701}, {702}, 703, 704};
    const std::vector<uint8_t> bytes = Save(list);
    const size_t T = 2 + 12 + std::string("Picture/face.png").size() + 1;
    const auto ints = [&](size_t at, size_t n) {
        std::vector<int32_t> out;
        for (size_t i = 0; i < n; ++i) out.push_back(Int32At(bytes, at + 4 * i));
        return out;
    };
    // Tint: colour, start, countdown, length; offset: x, y, starts, countdown, length; point
    // zoom: x and start, y and start, countdown, length, zoom and start.
    EXPECT_EQ(ints(T + 72, 18),
              (std::vector<int32_t>{101, 102, 104, 103, 201, 202, 203, 204, 206, 205, 301, 304, 302,
                                    305, 308, 307, 303, 306}));
    // Pivot and zoom factor: x and start, y and start, length, countdown; angle offset.
    EXPECT_EQ(ints(T + 275, 16), (std::vector<int32_t>{401, 403, 402, 404, 405, 406, 501, 503, 502,
                                                       504, 505, 506, 601, 602, 603, 604}));
    EXPECT_EQ(ints(T + 343, 4), (std::vector<int32_t>{701, 702, 703, 704}));
    PictureList back;
    ASSERT_TRUE(Load(back, bytes, kCurrentVersion));
    ASSERT_EQ(back.Pictures.size(), 1u);
    const Picture& q = back.Pictures[0];
    EXPECT_EQ(q.PointZoom.Value, p.PointZoom.Value);
    EXPECT_EQ(q.PointZoom.Start, p.PointZoom.Start);
    EXPECT_EQ(q.Tint.Left, 104);
    EXPECT_EQ(q.Pivot.Frames, 405);
    EXPECT_EQ(Save(back), bytes);
}

TEST_F(PictureSaveTest, WrittenAndReadBackByteForByte) {
    PictureList list;
    Picture text;
    text.Number = -3;
    text.IsStringPicture = 1;
    text.Text.SourceText = "Hello \x01\x03\x09\x0e";
    list.Pictures = {text, Busy(5), Busy(100001)};
    list.Pictures[2].IsShapePicture = 1;
    list.Pictures[2].FileName = "<SQUARE>";
    const std::vector<uint8_t> first = Save(list);
    PictureList back;
    ASSERT_TRUE(Load(back, first, kCurrentVersion));
    ASSERT_EQ(back.Pictures.size(), 3u);
    EXPECT_EQ(back.Pictures[0].Text.SourceText, text.Text.SourceText);
    EXPECT_EQ(back.Pictures[0].FileName, "");
    const Picture& busy = back.Pictures[1];
    EXPECT_EQ(busy.X, -12);
    EXPECT_EQ(busy.ZoomX, 150);
    EXPECT_EQ(busy.Filters, (std::vector<std::vector<int32_t>>{{1, 10, 20, 30, 40}, {3}}));
    EXPECT_EQ(busy.MovieStateSaved, 1);
    // The cut-out caps the cell size; the starts follow.
    EXPECT_EQ(busy.CellWidth, 0);
    EXPECT_EQ(busy.StartOrigin, 4);
    // Start values are not stored: a running change continues from the defaults.
    EXPECT_EQ(busy.StartX, 0);
    EXPECT_EQ(busy.StartZoomX, 100);
    EXPECT_EQ(busy.StartOpacity, 0);
    EXPECT_EQ(busy.StartRed, 1);
    EXPECT_EQ(Save(back), first);
    EXPECT_EQ(back.FindPicture(6), 2);
}

TEST_F(PictureSaveTest, AStringPictureWithNoTextIsStoredWithLengthOne) {
    PictureList list;
    Picture text;
    text.Number = 1;
    text.IsStringPicture = 1;
    list.Pictures = {text};
    const std::vector<uint8_t> bytes = Save(list);
    EXPECT_EQ(bytes[12] | (bytes[13] << 8), 1);
}

// A record written by hand in the layout of an older version: only the groups that version
// stored.
std::vector<uint8_t> OldRecord(int16_t version) {
    std::vector<uint8_t> b;
    auto i16 = [&](int16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto i32 = [&](int32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
    };
    auto i32s = [&](int n, int32_t v) {
        for (int k = 0; k < n; ++k) i32(v);
    };
    i16(1);
    i32(7);
    b.push_back(0);
    b.push_back(0);
    i16(3);
    b.push_back(0);
    b.push_back(0);
    i16(6);
    for (char c : std::string("a.png")) b.push_back(uint8_t(c));
    b.push_back(0);
    i32s(18, 9);  // X .. StartBlue: every value 9
    if (version >= 105) i32s(18, 33);
    if (version >= 107) b.push_back(1);
    if (version >= 114) {
        b.push_back(1);
        b.push_back(1);
        i32s(8, 44);
    }
    if (version >= 115) i32s(4, 55);
    if (version >= 116) i32s(5, 66);
    if (version >= 117) i32s(6, 77);
    if (version >= 115) i32s(6, 88);
    if (version >= 118) i32s(3, 2);
    if (version >= 129) i32s(6 + 10 + 1 + 4, 11);
    if (version >= 135) i32s(5, 12);
    if (version >= 137) {
        i32(0);
        i32s(7, 0);
    }
    return b;
}

struct OldCase {
    int16_t version;
    int32_t tint, follows, corner, cycle, zoom_pulse, anim, shown_event, shape, pivot, movie;
    int32_t movie_state_saved;
};

class OldPictureSaveTest : public PictureSaveTest, public ::testing::WithParamInterface<OldCase> {};

TEST_P(OldPictureSaveTest, GroupsAfterTheVersionKeepTheirDefaults) {
    const OldCase& c = GetParam();
    PictureList list;
    SaveStream s;
    ASSERT_TRUE(Load(list, OldRecord(c.version), c.version, &s));
    EXPECT_EQ(s.position, s.end) << "the whole record was read, and nothing more";
    ASSERT_EQ(list.Pictures.size(), 1u);
    const Picture& p = list.Pictures[0];
    EXPECT_EQ(p.Number, 7);
    EXPECT_EQ(p.Angle, 9);
    EXPECT_EQ(p.Tint.Value[0], c.tint);
    EXPECT_EQ(p.FollowsScroll, c.follows);
    EXPECT_EQ(p.CornerX[2], c.corner);
    EXPECT_EQ(p.CycleColor, c.cycle);
    EXPECT_EQ(p.ZoomPulseX, c.zoom_pulse);
    EXPECT_EQ(p.AnimFirstPattern, c.anim);
    EXPECT_EQ(p.ShownMapEventId, c.shown_event);
    EXPECT_EQ(p.ShapeType, c.shape);
    EXPECT_EQ(p.Pivot.Value[0], c.pivot);
    EXPECT_EQ(p.MovieSeek, c.movie);
    EXPECT_EQ(p.MovieStateSaved, c.movie_state_saved);
    EXPECT_EQ(p.StartOrigin, c.version >= 137 ? 3 : 0);
}

INSTANTIATE_TEST_SUITE_P(Versions, OldPictureSaveTest,
                         ::testing::Values(OldCase{104, 0x646464, 0, 0, 0, 0, 0, -1, -1, 0, -1, 0},
                                           OldCase{105, 33, 0, 0, 0, 0, 0, -1, -1, 0, -1, 0},
                                           OldCase{107, 33, 1, 0, 0, 0, 0, -1, -1, 0, -1, 0},
                                           OldCase{114, 33, 1, 44, 0, 0, 0, -1, -1, 0, -1, 0},
                                           OldCase{115, 33, 1, 44, 55, 0, 0, 88, -1, 0, -1, 0},
                                           OldCase{116, 33, 1, 44, 55, 66, 0, 88, -1, 0, -1, 0},
                                           OldCase{117, 33, 1, 44, 55, 66, 77, 88, -1, 0, -1, 0},
                                           OldCase{118, 33, 1, 44, 55, 66, 77, 88, 2, 0, -1, 0},
                                           OldCase{129, 33, 1, 44, 55, 66, 77, 88, 2, 11, -1, 0},
                                           OldCase{135, 33, 1, 44, 55, 66, 77, 88, 2, 11, 12, 1},
                                           OldCase{137, 33, 1, 44, 55, 66, 77, 88, 2, 11, 12, 1}),
                         [](const auto& info) { return "v" + std::to_string(info.param.version); });

TEST_F(PictureSaveTest, ErasedRecordsAreReadThenRemovedKeepingTheOrder) {
    PictureList list;
    list.Pictures = {Busy(1), Busy(2), Busy(3)};
    list.Pictures[1].Erased = 1;
    PictureList back;
    ASSERT_TRUE(Load(back, Save(list), kCurrentVersion));
    ASSERT_EQ(back.Pictures.size(), 2u);
    EXPECT_EQ(back.Pictures[0].Number, 1);
    EXPECT_EQ(back.Pictures[1].Number, 3);
    EXPECT_EQ(back.FindPicture(2), 1);
}

TEST_F(PictureSaveTest, BrokenCountsAndLengthsAreRefused) {
    PictureList list;
    list.Pictures = {Busy(1)};
    const std::vector<uint8_t> good = Save(list);
    PictureList untouched;
    untouched.Pictures = {Busy(9)};

    std::vector<uint8_t> negative = good;
    negative[0] = 0xFF;
    negative[1] = 0xFF;
    SaveStream s;
    EXPECT_FALSE(Load(untouched, negative, kCurrentVersion, &s));
    EXPECT_EQ(untouched.Pictures.size(), 1u) << "a negative count leaves the list alone";
    EXPECT_FALSE(s.overrun);

    struct Broken {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    const size_t L = std::string("Picture/face.png").size() + 1, T = 14 + L;
    const Broken cases[] = {
        {"a text length of 0", 12, {0, 0}},
        {"a text length read as negative", 12, {0xFF, 0xFF}},
        {"a negative filter count", T + 379, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"a filter count beyond the data", T + 379, {0xFF, 0xFF, 0xFF, 0x0F}},
        {"a negative filter entry count", T + 383, {0xFE, 0xFF, 0xFF, 0xFF}},
    };
    for (const Broken& c : cases) {
        std::vector<uint8_t> bytes = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + std::ptrdiff_t(c.at));
        PictureList back;
        SaveStream read;
        EXPECT_FALSE(Load(back, bytes, kCurrentVersion, &read)) << c.what;
        EXPECT_TRUE(read.overrun) << c.what;
    }
    std::vector<uint8_t> cut(good.begin(), good.end() - 3);
    PictureList back;
    SaveStream read;
    EXPECT_FALSE(Load(back, cut, kCurrentVersion, &read));
    EXPECT_TRUE(read.overrun);
}

// Loads `bytes` and ends the process: 0 when the load failed without its peak memory growing by
// `limit_kib`, 1 otherwise. Run in a child process, whose peak starts where the parent stands.
[[noreturn]] void ExitAfterRefusedLoad(const std::vector<uint8_t>& bytes, long limit_kib) {
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    PictureList back;
    const bool loaded = Load(back, bytes, kCurrentVersion);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::_Exit(!loaded && after.ru_maxrss - before.ru_maxrss < limit_kib ? 0 : 1);
}

// A filter entry count far beyond the data is refused before anything is made for it.
TEST_F(PictureSaveTest, ARefusedFilterEntryCountTakesNoMemory) {
    PictureList list;
    list.Pictures = {Busy(1)};
    std::vector<uint8_t> bytes = Save(list);
    const size_t L = std::string("Picture/face.png").size() + 1, T = 14 + L;
    const int32_t count = 1 << 26;  // 256 MiB of ints
    std::memcpy(bytes.data() + T + 383, &count, 4);
    EXPECT_EXIT(ExitAfterRefusedLoad(bytes, 64 * 1024), ::testing::ExitedWithCode(0), "");
}

TEST_F(PictureSaveTest, ADamagedSectionKeepsOnlyTheRecordsReadInFull) {
    PictureList list;
    list.Pictures = {Busy(1), Busy(2)};
    const std::vector<uint8_t> good = Save(list);
    const size_t L = std::string("Picture/face.png").size() + 1;
    const size_t second = 2 + (good.size() - 2) / 2;

    struct Damage {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
        std::vector<int32_t> kept;
    };
    const Damage cases[] = {
        {"a count beyond the records", 0, {0xFF, 0x7F}, {1, 2}},
        {"a count of one more record", 0, {3, 0}, {1, 2}},
        {"a second record with a text length of 0", second + 10, {0, 0}, {1}},
        {"a first record with a negative filter count",
         2 + 12 + L + 379,
         {0xFF, 0xFF, 0xFF, 0xFF},
         {}},
    };
    for (const Damage& c : cases) {
        std::vector<uint8_t> bytes = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + std::ptrdiff_t(c.at));
        PictureList back;
        back.Pictures = {Busy(9)};
        SaveStream read;
        EXPECT_FALSE(Load(back, bytes, kCurrentVersion, &read)) << c.what;
        EXPECT_TRUE(read.overrun) << c.what;
        std::vector<int32_t> numbers;
        for (const Picture& p : back.Pictures) numbers.push_back(p.Number);
        EXPECT_EQ(numbers, c.kept) << c.what << ": no blank or half-read record stays";
        EXPECT_LT(back.Pictures.capacity(), 100u)
            << c.what << ": nothing made for records the bytes cannot hold";
    }
}

TEST_F(PictureSaveTest, ALoadWithImagesDropsWhatASaveCannotRestore) {
    PictureList list;
    Picture nameless = Busy(1);
    nameless.FileName.clear();
    nameless.Filters.clear();
    Picture screenshot = Busy(2);
    screenshot.FileName.clear();
    screenshot.IsShapePicture = 1;
    screenshot.FileName = "<SQUARE>";
    screenshot.SourceKind = 2;
    screenshot.Filters.clear();
    Picture shape = screenshot;
    shape.Number = 3;
    shape.SourceKind = 0;
    list.Pictures = {nameless, screenshot, shape};
    SaveStream s;
    s.BeginRead(Save(list), kCurrentVersion, true);
    PictureList back;
    ASSERT_TRUE(LoadPictures(back, s, true));
    ASSERT_EQ(back.Pictures.size(), 1u);
    EXPECT_EQ(back.Pictures[0].Number, 3);
    EXPECT_EQ(back.Pictures[0].NotShown, 0) << "a shape keyword needs no image";
}

// Loads that restore images, from a data folder with real image files; errors are recorded.
class PictureSaveImageTest : public picture_test::PictureFixture {
  protected:
    void SetUp() override {
        PictureFixture::SetUp();
        Game().control.RunState = 1;
        ErrorBox().Draw = [this](const std::string& l1, const std::string&, const std::string&) {
            errors_.push_back(l1);
        };
        ErrorBox().Wait = [] {};  // the player confirms at once
    }
    void TearDown() override {
        ResetErrorBox();
        PictureFixture::TearDown();
    }
    std::vector<std::string> errors_;
};

// Divisions are read from the save as they stand: ones a show would refuse are not cut (a
// hand-made save could ask for billions of cells); the picture is reported and loaded uncut.
TEST_F(PictureSaveImageTest, DivisionsPastTheShowsBoundLoadUncut) {
    WriteImage("Picture/grid.png", 200, 200, [](int, int) { return picture_test::Rgba(9, 9, 9); });
    struct Case {
        int32_t across, down;
        size_t cells;  // of the loaded picture and its cache entry
        int32_t cell_width;
        bool reported;
    };
    const Case cases[] = {
        {65535, 65535, 1, 200, true}, {200, 200, 1, 200, true},
        {-1, 20000, 1, 200, true},  // counted as the show counts: 1 x 20000
        {99, 101, 9999, 2, false},    {4, 2, 8, 50, false},
    };
    for (const Case& c : cases) {
        LivePictures().ClearPictures(true);
        errors_.clear();
        PictureList list;
        Picture p;
        p.Number = 7;
        p.FileName = "Picture/grid.png";
        p.DivisionsX = c.across;
        p.DivisionsY = c.down;
        p.Opacity = 255;
        list.Pictures = {p};
        SaveStream s;
        s.BeginRead(Save(list), kCurrentVersion, true);
        PictureList back;
        ASSERT_TRUE(LoadPictures(back, s, true));
        ASSERT_EQ(back.Pictures.size(), 1u);
        const Picture& loaded = back.Pictures[0];
        const std::string what = std::to_string(c.across) + " x " + std::to_string(c.down);
        EXPECT_EQ(loaded.NotShown, 0) << what;
        EXPECT_EQ(loaded.Cells.size(), c.cells) << what;
        EXPECT_EQ(loaded.CellWidth, c.cell_width) << what;
        ASSERT_EQ(GetImageCache().Entries.size(), 1u) << what;
        EXPECT_EQ(GetImageCache().Entries[0].Cells.size(), c.cells) << what;
        if (c.reported) {
            EXPECT_EQ(loaded.DivisionsX, 1) << what;
            EXPECT_EQ(loaded.DivisionsY, 1) << what;
            ASSERT_EQ(errors_.size(), 1u) << what;
            EXPECT_NE(errors_[0].find("7"), std::string::npos) << what;
        } else {
            EXPECT_EQ(loaded.DivisionsX, c.across) << what;
            EXPECT_TRUE(errors_.empty()) << what;
        }
    }
}

// An entry whose divisions do not fit its image is cut 1 x 1 at once, and again when the cache
// is rebuilt, so that a later show of the same divisions still finds its one cell.
TEST_F(PictureSaveImageTest, DivisionsLargerThanTheImageAreCutOnce) {
    WriteImage("Picture/small.png", 8, 6, [](int, int) { return picture_test::Rgba(9, 9, 9); });
    const int before = kit::Gfx().ImageCount();
    PictureRequest args = picture_test::PictureFixture::Image("Picture/small.png", 0, 0);
    args.divisions_x = 9;
    args.divisions_y = 2;
    test_support::RunPictures(LivePictures(), 1, 1, args);
    ASSERT_EQ(LivePictures().Pictures[0].Cells.size(), 1u);
    EXPECT_EQ(LivePictures().Pictures[0].DivisionsX, 1);
    EXPECT_EQ(kit::Gfx().ImageCount(), before + 2) << "the image and its one cell";
    ReloadImageCache(1);
    test_support::RunPictures(LivePictures(), 2, 2, args);
    const Picture& p = LivePictures().Pictures[1];
    ASSERT_EQ(p.Cells.size(), 1u);
    EXPECT_TRUE(kit::Gfx().GetImageSize(p.Cells[0], nullptr, nullptr));
    EXPECT_EQ(p.CellWidth, 8);
    EXPECT_EQ(p.CellHeight, 6);
    EXPECT_EQ(p.DivisionsX, 1);
    EXPECT_EQ(p.DivisionsY, 1);
}

TEST(PictureList, FindPictureThroughTheSampledIndex) {
    PictureList list;
    EXPECT_EQ(list.FindPicture(5), 0);
    for (int32_t n = 0; n < 100; ++n) {
        Picture p;
        p.Number = n * 3;
        list.Pictures.push_back(p);
    }
    list.RebuildPictureIndex();
    for (int32_t n = -5; n < 310; ++n) {
        const int32_t expected = n <= 0 ? 0 : std::min((n + 2) / 3, 100);
        EXPECT_EQ(list.FindPicture(n), expected) << n;
    }
    // A list of fewer than 32 records samples some records more than once.
    list.Pictures.resize(5);
    list.RebuildPictureIndex();
    EXPECT_EQ(list.FindPicture(4), 2);
    EXPECT_EQ(list.FindPicture(100), 5);
    // Records removed since the last rebuild: the search still lands on the first match.
    list.Pictures.erase(list.Pictures.begin());
    EXPECT_EQ(list.FindPicture(4), 1);
    list.ClearPictures(false);
    EXPECT_EQ(list.Samples, (std::array<int32_t, 32>{}));
    EXPECT_EQ(list.FindPicture(7), 0);
}

}  // namespace

namespace {

// In a layout older than every group a record takes no bytes at all, and such a record is an
// erased picture: a count of 32,767 in a section of two bytes reads them one by one and keeps
// none, so the list never holds more than the one being read.
TEST(PictureSaveBounds, RecordsOfNoBytesAreNotKept) {
    for (const int16_t version : {int16_t(-24690), int16_t(-1)}) {
        SCOPED_TRACE(version);
        PictureList list;
        list.Pictures.clear();
        list.Pictures.shrink_to_fit();
        SaveStream s;
        ASSERT_TRUE(Load(list, {0xFF, 0x7F}, version, &s));
        EXPECT_TRUE(list.Pictures.empty());
        EXPECT_LE(list.Pictures.capacity(), 2u);
        EXPECT_FALSE(s.overrun);
    }
}

}  // namespace
