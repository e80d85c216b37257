/*
 * Keeps one hook table for the whole process, built on first use. Its defaults run a character's
 * own update, and ResetMapHooks puts them back.
 */
#include "map/current_map/map_services.h"

#include "map/character/game_character.h"

namespace {

MapServices Defaults() {
    MapServices t;
    t.UpdateEvent = [](Game_Character& c) { c.UpdateCharacter(); };
    return t;
}

MapServices& Table() {
    static MapServices table = Defaults();
    return table;
}

}  // namespace

MapServices& MapHooks() {
    return Table();
}

void ResetMapHooks() {
    Table() = Defaults();
}
