// The runtime's save writer against gamebuild's own: the same state gives the same bytes, keyed
// and scrambled, and gamebuild's files read back into the state they describe.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "core/game_state.h"
#include "core/random/game_random.h"
#include "core/stream/save_stream.h"
#include "database_writer.h"
#include "save/format/save_file.h"
#include "save/snapshot/save_snapshot.h"
#include "save_writer.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

json Description() {
    return {{"title", "Game"},
            {"key_seed", 7},
            {"random_state", 4321},
            {"map", {{"id", 0}, {"scroll_x", 64}, {"width", 4}, {"height", 3}, {"tile", 5}}},
            {"system", {{"text_size", 26}, {"play_time", 90}}},
            {"variables", {{"sets", {{5, -6}, {7}}}, {"strings", {"abc", "", "\xE3\x81\x82"}}}},
            {"player", {{"x", 3}, {"y", 4}, {"direction", 6}}}};
}

// The same state in a snapshot of the runtime.
SaveSnapshot DescribedSnapshot() {
    Game().ResetAll();
    SaveSnapshot snapshot;
    snapshot.Map.MapId = 0;
    snapshot.Map.MapScrollX = 64;
    snapshot.Map.MapFile.Head.Width = 4;
    snapshot.Map.MapFile.Head.Height = 3;
    snapshot.Map.MapFile.Layers.assign(3 * 4 * 3, 5);
    snapshot.State.TextSize = 26;
    snapshot.State.PlayTime = 90;
    snapshot.Variables.MapSelfTable.clear();
    snapshot.Variables.NumberSets = {{5, -6}, {7}};
    snapshot.Variables.StringVariables = {"abc", "", "\xE3\x81\x82"};
    snapshot.Variables.CommonSelfNumbers.clear();
    snapshot.Variables.CommonSelfStrings.clear();
    snapshot.Player.X = 3;
    snapshot.Player.Y = 4;
    snapshot.Player.Direction = 6;
    GameRandom(kGameRandomSet, 4321);
    return snapshot;
}

size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

TEST(SaveFixture, TheRuntimeWritesTheBytesOfGamebuildsWriter) {
    const std::vector<uint8_t> fixture = gamebuild::WriteSaveFile(Description());
    SaveSnapshot snapshot = DescribedSnapshot();
    MsCrtRandom random(7);
    const std::vector<uint8_t> written = AssembleSaveFile(snapshot, "Game", random);
    ASSERT_NE(fixture[0] | fixture[3] | fixture[9], 0) << "a keyed file";
    EXPECT_EQ(written.size(), fixture.size());
    EXPECT_EQ(FirstDifference(written, fixture), fixture.size());
    // Where they differ, the plain bodies say which section it is in.
    SaveStream a;
    SaveStream b;
    OpenedSave opened;
    OpenSaveFile(written, a, "Game", opened);
    OpenSaveFile(fixture, b, "Game", opened);
    EXPECT_EQ(FirstDifference(a.buffer, b.buffer), b.buffer.size());
    Game().ResetAll();
}

// A file written into a buffer kept from a larger save is the same file: the buffer's older
// bytes after it are neither part of it nor of its check value.
TEST(SaveFixture, AFileWrittenOverALargerBufferIsTheSameFile) {
    const std::vector<uint8_t> fixture = gamebuild::WriteSaveFile(Description());
    SaveSnapshot snapshot = DescribedSnapshot();
    MsCrtRandom random(7);
    std::vector<uint8_t> buffer(fixture.size() * 3, 0xEE);
    const size_t size = AssembleSaveFile(snapshot, "Game", random, buffer);
    ASSERT_EQ(size, fixture.size());
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + ptrdiff_t(size)), fixture);
    Game().ResetAll();
}

// The check value of a keyed file catches a changed byte anywhere in its body, at the edges of the
// blocks it is unscrambled in too, and ignores bytes after its trailer.
TEST(SaveFixture, TheCheckValueCatchesAChangeAnywhereInTheBody) {
    SaveSnapshot snapshot = DescribedSnapshot();
    snapshot.Variables.StringVariables.assign(3, std::string(30000, 'v'));
    MsCrtRandom random(11);
    const std::vector<uint8_t> keyed = AssembleSaveFile(snapshot, "Game", random);
    ASSERT_GT(keyed.size(), kSaveHeadBytes + 64001);
    const size_t trailer = keyed.size() - 1;
    const struct {
        size_t changed;  // SIZE_MAX: nothing changed
        size_t extra;    // bytes after the trailer
        SaveTrailerCheck check;
    } cases[] = {
        {SIZE_MAX, 0, SaveTrailerCheck::Accepted},
        {SIZE_MAX, 16, SaveTrailerCheck::Accepted},
        {trailer + 5, 16, SaveTrailerCheck::Accepted},
        {kSaveCheckOffset, 0, SaveTrailerCheck::CheckValueWrong},
        {kSaveHeadBytes, 0, SaveTrailerCheck::CheckValueWrong},
        {kSaveHeadBytes + 31999, 0, SaveTrailerCheck::CheckValueWrong},
        {kSaveHeadBytes + 32000, 0, SaveTrailerCheck::CheckValueWrong},
        {kSaveHeadBytes + 64000, 16, SaveTrailerCheck::CheckValueWrong},
        {trailer - 1, 0, SaveTrailerCheck::CheckValueWrong},
        {trailer - 1, 16, SaveTrailerCheck::CheckValueWrong},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = keyed;
        bytes.resize(keyed.size() + c.extra, 0x33);
        if (c.changed != SIZE_MAX) bytes[c.changed] ^= 0x10;
        SaveStream s;
        OpenedSave opened;
        OpenSaveFile(bytes, s, "Game", opened);
        // The sections end at the trailer.
        s.position = trailer;
        EXPECT_EQ(CheckSaveTrailer(s, opened), c.check) << c.changed << " +" << c.extra;
    }
    Game().ResetAll();
}

TEST(SaveFixture, AGamebuildSaveReadsBackIntoTheDescribedState) {
    Game().ResetAll();
    // Reading the variable database's section also reads its ".project" again.
    test_support::TempDir folder;
    gamebuild::WriteDatabaseFiles({}, folder.path(), "BasicData/CDataBase");
    Game().globals.DataFolderPath = folder.path().string() + "/";
    SaveStream s;
    OpenedSave opened;
    ASSERT_EQ(OpenSaveFile(gamebuild::WriteSaveFile(Description()), s, "Game", opened),
              SaveHeaderCheck::Accepted);
    SaveSnapshot snapshot;
    ASSERT_TRUE(DeserialiseState(snapshot, s));
    EXPECT_EQ(CheckSaveTrailer(s, opened), SaveTrailerCheck::Accepted);
    EXPECT_EQ(snapshot.Map.MapScrollX, 64);
    EXPECT_EQ(snapshot.State.TextSize, 26);
    EXPECT_EQ(snapshot.Variables.NumberSets[0], (std::vector<int32_t>{5, -6}));
    EXPECT_EQ(snapshot.Variables.StringVariables[2], "\xE3\x81\x82");
    EXPECT_EQ(snapshot.Player.X, 3);
    EXPECT_EQ(snapshot.Player.Direction, 6);
    EXPECT_EQ(snapshot.Recorder.EntryCodes.size(), 1u) << "no recording: the fresh checkpoint";
    Game().ResetAll();
}

}  // namespace
