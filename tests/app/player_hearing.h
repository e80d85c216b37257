#pragma once

// A game that plays sound files, and what the player executable plays as heard on SDL's disk
// audio driver, which writes it to a file (interleaved float stereo at the rate the player asks
// of its device).

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "save/save_test_game.h"
#include "support/player_process.h"
#include "support/sound_fixtures.h"
#include "support/system_sound_list.h"
#include "support/temp_dir.h"

namespace player_hearing {

namespace fs = std::filesystem;

constexpr int32_t kPlayBgm = 0x00;  // action 0 play, kind 0
constexpr int32_t kPlaySe = 0x20;   // action 0 play, kind 2
constexpr int kOutputRate = 48000;  // the rate the player asks of its device, which disk gives

inline fs::path SoundFixture(const std::string& name) {
    return fs::path(PELTA_TEST_DATA_DIR).parent_path().parent_path() / "kit/data/sound" / name;
}

// A game whose first BGM is `bgm` (looping from `loop_ms`, its list's third item, when not 0)
// and first SE `se`, whose auto-run event runs `commands` and then saves to slot 1, so the save
// tells that the game went on past them.
inline void WriteSoundGame(const fs::path& folder, const std::string& bgm, const std::string& se,
                           script::json commands, int32_t loop_ms = 0) {
    script::json game = save_test::SaveGame();
    game["system_database"]["types"][1] = test_support::SystemSoundList("BGM", bgm);
    game["system_database"]["types"][1]["rows"][0]["cells"][3] = loop_ms;
    game["system_database"]["types"][3] = test_support::SystemSoundList("SE", se);
    commands.push_back(script::Cmd(CommandCode::kSaveOrLoadSlot, {0, 1}));
    game["common_events"] = {{"events", script::json::array({script::RunOnce(commands)})}};
    gamebuild::WriteGame(game, folder, folder);
}

// Starts the player in `folder` with its error output in `log` and what it plays written to
// `heard`.
inline pid_t StartPlayerHearing(const fs::path& folder, const fs::path& log,
                                const fs::path& heard) {
    return test_support::StartPlayerLogging(
        folder, log, test_support::PlayerExecutable(),
        {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", heard.c_str()}});
}

// The byte of the first sample of `heard` (interleaved float stereo) that is not silence, from
// `from` on; `raw`'s size when there is none yet.
inline size_t FirstSoundByte(const std::string& raw, size_t from) {
    for (size_t at = from; at + sizeof(float) <= raw.size(); at += 2 * sizeof(float)) {
        float sample = 0;
        std::memcpy(&sample, raw.data() + at, sizeof sample);
        if (std::fabs(sample) >= 0.01f) return at;
    }
    return raw.size();
}

// Waits for the game's save, then for the first sound heard in `heard` (SDL's disk audio file),
// then for `seconds` more of sound after both; ends the player and returns what it played, as
// interleaved float stereo; empty when the save or the sound did not come. The sound is waited
// for, not the time the game's frames take: music starts at no volume, and its level comes with
// the game's next frames, late on a busy machine.
inline std::vector<float> HeardPastTheSave(pid_t pid, const fs::path& folder, const fs::path& heard,
                                           double seconds) {
    const fs::path saved = folder / "Save" / "SaveData01.sav";
    test_support::WaitWhilePlayerRuns(
        pid, [&] { return fs::exists(saved); }, "the game's save");
    uintmax_t wanted = 0;
    if (fs::exists(saved)) {
        const uintmax_t at_save = fs::file_size(heard);
        size_t first = 0;
        test_support::WaitWhilePlayerRuns(
            pid,
            [&] {
                const std::string raw = test_support::ReadIfThere(heard);
                first = FirstSoundByte(raw, first);
                return first < raw.size();
            },
            "the first sound heard");
        wanted = std::max<uintmax_t>(at_save, first) + uintmax_t(seconds * kOutputRate * 8);
        test_support::WaitWhilePlayerRuns(
            pid, [&] { return fs::file_size(heard) >= wanted; },
            std::to_string(seconds) + " s of sound past the save",
            test_support::kPlayerStepSeconds + int(seconds));
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(test_support::WaitForExit(pid), 0);
    const std::string raw = test_support::ReadIfThere(heard);
    if (wanted == 0 || raw.size() < wanted) return {};
    std::vector<float> stereo(raw.size() / sizeof(float));
    std::memcpy(stereo.data(), raw.data(), stereo.size() * sizeof(float));
    return stereo;
}

// A stop signal that comes while the BGM `music` (the file `name`, of `bytes`) is being opened
// ends the player in order: the game plays an effect, waits two frames and starts the music, and
// the signal comes half a second of sound after the effect is first heard. The player ends
// within `seconds` (by default the wait any player's end is given) and writes "Game.ini", and the
// music is not said to be unplayable.
inline void ExpectAStopWhileMusicOpensToEndThePlayer(const char* name,
                                                     const std::vector<uint8_t>& bytes,
                                                     int seconds = 120) {
    test_support::TempDir folder;
    test_support::TempDir elsewhere;
    WriteSoundGame(folder.path(), name, "tone.wav",
                   script::json::array({script::Cmd(CommandCode::kSound, {kPlaySe, 0}),
                                        script::Cmd(CommandCode::kWait, {2}),
                                        script::Cmd(CommandCode::kSound, {kPlayBgm, 0})}));
    const auto write = [&](const char* file, const std::vector<uint8_t>& written) {
        std::ofstream out(folder.path() / "Data" / file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
    };
    write("tone.wav",
          test_sounds::Wav(test_sounds::Sine(kOutputRate, 440, kOutputRate), kOutputRate, 1));
    write(name, bytes);
    const fs::path heard = elsewhere.path() / "heard.raw";
    const fs::path log = elsewhere.path() / "stderr.txt";
    const pid_t pid = StartPlayerHearing(folder.path(), log, heard);
    ASSERT_GT(pid, 0);
    // The effect's first sample, then half a second more of what is heard.
    size_t first = 0;
    bool heard_first = false;
    test_support::WaitWhilePlayerRuns(
        pid,
        [&] {
            const std::string raw = test_support::ReadIfThere(heard);
            first = FirstSoundByte(raw, first);
            heard_first = first < raw.size();
            return heard_first;
        },
        "the effect's first sound");
    const uintmax_t later = first + uintmax_t(kOutputRate / 2 * 8);
    if (!heard_first || !test_support::WaitWhilePlayerRuns(
                            pid, [&] { return fs::file_size(heard) >= later; },
                            "half a second of sound past the effect")) {
        // The player is not left playing on, holding the test's output open.
        kill(pid, SIGKILL);
        test_support::WaitForExit(pid);
        FAIL() << "the effect was not heard for half a second\n" << test_support::ReadIfThere(log);
    }
    fs::remove(folder.path() / "Game.ini");
    kill(pid, SIGTERM);
    EXPECT_EQ(test_support::WaitForExit(pid, seconds), 0) << test_support::ReadIfThere(log);
    EXPECT_NE(test_support::ReadIfThere(folder.path() / "Game.ini").find("Start=0"),
              std::string::npos);
    EXPECT_EQ(
        test_support::ReadIfThere(folder.path() / "Game_ErrorLog.txt").find("cannot be played"),
        std::string::npos);
}

// How many windows of 50 ms of `stereo` hold `left_hz` on the left and `right_hz` on the right,
// each within 2 % and two crossings (told by zero crossings, so tones up to the top of the rate
// count). A tone is found wherever it was heard, whatever gaps or shifts a busy machine put
// before it.
inline int WindowsHolding(const std::vector<float>& stereo, double left_hz, double right_hz) {
    constexpr double kWindow = 0.05;
    const size_t frames = stereo.size() / 2, step = size_t(kWindow * kOutputRate);
    int found = 0;
    for (size_t from = 0; from + step <= frames; from += step) {
        int crossings[2] = {0, 0};
        for (size_t i = from + 1; i < from + step; ++i) {
            for (size_t side = 0; side < 2; ++side)
                crossings[side] += (stereo[(i - 1) * 2 + side] < 0) != (stereo[i * 2 + side] < 0);
        }
        const double left = crossings[0] / (2 * kWindow), right = crossings[1] / (2 * kWindow);
        // A window's count is off by a crossing or two with the tone's phase at its edges.
        const double slack = 2 / (2 * kWindow);
        found += std::fabs(left - left_hz) <= left_hz * 0.02 + slack &&
                 std::fabs(right - right_hz) <= right_hz * 0.02 + slack;
    }
    return found;
}

}  // namespace player_hearing
