#include "map/transfer/transfer_wiring.h"

#include "interpreter/commands/transfer_command.h"
#include "map/current_map/game_current_map.h"
#include "map/event/game_event.h"
#include "map/player/game_player.h"

namespace {

Game_Character* FindMovableCharacter(int32_t id) {
    if (id >= 0) {
        for (Game_Event& e : CurrentMap().MapEvents) {
            if (e.Id == id) return &e;
        }
        return nullptr;
    }
    Game_Player& player = Player();
    const int32_t follower = -id - 3;
    if (follower >= 0 && size_t(follower) < player.Followers.size()) {
        return &player.Followers[size_t(follower)];
    }
    return nullptr;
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
