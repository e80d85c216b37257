#pragma once

// The sound effects a game plays, read from the sound manager's queue, for tests of the code
// that plays them: sound effects on (music off), a list of short tones, and the queue read back
// as effect numbers. Header-only: the test binaries that use it link the sound library, the
// shared support library does not.
//
// An effect played with a tag is queued on a handle of its own, so the queue alone does not say
// which effect it plays: each tone is as many hundred samples long as its number plus one, and
// the queued handle's length names its number.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "data/database/database.h"
#include "kit/audio/audio.h"
#include "kit/files/host_files.h"
#include "sound/services/sound_services.h"
#include "support/sound_fixtures.h"

namespace test_support {

struct QueuedEffect {
    int32_t number = -1;  // -1: a delayed stop, or a handle that names no effect
    int32_t delay = 0;
    int32_t tag = 0;
    bool operator==(const QueuedEffect&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const QueuedEffect& e) {
        return out << "{effect " << e.number << ", delay " << e.delay << ", tag " << e.tag << "}";
    }
};

// The system database's effect list (type 3) becomes `count` tones written into the game's data
// folder as "se<n>.wav", sound effects are switched on and the sound manager starts afresh.
inline void UseToneEffects(int count) {
    constexpr int kRate = 8000;
    Database& db = SystemDB();
    if (db.TypeData.size() < 4) db.TypeData.resize(4);
    if (db.Types.size() < 4) db.Types.resize(4);
    DbTypeData& list = db.TypeData[3];
    list.ItemCodes = {2000, 1000, 1001, 1002};
    list.Rows.clear();
    const std::string folder = Game().globals.DataFolderPath;
    for (int n = 0; n < count; ++n) {
        const std::string name = "se" + std::to_string(n) + ".wav";
        list.Rows.push_back({{0, 0, 0}, {name}});
        const std::vector<uint8_t> wav =
            test_sounds::Wav(test_sounds::Sine(kRate, 440, size_t(n + 1) * 100), kRate, 1);
        kit::WriteWholeFile(folder + name, std::string(wav.begin(), wav.end()));
    }
    for (int i = 0; i < 10; ++i) list.Rows.push_back({{0, 0, 0}, {""}});
    SystemControl& control = Game().control;
    control.ResetSoundListCounts(control.BgmCount + 10, control.BgsCount + 10, count + 10);
    Game().ini.SEandBGM = 1;
    ReplaceSoundManager();
}

// Deletes the tones' handles, empties the effect list and switches sound off again.
inline void DropToneEffects() {
    Game().ini.SEandBGM = 0;
    Database& db = SystemDB();
    if (db.TypeData.size() >= 4) db.TypeData[3].Rows.clear();
    SystemControl& control = Game().control;
    control.ResetSoundListCounts(control.BgmCount + 10, control.BgsCount + 10, 10);
    ReplaceSoundManager();
}

// The effects queued since the last call, in the order they were played; the queue is emptied.
inline std::vector<QueuedEffect> TakeQueuedEffects() {
    SeQueueEntries& queue = TheSoundManager().SeQueue;
    std::vector<QueuedEffect> effects;
    for (size_t i = 0; i < queue.size(); ++i) {
        QueuedEffect effect;
        effect.delay = queue.delays[i];
        effect.tag = queue.tags[i];
        if (queue.handles[i] > 0)
            effect.number = int32_t(kit::GetSoundLengthSamples(queue.handles[i]) / 100) - 1;
        effects.push_back(effect);
    }
    ClearSeQueue();
    return effects;
}

}  // namespace test_support
