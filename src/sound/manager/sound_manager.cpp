/*
 * Reads the SoundManager tables with defaults instead of inserting entries: a missing number or
 * handle reads 0, and a MIDI mark outside the table reads 0 and is never written. The manager and
 * the two name maps are parts of the game state, reached through Game().Part. BGM and BGS share
 * name map 0, and SE uses map 1.
 */
#include "sound/manager/sound_manager.h"

#include "core/game_state.h"

int32_t SoundManager::Handle(int kind, int32_t number) const {
    const auto& numbers = NumberHandles[static_cast<size_t>(kind)];
    // find is used rather than operator[], so a read never adds a 0 entry to the number map.
    auto it = numbers.find(number);
    return it == numbers.end() ? 0 : it->second;
}

int32_t SoundManager::DefaultFrequency(int32_t handle) const {
    auto it = DefaultFrequencies.find(handle);
    return it == DefaultFrequencies.end() ? 0 : it->second;
}

int32_t SoundManager::MidiMark(int32_t number) const {
    if (number < 0 || number >= static_cast<int32_t>(MidiMarks.size())) return 0;
    return MidiMarks[static_cast<size_t>(number)];
}

void SoundManager::SetMidiMark(int32_t number, int32_t mark) {
    if (number >= 0 && number < static_cast<int32_t>(MidiMarks.size()))
        MidiMarks[static_cast<size_t>(number)] = mark;
}

SoundManager& TheSoundManager() {
    return Game().Part<SoundManager>();
}

std::map<std::string, int32_t>& SoundNameMap(int kind) {
    return Game().Part<SoundNameMaps>().Maps[kind == kSoundSe ? 1 : 0];
}
