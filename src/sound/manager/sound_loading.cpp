// Loading sound files into kit handles and giving them back: by number from the system
// database's lists, by file name into the name maps, MIDI songs registered with the MIDI
// player, and the loop tags of music files.

#include <algorithm>

#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/errors/runtime_log.h"
#include "core/game_state.h"
#include "data/database/database.h"
#include "kit/audio/audio.h"
#include "kit/audio/decoder.h"
#include "messages/message_dictionary.h"
#include "sound/manager/loop_tags.h"
#include "sound/manager/sound_context.h"
#include "sound/manager/sound_manager.h"
#include "sound/manager/sound_messages.h"
#include "sound/midi/midi_player.h"

namespace {

kit::SoundStorage StorageFor(int kind) {
    // Effects start without delay; music stays compressed and is decoded while it plays.
    return kind == kSoundSe ? kit::SoundStorage::kDecoded : kit::SoundStorage::kCompressed;
}

// The handle shares `image` with this loader; music keeps it while it lives.
int32_t CreateHandle(int kind, const kit::SoundBytes& image, const std::string& path) {
    const int32_t handle = kit::CreateSoundFromBytes(image, StorageFor(kind));
    if (handle > 0) return handle;
    ReportUnplayableSound(path, *image);
    return -1;
}

// A MIDI file the player cannot read plays nothing; the runtime log says which.
void RegisterMidiSong(const std::vector<uint8_t>& image, int32_t song_id, const std::string& path) {
    if (AddMidiFromMemory(image.data(), image.size(), song_id) == kMidiFileUnreadable) {
        AppendRuntimeLog(FormatSoundMessage(
            "MIDI ファイル %s は再生しません: MIDI ファイルとして読めません\n", {path}));
    }
}

bool HeldBySeQueue(const SoundManager& m, int32_t handle) {
    return std::find(m.SeQueue.handles.begin(), m.SeQueue.handles.end(), handle) !=
           m.SeQueue.handles.end();
}

bool NamedAnywhere(const SoundManager& m, int32_t handle) {
    if (handle == m.Bgm.Handle || handle == m.Bgs.Handle || HeldBySeQueue(m, handle)) return true;
    for (const auto& numbers : m.NumberHandles) {
        for (const auto& [number, h] : numbers) {
            if (h == handle) return true;
        }
    }
    for (int kind : {kSoundBgm, kSoundSe}) {
        for (const auto& [path, h] : SoundNameMap(kind)) {
            if (h == handle) return true;
        }
    }
    return false;
}

void ForgetHandleInNameMap(int kind, int32_t handle, bool all_entries) {
    auto& map = SoundNameMap(kind);
    for (auto it = map.begin(); it != map.end();) {
        if (it->second == handle) {
            it = map.erase(it);
            if (!all_entries) return;
        } else {
            ++it;
        }
    }
}

}  // namespace

// The entry count of system database type kind + 1, floored at 0 so callers' loops run no times on
// a negative count.
int32_t SoundListEntryCount(int kind) {
    return std::max(0, DbDataCount(SystemDB(), kind + 1));
}

bool LoadSoundByNumber(int kind, int number) {
    SoundManager& m = TheSoundManager();
    // Number -1 is the stop request; there is nothing to load, and it counts as success.
    if (number == -1) return true;
    if (kind != kSoundSe && !SoundKindOn(kind)) return true;
    // MIDI mark 1 means PreloadSounds handed this number to the MIDI player; no kit handle is
    // made, so the call reports false.
    if (kind == kSoundBgm && m.MidiMark(number) == 1) return false;
    if (kind == kSoundSe && !SoundKindOn(kind)) return true;
    // Numbers from SoundListCount on are the by-name slots, which PlaySoundByName fills through
    // LoadSoundByName, so they report success without loading here.
    if (number >= SoundListCount(kind)) return true;
    // An existing handle means the number is already loaded, and it is kept.
    if (m.Handle(kind, number) != 0) return true;
    const std::string file = SoundItemName(kind, number);
    // The path is built with DataFolderPath here, while the by-name loaders and the name-map keys
    // use DataFolderName.
    const std::string path = DataFolderPath() + file;
    const kit::SoundBytes image = ReadSoundFile(path);
    // A read that a stop of the player ended says nothing: the file is not at fault.
    if (!image && kit::OpenGivenUp()) return false;
    if (!image) {
        // A blank file name in the list gets its own message, naming type kind + 1 and the number;
        // otherwise the missing path is named.
        const std::string message =
            file.empty() ? FormatSoundMessage(
                               "ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d のファイル名を読み込もうとしましたが空欄です。"
                               "ファイル名を設定してください。",
                               {kind + 1, number})
                         : FormatSoundMessage("ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d:%s が見つかりません",
                                              {kind + 1, number, path});
        ShowSoundError(LookupMessageText("音声ファイル読み込みエラー"), message,
                       FormatProcessingLocation());
        return false;
    }
    // A BGS or SE entry naming a MIDI file is shown on the error screen and nothing is loaded;
    // only BGM goes to the MIDI player.
    if (kind == kSoundBgs && ContainsMidi(file)) {
        ShowSoundError(LookupMessageText("音声ファイル読み込みエラー  BGSにMIDIが設定されています"),
                       file, FormatProcessingLocation());
        return false;
    }
    if (kind == kSoundSe && ContainsMidi(file)) {
        ShowSoundError(LookupMessageText("音声ファイル読み込みエラー　SEにMIDIが設定されています"),
                       file, FormatProcessingLocation());
        return false;
    }
    const int32_t handle = CreateHandle(kind, image, path);
    if (handle == -1) return false;
    // The number is entered only once the handle is good, so every failure above leaves the number
    // at 0 (none). The frequency recorded next is the base for later pitch percents.
    m.NumberHandles[static_cast<size_t>(kind)][number] = handle;
    m.DefaultFrequencies[handle] = kit::GetSoundFrequency(handle);
    // SE files are never searched for loop tags; BGM and BGS files are.
    if (kind != kSoundSe) ReadLoopTags(handle, image->data(), image->size());
    return true;
}

void PreloadSounds() {
    SoundManager& m = TheSoundManager();
    // An empty MidiMarks means the tables were never sized, and SetMidiMark ignores numbers
    // outside the table, so they must be sized first.
    if (m.MidiMarks.empty()) ResizeSoundTables();
    // Only BGM entries whose path ends in .mid or .MID are read. Each gets mark 1 (song id number
    // + 1) or -1 (missing); other entries' marks are left as they are and load on demand.
    for (int32_t i = 0; i < SoundListCount(kSoundBgm); ++i) {
        const std::string file = SoundItemName(kSoundBgm, i);
        const std::string path = DataFolderName() + file;
        if (!HasMidiSuffix(path)) continue;
        const kit::SoundBytes image = ReadSoundFile(path);
        // A stopped player ends the whole preload before Preloaded is set, so the next PlaySound
        // tries again.
        if (!image && kit::OpenGivenUp()) return;
        if (!image) {
            m.SetMidiMark(i, -1);
            if (!path.empty()) {
                ShowSoundError(
                    LookupMessageText("MIDI読み込みエラー"),
                    FormatSoundMessage("[初期化]MIDIファイル Type%d-%d:%s が見つかりません\n",
                                       {1, i, file}),
                    "");
            }
            continue;
        }
        // With MIDI disabled the song is not registered but is still marked 1, so PlayBgm sees a
        // MIDI number and returns at its MidiEnabled check.
        if (MidiEnabled()) RegisterMidiSong(*image, i + 1, path);
        m.SetMidiMark(i, 1);
    }
    m.Preloaded = 1;
}

// The by-name loader, called with the by-name slot. For BGM the slot's MIDI mark is set first. A
// non-MIDI file already in the name map is not read again, while a MIDI file is registered again
// as song slot + 1 on each call.
void LoadSoundByName(int kind, int slot, const std::string& name) {
    SoundManager& m = TheSoundManager();
    const std::string path = DataFolderName() + name;
    bool midi = false;
    if (kind == kSoundBgm) {
        midi = HasMidiSuffix(path);
        m.SetMidiMark(slot, midi ? 1 : 0);
    }
    if (!midi && SoundNameMap(kind).count(path) != 0) return;
    // The picture-suffix check only warns, at most once per call, and the load goes on after the
    // message.
    for (const char* image_suffix : {".png", ".PNG", ".jpg", ".JPG"}) {
        if (path.find(image_suffix) == std::string::npos) continue;
        ShowSoundError(
            LookupMessageText("音声ファイル読み込みエラー　強制終了の可能性があります"),
            FormatSoundMessage("ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」は画像ファイルの可能性があります", {path}),
            FormatProcessingLocation());
        break;
    }
    const kit::SoundBytes image = ReadSoundFile(path);
    if (!image && kit::OpenGivenUp()) return;
    if (!image) {
        ShowSoundError(LookupMessageText("音声ファイル読み込みエラー"),
                       FormatSoundMessage("ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」が見つかりません\n", {path}), "");
        return;
    }
    // A MIDI BGM is registered with the MIDI player only, so it gets no name-map entry and no kit
    // handle.
    if (kind == kSoundBgm && midi) {
        RegisterMidiSong(*image, slot + 1, path);
        return;
    }
    // A sampled BGM taking this slot removes any MIDI song registered earlier under the same id,
    // slot + 1.
    if (kind == kSoundBgm) DeleteMidiListItem(slot + 1);
    const int32_t handle = CreateHandle(kind, image, path);
    if (handle == -1) return;
    // The key is DataFolderName + name, the same key PlaySoundByName and LoadKeptSoundByName look
    // up.
    SoundNameMap(kind)[path] = handle;
    m.DefaultFrequencies[handle] = kit::GetSoundFrequency(handle);
    if (kind == kSoundBgm) ReadLoopTags(handle, image->data(), image->size());
}

void ReadLoopTags(int32_t handle, const uint8_t* image, size_t size) {
    SoundManager& m = TheSoundManager();
    const LoopTags tags = FindLoopTags(image, size);
    // The tags count the samples of the part of the file that holds them (a tagging tool writes
    // them in a chained Ogg Vorbis link's own samples), which the handle may play at another
    // rate.
    const auto played = [&](int64_t samples) {
        // The conversion result is capped at 0x7FFFFFFF so that it fits int32_t.
        return static_cast<int32_t>(
            std::min<int64_t>(kit::SoundSamplesOfFilePart(handle, tags.at, samples), 0x7FFFFFFF));
    };
    // A tag of 0 counts as absent, and the maps are then left as they are.
    if (tags.start != 0) m.LoopStarts[handle] = played(tags.start);
    // The loop end is start + length in the tagged part's samples before conversion; for example,
    // start 44100 and length 88200 give 132300.
    if (tags.length != 0) m.LoopEnds[handle] = played(tags.start + tags.length);
}

bool UnloadSound(int kind, int number) {
    SoundManager& m = TheSoundManager();
    // Refuses negative numbers, numbers without a handle, and the handles the BGM or BGS channel
    // plays now. It returns true only when it deleted a handle.
    if (number < 0) return false;
    const int32_t handle = m.Handle(kind, number);
    if (handle == 0 || handle == m.Bgm.Handle || handle == m.Bgs.Handle) return false;
    kit::StopSound(handle);
    kit::DeleteSound(handle);
    m.DefaultFrequencies[handle] = 0;
    m.NumberHandles[static_cast<size_t>(kind)][number] = 0;
    // For a by-name slot, the name map may also key the slot's file under DataFolderName + name,
    // and that entry is stopped, deleted and erased too.
    if (number >= SoundListCount(kind)) {
        auto& map = SoundNameMap(kind);
        auto it = map.find(DataFolderName() + SoundItemName(kind, number));
        if (it != map.end()) {
            kit::StopSound(it->second);
            kit::DeleteSound(it->second);
            map.erase(it);
        }
    }
    return true;
}

// Releases a handle its caller is done with, such as a replaced music sound or a finished SE. A
// handle still heard as the kind's current music, or still held by the SE queue, is kept.
void UnloadSoundHandle(int kind, int32_t handle) {
    SoundManager& m = TheSoundManager();
    if (handle == 0) return;
    if ((kind == kSoundBgm || kind == kSoundBgs) && handle == m.Music(kind).Handle) return;
    if (kind == kSoundSe && HeldBySeQueue(m, handle)) return;
    const int32_t count = SoundListEntryCount(kind);
    bool deleted = false;
    // Only the first number that maps to the handle is cleared and the handle deleted.
    for (int32_t n = 0; n < count; ++n) {
        if (m.Handle(kind, n) != handle) continue;
        m.DefaultFrequencies[handle] = 0;
        m.NumberHandles[static_cast<size_t>(kind)][n] = 0;
        kit::StopSound(handle);
        kit::DeleteSound(handle);
        deleted = true;
        break;
    }
    // One name-map entry naming the handle is dropped, whether or not a number held it.
    ForgetHandleInNameMap(kind, handle, false);
    // A handle that no table names any more (a by-name sound whose slot was taken again) would
    // otherwise loop on unheard until the next full release.
    if (!deleted && !NamedAnywhere(m, handle)) {
        kit::StopSound(handle);
        kit::DeleteSound(handle);
    }
}

// With all false, handles still playing and SEs still queued are kept, and only the numbered
// tables are walked. With all true, every kit sound is deleted afterwards and both name maps are
// cleared, so by-name handles go too. It always returns true.
bool ReleaseSounds(bool all) {
    SoundManager& m = TheSoundManager();
    for (int kind = 0; kind < 3; ++kind) {
        auto& numbers = m.NumberHandles[static_cast<size_t>(kind)];
        if (numbers.empty()) continue;
        const int32_t count = SoundListEntryCount(kind);
        for (int32_t n = 0; n < count; ++n) {
            const int32_t handle = m.Handle(kind, n);
            if (handle == 0) continue;
            if (!all) {
                if (kit::IsSoundPlaying(handle) != 0) continue;
                if (kind == kSoundSe && HeldBySeQueue(m, handle)) continue;
            }
            kit::DeleteSound(handle);
            m.DefaultFrequencies[handle] = 0;
            numbers[n] = 0;
            // The same handle may also be keyed by path; every such key goes, so no map keeps
            // naming the deleted handle.
            ForgetHandleInNameMap(kind, handle, true);
        }
    }
    if (all) {
        kit::DeleteAllSounds();
        SoundNameMap(kSoundBgm).clear();
        SoundNameMap(kSoundSe).clear();
    }
    return true;
}

// PlaySoundByName calls this when a start position is given, so that LoadSoundByName reads the
// file into a new handle.
void ForgetSoundName(const std::string& path) {
    for (int kind : {kSoundBgm, kSoundSe}) {
        auto& map = SoundNameMap(kind);
        auto it = map.find(path);
        if (it == map.end()) continue;
        kit::DeleteSound(it->second);
        map.erase(it);
    }
}

// Counts only numbered handles up to each list's entry count; name-map entries are not counted.
int CountLoadedSounds() {
    const SoundManager& m = TheSoundManager();
    int count = 0;
    for (int kind = 0; kind < 3; ++kind) {
        const int32_t entries = SoundListEntryCount(kind);
        for (int32_t n = 0; n < entries; ++n) count += m.Handle(kind, n) != 0 ? 1 : 0;
    }
    return count;
}

std::vector<std::string> LoadedSoundNames() {
    const SoundManager& m = TheSoundManager();
    std::vector<std::string> names;
    for (int kind = 0; kind < 3; ++kind) {
        const int32_t entries = SoundListEntryCount(kind);
        for (int32_t n = 0; n < entries; ++n) {
            // Numbered entries give the list's file names, while name-map entries give full keys
            // with the folder. A by-name sound whose slot also holds its handle is listed twice.
            if (m.Handle(kind, n) != 0) names.push_back(SoundItemName(kind, n));
        }
    }
    for (int kind : {kSoundBgm, kSoundSe}) {
        for (const auto& [path, handle] : SoundNameMap(kind)) names.push_back(path);
    }
    return names;
}

bool ResizeSoundTables() {
    SoundManager& m = TheSoundManager();
    // The MIDI marks are sized to the BGM list count plus 20, and every mark is reset to 0.
    // VolumeScale is set to 2.5, and UpdateSound sets it again each frame by data version.
    m.MidiMarks.assign(static_cast<size_t>(std::max(0, SoundListEntryCount(kSoundBgm) + 20)), 0);
    m.VolumeScale = 2.5;
    return true;
}

void AppendSoundEntry(int kind, int number, const std::string& name,
                      const std::array<int32_t, 3>& values) {
    Database& db = SystemDB();
    // Negative numbers are ignored. The list grows to number + 1 when needed, then item 0 and
    // items 1..3 are written.
    if (number < 0) return;
    if (DbDataCount(db, kind + 1) <= number) SetDbDataCount(db, kind + 1, number + 1);
    DbSetString(db, kind + 1, number, 0, name);
    for (int item = 1; item <= 3; ++item) DbSetInt(db, kind + 1, number, item, values[item - 1]);
}

void LoadKeptSoundByName(int kind, int number, const std::string& name) {
    LoadSoundByName(kind, number, name);
    auto& map = SoundNameMap(kind);
    auto it = map.find(DataFolderName() + name);
    // A load that failed or went to the MIDI player has no name-map entry, so the number is
    // entered as 0.
    TheSoundManager().NumberHandles[static_cast<size_t>(kind)][number] =
        it == map.end() ? 0 : it->second;
}
