#include "map/current_map/map_wiring.h"

#include "core/game_state.h"
#include "core/startup/subsystem_hooks.h"
#include "data/database/database.h"
#include "data/settings/game_settings.h"
#include "data/tileset/tileset.h"
#include "map/character/character_rules.h"
#include "map/current_map/game_current_map.h"
#include "map/current_map/map_services.h"

namespace {

void DeriveCharacterRules() {
    const GameSettingsRecord& settings = GameSettings();
    SetCharacterRulesFromSlots(
        CharacterRulesOfGame(), [&](size_t slot) { return int(settings.Byte(slot)); },
        [&](size_t slot) { return int(settings.Short(slot)); });
}

}  // namespace

void WireMapHooks(SubsystemHooks& h) {
    // Every start builds the player and the current map afresh, by the game's settings.
    h.ReplaceGameObjects = [previous = h.ReplaceGameObjects] {
        previous();
        DeriveCharacterRules();
        Game().ReplacePart<Game_Player>();
        Game().ReplacePart<Game_CurrentMap>();
    };
    h.SetupMap = [](int32_t map) { CurrentMap().SetupMap(map); };
    h.CurrentMapNumber = [] { return CurrentMap().MapId; };
    h.SetCurrentMapNumber = [](int32_t map) { CurrentMap().MapId = map; };
    h.StartMapMusic = [] { CurrentMap().StartMapMusic(); };
    h.RequestEventRefresh = [] { CurrentMap().EventRefreshRequested = 1; };
    h.LoadTilesets = [] {
        return LoadTilesets(CurrentMap().Tilesets, Game().globals.DataFolderPath);
    };
    h.SyncCharacterSettings = [] {
        DeriveCharacterRules();
        Game_Player& player = Player();
        player.SyncCharacterSettings();
        for (Game_Character& follower : player.Followers) follower.SyncCharacterSettings();
        for (Game_Event& event : CurrentMap().MapEvents) event.SyncCharacterSettings();
    };
}
