// A still text drawn from its composed image: the same pixels as the walk in every blend, and
// never a stale image when something that changes the text's pixels changed.

#include "presentation/text/composed_text.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/imagecache/graph_cache.h"
#include "kit/gfx/graphics.h"
#include "text_fixture.h"

namespace {

using namespace text_test;

std::vector<uint32_t> Frame() {
    kit::Graphics& gfx = kit::Gfx();
    const kit::PixelRows rows = gfx.Pixels(gfx.BackBuffer());
    std::vector<uint32_t> pixels;
    for (int y = 0; y < rows.height; ++y)
        for (int x = 0; x < rows.width; ++x)
            pixels.push_back(rows.pixels[size_t(y) * size_t(rows.stride_bytes / 4) + size_t(x)]);
    return pixels;
}

// A background every blend changes visibly.
void PaintBackground() {
    kit::Graphics& gfx = kit::Gfx();
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    gfx.SetBrightness(255, 255, 255);
    for (int i = 0; i < 8; ++i)
        gfx.DrawBox(i * 80, 0, i * 80 + 80, 480, kit::MakeColour(i * 30, 200 - i * 20, 90), true);
}

struct Blend {
    kit::BlendMode mode;
    int opacity;
    int r, g, b;
};

class ComposedTextTest : public TextFixture {
  protected:
    void SetUp() override {
        TextFixture::SetUp();
        renderer.InstantReveal = true;
        renderer.OriginX = 40;
        renderer.OriginY = 30;
    }

    void SetText(const std::string& text) {
        renderer.SourceText = text;
        renderer.PreparedText.clear();
    }

    // The frame the walk draws.
    std::vector<uint32_t> Walked(const Blend& blend) {
        PaintBackground();
        kit::Gfx().SetBlendMode(blend.mode, blend.opacity);
        kit::Gfx().SetBrightness(blend.r, blend.g, blend.b);
        DrawText(renderer, true);
        return Frame();
    }

    // The frame `composed` draws, and whether it drew its kept image. The renderer's reveal is
    // walked first, as the owner of a text drawn through a copy does.
    std::vector<uint32_t> Composed(const Blend& blend, bool& kept) {
        WalkTextReveal(renderer);
        PaintBackground();
        kit::Gfx().SetBlendMode(blend.mode, blend.opacity);
        kit::Gfx().SetBrightness(blend.r, blend.g, blend.b);
        composed.Draw(renderer, renderer.OriginX, renderer.OriginY);
        kept = composed.DrewKept();
        return Frame();
    }

    // Draws until the text is kept (at most a few frames); true when it was.
    bool DrawUntilKept() {
        bool kept = false;
        for (int i = 0; i < 4 && !kept; ++i)
            Composed({kit::BlendMode::kAlpha, 255, 255, 255, 255}, kept);
        return kept;
    }

    TextRenderer renderer;
    ComposedText composed;
};

TEST_F(ComposedTextTest, KeptImageGivesTheWalkedPixelsInEveryBlend) {
    const std::vector<std::string> texts = {
        "Score 12345\nHP 120/150",
        "A" + Colour(1) + "red" + Colour(3) + " blue\n" + Size(32) + "big" + Size(12) + "small",
        std::string{control_token::kLead, '\x02', '\x14'} + "centred\nlonger line here",
        "x" + MoveX(40) + "moved" + AbsoluteX(200) + "absolute",
        // Strings that overlap: each shadow under its string and over the string before, strings
        // of two colours pushed into each other, and a shadow under an edge; the order they are
        // drawn in decides the pixels they share.
        kShadowOn + "shadowed text\nsecond line",
        Size(32) + Colour(1) + "WW" + MoveX(-14) + Colour(3) + "WW" + MoveX(-9) + "AV",
        kShadowOn + kEdgeOn + Colour(2) + "edged" + MoveX(-6) + "over",
        // Glyph boxes that overlap where one of them is clear: the demo title's help line, and
        // slashes pushed into each other's boxes.
        Size(16) + "Arrow keys: walk      Enter: talk, choose      Esc: menu",
        Size(40) + "/" + MoveX(-6) + "/" + MoveX(-6) + "/" + MoveX(-6) + Colour(2) + "//",
        // Overlapping strings far apart, too thin for one image of each layer.
        kShadowOn + Size(24) + "W" + MoveX(400) + "W\n\n\n\n\n\nW",
    };
    const std::vector<Blend> blends = {
        {kit::BlendMode::kAlpha, 255, 255, 255, 255},
        {kit::BlendMode::kAlpha, 120, 255, 255, 255},
        {kit::BlendMode::kAlpha, 200, 120, 255, 40},
        {kit::BlendMode::kAdd, 180, 255, 255, 255},
        {kit::BlendMode::kSubtract, 255, 200, 100, 255},
        {kit::BlendMode::kMultiplyAlpha, 150, 255, 255, 255},
    };
    for (const std::string& text : texts) {
        SetText(text);
        composed = ComposedText();
        ASSERT_TRUE(DrawUntilKept()) << text;
        for (const Blend& blend : blends) {
            const std::vector<uint32_t> walked = Walked(blend);
            bool kept = false;
            const std::vector<uint32_t> drawn = Composed(blend, kept);
            EXPECT_TRUE(kept) << text;
            EXPECT_TRUE(drawn == walked)
                << text << " blend " << int(blend.mode) << " opacity " << blend.opacity;
        }
    }
}

// A whole origin moves the image by whole pixels; a fractional one has it made again there.
TEST_F(ComposedTextTest, KeptImageFollowsTheOrigin) {
    SetText("Score 12345\nHP 120/150");
    ASSERT_TRUE(DrawUntilKept());
    const Blend plain{kit::BlendMode::kAlpha, 255, 255, 255, 255};
    for (const auto& [x, y, kept_expected] : std::vector<std::tuple<float, float, bool>>{
             {47, 35, true}, {-3, 470, true}, {60.5f, 35, true}, {61.25f, 35.5f, true}}) {
        renderer.OriginX = x;
        renderer.OriginY = y;
        const std::vector<uint32_t> walked = Walked(plain);
        bool kept = false;
        const std::vector<uint32_t> drawn = Composed(plain, kept);
        EXPECT_EQ(kept, kept_expected) << x << "," << y;
        EXPECT_TRUE(drawn == walked) << x << "," << y;
    }
}

// Each change makes the kept image stale: the next draw shows the change, exactly as the walk
// draws it (from an image made anew where the text can still be one).
TEST_F(ComposedTextTest, AnythingThatChangesThePixelsIsNeverDrawnFromAStaleImage) {
    struct Case {
        const char* what;
        void (*change)(TextRenderer&);
    };
    const std::vector<Case> cases = {
        {"text",
         [](TextRenderer& r) {
             r.SourceText = "Score 99999\nHP 120/150";
             r.PreparedText.clear();
         }},
        {"same text shown again, revealed from its start",
         [](TextRenderer& r) {
             r.InstantReveal = false;
             r.PreparedText.clear();
         }},
        {"colour table",
         [](TextRenderer& r) {
             Database& db = SystemDB();
             db.TypeData[12].Rows[0].Ints = {0, 255, 255};
             r.MarkColorTableDirty();
         }},
        {"base font size", [](TextRenderer&) { Game().state.TextSize = 28; }},
        {"font thickness", [](TextRenderer&) { Game().state.FontWeight = 9; }},
        {"text spacing", [](TextRenderer&) { GameSettings().Bytes[kTextSpacingSetting] = 4; }},
        {"shadow", [](TextRenderer&) { Game().state.TextShadow = 2; }},
        {"font face", [](TextRenderer&) { SetFontFace(0, "MS Mincho"); }},
        {"font cache cleared", [](TextRenderer&) { ClearFontCache(); }},
    };
    const Blend plain{kit::BlendMode::kAlpha, 255, 255, 255, 255};
    for (const Case& c : cases) {
        SetUp();
        composed = ComposedText();
        SetText("Score 12345\nHP 120/150");
        ASSERT_TRUE(DrawUntilKept()) << c.what;
        const std::vector<uint32_t> before = Walked(plain);
        c.change(renderer);
        bool kept = false;
        const std::vector<uint32_t> drawn = Composed(plain, kept);
        const std::vector<uint32_t> walked = Walked(plain);
        EXPECT_TRUE(drawn == walked) << c.what;
        if (std::string(c.what) != "font cache cleared") {
            EXPECT_FALSE(walked == before) << c.what;
        }
    }
}

TEST_F(ComposedTextTest, TextsThatDrawMoreThanStringsAreAlwaysWalked) {
    const std::vector<std::string> texts = {
        "wait" + kWait + "ed",
        "key" + kKeyWait + "wait",
        "closes" + kAutoClose,
        "base" + Ruby("kan", "ka"),
    };
    const Blend plain{kit::BlendMode::kAlpha, 255, 255, 255, 255};
    for (const std::string& text : texts) {
        SetText(text);
        composed = ComposedText();
        for (int i = 0; i < 4; ++i) {
            renderer.AdvanceTextReveal();
            renderer.KeyWaiting = false;
            const std::vector<uint32_t> walked = Walked(plain);
            bool kept = false;
            const std::vector<uint32_t> drawn = Composed(plain, kept);
            EXPECT_FALSE(kept) << text;
            EXPECT_TRUE(drawn == walked) << text;
        }
    }
}

// Strings heaped on each other cost more to sort into images than they save: a few are kept, a
// heap of them is walked, and both give the walked pixels.
TEST_F(ComposedTextTest, StringsHeapedOnEachOtherAreWalked) {
    const Blend plain{kit::BlendMode::kAlpha, 255, 255, 255, 255};
    for (const auto& [heaped, kept_expected] :
         std::vector<std::pair<int, bool>>{{4, true}, {40, false}}) {
        std::string text;
        for (int i = 0; i < heaped; ++i) text += AbsoluteX(0) + Colour(i % 3 + 1) + "W";
        SetText(text);
        composed = ComposedText();
        EXPECT_EQ(DrawUntilKept(), kept_expected) << heaped;
        const std::vector<uint32_t> walked = Walked(plain);
        bool kept = false;
        const std::vector<uint32_t> drawn = Composed(plain, kept);
        EXPECT_EQ(kept, kept_expected) << heaped;
        EXPECT_TRUE(drawn == walked) << heaped;
    }
}

}  // namespace
