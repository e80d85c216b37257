/*
 * Builds default map records and keeps the tile layers in step with the head. Clearing reallocates
 * the layers from the head's size and takes a fresh version. Page conditions are tested by reading
 * each used condition's two numbers through the caller's reader.
 */
#include "data/map/map_data.h"

#include <atomic>

#include "data/events/number_comparison.h"
#include "messages/message_dictionary.h"

MapHead::MapHead() : Name(LookupMessageText("なし")) {}

EventPageData::EventPageData() {
    AppendEmptyCommand(*this);
}

MapData::MapData() {
    ClearMapData(*this);
}

void ClearMapData(MapData& map) {
    InitMapLayers(map);
}

uint64_t NewLayersVersion() {
    // Maps may be read on another thread than the one that draws them.
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void InitMapLayers(MapData& map) {
    // Negative sizes count as zero, and the product is taken in 64 bits. A 20 x 15 head gives 3 x
    // 300 = 900 cells.
    const int64_t width = map.Head.Width > 0 ? map.Head.Width : 0;
    const int64_t height = map.Head.Height > 0 ? map.Head.Height : 0;
    map.Layers.assign(size_t(kMapLayerCount * width * height), kEmptyTile);
    MarkLayersChanged(map);
}

int FindMapEventIndex(const MapData& map, int32_t id) {
    for (size_t i = 0; i < map.Events.size(); ++i) {
        if (map.Events[i].Id == id) return static_cast<int>(i);
    }
    return -1;
}

void AppendEmptyCommand(EventPageData& page) {
    page.Commands.emplace_back();
}

namespace {

// Numbers that name "this event's" self variables and attributes become this event's own.
int32_t ToOwnVariable(int32_t number, int32_t self_start, int32_t event_id) {
    // If event 7 names 1100003, the result is 1000000 + 73 = 1000073, so the last digit keeps
    // which self slot is meant.
    const int64_t own = int64_t(event_id) * 10 + number % 10;
    if (number >= self_start && number <= 1199999) return static_cast<int32_t>(1000000 + own);
    if (number >= 9190000 && number <= 9199999) return static_cast<int32_t>(9100000 + own);
    return number;
}

}  // namespace

bool TestPageConditions(const PageConditions& conditions, int32_t event_id,
                        const VariableReader& read_variable) {
    for (int k = 0; k < 4; ++k) {
        const uint8_t op = conditions.Operators[k];
        // Conditions are used from the first one on, and the first unused one ends the test as
        // passed.
        if ((op & 1) == 0) return true;
        const int32_t left = read_variable(ToOwnVariable(conditions.Left[k], 1000000, event_id));
        // Only the right number's self range starts at 1100000, so right numbers from 1000000 to
        // 1099999 are read unchanged.
        const int32_t right = read_variable(ToOwnVariable(conditions.Right[k], 1100000, event_id));
        if (!CompareNumbers(op >> 4, left, right)) return false;
    }
    return true;
}
