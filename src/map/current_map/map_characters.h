#pragma once

// The characters the current map holds: its map events and the player with the followers.

#include "map/event/game_event.h"
#include "map/player/game_player.h"
