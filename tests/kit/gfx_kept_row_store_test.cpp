// The store of kept rows at its byte limit: nothing a frame has used is given up during the
// frame, and a frame whose draws need more than the limit keeps what fits, draws the rest without
// keeping it and keeps the same entries from one frame to the next; room comes back at the end
// of a frame (for turned draws, from plain draws' entries, the least recently used first) and
// when the limit is lowered (the least recently used first); the bytes held never exceed the
// limit, also when preparing kept pixels makes them grow; and every draw over the limit shows the
// pixels a draw that keeps nothing shows.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_table.h"
#include "kit/gfx/kept_rows.h"
#include "kit/gfx/pixel.h"
#include "support/graphics_pixels.h"

namespace {

// The pixels each entry of the store tests keeps: 40,000 bytes, far more than its bookkeeping.
constexpr int kPixels = 10000;
constexpr size_t kEntryBytes = sizeof(kit::KeptRows) + 4 * kPixels + sizeof(kit::KeptRow);

// Room for `entries` entries and a score of notes, and not for one entry more.
constexpr size_t RoomFor(int entries) {
    return size_t(entries) * kEntryBytes + 20 * sizeof(kit::KeptRows);
}

class KeptRowStoreTest : public ::testing::Test {
  protected:
    // Draw `n` of its kind: a turned draw's sampled rows (its own box) or a plain alpha draw's
    // prepared source (its own rectangle).
    kit::KeptRowsKey Turned(int n) const {
        kit::KeptRowsKey key;
        key.store = pixels_;
        key.x1 = n;
        key.x2 = n + 100;
        key.y2 = 100;
        return key;
    }
    kit::KeptRowsKey Plain(int n) const {
        kit::KeptRowsKey key;
        key.store = pixels_;
        key.src_x = n;
        key.src_w = key.src_h = 100;
        key.opacity = 128;
        return key;
    }

    // Looks a draw up as the renderer does, keeping its pixels from its second sight where there
    // is room; whether its kept pixels were found. The bytes held stay within the limit.
    bool Draw(const kit::KeptRowsKey& key) {
        const kit::KeptRowStore::Found found = store_.Find(key, pixels_);
        if (!found.rows && found.seen) {
            store_.Planned().rows.push_back({0, 0, kPixels, 0, 0, 0});
            store_.Keep(key);
        }
        EXPECT_LE(store_.Bytes(), limit_);
        return found.rows != nullptr;
    }

    // One frame of the draws in turn: which were found kept.
    std::vector<bool> Frame(std::initializer_list<kit::KeptRowsKey> draws) {
        std::vector<bool> found;
        for (const kit::KeptRowsKey& key : draws) found.push_back(Draw(key));
        store_.EndFrame();
        return found;
    }

    void SetLimit(size_t bytes) {
        limit_ = bytes;
        store_.SetLimit(bytes);
        EXPECT_LE(store_.Bytes(), limit_);
    }

    std::shared_ptr<kit::PixelStore> pixels_ = std::make_shared<kit::PixelStore>(1, 1);
    size_t limit_ = RoomFor(2);
    kit::KeptRowStore store_{RoomFor(2)};
};

using Found = std::vector<bool>;

TEST_F(KeptRowStoreTest, WhatTheFrameUsedIsNeverGivenUpForMoreThanTheLimit) {
    const kit::KeptRowsKey a = Turned(0), b = Turned(1), c = Turned(2);
    EXPECT_EQ(Frame({a, b, c}), (Found{false, false, false})) << "seen once";
    // Kept the second time; the third finds no room, and the two kept stay for the frame.
    EXPECT_FALSE(Draw(a));
    EXPECT_FALSE(Draw(b));
    EXPECT_FALSE(Draw(c));
    EXPECT_TRUE(Draw(a));
    EXPECT_TRUE(Draw(b));
    EXPECT_FALSE(Draw(c));
    EXPECT_GE(store_.Bytes(), 2 * kEntryBytes);
}

// The same entries serve every frame that needs more than the limit: no frame gives up what it
// or the frame before drew for a draw that finds no room, so nothing is prepared afresh frame
// after frame.
TEST_F(KeptRowStoreTest, FramesThatNeedMoreThanTheLimitKeepTheSameEntries) {
    for (const bool turned : {true, false}) {
        SCOPED_TRACE(turned ? "turned draws" : "plain draws");
        store_.Clear();
        const auto draw = [&](int n) { return turned ? Turned(n) : Plain(n); };
        const kit::KeptRowsKey a = draw(0), b = draw(1), c = draw(2);
        Frame({a, b, c});
        Frame({a, b, c});
        for (int frame = 0; frame < 6; ++frame)
            EXPECT_EQ(Frame({a, b, c}), (Found{true, true, false})) << "frame " << frame;

        // A draw new to the frames comes first: what the frame before kept stays kept.
        store_.Clear();
        Frame({b, c});
        Frame({b, c});
        for (int frame = 0; frame < 6; ++frame)
            EXPECT_EQ(Frame({a, b, c}), (Found{false, true, true})) << "frame " << frame;
    }
}

TEST_F(KeptRowStoreTest, RoomComesBackLeastRecentlyUsedFirst) {
    const kit::KeptRowsKey a = Turned(0), b = Turned(1), c = Turned(2);
    SetLimit(RoomFor(3));
    Frame({a, b, c});
    EXPECT_EQ(Frame({a, b, c, a}), (Found{false, false, false, true}));
    // Used last in the order b, c, a: a lower limit lets b go first, then a once c is used.
    SetLimit(RoomFor(2));
    EXPECT_TRUE(Draw(a));
    EXPECT_TRUE(Draw(c));
    EXPECT_FALSE(Draw(b));
    store_.EndFrame();
    SetLimit(RoomFor(1));
    EXPECT_TRUE(Draw(c));
    EXPECT_FALSE(Draw(a));
    // The end of a frame lets go of what it did not draw, and the freed room takes a new draw.
    SetLimit(RoomFor(2));
    store_.EndFrame();
    EXPECT_EQ(Frame({b}), Found{false});
    EXPECT_LT(store_.Bytes(), kEntryBytes) << "c and the notes went";
    EXPECT_EQ(Frame({b}), Found{false});
    EXPECT_EQ(Frame({b}), Found{true});
}

// Sampling a turned draw again costs far more than blending a plain one from its own pixels:
// where turned draws find no room, the plain draws' entries give up theirs at the frame's end,
// the least recently used first, and from then on every frame keeps the same entries.
TEST_F(KeptRowStoreTest, TurnedDrawsTakeTheRoomOfPlainDrawsLeastRecentlyUsedFirst) {
    const kit::KeptRowsKey p = Plain(0), q = Plain(1), t = Turned(0);
    Frame({p, q, t});
    EXPECT_EQ(Frame({p, q, t}), (Found{false, false, false})) << "p and q kept, not t";
    EXPECT_EQ(Frame({p, q, t}), (Found{false, true, false})) << "p made room for t";
    for (int frame = 0; frame < 6; ++frame)
        EXPECT_EQ(Frame({p, q, t}), (Found{false, true, true})) << "frame " << frame;
    // Once the turned draw has gone, plain draws take the room again.
    Frame({p, q});
    EXPECT_EQ(Frame({p, q}), (Found{false, true}));
    EXPECT_EQ(Frame({p, q}), (Found{true, true}));
}

// Draws over a renderer whose kept rows cannot all fit in its limit.
class KeptRowLimitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::UseHeadlessBackend();
        source_ = gfx_.CreateScreen(40, 14, true);
        const kit::WritablePixelRows rows = gfx_.EditPixels(source_);
        // Distinct colours; opaque, translucent, faint (gone at a low opacity) and clear pixels.
        const uint32_t alphas[] = {255, 120, 3, 0};
        for (int y = 0; y < rows.height; ++y)
            for (int x = 0; x < rows.width; ++x)
                rows.pixels[size_t(y) * (rows.stride_bytes / 4) + x] =
                    kit::PremultipliedPixel(uint32_t(x * 13 % 256), uint32_t(y * 29 % 256),
                                            uint32_t(x * y % 256), alphas[(x + 2 * y) % 4]);
        target_ = gfx_.CreateScreen(64, 64, true);
    }

    std::vector<uint32_t> TargetPixels() const { return PixelsOf(gfx_, target_); }

    // Two frames without draws forget every kept row.
    void ForgetAll() {
        gfx_.EndFrame();
        gfx_.EndFrame();
    }

    kit::Graphics gfx_{64, 64};
    int source_ = kit::kNoImage, target_ = kit::kNoImage;
};

// Every kind of kept draw, at several placements, opacities and blends: turned draws, plain alpha
// draws and plain draws through the span compositor.
void DrawMany(kit::Graphics& gfx, int source, int target) {
    EXPECT_TRUE(gfx.SetDrawTarget(target));
    gfx.ClearTarget();
    gfx.SetSampling(kit::Sampling::kBilinear);
    for (int i = 0; i < 6; ++i) {
        gfx.SetBlendMode(i % 2 ? kit::BlendMode::kAdd : kit::BlendMode::kAlpha, 120 + 20 * i);
        EXPECT_TRUE(gfx.DrawImageRotated(10 + 8 * i, 20 + 5 * i, 1.1, 0.3 * i, source, true));
        gfx.SetBlendMode(kit::BlendMode::kAlpha, 90 + 30 * i);
        EXPECT_TRUE(gfx.DrawImage(i * 4, 40 - i * 3, source, true));
        gfx.SetBlendMode(kit::BlendMode::kSubtract, 100 + 25 * i);
        EXPECT_TRUE(gfx.DrawImage(20 - i * 3, i * 9, source, true));
    }
}

TEST_F(KeptRowLimitTest, DrawsOverTheLimitShowWhatDrawsThatKeepNothingShow) {
    gfx_.SetKeptRowLimit(0);
    DrawMany(gfx_, source_, target_);
    const std::vector<uint32_t> fresh = TargetPixels();
    ForgetAll();
    // Room for a few of the draws' entries, and the frames go on for long enough for the
    // plain draws to give up their room to the turned ones.
    constexpr size_t kLimit = 12 * 1024;
    gfx_.SetKeptRowLimit(kLimit);
    size_t most = 0;
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE(frame);
        DrawMany(gfx_, source_, target_);
        EXPECT_EQ(TargetPixels(), fresh);
        EXPECT_LE(gfx_.KeptRowBytes(), kLimit);
        most = std::max(most, gfx_.KeptRowBytes());
        gfx_.EndFrame();
    }
    EXPECT_GT(most, kLimit / 2) << "the limit was never approached";
}

// Preparing kept pixels for a blend finds where their clear pixels lie, which takes room of its
// own: the limit holds also then, and the draw shows the same pixels.
TEST_F(KeptRowLimitTest, PreparedPixelsNeverTakeTheBytesHeldOverTheLimit) {
    struct Case {
        std::string name;
        std::function<void(kit::Graphics&, int)> draw;
    };
    const Case cases[] = {
        {"plain draw through the span compositor",
         [](kit::Graphics& gfx, int source) {
             gfx.SetBlendMode(kit::BlendMode::kAdd, 40);
             EXPECT_TRUE(gfx.DrawImage(5, 7, source, true));
         }},
        // Sampled the second time, prepared in place the third.
        {"turned draw",
         [](kit::Graphics& gfx, int source) {
             gfx.SetBlendMode(kit::BlendMode::kAdd, 40);
             gfx.SetSampling(kit::Sampling::kBilinear);
             EXPECT_TRUE(gfx.DrawImageRotated(30, 30, 1.2, 0.5, source, true));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto draw = [&] {
            EXPECT_TRUE(gfx_.SetDrawTarget(target_));
            gfx_.ClearTarget();
            c.draw(gfx_, source_);
            return TargetPixels();
        };
        ForgetAll();
        gfx_.SetKeptRowLimit(size_t{1} << 20);
        const std::vector<uint32_t> shown = draw();
        draw();
        draw();
        const size_t prepared = gfx_.KeptRowBytes();
        ASSERT_GT(prepared, size_t{40 * 14 * 4});
        // Limits from below the entry before its preparation up to the prepared entry.
        for (size_t limit = prepared - 1024; limit < prepared; limit += 8) {
            SCOPED_TRACE(limit);
            ForgetAll();
            gfx_.SetKeptRowLimit(limit);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(draw(), shown);
                ASSERT_LE(gfx_.KeptRowBytes(), limit);
            }
        }
    }
}

}  // namespace
