/*
 * Connects the sound manager to the running game's state: a counter pair for each sound kind,
 * sound item data from the system database, the sound setting, MIDI name checks and file reads.
 * Kinds 0, 1 and 2 stand for BGM, BGS and SE, and the counter lookups send any other kind to the
 * SE counters.
 */
#include "sound/manager/sound_context.h"

#include "core/game_state.h"
#include "data/database/database.h"
#include "kit/audio/decoder.h"
#include "kit/files/file_layer.h"

int32_t& SoundListCount(int kind) {
    SystemControl& control = Game().control;
    return kind == 0 ? control.BgmCount : kind == 1 ? control.BgsCount : control.SeCount;
}

int32_t& SoundAppendCounter(int kind) {
    SystemControl& control = Game().control;
    return kind == 0 ? control.AppendedBgm : kind == 1 ? control.AppendedBgs : control.AppendedSe;
}

std::string SoundItemName(int kind, int32_t number) {
    if (number < 0) return {};
    // The kind's list is type kind + 1 of the system database, and item 0 of a row holds the name.
    return DbGetString(SystemDB(), kind + 1, number, 0);
}

int32_t SoundItem(int kind, int32_t number, int item) {
    if (number < 0) return 0;
    return DbGetInt(SystemDB(), kind + 1, number, item);
}

bool SoundKindOn(int kind) {
    const int32_t setting = Game().ini.SEandBGM;
    // SE plays at setting 1 or 3, BGM and BGS at 2 or 3, and 0 silences every kind.
    if (kind == 2) return setting == 1 || setting == 3;
    return setting == 2 || setting == 3;
}

bool HasMidiSuffix(const std::string& path) {
    for (const char* suffix : {".mid", ".MID"}) {
        const size_t at = path.rfind(suffix);
        // The suffix is four characters long, so at + 5 >= size allows at most one character after
        // it: "a.mid" and "a.midX" pass, "a.midXY" does not.
        if (at != std::string::npos && at + 5 >= path.size()) return true;
    }
    return false;
}

bool ContainsMidi(const std::string& name) {
    return name.find(".mid") != std::string::npos || name.find(".MID") != std::string::npos;
}

kit::SoundBytes ReadSoundFile(const std::string& path) {
    // A stop of the player ends the read of a big file between two of its pieces.
    std::optional<std::vector<uint8_t>> bytes =
        kit::ReadWholeFileBytes(path, [] { return !kit::OpenGivenUp(); });
    // A read that yields nothing gives a null pointer; otherwise the bytes move into a shared
    // read-only buffer.
    if (!bytes) return nullptr;
    return std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
}

int32_t TicksPerFrame() {
    return Game().globals.TicksPerFrame;
}

int32_t DataVersion() {
    return Game().globals.DataVersion;
}

bool MidiEnabled() {
    return Game().globals.MidiAvailable != 0;
}

const std::string& DataFolderName() {
    return Game().globals.DataFolderName;
}

const std::string& DataFolderPath() {
    return Game().globals.DataFolderPath;
}
