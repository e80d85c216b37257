#include "runtime/wiring/game_data_wiring.h"

#include "core/game_state.h"
#include "data/database/database.h"
#include "data/database/database_file.h"
#include "map/current_map/map_services.h"

namespace {

// The system database's type the map reads its settings from.
constexpr int32_t kMapSettingsType = 0;

}  // namespace

void WireGameData() {
    // The map settings: one row of the system database per map number.
    MapServices& map = MapHooks();
    map.MapSettingText = [](int32_t number, int32_t item) {
        return DbGetString(SystemDB(), kMapSettingsType, number, item);
    };
    map.MapSettingInt = [](int32_t number, int32_t item) {
        return DbGetInt(SystemDB(), kMapSettingsType, number, item);
    };
    map.MapSettingItemCount = [] { return DbItemCount(SystemDB(), kMapSettingsType); };
}
