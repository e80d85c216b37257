#include "runtime/hotkeys/reload_game_data.h"

#include "core/game_state.h"
#include "data/database/database.h"
#include "data/database/database_file.h"
#include "data/tileset/tileset.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/precompiler/common_event_accelerator.h"
#include "map/current_map/game_current_map.h"
#include "sound/manager/sound_manager.h"

// The test-play reload: the map, tile sets, databases (but the variable database) and common
// events are read again from their files; the view keeps its scroll.
void ReloadGameData() {
    Game_CurrentMap& map = CurrentMap();
    const int32_t scroll_x = map.MapScrollX;
    const int32_t scroll_y = map.MapScrollY;
    ClearCommonEvents();
    LoadGameCommonEvents();
    RebuildCommonEventNameIndex();
    // The panorama a game set goes; the map set up below shows its own, if it names one.
    Game().state.PanoramaValues[0] = -1;
    LoadAllDatabases(Game().globals.DataFolderPath, true);
    BuildDbNameMaps();
    PrecompileCommonEvents(GameVariables());
    LoadTilesets(map.Tilesets, Game().globals.DataFolderPath);
    ResetSoundManager();
    DropCommonEventTriggers();
    InitMainInterpreter();
    PointDatabases();
    // The parallel common events dropped above are built again with the map.
    map.SetupMap(map.MapId);
    if (Interpreters().CommonEventTriggers.empty()) BuildCommonEventTriggers();
    map.StartMapMusic();
    map.MapScrollX = scroll_x;
    map.MapScrollY = scroll_y;
}
