#include "sound/midi/midi_player.h"

#include <cstring>

#include "core/game_state.h"
#include "kit/audio/midi.h"
#include "kit/audio/midi_module.h"

namespace {

void PutInt(uint8_t* at, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
    at[2] = uint8_t(v >> 16);
    at[3] = uint8_t(v >> 24);
}

bool Loaded() {
    return kit::MidiSynthStarted();
}

MidiPlayerMissing& Missing() {
    static MidiPlayerMissing missing;
    return missing;
}

}  // namespace

void BeginLoadingMidiPlayer() {
    kit::BeginLoadingMidiModule();
}

int LoadMidiPlayer() {
    MidiPlayerMissing& missing = Missing();
    missing = MidiPlayerMissing{};
    // Without its module no font can play: that is what the player hears of first.
    if (kit::TheMidiModule() == nullptr) {
        missing.module = kit::TheMidiModuleFailure();
        return 1;
    }
    // The font is read on a thread of its own once the first song is loaded: neither the first
    // frame nor a game that plays no MIDI waits for it.
    const std::string& named = Game().ini.SoundFont;
    if (!kit::StartMidiSynthInBackground(named)) {
        if (named.empty()) {
            missing.no_sound_font = true;
            return 1;
        }
        missing.unreadable_font = named;
        missing.unreadable_reason = kit::WhySoundFontUnreadable(named);
        missing.installed_font = kit::FindDefaultSoundFont();
        return 1;
    }
    return 0;
}

void HoldMidiFontRead() {
    kit::HoldMidiFontRead(true);
}

void ReleaseMidiFontRead() {
    kit::HoldMidiFontRead(false);
}

MidiPlayerMissing WhyMidiPlayerIsMissing() {
    return Missing();
}

int OpenMidiDevice(int /*device*/) {
    // The synthesizer renders into the mixer; there is no device to choose.
    return Loaded() ? 0 : kMidiCallMissing;
}

int PlayMidi(int32_t song_id, int32_t position, int32_t key_shift) {
    if (!Loaded()) return kMidiCallMissing;
    return kit::PlayMidiSong(song_id, position, key_shift) ? 0 : 1;
}

void StopMidi() {
    kit::StopMidiSong();
}

void PauseMidi() {
    kit::PauseMidiSong();
}

void RestartMidi() {
    kit::ResumeMidiSong();
}

void SetMidiTempo(float rate) {
    kit::SetMidiSongTempo(rate);
}

void SetMidiVolume(int32_t volume) {
    kit::SetMidiSongVolume(volume);
}

void GetMidiStatus(std::array<uint8_t, 20>& block) {
    if (!Loaded()) return;
    PutInt(&block[0], kit::MidiSongPlaying() ? 1 : 0);
    PutInt(&block[8], static_cast<int32_t>(kit::MidiSongPositionMs()));
}

int AddMidiFromMemory(const uint8_t* image, size_t size, int32_t song_id) {
    if (!Loaded()) return kMidiCallMissing;
    return kit::AddMidiSong(song_id, image, size) ? 0 : kMidiFileUnreadable;
}

void DeleteMidiListItem(int32_t song_id) {
    kit::DeleteMidiSong(song_id);
}

void ClearMidiList() {
    kit::ClearMidiSongs();
}

int GetMidiSongInfo(std::array<uint8_t, 36>& block, int32_t song_id) {
    if (!Loaded()) return kMidiCallMissing;
    PutInt(&block[4], static_cast<int32_t>(kit::MidiSongLengthMs(song_id)));
    return 0;
}
