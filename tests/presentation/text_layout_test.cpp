// Layout of encoded texts: measured widths, line metrics, the display codes that move the pen
// or change the font, font-size limits, and texts that are not the encoder's output.

#include <gtest/gtest.h>

#include "text_fixture.h"

namespace {

using namespace text_test;

// Measures texts on a fresh renderer each time, so no font, colour or pen state carries from one
// case to the next; the copy kept in last_ lets tests read the line metrics and state fields that
// measuring leaves behind, and the next Measure call overwrites it.
class TextLayoutTest : public TextFixture {
  protected:
    struct Size2 {
        int32_t width, height;
    };
    Size2 Measure(const std::string& text) {
        TextRenderer renderer;
        renderer.SourceText = text;
        Size2 size{};
        renderer.MeasureText(&size.width, &size.height);
        last_ = renderer;
        return size;
    }
    TextRenderer last_;
};

// With the fixture's base size 20 in the monospaced Gothic, half-width characters are 10 wide and
// the others 20. The width is that of the widest line and the height the sum of the line heights:
// "AB\nあいう" gives max(20, 60) = 60 by 20 + 20 = 40.
TEST_F(TextLayoutTest, MeasuredSizesOfEncodedTexts) {
    struct Case {
        std::string text;
        int32_t width, height;
    } cases[] = {
        {"ABC", 30, 20},
        {"あいう", 60, 20},
        {"", 0, 0},
        {"AB\nあいう", 60, 40},
        {"A" + Size(30) + "B", 25, 30},   // B is 15 wide at size 30
        {"A" + MoveX(15) + "B", 35, 20},  // the pen moves by 15 pixels
        {AbsoluteX(100) + "A", 110, 20},  // the pen is set to 100
        {std::string{'\x01', '\x03', '\x07', char(2 + 120)} + "AB", 16, 20},  // letter spacing 2
        {"A" + kEdgeOn + " " + "A", 32, 20},  // a space with an edge takes 2 more
        {Simple(1) + "A", 20, 20},            // the literal backslash
        {Simple(8) + "A", 10, 20},            // an uninterpreted code draws its bytes
        {"A\r\nB", 10, 40},
        {Two(4, 40, true) + "A", 10, 40},        // the line height is set to 40
        {Two(39, 5000 - 4, true) + "A", 8, 16},  // the size steps down by 4
    };
    // PrintToString shows the control bytes of a failing text escaped, so the case can be told
    // apart.
    for (const Case& c : cases) {
        Size2 size = Measure(c.text);
        EXPECT_EQ(size.width, c.width) << testing::PrintToString(c.text);
        EXPECT_EQ(size.height, c.height) << testing::PrintToString(c.text);
    }
}

// Size 30 holds from the second line on, so the empty line and "C" are 30 high; the last top is 20
// + 30 + 30 = 80. "C" at size 30 is 15 wide and "あ" 30.
TEST_F(TextLayoutTest, LineMetricsRecordEachLine) {
    Measure("AB\n" + Size(30) + "あ\n\nC");
    EXPECT_EQ(last_.LineWidths, (std::vector<int32_t>{20, 30, 0, 15}));
    // The empty line records no top of its own; its height comes from the line break.
    EXPECT_EQ(last_.LineTops, (std::vector<int32_t>{0, 20, 0, 80}));
    EXPECT_EQ(last_.LineHeights, (std::vector<int32_t>{20, 30, 30, 30}));
    EXPECT_EQ(last_.MaxLineWidth, 30);
    EXPECT_EQ(last_.MaxRawLineWidth, 30);
}

// With a setting of 4 the second line starts at 20 + 4 = 24. The text's own spacing of 10 gives 20
// + 10 = 30 in place of the setting.
TEST_F(TextLayoutTest, LineSpacingComesFromTheSettingOrTheText) {
    GameSettings().Bytes[kLineSpacingSetting] = 4;
    Measure("A\nB");
    EXPECT_EQ(last_.LineTops, (std::vector<int32_t>{0, 24}));
    Measure(Two(18, 10 + 1000, false) + "A\nB");  // the text's own spacing of 10
    EXPECT_EQ(last_.LineTops, (std::vector<int32_t>{0, 30}));
    // Spacing scales with chip sizes below 32.
    GameSettings().Bytes[kChipSizeSetting] = 16;
    // At chip size 16 the spacing of 4 is scaled by 16 / 32 to 2, so the second line starts at 22.
    Measure("A\nB");
    EXPECT_EQ(last_.LineTops, (std::vector<int32_t>{0, 22}));
}

// From data version 203 each leading line feed adds a line of 20, so "A" sits at 40. At 202 and
// below only the leading feeds add nothing; feeds after text still do.
TEST_F(TextLayoutTest, LeadingLineFeedsOfOldDataAddNoHeight) {
    Game().globals.DataVersion = 203;
    Measure("\n\nA");
    EXPECT_EQ(last_.LineTops.back(), 40);
    Game().globals.DataVersion = 202;
    Measure("\n\nA");
    EXPECT_EQ(last_.LineTops.back(), 0);
    Measure("A\n\nB");
    EXPECT_EQ(last_.LineTops.back(), 40);
}

TEST_F(TextLayoutTest, TextSpacingTakesRoomOffEveryCharacter) {
    GameSettings().Bytes[kTextSpacingSetting] = 2;
    EXPECT_EQ(Measure("AA").width, 18);    // 10 - 1 each
    EXPECT_EQ(Measure("ああ").width, 36);  // 20 - 2 each: wide characters count twice
}

// With the smoothing setting 2 the sizes come out in game pixels, 30 by 20, as before.
TEST_F(TextLayoutTest, TheDoubledPixelModeMakesFontsAtHalfSizeAndKeepsGamePixels) {
    GameSettings().Bytes[kFontSmoothingSetting] = 2;
    ChooseDefaultFonts();
    EXPECT_EQ(Measure("ABC").width, 30);
    EXPECT_EQ(Measure("ABC").height, 20);
    // At window scale 2 the font is built at twice the size: the raw width is 60 while the
    // reported width stays 30.
    Game().globals.WindowScale = 2;
    GameSettings().Bytes[kFontSmoothingSetting] = 0;
    ChooseDefaultFonts();
    Size2 size = Measure("ABC");
    EXPECT_EQ(size.width, 30);  // game pixels
    EXPECT_EQ(last_.MaxRawLineWidth, 60);
}

// The colour is limited to the last row of the 16-row table, the slot to 3 and the edge width to 9
// in these cases.
TEST_F(TextLayoutTest, StateCodesKeepTheirValuesInsideTheirRanges) {
    struct Case {
        std::string text;
        int32_t color, slot, edge;
    } cases[] = {
        {Colour(3) + "A", 3, 0, 0},
        {Colour(99) + "A", 15, 0, 0},  // beyond the table: its last row
        {Slot(7) + "A", 0, 3, 0},
        {Slot(2) + "A", 0, 2, 0},
        {EdgeWidth(20) + "A", 0, 0, 9},
        {kEdgeOn + "A", 0, 0, 1},
        {kEdgeOn + kEdgeOff + "A", 0, 0, 0},
        // Parameter bytes below the digit offset give negative values.
        {std::string("\x01\x06\x02\x02\x02\x02\x01", 7) + "A", -49932, 0, 0},
        {std::string("\x01\x05\x23\x02\x02\x01", 6) + "A", 0, 0, 0},
        {std::string("\x01\x04\x11\x02\x01", 5) + "A", 0, 0, 0},
    };
    for (const Case& c : cases) {
        Measure(c.text);
        EXPECT_EQ(last_.ColorIndex, c.color) << testing::PrintToString(c.text);
        EXPECT_EQ(last_.FontSlot, c.slot);
        EXPECT_EQ(last_.EdgeWidth, c.edge);
    }
    // Indices outside the table's rows 0 to 15 give colour 0.
    EXPECT_EQ(last_.GetTextColor(-1), 0u);
    EXPECT_EQ(last_.GetTextColor(16), 0u);
    EXPECT_EQ(last_.GetTextColor(1), RowColour(1));
    // With an empty colour table the colour code leaves the index at -1, which also maps to colour
    // 0.
    SetColourRows(0);
    Measure(Colour(4) + "A");
    EXPECT_EQ(last_.ColorIndex, -1);
    EXPECT_EQ(last_.GetTextColor(last_.ColorIndex), 0u);
}

// Each text keeps at least the width of "AB", 20, whatever its cut-off tail holds. Forty frames
// then bring the reveal to its end.
TEST_F(TextLayoutTest, TokensCutOffByTheEndAreDroppedAndTheTextStillCompletes) {
    const std::string cut[] = {
        "AB\x01",
        "AB\x01\x06",
        "AB" + Colour(3).substr(0, 4),
        "AB" + Icon(3).substr(0, 5),
        "AB" + Simple(9) + "漢字",
        "AB" + Simple(9) + "漢字,かん",
        "AB" + Simple(23) + "pic",
        "AB" + Simple(23),
        "AB\xE3\x81",
        std::string("AB\x01\xFF\x33", 5),
    };
    for (const std::string& text : cut) {
        TextRenderer renderer;
        renderer.SourceText = text;
        int32_t width = 0, height = 0;
        renderer.MeasureText(&width, &height);
        EXPECT_GE(width, 20) << testing::PrintToString(text);
        RunFrames(renderer, 40);
        EXPECT_TRUE(renderer.IsTextFullyShown()) << testing::PrintToString(text);
    }
}

// Icon 3 is a 32 x 32 image: "A", the icon and "B" give 10 + 32 + 10 = 52 wide, and the line takes
// the icon's 32 as its height. At 50 % it is 16 x 16.
TEST_F(TextLayoutTest, IconsAdvanceByTheirScaledWidthAndMissingOnesTakeNoRoom) {
    FontCache& cache = FontCacheState();
    cache.IconHandles.clear();
    cache.IconHandles.resize(4);
    cache.IconHandles[3].Reset(kit::Gfx().CreateImage(32, 32));
    cache.IconWidths[3] = 32;
    cache.IconHeights[3] = 32;
    struct Case {
        std::string text;
        int32_t width, height;
    } cases[] = {
        {"A" + Icon(3) + "B", 52, 32},
        {IconScale(50) + Icon(3), 16, 16},
        {"A" + Icon(2) + "B", 20, 20},                // no icon loaded
        {"A" + Icon(9999) + "B", 20, 20},             // beyond the table
        {"A" + Icon(10000) + "B", 20, 20},            // beyond the icon numbers
        {IconScale(200000) + Icon(3), 32000, 32000},  // the scale is limited to 100000 %
        {std::string("\x01\x05\x25\x02\x02\x02", 6) + Icon(3), 0, 0},  // negative: 0 %
    };
    for (const Case& c : cases) {
        Size2 size = Measure(c.text);
        EXPECT_EQ(size.width, c.width) << testing::PrintToString(c.text);
        EXPECT_EQ(size.height, c.height) << testing::PrintToString(c.text);
    }
}

// "A", a base of two wide characters and "B" give 10 + 40 + 10 = 60; the reading adds no width.
TEST_F(TextLayoutTest, RubyTakesTheWidthOfItsBase) {
    EXPECT_EQ(Measure("A" + Ruby("漢字", "かんじ") + "B").width, 60);
    EXPECT_EQ(Measure(Ruby("", "よみ")).width, 0);
}

// A plain TEST without the fixture, so it sets only the globals that ClampFontSize reads here. At
// scale 1 the cases top out at 128 and at scale 2 at 64.
TEST(TextFontSize, LimitsDependOnTheWindowScaleTheDataVersionAndTheSystem) {
    struct Case {
        int32_t scale, version, platform, size, result;
    } cases[] = {
        {2, 250, 2, 100, 64}, {2, 250, 2, 1, 2},     {1, 200, 2, 3, 7},   {1, 200, 2, 200, 128},
        {1, 250, 2, 3, 4},    {1, 250, 2, 300, 128}, {1, 250, 1, 8, 7},   {1, 250, 1, 26, 25},
        {2, 250, 1, 5, 6},    {2, 200, 2, 100, 64},  {2, 200, 2, 50, 50}, {1, 250, 2, 22, 22},
    };
    for (const Case& c : cases) {
        Game().globals.WindowScale = c.scale;
        Game().globals.DataVersion = c.version;
        Game().control.SystemPlatformId = c.platform;
        EXPECT_EQ(ClampFontSize(c.size), c.result)
            << c.scale << " " << c.version << " " << c.platform << " " << c.size;
    }
    // ResetAll puts back the scale, version and platform this test changed, since no fixture
    // TearDown runs for it.
    Game().ResetAll();
}

}  // namespace
