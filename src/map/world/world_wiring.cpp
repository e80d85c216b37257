/*
 * Fills the world commands' link table with handlers on the player, the followers, the map view
 * and the tile set of the current map. Party handlers reach characters through PartyMember's
 * numbering, 1 the player and 2 to 6 the followers, and skip members the party lacks. The tile-set
 * handlers keep TileFlags, TileFlagsAtSetup and TileTags together: a tile-set change resets all
 * three, and restoring copies the setup flags back into the live ones.
 */
#include "map/world/world_wiring.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "interpreter/commands/world_commands.h"
#include "map/current_map/game_current_map.h"
#include "map/player/game_player.h"

namespace {

// Member 1 is the player, 2 to 6 the followers; null for a follower the party lacks.
Game_Character* PartyMember(int32_t member) {
    Game_Player& player = Player();
    if (member == 1) return &player;
    // The member >= 2 test is checked first, so a member below 2 never indexes with the wrapped
    // unsigned value.
    const size_t follower = size_t(member - 2);
    return member >= 2 && follower < player.Followers.size() ? &player.Followers[follower]
                                                             : nullptr;
}

template <typename Each>
void ForEachMember(Each each) {
    for (int32_t m = 1; m <= 6; ++m)
        if (Game_Character* c = PartyMember(m)) each(*c);
}

}  // namespace

void WireWorldCommands() {
    WorldLinkTable& links = WorldLinks();
    links.PartyGraphic = [](int32_t member) {
        const Game_Character* c = PartyMember(member);
        // A missing member answers an empty file name.
        return c ? c->GraphicFile : std::string();
    };
    links.SetPartyGraphic = [](int32_t member, const std::string& file) {
        if (Game_Character* c = PartyMember(member)) c->SetCharacterGraphic(file);
    };
    links.ReloadFollowerShadows = [](int32_t shadow) {
        for (Game_Character& f : Player().Followers) {
            f.LoadedShadow = -1;
            // A follower without attribute bytes gets one, so byte 0 (the one CharacterFact item 8
            // reads) can be written; the shadow is stored as a byte, so 300 becomes 44.
            if (f.AttributeBytes.empty()) f.AttributeBytes.resize(1);
            f.AttributeBytes[0] = static_cast<uint8_t>(shadow);
        }
    };
    links.GatherFollowers = [] { Player().GatherFollowers(); };
    links.SetKeepFormation = [](bool keep) {
        Game_Player& player = Player();
        player.KeepFormation = keep ? 1 : 0;
        // Changing the setting restarts FormationStep at 0 either way.
        player.FormationStep = 0;
    };
    links.SetPartyOpacity = [](int32_t opacity) {
        // Each present member of the party takes the opacity narrowed to int16_t.
        ForEachMember([&](Game_Character& c) { c.Opacity = static_cast<int16_t>(opacity); });
    };
    links.StartScreenShake = [](int32_t a, int32_t b, int32_t axis, int32_t frames) {
        CurrentMap().StartScreenShake(a, b, axis, frames);
    };
    links.StopScreenShake = [] { CurrentMap().StopScreenShake(); };
    links.StartMapScroll = [](int32_t dx, int32_t dy, int32_t speed) {
        CurrentMap().StartMapScroll(dx, dy, speed);
    };
    links.ScrollBackToPlayer = [](int32_t speed) {
        Game_CurrentMap& map = CurrentMap();
        const int32_t from_x = map.MapScrollX;
        const int32_t from_y = map.MapScrollY;
        // The centred position is the one a placed player gets; the view stays where it is
        // until the scroll moves it there.
        map.CenterViewOn(Player().X, Player().Y);
        const int64_t dx = int64_t{map.MapScrollX} - from_x;
        const int64_t dy = int64_t{map.MapScrollY} - from_y;
        map.MapScrollX = from_x;
        map.MapScrollY = from_y;
        // The difference is taken in 64 bits and clamped to plus or minus INT32_MAX, so far-apart
        // scroll positions cannot overflow: from 100 to 340 scrolls by 240.
        map.StartMapScroll(static_cast<int32_t>(std::clamp<int64_t>(dx, -INT32_MAX, INT32_MAX)),
                           static_cast<int32_t>(std::clamp<int64_t>(dy, -INT32_MAX, INT32_MAX)),
                           speed);
    };
    links.RestoreTilesetChips = [] { CurrentMap().TileFlags = CurrentMap().TileFlagsAtSetup; };
    links.SetTilesetChip = [](int32_t index, int32_t value) {
        std::vector<int32_t>& flags = CurrentMap().TileFlags;
        // Indexes outside the flag table are ignored.
        if (index >= 0 && size_t(index) < flags.size()) flags[size_t(index)] = value;
    };
    links.ChangeMapTileset = [](int32_t n) {
        Game_CurrentMap& map = CurrentMap();
        // An out-of-range tile-set number answers false and leaves the map untouched.
        if (n < 0 || n >= TilesetCount(map.Tilesets)) return false;
        map.CurrentTileset = map.Tilesets.Tilesets[size_t(n)];
        const std::vector<std::string>& images = map.CurrentTileset.ImageNames;
        // Image 0 names the base image and image i + 1 autotile slot i; slots with no image get an
        // empty name.
        map.TileImageName = images.empty() ? std::string() : images[0];
        for (size_t i = 0; i < map.AutotileNames.size(); ++i)
            map.AutotileNames[i] = i + 1 < images.size() ? images[i + 1] : "";
        map.TileFlags = map.CurrentTileset.Flags;
        // The setup copy follows the new tile set, so a later RestoreTilesetChips returns to its
        // flags, not the old set's.
        map.TileFlagsAtSetup = map.TileFlags;
        map.TileTags = map.CurrentTileset.Tags;
        return true;
    };
    links.CurrentMapData = []() -> MapData* { return &CurrentMap().MapFile; };
    // The chip count is the length of the live flag table.
    links.TilesetChipCount = [] { return int32_t(CurrentMap().TileFlags.size()); };
}
