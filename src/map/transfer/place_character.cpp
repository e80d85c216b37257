#include "map/transfer/place_character.h"

#include "map/current_map/map_characters.h"

bool PlaceCharacter(int32_t ref, int32_t x, int32_t y, int32_t unit) {
    // The player moves by the transfer, never straight away.
    if (ref == kPlayerRef) return false;
    Game_Character* c = FindCharacter(ref);
    if (c == nullptr) return false;
    c->MoveTo(x, y, unit);
    return true;
}
