// Draws through the span compositor keep their source prepared for the blend (a plain draw from
// the second frame that repeats it; a turned draw's kept samples from the second draw in a row
// with the same blend) and blend the prepared pixels by the mode alone. Every frame of every
// sequence of draws must show what the same draw shows with nothing kept, on targets with and
// without alpha, with faint source pixels that the opacity makes clear.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/pixel.h"
#include "support/graphics_pixels.h"

namespace {

using kit::BlendMode;

struct Draw {
    BlendMode blend = BlendMode::kInvertedSource;
    int param = 100;
    int bright = 255;
    bool turned = false;
    bool transparent = true;
    bool target_alpha = false;
    kit::Sampling sampling = kit::Sampling::kBilinear;
    // A part of the image (DrawImagePart) when its width is above zero.
    int part_x = 0, part_y = 0, part_w = 0, part_h = 0;
};

// A renderer with a patterned source and two targets, one with alpha and one without.
struct World {
    World() {
        kit::UseHeadlessBackend();
        source = gfx.CreateScreen(40, 14, true);
        Fill(0);
        with_alpha = gfx.CreateScreen(64, 48, true);
        without_alpha = gfx.CreateScreen(64, 48, false);
    }

    // Distinct pixels: a third translucent, some clear, some so faint that an opacity clears them;
    // a solid source has neither clear nor faint ones.
    void Fill(uint32_t seed, bool solid = false) {
        const kit::WritablePixelRows rows = gfx.EditPixels(source);
        for (int y = 0; y < rows.height; ++y)
            for (int x = 0; x < rows.width; ++x) {
                uint32_t alpha = (x + y) % 3 == 0 ? 120 : 255;
                if ((x * 7 + y) % 11 == 0 && !solid) alpha = 0;
                if ((x + 2 * y) % 5 == 1 && !solid) alpha = 1 + (x + y + seed) % 2;
                rows.pixels[size_t(y) * (rows.stride_bytes / 4) + x] = kit::PremultipliedPixel(
                    (x * 13 + seed) % 256, (y * 29 + seed) % 256, (x * y + seed) % 256, alpha);
            }
    }

    // The draw over a patterned background; a target without alpha holds alpha bytes of all
    // kinds, as the compositing library may leave them.
    std::vector<uint32_t> DrawOnce(const Draw& d) {
        const int target = d.target_alpha ? with_alpha : without_alpha;
        {
            const kit::WritablePixelRows rows = gfx.EditPixels(target);
            for (int y = 0; y < rows.height; ++y)
                for (int x = 0; x < rows.width; ++x) {
                    const uint32_t alpha = d.target_alpha ? 255 : uint32_t(x * 37 + y) % 256;
                    rows.pixels[size_t(y) * (rows.stride_bytes / 4) + x] =
                        alpha << 24 | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | 77;
                }
        }
        EXPECT_TRUE(gfx.SetDrawTarget(target));
        gfx.SetBlendMode(d.blend, d.param);
        gfx.SetBrightness(d.bright, d.bright, 255);
        gfx.SetSampling(d.sampling);
        if (d.turned)
            EXPECT_TRUE(gfx.DrawImageRotated(31.5, 22.25, 1.3, 0.4, source, d.transparent));
        else if (d.part_w > 0)
            EXPECT_TRUE(gfx.DrawImagePart(9, 17, d.part_x, d.part_y, d.part_w, d.part_h, source,
                                          d.transparent));
        else
            EXPECT_TRUE(gfx.DrawImage(9, 17, source, d.transparent));
        return PixelsOf(gfx, target);
    }

    // The draw with nothing kept from before.
    std::vector<uint32_t> DrawFresh(const Draw& d) {
        gfx.EndFrame();
        gfx.EndFrame();
        return DrawOnce(d);
    }

    kit::Graphics gfx{64, 48};
    int source = kit::kNoImage, with_alpha = kit::kNoImage, without_alpha = kit::kNoImage;
};

struct Sequence {
    std::string name;
    std::vector<Draw> frames;
    bool solid = false;  // the source has no clear or faint pixels
};

Draw With(Draw d, BlendMode blend, int param, int bright = 255) {
    d.blend = blend;
    d.param = param;
    d.bright = bright;
    return d;
}

std::vector<Sequence> Sequences() {
    std::vector<Sequence> all;
    for (bool turned : {false, true}) {
        for (bool target_alpha : {false, true}) {
            const std::string where = std::string(turned ? "turned" : "plain") +
                                      (target_alpha ? ", target with alpha" : ", no alpha");
            Draw d;
            d.turned = turned;
            d.target_alpha = target_alpha;
            const Draw inverted = With(d, BlendMode::kInvertedSource, 100);
            const Draw add = With(d, BlendMode::kAdd, 100);
            const Draw subtract = With(d, BlendMode::kSubtract, 100);
            const Draw multiply = With(d, BlendMode::kMultiplyAlpha, 150);
            const Draw dim_alpha = With(d, BlendMode::kAlpha, 90, 180);
            Draw opaque_add = add;
            opaque_add.transparent = false;
            Draw nearest = inverted;
            nearest.sampling = kit::Sampling::kNearest;
            all.push_back(
                {"each mode held, " + where,
                 {inverted, inverted, inverted, inverted, add, add, add, subtract, subtract,
                  subtract, multiply, multiply, multiply, dim_alpha, dim_alpha, dim_alpha}});
            // Add and subtract at one opacity prepare alike; the kept pixels serve both.
            all.push_back(
                {"modes that prepare alike, " + where, {add, add, add, subtract, add, subtract}});
            all.push_back({"opacity and brightness changing, " + where,
                           {inverted, inverted, inverted, With(d, BlendMode::kInvertedSource, 101),
                            With(d, BlendMode::kInvertedSource, 101),
                            With(d, BlendMode::kInvertedSource, 101, 60),
                            With(d, BlendMode::kInvertedSource, 101, 60),
                            With(d, BlendMode::kInvertedSource, 101, 60), inverted}});
            all.push_back({"the transparency flag, " + where,
                           {opaque_add, opaque_add, opaque_add, add, add, add, opaque_add}});
            // Faint pixels come out clear at a low opacity.
            all.push_back({"faint pixels cleared, " + where,
                           {With(d, BlendMode::kAdd, 40), With(d, BlendMode::kAdd, 40),
                            With(d, BlendMode::kAdd, 40), With(d, BlendMode::kInvertedSource, 40),
                            With(d, BlendMode::kInvertedSource, 40),
                            With(d, BlendMode::kInvertedSource, 40)}});
            // Plain alpha draws at an opacity share the kept rows of turned draws.
            all.push_back({"alpha at an opacity and at full, " + where,
                           {With(d, BlendMode::kAlpha, 128), With(d, BlendMode::kAlpha, 128),
                            With(d, BlendMode::kAlpha, 128), With(d, BlendMode::kAlpha, 255),
                            With(d, BlendMode::kAlpha, 255), inverted, inverted, inverted,
                            With(d, BlendMode::kAlpha, 128)}});
            all.push_back(
                {"sampling, " + where, {inverted, inverted, inverted, nearest, nearest, nearest}});
            // Rows without clear pixels are blended without looking for them.
            all.push_back({"solid source, " + where,
                           {inverted, inverted, inverted, add, add, add, multiply, multiply,
                            multiply, With(d, BlendMode::kAlpha, 128),
                            With(d, BlendMode::kAlpha, 128), With(d, BlendMode::kAlpha, 128)},
                           true});
        }
    }
    return all;
}

TEST(KeptPreparedRowsTest, EveryFrameOfEverySequenceShowsTheFreshDrawsPixels) {
    World kept, fresh;
    for (const Sequence& sequence : Sequences()) {
        SCOPED_TRACE(sequence.name);
        kept.Fill(0, sequence.solid);
        fresh.Fill(0, sequence.solid);
        kept.gfx.EndFrame();
        kept.gfx.EndFrame();
        for (size_t frame = 0; frame < sequence.frames.size(); ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            const Draw& d = sequence.frames[frame];
            ASSERT_EQ(kept.DrawOnce(d), fresh.DrawFresh(d));
            kept.gfx.EndFrame();
        }
    }
}

TEST(KeptPreparedRowsTest, PlainSpanDrawsKeepTheirPreparedSourceFromTheSecondFrame) {
    World world;
    const Draw d;
    const std::vector<uint32_t> first = world.DrawOnce(d);
    EXPECT_LT(world.gfx.KeptRowBytes(), size_t{40 * 14 * 4}) << "the first sight keeps no pixels";
    world.gfx.EndFrame();
    EXPECT_EQ(world.DrawOnce(d), first);
    const size_t kept = world.gfx.KeptRowBytes();
    EXPECT_GE(kept, size_t{40 * 14 * 4}) << "the second sight keeps the prepared pixels";
    world.gfx.EndFrame();
    EXPECT_EQ(world.DrawOnce(d), first);
    EXPECT_EQ(world.gfx.KeptRowBytes(), kept);
    // Edited source pixels are prepared again.
    world.Fill(9);
    const std::vector<uint32_t> edited = world.DrawOnce(d);
    EXPECT_NE(edited, first);
    EXPECT_EQ(edited, world.DrawFresh(d));
    // A draw of an image into itself reads what it writes: nothing is kept for it.
    world.gfx.EndFrame();
    world.gfx.EndFrame();
    ASSERT_TRUE(world.gfx.SetDrawTarget(world.source));
    world.gfx.SetBlendMode(BlendMode::kAdd, 100);
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(world.gfx.DrawImage(1, 1, world.source, true));
        world.gfx.EndFrame();
    }
    EXPECT_LT(world.gfx.KeptRowBytes(), size_t{40 * 14 * 4});
}

// A part that moves over the image, as a scrolling backdrop's does, is drawn from the prepared
// pixels of the whole image, kept once; a small part of a much larger image keeps only itself.
TEST(KeptPreparedRowsTest, MovingPartsShareTheWholeImagesKeptPixels) {
    const size_t whole = 40 * 14 * 4;
    for (BlendMode mode : {BlendMode::kAlpha, BlendMode::kAdd}) {
        SCOPED_TRACE(int(mode));
        World kept, fresh;
        size_t held = 0;
        for (int frame = 0; frame < 8; ++frame) {
            SCOPED_TRACE(frame);
            Draw d = With(Draw{}, mode, 100);
            d.part_x = frame;
            d.part_y = frame % 3;
            d.part_w = 40 - frame;
            d.part_h = 11;
            ASSERT_EQ(kept.DrawOnce(d), fresh.DrawFresh(d));
            if (frame >= 2) {
                // An alpha draw's copy holds the pixels and their blend factors.
                const size_t copy = mode == BlendMode::kAlpha ? 2 * whole : whole;
                EXPECT_GE(kept.gfx.KeptRowBytes(), copy);
                EXPECT_LT(kept.gfx.KeptRowBytes(), 2 * copy) << "one copy of the image";
                if (frame > 2) {
                    EXPECT_EQ(kept.gfx.KeptRowBytes(), held);
                }
                held = kept.gfx.KeptRowBytes();
            }
            kept.gfx.EndFrame();
        }
        Draw cell = With(Draw{}, mode, 100);
        cell.part_x = 4;
        cell.part_y = 2;
        cell.part_w = cell.part_h = 5;
        kept.gfx.EndFrame();
        kept.gfx.EndFrame();
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_EQ(kept.DrawOnce(cell), fresh.DrawFresh(cell));
            kept.gfx.EndFrame();
        }
        EXPECT_GE(kept.gfx.KeptRowBytes(), size_t{5 * 5 * 4});
        EXPECT_LT(kept.gfx.KeptRowBytes(), whole);
    }
}

}  // namespace
