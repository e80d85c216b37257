// Recorded frames: a frame's draw calls kept as a list, drawn exactly as they would have been at
// once, and not drawn again when they repeat the frame before over unchanged images; the flip
// of an unchanged back buffer shows the window's frame again.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/backend/headless_backend.h"
#include "kit/gfx/frame_region.h"
#include "kit/gfx/graphics.h"
#include "support/graphics_pixels.h"

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 40;

// An image with alpha whose every pixel differs from its neighbours.
int PatternImage(kit::Graphics& gfx, int width, int height, int seed) {
    kit::Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.has_alpha = true;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.pixels.push_back(kit::PremultipliedPixel(
                uint32_t(x * 37 + seed) % 256, uint32_t(y * 53 + seed) % 256,
                uint32_t(x * y + seed) % 256, (x + y) % 3 == 0 ? 255 : 60 + (x * 11 + y) % 190));
    return gfx.AddBitmap(bitmap);
}

void Tone(const kit::WritablePixelRows& rows, const kit::Graphics::PixelPassParams& params) {
    for (int y = 0; y < rows.height; ++y)
        for (int x = 0; x < rows.width; ++x) {
            uint32_t& p = rows.pixels[size_t(y) * size_t(rows.stride_bytes / 4) + size_t(x)];
            p = (p & 0xFF00FF00u) | ((p + uint32_t(params[0])) & 0x00FF00FFu);
        }
}

// The images a frame draws with, made alike in every renderer of a comparison.
struct Images {
    int picture, other, mask, screen, cell;
    explicit Images(kit::Graphics& gfx)
        : picture(PatternImage(gfx, 12, 10, 1)),
          other(PatternImage(gfx, 7, 9, 2)),
          mask(PatternImage(gfx, 6, 5, 3)),
          screen(gfx.CreateScreen(20, 16, true)),
          cell(gfx.DeriveImage(picture, 2, 3, 5, 4)) {}
};

// Every kind of call, under several blend modes, brightnesses and samplings, drawn partly
// through a screen of its own that the frame clears and draws on first.
void DrawEveryKind(kit::Graphics& gfx, const Images& im, int shift) {
    kit::MaskLevels levels;
    for (int i = 0; i < 256; ++i) levels[size_t(i)] = uint8_t(255 - i);
    gfx.SetDrawTarget(im.screen);
    gfx.ClearTarget();
    gfx.SetBlendMode(kit::BlendMode::kAlpha, 200);
    gfx.DrawImage(1 + shift, 2, im.picture, true);
    gfx.DrawEllipse(10, 8, 6, 4, kit::MakeColour(200, 10, 90), true);
    gfx.SetDrawTarget(gfx.BackBuffer());
    gfx.ClearTarget();
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    gfx.DrawImage(shift, 1, im.picture, true);
    gfx.SetBlendMode(kit::BlendMode::kAdd, 140);
    gfx.SetBrightness(200, 255, 90);
    gfx.DrawImagePart(20, 3, 2, 2, 6, 5, im.picture, true);
    gfx.SetBrightness(255, 255, 255);
    gfx.SetBlendMode(kit::BlendMode::kAlpha, 180);
    gfx.SetSampling(kit::Sampling::kBilinear);
    gfx.DrawImageStretched(2, 14, 19, 30, im.other, true);
    gfx.DrawImageStretchedF(30.5, 2.25, 44.75, 12.5, im.other, true);
    gfx.DrawImagePartStretched(24, 14, 40, 24, 1, 1, 8, 6, im.picture, true);
    gfx.DrawImageRotated(34.5, 30.25, 1.3, 0.4, im.picture, true);
    gfx.DrawImageRotatedAbout(10, 33, 1, 2, -1.2, 0.9, 2.1, im.cell, true);
    gfx.SetSampling(kit::Sampling::kNearest);
    gfx.SetBlendMode(kit::BlendMode::kSubtract, 90);
    gfx.DrawImageQuad(3, 3, 15, 5, 14, 15, 2, 12, im.other, true);
    gfx.SetBlendMode(kit::BlendMode::kMultiplyAlpha, 220);
    gfx.DrawImageTiled(0, 20, 25, 38, 1.5, 2.5, 0.75, 0.3, im.cell, true);
    gfx.SetBlendMode(kit::BlendMode::kAlpha, 255);
    gfx.DrawImageMasked(28, 20, im.picture, im.mask, levels);
    gfx.DrawImage(26, 24, im.screen, true);
    gfx.SetBlendMode(kit::BlendMode::kInvertedSource, 150);
    gfx.DrawBox(5, 25, 18, 36, kit::MakeColour(20, 240, 60), false);
    gfx.DrawBox(40, 30, 47, 39, kit::MakeColour(120, 40, 60), true);
    gfx.SetBlendMode(kit::BlendMode::kAlpha, 160);
    gfx.DrawLine(0, 39, 47, 0, kit::MakeColour(255, 255, 0));
    gfx.DrawEllipse(38, 8, 7, 5, kit::MakeColour(0, 90, 255), false);
    gfx.DrawTriangle(1, 1, 20, 6, 8, 18, kit::MakeColour(90, 0, 200), true);
    gfx.DrawTriangle(30, 20, 46, 25, 36, 38, kit::MakeColour(0, 200, 20), false);
    gfx.RunPixelPass(gfx.BackBuffer(), Tone, {17});
    gfx.CopyImage(im.screen, gfx.BackBuffer());
    gfx.SetBlendMode(kit::BlendMode::kAlpha, 255);
}

class RecordedFrameTest : public ::testing::Test {
  protected:
    void SetUp() override { backend_ = &kit::UseHeadlessBackend(); }
    kit::HeadlessBackend* backend_ = nullptr;
};

// The same calls recorded and drawn at once give the same pixels, on the back buffer and on the
// screen the frame drew on, frame after frame.
TEST_F(RecordedFrameTest, DrawsWhatTheCallsDrawAtOnce) {
    kit::Graphics at_once(kWidth, kHeight), recorded(kWidth, kHeight);
    const Images a(at_once), r(recorded);
    for (int shift : {0, 0, 3, 3, 0}) {
        DrawEveryKind(at_once, a, shift);
        recorded.BeginRecordedFrame();
        DrawEveryKind(recorded, r, shift);
        recorded.FinishRecordedFrame();
        EXPECT_EQ(PixelsOf(recorded, recorded.BackBuffer()),
                  PixelsOf(at_once, at_once.BackBuffer()))
            << "shift " << shift;
        EXPECT_EQ(PixelsOf(recorded, r.screen), PixelsOf(at_once, a.screen)) << "shift " << shift;
    }
    EXPECT_EQ(recorded.State().blend, at_once.State().blend);
    EXPECT_EQ(recorded.DrawTarget(), recorded.BackBuffer());
}

// A frame that repeats the one before is not drawn: the screens keep their pixels and the flip
// shows the window's frame again; a change of anything the frame draws draws it again.
TEST_F(RecordedFrameTest, RepeatedFrameIsNotDrawnUntilSomethingChanges) {
    struct Case {
        std::string what;
        std::function<void(kit::Graphics&, const Images&, int& shift)> change;
    };
    const std::vector<Case> cases = {
        {"a call moves", [](kit::Graphics&, const Images&, int& shift) { shift = 2; }},
        {"a source's pixels are edited", [](kit::Graphics& gfx, const Images& im,
                                            int&) { gfx.EditPixels(im.other).pixels[3] ^= 1; }},
        {"a source is marked changed",
         [](kit::Graphics& gfx, const Images& im, int&) { gfx.MarkImageChanged(im.other); }},
        {"a derived source's parent is edited",
         [](kit::Graphics& gfx, const Images& im, int&) { gfx.EditPixels(im.picture); }},
        {"the back buffer is drawn on outside the frame",
         [](kit::Graphics& gfx, const Images&, int&) {
             gfx.SetDrawTarget(gfx.BackBuffer());
             gfx.DrawBox(0, 0, 2, 2, kit::MakeColour(1, 2, 3), true);
         }},
        {"a screen the frame clears is drawn on outside the frame",
         [](kit::Graphics& gfx, const Images& im, int&) {
             gfx.SetDrawTarget(im.screen);
             gfx.DrawBox(0, 0, 2, 2, kit::MakeColour(1, 2, 3), true);
             gfx.SetDrawTarget(gfx.BackBuffer());
         }},
    };
    for (const Case& c : cases) {
        kit::Graphics at_once(kWidth, kHeight), recorded(kWidth, kHeight);
        const Images a(at_once), r(recorded);
        const auto frame = [&](int shift) {
            DrawEveryKind(at_once, a, shift);
            recorded.BeginRecordedFrame();
            DrawEveryKind(recorded, r, shift);
            const bool drawn = recorded.FinishRecordedFrame();
            EXPECT_EQ(PixelsOf(recorded, recorded.BackBuffer()),
                      PixelsOf(at_once, at_once.BackBuffer()))
                << c.what;
            return drawn;
        };
        int shift = 0;
        EXPECT_TRUE(frame(shift)) << c.what;
        recorded.Flip();
        const uint64_t presents = backend_->PresentCount(), repeats = backend_->RepeatCount();
        EXPECT_FALSE(frame(shift)) << c.what;
        recorded.Flip();
        EXPECT_EQ(backend_->PresentCount(), presents + 1) << c.what;
        EXPECT_EQ(backend_->RepeatCount(), repeats + 1) << c.what << ": shown again, not copied";
        EXPECT_FALSE(frame(shift)) << c.what;
        c.change(at_once, a, shift);
        c.change(recorded, r, shift);
        EXPECT_TRUE(frame(shift)) << c.what;
        recorded.Flip();
        EXPECT_EQ(backend_->RepeatCount(), repeats + 1) << c.what << ": the new frame is shown";
        EXPECT_EQ(backend_->LastFrame(), PixelsOf(recorded, recorded.BackBuffer())) << c.what;
        EXPECT_FALSE(frame(shift)) << c.what << ": still again";
    }
}

// A frame that differs from the one before in a single thing its calls draw with (one field of
// the draw state, the pixels or the store of the mask or the source a call reads, one entry of a
// masked draw's opacity table) is drawn again: taken for a repeat, the window would go on
// showing the stale frame.
TEST_F(RecordedFrameTest, OneChangedFieldOfTheStateOrOneChangedImageDrawsTheFrameAgain) {
    // What the frame draws with; the images are named by which of two alike ones is used.
    struct Look {
        kit::BlendMode blend = kit::BlendMode::kAlpha;
        int param = 200;
        kit::Sampling sampling = kit::Sampling::kNearest;
        int red = 255, green = 230, blue = 210;
        bool other_mask = false, other_source = false;
        bool other_levels = false;
    };
    struct Case {
        std::string what;
        std::function<void(Look&)> change;
        // A change made to the images themselves, in each renderer.
        std::function<void(kit::Graphics&, int mask, int source)> edit;
    };
    const std::vector<Case> cases = {
        {"the blend mode", [](Look& l) { l.blend = kit::BlendMode::kAdd; }, nullptr},
        {"the blend parameter", [](Look& l) { l.param = 120; }, nullptr},
        {"the sampling", [](Look& l) { l.sampling = kit::Sampling::kBilinear; }, nullptr},
        {"the red brightness", [](Look& l) { l.red = 90; }, nullptr},
        {"the green brightness", [](Look& l) { l.green = 90; }, nullptr},
        {"the blue brightness", [](Look& l) { l.blue = 90; }, nullptr},
        {"another mask of the same size", [](Look& l) { l.other_mask = true; }, nullptr},
        {"another source of the same size", [](Look& l) { l.other_source = true; }, nullptr},
        {"one entry of the opacity table", [](Look& l) { l.other_levels = true; }, nullptr},
        {"the mask's pixels", nullptr,
         [](kit::Graphics& gfx, int mask, int) { gfx.EditPixels(mask).pixels[7] ^= 0x40000000u; }},
        {"the source's pixels", nullptr,
         [](kit::Graphics& gfx, int, int source) { gfx.EditPixels(source).pixels[5] ^= 0x10u; }},
    };
    kit::MaskLevels levels;
    for (int i = 0; i < 256; ++i) levels[size_t(i)] = uint8_t(i);
    // Apart in the one entry that the grey of the mask's first pixel (3, 3, 3) reads.
    kit::MaskLevels other_levels = levels;
    other_levels[3] = 240;
    for (const Case& c : cases) {
        kit::Graphics at_once(kWidth, kHeight), recorded(kWidth, kHeight);
        struct Pair {
            int mask[2], source[2];
        };
        const auto make = [](kit::Graphics& gfx) {
            return Pair{{PatternImage(gfx, 12, 10, 3), PatternImage(gfx, 12, 10, 4)},
                        {PatternImage(gfx, 12, 10, 1), PatternImage(gfx, 12, 10, 2)}};
        };
        const Pair a = make(at_once), r = make(recorded);
        const auto draw = [&](kit::Graphics& gfx, const Pair& im, const Look& look) {
            gfx.SetDrawTarget(gfx.BackBuffer());
            gfx.ClearTarget();
            gfx.SetBlendMode(look.blend, look.param);
            gfx.SetSampling(look.sampling);
            gfx.SetBrightness(look.red, look.green, look.blue);
            const int source = im.source[look.other_source ? 1 : 0];
            gfx.DrawImageMasked(3, 4, source, im.mask[look.other_mask ? 1 : 0],
                                look.other_levels ? other_levels : levels);
            gfx.DrawImageStretchedF(18.5, 6.25, 45.75, 37.5, source, true);
            gfx.SetBrightness(255, 255, 255);
            gfx.SetSampling(kit::Sampling::kNearest);
            gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        };
        const auto frame = [&](const Look& look) {
            draw(at_once, a, look);
            recorded.BeginRecordedFrame();
            draw(recorded, r, look);
            const bool drawn = recorded.FinishRecordedFrame();
            EXPECT_EQ(PixelsOf(recorded, recorded.BackBuffer()),
                      PixelsOf(at_once, at_once.BackBuffer()))
                << c.what;
            return drawn;
        };
        Look look;
        EXPECT_TRUE(frame(look)) << c.what;
        EXPECT_FALSE(frame(look)) << c.what << ": the same frame again";
        if (c.change) c.change(look);
        if (c.edit) {
            c.edit(at_once, a.mask[0], a.source[0]);
            c.edit(recorded, r.mask[0], r.source[0]);
        }
        EXPECT_TRUE(frame(look)) << c.what << " changed: taken for a repeat";
        EXPECT_FALSE(frame(look)) << c.what << ": still again";
    }
}

// A screen drawn on without being cleared gathers what every frame draws: such a frame is never
// a repeat.
TEST_F(RecordedFrameTest, FrameThatDrawsOnWhatItKeepsIsAlwaysDrawn) {
    kit::Graphics at_once(kWidth, kHeight), recorded(kWidth, kHeight);
    const Images a(at_once), r(recorded);
    const auto draw = [](kit::Graphics& gfx, const Images& im) {
        gfx.SetDrawTarget(im.screen);
        gfx.SetBlendMode(kit::BlendMode::kAdd, 40);
        gfx.DrawImage(0, 0, im.picture, true);
        gfx.SetDrawTarget(gfx.BackBuffer());
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        gfx.DrawImage(0, 0, im.screen, true);
    };
    for (int i = 0; i < 4; ++i) {
        draw(at_once, a);
        recorded.BeginRecordedFrame();
        draw(recorded, r);
        EXPECT_TRUE(recorded.FinishRecordedFrame()) << "frame " << i;
        EXPECT_EQ(PixelsOf(recorded, recorded.BackBuffer()),
                  PixelsOf(at_once, at_once.BackBuffer()))
            << "frame " << i;
    }
}

// Whatever needs pixels while a frame records gets them as drawn so far, and the frame is drawn
// (never taken for a repeat).
TEST_F(RecordedFrameTest, PixelsNeededMidFrameAreDrawnFirst) {
    kit::Graphics gfx(kWidth, kHeight);
    const Images im(gfx);
    const auto frame = [&](bool read_midway) {
        gfx.BeginRecordedFrame();
        gfx.ClearTarget();
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        gfx.DrawImage(0, 0, im.other, true);
        uint32_t seen = 0;
        if (read_midway) seen = gfx.Pixels(gfx.BackBuffer()).pixels[0];
        gfx.DrawBox(0, 0, 1, 1, kit::MakeColour(9, 9, 9), true);
        const bool drawn = gfx.FinishRecordedFrame();
        EXPECT_EQ(gfx.Pixels(gfx.BackBuffer()).pixels[0], 0xFF090909u);
        if (read_midway) {
            EXPECT_EQ(seen, gfx.Pixels(im.other).pixels[0] | 0xFF000000u);
        }
        return drawn;
    };
    EXPECT_TRUE(frame(false));
    EXPECT_FALSE(frame(false));
    EXPECT_TRUE(frame(true)) << "read midway";
    EXPECT_TRUE(frame(false)) << "the frame before was drawn partly at once";
    EXPECT_FALSE(frame(false));
    // Editing an image the frame drew with draws the calls with its old pixels first.
    gfx.BeginRecordedFrame();
    gfx.ClearTarget();
    gfx.DrawImage(0, 0, im.other, true);
    const uint32_t before = gfx.Pixels(im.other).pixels[1];
    gfx.EditPixels(im.other).pixels[1] = 0xFF123456u;
    EXPECT_TRUE(gfx.FinishRecordedFrame());
    EXPECT_EQ(gfx.Pixels(gfx.BackBuffer()).pixels[1], before | 0xFF000000u);
}

// A list of images drawn at once (DrawImages) gives what drawing them one by one gives, at once
// and recorded, and a recorded frame keeps the same calls either way: a frame of the list
// repeats a frame of the single draws before it and the other way round, and one changed image
// or place among them draws the frame again. An unknown handle in the list is passed over.
TEST_F(RecordedFrameTest, ImageListKeepsTheCallsOfItsDrawsOneByOne) {
    struct Case {
        std::string what;
        // Changes the list and the images, in each renderer; false when nothing the frame
        // draws changed.
        std::function<bool(kit::Graphics&, const Images&, std::vector<kit::Graphics::ImageAt>&)>
            change;
    };
    const std::vector<Case> cases = {
        {"nothing", [](kit::Graphics&, const Images&, auto&) { return false; }},
        {"a place moves",
         [](kit::Graphics&, const Images&, auto& list) {
             list[2].y += 1;
             return true;
         }},
        {"an image is another of its size",
         [](kit::Graphics& gfx, const Images&, auto& list) {
             list[1].handle = PatternImage(gfx, 12, 10, 8);
             return true;
         }},
        {"the last image's pixels",
         [](kit::Graphics& gfx, const Images& im, auto&) {
             gfx.EditPixels(im.other).pixels[4] ^= 0x10u;
             return true;
         }},
        {"unknown handles come first and between",
         [](kit::Graphics&, const Images&, auto& list) {
             list.insert(list.begin() + 2, {3, 3, 12345});
             list.insert(list.begin(), {1, 1, 54321});
             return false;
         }},
    };
    for (const bool transparent : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what + (transparent ? ", transparent" : ", opaque"));
            kit::Graphics at_once(kWidth, kHeight), recorded(kWidth, kHeight);
            const Images a(at_once), r(recorded);
            const auto list_of = [](const Images& im) {
                return std::vector<kit::Graphics::ImageAt>{
                    {-3, 2, im.picture}, {9, 5, im.cell}, {20, 14, im.picture}, {30, 1, im.other}};
            };
            std::vector<kit::Graphics::ImageAt> list_a = list_of(a), list_r = list_of(r);
            const auto draw = [&](kit::Graphics& gfx,
                                  const std::vector<kit::Graphics::ImageAt>& list, bool as_list) {
                gfx.ClearTarget();
                gfx.SetBlendMode(kit::BlendMode::kAlpha, 190);
                gfx.SetBrightness(230, 255, 120);
                if (as_list) {
                    gfx.DrawImages(list, transparent);
                } else {
                    for (const auto& at : list) gfx.DrawImage(at.x, at.y, at.handle, transparent);
                }
                gfx.SetBrightness(255, 255, 255);
            };
            const auto frame = [&](bool as_list) {
                draw(at_once, list_a, false);
                recorded.BeginRecordedFrame();
                draw(recorded, list_r, as_list);
                const bool drawn = recorded.FinishRecordedFrame();
                EXPECT_EQ(PixelsOf(recorded, recorded.BackBuffer()),
                          PixelsOf(at_once, at_once.BackBuffer()))
                    << (as_list ? "as a list" : "one by one");
                return drawn;
            };
            EXPECT_TRUE(frame(false));
            EXPECT_FALSE(frame(true)) << "the list keeps other calls than its draws";
            EXPECT_FALSE(frame(false)) << "the draws keep other calls than the list";
            c.change(at_once, a, list_a);
            const bool changed = c.change(recorded, r, list_r);
            EXPECT_EQ(frame(true), changed);
            EXPECT_FALSE(frame(false)) << "still again";
            // At once, the list draws what its draws do.
            draw(recorded, list_r, true);
            EXPECT_EQ(PixelsOf(recorded, recorded.BackBuffer()),
                      PixelsOf(at_once, at_once.BackBuffer()))
                << "at once";
        }
}

// A list of image draws that repeats the frame before's at its place is taken whole; every
// change of what its calls would be (a draw, the number of draws, an image's pixels, the draw
// state, the target, an image gone) makes the calls again, and the frame is drawn with them.
TEST_F(RecordedFrameTest, ImageListTakenWholeOnlyWhileItsCallsWouldRepeat) {
    using List = std::vector<kit::Graphics::ImageAt>;
    struct Sheets {
        int sheet, other, screen;
        std::vector<int> cells;  // parts of the sheet, sharing its pixels
        explicit Sheets(kit::Graphics& gfx)
            : sheet(PatternImage(gfx, 16, 8, 4)),
              other(PatternImage(gfx, 6, 6, 9)),
              screen(gfx.CreateScreen(kWidth, kHeight, true)) {
            for (int i = 0; i < 8; ++i)
                cells.push_back(gfx.DeriveImage(sheet, i % 4 * 4, i / 4 * 4, 4, 4));
        }
    };
    struct Case {
        std::string what;
        // Changes the list, the images or the state of the frame's draws, in each renderer.
        std::function<void(kit::Graphics&, const Sheets&, List&, kit::BlendMode&, int&)> change;
    };
    const std::vector<Case> cases = {
        {"one draw in the middle moves",
         [](kit::Graphics&, const Sheets&, List& list, auto&, int&) { list[6].x += 1; }},
        {"one draw in the middle is another part of the sheet",
         [](kit::Graphics&, const Sheets& s, List& list, auto&, int&) {
             list[6].handle = s.cells[7];
         }},
        {"the sheet's pixels",
         [](kit::Graphics& gfx, const Sheets& s, List&, auto&, int&) {
             gfx.EditPixels(s.sheet).pixels[5 * 16 + 9] ^= 0x00100000u;
         }},
        {"the last image's pixels", [](kit::Graphics& gfx, const Sheets& s, List&, auto&,
                                       int&) { gfx.EditPixels(s.other).pixels[7] ^= 0x10u; }},
        {"the blend mode", [](kit::Graphics&, const Sheets&, List&, kit::BlendMode& mode,
                              int&) { mode = kit::BlendMode::kAdd; }},
        {"the opacity",
         [](kit::Graphics&, const Sheets&, List&, auto&, int& opacity) { opacity = 254; }},
        {"one draw more",
         [](kit::Graphics&, const Sheets& s, List& list, auto&, int&) {
             list.push_back({25, 30, s.cells[2]});
         }},
        {"one draw less",
         [](kit::Graphics&, const Sheets&, List& list, auto&, int&) { list.pop_back(); }},
        {"an image of the list deleted, its slot taken by another",
         [](kit::Graphics& gfx, const Sheets& s, List&, auto&, int&) {
             gfx.DeleteImage(s.cells[5]);
             gfx.DeriveImage(s.sheet, 0, 0, 4, 4);
         }},
    };
    for (const Case& c : cases)
        for (const bool on_screen : {false, true}) {
            SCOPED_TRACE(c.what + (on_screen ? ", on a screen" : ", on the back buffer"));
            kit::Graphics at_once(kWidth, kHeight), recorded(kWidth, kHeight);
            const Sheets a(at_once), r(recorded);
            const auto list_of = [](const Sheets& s) {
                List list;
                for (int i = 0; i < 12; ++i)
                    list.push_back({i % 6 * 7 - 1, i / 6 * 9 + 2, s.cells[size_t(i * 5 % 8)]});
                list.push_back({30, 26, s.other});
                return list;
            };
            List list_a = list_of(a), list_r = list_of(r);
            kit::BlendMode mode_a = kit::BlendMode::kAlpha, mode_r = mode_a;
            int opacity_a = 255, opacity_r = 255;
            const auto draw = [&](kit::Graphics& gfx, const Sheets& s, const List& list,
                                  kit::BlendMode mode, int opacity) {
                gfx.SetDrawTarget(gfx.BackBuffer());
                gfx.ClearTarget();
                if (on_screen) {
                    gfx.SetDrawTarget(s.screen);
                    gfx.ClearTarget();
                }
                gfx.SetBlendMode(kit::BlendMode::kNone, 255);
                // A draw before the list, so that it does not start the frame.
                gfx.DrawImage(40, 0, s.other, true);
                gfx.SetBlendMode(mode, opacity);
                gfx.DrawImages(list, true);
                gfx.SetBlendMode(kit::BlendMode::kAlpha, 255);
                if (on_screen) {
                    gfx.SetDrawTarget(gfx.BackBuffer());
                    gfx.DrawImage(0, 0, s.screen, true);
                }
            };
            const auto frame = [&] {
                draw(at_once, a, list_a, mode_a, opacity_a);
                recorded.BeginRecordedFrame();
                draw(recorded, r, list_r, mode_r, opacity_r);
                const bool drawn = recorded.FinishRecordedFrame();
                EXPECT_EQ(PixelsOf(recorded, recorded.BackBuffer()),
                          PixelsOf(at_once, at_once.BackBuffer()));
                return drawn;
            };
            EXPECT_TRUE(frame());
            const uint64_t taken = recorded.ImageListsTakenWhole();
            EXPECT_FALSE(frame());
            EXPECT_EQ(recorded.ImageListsTakenWhole(), taken + 1) << "a still list is taken whole";
            c.change(at_once, a, list_a, mode_a, opacity_a);
            c.change(recorded, r, list_r, mode_r, opacity_r);
            EXPECT_TRUE(frame()) << "the change is drawn";
            EXPECT_FALSE(frame()) << "still again";
        }
}

// A draw of a list taken whole names its image: deleted in the middle of the frame, the image
// is drawn by the frame all the same, and gone once it is.
TEST_F(RecordedFrameTest, ImageOfAListTakenWholeDeletedMidFrameIsDrawnThenGone) {
    kit::Graphics gfx(kWidth, kHeight), at_once(kWidth, kHeight);
    const int sheet = PatternImage(gfx, 8, 8, 3);
    const int cell = gfx.DeriveImage(sheet, 4, 4, 4, 4);
    const int other = gfx.DeriveImage(sheet, 0, 0, 4, 4);
    const int sheet_a = PatternImage(at_once, 8, 8, 3);
    const int cell_a = at_once.DeriveImage(sheet_a, 4, 4, 4, 4);
    const int other_a = at_once.DeriveImage(sheet_a, 0, 0, 4, 4);
    const std::vector<kit::Graphics::ImageAt> list = {{1, 1, other}, {9, 3, cell}};
    for (int frame = 0; frame < 3; ++frame) {
        gfx.BeginRecordedFrame();
        gfx.ClearTarget();
        gfx.DrawImages(list, true);
        if (frame == 2) {
            EXPECT_TRUE(gfx.DeleteImage(cell));
            gfx.DeriveImage(sheet, 2, 2, 4, 4);
            // Something new, so that the frame is drawn.
            gfx.DrawBox(20, 20, 30, 30, kit::MakeColour(10, 200, 30), true);
        }
        gfx.FinishRecordedFrame();
    }
    EXPECT_EQ(gfx.ImageListsTakenWhole(), 2u);
    EXPECT_FALSE(gfx.GetImageSize(cell, nullptr, nullptr));
    at_once.ClearTarget();
    at_once.DrawImage(1, 1, other_a, true);
    at_once.DrawImage(9, 3, cell_a, true);
    at_once.DrawBox(20, 20, 30, 30, kit::MakeColour(10, 200, 30), true);
    EXPECT_EQ(PixelsOf(gfx, gfx.BackBuffer()), PixelsOf(at_once, at_once.BackBuffer()));
}

// An image deleted while a kept call draws with it is drawn, and gone once the frame is; one
// that no call names goes at once.
TEST_F(RecordedFrameTest, ImageDeletedMidFrameIsDrawnThenGone) {
    kit::Graphics gfx(kWidth, kHeight);
    const int kept = PatternImage(gfx, 4, 4, 5);
    const int unused = PatternImage(gfx, 4, 4, 6);
    const int count = gfx.ImageCount();
    gfx.BeginRecordedFrame();
    gfx.ClearTarget();
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    ASSERT_TRUE(gfx.DrawImage(2, 2, kept, true));
    EXPECT_TRUE(gfx.DeleteImage(kept));
    EXPECT_FALSE(gfx.DeleteImage(kept)) << "deleted once";
    EXPECT_TRUE(gfx.DeleteImage(unused));
    EXPECT_FALSE(gfx.GetImageSize(unused, nullptr, nullptr));
    EXPECT_EQ(gfx.ImageCount(), count - 2);
    EXPECT_FALSE(gfx.DrawImage(0, 0, 12345, true)) << "an unknown handle fails while recording";
    EXPECT_TRUE(gfx.FinishRecordedFrame());
    EXPECT_FALSE(gfx.GetImageSize(kept, nullptr, nullptr));
    EXPECT_EQ(gfx.ImageCount(), count - 2);
    const kit::PixelRows rows = gfx.Pixels(gfx.BackBuffer());
    EXPECT_NE(rows.pixels[size_t(2 * kWidth + 2)], 0xFF000000u);
}

// The flip hands the window the back buffer only when its pixels changed since it was shown;
// a new window (another backend) is always handed the frame.
TEST_F(RecordedFrameTest, FlipShowsAnUnchangedBackBufferAgain) {
    kit::Graphics gfx(kWidth, kHeight);
    gfx.DrawBox(0, 0, 4, 4, kit::MakeColour(50, 60, 70), true);
    gfx.Flip();
    gfx.Flip();
    EXPECT_EQ(backend_->PresentCount(), 2u);
    EXPECT_EQ(backend_->RepeatCount(), 1u);
    gfx.DrawBox(0, 0, 4, 4, kit::MakeColour(90, 60, 70), true);
    gfx.Flip();
    EXPECT_EQ(backend_->RepeatCount(), 1u);
    EXPECT_EQ(backend_->LastFramePixel(1, 1) | 0xFF000000u, 0xFF5A3C46u);
    kit::HeadlessBackend& fresh = kit::UseHeadlessBackend();
    gfx.Flip();
    EXPECT_EQ(fresh.PresentCount(), 1u);
    EXPECT_EQ(fresh.RepeatCount(), 0u);
    EXPECT_EQ(fresh.LastFramePixel(1, 1) | 0xFF000000u, 0xFF5A3C46u);
}

// An image the kit keeps for itself (as the font system keeps a composed string) with a pattern
// of alphas; `fill` 255 or 0 makes it opaque or clear all over.
int KitImage(kit::Graphics& gfx, int width, int height, int seed, int fill = -1,
             bool whole = false) {
    kit::Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.has_alpha = true;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t a =
                fill >= 0 ? uint32_t(fill) : uint32_t((x * 29 + y * 83 + seed * 7) % 7 * 42 + 3);
            bitmap.pixels.push_back(kit::PremultipliedPixel(uint32_t(x * 40 + seed) % 256,
                                                            uint32_t(y * 70) % 256,
                                                            uint32_t(seed * 50) % 256, a));
        }
    return whole ? gfx.AddKitWholeBitmap(bitmap) : gfx.AddKitBitmap(bitmap);
}

// A line of characters as text draws it: one draw of a kit image each, side by side (one pair
// overlapping, one character half off the left edge, one clear, one opaque), under every blend,
// onto a screen with alpha and one without. Drawn from frame to frame, recorded (which draws
// the runs it met before as one image) or at once, they give the same pixels.
TEST_F(RecordedFrameTest, RunsOfTheKitsOwnImagesDrawAsOneAsTheyDoOneByOne) {
    const kit::BlendMode modes[] = {kit::BlendMode::kNone,         kit::BlendMode::kAlpha,
                                    kit::BlendMode::kAdd,          kit::BlendMode::kSubtract,
                                    kit::BlendMode::kMultiply,     kit::BlendMode::kInvertedSource,
                                    kit::BlendMode::kMultiplyAlpha};
    for (const bool with_alpha : {false, true}) {
        kit::Graphics at_once(kWidth, kHeight), recorded(kWidth, kHeight);
        struct Glyphs {
            std::vector<int> images;
            int screen;
            int background;
        };
        const auto make = [&](kit::Graphics& gfx) {
            Glyphs g;
            for (int i = 0; i < 8; ++i)
                g.images.push_back(
                    KitImage(gfx, 4 + i % 3, 7 + i % 2, i, i == 5 ? 0 : (i == 6 ? 255 : -1)));
            g.screen = gfx.CreateScreen(kWidth, kHeight, with_alpha);
            g.background = PatternImage(gfx, kWidth, kHeight, 9);
            return g;
        };
        const Glyphs a = make(at_once), r = make(recorded);
        const auto draw = [&](kit::Graphics& gfx, const Glyphs& g, int frame) {
            gfx.SetDrawTarget(g.screen);
            gfx.ClearTarget();
            gfx.SetBlendMode(kit::BlendMode::kNone, 255);
            gfx.SetBrightness(255, 255, 255);
            gfx.DrawImage(0, 0, g.background, true);
            // Something new every frame, so that every frame is drawn.
            gfx.DrawBox(frame % 5, 0, frame % 5 + 1, 1, kit::MakeColour(1, 2, 3), true);
            int row = 0;
            for (const kit::BlendMode mode : modes)
                for (const int opacity : {255, 140, 1})
                    for (const bool bright : {false, true}) {
                        gfx.SetBlendMode(mode, opacity);
                        if (bright)
                            gfx.SetBrightness(90, 200, 30);
                        else
                            gfx.SetBrightness(255, 255, 255);
                        const int y = (row * 9) % (kHeight - 4) - 2;
                        int x = -3 + row % 3;
                        for (size_t i = 0; i < g.images.size(); ++i) {
                            gfx.DrawImage(x, y, g.images[i], true);
                            // The third and fourth overlap.
                            x += i == 2 ? 2 : 7;
                        }
                        ++row;
                    }
            gfx.SetDrawTarget(gfx.BackBuffer());
        };
        for (int frame = 0; frame < 4; ++frame) {
            draw(at_once, a, frame);
            recorded.BeginRecordedFrame();
            draw(recorded, r, frame);
            EXPECT_TRUE(recorded.FinishRecordedFrame());
            ASSERT_EQ(PixelsOf(recorded, r.screen), PixelsOf(at_once, a.screen))
                << "with alpha " << with_alpha << ", frame " << frame;
        }
        EXPECT_GT(recorded.MergedRunBytes(), 0u) << "no run was drawn as one";
        EXPECT_EQ(at_once.MergedRunBytes(), 0u);
    }
}

// Texts composed whole (a kit image each) drawn side by side, as still string pictures are: a
// recorded frame draws them one by one, never as a merged run, and keeps no blend factors for
// their plain alpha draws, while it does both for the same images made as pieces.
TEST_F(RecordedFrameTest, WholeKitImagesAreNeverMergedNorTheirFactorsKept) {
    for (const bool whole : {false, true}) {
        kit::Graphics at_once(160, 120), recorded(160, 120);
        const auto make = [&](kit::Graphics& gfx) {
            std::vector<int> texts;
            for (int i = 0; i < 4; ++i) texts.push_back(KitImage(gfx, 70, 70, i, -1, whole));
            return texts;
        };
        const std::vector<int> a = make(at_once), r = make(recorded);
        const auto draw = [&](kit::Graphics& gfx, const std::vector<int>& texts, int frame) {
            gfx.SetBlendMode(kit::BlendMode::kNone, 255);
            gfx.DrawBox(0, 0, 160, 120, kit::MakeColour(40, 90, 160), true);
            gfx.DrawBox(frame % 5, 0, frame % 5 + 1, 1, kit::MakeColour(1, 2, 3), true);
            gfx.SetBlendMode(kit::BlendMode::kAlpha, 255);
            for (size_t i = 0; i < texts.size(); ++i)
                gfx.DrawImage(int(i % 2) * 72, int(i / 2) * 72 - 20, texts[i], true);
        };
        for (int frame = 0; frame < 4; ++frame) {
            draw(at_once, a, frame);
            recorded.BeginRecordedFrame();
            draw(recorded, r, frame);
            EXPECT_TRUE(recorded.FinishRecordedFrame());
            recorded.EndFrame();
            ASSERT_EQ(PixelsOf(recorded, recorded.BackBuffer()),
                      PixelsOf(at_once, at_once.BackBuffer()))
                << "whole " << whole << ", frame " << frame;
        }
        if (whole) {
            EXPECT_EQ(recorded.MergedRunBytes(), 0u);
            EXPECT_EQ(recorded.KeptRowBytes(), 0u);
        } else {
            EXPECT_GT(recorded.MergedRunBytes(), 0u);
            EXPECT_GT(recorded.KeptRowBytes(), 0u);
        }
    }
}

}  // namespace

// Counts the pixels the pass below is run over.
size_t toned_pixels = 0;

// A pass that writes each pixel from itself alone, and counts the pixels it is given.
void CountedTone(const kit::WritablePixelRows& rows, const kit::Graphics::PixelPassParams& params) {
    toned_pixels += size_t(rows.width) * size_t(rows.height);
    Tone(rows, params);
}

// A pass that writes each pixel from the one to its left too.
void Smear(const kit::WritablePixelRows& rows, const kit::Graphics::PixelPassParams&) {
    for (int y = 0; y < rows.height; ++y) {
        uint32_t* row = rows.pixels + size_t(y) * size_t(rows.stride_bytes / 4);
        for (int x = rows.width - 1; x > 0; --x)
            row[x] = ((row[x] >> 1) & 0x7F7F7F7Fu) + ((row[x - 1] >> 1) & 0x7F7F7F7Fu);
    }
}

// A still scene behind what each case moves: a backdrop of opaque and translucent images all
// over the screen, a picture turned and one stretched at the top left, and a translucent box.
void Backdrop(kit::Graphics& gfx, const Images& im) {
    gfx.SetDrawTarget(gfx.BackBuffer());
    gfx.ClearTarget();
    for (int y = 0; y < gfx.ScreenHeight(); y += 9)
        for (int x = 0; x < gfx.ScreenWidth(); x += 7)
            gfx.DrawImage(x, y, im.other, (x + y) % 2 == 0);
    gfx.SetBlendMode(kit::BlendMode::kAlpha, 170);
    gfx.SetSampling(kit::Sampling::kBilinear);
    gfx.DrawImageRotated(6.5, 5.25, 0.6, 0.7, im.picture, true);
    gfx.DrawImageStretchedF(1.5, 12.25, 9.75, 17.5, im.other, true);
    gfx.SetSampling(kit::Sampling::kNearest);
    gfx.DrawBox(2, 20, 14, 31, kit::MakeColour(30, 200, 90), true);
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
}

// A sequence of frames drawn as recorded frames, which draw again only the part of the screen
// their differing calls reach, gives the pixels drawing every frame whole gives; and a frame that
// differs in a part the renderer can tell is drawn and shown in that part alone.
TEST_F(RecordedFrameTest, FrameDrawnAgainInPartGivesThePixelsOfTheWholeFrame) {
    using Draw = std::function<void(kit::Graphics&, const Images&, int frame)>;
    struct Case {
        std::string what;
        Draw draw;
        // The frames after the first are drawn in part (else whole).
        bool in_part;
        // The screen's size, and when not 0 the rectangles each frame after the first is drawn
        // and shown in.
        int width = kWidth, height = kHeight;
        int rects = 0;
    };
    // A screen wide enough for changes that lie apart.
    constexpr int kWide = 480, kTall = 360;
    const std::vector<Case> cases = {
        {"a sprite moving",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.DrawImage(20 + f * 3, 22 - f, im.picture, true);
         },
         true},
        {"a sprite appearing and disappearing",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             if (f % 2 == 1) gfx.DrawImage(30, 25, im.picture, true);
             gfx.DrawImage(18, 30, im.other, true);
         },
         true},
        {"a translucent draw over a changed one",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.DrawImage(24 + f, 24, im.picture, true);
             gfx.SetBlendMode(kit::BlendMode::kAlpha, 120);
             gfx.DrawImage(27, 26, im.other, true);
             gfx.SetBlendMode(kit::BlendMode::kAdd, 200);
             gfx.DrawBox(22, 22, 40, 35, kit::MakeColour(60, 20, 200), false);
             gfx.SetBlendMode(kit::BlendMode::kNone, 255);
         },
         true},
        {"a change under a pass that reads only its own pixel",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.DrawImagePart(30 - f * 2, 28, 3, 2, 8, 7, im.picture, true);
             gfx.RunPixelPass(gfx.BackBuffer(), CountedTone, {23},
                              kit::Graphics::PassReach::kOwnPixel);
         },
         true},
        {"a change under a pass that reads beside its pixel",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.DrawImage(30 - f * 2, 28, im.picture, true);
             gfx.RunPixelPass(gfx.BackBuffer(), Smear, {});
         },
         false},
        {"a change on a screen drawn onto the back buffer",
         [](kit::Graphics& gfx, const Images& im, int f) {
             gfx.SetDrawTarget(im.screen);
             gfx.ClearTarget();
             gfx.DrawImage(f, 2, im.other, true);
             Backdrop(gfx, im);
             gfx.DrawImage(26, 20, im.screen, true);
         },
         false},
        {"a still screen drawn onto the back buffer beside a change",
         [](kit::Graphics& gfx, const Images& im, int f) {
             gfx.SetDrawTarget(im.screen);
             gfx.ClearTarget();
             gfx.DrawImage(3, 2, im.other, true);
             Backdrop(gfx, im);
             gfx.DrawImage(26, 20, im.screen, true);
             gfx.DrawImage(20 + f, 5, im.picture, true);
         },
         true},
        {"the back buffer read onto a screen",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.DrawImage(30 + f, 28, im.picture, true);
             gfx.SetDrawTarget(im.screen);
             gfx.ClearTarget();
             gfx.DrawImage(-20, -18, gfx.BackBuffer(), true);
             gfx.SetDrawTarget(gfx.BackBuffer());
             gfx.DrawImage(0, 0, im.screen, true);
         },
         false},
        {"lists of different lengths",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.SetBlendMode(kit::BlendMode::kAlpha, 140);
             for (int i = 0; i < f % 3; ++i)
                 gfx.DrawBox(20 + i * 5, 24, 28 + i * 5, 36, kit::MakeColour(200, 90, 10), true);
             gfx.SetBlendMode(kit::BlendMode::kNone, 255);
         },
         true},
        {"a sprite moving under a turned picture",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.DrawImage(2 + f, 1, im.other, true);
         },
         false},
        {"a change over more than half the screen",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.SetBlendMode(kit::BlendMode::kAlpha, 100);
             gfx.DrawBox(0, 0, 40, 25, kit::MakeColour(f * 40, 90, 10), true);
             gfx.SetBlendMode(kit::BlendMode::kNone, 255);
         },
         false},
        {"a change over half the screen",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.SetBlendMode(kit::BlendMode::kAlpha, 100);
             gfx.DrawBox(24, 0, 48, 40, kit::MakeColour(f * 40, 90, 10), true);
             gfx.SetBlendMode(kit::BlendMode::kNone, 255);
         },
         true},
        {"a frame drawn over the one before without a clear, and one that clears",
         [](kit::Graphics& gfx, const Images& im, int f) {
             if (f % 2 == 1) {
                 gfx.SetDrawTarget(gfx.BackBuffer());
                 gfx.DrawBox(10 + f, 10, 16 + f, 14, kit::MakeColour(90, 30, 220), true);
                 return;
             }
             Backdrop(gfx, im);
             gfx.DrawImage(20 + f, 22, im.picture, true);
         },
         false},
        {"a change seen through the back buffer as a mask",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.DrawImage(30 + f, 28, im.picture, true);
             kit::MaskLevels levels;
             for (size_t i = 0; i < levels.size(); ++i) levels[i] = uint8_t(255 - i);
             gfx.DrawImageMasked(4, 3, im.other, gfx.BackBuffer(), levels);
         },
         false},
        {"a sprite moving off the screen's edges",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.DrawImage(kWidth - 4 + f * 2, kHeight - 3 - f * 2, im.picture, true);
             gfx.DrawImagePart(-3 - f, 35, -2, 1, 9, 6, im.picture, true);
         },
         true},
        {"two sprites far apart",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.DrawImage(60 + f, 70, im.picture, true);
             gfx.DrawImage(400 - f * 2, 300 + f, im.picture, true);
         },
         true, kWide, kTall, 2},
        {"a sprite jumping far each frame",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.DrawImage(40 + 150 * (f % 3), 100, im.picture, true);
         },
         true, kWide, kTall, 2},
        {"two sprites overlapping",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.DrawImage(200 + f, 150, im.picture, true);
             gfx.DrawImage(206, 154 - f, im.other, true);
         },
         true, kWide, kTall, 1},
        {"two sprites touching",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.DrawImage(200, 150 + f, im.picture, true);
             gfx.DrawImage(212, 150 + f, im.picture, true);
         },
         true, kWide, kTall, 1},
        {"two sprites a few pixels apart",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.DrawImage(200, 150 + f, im.picture, true);
             gfx.DrawImage(217, 151 + f, im.picture, true);
         },
         true, kWide, kTall, 1},
        {"a translucent sprite over another, and one far off",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.DrawImage(100 + f, 200, im.picture, true);
             gfx.SetBlendMode(kit::BlendMode::kAlpha, 120);
             gfx.DrawImage(104, 196 + f * 2, im.picture, true);
             gfx.SetBlendMode(kit::BlendMode::kNone, 255);
             gfx.DrawImage(420 - f, 30, im.other, true);
         },
         true, kWide, kTall, 2},
        {"a translucent box over changes apart from each other",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.DrawImage(100 + f, 200, im.picture, true);
             gfx.DrawImage(300 - f, 250, im.picture, true);
             gfx.SetBlendMode(kit::BlendMode::kAlpha, 90);
             gfx.DrawBox(90, 190, 330, 270, kit::MakeColour(200, 30, 60), true);
             gfx.SetBlendMode(kit::BlendMode::kNone, 255);
         },
         true, kWide, kTall, 2},
        {"a pass that reads only its own pixel over changes apart",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.DrawImage(100 + f, 200, im.picture, true);
             gfx.DrawImagePart(300 - f, 50, 1, 1, 9, 8, im.picture, true);
             gfx.RunPixelPass(gfx.BackBuffer(), CountedTone, {41},
                              kit::Graphics::PassReach::kOwnPixel);
         },
         true, kWide, kTall, 2},
        {"changes apart with a turned picture between them",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.SetBlendMode(kit::BlendMode::kAlpha, 200);
             gfx.DrawImageRotated(240.5, 180.25, 3.0, 0.4, im.picture, true);
             gfx.SetBlendMode(kit::BlendMode::kNone, 255);
             gfx.DrawImage(100 + f, 200, im.picture, true);
             gfx.DrawImage(380 - f, 200, im.picture, true);
         },
         true, kWide, kTall, 2},
        {"more changes apart than the window is told of",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             for (int i = 0; i < kit::kMostChangedBoxes + 1; ++i)
                 gfx.DrawImage(20 + 33 * i + (f + i) % 2, 10 + 24 * i, im.picture, true);
         },
         true, kWide, kTall, 1},
        {"as many changes apart as the window is told of",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             for (int i = 0; i < kit::kMostChangedBoxes; ++i)
                 gfx.DrawImage(20 + 33 * i + (f + i) % 2, 10 + 24 * i, im.picture, true);
         },
         true, kWide, kTall, kit::kMostChangedBoxes},
        {"changes apart over more than half the screen",
         [](kit::Graphics& gfx, const Images& im, int f) {
             Backdrop(gfx, im);
             gfx.SetBlendMode(kit::BlendMode::kAlpha, 100);
             gfx.DrawBox(0, 0, 200, 360, kit::MakeColour(f * 40, 90, 10), true);
             gfx.DrawBox(260, 0, 480, 200, kit::MakeColour(f * 40, 90, 10), true);
             gfx.SetBlendMode(kit::BlendMode::kNone, 255);
         },
         false, kWide, kTall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::Graphics whole(c.width, c.height), recorded(c.width, c.height);
        const Images w(whole), r(recorded);
        const int images = recorded.ImageCount();
        for (int f = 0; f < 5; ++f) {
            c.draw(whole, w, f);
            recorded.BeginRecordedFrame();
            c.draw(recorded, r, f);
            toned_pixels = 0;
            EXPECT_TRUE(recorded.FinishRecordedFrame()) << "frame " << f;
            const size_t toned = toned_pixels;
            recorded.Flip();
            EXPECT_EQ(PixelsOf(recorded, recorded.BackBuffer()),
                      PixelsOf(whole, whole.BackBuffer()))
                << "frame " << f;
            EXPECT_EQ(PixelsOf(recorded, r.screen), PixelsOf(whole, w.screen)) << "frame " << f;
            EXPECT_EQ(backend_->LastFrame(), PixelsOf(whole, whole.BackBuffer())) << "frame " << f;
            EXPECT_EQ(recorded.ImageCount(), images) << "frame " << f;
            const kit::FrameChange& change = backend_->LastChange();
            const bool in_part = f > 0 && c.in_part;
            EXPECT_EQ(change.since != 0, in_part) << "frame " << f;
            if (in_part) {
                size_t area = 0;
                for (int i = 0; i < change.rect_count; ++i) {
                    const kit::FrameRect& rect = change.rects[size_t(i)];
                    area += size_t(rect.width) * size_t(rect.height);
                    for (int j = 0; j < i; ++j) {
                        const kit::FrameRect& other = change.rects[size_t(j)];
                        EXPECT_TRUE(
                            rect.x >= other.x + other.width || other.x >= rect.x + rect.width ||
                            rect.y >= other.y + other.height || other.y >= rect.y + rect.height)
                            << "frame " << f << ": rectangles " << j << " and " << i << " overlap";
                    }
                }
                EXPECT_LE(area * 2, size_t(c.width * c.height)) << "frame " << f;
                if (c.rects != 0) {
                    EXPECT_EQ(change.rect_count, c.rects) << "frame " << f;
                }
                if (toned > 0) {
                    EXPECT_EQ(toned, area)
                        << "frame " << f << ": the pass runs over the parts alone";
                }
            }
        }
    }
}

// What is not a plain change of the frame before is drawn and shown whole: the first frame,
// a frame after the back buffer was written outside the frames, after a frame drawn partly at
// once, and a frame after one that was drawn but not shown.
TEST_F(RecordedFrameTest, FrameAfterAnythingButTheFrameBeforeIsDrawnWhole) {
    struct Case {
        std::string what;
        std::function<void(kit::Graphics&, const Images&)> between;
        bool flip_before = true;
    };
    const std::vector<Case> cases = {
        {"nothing", [](kit::Graphics&, const Images&) {}},
        {"the back buffer drawn on",
         [](kit::Graphics& gfx, const Images&) {
             gfx.DrawBox(0, 0, 3, 3, kit::MakeColour(9, 9, 9), true);
         }},
        {"a frame drawn partly at once",
         [](kit::Graphics& gfx, const Images& im) {
             gfx.BeginRecordedFrame();
             Backdrop(gfx, im);
             gfx.Pixels(gfx.BackBuffer());
             gfx.DrawImage(25, 25, im.picture, true);
             gfx.FinishRecordedFrame();
         }},
        {"a frame drawn and not shown",
         [](kit::Graphics& gfx, const Images& im) {
             gfx.BeginRecordedFrame();
             Backdrop(gfx, im);
             gfx.DrawImage(24, 25, im.picture, true);
             gfx.FinishRecordedFrame();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::Graphics gfx(kWidth, kHeight);
        const Images im(gfx);
        gfx.BeginRecordedFrame();
        Backdrop(gfx, im);
        gfx.FinishRecordedFrame();
        gfx.Flip();
        EXPECT_EQ(backend_->LastChange().since, 0u) << "the first frame";
        c.between(gfx, im);
        gfx.BeginRecordedFrame();
        Backdrop(gfx, im);
        gfx.DrawImage(30, 20, im.picture, true);
        gfx.FinishRecordedFrame();
        gfx.Flip();
        EXPECT_EQ(backend_->LastChange().since != 0, c.what == "nothing");
        kit::Graphics whole(kWidth, kHeight);
        const Images w(whole);
        c.between(whole, w);
        Backdrop(whole, w);
        whole.DrawImage(30, 20, w.picture, true);
        EXPECT_EQ(backend_->LastFrame(), PixelsOf(whole, whole.BackBuffer()));
    }
}

// Drawing a frame again in part uses a view of the back buffer of the renderer's own, which is
// let go of without counting as a deleted image: the lists of image draws and the handles kept by
// callers (the tile passes' cells) still name what they named, so the still frame after a moving
// one takes its lists whole again and draws nothing. An image the program deletes still counts.
TEST_F(RecordedFrameTest, FrameDrawnInPartKeepsTheCountOfDeletedImages) {
    kit::Graphics gfx(kWidth, kHeight);
    const Images im(gfx);
    const std::vector<kit::Graphics::ImageAt> cells = {{2, 3, im.cell}, {30, 4, im.other}};
    const auto frame = [&](int sprite_x) {
        gfx.BeginRecordedFrame();
        Backdrop(gfx, im);
        gfx.DrawImages(cells, true);
        gfx.DrawImage(sprite_x, 22, im.picture, true);
        const bool drawn = gfx.FinishRecordedFrame();
        gfx.Flip();
        return drawn;
    };
    frame(20);
    frame(20);
    const uint64_t deleted = gfx.DeletedImageCount();
    const int images = gfx.ImageCount();
    EXPECT_TRUE(frame(23)) << "the sprite moved";
    EXPECT_NE(backend_->LastChange().since, 0u) << "drawn in part";
    EXPECT_EQ(gfx.DeletedImageCount(), deleted);
    EXPECT_EQ(gfx.ImageCount(), images) << "the view is gone";
    const uint64_t taken = gfx.ImageListsTakenWhole();
    EXPECT_FALSE(frame(23)) << "still again";
    EXPECT_EQ(gfx.ImageListsTakenWhole(), taken + 1);
    kit::Graphics whole(kWidth, kHeight);
    const Images w(whole);
    Backdrop(whole, w);
    whole.DrawImages(std::vector<kit::Graphics::ImageAt>{{2, 3, w.cell}, {30, 4, w.other}}, true);
    whole.DrawImage(23, 22, w.picture, true);
    EXPECT_EQ(PixelsOf(gfx, gfx.BackBuffer()), PixelsOf(whole, whole.BackBuffer()));
    EXPECT_TRUE(gfx.DeleteImage(gfx.CreateImage(3, 3)));
    EXPECT_EQ(gfx.DeletedImageCount(), deleted + 1);
}
