#include "save/manager/save_manager.h"

#include <algorithm>
#include <ctime>
#include <span>

#include "core/datafile/data_file.h"
#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/files/safe_path.h"
#include "core/game_state.h"
#include "core/stream/save_stream.h"
#include "interpreter/variables/variable_ids.h"
#include "kit/files/atomic_file.h"
#include "kit/files/file_layer.h"
#include "kit/files/host_files.h"
#include "kit/files/path.h"
#include "kit/files/path_resolver.h"
#include "kit/files/regular_file.h"
#include "kit/system/system_info.h"
#include "messages/message_dictionary.h"
#include "save/format/save_file.h"
#include "save/services/save_services.h"

namespace {

// The ids relative to the running map event or common event mean nothing inside a save.
bool IsRelativeEventId(int32_t id) {
    return (id >= 1'100'000 && id <= 1'199'999) || (id >= 1'600'000 && id <= 1'699'999);
}
bool IsRelativeCommonId(int32_t id) {
    return id >= 1'600'000 && id <= 1'699'999;
}

std::string FullPath(int32_t slot, const std::string& name) {
    return Game().globals.ProgramFolder + SlotFileName(slot, name);
}

SaveSnapshot& CacheEntry(const std::string& key) {
    std::unique_ptr<SaveSnapshot>& entry = TheSaveManager().SnapshotCache[key];
    if (!entry) entry = std::make_unique<SaveSnapshot>();
    return *entry;
}

// A slot-0 name of the game's own choosing: only a path inside the game folder is used.
bool IsUsableSlotName(int32_t slot, const std::string& name) {
    return slot != 0 || (IsSafeRelativePath(name) &&
                         StaysInsideFolderOnDisk(Game().globals.ProgramFolder, name));
}

// Reads the slot's file into `bytes`, the buffer the last read left (see KeptReadBuffer): a
// buffer already as large is neither allocated nor filled with zeros before the file overwrites
// it. Only a regular file is read, and none larger than a save can be.
kit::RegularFileRead ReadSaveBytes(const std::string& key, std::vector<uint8_t>& bytes) {
    return kit::ReadRegularFile(kit::ResolvePath(key), kMostSaveFileBytes, kit::OverLimit::kRefuse,
                                bytes);
}

// The rows a slot read can read over: the snapshot's own, or else those kept from the last cache
// clear. The reader replaces every row's cells and a type's codes; the marker and naming mode
// it may leave alone start as a new type's.
std::vector<DbTypeData> TakeReusableDbTypes(SaveSnapshot& entry) {
    std::vector<DbTypeData> types = std::move(entry.VariableDb.TypeData);
    if (types.empty()) types = std::move(TheSaveManager().SpareDbTypes);
    TheSaveManager().SpareDbTypes.clear();
    for (DbTypeData& type : types) {
        type.Marker = DbTypeData{}.Marker;
        type.NamingMode = DbTypeData{}.NamingMode;
    }
    return types;
}

// Hands the file's buffer back to the manager when a read ends, however it ends.
struct KeptReadBuffer {
    SaveStream& stream;
    ~KeptReadBuffer() {
        if (stream.buffer.capacity() != 0)
            TheSaveManager().SpareReadBuffer = std::move(stream.buffer);
    }
};

void ShowDamagedSave(const std::string& line2, const std::string& line3) {
    ShowErrorScreen(
        true, LookupMessageText("セーブデータが破損しています、.brokenファイルに置き換えました"),
        line2, line3);
}

// A damaged file: the slot's snapshot starts afresh and the file is renamed, bytes kept.
void RefuseDamaged(const std::string& key, bool with_path) {
    *TheSaveManager().SnapshotCache[key] = SaveSnapshot();
    RenameRefusedSave(key, ".broken");
    ShowDamagedSave(with_path ? key : "", "");
}

void RefuseForeign(const std::string& key, const std::string& line2) {
    const std::string renamed = RenameRefusedSave(key, ".anotherGame");
    ShowErrorScreen(true, LookupMessageText("【セーブエラー】"), line2,
                    FormatMessageText(LookupMessageText("ファイル 「%s」 を削除して下さい"),
                                      {renamed.empty() ? key : renamed}));
}

void ShowWriteError(const std::string& path) {
    ShowErrorScreen(false,
                    LookupMessageText("エラー：セーブデータが保存できませんでした、ファイルのアクセ"
                                      "ス権限を確認してください"),
                    path, FormatProcessingLocation());
}

// A load the game cannot go on from (its message said why): the game ends, and the process with
// a failure status, as a start that fails does.
void EndGameWithFailure() {
    GameState& game = Game();
    game.control.RunState = -1;
    game.globals.StartupFailed = true;
    ShowUnshownErrors();
}

// A slot that only the variable commands made holds no map and no variable database; the game
// cannot go on from it.
void EndOnEmptySave() {
    GameState& game = Game();
    game.control.ResetFlag = 0;
    game.control.RunState = 1;
    ShowErrorScreen(true,
                    LookupMessageText("マップならびに可変DB情報が保存されていないセーブデータをロ"
                                      "ードしました、ゲームを終了します"),
                    FormatProcessingLocation(), "");
    game.control.RunState = -1;
}

// The buffer the first save of a session is assembled in: as large as the file it replaces, or
// as the last save file read, whichever is larger (a game's saves are of about one size). Grown
// from nothing by doubling, the buffer of a large save faulted in and copied about twice the
// file's size more than a buffer made once; a body larger than this buffer still grows it.
size_t FirstSaveBufferSize(const std::string& full_path) {
    const int64_t replaced = kit::FileSizeOf(full_path);
    const size_t size = std::max(replaced > 0 ? size_t(replaced) : size_t(0),
                                 TheSaveManager().SpareReadBuffer.size());
    return std::min<uint64_t>(size, kMostSaveFileBytes);
}

}  // namespace

SaveManager& TheSaveManager() {
    return Game().Part<SaveManager>();
}

void MarkSlotDirty(const std::string& full_path) {
    TheSaveManager().DirtySlots[full_path] = 1;
}

void ClearSlotDirty(const std::string& full_path) {
    TheSaveManager().DirtySlots[full_path] = 0;
}

void ClearSaveCaches() {
    SaveManager& m = TheSaveManager();
    // The slot read last keeps its database rows for the next read (the one a load reads into).
    auto last = m.SnapshotCache.find(m.LoadingPath);
    if (last != m.SnapshotCache.end() && last->second)
        m.SpareDbTypes = std::move(last->second->VariableDb.TypeData);
    m.SnapshotCache.clear();
    m.LoadedSlots.clear();
    m.MissingSlots.clear();
}

bool WriteSaveFile(bool show_errors, const std::string& full_path) {
    SaveManager& m = TheSaveManager();
    const std::string key = SlotKey(full_path);
    SaveSnapshot& snapshot = CacheEntry(key);
    if (m.SaveBuffer.empty()) m.SaveBuffer.resize(FirstSaveBufferSize(full_path));
    MsCrtRandom random(uint32_t(std::time(nullptr)));
    const size_t size = AssembleSaveFile(snapshot, Game().settings.GameTitle, random, m.SaveBuffer);
    const std::span<const uint8_t> bytes(m.SaveBuffer.data(), size);

    kit::MakeFolders(kit::ParentPath(kit::AbsolutePath(full_path)));
    const int64_t free_bytes = kit::FreeDiskBytes(Game().globals.ProgramFolder);
    if (free_bytes >= 0 && free_bytes < int64_t(bytes.size()) - 200) {
        if (show_errors) {
            ShowErrorScreen(
                true, LookupMessageText("セーブ処理エラー：ハードディスク容量が足りませんでした"),
                LookupMessageText("不要なデータを削除して、ファイル容量を増やしてください"),
                FormatProcessingLocation());
        }
        return false;
    }
    if (!kit::ReplaceFileAtomically(full_path, bytes)) {
        if (show_errors) ShowWriteError(full_path);
        return false;
    }
    // Each player killed while it wrote this slot left a whole save behind in a temporary file.
    kit::RemoveAbandonedTemporaries(full_path);
    m.LoadedSlots[key] = true;
    m.MissingSlots[key] = false;
    ClearSlotDirty(full_path);
    return true;
}

void ResetSaveManager() {
    // A variable written into a slot in this frame is not lost with the old manager.
    FlushSaveSlots();
    Game().ReplacePart<SaveManager>();
}

void FlushSaveSlots() {
    // Writing may report nothing, so a failed slot is dropped with the rest.
    const std::map<std::string, int> dirty = std::move(TheSaveManager().DirtySlots);
    TheSaveManager().DirtySlots.clear();
    for (const auto& [path, mark] : dirty)
        if (mark == 1) WriteSaveFile(false, path);
}

bool SaveToSlot(int32_t slot, const std::string& name) {
    if (ReplayMode()) return true;
    GameState& game = Game();
    if (!IsUsableSlotName(slot, name)) {
        if (game.globals.TestPlayFlag == 1) {
            ShowErrorScreen(true,
                            LookupMessageText("[セーブ処理] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定"
                                              "(..)が行われています。"),
                            LookupMessageText("ゲームフォルダ外部にはファイル出力できません。"),
                            FormatProcessingLocation());
        }
        return false;
    }
    const std::string path = FullPath(slot, name);
    CacheEntry(SlotKey(path)).CopyLiveGame();
    // The snapshot was copied first, so it keeps the slot number the game had before.
    game.state.CurrentSaveNumber = slot;
    return WriteSaveFile(true, path);
}

bool LoadSlot(int32_t slot, bool apply, bool replay, const std::string& name) {
    if (!IsUsableSlotName(slot, name)) return false;
    GameState& game = Game();
    SaveManager& m = TheSaveManager();
    const std::string key = SlotKey(FullPath(slot, name));
    if (!apply && !replay) {
        if (m.LoadedSlots[key]) return true;
        if (m.MissingSlots[key]) return false;
    }
    m.LoadingPath = key;
    SaveStream stream;
    const KeptReadBuffer keep_buffer{stream};
    std::vector<uint8_t> bytes = std::move(m.SpareReadBuffer);
    const kit::RegularFileRead read = ReadSaveBytes(key, bytes);
    if (read != kit::RegularFileRead::kRead) m.SpareReadBuffer = std::move(bytes);
    if (read == kit::RegularFileRead::kTooLarge) {
        m.MissingSlots[key] = false;
        m.LoadedSlots[key] = false;
        CacheEntry(key);
        RefuseDamaged(key, true);
        return false;
    }
    if (read != kit::RegularFileRead::kRead) {
        m.MissingSlots[key] = true;
        return false;
    }
    m.MissingSlots[key] = false;
    SaveSnapshot& entry = CacheEntry(key);
    std::vector<DbTypeData> reusable_db_types = TakeReusableDbTypes(entry);
    entry.ResetParts();
    entry.State.SaveLoadResult = 0;
    m.LoadedSlots[key] = false;

    OpenedSave opened;
    switch (OpenSaveFile(std::move(bytes), stream, game.settings.GameTitle, opened)) {
        case SaveHeaderCheck::Accepted:
            break;
        case SaveHeaderCheck::TooShort:
        case SaveHeaderCheck::HeaderCutOff:
            return false;
        case SaveHeaderCheck::BadMarker:
            RefuseDamaged(key, false);
            return false;
        case SaveHeaderCheck::AnotherGame:
            RefuseForeign(key, FormatMessageText(
                                   LookupMessageText("異なるゲーム「%s」のセーブデータをロードしよ"
                                                     "うとしました。セーブファイル名を変更します"),
                                   {opened.title}));
            return false;
        case SaveHeaderCheck::NewerVersion:
            RefuseForeign(key,
                          "新しい実行ファイルで生成されたセーブデータをロードしようとしました"
                          "。\n読み込めないためセーブファイル名を変更します。");
            return false;
    }

    // The file is read into the slot's snapshot first and judged as a whole; only a file that
    // passes every check is then read into the running game.
    const size_t sections_start = stream.position;
    game.control.RunningInterpreter = nullptr;
    entry.VariableDb.TypeData = std::move(reusable_db_types);
    if (!DeserialiseState(entry, stream, &m.ProjectMemo)) {
        EndGameWithFailure();
        return false;
    }
    switch (CheckSaveTrailer(stream, opened)) {
        case SaveTrailerCheck::Accepted:
            break;
        case SaveTrailerCheck::Damaged:
            RefuseDamaged(key, true);
            return false;
        case SaveTrailerCheck::TrailerMissing:
            return false;
        case SaveTrailerCheck::BadTrailer:
            RefuseDamaged(key, false);
            return false;
        case SaveTrailerCheck::CheckValueWrong:
            // The file was changed outside the game: renamed, reported, and the program ends.
            *m.SnapshotCache[key] = SaveSnapshot();
            BreakDataFile(kit::ResolvePath(key));
            EndGameWithFailure();
            return false;
    }
    entry.LinkStore();
    entry.State.SaveLoadResult = 1;
    m.LoadedSlots[key] = true;

    if (replay) {
        game.control.RunState = 0;
        SetReplayMode(true);
        SetReplayFinished(false);
        LiveInputRecorder() = entry.Recorder;
        LiveInputRecorder().PlaybackIndex = 0;
        LiveInputRecorder().FramesPlayed = 0;
        return true;
    }
    if (!apply) return true;
    if (DbTypeCount(entry.VariableDb) == 0) {
        EndOnEmptySave();
        return false;
    }
    stream.position = sections_start;
    stream.overrun = false;
    if (!DeserialiseIntoLiveGame(stream, &entry)) {
        // The game may have taken sections of the snapshot: the file is read again when the slot
        // is next asked for.
        m.LoadedSlots[key] = false;
        EndGameWithFailure();
        return false;
    }
    game.state.CurrentSaveNumber = slot;
    ClearSaveCaches();
    return true;
}

bool ForgetSlot(const std::string& name) {
    SaveManager& m = TheSaveManager();
    const std::string path = Game().globals.ProgramFolder + name;
    const std::string key = SlotKey(path);
    const bool known = m.LoadedSlots.contains(key);
    if (known) {
        auto entry = m.SnapshotCache.find(key);
        if (entry != m.SnapshotCache.end() && entry->second)
            entry->second->State.SaveLoadResult = 0;
    }
    m.MissingSlots[key] = true;
    m.LoadedSlots[key] = false;
    ClearSlotDirty(path);
    return known;
}

int32_t ReadSlotVariable(int32_t slot, int32_t id, const std::string& name) {
    if (slot < 0 || IsRelativeEventId(id)) return 0;
    if (!LoadSlot(slot, false, false, name)) return 0;
    SaveSnapshot& entry = CacheEntry(SlotKey(FullPath(slot, name)));
    return entry.Variables.ReadVariable(id, &entry.VariableDb);
}

std::string ReadSlotStringVariable(int32_t slot, int32_t id, const std::string& name) {
    if (slot < 0) return LookupMessageText("ERROR -1番目以下のデータを読みに行っています");
    if (IsRelativeCommonId(id)) return "";
    if (!LoadSlot(slot, false, false, name)) return "";
    SaveSnapshot& entry = CacheEntry(SlotKey(FullPath(slot, name)));
    return entry.Variables.ReadStringVariable(id, &entry.VariableDb);
}

namespace {

// The snapshot a variable command writes into: the slot's, read from its file when there is
// one, or a fresh one whose (empty) file is made at once so the slot exists.
SaveSnapshot* SlotForWriting(int32_t slot, const std::string& name, std::string& path) {
    if (!IsUsableSlotName(slot, name)) return nullptr;
    SaveManager& m = TheSaveManager();
    LoadSlot(slot, false, false, name);
    path = FullPath(slot, name);
    const std::string key = SlotKey(path);
    SaveSnapshot& entry = CacheEntry(key);
    if (!m.LoadedSlots[key]) {
        entry.ResetParts();
        entry.LinkStore();
        kit::MakeFolders(kit::ParentPath(kit::AbsolutePath(path)));
        // A file that exists but could not be read is left as it is until the flush replaces it.
        if (!kit::PathExists(path) && !kit::WriteWholeFile(path, "")) ShowWriteError(path);
    }
    return &entry;
}

void MarkWritten(const std::string& path) {
    SaveManager& m = TheSaveManager();
    const std::string key = SlotKey(path);
    MarkSlotDirty(path);
    m.MissingSlots[key] = false;
    m.LoadedSlots[key] = true;
}

}  // namespace

void WriteSlotVariable(int32_t slot, int32_t id, int32_t value, const std::string& name) {
    if (IsRelativeEventId(id)) return;
    std::string path;
    SaveSnapshot* entry = SlotForWriting(slot, name, path);
    if (entry == nullptr) return;
    entry->Variables.StoreVariable(id, value, &entry->VariableDb);
    MarkWritten(path);
}

void WriteSlotStringVariable(int32_t slot, int32_t id, const std::string& text,
                             const std::string& name) {
    if (IsRelativeCommonId(id)) return;
    std::string path;
    SaveSnapshot* entry = SlotForWriting(slot, name, path);
    if (entry == nullptr) return;
    entry->Variables.StoreStringVariable(id, &entry->VariableDb, text);
    MarkWritten(path);
}
