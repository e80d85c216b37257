/*
 * Installs lambdas into the interpreter links; each one reads the current map at the time it is
 * called. The name, tile-set and graphic queries answer kNotFound when nothing matches, and the id
 * query answers -1.
 */
#include "map/event/string_query_wiring.h"

#include <string>

#include "interpreter/interpreter/interpreter_links.h"
#include "map/current_map/game_current_map.h"
#include "map/event/game_event.h"
#include "map/player/game_player.h"

namespace {

constexpr const char* kNotFound = "<<NotFound>>";

std::string GraphicLines(const Game_Character& character) {
    std::string lines = character.GraphicFile;
    // Gives the main graphic file, then each extra graphic, one per line.
    for (const std::string& extra : character.ExtraGraphics) lines += "\n" + extra;
    return lines;
}

std::string CharacterGraphicFiles(int32_t n) {
    if (n <= -2) {
        Game_Player& player = Player();
        if (n == -2) return GraphicLines(player);
        // -3 gives follower 0 and -7 gives follower 4. A number past -7, or past the followers the
        // player has, gives kNotFound.
        const int32_t follower = -n - 3;
        if (follower < 0 || follower > 4 || size_t(follower) >= player.Followers.size()) {
            return kNotFound;
        }
        return GraphicLines(player.Followers[size_t(follower)]);
    }
    for (const Game_Event& event : CurrentMap().MapEvents) {
        if (event.Definition.Id != n) continue;
        // The first event with the id wins. A tile graphic is answered by number, not by file:
        // TileGraphic 5 gives "<TILE>37".
        if (event.TileGraphic >= 0) return "<TILE>" + std::to_string(event.TileGraphic + 32);
        return GraphicLines(event);
    }
    return kNotFound;
}

}  // namespace

void WireStringQueries() {
    InterpreterLinks& links = Links();
    links.MapEventIdFromName = [](const std::string& name) {
        const auto& index = CurrentMap().MapEventNameIndex;
        const auto found = index.find(name);
        return found == index.end() ? -1 : found->second;
    };
    links.MapEventNameFromId = [](int32_t id) {
        std::string name = kNotFound;
        // The loop does not stop at a match, so if ids repeat, the last event's name is the one
        // returned.
        for (const Game_Event& event : CurrentMap().MapEvents) {
            if (event.Definition.Id == id) name = event.Definition.Name;
        }
        return name;
    };
    links.TilesetImageName = [](int32_t n) {
        const auto& names = CurrentMap().CurrentTileset.ImageNames;
        return n >= 0 && size_t(n) < names.size() ? names[size_t(n)] : std::string(kNotFound);
    };
    links.CharacterGraphicFiles = [](Game_EventInterpreter&, int32_t n) {
        return CharacterGraphicFiles(n);
    };
}
