/*
 * Resolves a command's character number to a map event (by searching the current map's events), to
 * the player, or to a follower by its place in the player's list.
 */
#include "map/current_map/map_characters.h"

#include "map/current_map/game_current_map.h"

Game_Event* FindMapEvent(int32_t id) {
    for (Game_Event& e : CurrentMap().MapEvents) {
        if (e.Id == id) return &e;
    }
    return nullptr;
}

Game_Character* FindCharacter(int32_t ref) {
    if (ref >= 0) return FindMapEvent(ref);
    Game_Player& player = Player();
    if (ref == kPlayerRef) return &player;
    // -3 is follower 0 and -7 is follower 4; a follower the list does not hold gives null.
    if (ref <= kFirstFollowerRef && ref >= kFirstFollowerRef - 4 &&
        size_t(kFirstFollowerRef - ref) < player.Followers.size()) {
        return &player.Followers[size_t(kFirstFollowerRef - ref)];
    }
    return nullptr;
}
