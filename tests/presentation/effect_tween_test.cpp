// The value a picture effect shows part-way through its change, how a change begins from it and
// counts down, and the fields a save lists.

#include "presentation/pictures/effect_tween.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(EffectTween, ShownValueMovesFromTheStartToTheTarget) {
    struct Case {
        int32_t target, start, left, total, shown;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {10, 0, 0, 4, 10},       // at rest on the target
        {10, 0, 4, 4, 0},        // just begun
        {10, 0, 2, 4, 5},        // half-way
        {0, 10, 3, 4, 7},        // 10 * 3 / 4 truncated
        {0, -10, 3, 4, -7},      // truncated toward zero, not down
        {10, 0, -3, -3, 10},     // a negative length is at rest: nothing is extrapolated
        {10, 0, 1, 0, 0},        // no length: one frame
        {kMax, -kMax, 1, 2, 0},  // the span exceeds 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(TweenValue(c.target, c.start, c.left, c.total), c.shown)
            << c.target << " " << c.start << " " << c.left << " " << c.total;
}

TEST(EffectTween, AChangeBeginsFromTheValuesShownAndSettlesOnItsLastFrame) {
    EffectTween<2> t;
    t.Begin({40, -20}, 4);
    EXPECT_EQ(t.Start, (std::array<int32_t, 2>{0, 0}));
    EXPECT_FALSE(t.Step());
    EXPECT_FALSE(t.Step());
    EXPECT_EQ(t.Shown(0), 20);
    t.Begin({0, 0}, 2);
    EXPECT_EQ(t.Start, (std::array<int32_t, 2>{20, -10}));
    EXPECT_EQ(t.Frames, 2);
    EXPECT_FALSE(t.Step());
    EXPECT_TRUE(t.Step()) << "the frame the change ends";
    EXPECT_FALSE(t.Step()) << "at rest the countdown stays";
    EXPECT_EQ(t.Left, 0);
    EXPECT_EQ(t.Start, (std::array<int32_t, 2>{20, -10})) << "only Settle moves the starts";
    t.Settle();
    EXPECT_EQ(t.Start, t.Value);
    t.Rest({100, 100});
    EXPECT_EQ(t.Value, (std::array<int32_t, 2>{100, 100}));
    EXPECT_EQ(t.Start, t.Value);
    EXPECT_EQ(t.Frames + t.Left, 0);
}

TEST(EffectTween, FieldsAreNamedForTheSave) {
    EffectTween<3> t{{1, 2, 3}, {4, 5, 6}, 7, 8};
    using enum TweenField;
    const std::pair<TweenField, int32_t> cases[] = {{kValue0, 1}, {kStart0, 4}, {kValue1, 2},
                                                    {kStart1, 5}, {kValue2, 3}, {kStart2, 6},
                                                    {kFrames, 7}, {kLeft, 8}};
    for (const auto& [field, expected] : cases) EXPECT_EQ(t.Field(field), expected);
    t.Field(kStart1) = 50;
    EXPECT_EQ(t.Start[1], 50);
    static_assert(IsTweenOrder<1>(std::array{kValue0, kStart0, kFrames, kLeft}));
    static_assert(!IsTweenOrder<1>(std::array{kValue0, kValue1}), "no second value");
    static_assert(!IsTweenOrder<2>(std::array{kLeft, kLeft}), "a field twice");
}

TEST(EffectTween, PackedColoursMoveChannelByChannel) {
    // Red 100 -> 200, green 0 -> 100, blue 200 -> 0, half-way.
    const EffectTween<1> t{{200 << 16 | 100 << 8 | 0}, {100 << 16 | 0 << 8 | 200}, 4, 2};
    EXPECT_EQ(ShownChannel(t, 16), 150);
    EXPECT_EQ(ShownChannel(t, 8), 50);
    EXPECT_EQ(ShownChannel(t, 0), 100);
}

}  // namespace
