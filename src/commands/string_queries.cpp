// The "<<...>>" queries of the string command: sound lengths, files, map events, common events,
// pictures, tile images, character graphics and text widths.

#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/string_operation_parts.h"
#include "core/errors/processing_location.h"
#include "core/files/safe_path.h"
#include "core/game_state.h"
#include "core/text/control_token.h"
#include "core/text/text_encoding.h"
#include "data/common/common_event.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/text/message_text.h"
#include "interpreter/variables/live_variable_host.h"
#include "kit/files/file_layer.h"
#include "map/current_map/game_current_map.h"
#include "map/event/game_event.h"
#include "map/player/game_player.h"
#include "sound/manager/sound_manager.h"

namespace string_operation {

namespace {

// Returned by the name, tile-image and graphic queries when nothing matches, so a caller can tell
// a miss from an empty name.
constexpr std::string_view kNotFound = "<<NotFound>>";

// Every backslash, written or already encoded, becomes "X": the width counts it as one column
// and expansion never sees an escape in it.
std::string WidthText(Game_EventInterpreter& in, std::string text) {
    text = ReplaceAll(ReplaceAll(text, "\\", "X"), control_token::kLiteralBackslash, "X");
    // Expansion runs in the context of the calling event (its map event, common event and map), so
    // value codes resolve as in the command's other texts; the stripped result is what the width
    // is measured on.
    text = ExpandMessageText(std::move(text), in.ThisMapEventId, in.ThisCommonEventId, in.MapId);
    return StripMessageText(text);
}

// Both tests must pass: the name must be an acceptable relative path, and it must still resolve
// inside the program folder on disk.
bool IsInsideGameFolder(const std::string& name) {
    return IsSafeRelativePath(name) && StaysInsideFolderOnDisk(Game().globals.ProgramFolder, name);
}

std::string SoundTime(const std::string& name) {
    // "-1" rather than a length, so a rejected path cannot be mistaken for a sound of some
    // duration.
    if (!IsInsideGameFolder(name)) return "-1";
    return std::to_string(SoundFileLengthMs(name));
}

std::string FileExists(const std::string& name) {
    // An empty name is answered "0" before any lookup, because appending it to the program folder
    // would search the folder itself.
    if (name.empty() || !IsInsideGameFolder(name)) return "0";
    for (const kit::FindEntry& entry : kit::FindAll(Game().globals.ProgramFolder + name)) {
        // Any found entry other than "." and ".." means the name exists.
        if (entry.name != "." && entry.name != "..") return "1";
    }
    return "0";
}

int32_t MapEventIdFromName(const std::string& name) {
    const auto& index = CurrentMap().MapEventNameIndex;
    const auto found = index.find(name);
    // Exact-name lookup in the current map's index; -1 when no map event has that name.
    return found == index.end() ? -1 : found->second;
}

// The name of the last map event, in the map's order, whose definition id is `id`.
std::string MapEventNameFromId(int32_t id) {
    std::string name(kNotFound);
    for (const Game_Event& event : CurrentMap().MapEvents) {
        // The loop never stops early, so a later event with the same id replaces the name of an
        // earlier one.
        if (event.Definition.Id == id) name = event.Definition.Name;
    }
    return name;
}

// Image `n` of the current tile set: 0 the base image, 1 to 31 the autotiles.
std::string TilesetImageName(int32_t n) {
    const auto& names = CurrentMap().CurrentTileset.ImageNames;
    // The query already limits n to 0 to 31; a tile set with fewer images still gives
    // "<<NotFound>>" for the missing ones.
    return n >= 0 && size_t(n) < names.size() ? std::string(names[size_t(n)])
                                              : std::string(kNotFound);
}

std::string GraphicLines(const Game_Character& character) {
    std::string lines = character.GraphicFile;
    for (const std::string& extra : character.ExtraGraphics) lines += "\n" + extra;
    return lines;
}

// The graphic files of a character, one per line: -2 the player, -3 to -7 followers, 0 and up
// the first map event with that definition id (a tile graphic as "<TILE>" and its chip).
std::string CharacterGraphicFiles(int32_t n) {
    if (n <= -2) {
        Game_Player& player = Player();
        if (n == -2) return GraphicLines(player);
        // Maps -3 to follower 0 and -7 to follower 4; -8 gives 5 and is refused, as is any
        // follower the player does not have.
        const int32_t follower = -n - 3;
        if (follower < 0 || follower > 4 || size_t(follower) >= player.Followers.size()) {
            return std::string(kNotFound);
        }
        return GraphicLines(player.Followers[size_t(follower)]);
    }
    for (const Game_Event& event : CurrentMap().MapEvents) {
        if (event.Definition.Id != n) continue;
        // A tile-graphic event answers with its chip offset by 32 instead of file names, e.g.
        // TileGraphic 5 gives "<TILE>37".
        if (event.TileGraphic >= 0) return "<TILE>" + std::to_string(event.TileGraphic + 32);
        return GraphicLines(event);
    }
    return std::string(kNotFound);
}

std::string CommonEventIdFromName(const std::string& name) {
    const auto& index = GameCommonEvents().CommonEventNameIndex;
    const auto found = index.find(name);
    return found == index.end() ? "-1" : std::to_string(found->second);
}

}  // namespace

std::optional<std::string> AnswerQuery(Game_EventInterpreter& in, const std::string& source) {
    // Gives the text after `prefix`, or nothing when `source` does not start with it; the prefixes
    // are tried in the order below and the first match answers.
    const auto argument = [&](std::string_view prefix) -> std::optional<std::string> {
        if (!std::string_view(source).starts_with(prefix)) return std::nullopt;
        return source.substr(prefix.size());
    };
    if (auto a = argument("<<GET_SOUNDTIME>>")) return SoundTime(*a);
    if (auto a = argument("<<GET_FILE_EXIST>>")) return FileExists(*a);
    if (auto a = argument("<<GET_MAPEVENT_ID_FROM_NAME>>")) {
        return std::to_string(MapEventIdFromName(*a));
    }
    if (auto a = argument("<<GET_MAPEVENT_NAME_FROM_ID>>")) {
        // std::atoi gives 0 for text without a leading number, so an unreadable id searches for
        // definition id 0.
        return MapEventNameFromId(std::atoi(a->c_str()));
    }
    if (auto a = argument("<<GET_COMMONEVENT_ID_FROM_NAME>>")) return CommonEventIdFromName(*a);
    if (auto a = argument("<<GET_FILENAME_FROM_PICTURE>>")) {
        return LiveVariableHost().PictureText(std::atoi(a->c_str()));
    }
    if (auto a = argument("<<GET_TILE_FILENAME>>")) {
        const int32_t n = std::atoi(a->c_str());
        if (n < 0 || n > 31) return std::string(kNotFound);
        return TilesetImageName(n);
    }
    if (auto a = argument("<<GET_MAPEV_FILENAME>>")) {
        const int32_t n = std::atoi(a->c_str());
        // -1 is refused here; other negatives go on, where only -2 to -7 can name a character.
        if (n == -1) return std::string(kNotFound);
        return CharacterGraphicFiles(n);
    }
    if (auto a = argument("<<GET_STRING_WIDTH_COUNT>>")) {
        std::string text = WidthText(in, *a);
        // Line breaks are dropped so the width is that of the text run together as one line.
        text = ReplaceAll(ReplaceAll(text, "\r\n", ""), "\n", "");
        return std::to_string(TextDisplayWidth(text));
    }
    if (auto a = argument("<<CUT_STRING_WIDTH_COUNT=")) {
        // The argument is the width, then ">>", then the text, e.g.
        // "<<CUT_STRING_WIDTH_COUNT=10>>Hello" cuts "Hello" to width 10; without the closing ">>"
        // the source comes back unchanged.
        const size_t close = a->find(">>");
        if (close == std::string::npos) return source;
        const int32_t width = std::atoi(a->substr(0, close).c_str());
        const std::string text = WidthText(in, a->substr(close + 2));
        // A negative width is treated as 0.
        return TruncateToWidth(text, width < 0 ? 0u : unsigned(width), false);
    }
    return std::nullopt;
}

}  // namespace string_operation
