// Sound in a whole game played through the player's wiring: the sound command reaching the
// mix, sound switched off in "Game.ini" (no output, numbers still kept), and MIDI asked for
// without a sound font (the message once, the game runs on).

#include <gtest/gtest.h>

#include "core/game_state.h"
#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "kit/audio/audio.h"
#include "kit/audio/midi.h"
#include "messages/message_dictionary.h"
#include "sound/services/sound_services.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"
#include "support/sound_fixtures.h"
#include "support/system_sound_list.h"

namespace {

using namespace script;

constexpr int32_t kPlaySe = 0x20;   // action 0 play, kind 2
constexpr int32_t kPlayBgm = 0x00;  // action 0 play, kind 0

// A game whose first BGM and first sound effect are tones, and whose auto-run event plays both
// with command 140.
json SoundGame(const json& settings_bytes = json::object()) {
    json description = Game(json::array({RunOnce(json::array(
        {Cmd(CommandCode::kSound, {kPlayBgm, 0}), Cmd(CommandCode::kSound, {kPlaySe, 0})}))}));
    json system = test_support::CompleteGame(json::object()).at("system_database");
    system["types"][1] = test_support::SystemSoundList("BGM", "tone.wav");
    system["types"][3] = test_support::SystemSoundList("SE", "beep.wav");
    description["system_database"] = system;
    description["settings"] = json::object({{"set_bytes", settings_bytes}});
    return description;
}

test_support::FrameDriverOptions SoundFiles(const std::string& ini = "") {
    test_support::FrameDriverOptions options;
    const auto tone = test_sounds::Wav(test_sounds::Sine(48000, 440, 48000), 48000, 1);
    const auto beep = test_sounds::Wav(test_sounds::Sine(48000, 1000, 24000), 48000, 1);
    options.files["Data/tone.wav"] = std::string(tone.begin(), tone.end());
    options.files["Data/beep.wav"] = std::string(beep.begin(), beep.end());
    if (!ini.empty()) options.files["Game.ini"] = "[DEFAULT]\r\nStart=0\n" + ini;
    return options;
}

class AppSoundTest : public ::testing::Test {
  protected:
    void SetUp() override { kit::ResetAudio(); }
    void TearDown() override { kit::ResetAudio(); }
};

TEST_F(AppSoundTest, SoundCommandPlaysThroughTheMix) {
    test_support::FrameDriver game(SoundGame(), SoundFiles());
    double peak = 0;
    int32_t bgm_number = -5;
    ASSERT_EQ(game.Run(4,
                       [&](int frame) {
                           if (frame != 3) return;
                           EXPECT_EQ(kit::CurrentAudioOutput(), kit::AudioOutputKind::kHeadless);
                           peak = test_sounds::Peak(kit::RenderAudioFrames(960));
                           bgm_number = Game().state.BgmNumber;
                       }),
              0);
    EXPECT_EQ(bgm_number, 0);
    EXPECT_GT(peak, 0.3);
}

// Command 140's other actions reach the sound manager itself: a load keeps the numbered sound
// without playing it, an unload drops it again, and a file name plays that file as the BGM.
TEST_F(AppSoundTest, SoundCommandLoadsUnloadsAndPlaysByName) {
    constexpr int32_t kLoadBgm = 0x01;              // action 1 load, kind 0, number 0
    constexpr int32_t kUnloadBgm = 0x02;            // action 2 unload
    constexpr int32_t kPlayBgmByName = 0x02000000;  // action 0 play, the number from text 0
    struct Case {
        const char* name;
        std::vector<json> commands;
        bool bgm_loaded;
        bool bgm_playing;
    };
    const Case cases[] = {
        {"load", {Cmd(CommandCode::kSound, {kLoadBgm, 0, 0, 0})}, true, false},
        {"load then unload",
         {Cmd(CommandCode::kSound, {kLoadBgm, 0, 0, 0}),
          Cmd(CommandCode::kSound, {kUnloadBgm, 0, 0, 0})},
         false,
         false},
        {"play by name",
         {Cmd(CommandCode::kSound, {kPlayBgmByName, 0, 0, 0, 0, 0, 0}, 0, {"tone.wav"})},
         false,
         true},
        // The name read from the system database's BGM list by a value code.
        {"play by a name from the database",
         {Cmd(CommandCode::kSound, {kPlayBgmByName, 0, 0, 0, 0, 0, 0}, 0, {"\\sdb[1:0:0]"})},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::ResetAudio();
        json description = SoundGame();
        description["common_events"]["events"] = json::array({RunOnce(c.commands)});
        test_support::FrameDriver game(description, SoundFiles());
        int32_t loaded = 0;
        int32_t playing = 0;
        double peak = 0;
        ASSERT_EQ(game.Run(3,
                           [&](int frame) {
                               if (frame != 3) return;
                               loaded = TheSoundManager().Handle(kSoundBgm, 0);
                               playing = TheSoundManager().Bgm.Handle;
                               peak = test_sounds::Peak(kit::RenderAudioFrames(960));
                           }),
                  0);
        EXPECT_EQ(loaded != 0, c.bgm_loaded);
        EXPECT_EQ(playing != 0, c.bgm_playing);
        EXPECT_EQ(peak > 0.3, c.bgm_playing);
    }
}

TEST_F(AppSoundTest, SoundSwitchedOffOpensNoOutputAndKeepsTheNumbers) {
    test_support::FrameDriver game(SoundGame(), SoundFiles("SEandBGM=0\n"));
    kit::AudioOutputKind output = kit::AudioOutputKind::kHeadless;
    int32_t bgm_number = -5;
    int sounds = -1;
    ASSERT_EQ(game.Run(3,
                       [&](int frame) {
                           if (frame != 3) return;
                           output = kit::CurrentAudioOutput();
                           bgm_number = Game().state.BgmNumber;
                           sounds = kit::CountSounds();
                       }),
              0);
    EXPECT_EQ(output, kit::AudioOutputKind::kNone);
    EXPECT_EQ(bgm_number, 0);
    EXPECT_EQ(sounds, 0);
}

TEST_F(AppSoundTest, MidiWithoutASoundFontSaysSoOnceAndTheGameRuns) {
    // Byte slot 3: the game asks for MIDI; Game.ini names a font that is not there.
    test_support::FrameDriver game(SoundGame(json::object({{"3", 1}})),
                                   SoundFiles("SoundFont=/nonexistent/none.sf2\n"));
    ASSERT_EQ(game.Run(5), 0);
    EXPECT_EQ(game.FramesRun(), 5);
    int boxes = 0;
    for (const auto& box : game.Backend().MessageBoxes()) {
        if (box.text.find("MIDI") == std::string::npos) continue;
        ++boxes;
        EXPECT_NE(box.text.find("/nonexistent/none.sf2"), std::string::npos) << box.text;
    }
    EXPECT_EQ(boxes, 1);
    // The font the game names is not passed over for the installed one: MIDI stays off.
    EXPECT_EQ(Game().globals.MidiAvailable, 0);
    EXPECT_FALSE(kit::MidiSynthStarted());
}

// With sound switched off no song can play: the sound font is not read, and no box is shown.
TEST_F(AppSoundTest, SoundSwitchedOffReadsNoSoundFont) {
    if (kit::FindDefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font";
    test_support::FrameDriver game(SoundGame(json::object({{"3", 1}})), SoundFiles("SEandBGM=0\n"));
    ASSERT_EQ(game.Run(3), 0);
    EXPECT_FALSE(kit::MidiSynthStarted());
    EXPECT_TRUE(game.Backend().MessageBoxes().empty());
}

// The start holds the sound font's read until its first frame is on the screen: the title's
// MIDI music, loaded and played in that frame, has its font read beside the frames after it,
// not before the first one is shown (the read takes a core and the disk for most of a second).
TEST_F(AppSoundTest, TheSoundFontIsReadOnlyOnceTheFirstFrameIsShown) {
    if (kit::FindDefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font";
    json description = SoundGame(json::object({{"3", 1}}));
    description["system_database"]["types"][1] = test_support::SystemSoundList("BGM", "song.mid");
    test_support::FrameDriverOptions options = SoundFiles();
    const auto song = test_sounds::MidiNotes(69, 16);
    options.files["Data/song.mid"] = std::string(song.begin(), song.end());
    test_support::FrameDriver game(description, options);
    // The loading screens of the start are presented too: the first frame is the first present
    // after the start.
    int64_t start_presents = -1;
    int frame_presents = 0;
    bool read_begun_at_first_frame = true;
    game.Backend().OnPresent([&](uint64_t) {
        if (start_presents >= 0 && frame_presents++ == 0)
            read_begun_at_first_frame = kit::MidiFontStillLoading();
    });
    bool read_begun_by_third_frame = false;
    test_support::FrameCallbacks calls;
    calls.before_frame = [&](int frame) {
        if (frame == 1) start_presents = 0;
    };
    calls.after_frame = [&](int frame) {
        // A General MIDI font takes far longer to read than these frames.
        if (frame == 3) read_begun_by_third_frame = kit::MidiFontStillLoading();
    };
    ASSERT_EQ(game.Run(3, calls), 0);
    ASSERT_GT(frame_presents, 0);
    EXPECT_FALSE(read_begun_at_first_frame);
    EXPECT_TRUE(read_begun_by_third_frame);
    EXPECT_EQ(Game().globals.MidiAvailable, 1);
}

// F11 in test play reads the game's data again: the sound manager is reset once (its sounds
// released, its fields as new), and the output stays open as it was.
TEST_F(AppSoundTest, TestPlayReloadResetsTheSoundManagerAndKeepsTheOutput) {
    constexpr int kSdlF11 = 68;
    test_support::FrameDriverOptions options = SoundFiles();
    options.arguments = {"Test_Of_Main"};
    test_support::FrameDriver game(SoundGame(), options);
    // Before the reload (F11 in frame 4) a BGM plays, and the manager keeps the default frequency
    // of a sound handle no sound holds; the reset starts the manager afresh, which forgets it,
    // and the output stays.
    constexpr int32_t kUnusedHandle = 987654;
    int32_t bgm_before = 0;
    bool marker_kept = true;
    kit::AudioOutputKind output_after = kit::AudioOutputKind::kNone;
    test_support::FrameCallbacks callbacks;
    callbacks.before_frame = [&](int frame) {
        game.Backend().SetKey(kSdlF11, frame == 4);
        if (frame == 4) {
            bgm_before = TheSoundManager().Bgm.Handle;
            TheSoundManager().DefaultFrequencies[kUnusedHandle] = 44100;
        }
        // The key is read by the next frame's input update; its hot key reloads at that frame's
        // end.
        if (frame != 6) return;
        marker_kept = TheSoundManager().DefaultFrequencies.count(kUnusedHandle) != 0;
        output_after = kit::CurrentAudioOutput();
    };
    ASSERT_EQ(game.Run(7, callbacks), 0);
    EXPECT_GT(bgm_before, 0);
    EXPECT_FALSE(marker_kept);
    EXPECT_EQ(output_after, kit::AudioOutputKind::kHeadless);
}

}  // namespace
