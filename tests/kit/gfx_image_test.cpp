// Image handles, derived images, screens, the drawing target and flip.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"

namespace {

uint32_t PixelAt(kit::Graphics& gfx, int handle, int x, int y) {
    kit::PixelRows rows = gfx.Pixels(handle);
    uint32_t p = rows.pixels[size_t(y) * (rows.stride_bytes / 4) + x];
    return rows.with_alpha ? p : (p | 0xFF000000u);
}

class ImageTest : public ::testing::Test {
  protected:
    void SetUp() override { backend_ = &kit::UseHeadlessBackend(); }
    kit::HeadlessBackend* backend_ = nullptr;
    kit::Graphics gfx_{32, 24};
};

// A copy takes the source's pixels as they are, whatever blend and brightness are set, and leaves
// the draw target and state as they were.
TEST_F(ImageTest, CopyImageIgnoresAndKeepsTheDrawState) {
    const int source = gfx_.CreateScreen(4, 4, true);
    const int target = gfx_.CreateScreen(4, 4, false);
    const int other = gfx_.CreateScreen(4, 4, false);
    ASSERT_TRUE(gfx_.SetDrawTarget(source));
    gfx_.DrawBox(0, 0, 4, 4, kit::MakeColour(10, 200, 30), true);
    ASSERT_TRUE(gfx_.SetDrawTarget(other));
    gfx_.SetBlendMode(kit::BlendMode::kAdd, 100);
    gfx_.SetBrightness(0, 0, 0);
    ASSERT_TRUE(gfx_.CopyImage(target, source));
    EXPECT_EQ(PixelAt(gfx_, target, 2, 2), 0xFF0AC81Eu);
    EXPECT_EQ(gfx_.DrawTarget(), other);
    EXPECT_EQ(gfx_.State().blend, kit::BlendMode::kAdd);
    EXPECT_EQ(gfx_.State().blend_param, 100);
    EXPECT_EQ(gfx_.State().bright_r, 0);
    EXPECT_FALSE(gfx_.CopyImage(target, 999));
    EXPECT_EQ(gfx_.DrawTarget(), other);
}

TEST_F(ImageTest, DerivedImageSharesPixelsAndOutlivesParent) {
    int screen = gfx_.CreateScreen(16, 16, true);
    int cell = gfx_.DeriveImage(screen, 8, 4, 4, 4);
    ASSERT_NE(cell, kit::kNoImage);
    int w = 0, h = 0;
    ASSERT_TRUE(gfx_.GetImageSize(cell, &w, &h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    // Drawing into the parent shows in the cell.
    ASSERT_TRUE(gfx_.SetDrawTarget(screen));
    gfx_.DrawBox(9, 5, 10, 6, kit::MakeColour(255, 0, 0), true);
    EXPECT_EQ(PixelAt(gfx_, cell, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(gfx_, cell, 0, 0), 0u);
    // A cell of a cell is placed relative to its own parent.
    int inner = gfx_.DeriveImage(cell, 1, 1, 2, 2);
    EXPECT_EQ(PixelAt(gfx_, inner, 0, 0), 0xFFFF0000u);
    // Deleting the parent keeps the cell drawable.
    ASSERT_TRUE(gfx_.DeleteImage(screen));
    EXPECT_EQ(gfx_.DrawTarget(), gfx_.BackBuffer());
    ASSERT_TRUE(gfx_.DrawImage(0, 0, cell, true));
    EXPECT_EQ(PixelAt(gfx_, gfx_.BackBuffer(), 1, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(gfx_, gfx_.BackBuffer(), 0, 0), 0xFF000000u);
}

TEST_F(ImageTest, DeriveRejectsRectanglesOutsideTheParent) {
    int image = gfx_.CreateImage(10, 8);
    struct Rect {
        int x, y, w, h;
    };
    for (Rect r : {Rect{-1, 0, 2, 2}, Rect{0, -1, 2, 2}, Rect{9, 0, 2, 2}, Rect{0, 7, 2, 2},
                   Rect{0, 0, 0, 2}, Rect{0, 0, 2, 0}, Rect{0, 0, 11, 8}, Rect{2147483647, 0, 1, 1},
                   Rect{0, 0, 2147483647, 1}})
        EXPECT_EQ(gfx_.DeriveImage(image, r.x, r.y, r.w, r.h), kit::kNoImage)
            << r.x << "," << r.y << "," << r.w << "," << r.h;
    EXPECT_NE(gfx_.DeriveImage(image, 0, 0, 10, 8), kit::kNoImage);
    EXPECT_EQ(gfx_.DeriveImage(12345, 0, 0, 1, 1), kit::kNoImage);
}

TEST_F(ImageTest, DeletedHandleStaysDeadWhenItsSlotIsReused) {
    int first = gfx_.CreateImage(4, 4);
    ASSERT_TRUE(gfx_.DeleteImage(first));
    int second = gfx_.CreateImage(6, 6);
    EXPECT_NE(first, second);
    EXPECT_FALSE(gfx_.GetImageSize(first, nullptr, nullptr));
    EXPECT_FALSE(gfx_.DrawImage(0, 0, first, true));
    EXPECT_FALSE(gfx_.DeleteImage(first));
    EXPECT_TRUE(gfx_.GetImageSize(second, nullptr, nullptr));
}

TEST_F(ImageTest, CountsHandlesAndDeletesAllButTheBackBuffer) {
    EXPECT_EQ(gfx_.ImageCount(), 0);
    int image = gfx_.CreateImage(4, 4);
    gfx_.DeriveImage(image, 0, 0, 2, 2);
    int screen = gfx_.CreateScreen(8, 8, false);
    EXPECT_EQ(gfx_.ImageCount(), 3);
    ASSERT_TRUE(gfx_.SetDrawTarget(screen));
    EXPECT_FALSE(gfx_.DeleteImage(gfx_.BackBuffer()));
    gfx_.DeleteAllImages();
    EXPECT_EQ(gfx_.ImageCount(), 0);
    EXPECT_EQ(gfx_.DrawTarget(), gfx_.BackBuffer());
    EXPECT_TRUE(gfx_.GetImageSize(gfx_.BackBuffer(), nullptr, nullptr));
}

TEST_F(ImageTest, OnlyScreensAreTargets) {
    int image = gfx_.CreateImage(4, 4);
    EXPECT_FALSE(gfx_.SetDrawTarget(image));
    EXPECT_FALSE(gfx_.SetDrawTarget(-1));
    EXPECT_EQ(gfx_.DrawTarget(), gfx_.BackBuffer());
    EXPECT_EQ(gfx_.CreateScreen(0, 4, true), kit::kNoImage);
    EXPECT_EQ(gfx_.CreateImage(4, -1), kit::kNoImage);
}

// Every pixel of every row, on screens of an odd width.
TEST_F(ImageTest, ClearDependsOnAlpha) {
    int with_alpha = gfx_.CreateScreen(5, 3, true);
    int opaque = gfx_.CreateScreen(5, 3, false);
    for (int screen : {with_alpha, opaque}) {
        ASSERT_TRUE(gfx_.SetDrawTarget(screen));
        gfx_.DrawBox(0, 0, 5, 3, kit::MakeColour(1, 2, 3), true);
        gfx_.ClearTarget();
    }
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(PixelAt(gfx_, with_alpha, x, y), 0x00000000u) << x << "," << y;
            EXPECT_EQ(PixelAt(gfx_, opaque, x, y), 0xFF000000u) << x << "," << y;
        }
    }
}

TEST_F(ImageTest, ScreenIsDrawnLikeAnImage) {
    int screen = gfx_.CreateScreen(4, 4, false);
    ASSERT_TRUE(gfx_.SetDrawTarget(screen));
    gfx_.DrawBox(0, 0, 4, 4, kit::MakeColour(0, 255, 0), true);
    ASSERT_TRUE(gfx_.SetDrawTarget(gfx_.BackBuffer()));
    ASSERT_TRUE(gfx_.DrawImagePart(10, 10, 2, 2, 8, 8, screen, false));  // part clipped to 2 x 2
    EXPECT_EQ(PixelAt(gfx_, gfx_.BackBuffer(), 10, 10), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(gfx_, gfx_.BackBuffer(), 11, 11), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(gfx_, gfx_.BackBuffer(), 12, 12), 0xFF000000u);
    EXPECT_EQ(PixelAt(gfx_, gfx_.BackBuffer(), 9, 9), 0xFF000000u);
}

TEST_F(ImageTest, FlipPresentsTheBackBuffer) {
    gfx_.DrawBox(3, 2, 5, 4, kit::MakeColour(10, 20, 30), true);
    int screen = gfx_.CreateScreen(32, 24, false);
    ASSERT_TRUE(gfx_.SetDrawTarget(screen));  // flip shows the back buffer whatever the target
    gfx_.Flip();
    EXPECT_EQ(backend_->PresentCount(), 1u);
    ASSERT_EQ(backend_->LastFrameWidth(), 32);
    ASSERT_EQ(backend_->LastFrameHeight(), 24);
    EXPECT_EQ(backend_->LastFramePixel(4, 3) | 0xFF000000u, 0xFF0A141Eu);
    EXPECT_EQ(backend_->LastFramePixel(5, 3) | 0xFF000000u, 0xFF000000u);
}

TEST_F(ImageTest, DrawsFarOffScreenDoNothing) {
    int image = gfx_.CreateImage(4, 4);
    EXPECT_TRUE(gfx_.DrawImage(2000000000, -2000000000, image, true));
    EXPECT_TRUE(gfx_.DrawImageStretched(-2000000000, 0, 2000000000, 10, image, true));
    EXPECT_TRUE(gfx_.DrawImageRotated(1e300, 5, 1.0, 0.5, image, true));
    EXPECT_TRUE(gfx_.DrawImageRotated(5, 5, 0.0, 0.5, image, true));
    EXPECT_TRUE(gfx_.DrawImageRotated(5, 5, 1e-30, 0.5, image, true));
    EXPECT_TRUE(gfx_.DrawImageStretched(5, 5, 5, 9, image, true));
}

}  // namespace

namespace {

// A part of a translucent image placed partly off the target: every pixel lands where it should
// (whole-pixel draws of images with alpha take the wide row blend).
// The pixels of every image start on a cache line, whatever made it: the row blends store
// groups of eight pixels on the target's 32-byte boundaries, and rows of a screen whose width is
// a multiple of 16 pixels start on one with no unaligned first group.
TEST(ImageStoreTest, PixelsStartOnACacheLine) {
    kit::UseHeadlessBackend();
    kit::Graphics gfx(640, 480);
    struct Made {
        const char* how;
        int handle;
    };
    const Made made[] = {
        {"screen", gfx.CreateScreen(640, 480, false)},
        {"small screen with alpha", gfx.CreateScreen(3, 2, true)},
        {"created image", gfx.CreateImage(100, 7)},
        {"added picture", gfx.AddBitmap({640, 480, kit::PixelVector(640 * 480, 1u), true})},
        {"small added picture", gfx.AddBitmap({5, 3, kit::PixelVector(15, 1u), true})},
    };
    for (const Made& m : made) {
        const kit::PixelRows rows = gfx.Pixels(m.handle);
        ASSERT_NE(rows.pixels, nullptr) << m.how;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(rows.pixels) % 64, 0u) << m.how;
    }
    // The added picture's pixels are its own.
    EXPECT_EQ(PixelAt(gfx, made[3].handle, 639, 479), 1u);
}

TEST(DrawPartTest, ClippedPartLandsPixelForPixel) {
    kit::UseHeadlessBackend();
    kit::Graphics gfx(12, 10);
    kit::Bitmap bitmap{16, 4, kit::PixelVector(64), true};
    for (int i = 0; i < 64; ++i) bitmap.pixels[i] = 0x80000000u | uint32_t(i) << 8 | uint32_t(i);
    int image = gfx.AddBitmap(bitmap);
    ASSERT_TRUE(gfx.DrawImagePart(-2, 7, 3, 1, 12, 3, image, true));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            int sx = x + 2 + 3, sy = y - 7 + 1;
            bool inside = x < 10 && y >= 7 && y < 10;  // 12 wide from -2; 3 rows from 7
            uint32_t want = inside ? 0xFF000000u | bitmap.pixels[sy * 16 + sx] : 0xFF000000u;
            EXPECT_EQ(PixelAt(gfx, gfx.BackBuffer(), x, y), want) << x << "," << y;
        }
}

}  // namespace
