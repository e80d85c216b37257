#include "map/transfer/transfer_wiring.h"

#include "interpreter/commands/transfer_command.h"
#include "map/current_map/game_current_map.h"
#include "map/current_map/map_characters.h"
#include "map/event/game_event.h"
#include "map/player/game_player.h"

namespace {

// The transfer command places map events and followers; the player moves by the transfer.
Game_Character* FindMovableCharacter(int32_t id) {
    return id == kPlayerRef ? nullptr : FindCharacter(id);
}

}  // namespace

void WireTransferCommand() {
    TransferCommandLinks().PlaceCharacter = [](int32_t id, int32_t x, int32_t y, int32_t unit) {
        Game_Character* c = FindMovableCharacter(id);
        if (c == nullptr) return false;
        c->MoveTo(x, y, unit);
        return true;
    };
}
