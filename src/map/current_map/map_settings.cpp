/*
 * Reads the map settings from the system database's map-settings type, with one row per map number
 * and one item per setting.
 */
#include "map/current_map/map_settings.h"

#include "data/database/database.h"

std::string MapSettingText(int32_t map, int32_t item) {
    return DbGetString(SystemDB(), kMapSettingsType, map, item);
}

int32_t MapSettingInt(int32_t map, int32_t item) {
    return DbGetInt(SystemDB(), kMapSettingsType, map, item);
}

int32_t MapSettingItemCount() {
    return DbItemCount(SystemDB(), kMapSettingsType);
}
