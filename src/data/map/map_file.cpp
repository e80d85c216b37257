#include "data/map/map_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>

#include "core/datafile/message_format.h"
#include "core/errors/message_box.h"
#include "core/stream/data_stream.h"
#include "data/events/event_data_file.h"
#include "messages/message_dictionary.h"

namespace {

// Extra-byte lists only grow: stored entries overwrite, entries beyond them stay.
void ReadGrowOnlyBytes(DataStream& stream, std::vector<uint8_t>& bytes) {
    const int32_t count = stream.ReadInt32();
    if (count < 0) throw DataStreamError("negative count of extra bytes");
    stream.RequireItems(count, 1);
    if (bytes.size() < size_t(count)) bytes.resize(count);
    if (count > 0)
        std::memcpy(bytes.data(), stream.Bytes().data() + stream.position, size_t(count));
    stream.position += size_t(count);
    stream.last_size = count;
}

int32_t PeekInt32(const DataStream& stream) {
    stream.RequireItems(1, 4);
    int32_t value;
    std::memcpy(&value, stream.Bytes().data() + stream.position, 4);
    return value;
}

void ReadLayers(DataStream& stream, MapData& map) {
    const int64_t width = map.Head.Width;
    const int64_t height = map.Head.Height;
    if (width < 0 || height < 0) throw DataStreamError("negative map size");
    // Both sizes fit in 31 bits, so their product fits; the layer count could take it past 63.
    const int64_t area = width * height;
    if (area > std::numeric_limits<int64_t>::max() / kMapLayerCount) {
        throw DataStreamError("map too large");
    }
    const int64_t cells = int64_t(kMapLayerCount) * area;
    // A first value of -1 means the file holds no tile data: every cell stays empty.
    if (PeekInt32(stream) == -1) {
        stream.ReadInt32();
        if (area > kMaxCellsWithoutTileData) {
            throw DataStreamError("map too large for a map without tile data");
        }
        InitMapLayers(map);
        return;
    }
    stream.RequireItems(cells, 4);
    map.Layers.resize(size_t(cells));
    // The cells lie in the file as the int32s this machine holds: one block copy. A loop that
    // put each cell together from its bytes took half the load of a large map, and stalled or
    // not by where the heap happened to place the file's bytes and the layers.
    static_assert(std::endian::native == std::endian::little);
    if (cells > 0) {
        std::memcpy(map.Layers.data(), stream.Bytes().data() + stream.position, size_t(cells) * 4);
    }
    stream.position += size_t(cells) * 4;
    stream.last_size = 4;
    MarkLayersChanged(map);
}

void ShowDamagedMapMessage(std::string_view name) {
    ShowMessageBox(LookupMessageText("マップ移動エラー"),
                   FormatMessageText(LookupMessageText("エラー：マップデータ %s "
                                                       "が破損しているか、\r\nマップファイル形式"
                                                       "ではありません。"),
                                     {name}),
                   MessageBoxButtons::Ok);
}

void ResetMap(MapData& map) {
    map.Head = MapHead();
    map.Layers.clear();
    map.Events.clear();
}

}  // namespace

void ReadMapHead(DataStream& stream, MapHead& head) {
    head.Name = stream.ReadText();
    head.TilesetId = stream.ReadInt32();
    head.Width = stream.ReadInt32();
    head.Height = stream.ReadInt32();
    head.EventCount = stream.ReadInt32();
}

void ReadEventPageHead(DataStream& stream, EventPageHead& head) {
    head.TileGraphic = stream.ReadInt32();
    head.GraphicFile = stream.ReadText();
    head.Direction = stream.ReadByte();
    head.Pattern = stream.ReadByte();
    head.Opacity = stream.ReadByte();
    head.BlendMode = stream.ReadByte();
}

void ReadPageConditions(DataStream& stream, PageConditions& conditions) {
    conditions.StartType = stream.ReadByte();
    for (auto& op : conditions.Operators) op = stream.ReadByte();
    for (auto& value : conditions.Left) value = stream.ReadInt32();
    for (auto& value : conditions.Right) value = stream.ReadInt32();
}

void ReadEventPageData(DataStream& stream, EventPageData& page) {
    stream.ReadByte();  // marker, not used
    ReadEventPageHead(stream, page);
    ReadPageConditions(stream, page.Conditions);
    ReadMoveRoute(stream, page.Route);
    const size_t count_position = stream.position;
    ReadEventCommandList(stream, page.Commands);
    std::memcpy(&page.CommandCount, stream.Bytes().data() + count_position, 4);
    ReadGrowOnlyBytes(stream, page.ExtraBytes);
    stream.ReadByte();  // end, not used
}

void ReadMapEventHead(DataStream& stream, MapEventHead& head) {
    stream.ReadByte();   // marker, not used
    stream.ReadInt32();  // not used
    head.Id = stream.ReadInt32();
    head.Name = stream.ReadText();
    head.X = stream.ReadInt32();
    head.Y = stream.ReadInt32();
    head.PageCount = stream.ReadInt32();
    ReadGrowOnlyBytes(stream, head.ExtraBytes);
}

// The smallest page record: marker, tile graphic, empty graphic name, four bytes, conditions,
// a route with no commands, an empty command list (it holds the end command once read),
// extra-byte count, end: 69 bytes.
constexpr size_t kSmallestPageBytes = 1 + 4 + 4 + 4 + 37 + 10 + 4 + 4 + 1;

void ReadMapEvent(DataStream& stream, MapEventData& event) {
    ReadMapEventHead(stream, event);
    if (event.PageCount < 0) throw DataStreamError("negative page count");
    stream.RequireItems(event.PageCount, kSmallestPageBytes);
    // Room for the pages at once, the count being held to the bytes: grown page by page, the
    // list kept up to as much room again unused.
    event.Pages.reserve(size_t(event.PageCount));
    for (int32_t i = 0; i < event.PageCount; ++i) {
        if (size_t(i) >= event.Pages.size()) event.Pages.emplace_back();
        ReadEventPageData(stream, event.Pages[i]);
    }
    stream.ReadByte();  // end, not used
}

// The smallest map-event record: marker, two ints, empty name, position, page count, extra-byte
// count, end: 30 bytes.
constexpr size_t kSmallestEventBytes = 1 + 4 + 4 + 4 + 8 + 4 + 4 + 1;

bool ReadMapBody(DataStream& stream, MapData& map) {
    stream.ReadInt32();  // not used
    const uint8_t format = stream.ReadByte();
    if (format != 'e' && format != 'f') return false;
    ReadMapHead(stream, map.Head);
    ReadLayers(stream, map);
    if (map.Head.EventCount < 0) throw DataStreamError("negative event count");
    // The only bound on the count is the bytes left: any count of events of the smallest form
    // the file can hold is a valid map. Checked against the whole file before the events' bytes
    // are looked at, so a count that cannot fit is refused from the file's first piece.
    stream.RequireItems(map.Head.EventCount, kSmallestEventBytes);
    map.Events.reserve(size_t(map.Head.EventCount));
    for (int32_t i = 0; i < map.Head.EventCount; ++i) {
        map.Events.emplace_back();
        ReadMapEvent(stream, map.Events.back());
    }
    // Sorted by id once all are read, equal ids in file order: placing each event as it came
    // took time quadratic in their number for a file in descending order.
    const auto by_id = [](const MapEventData& a, const MapEventData& b) { return a.Id < b.Id; };
    if (!std::is_sorted(map.Events.begin(), map.Events.end(), by_id)) {
        std::stable_sort(map.Events.begin(), map.Events.end(), by_id);
    }
    stream.ReadByte();  // end, not used
    return true;
}

DataLoadStatus LoadMapFile(MapData& map, std::string_view data_folder, std::string_view name) {
    const std::string path = std::string(data_folder) + std::string(name);
    // An empty name would name the data folder itself, which is no map file.
    auto file = name.empty() ? std::nullopt : ReadEventDataFileStart(path);
    if (!file) {
        if (name.empty()) {
            ShowMessageBox(LookupMessageText("読み込みエラー"),
                           LookupMessageText("マップファイル名が設定されていないマップに移動"
                                             "しようとしました。"),
                           MessageBoxButtons::OkCancel);
        } else {
            ShowMessageBox(
                LookupMessageText("読み込みエラー"),
                FormatMessageText(LookupMessageText("マップファイル %s がありません"), {path}),
                MessageBoxButtons::OkCancel);
        }
        return DataLoadStatus::Failed;
    }
    return ParseDataFile(*file, [&] {
        ResetMap(map);
        auto opened = OpenDataFileBody(file->bytes, kMapFileLayout);
        if (!opened) {
            ShowDamagedMapMessage(name);
            return DataLoadStatus::Failed;
        }
        DataStream stream = file->Stream();
        stream.position = opened->body_start;
        stream.text_is_utf8 = opened->utf8;
        bool read = false;
        try {
            read = ReadMapBody(stream, map);
        } catch (const DataStreamError&) {
            read = false;
        }
        if (!read) {
            ResetMap(map);
            ShowDamagedMapMessage(name);
            return DataLoadStatus::Failed;
        }
        if (!VerifyDataFileBody(stream.Bytes(), kMapFileLayout, *opened, stream.position, path)) {
            return DataLoadStatus::Fatal;
        }
        return DataLoadStatus::Ok;
    });
}
