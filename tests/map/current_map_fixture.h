#pragma once

// A small map built in memory for the map and character tests: 6 x 5 tiles of 16-pixel chips,
// a 64 x 48 view, one tile set whose chip n (tile code n) has the flag word the test gives.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "core/game_state.h"
#include "data/database/database.h"
#include "map/character/character_rules.h"
#include "map/current_map/game_current_map.h"
#include "map/current_map/map_settings.h"

namespace map_test {

constexpr int32_t kChip = 16;

class MapFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        Game().ResetAll();
        RuntimeGlobals& g = Game().globals;
        g.ChipSize = kChip;
        g.ScreenWidth = 64;
        g.ScreenHeight = 48;
        g.WindowScale = 1;
        g.TicksPerFrame = 1;
        g.DataVersion = 320;
        CharacterRulesOfGame() = CharacterRules{};
        CharacterRulesOfGame().ChipSizeSetting = kChip;
        Game().state.ZoomedOutMapDisplay = 0;
    }
    void TearDown() override { Game().ResetAll(); }

    // Map `map`'s row of the map settings in the system database, as a game's system database
    // holds it: the map file, no music, the looping `loop` (1 across, 2 down, 3 both), the
    // panorama number and (number -3) its file setting.
    static void SetMapSettings(int32_t map, int32_t loop, const std::string& file = "",
                               int32_t panorama = 0, const std::string& panorama_file = "") {
        Database& db = SystemDB();
        if (db.TypeData.size() <= size_t(kMapSettingsType)) {
            db.TypeData.resize(size_t(kMapSettingsType) + 1);
            db.Types.resize(size_t(kMapSettingsType) + 1);
        }
        DbTypeData& settings = db.TypeData[size_t(kMapSettingsType)];
        // File, BGM, BGS, loop, panorama, BGM name, BGS name, panorama file setting.
        settings.ItemCodes = {2000, 1000, 1001, 1002, 1003, 2001, 2002, 2003};
        if (settings.Rows.size() <= size_t(map)) settings.Rows.resize(size_t(map) + 1);
        for (DbRow& row : settings.Rows) {
            row.Ints.resize(4);
            row.Strings.resize(4);
        }
        DbRow& row = settings.Rows[size_t(map)];
        row.Ints = {0, 0, loop, panorama};
        row.Strings = TextList({file, "", "", panorama_file});
    }

    // Sets up a map of `w` x `h` tiles, every cell of layer 0 the empty autotile, with chip
    // flags: chip n has flags[n].
    void BuildMap(int32_t w, int32_t h, const std::map<int32_t, int32_t>& chip_flags = {},
                  bool loop_x = false, bool loop_y = false) {
        MapData data;
        data.Head.Width = w;
        data.Head.Height = h;
        data.Head.TilesetId = 0;
        InitMapLayers(data);
        Tileset tiles;
        tiles.Flags.assign(32 + 64, 0);
        tiles.Tags.assign(32 + 64, 0);
        for (auto [chip, flags] : chip_flags) tiles.Flags[size_t(32 + chip)] = flags;
        Game_CurrentMap& map = CurrentMap();
        map.Tilesets.Tilesets = {tiles};
        const int32_t loop = (loop_x ? 1 : 0) + (loop_y ? 2 : 0);
        SetMapSettings(1, loop);
        map.SetupMapFromData(1, data);
    }

    // Puts tile code `code` on tile (x, y) of `layer`.
    void SetTile(int layer, int32_t x, int32_t y, int32_t code) {
        CurrentMap().MapFile.TileAt(layer, x, y) = code;
    }

    // Adds a map event with a graphic at half-tile (x, y).
    Game_Event& AddEvent(int32_t id, int32_t x, int32_t y, bool graphic = true) {
        Game_Event e;
        e.Id = id;
        e.X = x;
        e.Y = y;
        e.PassThrough = 0;
        if (graphic) e.GraphicFile = "ev.png";
        e.RealX = e.TargetRealX();
        e.RealY = e.TargetRealY();
        CurrentMap().MapEvents.push_back(e);
        return CurrentMap().MapEvents.back();
    }

    // Places a character standing at half-tile (x, y).
    static void Place(Game_Character& c, int32_t x, int32_t y) {
        c.X = x;
        c.Y = y;
        c.RealX = c.TargetRealX();
        c.RealY = c.TargetRealY();
    }
};

}  // namespace map_test
