// The demo's data files, written by the game writer from demo/game.json, read back with the
// runtime's own readers: a demo that the runtime cannot read would start as an empty game.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "data/database/database.h"
#include "data/database/database_file.h"
#include "data/map/map_file.h"
#include "data/tileset/tileset.h"
#include "e2e/demo_game.h"
#include "game_description.h"
#include "kit/gfx/image_codec.h"
#include "support/temp_dir.h"

namespace {

class DemoData : public ::testing::Test {
  protected:
    void SetUp() override {
        gamebuild::WriteGame(e2e::DemoDescription(), folder_.path(), folder_.path());
        data_ = (folder_.path() / "Data").string() + "/";
    }
    void TearDown() override { ResetDatabaseState(); }

    test_support::TempDir folder_;
    std::string data_;
};

TEST_F(DemoData, SystemDatabaseNamesTheStartAndEveryMap) {
    ASSERT_EQ(LoadAllDatabases(data_, false), DataLoadStatus::Ok);
    Database& system = SystemDB();
    ASSERT_GE(DbTypeCount(system), 24);  // the variable-set sizes are read from 16 types on
    // Start position: the title's map, whose event shows the title.
    EXPECT_EQ(DbGetInt(system, 7, 0, 0), 3);
    EXPECT_EQ(DbGetInt(system, 7, 0, 1), 0);
    EXPECT_EQ(DbGetInt(system, 7, 0, 2), 0);
    EXPECT_EQ(DbGetString(system, 0, 1, 0), "MapData/Town.mps");
    EXPECT_EQ(DbGetString(system, 0, 2, 0), "MapData/House.mps");
    EXPECT_EQ(DbGetString(system, 0, 3, 0), "MapData/Title.mps");
    // The map settings have every item the map reads: music (1, 2, 5, 6), loop (3), panorama
    // (4, 7). The town plays its tune (BGM 1) and stops the fire; the house plays the fire
    // (BGS 0) and stops the tune. No panorama.
    EXPECT_EQ(DbItemCount(system, 0), 8);
    EXPECT_EQ(DbGetInt(system, 0, 1, 1), 1);
    EXPECT_EQ(DbGetInt(system, 0, 1, 2), -1);
    EXPECT_EQ(DbGetInt(system, 0, 2, 1), -1);
    EXPECT_EQ(DbGetInt(system, 0, 2, 2), 0);
    EXPECT_EQ(DbGetInt(system, 0, 1, 4), -1);
    EXPECT_GE(DbDataCount(system, 14), 6);  // the normal variables the events use
    // Window images: the key-wait cursor with its frames, the choice frame and cursor.
    EXPECT_EQ(DbGetString(system, 10, 0, 0), "SystemFile/wait_cursor.png");
    EXPECT_EQ(DbGetInt(system, 10, 0, 1), 4);
    EXPECT_EQ(DbGetString(system, 10, 1, 0), "SystemFile/choice_frame.png");
    EXPECT_EQ(DbGetString(system, 10, 2, 0), "SystemFile/choice_cursor.png");
    EXPECT_EQ(DbGetInt(system, 12, 0, 0), 255);  // text colour 0 is white
}

std::optional<kit::Bitmap> ReadImage(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    return kit::DecodeImage(bytes);
}

// Every image file the description names is drawn by the build into the demo's data folder.
TEST(DemoArt, EveryNamedImageIsInTheWrittenGame) {
    const nlohmann::json game = e2e::DemoDescription();
    std::vector<std::string> names = {game["settings"]["set_texts"]["7"]};
    for (const auto& tileset : game["tilesets"]["tilesets"]) {
        for (const auto& image : tileset["images"]) names.push_back(image);
    }
    // Pictures shown from files: command 150, operation 0 (show), source 0 (a file name).
    auto add_pictures = [&names](const nlohmann::json& commands) {
        for (const auto& command : commands) {
            if (command["code"] != 150) continue;
            const int flags = command["args"][0];
            if ((flags & 15) == 0 && ((flags >> 4) & 15) == 0)
                names.push_back(command["strings"][0]);
        }
    };
    for (const auto& map : game["maps"]) {
        for (const auto& event : map["events"]) {
            for (const auto& page : event["pages"]) {
                if (!page.value("graphic", std::string()).empty()) names.push_back(page["graphic"]);
                add_pictures(page["commands"]);
            }
        }
    }
    for (const auto& event : game["common_events"]["events"]) add_pictures(event["commands"]);
    for (int type : {10, 13}) {  // window images and the message box
        for (const auto& row : game["system_database"]["types"][type]["rows"]) {
            names.push_back(row["cells"][0]);
        }
    }
    const std::filesystem::path data = PELTA_BINARY_DIR "/demo-game/Data";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto image = ReadImage(data / name);
        ASSERT_TRUE(image.has_value());
        if (name.starts_with("CharaChip/")) {  // three patterns of four directions
            EXPECT_EQ(image->width % 3, 0);
            EXPECT_EQ(image->height % 4, 0);
        }
    }
    // Chips of 32 pixels, 8 across; the autotile's five pieces stacked in each frame.
    EXPECT_EQ(ReadImage(data / "MapChip/town.png")->width, 8 * 32);
    EXPECT_EQ(ReadImage(data / "MapChip/water.png")->height, 5 * 32);
}

// The roof-edge chip is drawn only in its lower part, the eaves; the rest shows the chip under it
// on the map. Nothing drawn for the chip above it in the image (the tree trunk and its shadow)
// may reach into it, or it shows along every roof's edge.
TEST(DemoArt, TheRoofEdgeChipIsClearAboveItsEaves) {
    const auto image = ReadImage(PELTA_BINARY_DIR "/demo-game/Data/MapChip/town.png");
    ASSERT_TRUE(image.has_value());
    constexpr int kChip = 32, kRoofEdgeChip = 14, kEavesTop = 20;
    const int left = kRoofEdgeChip % 8 * kChip, top = kRoofEdgeChip / 8 * kChip;
    int drawn = 0;
    for (int y = top; y < top + kEavesTop; ++y) {
        for (int x = left; x < left + kChip; ++x)
            drawn += (image->pixels[size_t(y) * size_t(image->width) + size_t(x)] >> 24) != 0;
    }
    EXPECT_EQ(drawn, 0);
}

TEST_F(DemoData, MapsHoldTheirLayersAndEvents) {
    struct Case {
        const char* file;
        int width, height;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"MapData/Town.mps", 20, 15, {"Greeter", "Gardener", "Asker", "Door", "Sign"}},
        {"MapData/House.mps", 20, 15, {"Exit", "Reader", "Fire"}},
        {"MapData/Title.mps", 20, 15, {"Title"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MapData map;
        ASSERT_EQ(LoadMapFile(map, data_, c.file), DataLoadStatus::Ok);
        EXPECT_EQ(map.Head.Width, c.width);
        EXPECT_EQ(map.Head.Height, c.height);
        EXPECT_EQ(map.Layers.size(), size_t(3 * c.width * c.height));
        std::vector<std::string> names;
        for (const MapEventData& event : map.Events) names.push_back(event.Name);
        EXPECT_EQ(names, c.events);
    }
}

TEST_F(DemoData, TownUsesLowerAndUpperTilesAndAnAutotile) {
    MapData map;
    ASSERT_EQ(LoadMapFile(map, data_, "MapData/Town.mps"), DataLoadStatus::Ok);
    bool autotile = false, upper = false, top = false;
    for (int x = 0; x < map.Head.Width; ++x) {
        for (int y = 0; y < map.Head.Height; ++y) {
            autotile |= map.TileAt(0, x, y) > kEmptyTile;
            upper |= map.TileAt(1, x, y) != kEmptyTile;
            top |= map.TileAt(2, x, y) != kEmptyTile;
        }
    }
    EXPECT_TRUE(autotile);
    EXPECT_TRUE(upper);
    EXPECT_TRUE(top);
}

TEST_F(DemoData, TilesetNamesItsImagesAndBlocksWallsAndWater) {
    TilesetList list;
    ASSERT_EQ(LoadTilesets(list, data_), DataLoadStatus::Ok);
    ASSERT_GE(list.Tilesets.size(), 1u);
    const Tileset& town = list.Tilesets[0];
    EXPECT_EQ(town.ImageNames[0], "MapChip/town.png");
    EXPECT_EQ(town.ImageNames[1], "MapChip/water.png");
    // Flags: the 32 autotile slots first, then the base chips.
    ASSERT_GE(town.Flags.size(), 48u);
    EXPECT_EQ(town.Flags[1] & 0x0F, 0x0F);       // water autotile
    EXPECT_EQ(town.Flags[32 + 3] & 0x0F, 0x0F);  // wall chip
    EXPECT_EQ(town.Flags[32 + 0], 0);            // grass chip
    EXPECT_EQ(town.Flags[32 + 7], 0x10);         // tree top, above characters
    // The house's furniture, from the fireplace's stones (chip 16) to the plants (chip 22).
    ASSERT_GE(town.Flags.size(), 32u + 23u);
    for (int chip = 16; chip <= 22; ++chip) EXPECT_EQ(town.Flags[32 + chip] & 0x0F, 0x0F) << chip;
}

}  // namespace
