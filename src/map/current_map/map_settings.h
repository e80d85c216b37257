#pragma once

// The map settings: one row of the system database's map-settings type per map number. Item 0
// names the map file, 1 and 2 give the BGM and BGS numbers (-3: by the names of items 5 and 6),
// 3 the looping (1 across, 2 down, 3 both), 4 the panorama number (-3: the file setting of item
// 7, lines of file name, speeds and follow divisor).

#include <cstdint>
#include <string>

// The system database's type that holds the map settings.
inline constexpr int32_t kMapSettingsType = 0;

std::string MapSettingText(int32_t map, int32_t item);
int32_t MapSettingInt(int32_t map, int32_t item);
// The number of items of the map-settings type (0 when the type does not exist).
int32_t MapSettingItemCount();
