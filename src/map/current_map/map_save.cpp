// The current map's section of a saved game: map number, scroll, tiles, tile-set names and
// flags, every map event as a character record, the zoom and the kept list. Described once (see
// core/stream/save_record.h): the same list writes the newest form and reads every older one.

#include <algorithm>

#include "core/errors/error_screen.h"
#include "core/game_state.h"
#include "core/stream/save_record.h"
#include "core/stream/save_stream.h"
#include "data/map/map_file.h"
#include "map/character/character_record.h"
#include "map/current_map/game_current_map.h"
#include "messages/message_dictionary.h"

namespace {

// The smallest character record: fixed fields, an empty name and two empty routes.
constexpr size_t kSmallestCharacterRecord = 40;

bool Left(const SaveStream& s, uint64_t bytes) {
    return s.position <= s.end && bytes <= s.end - s.position;
}

bool Overrun(SaveStream& s) {
    s.overrun = true;
    return false;
}

// A count followed by entries of at least `entry_size` bytes; refused when they cannot fit.
bool ReadBoundedCount(SaveStream& s, size_t entry_size, int32_t& count) {
    if (!s.ReadInt32(count)) return false;
    if (count < 0) count = 0;
    if (!Left(s, uint64_t(count) * entry_size)) return Overrun(s);
    return true;
}

// The versions that store autotile name `i`: seven names at first, 15 from 115 on, 31 from 138.
constexpr SavedIn AutotileNameVersions(size_t i) {
    return i < 7 ? kAlwaysSaved : i < 15 ? SavedFrom(115) : SavedFrom(138);
}

// How a read treats what it finds: with `reload_map` the map's file is set up as the number is
// read, and fewer events in it than the save holds are reported; `tiles_read_already` are the
// tiles an earlier read of the same bytes took.
struct MapReadOptions {
    bool reload_map = false;
    std::vector<int32_t>* tiles_read_already = nullptr;
};

// Every item of the section in the order it is stored. `M` is const when writing.
template <typename Io, typename M>
void DescribeCurrentMap(Io& io, M& m, MapReadOptions options) {
    io.Field(kAlwaysSaved, m.MapId);
    io.AfterReading(kAlwaysSaved, m, [options](auto& read) {
        if (options.reload_map) read.SetupMap(read.MapId);
    });
    io.Field(kAlwaysSaved, m.MapScrollX);
    io.Field(kAlwaysSaved, m.MapScrollY);
    // The size and the tiles, or -1 in place of the tiles when the game asked for them not to
    // be saved (a load then takes them from the map file).
    io.Item(
        SavedFrom(105), m,
        [](SaveStream& s, const Game_CurrentMap& w) {
            s.WriteInt32(w.MapWidth());
            s.WriteInt32(w.MapHeight());
            if (Game().state.MapTilesNotSaved == 1 || !w.HasTiles()) {
                s.WriteInt32(-1);
            } else {
                s.WriteInt32Run(w.MapFile.Layers);
            }
        },
        [options](SaveStream& s, auto& read) {
            int32_t w = 0;
            int32_t h = 0;
            int32_t first = 0;
            if (!s.ReadInt32(w) || !s.ReadInt32(h) || !s.ReadInt32(first)) return false;
            w = std::max(0, w);
            h = std::max(0, h);
            const uint64_t cells = uint64_t(kMapLayerCount) * uint64_t(w) * uint64_t(h);
            if (first == -1) {
                // The tiles come from the map file in the next frame; until then the layers are
                // empty, of a size no larger than a map without tile data may have.
                if (uint64_t(w) * uint64_t(h) > uint64_t(kMaxCellsWithoutTileData))
                    return Overrun(s);
                read.MapFile.Head.Width = w;
                read.MapFile.Head.Height = h;
                InitMapLayers(read.MapFile);
                Game().control.MapReload = 1;
                return true;
            }
            if (cells == 0 || !Left(s, (cells - 1) * 4)) return Overrun(s);
            read.MapFile.Head.Width = w;
            read.MapFile.Head.Height = h;
            std::vector<int32_t>* taken = options.tiles_read_already;
            if (taken != nullptr && taken->size() == cells) {
                read.MapFile.Layers.swap(*taken);
                s.position += size_t(cells - 1) * 4;
            } else {
                read.MapFile.Layers.assign(size_t(cells), 0);
                read.MapFile.Layers[0] = first;
                s.ReadInt32Run(std::span<int32_t>(read.MapFile.Layers).subspan(1));
            }
            MarkLayersChanged(read.MapFile);
            return true;
        });
    io.Text32(kAlwaysSaved, m.TileImageName);
    for (size_t i = 0; i < m.AutotileNames.size(); ++i)
        io.Text32(AutotileNameVersions(i), m.AutotileNames[i]);
    // The tile flags: bytes before 100, whole numbers since.
    io.ItemOfOlderVersions(SavedUpTo(99), m.TileFlags, [](SaveStream& s, auto& flags) {
        int32_t count = 0;
        if (!ReadBoundedCount(s, 1, count)) return false;
        flags.assign(size_t(count), 0);
        for (int32_t& flag : flags) {
            uint8_t byte = 0;
            s.ReadByte(byte);
            flag = byte;
        }
        return true;
    });
    io.Item(
        SavedFrom(100), m.TileFlags,
        [](SaveStream& s, const std::vector<int32_t>& flags) { s.WriteInts(flags); },
        [](SaveStream& s, auto& flags) {
            int32_t count = 0;
            if (!ReadBoundedCount(s, 4, count)) return false;
            flags.assign(size_t(count), 0);
            for (int32_t& flag : flags) s.ReadInt32(flag);
            return true;
        });
    // Older tile sets had 15 autotile slots: the 16 new slots are inserted empty.
    io.AfterReading(SavedUpTo(137), m.TileFlags, [](auto& flags) {
        if (flags.size() >= 17) flags.insert(flags.begin() + 16, 16, 0);
    });
    io.Item(
        kAlwaysSaved, m.MapEvents,
        [](SaveStream& s, const std::vector<Game_Event>& events) {
            s.WriteInt32(static_cast<int32_t>(events.size()));
            for (const Game_Event& event : events) WriteCharacterSave(s, event);
        },
        [options](SaveStream& s, auto& events) {
            int32_t count = 0;
            if (!ReadBoundedCount(s, kSmallestCharacterRecord, count)) return false;
            if (events.size() < size_t(count)) {
                if (options.reload_map) {
                    ShowErrorScreen(
                        true,
                        LookupMessageText(
                            "【警告】エディットにより、これから表示しようとしているマップのイ"
                            "ベント数が、セーブ時より少なくなっています！"),
                        LookupMessageText(
                            "このままイベントを起動させると、IDズレや強制終了エラーが発生する"
                            "可能性があります"),
                        LookupMessageText(
                            "安全のため、この後、マップを再移動するなどして、マップの再読み込"
                            "みを行ってください。"));
                }
                events.resize(size_t(count));
            }
            for (int32_t i = 0; i < count; ++i) {
                if (!ReadCharacterSave(s, events[size_t(i)])) return false;
            }
            return true;
        });
    for (auto* field : {&m.ZoomTargetX, &m.ZoomStartX, &m.ZoomTargetY, &m.ZoomStartY,
                        &m.ZoomTargetPercent, &m.ZoomStartPercent, &m.ZoomTotalFrames,
                        &m.ZoomRemainingFrames, &m.ZoomX, &m.ZoomY, &m.ZoomPercent}) {
        io.Field(SavedFrom(114), *field);
    }
    // The kept numbers replace the map's.
    io.Item(
        kAlwaysSaved, m.KeptMapInts,
        [](SaveStream& s, const std::vector<int32_t>& kept) { s.WriteInts(kept); },
        [](SaveStream& s, auto& kept) {
            int32_t count = 0;
            if (!ReadBoundedCount(s, 4, count)) return false;
            kept.assign(size_t(count), 0);
            for (int32_t& value : kept) s.ReadInt32(value);
            return true;
        });
    // Saves before 115 hold no tile set: the map file's is taken.
    io.AfterReading(SavedUpTo(114), m, [](auto& read) {
        const int32_t id = read.MapFile.Head.TilesetId;
        read.CurrentTileset = (id >= 0 && size_t(id) < read.Tilesets.Tilesets.size())
                                  ? read.Tilesets.Tilesets[size_t(id)]
                                  : Tileset();
        read.TileFlags = read.CurrentTileset.Flags;
    });
}

}  // namespace

bool Game_CurrentMap::SaveCurrentMap(SaveStream& s) const {
    SaveRecordWriter writer(s);
    DescribeCurrentMap(writer, *this, {});
    return writer.Succeeded();
}

bool Game_CurrentMap::LoadCurrentMap(SaveStream& s, bool reload_map,
                                     std::vector<int32_t>* tiles_read_already) {
    SaveRecordReader reader(s);
    DescribeCurrentMap(reader, *this, {reload_map, tiles_read_already});
    return reader.Succeeded();
}
