// Fonts of the kit: face lookup (installed faces, the Windows-face table, private font files),
// font handles and their failures, measuring, drawing with colour and edge, per-glyph fallback,
// and the character-length rules the text drawing walks with.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/gfx/graphics.h"
#include "kit/text/face_registry.h"
#include "kit/text/fonts.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* kIpaGothicFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr const char* kDejaVuMonoFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Reads the 32-bit pixel at (x, y). stride_bytes / 4 turns the row stride into pixels per row, so
// padding past the width is stepped over: a stride of 256 bytes gives 64 pixels per row, and (3,
// 2) is index 2 × 64 + 3 = 131.
uint32_t Px(const kit::PixelRows& rows, int x, int y) {
    return rows.pixels[size_t(y) * size_t(rows.stride_bytes / 4) + size_t(x)];
}

class KitFontsTest : public ::testing::Test {
  protected:
    // Each test starts with no fonts and a fresh 64×64 back buffer. CountPixels takes black as
    // background, so its counts see only the current test's drawing.
    void SetUp() override {
        kit::ResetFonts();
        kit::ResetGfx(64, 64);
    }
    kit::FontSystem& fonts() { return kit::Fonts(); }

    // Returns CreateFont's handle, which is positive on success or kit::kNoFont when the size or
    // type is refused. The type defaults to anti-aliased with no edge.
    int Make(const std::string& face, int size, int type = kit::kFontAntiAliased, int edge = 0) {
        kit::FontSpec spec;
        spec.face = face;
        spec.size = size;
        spec.type = type;
        spec.edge_size = edge;
        return fonts().CreateFont(spec);
    }

    // Pixels of the back buffer that are not black, split by whether they match `colour`.
    struct Count {
        int exact = 0;
        int other = 0;
    };
    // The top byte of each pixel is masked off and black pixels are skipped. Anti-aliased or
    // blended pixels match neither black nor `colour`, so they land in `other`.
    Count CountPixels(uint32_t colour) {
        kit::Graphics& gfx = kit::Gfx();
        kit::PixelRows rows = gfx.Pixels(gfx.BackBuffer());
        Count count;
        for (int y = 0; y < rows.height; ++y)
            for (int x = 0; x < rows.width; ++x) {
                const uint32_t p = Px(rows, x, y) & 0xFFFFFF;
                if (p == 0) continue;
                if (p == colour)
                    ++count.exact;
                else
                    ++count.other;
            }
        return count;
    }
};

// A family name matches with its case ignored ("ipagothic") and also under its Japanese name. The
// Windows names go through the face table, and an empty name is never installed.
TEST_F(KitFontsTest, FacesAreInstalledByExactFamilyOrByTheWindowsFaceTable) {
    struct Case {
        const char* face;
        bool installed;
    } cases[] = {
        {"IPAGothic", true},
        {"ipagothic", true},
        {"IPAゴシック", true},
        {"MS Gothic", true},
        {"ＭＳ ゴシック", true},
        {"Meiryo", true},
        {"Yu Gothic UI", true},
        {"MS Mincho", true},
        {"Tahoma", true},
        {"Arial", true},
        {"Times New Roman", true},
        {"No Such Face", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(fonts().IsFaceInstalled(c.face), c.installed) << c.face;
}

TEST_F(KitFontsTest, JapaneseWindowsFacesAreDrawnWithTheJapaneseGothic) {
    auto gothic = fonts().Registry().Resolve("MS Gothic");
    ASSERT_TRUE(gothic);
    // canonical resolves links on both sides, so the check holds even when the registry keeps a
    // linked path to the same file.
    EXPECT_EQ(std::filesystem::canonical(gothic->path), std::filesystem::canonical(kIpaGothicFile));
    // A face that is not installed is drawn in the default face.
    auto unknown = fonts().Registry().Resolve("No Such Face");
    // An unknown face still resolves to a source rather than nothing, so a font made with it
    // always has a file to draw from.
    ASSERT_TRUE(unknown);
    EXPECT_EQ(std::filesystem::canonical(unknown->path),
              std::filesystem::canonical(kIpaGothicFile));
}

TEST_F(KitFontsTest, PrivateFontFilesAddTheirFamiliesUntilRemoved) {
    test_support::TempDir dir;
    const std::string copy = (dir.path() / "Game Font.ttf").string();
    // Copying the file under another name shows that the family comes from inside the file, not
    // from its file name.
    std::filesystem::copy_file(kDejaVuMonoFile, copy);
    const std::string junk = dir.Write("junk.ttf", "not a font").string();

    // A file that is not a font and a path that does not exist are both refused.
    EXPECT_FALSE(fonts().RegisterPrivateFont(junk));
    EXPECT_FALSE(fonts().RegisterPrivateFont((dir.path() / "missing.ttf").string()));
    ASSERT_TRUE(fonts().RegisterPrivateFont(copy));
    auto families = fonts().Registry().PrivateFamilies();
    // The family is the one named inside the copied file, not "Game Font".
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans Mono"), families.end());
    // Lookup ignores case and gives back the copy's own path.
    auto source = fonts().Registry().Resolve("dejavu sans mono");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->path, copy);

    EXPECT_TRUE(fonts().RemovePrivateFont(copy));
    // A second removal of the same path reports false, and afterwards no private family is left.
    EXPECT_FALSE(fonts().RemovePrivateFont(copy));
    EXPECT_TRUE(fonts().Registry().PrivateFamilies().empty());
}

TEST_F(KitFontsTest, FamilyNamesComeFromTheNameTableInEveryLanguage) {
    std::ifstream in(kIpaGothicFile, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // One list of names per face in the file. The single face of this file lists both its English
    // and its Japanese family name.
    auto faces = kit::ReadFamilyNames(bytes);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_NE(std::find(faces[0].begin(), faces[0].end(), "IPAGothic"), faces[0].end());
    EXPECT_NE(std::find(faces[0].begin(), faces[0].end(), "IPAゴシック"), faces[0].end());
    // Two bytes are no font: the result is an empty list, not an error.
    EXPECT_TRUE(kit::ReadFamilyNames({'x', 'y'}).empty());
}

TEST_F(KitFontsTest, CreationFailsForSizesAndTypesOutsideTheRange) {
    // Sizes 0 and kMaxFontSize + 1 and type 7 each give kNoFont.
    EXPECT_EQ(Make("MS Gothic", 0), kit::kNoFont);
    EXPECT_EQ(Make("MS Gothic", kit::kMaxFontSize + 1), kit::kNoFont);
    EXPECT_EQ(Make("MS Gothic", 16, 7), kit::kNoFont);
    const int a = Make("MS Gothic", 16);
    // An unknown face still yields a usable handle, distinct from the first.
    const int b = Make("No Such Face", 16);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(fonts().IsFontUsable(a));
    EXPECT_TRUE(fonts().DeleteFont(a));
    EXPECT_FALSE(fonts().IsFontUsable(a));
    // Deleting an already deleted handle reports false.
    EXPECT_FALSE(fonts().DeleteFont(a));
    // DeleteAllFonts also removes b, leaving a count of zero.
    fonts().DeleteAllFonts();
    EXPECT_EQ(fonts().FontCount(), 0);
}

TEST_F(KitFontsTest, WidthsAreTheSumOfWholePixelAdvances) {
    const int font = Make("MS Gothic", 20);
    // The Japanese Gothic is monospaced: half-width characters take half the size.
    EXPECT_EQ(fonts().StringWidth(font, "A"), 10);
    EXPECT_EQ(fonts().StringWidth(font, "あ"), 20);
    // 10 for the half-width "A" plus 20 each for the two full-width characters gives 50.
    EXPECT_EQ(fonts().StringWidth(font, "Aあ漢"), 50);
    EXPECT_EQ(fonts().StringWidth(font, ""), 0);
    EXPECT_EQ(fonts().StringWidth(font, "\x01\x02"), 0);  // control characters take no room
    // An invalid handle gives -1 rather than a width.
    EXPECT_EQ(fonts().StringWidth(kit::kNoFont, "A"), -1);
    EXPECT_EQ(fonts().LineHeight(font), 20);
    // An edge takes no room.
    const int edged = Make("MS Gothic", 20, kit::kFontAntiAliasedEdge, 2);
    // Same 10 + 20 = 30 as the unedged font.
    EXPECT_EQ(fonts().StringWidth(edged, "Aあ"), 30);
    // Thickness 7 and up is bold and wider.
    kit::FontSpec bold{"Arial", 20, 8, kit::kFontAntiAliased, 0};
    const int heavy = fonts().CreateFont(bold);
    EXPECT_GT(fonts().StringWidth(heavy, "MMMM"), fonts().StringWidth(Make("Arial", 20), "MMMM"));
}

TEST_F(KitFontsTest, CharactersTheFaceLacksComeFromTheDefaultFaces) {
    const int latin = Make("Arial", 20);  // DejaVu Sans has no kana
    // The fallback glyph is full-width at size 20.
    EXPECT_EQ(fonts().StringWidth(latin, "あ"), 20);
    EXPECT_EQ(fonts().DrawString(10, 10, "あ", kit::MakeColour(255, 255, 255), latin, 0), 0);
    const Count count = CountPixels(0xFFFFFF);
    // The glyph is anti-aliased, so pixels of every shade are counted.
    EXPECT_GT(count.exact + count.other, 40);
}

TEST_F(KitFontsTest, DrawingPutsTheGlyphInItsColourInsideTheCell) {
    const int plain = Make("MS Gothic", 16, kit::kFontPlain);
    ASSERT_EQ(fonts().DrawString(8, 8, "■", kit::MakeColour(255, 0, 0), plain, 0), 0);
    Count count = CountPixels(0xFF0000);
    // A full block fills most of its 16×16 cell: more than 80 of at most 256 pixels.
    EXPECT_GT(count.exact, 80);
    EXPECT_EQ(count.other, 0);  // plain glyphs have no grey levels
    kit::PixelRows rows = kit::Gfx().Pixels(kit::Gfx().BackBuffer());
    // Every lit pixel must lie in [8, 24) on both axes, inside the cell of the font's size at the
    // draw position.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((Px(rows, x, y) & 0xFFFFFF) != 0) {
                EXPECT_GE(x, 8);
                EXPECT_LT(x, 8 + 16);
                EXPECT_GE(y, 8);
                EXPECT_LT(y, 8 + 16);
            }
    // Handle 12345 was never made, so drawing fails with -1.
    EXPECT_EQ(fonts().DrawString(0, 0, "A", 0xFFFFFF, 12345, 0), -1);
}

TEST_F(KitFontsTest, AnEdgeFontSurroundsTheGlyphWithTheEdgeColour) {
    const int edged = Make("MS Gothic", 16, kit::kFontPlainEdge, 2);
    ASSERT_EQ(fonts().DrawString(16, 16, "I", kit::MakeColour(255, 255, 255), edged,
                                 kit::MakeColour(0, 0, 255)),
              0);
    // The stroke of "I" is thin, so few white pixels are expected. The 2-pixel ring on each side
    // gives many more blue ones.
    EXPECT_GT(CountPixels(0xFFFFFF).exact, 5);
    EXPECT_GT(CountPixels(0x0000FF).exact, 20);
    // The same font type without an edge size draws no edge.
    kit::ResetGfx(64, 64);
    const int no_edge = Make("MS Gothic", 16, kit::kFontPlainEdge, 0);
    // An edge colour is given but the edge size is 0.
    fonts().DrawString(16, 16, "I", 0xFFFFFF, no_edge, 0x0000FF);
    EXPECT_EQ(CountPixels(0x0000FF).exact, 0);
}

TEST_F(KitFontsTest, AStringDrawnAgainTakesItsNewColours) {
    // Composed strings are kept between draws; a second draw in other colours must not reuse
    // the first one's pixels.
    const int plain = Make("MS Gothic", 16, kit::kFontPlain);
    const int edged = Make("MS Gothic", 16, kit::kFontPlainEdge, 2);
    struct Draw {
        int font;
        kit::Colour colour, edge;
    };
    // Colours alternate so that every draw after the first finds the same text composed in other
    // colours. The third draw repeats the first after a different one.
    const Draw draws[] = {
        {plain, 0xFF0000, 0},        {plain, 0x00FF00, 0},        {plain, 0xFF0000, 0},
        {edged, 0xFFFFFF, 0x0000FF}, {edged, 0xFFFFFF, 0xFF0000}, {edged, 0x00FF00, 0xFF0000},
    };
    for (const Draw& d : draws) {
        // Cleared each time, so any stale colour can only come from this draw.
        kit::ResetGfx(64, 64);
        ASSERT_EQ(fonts().DrawString(8, 8, "■", d.colour, d.font, d.edge), 0);
        EXPECT_GT(CountPixels(d.colour).exact, 5) << std::hex << d.colour << " over " << d.edge;
        if (d.font == edged) {
            EXPECT_GT(CountPixels(d.edge).exact, 20) << std::hex << d.colour << " over " << d.edge;
        }
        // A colour this draw does not use must be absent; the edge colour counts only for the
        // edged font. A reused earlier composition would leave one behind.
        for (kit::Colour stale : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu}) {
            if (stale != d.colour && (d.font != edged || stale != d.edge)) {
                EXPECT_EQ(CountPixels(stale).exact, 0) << std::hex << stale << " left from before";
            }
        }
    }
    // A font made after one is deleted draws at its own size.
    fonts().DeleteFont(plain);
    // A 16-pixel block has at most 256 pixels, so more than 400 shows the new font draws at 32.
    const int large = Make("MS Gothic", 32, kit::kFontPlain);
    kit::ResetGfx(64, 64);
    fonts().DrawString(0, 0, "■", 0xFFFFFF, large, 0);
    EXPECT_GT(CountPixels(0xFFFFFF).exact, 400);
}

// A string found among the ones already composed is the one asked for: the same text in other
// colours, the colours the other way round and other text in the same colours are kept apart,
// so a font that has composed all of them draws each exactly as a font composing it afresh.
TEST_F(KitFontsTest, AComposedStringFoundAgainIsTheOneAskedFor) {
    struct Draw {
        const char* text;
        kit::Colour colour, edge;
    };
    // The cases differ only by swapped colours, reversed text, a colour one step off (0xFE against
    // 0xFF), a prefix and a longer text.
    const Draw draws[] = {
        {"AB", 0xFF0000, 0x0000FF},  {"AB", 0x0000FF, 0xFF0000}, {"BA", 0xFF0000, 0x0000FF},
        {"AB", 0xFF0000, 0x0000FE},  {"AB", 0xFE0000, 0x0000FF}, {"A", 0xFF0000, 0x0000FF},
        {"ABA", 0xFF0000, 0x0000FF},
    };
    // Returns the whole buffer, so two draws are compared pixel for pixel.
    auto picture = [&](int font, const Draw& d) {
        kit::ResetGfx(64, 32);
        EXPECT_EQ(fonts().DrawString(4, 4, d.text, d.colour, font, d.edge), 0);
        kit::PixelRows rows = kit::Gfx().Pixels(kit::Gfx().BackBuffer());
        std::vector<uint32_t> pixels;
        for (int y = 0; y < rows.height; ++y)
            for (int x = 0; x < rows.width; ++x) pixels.push_back(Px(rows, x, y));
        return pixels;
    };
    const int kept = Make("MS Gothic", 16, kit::kFontPlainEdge, 2);
    // The first pass has the kept font compose all seven strings.
    for (const Draw& d : draws) picture(kept, d);
    for (const Draw& d : draws) {
        SCOPED_TRACE(testing::Message()
                     << d.text << " " << std::hex << d.colour << " over " << d.edge);
        // A fresh font has nothing composed; it is deleted after each case.
        const int fresh = Make("MS Gothic", 16, kit::kFontPlainEdge, 2);
        const std::vector<uint32_t> expected = picture(fresh, d);
        fonts().DeleteFont(fresh);
        EXPECT_EQ(picture(kept, d), expected);
    }
}

TEST_F(KitFontsTest, ScaledAndRotatedDrawsLandAroundTheirPosition) {
    const int font = Make("MS Gothic", 16, kit::kFontPlain);
    fonts().DrawStringScaled(0, 0, 2.0, 2.0, "■", 0xFFFFFF, font, 0);
    const int doubled = CountPixels(0xFFFFFF).exact;
    kit::ResetGfx(64, 64);
    fonts().DrawString(0, 0, "■", 0xFFFFFF, font, 0);
    const int single = CountPixels(0xFFFFFF).exact;
    // Doubling both axes gives about four times the area. With single = 200 the scaled count must
    // fall between 600 and 1000.
    EXPECT_NEAR(doubled, single * 4, single);
    kit::ResetGfx(64, 64);
    // A quarter turn about the top-left corner puts the glyph left of x = 32.
    fonts().DrawStringRotated(32, 8, 1.0, 1.0, 3.14159265358979 / 2, "■", 0xFFFFFF, font, 0);
    kit::PixelRows rows = kit::Gfx().Pixels(kit::Gfx().BackBuffer());
    int left = 0, right = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((Px(rows, x, y) & 0xFFFFFF) != 0) (x < 32 ? left : right)++;
    EXPECT_GT(left, 50);
    EXPECT_EQ(right, 0);
}

TEST(KitTextCharacters, ByteLengthsFollowTheLeadByteAndStopAtTheEnd) {
    // In UTF-8 (65001) the length follows the lead byte but never runs past the end: "\xE3\x81"
    // gives 2, not 3. A stray continuation byte or 0xFF counts as 1, and a position at the end
    // gives 0. In code page 932 a lead byte 0x82 takes its pair only when one follows, while 1252
    // is always one byte.
    struct Case {
        std::string text;
        size_t pos;
        int code_page;
        int length;
    } cases[] = {
        {"A", 0, 65001, 1},
        {"\xC3\xA9", 0, 65001, 2},
        {"\xE3\x81\x82", 0, 65001, 3},
        {"\xF0\x9F\x98\x80", 0, 65001, 4},
        {"\xE3\x81", 0, 65001, 2},  // cut off: what is left
        {"\x80", 0, 65001, 1},
        {"\xFF", 0, 65001, 1},
        {"A", 1, 65001, 0},
        {"\x82\xA0", 0, 932, 2},
        {"\x82", 0, 932, 1},
        {"\x82\xA0", 0, 1252, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kit::CharacterByteLength(c.text, c.pos, c.code_page), c.length)
            << c.code_page << " at " << c.pos;
}

// Truncated input, a bad continuation byte, the overlong C0 80 and the surrogate ED A0 80 all give
// U+FFFD with length 1, so a walker resumes at the very next byte.
TEST(KitTextCharacters, MalformedUtf8DecodesToTheReplacementCharacterOneByteAtATime) {
    struct Case {
        std::string text;
        char32_t code_point;
        int length;
    } cases[] = {
        {"A", U'A', 1},
        {"\xE3\x81\x82", U'あ', 3},
        {"\xE3\x81", 0xFFFD, 1},
        {"\xE3\x01\x82", 0xFFFD, 1},
        {"\xC0\x80", 0xFFFD, 1},
        {"\xED\xA0\x80", 0xFFFD, 1},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
    };
    for (const Case& c : cases) {
        // Starts at 0 so a call that never writes the length fails the check.
        int length = 0;
        EXPECT_EQ(kit::DecodeUtf8At(c.text, 0, &length), c.code_point);
        EXPECT_EQ(length, c.length);
    }
}

}  // namespace
