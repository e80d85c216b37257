/*
 * Rebuilds or resyncs the player and the current map. Each path derives the character rules from
 * the game's settings first, so the characters built or synced after it see rules that match those
 * settings.
 */
#include "map/current_map/map_records.h"

#include "core/game_state.h"
#include "data/settings/game_settings.h"
#include "map/character/character_rules.h"
#include "map/current_map/game_current_map.h"
#include "map/player/game_player.h"

namespace {

// Each settings slot is offered both as a byte and as a short; SetCharacterRulesFromSlots picks
// which one it reads.
void DeriveCharacterRules() {
    const GameSettingsRecord& settings = GameSettings();
    SetCharacterRulesFromSlots(
        CharacterRulesOfGame(), [&](size_t slot) { return int(settings.Byte(slot)); },
        [&](size_t slot) { return int(settings.Short(slot)); });
}

}  // namespace

void ReplaceMapRecords() {
    DeriveCharacterRules();
    Game().ReplacePart<Game_Player>();
    Game().ReplacePart<Game_CurrentMap>();
}

void SyncAllCharacterSettings() {
    DeriveCharacterRules();
    Game_Player& player = Player();
    player.SyncCharacterSettings();
    for (Game_Character& follower : player.Followers) follower.SyncCharacterSettings();
    for (Game_Event& event : CurrentMap().MapEvents) event.SyncCharacterSettings();
}
