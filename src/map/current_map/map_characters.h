#pragma once

// The characters the current map holds: its map events and the player with the followers.

#include <cstdint>

#include "map/event/game_event.h"
#include "map/player/game_player.h"

// How commands name a character: 0 and up a map event, -2 the player, -3 to -7 the followers.
constexpr int32_t kPlayerRef = -2;
constexpr int32_t kFirstFollowerRef = -3;

// The map event `id` of the current map, or null.
Game_Event* FindMapEvent(int32_t id);
// The character `ref` names, or null.
Game_Character* FindCharacter(int32_t ref);
