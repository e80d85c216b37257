#pragma once

// The only way the runtime touches save files. One snapshot per save file lives in a cache,
// keyed by the file's lower-cased full path, so that names differing only in case share an
// entry. Variables written into a slot change only the cached snapshot; the slot is written out
// by the next flush (every frame's end, and before anything that could lose the change).

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "save/snapshot/save_snapshot.h"

struct SaveManager {
    std::map<std::string, std::unique_ptr<SaveSnapshot>> SnapshotCache;
    // The cached snapshot holds what the file holds (read, written, or made by the variable
    // commands for a slot without a file).
    std::map<std::string, bool> LoadedSlots;
    // The file was not found at the last attempt to read it.
    std::map<std::string, bool> MissingSlots;
    std::string LoadingPath;
    // Keyed by the full path as formed (not lower-cased): 1 = write at the next flush.
    std::map<std::string, int> DirtySlots;
    // Variable-database rows kept from the last cleared snapshot for the next slot read to read
    // over, so that a load after a load neither frees nor allocates a row.
    std::vector<DbTypeData> SpareDbTypes;
    // The buffer of the last file read, for the next read to read into.
    std::vector<uint8_t> SpareReadBuffer;
    // The buffer the last save was assembled in, kept whole for the next save to write over.
    std::vector<uint8_t> SaveBuffer;
    // The variable database's definitions as the slot reads last read them from its ".project"
    // file, for the next read of the same file to copy.
    VariableDbProjectMemo ProjectMemo;
};

// A slot file larger than this is refused as damaged without being read: no state a game can
// hold comes near it (see docs/decisions/save.md), and a load holds the file several times over.
inline constexpr uint64_t kMostSaveFileBytes = uint64_t(1) << 30;

// The manager of the running game (kept with the game state).
SaveManager& TheSaveManager();

// The name of a slot's file below the program folder: "<prefix>NN.sav" for a non-zero slot
// (at least two digits, a negative number keeping its sign), `name` itself for slot 0.
std::string SlotFileName(int32_t slot, const std::string& name);
// The key of a full path: every byte lower-cased.
std::string SlotKey(const std::string& full_path);

// Writes the cached snapshot of `full_path` to its file (replacing the old file only once the
// new one is complete). With `show_errors` a failure is reported on the error screen.
bool WriteSaveFile(bool show_errors, const std::string& full_path);

void MarkSlotDirty(const std::string& full_path);
void ClearSlotDirty(const std::string& full_path);
void ClearSaveCaches();

// Gives a refused file a new name: `path` + `suffix`, one more "x" while that name is taken.
// Returns the new name ("" when no rename succeeded). The file's bytes are kept as they are.
std::string RenameRefusedSave(const std::string& path, const std::string& suffix);
