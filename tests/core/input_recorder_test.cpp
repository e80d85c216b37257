// The input recorder's run-length list and its playback, and the recording section of a save.

#include "core/input/input_recorder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/game_state.h"
#include "core/random/game_random.h"
#include "core/stream/save_stream.h"

namespace {

using Flags = std::array<uint8_t, 8>;

// Each test starts from a reset game with the random seed 777, which becomes the value of the
// first entry. TearDown resets again so no state leaks into other tests.
class InputRecorderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Game().ResetAll();
        GameRandom(kGameRandomSet, 777);
    }
    void TearDown() override { Game().ResetAll(); }
};

// A new recorder's first entry is 250 with the seed. Unchanged frames are written as runs of at
// most 240, so 600 frames give two entries and leave 120 pending in RunCount.
TEST_F(InputRecorderTest, UnchangedInputRecordsRunsOf240AndKeepsThePendingRun) {
    InputRecorder recorder;
    for (int i = 0; i < 600; ++i) recorder.RecordInputFrame(Flags{});
    EXPECT_EQ(recorder.EntryCodes, (std::vector<uint8_t>{250, 240, 240}));
    EXPECT_EQ(recorder.EntryValues, (std::vector<int32_t>{777, 0, 0}));
    EXPECT_EQ(recorder.RunCount, 120);
    // A change writes the pending run of 120. LastMask puts flag i at bit i, so flags 1, 4 and 7
    // give 0b10010010.
    recorder.RecordInputFrame(Flags{0, 1, 0, 0, 1, 0, 0, 1});
    EXPECT_EQ(recorder.EntryCodes.back(), 120);
    EXPECT_EQ(recorder.LastMask, 0b10010010);
    EXPECT_EQ(recorder.RunCount, 1);
}

TEST_F(InputRecorderTest, PlaybackGivesEachRecordedFrameThenEndsOnce) {
    InputRecorder recorder;
    recorder.RecordInputFrame(Flags{1, 0, 0, 0, 0, 0, 0, 0});
    recorder.RecordInputFrame(Flags{1, 0, 0, 0, 0, 0, 0, 0});
    recorder.RecordInputFrame(Flags{0, 0, 0, 1, 0, 1, 0, 0});
    // The last run is still pending until flushed, and playback would not see it.
    recorder.FlushInputRun();
    std::vector<Flags> played;
    bool finished = false;
    for (int i = 0; i < 3; ++i) {
        Flags f;
        // Filling with 9 shows that playback writes every flag.
        f.fill(9);
        recorder.PlayInputFrame(f, finished);
        played.push_back(f);
    }
    EXPECT_EQ(played,
              (std::vector<Flags>{Flags{1, 0, 0, 0, 0, 0, 0, 0}, Flags{1, 0, 0, 0, 0, 0, 0, 0},
                                  Flags{0, 0, 0, 1, 0, 1, 0, 0}}));
    EXPECT_FALSE(finished);
    EXPECT_EQ(recorder.FramesPlayed, 3);
    Flags f;
    f.fill(9);
    // Past the end, playback zeroes the flags and sets finished, and FramesPlayed still counts the
    // frame.
    recorder.PlayInputFrame(f, finished);
    EXPECT_TRUE(finished);
    EXPECT_EQ(f, Flags{});
    EXPECT_EQ(recorder.FramesPlayed, 4);
}

TEST_F(InputRecorderTest, SeedEntriesArePassedByPlayback) {
    InputRecorder recorder;
    // Entries 250 and 251 give no frame: there are nine runs of one frame, and the tenth call
    // finishes.
    recorder.EntryCodes = {250, 251, 1, 1, 1, 1, 1, 1, 1, 1, 251, 1};
    recorder.EntryValues = {777, 5, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0};
    Flags f;
    bool finished = false;
    // A seed check that fails is reported (outside a running game nothing shows) and playback
    // goes on.
    for (int i = 0; i < 9; ++i) recorder.PlayInputFrame(f, finished);
    EXPECT_FALSE(finished);
    EXPECT_EQ(recorder.FramesPlayed, 9);
    recorder.PlayInputFrame(f, finished);
    EXPECT_TRUE(finished);
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values) bytes.push_back(uint8_t(v));
    return bytes;
}

// A section opens with a flag byte (0 for no recording), then a four-byte little-endian entry
// count. A 250 entry carries four value bytes and a run code one byte. A refused count leaves the
// recorder's entries as they were. Entries cut short keep those read before the overrun.
TEST_F(InputRecorderTest, RecordingSections) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool read;
        bool overrun;
        std::vector<uint8_t> codes;  // after reading
    };
    const std::vector<Case> cases = {
        {"no recording leaves the recorder", Bytes({0}), true, false, {250}},
        {"an empty recording", Bytes({1, 0, 0, 0, 0}), true, false, {}},
        {"a seed and a run",
         Bytes({1, 2, 0, 0, 0, 250, 1, 2, 3, 4, 30, 8}),
         true,
         false,
         {250, 30}},
        {"a count larger than the data",
         Bytes({1, 0xFF, 0xFF, 0xFF, 0x7F, 30, 8}),
         false,
         true,
         {250}},
        {"a negative count", Bytes({1, 0xFF, 0xFF, 0xFF, 0xFF}), false, true, {250}},
        {"entries cut short", Bytes({1, 2, 0, 0, 0, 30, 8, 250, 1}), false, true, {30, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputRecorder recorder;
        SaveStream s;
        s.BeginRead(c.bytes, 142, true);
        EXPECT_EQ(recorder.ReadInputRecording(s), c.read);
        EXPECT_EQ(s.overrun, c.overrun);
        EXPECT_EQ(recorder.EntryCodes, c.codes);
    }
    // The static writer runs a measure pass and then a store pass. For the reset game it writes
    // only the 0 flag.
    SaveStream written;
    written.BeginMeasure();
    InputRecorder::WriteInputRecording(written);
    written.BeginStore();
    InputRecorder::WriteInputRecording(written);
    EXPECT_EQ(written.buffer, Bytes({0}));
}

}  // namespace
