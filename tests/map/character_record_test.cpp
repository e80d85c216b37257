// The character save record: the bytes of a fixed character, round trips, records of older
// save formats with their defaults, and short buffers.

#include "map/character/character_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/stream/save_stream.h"
#include "current_map_fixture.h"

namespace map_test {
namespace {

// Little-endian byte builder, independent of the stream's writer.
struct Bytes {
    // Little-endian byte builder, kept separate from the stream's writer. Signed values are cast
    // to unsigned first, so negatives come out as two's complement, low byte first. text16 writes
    // a length that counts the trailing NUL: "hero.png" becomes 9, eight characters and a 0.
    std::vector<uint8_t> v;
    Bytes& u8(uint8_t x) {
        v.push_back(x);
        return *this;
    }
    Bytes& i16(int16_t x) {
        const uint16_t u = static_cast<uint16_t>(x);
        v.push_back(uint8_t(u));
        v.push_back(uint8_t(u >> 8));
        return *this;
    }
    Bytes& i32(int32_t x) {
        const uint32_t u = static_cast<uint32_t>(x);
        for (int i = 0; i < 4; ++i) v.push_back(uint8_t(u >> (8 * i)));
        return *this;
    }
    Bytes& text16(const std::string& s) {
        i16(static_cast<int16_t>(s.size() + 1));
        v.insert(v.end(), s.begin(), s.end());
        v.push_back(0);
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& b) {
        v.insert(v.end(), b.begin(), b.end());
        return *this;
    }
};

// The writer runs twice on the same route, once after BeginMeasure and once after BeginStore. The
// buffer returned holds what the second pass wrote. Write below follows the same two-pass order.
std::vector<uint8_t> RouteBytes(const MoveRoute& route) {
    SaveStream s;
    s.BeginMeasure();
    WriteMoveRoute(s, route);
    s.BeginStore();
    WriteMoveRoute(s, route);
    return s.buffer;
}

std::vector<uint8_t> Write(const Game_Character& c) {
    SaveStream s;
    s.BeginMeasure();
    WriteCharacterSave(s, c);
    s.BeginStore();
    WriteCharacterSave(s, c);
    return s.buffer;
}

// The head of every record (fields 1 to 26) for the character FixedCharacter builds.
Bytes RecordHead(const Game_Character& c) {
    // Id 5, x 7, y 9 and height 3 come first, each as 32 bits. The 0 and -1 entries are fields
    // FixedCharacter leaves alone, so they must match a fresh character. Kept integers are a
    // 32-bit count (2) followed by each value.
    Bytes b;
    b.i32(5).i32(7).i32(9).i32(3).u8(0).i32(-1).text16("hero.png");
    b.i16(200).i16(1).i16(6).i16(2).u8(0).u8(1);
    b.raw(RouteBytes(c.Route)).raw(RouteBytes(c.SavedRoute));
    b.i16(2).i16(4).i16(5).i16(3).i16(1).i16(0).u8(1).u8(0).u8(1);
    b.i32(2).i32(11).i32(-12);
    return b;
}

using CharacterRecord = MapFixture;

// Fields that later versions added get values different from a fresh character's: walking 0,
// stepping 1, step 2, base pattern 0. The version test can then tell a field that was read from
// one left at its default.
Game_Character FixedCharacter() {
    Game_Character c;
    c.Id = 5;
    c.X = 7;
    c.Y = 9;
    c.Height = 3;
    c.SetCharacterGraphic("hero.png");
    c.Opacity = 200;
    c.BlendMode = 1;
    c.Direction = 6;
    c.Pattern = 2;
    c.PassThrough = 1;
    c.Route.Commands.push_back(RouteCommand{3, {1, 2}, ""});
    c.MoveType = 2;
    c.Speed = 4;
    c.Frequency = 5;
    c.AnimationSpeed = 3;
    c.RouteIndex = 1;
    c.DirectionFix = 1;
    c.TurnedToPlayer = 1;
    c.KeptInts = {11, -12};
    c.WalkingAnimation = 0;
    c.SteppingAnimation = 1;
    c.LoopColour = 0x123456;
    c.LoopPeriod = 8;
    c.LoopPhase = 3;
    c.LoopKind = 1;
    c.Step = 2;
    c.FadeTarget = -100;
    c.FadeTotal = 30;
    c.FadeRemaining = 10;
    c.SetExtraGraphic("hat.png", 1);
    c.SetExtraGraphic("cape.png", 2);
    c.ForcedCell = 4;
    c.MaskEnabled = 1;
    c.PixelOffsetX = 3;
    c.PixelOffsetY = 5;
    c.WalkInPlace = 1;
    c.BasePattern = 0;
    c.PageDirection = 4;
    return c;
}

TEST_F(CharacterRecord, WritesEveryFieldInOrder) {
    BuildMap(6, 5);
    const Game_Character c = FixedCharacter();
    Bytes expected = RecordHead(c);
    // Walking and stepping flags (version 112 on), then loop colour, period, phase and kind (115
    // on), then step (120 on).
    expected.u8(0).u8(1);
    expected.i32(0x123456).i32(8).i32(3).i32(1);
    expected.i32(2);
    expected.i32(-100).i32(30).i32(10);
    // The overlay group (138 on): a 16-bit name count, the two names, then the forced cell, a mask
    // byte and the two pixel offsets.
    expected.i16(2).text16("hat.png").text16("cape.png");
    expected.i32(4).u8(1).i32(3).i32(5);
    expected.i32(1);
    // Base pattern and page direction as two 16-bit values (140 on), after walk-in-place (139 on).
    expected.i16(0).i16(4);
    EXPECT_EQ(Write(c), expected.v);

    Game_Character empty;
    const std::vector<uint8_t> bytes = Write(empty);
    // An empty graphic name is a length of 1 and a single NUL.
    ASSERT_GE(bytes.size(), 26u);
    // The name's length sits after four 32-bit fields, one byte and one more 32-bit field: 16 + 1
    // + 4 = offset 21.
    EXPECT_EQ(bytes[21], 1);
    EXPECT_EQ(bytes[22], 0);
    EXPECT_EQ(bytes[23], 0);
}

TEST_F(CharacterRecord, RoundTripStandsStillWithItsPixelOffset) {
    BuildMap(6, 5);
    const Game_Character c = FixedCharacter();
    SaveStream s;
    s.BeginRead(Write(c), 140, true);
    Game_Character r;
    ASSERT_TRUE(ReadCharacterSave(s, r));
    EXPECT_FALSE(s.overrun);
    EXPECT_EQ(s.position, s.end);
    EXPECT_EQ(Write(r), Write(c));
    // The loaded position includes the pixel offset: 7 * 32 + 3 * 4 = 236 quarter pixels.
    EXPECT_EQ(r.RealX, 7 * kChip * 2 + 3 * 4);
    EXPECT_EQ(r.RealY, 9 * kChip * 2 + 5 * 4);
    EXPECT_FALSE(r.UpdateMovingFlag()) << "a loaded character is not moving";
    EXPECT_EQ(r.GraphicKind, 0);
    EXPECT_EQ(r.ExtraGraphics, (std::vector<std::string>{"hat.png", "cape.png"}));
}

// A damaged save that puts a character at the ends of 32 bits: it is brought within the
// position limit, where its real position can be reckoned, and it stands still there.
TEST_F(CharacterRecord, APositionFarOffTheMapIsBroughtWithinTheLimit) {
    BuildMap(6, 5);
    Game_Character c = FixedCharacter();
    c.X = INT32_MAX;
    c.Y = INT32_MIN;
    c.PixelOffsetX = INT32_MAX;
    c.PixelOffsetY = INT32_MIN;
    SaveStream s;
    s.BeginRead(Write(c), 140, true);
    Game_Character r;
    ASSERT_TRUE(ReadCharacterSave(s, r));
    EXPECT_EQ(r.X, kPositionLimit);
    EXPECT_EQ(r.Y, -kPositionLimit);
    EXPECT_EQ(r.PixelOffsetX, kPositionLimit);
    EXPECT_EQ(r.PixelOffsetY, -kPositionLimit);
    EXPECT_EQ(r.TargetRealX(), kPositionLimit * kChip * 2 + kPositionLimit * 4);
    EXPECT_EQ(r.TargetRealY(), -kPositionLimit * kChip * 2 - kPositionLimit * 4);
    EXPECT_FALSE(r.UpdateMovingFlag());
}

TEST_F(CharacterRecord, OlderFormatsKeepTheFieldsTheyLack) {
    BuildMap(6, 5);
    const Game_Character c = FixedCharacter();
    struct Case {
        int version;
        size_t extra;  // bytes after the head that the version holds
        bool has_walking, has_loop, has_step, has_fade, has_overlays, has_walk_in_place,
            has_base_pattern;
    };
    // Overlay bytes: the count (2), "hat.png" with its length and NUL (2 + 8), "cape.png" (2 + 9),
    // the forced cell (4), the mask (1) and two offsets (4 + 4), 36 in all. Versions 133 and 137
    // read the same fields.
    const size_t overlay_bytes = 2 + (2 + 8) + (2 + 9) + 4 + 1 + 4 + 4;
    const Case cases[] = {
        {111, 0, false, false, false, false, false, false, false},
        {112, 2, true, false, false, false, false, false, false},
        {115, 18, true, true, false, false, false, false, false},
        {120, 22, true, true, true, false, false, false, false},
        {133, 34, true, true, true, true, false, false, false},
        {137, 34, true, true, true, true, false, false, false},
        {138, 34 + overlay_bytes, true, true, true, true, true, false, false},
        {139, 38 + overlay_bytes, true, true, true, true, true, true, false},
        {140, 42 + overlay_bytes, true, true, true, true, true, true, true},
    };
    const std::vector<uint8_t> head = RecordHead(c).v;
    const std::vector<uint8_t> full = Write(c);
    for (const Case& k : cases) {
        // The record of version k: the head and the fields the version holds.
        std::vector<uint8_t> record(full.begin(), full.begin() + head.size());
        std::vector<uint8_t> tail;
        size_t at = head.size();
        // Walks `at` through the full record's tail in written order. Groups a version lacks are
        // still stepped over, so the next group is copied from the right place.
        auto take = [&](size_t n, bool present) {
            if (present) tail.insert(tail.end(), full.begin() + at, full.begin() + at + n);
            at += n;
        };
        take(2, k.has_walking);
        take(16, k.has_loop);
        take(4, k.has_step);
        take(12, k.has_fade);
        take(overlay_bytes, k.has_overlays);
        take(4, k.has_walk_in_place);
        take(4, k.has_base_pattern);
        // Checks that the groups copied add up to the byte count the case table gives for that
        // version.
        ASSERT_EQ(tail.size(), k.extra) << k.version;
        record.insert(record.end(), tail.begin(), tail.end());

        SaveStream s;
        s.BeginRead(record, static_cast<int16_t>(k.version), true);
        Game_Character r;  // fresh: walking 1, stepping 0, step 1, base pattern 1
        ASSERT_TRUE(ReadCharacterSave(s, r)) << k.version;
        EXPECT_EQ(s.position, s.end) << k.version;
        EXPECT_EQ(r.WalkingAnimation, k.has_walking ? 0 : 1) << k.version;
        EXPECT_EQ(r.LoopPeriod, k.has_loop ? 8 : 0) << k.version;
        EXPECT_EQ(r.Step, k.has_step ? 2 : 1) << k.version;
        EXPECT_EQ(r.FadeTotal, k.has_fade ? 30 : 0) << k.version;
        EXPECT_EQ(r.ExtraGraphics.size(), k.has_overlays ? 2u : 0u) << k.version;
        EXPECT_EQ(r.PixelOffsetX, k.has_overlays ? 3 : 0) << k.version;
        // Without the overlay group the pixel offset stays 0, so RealX is 224 instead of 236.
        EXPECT_EQ(r.RealX, 7 * kChip * 2 + (k.has_overlays ? 12 : 0)) << k.version;
        EXPECT_EQ(r.WalkInPlace, k.has_walk_in_place ? 1 : 0) << k.version;
        EXPECT_EQ(r.BasePattern, k.has_base_pattern ? 0 : 1) << k.version;
        EXPECT_EQ(r.PageDirection, k.has_base_pattern ? 4 : 2) << k.version;
    }
}

TEST_F(CharacterRecord, ShortBuffersSetTheOverrunFlag) {
    BuildMap(6, 5);
    const std::vector<uint8_t> full = Write(FixedCharacter());
    for (size_t cut :
         {size_t(0), size_t(3), size_t(17), size_t(30), full.size() / 2, full.size() - 1}) {
        SaveStream s;
        s.BeginRead(std::vector<uint8_t>(full.begin(), full.begin() + cut), 140, true);
        Game_Character r;
        EXPECT_FALSE(ReadCharacterSave(s, r)) << cut;
        EXPECT_TRUE(s.overrun) << cut;
        // A failed read never leaves the position past the bytes it was given.
        EXPECT_LE(s.position, cut);
    }
}

TEST_F(CharacterRecord, CountsBeyondTheBytesLeftAllocateNothing) {
    BuildMap(6, 5);
    // A valid record head followed by a kept-integer count far beyond the bytes left.
    Bytes b;
    b.i32(1).i32(0).i32(0).i32(0).u8(0).i32(-1).text16("");
    b.i16(255).i16(0).i16(2).i16(1).u8(0).u8(0);
    b.raw(RouteBytes(MoveRoute())).raw(RouteBytes(MoveRoute()));
    b.i16(0).i16(3).i16(6).i16(2).i16(0).i16(0).u8(0).u8(0).u8(0);
    // The kept-integer count, 0x7FFFFFFF, is far more than the bytes left. The read must fail with
    // overrun set and leave KeptInts empty, so the count is checked against the remaining bytes
    // before the list is sized.
    b.i32(0x7FFFFFFF);
    SaveStream s;
    s.BeginRead(b.v, 140, true);
    Game_Character r;
    EXPECT_FALSE(ReadCharacterSave(s, r));
    EXPECT_TRUE(s.overrun);
    EXPECT_TRUE(r.KeptInts.empty());
}

}  // namespace
}  // namespace map_test
