// The font cache: the default face by code page, the smoothing modes, lazy creation and the
// clear after 100 creations, faces set by the game, and the icons from the data folder.

#include <gtest/gtest.h>

#include "kit/gfx/image_codec.h"
#include "support/temp_dir.h"
#include "text_fixture.h"

namespace {

using text_test::TextFixture;

class FontCacheTest : public TextFixture {};

TEST_F(FontCacheTest, TheDefaultFaceFollowsTheCodePageSetting) {
    struct Case {
        int code_page;
        const char* face;
    } cases[] = {
        {1, "Yu Gothic UI"},  // installed through the table of Windows faces
        {0, "Yu Gothic UI"},    {-5, "Yu Gothic UI"}, {2, "Malgun Gothic"},
        {102, "Malgun Gothic"},  // 102 behaves as 2
        {5, "Tahoma"},          {6, "Segoe UI"},      {7, "Segoe UI"},
    };
    // Slot 1 has a face of the game's settings; the other slots take the default face.
    GameSettings().Texts[kFontFaceSlot0].clear();
    GameSettings().Texts[kFontFaceSlot0 + 1] = "MS Mincho";
    for (const Case& c : cases) {
        GameSettings().Bytes[kCodePageSetting] = static_cast<int8_t>(c.code_page);
        ChooseDefaultFonts();
        const FontCache& cache = SettledFontCache();
        EXPECT_EQ(cache.DefaultFace, c.face) << c.code_page;
        EXPECT_EQ(cache.KeyInputFontFace, c.face);
        EXPECT_EQ(cache.SlotFaces[0], c.face);
        EXPECT_EQ(cache.SlotFaces[1], "MS Mincho");
        EXPECT_EQ(cache.SlotFaces[3], c.face);
    }
}

// The default face is chosen at its first reader. A face the game sets before that keeps its
// slot; one refused there falls back to the default face of the latest choice, not of one before.
TEST_F(FontCacheTest, FacesSetBeforeTheDefaultIsReadFollowTheLatestChoice) {
    GameSettings().Texts[kFontFaceSlot0].clear();
    GameSettings().Bytes[kCodePageSetting] = 5;
    ChooseDefaultFonts();
    EXPECT_EQ(SettledFontCache().DefaultFace, "Tahoma");
    GameSettings().Bytes[kCodePageSetting] = 1;
    ChooseDefaultFonts();
    EXPECT_TRUE(SetFontFace(0, "Arial"));
    EXPECT_TRUE(SetFontFace(4, "No Such Face"));
    const FontCache& cache = SettledFontCache();
    EXPECT_EQ(cache.SlotFaces[0], "Arial");
    EXPECT_EQ(cache.SlotFaces[2], "Yu Gothic UI");
    EXPECT_EQ(cache.KeyInputFontFace, "Yu Gothic UI");
    EXPECT_EQ(cache.DefaultFace, "Yu Gothic UI");
}

TEST_F(FontCacheTest, CodePageEightKeepsTheDefaultFaceAndEmptySlotsStayEmpty) {
    Game().ReplacePart<FontCache>();
    GameSettings().Texts[kFontFaceSlot0].clear();
    GameSettings().Texts[kFontFaceSlot0 + 2] = "MS Mincho";
    GameSettings().Bytes[kCodePageSetting] = 8;
    ChooseDefaultFonts();
    const FontCache& cache = SettledFontCache();
    EXPECT_EQ(cache.DefaultFace, "");
    EXPECT_EQ(cache.SlotFaces[0], "");
    EXPECT_EQ(cache.SlotFaces[2], "MS Mincho");
    // A later choice keeps the face chosen before.
    GameSettings().Bytes[kCodePageSetting] = 1;
    ChooseDefaultFonts();
    GameSettings().Bytes[kCodePageSetting] = 9;
    ChooseDefaultFonts();
    EXPECT_EQ(cache.DefaultFace, "Yu Gothic UI");
}

TEST_F(FontCacheTest, SmoothingSettingsChooseFontTypesAndTheDoubledPixelMode) {
    struct Case {
        int setting;
        int no_edge, edge, index, scale;
    } cases[] = {
        {0, 34, 35, 1, 100},
        {1, 0, 1, 0, 100},
        {2, 0, 1, 0, 200},  // the index is kept from the previous choice (1 here)
    };
    for (const Case& c : cases) {
        GameSettings().Bytes[kFontSmoothingSetting] = static_cast<int8_t>(c.setting);
        ChooseDefaultFonts();
        const FontCache& cache = FontCacheState();
        EXPECT_EQ(cache.FontTypeNoEdge, c.no_edge) << c.setting;
        EXPECT_EQ(cache.FontTypeEdge, c.edge);
        EXPECT_EQ(cache.FontScalePercent, c.scale);
        if (c.setting != 2) {
            EXPECT_EQ(cache.AntiAliasIndex, c.index);
        }
    }
    EXPECT_EQ(FontCacheState().AntiAliasIndex, 0);
}

TEST_F(FontCacheTest, FontsAreMadeOncePerCombinationAndTheCacheClearsAfterOneHundredAndOne) {
    FontCache& cache = FontCacheState();
    GetFont(0, 20, 5, 0, 1);
    const int32_t first = CachedFontHandle(0, 20, 0, 1);
    EXPECT_GT(first, 0);
    GetFont(0, 20, 5, 0, 1);
    EXPECT_EQ(CachedFontHandle(0, 20, 0, 1), first);
    EXPECT_EQ(cache.CreatedFontCount, 1);
    // Edge fonts and plain fonts are other combinations; mode 2 takes the game's setting.
    GetFont(0, 20, 5, 3, 0);
    kit::FontSpec spec;
    ASSERT_TRUE(kit::Fonts().GetFontSpec(CachedFontHandle(0, 20, 3, 0), &spec));
    EXPECT_EQ(spec.type, kit::kFontPlainEdge);
    EXPECT_EQ(spec.edge_size, 3);
    EXPECT_EQ(CachedFontHandle(0, 20, 0, 7), first);

    for (int size = 21; size < 21 + 99; ++size) GetFont(1, size, 5, 0, 1);
    EXPECT_EQ(cache.CreatedFontCount, 101);
    EXPECT_TRUE(kit::Fonts().IsFontUsable(first));
    GetFont(2, 12, 5, 0, 1);  // more than 100 creations: everything is made afresh
    EXPECT_EQ(cache.CreatedFontCount, 1);
    EXPECT_FALSE(kit::Fonts().IsFontUsable(first));
    EXPECT_EQ(CachedFontHandle(0, 20, 0, 1), 0);
}

TEST_F(FontCacheTest, AChangedThicknessMakesTheFontsAfresh) {
    GetFont(0, 20, 5, 0, 1);
    const int32_t regular = CachedFontHandle(0, 20, 0, 1);
    GetFont(0, 20, 8, 0, 1);
    const int32_t bold = CachedFontHandle(0, 20, 0, 1);
    EXPECT_NE(bold, regular);
    kit::FontSpec spec;
    ASSERT_TRUE(kit::Fonts().GetFontSpec(bold, &spec));
    EXPECT_EQ(spec.thickness, 8);
}

TEST_F(FontCacheTest, OutOfRangeSlotsEdgesAndSizesStayInsideTheTable) {
    GetFont(9, 20, 5, 42, 1);
    EXPECT_GT(CachedFontHandle(4, 20, 9, 1), 0);
    GetFont(-3, 20, 5, -4, 1);
    EXPECT_GT(CachedFontHandle(0, 20, 0, 1), 0);
    GetFont(0, 0, 5, 0, 1);
    GetFont(0, -7, 5, 0, 1);
    GetFont(0, 5000, 5, 0, 1);
    EXPECT_EQ(CachedFontHandle(0, 0, 0, 1), 0);
    EXPECT_EQ(CachedFontHandle(0, -7, 0, 1), 0);
    EXPECT_EQ(CachedFontHandle(0, 5000, 0, 1), 0);
}

TEST_F(FontCacheTest, FacesSetByTheGameAreAppliedOrRefused) {
    FontCache& cache = FontCacheState();
    SystemState& state = Game().state;
    GameSettings().Texts[kFontFaceSlot0 + 1] = "MS Mincho";
    ChooseDefaultFonts();
    struct Case {
        int slot;
        const char* face;
        int state;
        const char* slot_face;
    } cases[] = {
        {1, "Arial", 1, "Arial"},
        {1, "No Such Face", -1, "MS Mincho"},     // back to the game's setting
        {2, "No Such Face", -1, "Yu Gothic UI"},  // no setting: the default face
        {1, "", 0, "MS Mincho"},
        {4, "Meiryo", 1, "Meiryo"},
        {4, "Nope", -1, "Yu Gothic UI"},
    };
    for (const Case& c : cases) {
        GetFont(0, 20, 5, 0, 1);
        EXPECT_TRUE(SetFontFace(c.slot, c.face));
        EXPECT_EQ(state.FontFaces[c.slot], c.face);
        EXPECT_EQ(state.FontList[c.slot], c.state) << c.slot << " " << c.face;
        EXPECT_EQ(c.slot < 4 ? cache.SlotFaces[c.slot] : cache.KeyInputFontFace, c.slot_face);
        EXPECT_EQ(CachedFontHandle(0, 20, 0, 1), 0);  // every face change clears the cache
    }
    EXPECT_TRUE(SetFontFace(7, "Arial"));  // no such slot: nothing happens
}

TEST(IconListParse, LinesGiveNamesInTheIconFolderAndNumbersFromCharactersFiveToEight) {
    auto pairs = ParseIconList("icon0012.png\r\nicon5.png\n\nicon-001.png\nicon12345.png");
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, int32_t>{"BasicData\\icon0012.png", 12}));
    EXPECT_EQ(pairs[1].second, 5);
    EXPECT_EQ(pairs[2].second, -1);  // negative numbers are skipped by the loader
    EXPECT_EQ(pairs[3].second, 1234);
    EXPECT_EQ(IconNumberOfFileName("icon005.png", 3), 5);
    EXPECT_EQ(IconNumberOfFileName("icon1234.png", 4), 1234);
    EXPECT_EQ(IconNumberOfFileName("ico", 3), -1);
}

class IconListTest : public TextFixture {
  protected:
    void SetUp() override {
        TextFixture::SetUp();
        Game().globals.DataFolderPath = dir_.path().string() + "/Data/";
    }
    void WriteIcon(const std::string& name, int width, int height) {
        std::vector<uint32_t> pixels(size_t(width) * height, 0xFF336699);
        kit::PixelRows rows{pixels.data(), width, height, width * 4, true};
        std::vector<uint8_t> png = kit::EncodePng(rows);
        dir_.Write("Data/BasicData/" + name, std::string(png.begin(), png.end()));
    }
    test_support::TempDir dir_;
};

TEST_F(IconListTest, WithoutAListFileTheIconFilesAreSearched) {
    WriteIcon("icon005.png", 24, 16);
    WriteIcon("icon1234.png", 8, 8);
    WriteIcon("icon0999.png", 8, 8);  // 999 is not above 999
    WriteIcon("icon01.png", 8, 8);    // too short for either pattern
    dir_.Write("Data/BasicData/icon006.png", "not an image");
    LoadIconList();
    const FontCache& cache = FontCacheState();
    ASSERT_EQ(cache.IconHandles.size(), 1235u);
    EXPECT_TRUE(cache.IconHandles[5].has_image());
    EXPECT_EQ(cache.IconWidths[5], 24);
    EXPECT_EQ(cache.IconHeights[5], 16);
    EXPECT_TRUE(cache.IconHandles[1234].has_image());
    EXPECT_FALSE(cache.IconHandles[999].has_image());
    EXPECT_FALSE(cache.IconHandles[6].has_image());
    EXPECT_FALSE(cache.IconHandles[1].has_image());

    // Loading again releases the images of the last load.
    const int before = kit::Gfx().ImageCount();
    LoadIconList();
    EXPECT_EQ(kit::Gfx().ImageCount(), before);
}

TEST_F(IconListTest, AListFileNamesTheIconsAndLaterLinesReplaceEarlierOnes) {
    WriteIcon("icon0012.png", 10, 10);
    WriteIcon("other12.png", 20, 20);
    WriteIcon("icon005.png", 8, 8);  // not named by the list: not loaded
    dir_.Write("Data/BasicData/EncodedIconList.xxxxx",
               "icon0012.png\r\nmissing0003.png\r\nicon-005.png\r\nothe0012.png");
    WriteIcon("othe0012.png", 20, 20);
    const int images_before = kit::Gfx().ImageCount();
    LoadIconList();
    const FontCache& cache = FontCacheState();
    ASSERT_EQ(cache.IconHandles.size(), 13u);
    EXPECT_EQ(cache.IconWidths[12], 20);
    EXPECT_FALSE(cache.IconHandles[3].has_image());
    EXPECT_FALSE(cache.IconHandles[5].has_image());
    // The replaced image was released: one image is held.
    EXPECT_EQ(kit::Gfx().ImageCount(), images_before + 1);
}

TEST_F(IconListTest, NoFolderMeansNoIcons) {
    LoadIconList();
    EXPECT_TRUE(FontCacheState().IconHandles.empty());
    EXPECT_EQ(FontCacheState().IconWidths.size(), 10000u);
}

}  // namespace
