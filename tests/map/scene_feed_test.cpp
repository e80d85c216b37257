// The map scene's frame record as the feed fills it from a running game: a drawn frame copies in
// whole only the map events that its rows hold, and draws them as a frame copied whole does;
// steps that read the map alone leave the characters' records as they were.

#include "map/scene/scene_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "data/map/map_data.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_codec.h"
#include "map/current_map/game_current_map.h"
#include "map/player/game_player.h"
#include "map/scene/map_scene.h"
#include "map/scene/scene_frame.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace map_test {
namespace {

using nlohmann::json;

// A parallel page that only waits, so the events stand as their pages show them.
json Page(int direction, int pattern, int opacity, int blend) {
    return {
        {"graphic", "ev.png"},     {"direction", direction},
        {"pattern", pattern},      {"opacity", opacity},
        {"blend", blend},          {"conditions", {{"start_type", 2}}},
        {"route", {{"flags", 2}}}, {"commands", json::array({{{"code", 180}, {"args", {60}}}})}};
}

json Event(int32_t id, int32_t x, int32_t y, json page) {
    return {{"id", id},
            {"name", "ev" + std::to_string(id)},
            {"x", x},
            {"y", y},
            {"pages", json::array({std::move(page)})}};
}

// Indexes of the events below.
enum : size_t { kFarBelow = 4, kFarRight = 5 };

// 60 x 60 tiles; the view (640 x 480 at the top left) shows four events that differ in
// direction, pattern, opacity and blend; one stands far below it, out of every row the scene
// visits, and one far to its right, in the rows but off the view.
json CrowdedGame() {
    json events =
        json::array({Event(0, 2, 2, Page(2, 0, 255, 0)), Event(1, 5, 3, Page(4, 2, 128, 0)),
                     Event(2, 8, 6, Page(6, 1, 255, 1)), Event(3, 3, 9, Page(8, 0, 200, 2)),
                     Event(4, 4, 58, Page(2, 1, 255, 0)), Event(5, 55, 4, Page(4, 1, 255, 0))});
    json map = {{"file", test_support::kStartMapFile},
                {"name", "Start"},
                {"width", 60},
                {"height", 60},
                {"tileset", 0},
                {"events", events}};
    return {{"maps", json::array({map})}};
}

// A sheet whose every cell differs, so a wrong direction or pattern draws other pixels.
test_support::FrameDriverOptions WithSheet() {
    std::vector<uint32_t> pixels(96 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 96; ++x)
            pixels[size_t(y) * 96 + size_t(x)] =
                0xFF000000u | uint32_t((x * 5) % 256) << 16 | uint32_t((y * 3) % 256) << 8 | 0x40u;
    const std::vector<uint8_t> png = kit::EncodePng({pixels.data(), 96, 256, 96 * 4, false});
    test_support::FrameDriverOptions options;
    options.files["Data/ev.png"] = std::string(png.begin(), png.end());
    return options;
}

struct SpriteState {
    int32_t draw_x, draw_y, draw_base_y, cell, opacity, blend, cell_width, cell_height;
    bool operator==(const SpriteState&) const = default;
};

struct DrawnScene {
    std::vector<uint32_t> pixels;
    std::vector<SpriteState> sprites;
};

DrawnScene Draw(MapScene& scene, SceneFrame& frame) {
    kit::Graphics& gfx = kit::Gfx();
    gfx.ClearTarget();
    scene.DrawMapScene(frame);
    WriteBackSceneFrame(frame);
    DrawnScene drawn;
    const kit::PixelRows rows = gfx.Pixels(gfx.BackBuffer());
    for (int y = 0; y < rows.height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const unsigned char*>(rows.pixels) + size_t(y) * rows.stride_bytes);
        drawn.pixels.insert(drawn.pixels.end(), row, row + rows.width);
    }
    for (const CharacterSprite& s : scene.EventSprites)
        drawn.sprites.push_back({s.DrawX, s.DrawY, s.DrawBaseY, s.Cell, s.DrawOpacity, s.DrawBlend,
                                 s.CellWidth, s.CellHeightFull});
    return drawn;
}

TEST(SceneFeed, DrawnFrameCopiesWholeOnlyTheEventsItsRowsHold) {
    test_support::FrameDriver game(CrowdedGame(), WithSheet());
    std::vector<SceneCharacter> seen;
    game.Run(4, [&](int frame) {
        // Frame 3 drew; the frame's map-only steps ran since.
        if (frame == 4) seen = Game().Part<SceneFrame>().Events;
    });
    ASSERT_TRUE(game.Errors().empty());
    ASSERT_EQ(seen.size(), 6u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(seen[i].PlacementOnly);
        EXPECT_EQ(seen[i].GraphicFile, "ev.png");
    }
    EXPECT_EQ(seen[1].Direction, 4);
    EXPECT_EQ(seen[3].BlendMode, 2);
    // Off the view but in the rows: the sprite still chooses its cell.
    EXPECT_FALSE(seen[kFarRight].PlacementOnly);
    EXPECT_EQ(seen[kFarRight].GraphicFile, "ev.png");
    // Out of every row: only what placed it was copied.
    EXPECT_TRUE(seen[kFarBelow].PlacementOnly);
    EXPECT_TRUE(seen[kFarBelow].Present);
    EXPECT_GT(seen[kFarBelow].BaseScreenY, 480);
}

TEST(SceneFeed, DrawnFrameDrawsAsAFrameCopiedWhole) {
    test_support::FrameDriver game(CrowdedGame(), WithSheet());
    DrawnScene whole, lazy;
    game.Run(4, [&](int frame) {
        if (frame != 4) return;
        MapScene* scene = CurrentMapScene();
        ASSERT_NE(scene, nullptr);
        SceneFrame a;
        FillSceneFrame(a);
        whole = Draw(*scene, a);
        SceneFrame b;
        FillSceneFrameToDraw(b);
        lazy = Draw(*scene, b);
    });
    ASSERT_TRUE(game.Errors().empty());
    ASSERT_EQ(whole.sprites.size(), 6u);
    EXPECT_TRUE(whole.pixels == lazy.pixels);
    EXPECT_EQ(whole.sprites, lazy.sprites);
    // The picture holds the events: something besides the cleared screen was drawn.
    size_t drawn = 0;
    for (uint32_t p : whole.pixels) drawn += (p & 0xFF) == 0x40;
    EXPECT_GT(drawn, 500u);
}

// The foot's translucency is asked of the map once for characters standing on one place; each
// place answers for itself (a character beside or below a translucent cell does not take its
// answer).
TEST(SceneFeed, EachPlaceAnswersForItsOwnFoot) {
    test_support::FrameDriver game(CrowdedGame(), WithSheet());
    std::vector<bool> feet, asked;
    game.Run(2, [&](int frame) {
        if (frame != 2) return;
        Game_CurrentMap& map = CurrentMap();
        // Cell (10, 10) of every layer holds a chip of its own with the translucent-foot flag;
        // the cells right of and below it another chip without.
        for (int layer = 0; layer < kMapLayerCount; ++layer) {
            map.MapFile.TileAt(layer, 10, 10) = 5;
            map.MapFile.TileAt(layer, 11, 10) = 6;
            map.MapFile.TileAt(layer, 10, 11) = 6;
            map.MapFile.TileAt(layer, 11, 11) = 6;
        }
        MarkLayersChanged(map.MapFile);
        // Half tiles: the foot of (20, 20) is on cell (10, 10).
        const int32_t translucent = map.MapTileIndex(20, 21, 0),
                      plain = map.MapTileIndex(22, 21, 0);
        ASSERT_GE(translucent, 0);
        ASSERT_GE(plain, 0);
        if (map.TileFlags.size() <= size_t(std::max(translucent, plain)))
            map.TileFlags.resize(size_t(std::max(translucent, plain)) + 1, 0);
        map.TileFlags[size_t(translucent)] |= kTileTranslucentFoot;
        map.TileFlags[size_t(plain)] &= ~kTileTranslucentFoot;
        Game_Player& player = Player();
        if (player.Followers.size() < 4) player.Followers.resize(4);
        const int32_t places[5][2] = {{20, 20}, {22, 20}, {20, 22}, {20, 20}, {22, 22}};
        player.X = places[0][0];
        player.Y = places[0][1];
        for (size_t i = 0; i < 4; ++i) {
            player.Followers[i].X = places[i + 1][0];
            player.Followers[i].Y = places[i + 1][1];
        }
        SceneFrame scene_frame;
        FillSceneFrameToDraw(scene_frame);
        feet.push_back(scene_frame.Player.FootTranslucent);
        for (size_t i = 0; i < 4; ++i) feet.push_back(scene_frame.Followers[i].FootTranslucent);
        asked.push_back(map.IsFootTranslucent(player.X, player.Y));
        for (size_t i = 0; i < 4; ++i)
            asked.push_back(map.IsFootTranslucent(player.Followers[i].X, player.Followers[i].Y));
    });
    ASSERT_TRUE(game.Errors().empty());
    EXPECT_EQ(feet, (std::vector<bool>{true, false, false, true, false}));
    EXPECT_EQ(feet, asked);
}

}  // namespace
}  // namespace map_test
