// The player executable plays music whose decoder cannot seek back (a GSM WAV, a FLAC file cut
// short) round after round, as heard on SDL's disk audio driver, which writes what the player
// plays to a file; and it says once why a sound file it cannot decode is not played.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/datafile/message_format.h"
#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "kit/audio/played_length.h"
#include "player_hearing.h"
#include "save/save_test_game.h"
#include "support/message_text.h"
#include "support/player_process.h"
#include "support/sound_fixtures.h"
#include "support/system_sound_list.h"
#include "support/temp_dir.h"

namespace {

using namespace script;
using namespace player_hearing;
namespace fs = std::filesystem;

using test_support::ReadIfThere;

// A chain whose open took tens of seconds when every link was kept open, and the wait a stop
// is given.
constexpr int kManyLinks = 40000;
constexpr int kStopWithinSeconds = 20;

// The left channel's RMS of interleaved float stereo from `from` to `to` seconds.
double RmsSeconds(const std::vector<float>& stereo, double from, double to) {
    const size_t begin = size_t(from * kOutputRate), end = size_t(to * kOutputRate);
    double sum = 0;
    size_t count = 0;
    for (size_t i = begin; i < end && i * 2 < stereo.size(); ++i, ++count)
        sum += double(stereo[i * 2]) * stereo[i * 2];
    return count == 0 ? 0 : std::sqrt(sum / double(count));
}

// When the first sample that is not silence was heard, in seconds.
double FirstSoundSeconds(const std::vector<float>& stereo) {
    size_t first = 0;
    while (first * 2 < stereo.size() && std::fabs(stereo[first * 2]) < 0.01f) ++first;
    return double(first) / kOutputRate;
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
        const pid_t pid = StartPlayerHearing(folder.path(), log, heard);
        ASSERT_GT(pid, 0);
        // The music starts before the save; three rounds and a little more after it.
        const std::vector<float> stereo =
            HeardPastTheSave(pid, folder.path(), heard, 3 * round + 1);
        ASSERT_FALSE(stereo.empty());
        // The first sample heard starts the first round.
        const double start = FirstSoundSeconds(stereo);
        for (int round_index : {0, 1, 2}) {
            SCOPED_TRACE(round_index);
            const double at = start + round_index * round;
            EXPECT_GT(RmsSeconds(stereo, at + 0.1, at + 0.8), 0.1);
        }
        EXPECT_EQ(ReadIfThere(folder.path() / "Game_ErrorLog.txt"), "");
    }
}

// When the tone heard from `from` seconds on first rises from below halfway between `low_hz` and
// `high_hz` to above, in seconds: the middle of the first 50 ms window, stepped a millisecond at
// a time, whose zero crossings are nearer the higher tone's after one nearer the lower's (half
// of it in each tone, then); -1 when it does not.
double ToneRiseSeconds(const std::vector<float>& stereo, double from, double low_hz,
                       double high_hz) {
    const size_t window = kOutputRate / 20;
    const double midway = (low_hz + high_hz) / 20;  // two crossings a period
    bool low = false;
    for (size_t at = size_t(from * kOutputRate); (at + window) * 2 <= stereo.size();
         at += kOutputRate / 1000) {
        const bool high = test_sounds::ZeroCrossings(stereo, at, at + window) >= midway;
        if (low && high) return double(at + window / 2) / kOutputRate;
        low = low || !high;
    }
    return -1;
}

// The longest run of samples heard as silence (a sine's crossings aside) from `from` to `to`
// seconds.
size_t LongestQuiet(const std::vector<float>& stereo, double from, double to) {
    size_t quiet = 0, longest = 0;
    for (size_t i = size_t(from * kOutputRate);
         i < size_t(to * kOutputRate) && i * 2 < stereo.size(); ++i) {
        quiet = std::fabs(stereo[i * 2]) < 0.003f ? quiet + 1 : 0;
        longest = std::max(longest, quiet);
    }
    return longest;
}

// GSM music whose loop tag starts its loop far past what the first decoder read: every round
// after the first starts at the tag's sample (in the second tone, not the first), without a gap
// at the seam, where the player opens the file again and reads up to the loop start. The seams
// are found by the music itself, 0.8 s after the third tone starts, not by the first sample
// heard: the music starts at no volume until the game's next frames set it, which on a busy
// machine come late, after the first seam even.
TEST(PlayerMusicFiles, MusicThatCannotSeekLoopsFromItsLoopTag) {
    const char* file = "gsm_loop_9371.wav";
    test_support::TempDir folder;
    test_support::TempDir elsewhere;
    WriteSoundGame(folder.path(), file, "", json::array({Cmd(CommandCode::kSound, {kPlayBgm, 0})}));
    fs::copy_file(SoundFixture(file), folder.path() / "Data" / file);
    std::ifstream in(SoundFixture(file), std::ios::binary);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    const double length = double(kit::CountPlayedFrames(bytes)) / 8000;
    ASSERT_NEAR(length, 2.8, 0.05);
    const double loop_start = 9371.0 / 8000;
    const double round = length - loop_start;

    const fs::path heard = elsewhere.path() / "heard.raw";
    const fs::path log = elsewhere.path() / "stderr.txt";
    const pid_t pid = StartPlayerHearing(folder.path(), log, heard);
    ASSERT_GT(pid, 0);
    // A round to find the third tone in, and two seams after it.
    const std::vector<float> stereo =
        HeardPastTheSave(pid, folder.path(), heard, round + 0.8 + 2 * round + 0.5);
    ASSERT_FALSE(stereo.empty());
    const double first = FirstSoundSeconds(stereo);
    // 1.1 s of 440 Hz and 0.9 s of 660 Hz, then 0.8 s of 990 Hz up to the seam.
    const double rise = ToneRiseSeconds(stereo, first, 660, 990);
    ASSERT_GT(rise, 0) << "no third tone heard";
    const auto hz = [&](double from, double to) {
        return test_sounds::FundamentalHz(stereo, kOutputRate, size_t(from * kOutputRate),
                                          size_t(to * kOutputRate));
    };
    for (int seam_index : {0, 1}) {
        SCOPED_TRACE(seam_index);
        const double seam = rise + 0.8 + seam_index * round;
        // 0.83 s of the second tone from the loop start, then the third.
        EXPECT_NEAR(hz(seam + 0.1, seam + 0.7), 660, 13);
        // (Counted by crossings: the encoding's distortion misleads the autocorrelation.)
        const double crossings = test_sounds::ZeroCrossings(
            stereo, size_t((seam + 0.95) * kOutputRate), size_t((seam + 1.55) * kOutputRate));
        EXPECT_NEAR(crossings / 2 / 0.6, 990, 20);
    }
    // Silent for no more than a few samples anywhere (a sine's crossings), the seams included.
    EXPECT_LT(LongestQuiet(stereo, first, rise + 0.8 + 2 * round - 0.05), 24u);
    EXPECT_EQ(ReadIfThere(folder.path() / "Game_ErrorLog.txt"), "");
}

// Chained Ogg Vorbis music made with sox, oggenc, vorbiscomment and cat (kit/data/sound/
// README.md): a 44.1 kHz first link of 2 s of 440 Hz and 1 s of 660 Hz, tagged to loop from
// sample 88,200 for 132,300 samples (2.0 s to 5.0 s), then 48 kHz links of 2 s of 990 Hz and 1 s
// of 1320 Hz. The tags count the first link's samples: each round after the first starts with the
// 660 Hz second, and the 990 Hz of the second link plays its two seconds up to the seam, so a
// round lasts 3 s. The rounds are found by the music itself, where its 990 Hz begins, not by the
// first sample heard (the music starts at no volume until the game's frames set it).
TEST(PlayerMusicFiles, AChainLoopsWhereTheTagsOfItsFirstLinkSay) {
    const char* file = "loop_tags_44k_then_48k.ogg";
    test_support::TempDir folder;
    test_support::TempDir elsewhere;
    WriteSoundGame(folder.path(), file, "", json::array({Cmd(CommandCode::kSound, {kPlayBgm, 0})}));
    fs::copy_file(SoundFixture(file), folder.path() / "Data" / file);
    const fs::path heard = elsewhere.path() / "heard.raw";
    const pid_t pid = StartPlayerHearing(folder.path(), elsewhere.path() / "stderr.txt", heard);
    ASSERT_GT(pid, 0);
    // A round to find the 990 Hz in, and a round and a half after it.
    const std::vector<float> stereo = HeardPastTheSave(pid, folder.path(), heard, 3.0 + 4.5);
    ASSERT_FALSE(stereo.empty());
    const double first = FirstSoundSeconds(stereo);
    const double rise = ToneRiseSeconds(stereo, first, 660, 990);
    ASSERT_GT(rise, 0) << "no 990 Hz heard";
    const auto hz = [&](double from, double to) {
        return test_sounds::FundamentalHz(stereo, kOutputRate, size_t(from * kOutputRate),
                                          size_t(to * kOutputRate));
    };
    // Up to the seam at 5.0 s, 2 s after the 990 Hz began; then 660 Hz from 2.0 s.
    EXPECT_NEAR(hz(rise + 1.55, rise + 1.95), 990, 15);
    EXPECT_NEAR(hz(rise + 2.05, rise + 2.95), 660, 10);
    // The next round's 990 Hz, a round of 3 s later.
    EXPECT_NEAR(ToneRiseSeconds(stereo, rise + 0.5, 660, 990), rise + 3.0, 0.03);
    EXPECT_LT(LongestQuiet(stereo, rise, rise + 3.5), 24u);
    EXPECT_EQ(ReadIfThere(folder.path() / "Game_ErrorLog.txt"), "");
}

// FLAC music cut short, as a copy broken off makes it, looping from a point of its list: its
// decoder seeks until played past the cut, then refuses (libsndfile does so for cuts in the last
// two hundred bytes of some frames), so the player learns that only at the first seam. No seam
// is silent, the first included. The game plays the music, waits until its level is set, and
// plays it again from its loop start (a decoder that has not met the cut yet, or one made ready
// for that place), so that the first seam of a decoder is heard however late the game's frames
// come.
TEST(PlayerMusicFiles, CutFlacMusicIsNotSilentAtItsFirstSeam) {
    const char* file = "cut_unseekable_44k.flac";
    constexpr int32_t kLoopMs = 500;
    test_support::TempDir folder;
    test_support::TempDir elsewhere;
    WriteSoundGame(
        folder.path(), file, "",
        json::array({Cmd(CommandCode::kSound, {kPlayBgm, 0}), Cmd(CommandCode::kWait, {10}),
                     Cmd(CommandCode::kSound, {kPlayBgm, 0, 0, kLoopMs})}),
        kLoopMs);
    fs::copy_file(SoundFixture(file), folder.path() / "Data" / file);
    std::ifstream in(SoundFixture(file), std::ios::binary);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    const double round = double(kit::CountPlayedFrames(bytes)) / 44100 - kLoopMs / 1000.0;
    ASSERT_GT(round, 0.3);

    const fs::path heard = elsewhere.path() / "heard.raw";
    const pid_t pid = StartPlayerHearing(folder.path(), elsewhere.path() / "stderr.txt", heard);
    ASSERT_GT(pid, 0);
    // Played again before the save; its next three seams and a little more after it.
    const std::vector<float> stereo = HeardPastTheSave(pid, folder.path(), heard, 3 * round + 0.5);
    ASSERT_FALSE(stereo.empty());
    // Up to the last sound: the player's shut-down stops the music.
    size_t last = stereo.size() / 2;
    while (last > 0 && std::fabs(stereo[(last - 1) * 2]) < 0.01f) --last;
    const double first = FirstSoundSeconds(stereo);
    const double end = double(last) / kOutputRate;
    ASSERT_GT(end, first + 3 * round);
    EXPECT_LT(LongestQuiet(stereo, first, end), 24u);
    EXPECT_EQ(ReadIfThere(folder.path() / "Game_ErrorLog.txt"), "");
}

// WAV files in encodings the decoders do not read (as ffmpeg writes them), played twice as BGM
// and as SE: the game goes on, and the error log and the error output say once each why, in the
// language of the player's messages (Japanese on a Japanese system, for a game whose messages
// are Japanese).
TEST(PlayerMusicFiles, ASoundThatCannotBeDecodedSaysWhyOnce) {
    constexpr const char* kCannotBePlayed = "%s は再生できません: %s";
    constexpr const char* kEncodingNotRead =
        "%s の WAV ファイル（フォーマットタグ %s）で、デコードできない形式です";
    for (const auto& [lang, language] :
         {std::pair<const char*, int>{"ja_JP.UTF-8", 0}, {"en_US.UTF-8", 1}}) {
        SCOPED_TRACE(std::string("LANG=") + lang);
        test_support::TempDir folder;
        test_support::TempDir elsewhere;
        const json play = Cmd(CommandCode::kSound, {kPlayBgm, 0});
        const json effect = Cmd(CommandCode::kSound, {kPlaySe, 0});
        WriteSoundGame(folder.path(), "yamaha_adpcm.wav", "g726.wav",
                       json::array({play, effect, play, effect}));
        fs::copy_file(SoundFixture("yamaha_adpcm.wav"), folder.path() / "Data/yamaha_adpcm.wav");
        fs::copy_file(SoundFixture("g726.wav"), folder.path() / "Data/g726.wav");
        const fs::path log = elsewhere.path() / "stderr.txt";
        const pid_t pid = test_support::StartPlayerLogging(
            folder.path(), log, test_support::PlayerExecutable(),
            {{"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANG", lang}});
        ASSERT_GT(pid, 0);
        EXPECT_EQ(test_support::EndPlayerOnceThere(pid, folder.path() / "Save" / "SaveData01.sav"),
                  0);
        const std::string errors = ReadIfThere(folder.path() / "Game_ErrorLog.txt");
        const std::string output = ReadIfThere(log);
        const auto reason = [&, language = language](const char* file, const char* encoding,
                                                     const char* tag) {
            return FormatMessageText(
                test_support::MessageTextIn(language, kCannotBePlayed),
                {file, FormatMessageText(test_support::MessageTextIn(language, kEncodingNotRead),
                                         {encoding, tag})});
        };
        const std::string reasons[] = {
            reason("yamaha_adpcm.wav", "Yamaha ADPCM", "0x0020"),
            reason("g726.wav", "G.726 ADPCM", "0x0045"),
        };
        if (language == 1) {
            EXPECT_EQ(reasons[0],
                      "yamaha_adpcm.wav cannot be played: a WAV file in Yamaha ADPCM (format tag "
                      "0x0020), an encoding that cannot be decoded");
        }
        for (const std::string& said : reasons) {
            SCOPED_TRACE(said);
            const size_t in_log = errors.find(said);
            EXPECT_NE(in_log, std::string::npos) << errors;
            EXPECT_EQ(errors.find(said, in_log + 1), std::string::npos) << errors;
            const size_t in_output = output.find("pelta: ");
            EXPECT_NE(in_output, std::string::npos) << output;
            const size_t first = output.find(said);
            EXPECT_NE(first, std::string::npos) << output;
            EXPECT_EQ(output.find(said, first + 1), std::string::npos) << output;
        }
    }
}

// An Ogg Opus file joined to itself (both links of one serial number), as BGM and as SE, plays
// its whole length, 6 s: its second link is heard after its first, and the effect ends there.
TEST(PlayerMusicFiles, AnOpusFileJoinedToItselfPlaysBothLinks) {
    struct Case {
        const char* file;
        bool music;
    };
    for (const Case& c :
         {Case{"self_joined_opusenc.opus", true}, Case{"self_joined_ffmpeg.opus", false}}) {
        SCOPED_TRACE(c.file);
        test_support::TempDir folder;
        test_support::TempDir elsewhere;
        WriteSoundGame(folder.path(), c.music ? c.file : "", c.music ? "" : c.file,
                       json::array({Cmd(CommandCode::kSound, {c.music ? kPlayBgm : kPlaySe, 0})}));
        fs::copy_file(SoundFixture(c.file), folder.path() / "Data" / c.file);
        const fs::path heard = elsewhere.path() / "heard.raw";
        const pid_t pid = StartPlayerHearing(folder.path(), elsewhere.path() / "stderr.txt", heard);
        ASSERT_GT(pid, 0);
        // The sound starts before the save; 7.5 s more are heard after it.
        const std::vector<float> stereo = HeardPastTheSave(pid, folder.path(), heard, 7.5);
        ASSERT_FALSE(stereo.empty());
        const double start = FirstSoundSeconds(stereo);
        for (const double at : {0.5, 2.0, 3.5, 5.0}) {
            SCOPED_TRACE(at);
            EXPECT_GT(RmsSeconds(stereo, start + at, start + at + 0.5), 0.1);
        }
        // The effect ends with its second link; the music starts again.
        if (c.music)
            EXPECT_GT(RmsSeconds(stereo, start + 6.3, start + 6.8), 0.1);
        else
            EXPECT_LT(RmsSeconds(stereo, start + 6.3, start + 6.8), 0.01);
        EXPECT_EQ(ReadIfThere(folder.path() / "Game_ErrorLog.txt"), "");
    }
}

// A stop signal that arrives while a BGM of very many tiny chained Opus links (made here) is being
// opened ends the player soon, in order: the open gives up, the frame loop shuts the game down and
// writes "Game.ini". The game plays an effect, waits two frames and starts the music; the signal
// comes half a second of sound after the effect is first heard, while the music opens. With every
// link kept open, that open went on well past the 20 s the player is given here. The file is not
// said to be unplayable.
TEST(PlayerMusicFiles, AStopDuringTheOpenOfManyLinkedMusicEndsThePlayer) {
    player_hearing::ExpectAStopWhileMusicOpensToEndThePlayer(
        "many_links.opus", test_sounds::ChainedOggOpus(kManyLinks, 960), kStopWithinSeconds);
}

}  // namespace
