#include "map/current_map/map_services.h"

#include "map/character/game_character.h"
#include "sound/services/sound_services.h"

namespace {

MapServices Defaults() {
    MapServices t;
    t.UpdateEvent = [](Game_Character& c) { c.UpdateCharacter(); };
    t.PlaySoundByName = [](int kind, int frames, int further, int volume, int pitch, int start,
                           const std::string& name) {
        return ::PlaySoundByName(kind, frames, further, volume, pitch, start, name);
    };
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
