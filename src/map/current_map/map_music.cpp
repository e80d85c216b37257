// The map's BGM and BGS, started by a map transfer from the map settings.

#include "core/game_state.h"
#include "map/current_map/game_current_map.h"
#include "map/current_map/map_settings.h"
#include "sound/services/sound_services.h"

namespace {

constexpr int kMapMusicFadeFrames = 5;

// kind 0 BGM (items 1 and 5), 1 BGS (items 2 and 6).
void StartMusicKind(int32_t map_id, int kind) {
    GameState& game = Game();
    const int32_t value = MapSettingInt(map_id, kind == 0 ? 1 : 2);
    int32_t& control_value = kind == 0 ? game.control.BgmValue : game.control.BgsValue;
    // -3 names the sound by text in item 5 or 6, which is read only when the settings have that
    // many items; -1 and up is played as a number; other values start nothing, but the volume
    // below is still restarted.
    if (value == -3) {
        const int32_t name_item = kind == 0 ? 5 : 6;
        if (MapSettingItemCount() > name_item) {
            const std::string name = MapSettingText(map_id, name_item);
            const int number = PlaySoundByName(kind, kMapMusicFadeFrames, 0, 100, 100, 0, name);
            // A by-name result of -10 skips the play; for BGS it does so only while the current
            // BGS number is -3.
            const bool skip =
                kind == 0 ? number == -10 : (number == -10 && game.state.BgsNumber == -3);
            if (!skip) PlaySound(kind, number, kMapMusicFadeFrames, 0, -1);
            control_value = game.control.LastByNameVolume;
        }
    } else if (value >= -1) {
        PlaySound(kind, value, kMapMusicFadeFrames, 0, -1);
    }
    std::array<int32_t, 3>& values = kind == 0 ? game.state.BgmValues : game.state.BgsValues;
    values[0] = control_value;
    const int64_t correction = game.state.VolumeCorrections[size_t(kind)];
    // The product is formed in 64 bits before dividing: a correction of 80 and a control value of
    // 50 give 40.
    RestartVolumeFade(kind, static_cast<int32_t>(correction * control_value / 100));
}

}  // namespace

void Game_CurrentMap::StartMapMusic() {
    if (MapId < 0) return;
    StartMusicKind(MapId, 0);
    StartMusicKind(MapId, 1);
}
