#include "map/current_map/game_current_map.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/game_state.h"
#include "data/map/map_file.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "map/current_map/map_settings.h"
#include "map/layers/backdrop_layer.h"

// Every map event asks for the map several times a frame. A part keeps its place for the whole
// run (a reset assigns in place), so its address is looked up once.
Game_CurrentMap& CurrentMap() {
    static Game_CurrentMap& map = Game().Part<Game_CurrentMap>();
    return map;
}

int32_t ViewWidth() {
    const RuntimeGlobals& g = Game().globals;
    return g.ScreenWidth / std::max(1, g.WindowScale);
}

int32_t ViewHeight() {
    const RuntimeGlobals& g = Game().globals;
    return g.ScreenHeight / std::max(1, g.WindowScale);
}

int32_t MapChipSize() {
    return std::max(2, Game().globals.ChipSize);
}

Game_CurrentMap::Game_CurrentMap() {
    ResetCurrentMap();
}

namespace {

// Map events go with their map; a window still waiting on one of their parallel interpreters
// must forget it first, or closing the window would write into a dropped interpreter.
void DropMapEvents(std::vector<Game_Event>& events) {
    for (Game_Event& event : events)
        for (Game_EventInterpreter& interpreter : event.ParallelInterpreters)
            interpreter.PrepareToDrop();
    events.clear();
}

}  // namespace

void Game_CurrentMap::ResetCurrentMap() {
    MapId = -1;
    MapScrollX = MapScrollY = 0;
    ScrollDirectionX = 4;
    ScrollDirectionY = 8;
    ScrollRemainingX = ScrollRemainingY = 0;
    ScrollStepX = ScrollStepY = 4;
    ShakePixelsX = ShakePixelsY = 0;
    MapShakeAmplitudeX = MapShakeSpeedX = MapShakeAmplitudeY = MapShakeSpeedY = 0;
    MapShakeFramesX = MapShakeFramesY = 0;
    MapShakeValueX = MapShakeValueY = 0;
    MapShakeSignX = MapShakeSignY = 1;
    ZoomTargetX = ZoomStartX = ZoomTargetY = ZoomStartY = 0;
    ZoomTargetPercent = ZoomStartPercent = 100;
    ZoomTotalFrames = ZoomRemainingFrames = 0;
    ZoomX = ZoomY = 0;
    ZoomPercent = 100;
    EventRefreshRequested = 0;
    FrameCounter = 0;
    DropMapEvents(MapEvents);
    KeptMapInts.clear();
}

bool Game_CurrentMap::HasTiles() const {
    const int64_t w = MapFile.Head.Width;
    const int64_t h = MapFile.Head.Height;
    return w > 0 && h > 0 && MapFile.Layers.size() == size_t(kMapLayerCount * w * h);
}

namespace {

// Loads the map file `name`; a name that leads to a folder (an empty name among them) is no
// map file and is refused before the file reader would take the folder for a file.
bool LoadNamedMap(MapData& map, const std::string& name) {
    const std::string& folder = Game().globals.DataFolderPath;
    std::error_code error;
    if (name.empty() || std::filesystem::is_directory(folder + name, error)) return false;
    return LoadMapFile(map, folder, name) == DataLoadStatus::Ok;
}

}  // namespace

void Game_CurrentMap::SetupMap(int32_t n) {
    MapId = n;
    MapData loaded;
    if (!LoadNamedMap(loaded, MapSettingText(n, 0))) {
        Game().control.RunState = -1;
        return;
    }
    SetupMapFromData(n, std::move(loaded));
}

void Game_CurrentMap::SetupMapFromData(int32_t n, MapData map) {
    MapId = n;
    MapFile = std::move(map);
    // Layers that do not match the size the head gives are replaced by empty ones, so that
    // every cell the size promises can be read.
    if (MapFile.Head.Width < 0) MapFile.Head.Width = 0;
    if (MapFile.Head.Height < 0) MapFile.Head.Height = 0;
    if (MapFile.Layers.size() !=
        size_t(kMapLayerCount) * size_t(MapFile.Head.Width) * size_t(MapFile.Head.Height)) {
        InitMapLayers(MapFile);
    }

    const int32_t tileset_id = MapFile.Head.TilesetId;
    CurrentTileset = (tileset_id >= 0 && size_t(tileset_id) < Tilesets.Tilesets.size())
                         ? Tilesets.Tilesets[size_t(tileset_id)]
                         : Tileset();
    const TextList& images = CurrentTileset.ImageNames;
    TileImageName = images.empty() ? std::string() : std::string(images[0]);
    for (size_t i = 0; i < AutotileNames.size(); ++i) {
        AutotileNames[i] = i + 1 < images.size() ? std::string(images[i + 1]) : std::string();
    }
    TileFlags = CurrentTileset.Flags;
    TileFlagsAtSetup = TileFlags;
    TileTags = CurrentTileset.Tags;

    MapScrollX = MapScrollY = 0;
    EventRefreshRequested = 0;

    DropMapEvents(MapEvents);
    // Each event takes its definition over; the map keeps its head and tiles alone, so that a
    // map of many events holds their definitions once.
    MapEvents.reserve(MapFile.Events.size());
    for (MapEventData& definition : MapFile.Events)
        MapEvents.emplace_back(std::move(definition), n);
    MapFile.Events = std::vector<MapEventData>();

    // The parallel common events are built when the first map is set up and kept across map
    // changes.
    if (Interpreters().CommonEventTriggers.empty()) BuildCommonEventTriggers();

    ScrollRemainingX = ScrollRemainingY = 0;
    ScrollDirectionX = 4;
    ScrollDirectionY = 8;
    ScrollStepX = ScrollStepY = 4;

    ApplyMapSettings(n);

    MapEventNameIndex.clear();
    for (const Game_Event& event : MapEvents) {
        MapEventNameIndex[event.Definition.Name] = event.Definition.Id;
    }
}

void Game_CurrentMap::ApplyMapSettings(int32_t n) {
    const int32_t items = MapSettingItemCount();
    if (items > 4) {
        const int32_t number = MapSettingInt(n, 4);
        if (number >= -1) {
            SetPanoramaSetting(number, "", 0, 0, 0, false);
        } else if (number == -3 && items > 7) {
            std::string text = MapSettingText(n, 7);
            text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
            std::vector<std::string> lines;
            size_t start = 0;
            while (start <= text.size()) {
                const size_t end = text.find('\n', start);
                lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
                if (end == std::string::npos) break;
                start = end + 1;
            }
            auto number_of_line = [&](size_t i) {
                return i < lines.size() ? static_cast<int32_t>(std::atoi(lines[i].c_str())) : 0;
            };
            const std::string file = lines.empty() ? std::string() : lines[0];
            if (file.empty()) {
                SetPanoramaSetting(-2, "", number_of_line(1), number_of_line(2), number_of_line(3),
                                   false);
            } else {
                SetPanoramaSetting(-2, file, number_of_line(1), number_of_line(2),
                                   number_of_line(3), true);
            }
        }
    }
    LoopHorizontal = LoopVertical = 0;
    const int32_t loop = items > 3 ? MapSettingInt(n, 3) : 0;
    if (loop == 1 || loop == 3) LoopHorizontal = 1;
    if (loop == 2 || loop == 3) LoopVertical = 1;
}

void Game_CurrentMap::ReloadMapTiles(int32_t n) {
    MapId = n;
    MapData loaded;
    if (!LoadNamedMap(loaded, MapSettingText(n, 0))) {
        Game().control.RunState = -1;
        return;
    }
    // Only the layers are taken; they must fit the size the current head gives.
    if (loaded.Head.Width == MapFile.Head.Width && loaded.Head.Height == MapFile.Head.Height &&
        loaded.Layers.size() == MapFile.Layers.size()) {
        MapFile.Layers = std::move(loaded.Layers);
    } else {
        MapFile.Head.Width = std::max(0, loaded.Head.Width);
        MapFile.Head.Height = std::max(0, loaded.Head.Height);
        MapFile.Layers = std::move(loaded.Layers);
        if (!HasTiles()) InitMapLayers(MapFile);
    }
    MarkLayersChanged(MapFile);
}

void Game_CurrentMap::RefreshAllEventPages() {
    if (MapId >= 0) {
        for (Game_Event& event : MapEvents) event.RefreshEventPage(false);
        RestartCommonEventTriggers();
    }
    EventRefreshRequested = 0;
}

void Game_CurrentMap::UpdateMap() {
    GameState& game = Game();
    game.control.CommandCounter = 0;
    if (EventRefreshRequested) RefreshAllEventPages();
    UpdateScroll();
    UpdateShake();
    UpdateZoom();
    // An event may change the list (a transfer sets up another map), so walk by index.
    for (size_t i = 0; i < MapEvents.size(); ++i) {
        MapEvents[i].UpdateEvent();
        if (game.run.StopEventsThisFrame) return;
    }
    FrameCounter = (FrameCounter + 1) % 2'400'000;
}
