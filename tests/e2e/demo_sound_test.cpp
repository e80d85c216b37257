// The demo's sound as the build makes it and as the game plays it: every file the sound lists
// name is written and decodes, the title song plays through the MIDI synthesizer, and the
// town's tune is heard and loops on its tags without a seam.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "core/game_state.h"
#include "e2e/demo_game.h"
#include "e2e/demo_play.h"
#include "kit/audio/audio.h"
#include "kit/audio/midi.h"
#include "kit/audio/smf.h"
#include "sound/manager/loop_tags.h"
#include "sound/manager/sound_manager.h"
#include "support/sound_fixtures.h"

namespace e2e {
namespace {

const std::filesystem::path kData = PELTA_BINARY_DIR "/demo-game/Data";

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

class DemoSound : public ::testing::Test {
  protected:
    void SetUp() override { kit::ResetAudio(); }
    void TearDown() override { kit::ResetAudio(); }
};

// The sound lists of the system database (types 1 to 3) name files that the build wrote: the
// title's MIDI song, the town's Ogg tune with its loop tags, WAV files for the rest.
TEST_F(DemoSound, EveryListedSoundIsWrittenAndDecodes) {
    const nlohmann::json game = DemoDescription();
    int listed = 0;
    for (int type : {1, 2, 3}) {
        for (const auto& row : game["system_database"]["types"][type]["rows"]) {
            const std::string name = row["cells"][0];
            SCOPED_TRACE(name);
            const std::vector<uint8_t> bytes = ReadBytes(kData / name);
            ASSERT_FALSE(bytes.empty());
            ++listed;
            if (name.ends_with(".mid")) {
                kit::MidiSongFile song;
                ASSERT_TRUE(kit::ReadMidiFile(bytes.data(), bytes.size(), song));
                EXPECT_GT(song.tempo_map.LengthMs(), 10000);  // eight bars at 100 beats a minute
                continue;
            }
            const int32_t handle =
                kit::CreateSoundFromMemory(bytes.data(), bytes.size(), kit::SoundStorage::kDecoded);
            ASSERT_GT(handle, 0);
            EXPECT_GT(kit::GetSoundLengthMs(handle), 40);
            kit::DeleteSound(handle);
        }
    }
    EXPECT_EQ(listed, 10);
    // The town's tune: one second of introduction, then a loop of eight seconds.
    const std::vector<uint8_t> town = ReadBytes(kData / "BGM/town.ogg");
    const LoopTags tags = FindLoopTags(town.data(), town.size());
    EXPECT_EQ(tags.start, 48000);
    EXPECT_EQ(tags.length, 8 * 48000);
}

// Sound heard on the title (the MIDI song) and in the town (the Ogg tune), each measured in the
// mix the game renders.
TEST_F(DemoSound, TheTitleSongAndTheTownTuneAreHeard) {
    DemoPlay demo;
    double title_peak = 0, town_peak = 0;
    int32_t title_bgm = -9, town_bgm = -9;
    ASSERT_TRUE(demo.Play(Join({
        {WaitUntil("title shown", MenuWaitsForKey), WaitUntil("title heard",
                                                              [&] {
                                                                  // The font loads beside the
                                                                  // game: the song starts once
                                                                  // it is there.
                                                                  kit::WaitForMidiSynth();
                                                                  title_bgm =
                                                                      ::Game().state.BgmNumber;
                                                                  title_peak = test_sounds::Peak(
                                                                      kit::RenderAudioFrames(9600));
                                                                  return true;
                                                              })},
        Title(),
        {Wait(60), WaitUntil("town heard",
                             [&] {
                                 town_bgm = ::Game().state.BgmNumber;
                                 town_peak = test_sounds::Peak(kit::RenderAudioFrames(9600));
                                 return true;
                             })},
    })));
    EXPECT_EQ(title_bgm, 0);
    EXPECT_GT(title_peak, 0.02);
    EXPECT_EQ(town_bgm, 1);
    EXPECT_GT(town_peak, 0.05);
}

// The town's tune played over its loop end: the mix runs on into the loop's start, exactly as
// the first pass played it there, with no step at the seam larger than the music's own.
TEST_F(DemoSound, TheTownTuneLoopsWithoutASeam) {
    DemoPlay demo;
    constexpr size_t kBeforeSeam = 4800;  // the render starts 100 ms before the loop end
    constexpr size_t kAfterSeam = 4800;
    std::vector<float> over_seam, loop_start;
    ASSERT_TRUE(demo.Play(Join({
        Title(),
        {Wait(40), WaitUntil("rendered",
                             [&] {
                                 const int32_t handle = TheSoundManager().Bgm.Handle;
                                 EXPECT_GT(handle, 0);
                                 kit::SetPlayPositionMs(handle, 9000 - 100);
                                 over_seam = kit::RenderAudioFrames(kBeforeSeam + kAfterSeam);
                                 kit::SetPlayPositionMs(handle, 1000);
                                 loop_start = kit::RenderAudioFrames(kAfterSeam);
                                 return true;
                             })},
    })));
    ASSERT_EQ(over_seam.size(), (kBeforeSeam + kAfterSeam) * 2);
    ASSERT_EQ(loop_start.size(), kAfterSeam * 2);
    // Music is playing on both sides of the seam.
    EXPECT_GT(test_sounds::Rms(over_seam, 0, kBeforeSeam), 0.01);
    EXPECT_GT(test_sounds::Rms(over_seam, kBeforeSeam, kBeforeSeam + kAfterSeam), 0.01);
    // After the seam: the loop's start, sample for sample.
    double largest_difference = 0;
    for (size_t i = 0; i < kAfterSeam * 2; ++i) {
        largest_difference = std::max(
            largest_difference, double(std::abs(over_seam[kBeforeSeam * 2 + i] - loop_start[i])));
    }
    EXPECT_LT(largest_difference, 1e-4);
    // At the seam: no step beyond what the music makes on its own just before it.
    const double at_seam = test_sounds::LargestStep(over_seam, kBeforeSeam - 1, kBeforeSeam + 1);
    const double before = test_sounds::LargestStep(over_seam, kBeforeSeam - 480, kBeforeSeam - 1);
    EXPECT_LE(at_seam, 2 * before);
}

// The sound effects the sound manager queues, by number, in the order they were asked for.
// Every effect asked for is appended to the manager's queue and stays there while it plays, so
// a look after every frame finds the new ones at the queue's end: as many as the queue holds
// more of each handle than at the last look. The first look only notes what is queued already.
class QueuedEffects {
  public:
    explicit QueuedEffects(std::vector<int>& numbers) : numbers_(numbers) {}
    void Look() {
        const std::vector<int32_t>& now = TheSoundManager().SeQueue.handles;
        if (looked_) {
            std::map<int32_t, int> more;
            for (int32_t handle : now) ++more[handle];
            for (int32_t handle : seen_) --more[handle];
            size_t added = 0;
            for (const auto& [handle, count] : more) added += size_t(std::max(count, 0));
            for (size_t i = now.size() - std::min(added, now.size()); i < now.size(); ++i)
                numbers_.push_back(NumberOf(now[i]));
        }
        looked_ = true;
        seen_ = now;
    }

  private:
    // An effect played with a tag plays on a duplicate of its number's handle: that one is
    // known by its sound, here its length (the demo's effects differ in length); one that
    // matches no number, or more than one, reads -100.
    static int NumberOf(int32_t handle) {
        const auto& numbered = TheSoundManager().NumberHandles[kSoundSe];
        for (const auto& [number, h] : numbered)
            if (h == handle) return number;
        int found = -100;
        for (const auto& [number, h] : numbered) {
            if (h == 0 || kit::GetSoundLengthSamples(h) != kit::GetSoundLengthSamples(handle))
                continue;
            if (found != -100) return -100;
            found = number;
        }
        return found;
    }
    std::vector<int>& numbers_;
    std::vector<int32_t> seen_;
    bool looked_ = false;
};

// Sound effects as the game asks for them (seen in the sound manager's queue): the title's
// cursor and decide, the talk sound when a villager speaks, the choice window's cursor and
// decide through the system values the title set, and the door's sound.
TEST_F(DemoSound, EffectsPlayOnTalkingChoosingAndDoors) {
    DemoPlay demo;
    std::vector<int> effects;
    QueuedEffects queued(effects);
    auto marker = [&effects](int mark) {
        return WaitUntil("mark", [&effects, mark] {
            effects.push_back(mark);
            return true;
        });
    };
    ASSERT_TRUE(
        demo.Play(Join({
                      PickRow(1, "continue"),  // cursor, decide, then the cancel sound: no save yet
                      {Wait(2), marker(-1), WaitUntil("title", MenuWaitsForKey)},
                      Press(kKeyUp, "back to new game"),
                      Title(),
                      {marker(-2), WalkTo(kKeyDown, 9, 10), WalkTo(kKeyRight, 12, 10),
                       WaitUntil("at the asker", PlayerStandsStill)},
                      Press(kKeyDown, "face the asker"),
                      Press(kKeyEnter, "talk to the asker"),
                      Choose(1, "answer"),
                      {marker(-3)},
                      ReadMessageBeforeAnother("reply"),
                      ReadMessage("what was told"),
                      {WalkTo(kKeyLeft, 9, 10), WalkTo(kKeyUp, 9, 4),
                       WaitUntil("inside", [] { return PlayerNow().map == 2; })},
                  }),
                  [&queued] { queued.Look(); }));
    // 0 cursor, 1 decide, 2 cancel, 3 talk, 4 door; the name entry ends with decide.
    const std::vector<int> expected = {0, 1, 2, -1, 0, 1, 1, -2, 3, 0, 1, -3, 4};
    EXPECT_EQ(effects, expected);
}

}  // namespace
}  // namespace e2e
