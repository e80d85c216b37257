#pragma once

// A game that plays sound files, and what the player executable plays as heard on SDL's disk
// audio driver, which writes it to a file (interleaved float stereo at the rate the player asks
// of its device).

#include <signal.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "save/save_test_game.h"
#include "support/player_process.h"
#include "support/system_sound_list.h"

namespace player_hearing {

namespace fs = std::filesystem;

constexpr int32_t kPlayBgm = 0x00;  // action 0 play, kind 0
constexpr int32_t kPlaySe = 0x20;   // action 0 play, kind 2
constexpr int kOutputRate = 48000;  // the rate the player asks of its device, which disk gives

inline fs::path SoundFixture(const std::string& name) {
    return fs::path(PELTA_TEST_DATA_DIR).parent_path().parent_path() / "kit/data/sound" / name;
}

// A game whose first BGM is `bgm` and first SE `se`, whose auto-run event runs `commands` and
// then saves to slot 1, so the save tells that the game went on past them.
inline void WriteSoundGame(const fs::path& folder, const std::string& bgm, const std::string& se,
                           script::json commands) {
    script::json game = save_test::SaveGame();
    game["system_database"]["types"][1] = test_support::SystemSoundList("BGM", bgm);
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

// Waits for the game's save and then for `seconds` more of sound in `heard`, ends the player and
// returns what it played; empty when the save or the sound did not come.
inline std::vector<float> HeardPastTheSave(pid_t pid, const fs::path& folder, const fs::path& heard,
                                           double seconds) {
    const fs::path saved = folder / "Save" / "SaveData01.sav";
    test_support::WaitWhilePlayerRuns(pid, [&] { return fs::exists(saved); });
    uintmax_t wanted = 0;
    if (fs::exists(saved)) {
        wanted = fs::file_size(heard) + uintmax_t(seconds * kOutputRate * 8);
        test_support::WaitWhilePlayerRuns(pid, [&] { return fs::file_size(heard) >= wanted; });
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(test_support::WaitForExit(pid), 0);
    const std::string raw = test_support::ReadIfThere(heard);
    if (wanted == 0 || raw.size() < wanted) return {};
    std::vector<float> stereo(raw.size() / sizeof(float));
    std::memcpy(stereo.data(), raw.data(), stereo.size() * sizeof(float));
    return stereo;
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
