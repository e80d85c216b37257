// The image caches: loading and cutting, failures with their messages, release, and each cache's
// own reload after a device reset (in place) or a change of screen mode (made anew). What the
// game reloads around them is tested with the presentation (device_reload_test).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/errors/error_box.h"
#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "core/imagecache/image_cache.h"
#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_codec.h"
#include "messages/message_dictionary.h"
#include "messages/message_language.h"
#include "support/temp_dir.h"

namespace {

// A PNG file of w x h whose pixels are given by `colour` (opaque).
std::string Png(int w, int h, const std::function<uint32_t(int, int)>& colour) {
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[size_t(y) * w + x] = 0xFF000000u | colour(x, y);
    kit::PixelRows rows{pixels.data(), w, h, w * 4, true};
    std::vector<uint8_t> bytes = kit::EncodePng(rows);
    return std::string(bytes.begin(), bytes.end());
}

uint32_t PixelOf(int handle, int x, int y) {
    kit::PixelRows rows = kit::Gfx().Pixels(handle);
    return rows.pixels[size_t(y) * (rows.stride_bytes / 4) + x];
}

class ImageCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Game().ResetAll();
        ResetErrorBox();
        kit::UseHeadlessBackend();
        kit::ResetGfx(64, 64);
        Game().globals.DataFolderPath = dir.path().string() + "/";
        Game().globals.ProgramFolder = dir.path().string() + "/";
        Game().control.RunState = 1;
        ErrorBox().Wait = [] {};  // the player confirms at once
        dir.Write("Chara/Hero.png", Png(96, 192, [](int x, int y) { return x * 2 + (y << 8); }));
    }
    void TearDown() override {
        Game().ResetAll();
        ResetErrorBox();
    }
    std::string Message(const char* japanese) { return LookupMessageText(japanese); }

    test_support::TempDir dir;
};

TEST_F(ImageCacheTest, CellSizeModeCutsRowByRow) {
    ASSERT_TRUE(LoadDividedGraph(32, 48, 1, "Chara/Hero.png"));
    const int32_t entry = FindGraph("Chara/Hero.png");
    ASSERT_EQ(entry, 0);
    EXPECT_EQ(GraphCellsAcross(entry), 3);
    EXPECT_EQ(GraphCellsDown(entry), 4);
    EXPECT_EQ(GetGraphCache().Handles[0].size(), 13u);
    // Cell (1, 2) is element 1 + 2 * 3 + 1 and starts at pixel (32, 96) of the whole image.
    int w = 0, h = 0;
    const int32_t cell = GraphHandle(entry, 8);
    ASSERT_TRUE(kit::Gfx().GetImageSize(cell, &w, &h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(PixelOf(cell, 0, 0), PixelOf(GraphHandle(entry, 0), 32, 96));
    EXPECT_EQ(GraphHandle(entry, 13), -1);
    EXPECT_EQ(GraphHandle(5, 0), -1);
}

TEST_F(ImageCacheTest, SecondLoadOfANameKeepsTheFirstCells) {
    ASSERT_TRUE(LoadDividedGraph(3, 4, 0, "Chara/Hero.png"));
    ASSERT_TRUE(LoadDividedGraph(6, 2, 0, "Chara/Hero.png"));
    EXPECT_EQ(GetGraphCache().Handles.size(), 1u);
    EXPECT_EQ(GraphCellsAcross(0), 3);
    EXPECT_EQ(GraphCellsDown(0), 4);
}

TEST_F(ImageCacheTest, CountsThatCutNoCellKeepOnlyTheWholeImage) {
    ASSERT_TRUE(LoadDividedGraph(200, 48, 1, "Chara/Hero.png"));  // cell wider than the image
    EXPECT_EQ(GetGraphCache().Handles[0].size(), 1u);
    ReleaseGraphCache();
    ASSERT_TRUE(LoadDividedGraph(500, 4, 0, "Chara/Hero.png"));  // more cells than pixels
    EXPECT_EQ(GetGraphCache().Handles[0].size(), 1u);
}

TEST_F(ImageCacheTest, FailuresReportAndCacheNothing) {
    dir.Write("Chara/Broken.png", "\x89PNG\r\n\x1a\nnot really");
    dir.Write("Movie/Intro.ogv", "not an image");
    struct Case {
        const char* name;
        std::string first_line;
    };
    const Case cases[] = {
        {"Chara/Missing.png", Message("■LoadGraphic error:以下のファイルが見つかりません")},
        {"Chara/Broken.png", Message("【アクセスエラー】ファイルにアクセスできませんでした。 ")},
        {"Movie/Intro.ogv", Message("■LoadGraphic error:動画ファイルは読み込めません")},
    };
    const int images = kit::Gfx().ImageCount();
    for (const Case& c : cases) {
        Game().control.LastErrorText.clear();
        EXPECT_FALSE(LoadDividedGraph(3, 4, 0, c.name)) << c.name;
        EXPECT_EQ(FindGraph(c.name), -1);
        EXPECT_TRUE(Game().control.LastErrorText.starts_with(c.first_line + "\n"))
            << Game().control.LastErrorText;
    }
    EXPECT_FALSE(LoadDividedGraph(3, 4, 0, ""));
    EXPECT_EQ(kit::Gfx().ImageCount(), images);
}

TEST_F(ImageCacheTest, ReleaseDeletesEveryHandle) {
    const int before = kit::Gfx().ImageCount();
    ASSERT_TRUE(LoadDividedGraph(3, 4, 0, "Chara/Hero.png"));
    EXPECT_EQ(kit::Gfx().ImageCount(), before + 13);
    EXPECT_TRUE(ReleaseGraphCache());
    EXPECT_EQ(kit::Gfx().ImageCount(), before);
    EXPECT_EQ(FindGraph("Chara/Hero.png"), -1);
}

// Mode 0 (the device restored) refills every image in place: the handles stay, and the cells,
// views of the whole image, show the new pixels. Mode 1 (the screen mode changed) makes every
// handle anew and cuts the same cells again.
TEST_F(ImageCacheTest, GraphReloadRefillsInPlaceOrMakesAnew) {
    for (const int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ReleaseGraphCache();
        dir.Write("Chara/Hero.png", Png(96, 192, [](int x, int y) { return x * 2 + (y << 8); }));
        ASSERT_TRUE(LoadDividedGraph(3, 4, 0, "Chara/Hero.png"));
        const std::vector<int32_t> handles = kit::HandlesOf(GetGraphCache().Handles[0]);
        dir.Write("Chara/Hero.png", Png(96, 192, [](int, int) { return 0x123456u; }));
        EXPECT_TRUE(ReloadGraphCache(mode));
        const std::vector<int32_t> now = kit::HandlesOf(GetGraphCache().Handles[0]);
        ASSERT_EQ(now.size(), 13u);
        if (mode == 0) {
            EXPECT_EQ(now, handles);
        } else {
            for (int32_t old : handles)
                EXPECT_FALSE(kit::Gfx().GetImageSize(old, nullptr, nullptr)) << old;
        }
        int w = 0, h = 0;
        ASSERT_TRUE(kit::Gfx().GetImageSize(now[12], &w, &h));
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 48);
        EXPECT_EQ(PixelOf(now[5], 3, 3), 0xFF123456u);
    }
}

// Cells held by a pin stay the cells of the cache until the pin goes: every change asked for
// meanwhile (a load of a new name, a release, a reload in either mode) is refused and leaves the
// handles alive; a name already cached still answers.
TEST_F(ImageCacheTest, PinnedCellsStayValidUntilThePinGoes) {
    dir.Write("Other.png", Png(8, 8, [](int, int) { return 0x00FF00u; }));
    ASSERT_TRUE(LoadDividedGraph(3, 4, 0, "Chara/Hero.png"));
    const int32_t entry = FindGraph("Chara/Hero.png");
    const std::vector<int32_t> handles = kit::HandlesOf(GetGraphCache().Handles[size_t(entry)]);
    {
        const PinnedGraphCells cells(entry);
        ASSERT_EQ(cells.size(), handles.size());
        EXPECT_EQ(cells.Handle(8), GraphHandle(entry, 8));
        EXPECT_EQ(cells.Handle(handles.size()), -1);
        EXPECT_FALSE(LoadDividedGraph(1, 1, 0, "Other.png"));
        EXPECT_FALSE(ReleaseGraphCache());
        EXPECT_FALSE(ReloadGraphCache(0));
        EXPECT_FALSE(ReloadGraphCache(1));
        EXPECT_TRUE(LoadDividedGraph(3, 4, 0, "Chara/Hero.png"));
        EXPECT_EQ(FindGraph("Other.png"), -1);
        EXPECT_EQ(kit::HandlesOf(GetGraphCache().Handles[size_t(entry)]), handles);
        for (size_t i = 0; i < handles.size(); ++i) {
            EXPECT_EQ(cells.Handle(i), handles[i]);
            EXPECT_TRUE(kit::Gfx().GetImageSize(cells.Handle(i), nullptr, nullptr)) << i;
        }
    }
    // An unknown entry pins no cells, but pins the cache all the same.
    {
        const PinnedGraphCells none(7);
        EXPECT_EQ(none.size(), 0u);
        EXPECT_EQ(none.Handle(0), -1);
        EXPECT_FALSE(ReleaseGraphCache());
    }
    // Two pins: the cache stays held until the last goes.
    {
        const PinnedGraphCells first(entry);
        { const PinnedGraphCells second(entry); }
        EXPECT_FALSE(ReloadGraphCache(1));
    }
    EXPECT_TRUE(LoadDividedGraph(1, 1, 0, "Other.png"));
    EXPECT_TRUE(ReloadGraphCache(1));
    EXPECT_TRUE(ReleaseGraphCache());
    EXPECT_EQ(FindGraph("Chara/Hero.png"), -1);
}

// The game state made anew while a pin lives empties the cache, pin count included; the pin's
// end then leaves the count at 0, so a pin taken afterwards still holds the new cache.
TEST_F(ImageCacheTest, APinOutlivingTheGameStateLeavesLaterPinsHolding) {
    {
        const PinnedGraphCells outliving(-1);
        Game().ResetAll();
    }
    Game().globals.DataFolderPath = dir.path().string() + "/";
    ASSERT_TRUE(LoadDividedGraph(3, 4, 0, "Chara/Hero.png"));
    const PinnedGraphCells later(FindGraph("Chara/Hero.png"));
    EXPECT_FALSE(ReleaseGraphCache());
    EXPECT_NE(FindGraph("Chara/Hero.png"), -1);
}

TEST_F(ImageCacheTest, ReloadStopsAtAMissingFile) {
    dir.Write("B.png", Png(4, 4, [](int, int) { return 0; }));
    ASSERT_TRUE(LoadDividedGraph(1, 1, 0, "B.png"));
    ASSERT_TRUE(LoadDividedGraph(3, 4, 0, "Chara/Hero.png"));
    std::filesystem::remove(dir.path() / "B.png");
    Game().control.LastErrorText.clear();
    EXPECT_FALSE(ReloadGraphCache(0));
    EXPECT_NE(Game().control.LastErrorText.find("B.png"), std::string::npos);
    EXPECT_NE(GraphHandle(FindGraph("B.png"), 0), -1);  // the entry keeps its old image
}

TEST_F(ImageCacheTest, LoadGraphFileCutsIntoTheCallersList) {
    std::vector<int32_t> cells;
    const int32_t whole = LoadGraphFile(3, 4, &cells, false, "Chara/Hero.png");
    ASSERT_NE(whole, -1);
    ASSERT_EQ(cells.size(), 13u);
    EXPECT_EQ(cells[0], whole);
    EXPECT_TRUE(GetGraphCache().Handles.empty());
    // 1 x 1 leaves the list alone.
    std::vector<int32_t> untouched{7};
    EXPECT_NE(LoadGraphFile(1, 1, &untouched, false, "Chara/Hero.png"), -1);
    EXPECT_EQ(untouched, std::vector<int32_t>{7});
    Game().control.LastErrorText.clear();
    EXPECT_EQ(LoadGraphFile(1, 1, nullptr, true, "Nope.png"), -1);
    EXPECT_EQ(Game().control.LastErrorText, "");
    EXPECT_EQ(LoadGraphFile(1, 1, nullptr, false, "Nope.png"), -1);
    EXPECT_NE(Game().control.LastErrorText, "");
    EXPECT_EQ(LoadGraphFile(1, 1, nullptr, false, ""), -1);
}

TEST_F(ImageCacheTest, PictureImagesArePurgedOnceUnused) {
    const int32_t image = kit::Gfx().LoadImage(dir.path().string() + "/Chara/Hero.png");
    const int before = kit::Gfx().ImageCount();
    AddCachedImage("Chara/Hero.png", 3, 4, image, 0);
    EXPECT_EQ(kit::Gfx().ImageCount(), before + 12);
    EXPECT_EQ(FindCachedImage("Chara/Hero.png", 3, 4), 0);
    EXPECT_EQ(FindCachedImage("Chara/Hero.png", 4, 3), -1);
    EXPECT_EQ(GetImageCache().Entries[0].CellWidth, 32);

    // Given up and taken again in the same frame: kept.
    MarkImagePurgeCandidate(0, 5, "Chara/Hero.png");
    MarkImagePurgeCandidate(-1, 6, "Chara/Hero.png");
    PurgeImageCache([](const std::string&, int32_t) { return false; });
    EXPECT_EQ(GetImageCache().Entries.size(), 1u);

    // Still shown by another picture: kept; then no longer: freed.
    MarkImagePurgeCandidate(0, 5, "Chara/Hero.png");
    int32_t asked_for = -2;
    PurgeImageCache([&](const std::string&, int32_t releasing) {
        asked_for = releasing;
        return true;
    });
    EXPECT_EQ(asked_for, 5);
    EXPECT_EQ(GetImageCache().Entries.size(), 1u);
    MarkImagePurgeCandidate(0, 5, "Chara/Hero.png");
    PurgeImageCache([](const std::string&, int32_t) { return false; });
    EXPECT_TRUE(GetImageCache().Entries.empty());
    EXPECT_EQ(kit::Gfx().ImageCount(), before - 1);
}

TEST_F(ImageCacheTest, DroppingByNameIgnoresLetterCase) {
    AddCachedImage("Pic/A.png", 1, 1, kit::Gfx().CreateImage(4, 4), 0);
    AddCachedImage("Pic/B.png", 1, 1, kit::Gfx().CreateImage(4, 4), 0);
    AddCachedImage("PIC/a.PNG", 2, 2, kit::Gfx().CreateImage(4, 4), 0);
    DropCachedImagesNamed("pic/a.png");
    ASSERT_EQ(GetImageCache().Entries.size(), 1u);
    EXPECT_EQ(GetImageCache().Entries[0].Name, "Pic/B.png");
    ReleaseImageCache();
    EXPECT_TRUE(GetImageCache().Entries.empty());
}

}  // namespace

// The picture images are read again: mode 0 into the same handles, mode 1 into new ones cut
// again; movies and the runtime's own captures ("<...>") have no file and stay as they are, and
// an entry whose file is gone keeps its image.
TEST_F(ImageCacheTest, PictureImageReloadRefillsInPlaceOrMakesAnew) {
    for (const int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ReleaseImageCache();
        dir.Write("Pic/A.png", Png(8, 4, [](int, int) { return 0x0000FFu; }));
        dir.Write("Pic/Gone.png", Png(2, 2, [](int, int) { return 0x00FF00u; }));
        const auto load = [&](const char* name) {
            return kit::Gfx().LoadImage(dir.path().string() + "/" + name);
        };
        AddCachedImage("Pic/A.png", 2, 1, load("Pic/A.png"), 0);
        AddCachedImage("Pic/Gone.png", 1, 1, load("Pic/Gone.png"), 0);
        AddCachedImage("<SCREENSHOT>", 1, 1, load("Pic/A.png"), 0);
        AddCachedImage("Pic/A.png", 1, 1, load("Pic/A.png"), kImageIsMovie);
        std::vector<int32_t> before;
        for (const ImageCacheEntry& e : GetImageCache().Entries) before.push_back(e.Image.get());
        dir.Write("Pic/A.png", Png(8, 4, [](int, int) { return 0xFF0000u; }));
        std::filesystem::remove(dir.path() / "Pic/Gone.png");
        // Not even a file of a capture's name is read for it.
        dir.Write("<SCREENSHOT>", Png(8, 4, [](int, int) { return 0xFF0000u; }));

        ReloadImageCache(mode);
        const std::vector<ImageCacheEntry>& entries = GetImageCache().Entries;
        const ImageCacheEntry& a = entries[0];
        if (mode == 0)
            EXPECT_EQ(a.Image.get(), before[0]);
        else
            EXPECT_FALSE(kit::Gfx().GetImageSize(before[0], nullptr, nullptr));
        ASSERT_EQ(a.Cells.size(), 2u);
        EXPECT_EQ(a.CellWidth, 4);
        EXPECT_EQ(PixelOf(a.Cells[1].get(), 0, 0), 0xFFFF0000u) << "the file read again";
        for (size_t i : {1u, 2u, 3u}) {
            EXPECT_EQ(entries[i].Image.get(), before[i]) << entries[i].Name;
            EXPECT_NE(PixelOf(entries[i].Image.get(), 0, 0), 0xFFFF0000u) << entries[i].Name;
        }
    }
}
