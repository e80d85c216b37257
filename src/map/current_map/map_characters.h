#pragma once

// Minimal forms of the map event and the player, owned by the current map until their own
// modules (event pages and triggers, player input and followers) take their place. They only
// add to Game_Character what the current map and the collision tests need.

#include <vector>

#include "data/map/map_data.h"
#include "map/character/game_character.h"

// A map event: a character built from its definition in the map file.
class Game_Event : public Game_Character {
  public:
    Game_Event() = default;
    explicit Game_Event(const MapEventData& definition);

    MapEventData Definition;
};

// The player with its followers (at most five; ids -3 to -7).
class Game_Player : public Game_Character {
  public:
    Game_Player();

    std::vector<Game_Character> Followers;
};

// The player of the running game.
Game_Player& Player();
