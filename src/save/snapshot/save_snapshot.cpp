#include "save/snapshot/save_snapshot.h"

#include <algorithm>

#include "core/frame/frame_clock.h"
#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "core/input/input_state.h"
#include "core/random/game_random.h"
#include "core/stream/save_stream.h"
#include "data/database/database_file.h"
#include "data/database/database_save.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/text/message_text.h"
#include "interpreter/variables/live_variable_host.h"
#include "interpreter/variables/variable_save.h"
#include "kit/files/path_resolver.h"
#include "messages/message_language.h"
#include "presentation/pictures/picture_save.h"
#include "presentation/services/presentation_services.h"
#include "save/services/save_services.h"
#include "save/snapshot/loaded_system_state.h"
#include "sound/services/sound_services.h"

namespace {

DataLoadStatus ReadVariableDb(Database& db, SaveStream& stream,
                              VariableDbReadReport* report = nullptr,
                              VariableDbProjectMemo* project_memo = nullptr) {
    return LoadVariableDb(
        db, stream, Game().globals.DataFolderPath,
        [](std::string_view text) { return ConvertOldControlTokens(std::string(text)); }, report,
        project_memo);
}

// Reads the section into the snapshot and notes what the read depended on.
DataLoadStatus ReadSnapshotVariableDb(SaveSnapshot& snapshot, SaveStream& stream,
                                      VariableDbProjectMemo* project_memo) {
    VariableDbReading& reading = snapshot.LastVariableDbRead;
    reading = VariableDbReading{};
    reading.section_start = stream.position;
    const DatabaseState& databases = Databases();
    reading.data_folder = Game().globals.DataFolderPath;
    reading.code_page = CodePageIndex();
    reading.file_version = databases.DbFileVersion;
    reading.text_utf8 = databases.LastDataTextUtf8;
    reading.project_seed = databases.VariableDbProjectSeed;
    VariableDbReadReport report;
    const DataLoadStatus status =
        ReadVariableDb(snapshot.VariableDb, stream, &report, project_memo);
    reading.section_end = stream.position;
    reading.reusable = status == DataLoadStatus::Ok && !stream.overrun &&
                       report.every_record_complete && !report.widened;
    if (reading.reusable) {
        reading.item_kinds = databases.VariableDbItemKinds;
        reading.item_defaults = databases.VariableDbItemDefaults;
    }
    return status;
}

// Whether reading the section at the stream's position into the live database now would give
// exactly what the snapshot's read gave.
bool SameReadAsSnapshot(const SaveSnapshot& snapshot, const SaveStream& stream) {
    const VariableDbReading& reading = snapshot.LastVariableDbRead;
    const DatabaseState& databases = Databases();
    return reading.reusable && stream.position == reading.section_start && !stream.overrun &&
           reading.data_folder == Game().globals.DataFolderPath &&
           reading.code_page == CodePageIndex() &&
           reading.file_version == databases.DbFileVersion &&
           reading.text_utf8 == databases.LastDataTextUtf8 &&
           reading.project_seed == databases.VariableDbProjectSeed &&
           reading.item_kinds == databases.VariableDbItemKinds &&
           reading.item_defaults == databases.VariableDbItemDefaults &&
           snapshot.VariableDb.Types == VariableDB().Types;
}

// The live read of the section, or the snapshot's rows when a read would give the same: the
// definitions are read again over those of the game's file, which (read the same way) they
// already equal, and every record replaces its type's marker, naming mode, codes and rows.
// The snapshot is left holding `earlier_rows` (the rows the game had before the load) for the
// next slot read to read over: rows of the game's last save mostly take as many bytes as those of
// the next, so that read then neither frees nor allocates a text block.
DataLoadStatus ReadLiveVariableDb(SaveStream& stream, SaveSnapshot* read_already,
                                  std::vector<DbTypeData>& earlier_rows) {
    if (read_already == nullptr || !SameReadAsSnapshot(*read_already, stream))
        return ReadVariableDb(VariableDB(), stream);
    Database& taken = read_already->VariableDb;
    KeepVariableDbFileRows(VariableDB());
    VariableDB().TypeData = std::move(taken.TypeData);
    taken.TypeData = std::move(earlier_rows);
    std::swap(VariableDB().Types, taken.Types);
    read_already->LastVariableDbRead.reusable = false;
    stream.position = read_already->LastVariableDbRead.section_end;
    stream.selector = false;
    return DataLoadStatus::Ok;
}

// The sizes a read of the variables section depends on: those of the store's tables and the
// number of common events loaded.
std::vector<size_t> StoreShape(const VariableStore& store) {
    std::vector<size_t> shape = {store.CommonSelfNumbers.size(), store.CommonSelfStrings.size(),
                                 size_t(std::max<int32_t>(0, store.Host->CommonEventCount()))};
    for (const std::vector<int32_t>& set : store.NumberSets) shape.push_back(set.size());
    return shape;
}

// Whether the store holds only what a new store of its shape holds.
bool IsNewStore(const VariableStore& store) {
    auto zero = [](int32_t value) { return value == 0; };
    auto all_zero = [&](const std::vector<int32_t>& values) {
        return std::all_of(values.begin(), values.end(), zero);
    };
    auto new_numbers = [&](const std::vector<int32_t>& values) {
        return values.empty() ||
               (values.size() == VariableStore::kCommonSelfNumberCount && all_zero(values));
    };
    auto new_texts = [](const std::vector<std::string>& texts) {
        return texts.empty() || (texts.size() == VariableStore::kCommonSelfTextCount &&
                                 std::all_of(texts.begin(), texts.end(),
                                             [](const std::string& t) { return t.empty(); }));
    };
    return store.MapSelfTable.empty() && store.StringVariables.empty() &&
           std::all_of(store.NumberSets.begin(), store.NumberSets.end(), all_zero) &&
           std::all_of(store.CommonSelfNumbers.begin(), store.CommonSelfNumbers.end(),
                       new_numbers) &&
           std::all_of(store.CommonSelfStrings.begin(), store.CommonSelfStrings.end(), new_texts);
}

// Reads the section into the snapshot and notes what the read depended on.
void ReadSnapshotVariables(SaveSnapshot& snapshot, SaveStream& stream) {
    VariablesReading& reading = snapshot.LastVariablesRead;
    reading = VariablesReading{};
    reading.section_start = stream.position;
    reading.code_page = CodePageIndex();
    const bool over_new_store = IsNewStore(snapshot.Variables);
    reading.shape = StoreShape(snapshot.Variables);
    const bool read = LoadVariables(snapshot.Variables, stream, false);
    reading.section_end = stream.position;
    reading.reusable = over_new_store && read && !stream.overrun;
}

// Takes the snapshot's tables into the new store of the running game when reading the section
// at the stream's position again would give the same, and restores the random state the section
// starts with as that read would. The snapshot is left the game's new tables.
bool TakeSnapshotVariables(SaveStream& stream, SaveSnapshot* read_already) {
    if (read_already == nullptr) return false;
    VariablesReading& reading = read_already->LastVariablesRead;
    VariableStore& live = GameVariables();
    VariableStore& taken = read_already->Variables;
    if (!reading.reusable || stream.position != reading.section_start || stream.overrun ||
        reading.code_page != CodePageIndex() || taken.Host != live.Host || !IsNewStore(live) ||
        StoreShape(live) != reading.shape) {
        return false;
    }
    int32_t random_state = 0;
    if (!stream.ReadInt32(random_state)) return false;
    GameRandom(kGameRandomSet, random_state);
    std::swap(live.MapSelfTable, taken.MapSelfTable);
    std::swap(live.NumberSets, taken.NumberSets);
    std::swap(live.StringVariables, taken.StringVariables);
    std::swap(live.CommonSelfNumbers, taken.CommonSelfNumbers);
    std::swap(live.CommonSelfStrings, taken.CommonSelfStrings);
    reading.reusable = false;
    stream.position = reading.section_end;
    return true;
}

// The snapshot's map tiles, when it read the map section starting at the stream's position.
std::vector<int32_t>* TilesReadAlready(const SaveStream& stream, SaveSnapshot* read_already) {
    if (read_already == nullptr) return nullptr;
    MapReading& reading = read_already->LastMapRead;
    if (!reading.reusable || stream.position != reading.section_start || stream.overrun)
        return nullptr;
    reading.reusable = false;
    return &read_already->Map.MapFile.Layers;
}

// Everything a load replaces, put back to a new game's state before the sections are read. The
// variable database's rows are handed to `earlier_db_rows` instead of being freed.
void ResetLiveGame(std::vector<DbTypeData>& earlier_db_rows) {
    GameState& game = Game();
    PlaySound(kSoundBgm, -1, 0, 0, -1);
    PlaySound(kSoundBgs, -1, 0, 0, -1);
    ReleaseGraphCache();
    CreateTransitionBuffers(1);
    // The next frame rebuilds windows, skins and music around the loaded game and sets the main
    // interpreter up again.
    game.control.ResetFlag = 1;
    Interpreters().CommonEventTriggers.clear();
    CurrentMap().ResetCurrentMap();
    ChooseDefaultFonts();
    ClearFontCache();
    LoadIconList();
    game.state = SystemState(CurrentSystemStateBasis());
    GameVariables() = VariableStore();
    Player() = Game_Player();
    ClearPictures(true);
    earlier_db_rows = std::move(VariableDB().TypeData);
    SetVariableDbAsideForLoad();
    SetFrameSkipMode(game.state.FrameSkipMode);
    ClearSeQueue();
}

}  // namespace

SaveSnapshotParts::SaveSnapshotParts()
    : State(CurrentSystemStateBasis()), Variables(&LiveVariableHost(), &State) {}

void SaveSnapshot::LinkStore() {
    Variables.LinkedSystemState = &State;
}

void SaveSnapshot::ResetParts() {
    Map.ResetCurrentMap();
    State = SystemState(CurrentSystemStateBasis());
    Variables = VariableStore(&LiveVariableHost(), &State);
    Player = Game_Player();
    Pictures.ClearPictures(false);
    VariableDb = Database(kVariableDb);
}

void SaveSnapshot::CopyLiveGame() {
    Variables = GameVariables();
    State = Game().state;
    Map = CurrentMap();
    Player = ::Player();  // the running game's player, not this member
    Pictures = LivePictures();
    VariableDb = VariableDB();
    LinkStore();
}

namespace {

// What the running game takes from a loaded game once its records are read.
void ApplyLoadedGame() {
    GameState& game = Game();
    RestoreInputFlags();
    CurrentMap().EventRefreshRequested = 1;
    Player().AttributeBytes.resize(std::max<size_t>(Player().AttributeBytes.size(), 1));
    Player().AttributeBytes[0] = uint8_t(game.state.PlayerShadowNumber);
    LoadTransitionMask(game.state.TransitionMaskNumber, game.state.TransitionLength,
                       game.state.TransitionBlocksGame);
    for (size_t slot = 0; slot < game.state.FontFaces.size() && slot < 5; ++slot) {
        if (!game.state.FontFaces[slot].empty())
            SetFontFace(int32_t(slot), game.state.FontFaces[slot]);
    }
    if (game.globals.TestPlayFlag != 1) game.control.TitleInfoMode = -10;
}

// Each section's write and its two reads side by side, in the order a save file holds them.
constexpr SaveSection kSaveSections[] = {
    {
        "current map",
        [](SaveSnapshot& snapshot, SaveStream& s) { snapshot.Map.SaveCurrentMap(s); },
        [](SnapshotSectionsRead& read, SaveStream& s) {
            SaveSnapshot& snapshot = read.snapshot;
            snapshot.LastMapRead = MapReading{false, s.position};
            snapshot.LastMapRead.reusable = snapshot.Map.LoadCurrentMap(s, false) && !s.overrun;
        },
        [](LiveSectionsRead& read, SaveStream& s) {
            CurrentMap().LoadCurrentMap(s, true, TilesReadAlready(s, read.read_already));
        },
    },
    {
        "system state",
        [](SaveSnapshot& snapshot, SaveStream& s) { snapshot.State.SaveSystemState(s); },
        [](SnapshotSectionsRead& read, SaveStream& s) {
            read.snapshot.State.LoadSystemState(s);
            ApplyLoadedSystemState(read.snapshot.State, s.format_version);
        },
        [](LiveSectionsRead&, SaveStream& s) {
            Game().state.LoadSystemState(s);
            ApplyLoadedSystemState(Game().state, s.format_version);
        },
    },
    {
        "variables",
        [](SaveSnapshot& snapshot, SaveStream& s) { SaveVariables(snapshot.Variables, s); },
        [](SnapshotSectionsRead& read, SaveStream& s) { ReadSnapshotVariables(read.snapshot, s); },
        [](LiveSectionsRead& read, SaveStream& s) {
            if (!TakeSnapshotVariables(s, read.read_already))
                LoadVariables(GameVariables(), s, true);
            GameVariables().LinkedSystemState = &Game().state;
        },
    },
    {
        "player",
        [](SaveSnapshot& snapshot, SaveStream& s) { snapshot.Player.SavePlayer(s); },
        [](SnapshotSectionsRead& read, SaveStream& s) { read.snapshot.Player.LoadPlayer(s); },
        [](LiveSectionsRead&, SaveStream& s) { Player().LoadPlayer(s); },
    },
    {
        "pictures",
        [](SaveSnapshot& snapshot, SaveStream& s) { SavePictures(snapshot.Pictures, s); },
        [](SnapshotSectionsRead& read, SaveStream& s) {
            LoadPictures(read.snapshot.Pictures, s, false);
        },
        [](LiveSectionsRead&, SaveStream& s) { LoadPictures(LivePictures(), s, true); },
    },
    {
        "variable database",
        [](SaveSnapshot& snapshot, SaveStream& s) { SaveVariableDb(snapshot.VariableDb, s); },
        [](SnapshotSectionsRead& read, SaveStream& s) {
            read.variable_db = ReadSnapshotVariableDb(read.snapshot, s, read.project_memo);
        },
        [](LiveSectionsRead& read, SaveStream& s) {
            read.variable_db = ReadLiveVariableDb(s, read.read_already, read.earlier_db_rows);
        },
    },
    {
        "input recording",
        [](SaveSnapshot&, SaveStream& s) { InputRecorder::WriteInputRecording(s); },
        [](SnapshotSectionsRead& read, SaveStream& s) {
            read.snapshot.Recorder.ReadInputRecording(s);
        },
        // The loaded game takes effect before its recording is read.
        [](LiveSectionsRead&, SaveStream& s) {
            ApplyLoadedGame();
            LiveInputRecorder().ReadInputRecording(s);
        },
    },
};

}  // namespace

std::span<const SaveSection> SaveSections() {
    return kSaveSections;
}

bool SerialiseState(SaveSnapshot& snapshot, SaveStream& stream) {
    for (const SaveSection& section : kSaveSections) section.write(snapshot, stream);
    snapshot.State.SaveLoadResult = 1;
    return true;
}

bool DeserialiseState(SaveSnapshot& snapshot, SaveStream& stream,
                      VariableDbProjectMemo* project_memo) {
    snapshot.Map.ResetCurrentMap();
    snapshot.Pictures.ClearPictures(false);
    // Reading SystemState takes over the language a save chose; a slot read only for its
    // variables leaves the running game's language as it is.
    const int language = MessageLanguage();
    SnapshotSectionsRead read{snapshot, project_memo};
    for (const SaveSection& section : kSaveSections) section.read_into_snapshot(read, stream);
    snapshot.LinkStore();
    SetMessageLanguage(language);
    return read.variable_db != DataLoadStatus::Fatal;
}

bool DeserialiseIntoLiveGame(SaveStream& stream, SaveSnapshot* read_already) {
    // The pictures, databases and fonts of a load are looked up in a few folders, each listed once
    // however many of its names are missing.
    const kit::HeldFolderListings one_listing_per_folder;
    std::vector<DbTypeData> earlier_db_rows;
    ResetLiveGame(earlier_db_rows);
    LoadAllDatabases(Game().globals.DataFolderPath, false);
    BuildDbNameMaps();
    LiveSectionsRead read{read_already, earlier_db_rows};
    for (const SaveSection& section : kSaveSections) section.read_into_game(read, stream);
    return read.variable_db != DataLoadStatus::Fatal;
}
