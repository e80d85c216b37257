/*
 * Sets up an in-memory sound game for tests: the constructor resets audio and game state, loads
 * the three sound lists into the system database, makes a temporary Data folder, and opens the
 * headless output before swapping in a new sound manager. The destructor resets the same state
 * again. Step advances sound by frames, and ToneWav builds test WAV files.
 */
#include "sound/sound_test_game.h"

#include "core/game_state.h"
#include "data/database/database.h"
#include "kit/backend/headless_backend.h"
#include "sound/services/sound_services.h"
#include "support/sound_fixtures.h"

namespace sound_test {

namespace {

DbTypeData SoundList(const std::vector<SoundEntry>& entries) {
    DbTypeData list;
    list.ItemCodes = {2000, 1000, 1001, 1002};
    list.Rows.clear();
    for (const SoundEntry& e : entries)
        list.Rows.push_back({{e.volume, e.pitch, e.loop_ms_or_key_shift}, {e.file}});
    // Ten empty rows follow the given entries as by-name slots, so two entries give 12 rows; the
    // constructor's counts add the same 10.
    for (int i = 0; i < 10; ++i) list.Rows.push_back({{0, 0, 0}, {""}});
    return list;
}

}  // namespace

SoundTestGame::SoundTestGame(const std::vector<SoundEntry>& bgm, const std::vector<SoundEntry>& bgs,
                             const std::vector<SoundEntry>& se) {
    kit::UseHeadlessBackend();
    kit::ResetAudio();
    Game().ResetAll();
    errors.Arm();
    ResetDatabaseState();
    Database& db = SystemDB();
    // Index 0 stays empty; BGM, BGS and SE sit at 1, 2 and 3.
    db.TypeData = {DbTypeData{}, SoundList(bgm), SoundList(bgs), SoundList(se)};
    db.Types.resize(4);
    GameState& game = Game();
    const std::string data = (dir.path() / "Data").string() + "/";
    std::filesystem::create_directories(dir.path() / "Data");
    game.globals.DataFolderName = data;
    game.globals.DataFolderPath = data;
    game.globals.TicksPerFrame = 1;
    game.globals.DataVersion = 250;
    game.globals.MidiAvailable = 1;
    game.ini.SEandBGM = 3;
    game.control.ResetSoundListCounts(int32_t(bgm.size()) + 10, int32_t(bgs.size()) + 10,
                                      int32_t(se.size()) + 10);
    // The output is chosen before EnsureSoundOutput, which opens the chosen kind.
    ChooseSoundOutput(kit::AudioOutputKind::kHeadless);
    EnsureSoundOutput();
    ReplaceSoundManager();
}

SoundTestGame::~SoundTestGame() {
    kit::ResetAudio();
    Game().ResetAll();
    ResetDatabaseState();
}

void SoundTestGame::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
    dir.Write("Data/" + name, std::string(bytes.begin(), bytes.end()));
}

void SoundTestGame::Step(int frames) const {
    // Each frame is one UpdateSound call; zero or fewer frames do nothing.
    for (int i = 0; i < frames; ++i) UpdateSound();
}

std::vector<uint8_t> ToneWav(double hz, double seconds, double amplitude, const std::string& tags) {
    // Sample count is seconds times kRate, so 0.5 s gives 24000 mono 16-bit samples.
    return test_sounds::Wav(test_sounds::Sine(kRate, hz, size_t(seconds * kRate), amplitude), kRate,
                            1, 16, tags);
}

}  // namespace sound_test
