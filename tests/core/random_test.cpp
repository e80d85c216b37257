/*
 * Checks two random generators: MsCrtRandom, whose Next must repeat a fixed C-library sequence
 * from a seed, and the shared GameRandom state, which one function sets, advances or reads
 * depending on its mode argument. The GameRandom tests share a fixture that copies the shared
 * state before each test and writes it back afterwards, so a test that reseeds or clears the
 * generator leaves nothing behind for the next one.
 */
#include <gtest/gtest.h>

#include "core/random/game_random.h"
#include "core/random/ms_crt_random.h"

namespace {

TEST(MsCrtRandom, MatchesTheCLibrarySequence) {
    MsCrtRandom random(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) {
        EXPECT_EQ(random.Next(), value);
    }
}

TEST(MsCrtRandom, ReseedingRestartsTheSequence) {
    MsCrtRandom random(12345);
    int first = random.Next();
    random.Next();
    random.Seed(12345);
    EXPECT_EQ(random.Next(), first);
    MsCrtRandom zero(0);
    EXPECT_EQ(zero.Next(), 38);  // (0 * 214013 + 2531011) >> 16
}

class GameRandomTest : public ::testing::Test {
  protected:
    // GameRandomState() is assigned to directly. Saving a copy here and assigning it back in
    // TearDown is the only thing that keeps the global generator unchanged across tests.
    void SetUp() override { saved_ = GameRandomState(); }
    void TearDown() override { GameRandomState() = saved_; }
    GameRandomGenerator saved_;
};

TEST_F(GameRandomTest, AdvancesAsParkMiller) {
    // Set returns the stored value. From 1 the next step is 1 * 16807, and the step after that is
    // 16807 * 16807 = 282475249, still below 2^31 - 1.
    EXPECT_EQ(GameRandom(kGameRandomSet, 1), 1);
    EXPECT_EQ(GameRandom(kGameRandomNext), 16807);
    EXPECT_EQ(GameRandom(kGameRandomNext), 282475249);
    GameRandom(kGameRandomSet, 2000000000);
    EXPECT_EQ(GameRandom(kGameRandomNext), 1585957156);
}

TEST_F(GameRandomTest, ValuesAboveTwoBillionAreSkipped) {
    struct Case {
        int32_t seed;
        int32_t next;
    };
    const Case cases[] = {
        {1, 16807},
        // 119001 steps to 2,000,049,807 first, which is skipped.
        {119001, 275579758},
        // 127773 steps to 2,147,480,811, 2,099,818,995 and 2,059,077,814 first, all skipped.
        {127773, 221848493},
    };
    for (const Case& c : cases) {
        GameRandom(kGameRandomSet, c.seed);
        EXPECT_EQ(GameRandom(kGameRandomNext), c.next) << c.seed;
    }
    // After the fixed cases, a thousand more steps must each land within 1 to 2,000,000,000.
    for (int i = 0; i < 1000; ++i) {
        int32_t next = GameRandom(kGameRandomNext);
        EXPECT_GE(next, 1);
        EXPECT_LE(next, 2000000000);
    }
}

TEST_F(GameRandomTest, GetDoesNotAdvance) {
    GameRandom(kGameRandomSet, 777);
    EXPECT_EQ(GameRandom(kGameRandomGet), 777);
    EXPECT_EQ(GameRandom(kGameRandomGet), 777);
    EXPECT_EQ(GameRandom(5), 777);  // any other mode reads too
}

TEST_F(GameRandomTest, ZeroIsReplacedByTheTickCount) {
    // Seeding with 0 stores some other value and returns it, and Get must read back that same
    // value.
    int32_t value = GameRandom(kGameRandomSet, 0);
    EXPECT_NE(value, 0);
    EXPECT_EQ(GameRandom(kGameRandomGet), value);
    // 2^31 - 1 is a multiple of the modulus: the next step would be 0.
    GameRandom(kGameRandomSet, 2147483647);
    EXPECT_NE(GameRandom(kGameRandomNext), 0);
}

TEST_F(GameRandomTest, FirstUseSeedsOnce) {
    // Resetting to a default generator makes this Get the first use, so it must seed and set
    // Seeded. Later calls must reuse that seed, and Next must equal AdvanceGameRandom applied to
    // it.
    GameRandomState() = GameRandomGenerator{};
    int32_t first = GameRandom(kGameRandomGet);
    EXPECT_NE(first, 0);
    EXPECT_TRUE(GameRandomState().Seeded);
    EXPECT_EQ(GameRandom(kGameRandomGet), first);
    EXPECT_EQ(GameRandom(kGameRandomNext), static_cast<int32_t>(AdvanceGameRandom(first)));
}

}  // namespace
