#pragma once

// One map as the editor saved it: its head, three layers of tile codes and the map events with
// their pages. The current map owns one MapData and builds its characters from it.

#include <cstdint>
#include <string>
#include <vector>

#include "data/events/event_command.h"
#include "data/events/move_route.h"
#include "data/events/variable_reader.h"

// The tile code of an empty cell.
constexpr int32_t kEmptyTile = 100000;
constexpr int kMapLayerCount = 3;

struct MapHead {
    MapHead();  // the name is the message-language text of "なし"
    std::string Name;
    int32_t TilesetId = 0;
    int32_t Width = 20;
    int32_t Height = 15;
    int32_t EventCount = 0;
};

struct PageConditions {
    uint8_t StartType = 0;  // 0 action key, 1 auto-run, 2 parallel, 3 player touch, 4 event touch
    // Per condition: bit 0 = used; bits 4 to 7 = the comparison.
    uint8_t Operators[4] = {0x20, 0x20, 0x20, 0x20};
    int32_t Left[4] = {0, 0, 0, 0};
    int32_t Right[4] = {0, 0, 0, 0};
};

struct EventPageHead {
    int32_t TileGraphic = -1;  // tile-set index drawn instead of a character sheet; -1 none
    std::string GraphicFile;
    uint8_t Direction = 2;
    uint8_t Pattern = 1;
    uint8_t Opacity = 255;
    uint8_t BlendMode = 0;
};

struct EventPageData : EventPageHead {
    EventPageData();  // one default command
    PageConditions Conditions;
    MoveRoute Route;
    int32_t CommandCount = 0;
    std::vector<EventCommand> Commands;
    // Further page settings, never fewer than three; byte 0 is the shadow number, bytes 1 and 2
    // the horizontal and vertical contact range.
    std::vector<uint8_t> ExtraBytes = std::vector<uint8_t>(3, 0);
};

struct MapEventHead {
    int32_t Id = -1;
    std::string Name;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t PageCount = 1;
    std::vector<uint8_t> ExtraBytes;
};

struct MapEventData : MapEventHead {
    std::vector<EventPageData> Pages = std::vector<EventPageData>(1);
};

// A number no earlier call returned.
uint64_t NewLayersVersion();

struct MapData {
    MapData();  // default head, no events, then ClearMapData

    MapHead Head;
    // Tile codes of layers 0, 1, 2, Width x Height each; within a layer x outer, y inner (the
    // order of the file). Use TileAt / TileIndex rather than computing offsets.
    std::vector<int32_t> Layers;
    // Names what Layers holds: each change of the cells takes a number no other change in the
    // process took (MarkLayersChanged), and a copy keeps the number of what it copied, so that
    // what was worked out from the cells can be kept while the number stays.
    uint64_t LayersVersion = NewLayersVersion();
    std::vector<MapEventData> Events;  // sorted by Id

    size_t TileIndex(int layer, int x, int y) const {
        return (size_t(layer) * size_t(Head.Width) + size_t(x)) * size_t(Head.Height) + size_t(y);
    }
    int32_t& TileAt(int layer, int x, int y) { return Layers[TileIndex(layer, x, y)]; }
    int32_t TileAt(int layer, int x, int y) const { return Layers[TileIndex(layer, x, y)]; }
};

// Re-creates the layers for the head's size, every cell empty.
void ClearMapData(MapData& map);
void InitMapLayers(MapData& map);
// To be called after every change of the cells of Layers.
inline void MarkLayersChanged(MapData& map) {
    map.LayersVersion = NewLayersVersion();
}

// Index in Events of the first event with this id, -1 when there is none.
int FindMapEventIndex(const MapData& map, int32_t id);

// Appends a default command to a page's commands.
void AppendEmptyCommand(EventPageData& page);

// Whether any condition of the page is used: a page without one may always be active, and
// testing it reads nothing.
inline bool HasPageConditions(const PageConditions& conditions) {
    return (conditions.Operators[0] & 1) != 0;
}

// Whether a page of the event with this id may be active.
bool TestPageConditions(const PageConditions& conditions, int32_t event_id,
                        const VariableReader& read_variable);
