// The current map's section of a saved game: map number, scroll, tiles, tile-set names and
// flags, every map event as a character record, the zoom and the kept list.

#include <algorithm>

#include "core/errors/error_screen.h"
#include "core/game_state.h"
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

std::array<int32_t*, 11> ZoomFields(Game_CurrentMap& m) {
    return {&m.ZoomTargetX,     &m.ZoomStartX,          &m.ZoomTargetY,
            &m.ZoomStartY,      &m.ZoomTargetPercent,   &m.ZoomStartPercent,
            &m.ZoomTotalFrames, &m.ZoomRemainingFrames, &m.ZoomX,
            &m.ZoomY,           &m.ZoomPercent};
}

}  // namespace

bool Game_CurrentMap::SaveCurrentMap(SaveStream& s) const {
    s.WriteInt32(MapId);
    s.WriteInt32(MapScrollX);
    s.WriteInt32(MapScrollY);
    s.WriteInt32(MapWidth());
    s.WriteInt32(MapHeight());
    if (Game().state.MapTilesNotSaved == 1 || !HasTiles()) {
        s.WriteInt32(-1);
    } else {
        s.WriteInt32Run(MapFile.Layers);
    }
    s.WriteText32(TileImageName);
    for (const std::string& name : AutotileNames) s.WriteText32(name);
    s.WriteInts(TileFlags);
    s.WriteInt32(static_cast<int32_t>(MapEvents.size()));
    for (const Game_Event& event : MapEvents) WriteCharacterSave(s, event);
    for (int32_t* field : ZoomFields(const_cast<Game_CurrentMap&>(*this))) s.WriteInt32(*field);
    s.WriteInts(KeptMapInts);
    return true;
}

bool Game_CurrentMap::LoadCurrentMap(SaveStream& s, bool reload_map,
                                     std::vector<int32_t>* tiles_read_already) {
    const int v = s.format_version;
    if (!s.ReadInt32(MapId)) return false;
    if (reload_map) SetupMap(MapId);
    if (!s.ReadInt32(MapScrollX) || !s.ReadInt32(MapScrollY)) return false;

    if (v >= 105) {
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
            if (uint64_t(w) * uint64_t(h) > uint64_t(kMaxCellsWithoutTileData)) return Overrun(s);
            MapFile.Head.Width = w;
            MapFile.Head.Height = h;
            InitMapLayers(MapFile);
            Game().control.MapReload = 1;
        } else {
            if (cells == 0 || !Left(s, (cells - 1) * 4)) return Overrun(s);
            MapFile.Head.Width = w;
            MapFile.Head.Height = h;
            if (tiles_read_already != nullptr && tiles_read_already->size() == cells) {
                MapFile.Layers.swap(*tiles_read_already);
                s.position += size_t(cells - 1) * 4;
            } else {
                MapFile.Layers.assign(size_t(cells), 0);
                MapFile.Layers[0] = first;
                s.ReadInt32Run(std::span<int32_t>(MapFile.Layers).subspan(1));
            }
        }
    }

    if (!s.ReadText32(TileImageName)) return false;
    const size_t names = v < 115 ? 7 : v < 138 ? 15 : 31;
    for (size_t i = 0; i < AutotileNames.size(); ++i) {
        if (i < names) {
            if (!s.ReadText32(AutotileNames[i])) return false;
        }
    }

    int32_t flag_count = 0;
    const size_t flag_size = v < 100 ? 1 : 4;
    if (!ReadBoundedCount(s, flag_size, flag_count)) return false;
    TileFlags.assign(size_t(flag_count), 0);
    for (int32_t& flag : TileFlags) {
        if (flag_size == 1) {
            uint8_t byte = 0;
            s.ReadByte(byte);
            flag = byte;
        } else {
            s.ReadInt32(flag);
        }
    }
    // Older tile sets had 15 autotile slots: the 16 new slots are inserted empty.
    if (TileFlags.size() >= 17 && v < 138) TileFlags.insert(TileFlags.begin() + 16, 16, 0);

    int32_t event_count = 0;
    if (!ReadBoundedCount(s, kSmallestCharacterRecord, event_count)) return false;
    if (MapEvents.size() < size_t(event_count)) {
        if (reload_map) {
            ShowErrorScreen(
                true,
                LookupMessageText("【警告】エディットにより、これから表示しようとしているマップのイ"
                                  "ベント数が、セーブ時より少なくなっています！"),
                LookupMessageText("このままイベントを起動させると、IDズレや強制終了エラーが発生する"
                                  "可能性があります"),
                LookupMessageText("安全のため、この後、マップを再移動するなどして、マップの再読み込"
                                  "みを行ってください。"));
        }
        MapEvents.resize(size_t(event_count));
    }
    for (int32_t i = 0; i < event_count; ++i) {
        if (!ReadCharacterSave(s, MapEvents[size_t(i)])) return false;
    }

    if (v >= 114) {
        for (int32_t* field : ZoomFields(*this)) {
            if (!s.ReadInt32(*field)) return false;
        }
    }

    int32_t kept = 0;
    if (!ReadBoundedCount(s, 4, kept)) return false;
    KeptMapInts.assign(size_t(kept), 0);
    for (int32_t& value : KeptMapInts) s.ReadInt32(value);

    if (v < 115) {
        const int32_t id = MapFile.Head.TilesetId;
        CurrentTileset = (id >= 0 && size_t(id) < Tilesets.Tilesets.size())
                             ? Tilesets.Tilesets[size_t(id)]
                             : Tileset();
        TileFlags = CurrentTileset.Flags;
    }
    return true;
}
