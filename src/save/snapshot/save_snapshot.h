#pragma once

// A complete saved game state: the current map, SystemState, the variable store, the player
// with the followers, the picture list, the variable database and an input recording. One
// snapshot per save file lives in the save manager's cache; it is written out as the seven
// sections of a save file and read back from them, and a load applied to the running game reads
// the same sections into the live records instead.

#include <span>
#include <vector>

#include "core/input/input_recorder.h"
#include "core/system/system_state.h"
#include "data/database/database.h"
#include "data/database/database_save.h"
#include "interpreter/variables/variable_store.h"
#include "map/current_map/game_current_map.h"
#include "map/player/game_player.h"
#include "presentation/pictures/picture.h"

class SaveStream;

// What the last read of the variable-database section saw, so that a load applied to the running
// game can take the rows read already instead of reading them a second time. They are taken only
// where a second read could not give anything else: the same bytes of the file, read with the
// same database settings and code page over the same type definitions, every type record
// complete (a record without its marker keeps the one of the type it is read over) and nothing
// widened.
struct VariableDbReading {
    bool reusable = false;
    size_t section_start = 0;
    size_t section_end = 0;
    std::string data_folder;
    int code_page = 0;
    int32_t file_version = 0;
    bool text_utf8 = false;
    int8_t project_seed = 0;
    std::vector<std::vector<int32_t>> item_kinds;
    std::vector<std::vector<int32_t>> item_defaults;
};

// What the last read of the variables section saw, so that a load applied to the running game can
// take the tables read already. They are taken only where a second read could not give anything
// else: the same bytes of the file, read over a new store of the same table sizes, with as many
// common events loaded and the same code page.
struct VariablesReading {
    bool reusable = false;
    size_t section_start = 0;
    size_t section_end = 0;
    int code_page = 0;
    // The sizes of the new store's tables and the number of common events loaded.
    std::vector<size_t> shape;
};

// Where the last read of the current map's section started and whether it read the whole
// section: a load applied to the running game then takes the tiles read already, which a second
// read of the same bytes would give again.
struct MapReading {
    bool reusable = false;
    size_t section_start = 0;
};

// The parts of a snapshot; copied member by member.
struct SaveSnapshotParts {
    // Every part as a new game's part; the store reads its system values from this SystemState;
    // the recorder starts with the current random state.
    SaveSnapshotParts();

    Game_CurrentMap Map;
    SystemState State;
    VariableStore Variables;
    Game_Player Player;
    PictureList Pictures;
    Database VariableDb{kVariableDb};
    InputRecorder Recorder;
    VariableDbReading LastVariableDbRead;
    VariablesReading LastVariablesRead;
    MapReading LastMapRead;
};

struct SaveSnapshot : SaveSnapshotParts {
    SaveSnapshot() = default;
    // Copies keep the store pointed at this snapshot's own SystemState.
    SaveSnapshot(const SaveSnapshot& other) : SaveSnapshotParts(other) { LinkStore(); }
    SaveSnapshot& operator=(const SaveSnapshot& other) {
        SaveSnapshotParts::operator=(other);
        LinkStore();
        return *this;
    }

    // Points the store at this snapshot's SystemState again.
    void LinkStore();
    // Every part but the recorder back to a new game's (what a read or a variable-only slot
    // starts from).
    void ResetParts();
    // Copies the running game into the snapshot (the recorder is not touched).
    void CopyLiveGame();
};

// How a read of the sections into a snapshot went, and what it may take from earlier reads.
struct SnapshotSectionsRead {
    SaveSnapshot& snapshot;
    VariableDbProjectMemo* project_memo = nullptr;
    DataLoadStatus variable_db = DataLoadStatus::Ok;
};

// How a read of the sections into the running game went, and what it may take over.
struct LiveSectionsRead {
    SaveSnapshot* read_already = nullptr;
    // The variable database's rows the game held before the load.
    std::vector<DbTypeData>& earlier_db_rows;
    DataLoadStatus variable_db = DataLoadStatus::Ok;
};

// One section of a save: how a save writes it from a snapshot, and how a load reads it into a
// snapshot and into the running game. Every reader runs, whatever the one before it found; the
// caller judges by the stream's overrun flag.
struct SaveSection {
    const char* name;
    void (*write)(SaveSnapshot& snapshot, SaveStream& stream);
    void (*read_into_snapshot)(SnapshotSectionsRead& read, SaveStream& stream);
    void (*read_into_game)(LiveSectionsRead& read, SaveStream& stream);
};

// The seven sections in the order a save file holds them.
std::span<const SaveSection> SaveSections();

// Writes the seven sections in the stream's current pass and marks the snapshot as holding a
// save (system value 24).
bool SerialiseState(SaveSnapshot& snapshot, SaveStream& stream);

// Reads the seven sections into the snapshot (the random generator is not touched). Failures
// show in the stream's overrun flag. A variable database whose ".project" file is missing gives
// false: the game's data is gone and the program must end. With `project_memo` the definitions of
// that file are taken from an earlier read of the same bytes (see VariableDbProjectMemo).
bool DeserialiseState(SaveSnapshot& snapshot, SaveStream& stream,
                      VariableDbProjectMemo* project_memo = nullptr);

// Resets the running game and reads the seven sections into it (the random state restored).
// Same results as DeserialiseState. With `read_already`, the snapshot DeserialiseState just read
// from the same stream, its map tiles, variable tables and variable-database rows and definitions
// are moved into the game where reading them again would give the same; the snapshot is then left
// the tiles of the game's map file, the game's new tables and the rows the game held before the
// load (for the next slot read to read over): it no longer holds what the file holds.
bool DeserialiseIntoLiveGame(SaveStream& stream, SaveSnapshot* read_already = nullptr);
