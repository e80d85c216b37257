// The player executable plays music whose decoder cannot seek back (a GSM WAV, a FLAC file cut
// short) round after round, as heard on SDL's disk audio driver, which writes what the player
// plays to a file; and it says once why a sound file it cannot decode is not played.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "kit/audio/played_length.h"
#include "save/save_test_game.h"
#include "support/player_process.h"
#include "support/system_sound_list.h"
#include "support/temp_dir.h"

namespace {

using namespace script;
namespace fs = std::filesystem;

using test_support::ReadIfThere;

constexpr int32_t kPlayBgm = 0x00;  // action 0 play, kind 0
constexpr int32_t kPlaySe = 0x20;   // action 0 play, kind 2
constexpr int kOutputRate = 48000;  // the rate the player asks of its device, which disk gives

fs::path SoundFixture(const std::string& name) {
    return fs::path(PELTA_TEST_DATA_DIR).parent_path().parent_path() / "kit/data/sound" / name;
}

// A game whose first BGM is `bgm` and first SE `se`, whose auto-run event runs `commands` and
// then saves to slot 1, so the save tells that the game went on past them.
void WriteSoundGame(const fs::path& folder, const std::string& bgm, const std::string& se,
                    json commands) {
    json game = save_test::SaveGame();
    game["system_database"]["types"][1] = test_support::SystemSoundList("BGM", bgm);
    game["system_database"]["types"][3] = test_support::SystemSoundList("SE", se);
    commands.push_back(Cmd(CommandCode::kSaveOrLoadSlot, {0, 1}));
    game["common_events"] = {{"events", json::array({RunOnce(commands)})}};
    gamebuild::WriteGame(game, folder, folder);
}

// The left channel's RMS of interleaved float stereo from `from` to `to` seconds.
double RmsSeconds(const std::vector<float>& stereo, double from, double to) {
    const size_t begin = size_t(from * kOutputRate), end = size_t(to * kOutputRate);
    double sum = 0;
    size_t count = 0;
    for (size_t i = begin; i < end && i * 2 < stereo.size(); ++i, ++count)
        sum += double(stereo[i * 2]) * stereo[i * 2];
    return count == 0 ? 0 : std::sqrt(sum / double(count));
}

TEST(PlayerMusicFiles, MusicThatCannotSeekBackPlaysEveryRound) {
    for (const char* file : {"gsm_440_660.wav", "cut_unseekable_44k.flac"}) {
        SCOPED_TRACE(file);
        test_support::TempDir folder;
        test_support::TempDir elsewhere;
        WriteSoundGame(folder.path(), file, "",
                       json::array({Cmd(CommandCode::kSound, {kPlayBgm, 0})}));
        fs::copy_file(SoundFixture(file), folder.path() / "Data" / file);
        std::ifstream in(SoundFixture(file), std::ios::binary);
        auto bytes = std::make_shared<const std::vector<uint8_t>>(
            std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const int file_rate = std::string(file).ends_with(".wav") ? 8000 : 44100;
        const double round = double(kit::CountPlayedFrames(bytes)) / file_rate;
        ASSERT_GT(round, 0.9);

        const fs::path heard = elsewhere.path() / "heard.raw";
        const fs::path log = elsewhere.path() / "stderr.txt";
        const pid_t pid = test_support::StartPlayerLogging(
            folder.path(), log, test_support::PlayerExecutable(),
            {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", heard.c_str()}});
        ASSERT_GT(pid, 0);
        // The music starts before the save; three rounds and a little more after it.
        const fs::path saved = folder.path() / "Save" / "SaveData01.sav";
        test_support::WaitWhilePlayerRuns(pid, [&] { return fs::exists(saved); });
        ASSERT_TRUE(fs::exists(saved));
        const uintmax_t saved_at = fs::file_size(heard);
        const uintmax_t wanted = saved_at + uintmax_t((3 * round + 1) * kOutputRate * 8);
        test_support::WaitWhilePlayerRuns(pid, [&] { return fs::file_size(heard) >= wanted; });
        kill(pid, SIGTERM);
        EXPECT_EQ(test_support::WaitForExit(pid), 0);

        const std::string raw = ReadIfThere(heard);
        std::vector<float> stereo(raw.size() / sizeof(float));
        std::memcpy(stereo.data(), raw.data(), stereo.size() * sizeof(float));
        ASSERT_GE(stereo.size() * sizeof(float), wanted);
        // The first sample heard starts the first round.
        size_t first = 0;
        while (first * 2 < stereo.size() && std::fabs(stereo[first * 2]) < 0.01f) ++first;
        const double start = double(first) / kOutputRate;
        for (int round_index : {0, 1, 2}) {
            SCOPED_TRACE(round_index);
            const double at = start + round_index * round;
            EXPECT_GT(RmsSeconds(stereo, at + 0.1, at + 0.8), 0.1);
        }
        EXPECT_EQ(ReadIfThere(folder.path() / "Game_ErrorLog.txt"), "");
    }
}

// WAV files in encodings the decoders do not read (as ffmpeg writes them), played twice as BGM
// and as SE: the game goes on, and the error log and the error output say once each why.
TEST(PlayerMusicFiles, ASoundThatCannotBeDecodedSaysWhyOnce) {
    test_support::TempDir folder;
    test_support::TempDir elsewhere;
    const json play = Cmd(CommandCode::kSound, {kPlayBgm, 0});
    const json effect = Cmd(CommandCode::kSound, {kPlaySe, 0});
    WriteSoundGame(folder.path(), "yamaha_adpcm.wav", "g726.wav",
                   json::array({play, effect, play, effect}));
    fs::copy_file(SoundFixture("yamaha_adpcm.wav"), folder.path() / "Data/yamaha_adpcm.wav");
    fs::copy_file(SoundFixture("g726.wav"), folder.path() / "Data/g726.wav");
    const fs::path log = elsewhere.path() / "stderr.txt";
    const pid_t pid = test_support::StartPlayerLogging(folder.path(), log);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(test_support::EndPlayerOnceThere(pid, folder.path() / "Save" / "SaveData01.sav"), 0);
    const std::string errors = ReadIfThere(folder.path() / "Game_ErrorLog.txt");
    const std::string output = ReadIfThere(log);
    const std::string reasons[] = {
        "yamaha_adpcm.wav cannot be played: a WAV file in Yamaha ADPCM (format tag 0x0020), an "
        "encoding that cannot be decoded",
        "g726.wav cannot be played: a WAV file in G.726 ADPCM (format tag 0x0045), an encoding "
        "that cannot be decoded",
    };
    for (const std::string& reason : reasons) {
        SCOPED_TRACE(reason);
        const size_t in_log = errors.find(reason);
        EXPECT_NE(in_log, std::string::npos) << errors;
        EXPECT_EQ(errors.find(reason, in_log + 1), std::string::npos) << errors;
        const size_t in_output = output.find("pelta: ");
        EXPECT_NE(in_output, std::string::npos) << output;
        const size_t first = output.find(reason);
        EXPECT_NE(first, std::string::npos) << output;
        EXPECT_EQ(output.find(reason, first + 1), std::string::npos) << output;
    }
}

}  // namespace
