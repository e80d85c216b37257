// The map scene: sorting characters into rows and lists, the tile rows between them, and whole
// frames of tiles, characters, panorama and fog.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/error_box.h"
#include "core/game_state.h"
#include "kit/gfx/graphics.h"
#include "map/scene/map_scene.h"
#include "scene_fixture.h"
#include "support/graphics_pixels.h"

namespace map_draw_test {
namespace {

class SceneTest : public MapDrawTest {
  protected:
    void SetUp() override {
        MapDrawTest::SetUp();
        MakeMap(10, 8);
        frame_.Player = Character("Chara/Hero.png", 48, 64);
    }
    // The codes of one walk.
    std::vector<int32_t> Walk(MapScene& scene, int32_t start_y) {
        Game().control.DrawMarkers[1] = -1;
        scene.BuildSpriteRows(frame_);
        std::vector<int32_t> codes;
        for (int i = 0; i < 10000; ++i) {
            const int32_t code = scene.NextRowSprite(start_y);
            if (code == kEndOfRows) break;
            codes.push_back(code);
        }
        return codes;
    }
    static size_t IndexOf(const std::vector<int32_t>& codes, int32_t code) {
        for (size_t i = 0; i < codes.size(); ++i)
            if (codes[i] == code) return i;
        return size_t(-1);
    }
};

TEST_F(SceneTest, ListsOrderPassThroughNormalAndOnTop) {
    SceneCharacter low = Character("Chara/Hero.png", 10, 200);  // lowest on screen
    low.PassThrough = true;
    SceneCharacter normal = Character("Chara/Hero.png", 10, 40);
    SceneCharacter top = Character("Chara/Hero.png", 10, 10);  // highest on screen
    top.AlwaysOnTop = true;
    frame_.Events = {normal, low, top};
    MapScene scene;
    std::vector<int32_t> codes = Walk(scene, 0);
    ASSERT_NE(IndexOf(codes, 1), size_t(-1));
    EXPECT_LT(IndexOf(codes, 1), IndexOf(codes, 0));
    EXPECT_LT(IndexOf(codes, 1), IndexOf(codes, kPlayerCode));
    EXPECT_GT(IndexOf(codes, 2), IndexOf(codes, 0));
    EXPECT_GT(IndexOf(codes, 2), IndexOf(codes, kPlayerCode));
    EXPECT_EQ(codes.back(), 2);
}

TEST_F(SceneTest, FollowersShareThePlayersList) {
    frame_.Followers[0] = Character("Chara/Hero.png", 10, 60);
    frame_.Followers[1] = Character("Chara/Hero.png", 10, 60);
    SceneCharacter event = Character("Chara/Hero.png", 10, 200);
    frame_.Events = {event};
    MapScene scene;
    frame_.Player.BaseScreenY = 60;
    frame_.Player.AlwaysOnTop = true;
    std::vector<int32_t> codes = Walk(scene, 0);
    // In the last group: after the event, followers 2 then 1 then the player.
    EXPECT_LT(IndexOf(codes, 0), IndexOf(codes, kFirstFollowerCode - 1));
    EXPECT_LT(IndexOf(codes, kFirstFollowerCode - 1), IndexOf(codes, kFirstFollowerCode));
    EXPECT_LT(IndexOf(codes, kFirstFollowerCode), IndexOf(codes, kPlayerCode));
    frame_.Player.AlwaysOnTop = false;
    frame_.Player.PassThrough = true;
    codes = Walk(scene, 0);
    EXPECT_LT(IndexOf(codes, kPlayerCode), IndexOf(codes, 0));
}

TEST_F(SceneTest, TileRowsComeBetweenCharacterRows) {
    // Chip size 32: rows of 4 pixels, 8 to a tile row. A base in the lower half of tile row 2
    // (y 64..95) is drawn after that row's upper tiles, one in tile row 1 before them.
    SceneCharacter above = Character("Chara/Hero.png", 10, 60);
    SceneCharacter below = Character("Chara/Hero.png", 10, 100);
    frame_.Events = {above, below};
    frame_.Player.BaseScreenY = 0;
    MapScene scene;
    std::vector<int32_t> codes = Walk(scene, 0);
    const size_t row2 = IndexOf(codes, kTileRowCodeBase - 2);
    ASSERT_NE(row2, size_t(-1));
    EXPECT_LT(IndexOf(codes, 0), row2);
    EXPECT_GT(IndexOf(codes, 1), row2);
    // Tile rows come in order, each once.
    std::vector<int32_t> rows;
    for (int32_t code : codes)
        if (code <= -20 && kTileRowCodeBase - code >= 0) rows.push_back(kTileRowCodeBase - code);
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], rows[i - 1] + 1);
}

TEST_F(SceneTest, LoopingMapWrapsTileRowNumbers) {
    frame_.Map.LoopVertical = true;
    MapScene scene;
    std::vector<int32_t> codes = Walk(scene, 0);
    bool saw_wrapped = false;
    for (int32_t code : codes)
        if (code <= -20) {
            EXPECT_GE(kTileRowCodeBase - code, 0);
            if (kTileRowCodeBase - code == 7) saw_wrapped = true;
        }
    EXPECT_TRUE(saw_wrapped);
}

// The walk as every row of every list in turn gives it: the characters of the row in the order
// they were placed, and in the list of ordinary characters, on leaving a row of the tile-row
// phase (but the last visited), that tile row's code.
std::vector<int32_t> WalkEveryRow(const SpriteRowLists& rows, int32_t start_y, int32_t chip,
                                  int32_t map_height, bool loop_vertical) {
    std::vector<std::vector<std::vector<int32_t>>> lists(
        3, std::vector<std::vector<int32_t>>(size_t(rows.RowCount)));
    for (const SpriteRowLists::Placed& p : rows.Characters)
        lists[size_t(p.List)][size_t(p.Row)].push_back(p.Code);
    const int32_t R = rows.RowsPerTile, RH = rows.RowHeight, t = rows.TopRow;
    const int32_t limit = std::min(rows.RowsToVisit, rows.RowCount);
    std::vector<int32_t> codes;
    for (int list = 0; list < 3; ++list)
        for (int32_t k = 0; k < limit; ++k) {
            for (int32_t code : lists[size_t(list)][size_t(k)]) codes.push_back(code);
            if (list != 1 || k + 1 >= limit || k % R != (R - (start_y / RH) % R) % R) continue;
            const int32_t q = (k - t) / R;
            const bool outside = start_y < 0 || start_y >= RH;
            int32_t n = outside && k < t ? start_y / chip - 1 + q
                        : outside        ? q + (start_y - RH) / chip
                                         : (start_y - RH) / chip - 1 + q;
            if (loop_vertical)
                while (n < 0) n += map_height;
            if (n < 0) n = -2;
            codes.push_back(kTileRowCodeBase - n);
        }
    return codes;
}

TEST_F(SceneTest, TheWalkGivesWhatVisitingEveryRowGives) {
    struct Case {
        int32_t chip;
        int32_t zoomed_view;
        int32_t tile_list_mode;
        bool loop_vertical;
    };
    const std::vector<Case> cases = {{32, 1, 0, false}, {32, 0, 0, true},  {16, 1, 0, false},
                                     {48, 1, 0, true},  {40, 0, 0, false}, {32, 1, 1, false}};
    uint32_t seed = 12345;
    const auto next = [&seed](int32_t below) {
        seed = seed * 1103515245u + 12345u;
        return int32_t((seed >> 8) % uint32_t(below));
    };
    for (const Case& c : cases) {
        Game().settings.ChipSizeSetting = c.chip;
        Game().globals.ChipSize = c.chip;
        Game().state.ZoomedOutMapDisplay = c.zoomed_view;
        Game().state.TileListMode = c.tile_list_mode;
        frame_.Map.LoopVertical = c.loop_vertical;
        MapScene scene;
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(testing::Message()
                         << "chip " << c.chip << " zoomed view " << c.zoomed_view << " list mode "
                         << c.tile_list_mode << " round " << round);
            frame_.Events.clear();
            // Now and then more than are sorted by comparison: counted into their rows.
            const int count = round % 8 == 7 ? 60 + next(200) : next(12);
            for (int i = 0; i < count; ++i) {
                // Several in one row now and then, some above the view and far below it.
                SceneCharacter e =
                    Character("Chara/Hero.png", 10, next(3) == 0 ? 64 : next(700) - 100);
                e.PassThrough = next(4) == 0;
                e.AlwaysOnTop = next(5) == 0;
                e.Present = next(8) != 0;
                frame_.Events.push_back(e);
            }
            frame_.Player.BaseScreenY = next(600) - 50;
            frame_.Player.PassThrough = next(4) == 0;
            frame_.Player.AlwaysOnTop = next(6) == 0;
            for (SceneCharacter& f : frame_.Followers) {
                f = Character("Chara/Hero.png", 10, next(500));
                f.Present = next(2) == 0;
            }
            const int32_t start_y = next(5) == 0 ? -next(3 * c.chip) : next(8 * c.chip);
            const std::vector<int32_t> codes = Walk(scene, start_y);
            EXPECT_EQ(codes, WalkEveryRow(scene.Rows, start_y, c.chip, frame_.Map.Height,
                                          c.loop_vertical));
            EXPECT_EQ(scene.NextRowSprite(start_y), kEndOfRows) << "the walk stays at its end";
        }
    }
}

// The walk takes the draw settings once, and again after an error box: the player may change
// the window while the box waits, and the characters drawn after it follow the change as each
// drawn with its own settings would.
TEST_F(SceneTest, SettingsChangedWhileAnErrorBoxWaitsHoldForTheCharactersAfterIt) {
    // Drawn first (higher on screen), its overlay's cells are of another size: an error box.
    SceneCharacter first = Character("Chara/Hero.png", 48, 64);
    first.ExtraGraphics = {"Chara/Door$.png"};
    const SceneCharacter after = Character("Chara/Hero.png", 200, 160);
    frame_.Player = Character("Chara/Hero.png", 280, 40);
    const auto after_pixels = [&](int32_t y_offset_at_box, int32_t y_offset) {
        Game().state.SpriteYOffset = y_offset;
        ErrorBox().Draw = [](const std::string&, const std::string&, const std::string&) {};
        ErrorBox().Wait = [y_offset_at_box] { Game().state.SpriteYOffset = y_offset_at_box; };
        frame_.Events = {first, after};
        kit::Gfx().ClearTarget();
        MapScene scene;
        scene.DrawMapScene(frame_);
        std::vector<uint32_t> pixels;
        for (int y = 100; y < 200; ++y)
            for (int x = 180; x < 220; ++x) pixels.push_back(Pixel(x, y));
        return pixels;
    };
    const std::vector<uint32_t> changed_at_box = after_pixels(8, 0);
    EXPECT_NE(Game().control.LastErrorText.find("Door$.png"), std::string::npos);
    EXPECT_EQ(changed_at_box, after_pixels(8, 8));
    EXPECT_NE(changed_at_box, after_pixels(0, 0));
}

TEST_F(SceneTest, ChipSize48UsesTwelveRowsOfFour) {
    Game().settings.ChipSizeSetting = 48;
    Game().globals.ChipSize = 48;
    MapScene scene;
    EXPECT_EQ(scene.Rows.RowHeight, 4);
    EXPECT_EQ(scene.Rows.RowsPerTile, 12);
    Game().settings.ChipSizeSetting = 3;  // an unusable setting falls back to the chip size
    Game().globals.ChipSize = 32;
    MapScene fallback;
    EXPECT_EQ(fallback.Rows.RowHeight, 4);
}

// A whole frame: lower tiles, a fence row drawn above characters standing behind it, a
// roof that covers everyone, water, the player and events, on a panorama and under a fog.
class SceneGoldens : public SceneTest {
  protected:
    void BuildTown() {
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 8; ++y) SetTile(0, x, y, (x + y) % 2 == 0 ? 0 : 1);
        for (int x = 0; x < 10; ++x) SetTile(1, x, 4, 12);  // a fence row
        SetFlags(12 + 32, 0x100);
        SetTile(2, 6, 1, 21);  // a roof chip above everything
        SetTile(2, 7, 1, 21);
        SetFlags(21 + 32, 0x10);
        for (int x = 1; x < 4; ++x) SetTile(0, x, 6, 201111 + (x - 1));
        SetTile(0, 4, 6, 200000);
        // Bases at half-tile positions: the player stands half a tile below the fence row
        // (drawn after it, in front), the other half a tile above it (drawn before it, its
        // lower half hidden).
        frame_.Player = Character("Chara/Hero.png", 3 * 32 + 16, 5 * 32 + 16);
        SceneCharacter behind = Character("Chara/Hero.png", 5 * 32 + 16, 4 * 32 + 16);
        behind.Direction = 8;
        SceneCharacter under_roof = Character("Chara/Hero.png", 6 * 32 + 16, 2 * 32 - 4);
        under_roof.Direction = 4;
        SceneCharacter door = Character("Chara/Door$.png", 8 * 32 + 16, 3 * 32);
        frame_.Events = {behind, under_roof, door};
    }
};

TEST_F(SceneGoldens, TilesAndCharactersInDepthOrder) {
    BuildTown();
    MapScene scene;
    scene.RebuildSceneSprites(frame_);
    scene.DrawMapScene(frame_);
    ExpectFrameMatchesGolden("scene_depth_order");
}

TEST_F(SceneGoldens, AutotileFramesAndLoopingMap) {
    BuildTown();
    frame_.Map.LoopHorizontal = true;
    frame_.Map.LoopVertical = true;
    frame_.Map.ScrollX = 4 * (7 * 32 + 10);
    frame_.Map.ScrollY = 4 * (5 * 32 + 6);
    frame_.Player.ScreenX = 100;
    frame_.Player.ScreenY = frame_.Player.BaseScreenY = 100;
    frame_.Events.clear();
    MapScene scene;
    scene.RebuildSceneSprites(frame_);
    for (int frame = 0; frame < 3; ++frame) {
        frame_.Map.FrameCounter = frame * 20;
        kit::Gfx().ClearTarget();
        scene.DrawMapScene(frame_);
        ExpectFrameMatchesGolden("scene_loop_autotile_frame" + std::to_string(frame));
    }
}

TEST_F(SceneGoldens, ZoomedTwice) {
    BuildTown();
    frame_.Map.ZoomPercent = 200;
    frame_.Map.ZoomX = 160;
    frame_.Map.ZoomY = 120;
    MapScene scene;
    scene.RebuildSceneSprites(frame_);
    scene.DrawMapScene(frame_);
    ExpectFrameMatchesGolden("scene_zoom200");
}

TEST_F(SceneGoldens, PanoramaBehindAndFogOver) {
    BuildTown();
    // Leave the upper-left tiles empty so the panorama shows there.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) SetTile(0, x, y, kEmptyTile);
    Game().state.PanoramaValues = {-2, 16, 0};
    Game().state.PanoramaFile = "Picture/Sky.png";
    Game().state.FogValues = {-2, 0, 0, 0, 128};
    Game().state.FogFile = "Picture/Mist.png";
    MapScene scene;
    scene.RebuildSceneSprites(frame_);
    scene.DrawMapScene(frame_);
    scene.UpdateMapLayers(frame_);
    kit::Gfx().ClearTarget();
    scene.DrawMapScene(frame_);
    ExpectFrameMatchesGolden("scene_panorama_fog");
}

// Each of the map's drawing steps starts at the brightness the screen set before it, and every
// character is drawn at the brightness the rows began with.
TEST_F(SceneGoldens, ToneDarkensEverySprite) {
    BuildTown();
    MapScene scene;
    scene.RebuildSceneSprites(frame_);
    kit::Graphics& gfx = kit::Gfx();
    gfx.SetBrightness(160, 160, 255);
    scene.DrawPanorama(frame_);
    gfx.SetBrightness(160, 160, 255);
    ASSERT_TRUE(scene.DrawLowerTiles(frame_));
    gfx.SetBrightness(160, 160, 255);
    scene.DrawCharactersAndUpperTiles(frame_);
    ExpectFrameMatchesGolden("scene_tone");
}

// Frame after frame through recorded frames, one scene keeps what it found (the tile passes'
// cells, the sprites' images, the row walk's lists) while characters move, appear, turn, change
// image and rows, the map scrolls and loops and the autotiles step: every frame shows what a new
// scene draws at once, and a frame like the one before draws nothing.
TEST_F(SceneGoldens, RecordedFramesOfOneSceneShowWhatANewSceneDrawsAtOnce) {
    BuildTown();
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"the first frame", [] {}},
        // The first frame composed the autotile cells, on screens of their own.
        {"the second frame", [] {}},
        {"still", [] {}},
        {"a character moves", [this] { frame_.Events[0].ScreenX += 3; }},
        {"the player steps down past the fence row",
         [this] {
             frame_.Player.ScreenY += 24;
             frame_.Player.BaseScreenY += 24;
         }},
        {"still again", [] {}},
        {"a character turns", [this] { frame_.Events[1].Direction = 2; }},
        {"a character changes its image",
         [this] { frame_.Events[0].GraphicFile = "Chara/Walker4.png"; }},
        {"a character disappears", [this] { frame_.Events[2].Present = false; }},
        {"it appears again", [this] { frame_.Events[2].Present = true; }},
        {"the autotiles step", [this] { frame_.Map.FrameCounter += 20; }},
        {"the map scrolls", [this] { frame_.Map.ScrollY += 4 * 5; }},
        {"the map loops",
         [this] {
             frame_.Map.LoopVertical = true;
             frame_.Map.ScrollY = 4 * (6 * 32 + 6);
         }},
        {"a character goes behind the fence",
         [this] {
             frame_.Events[0].ScreenY -= 32;
             frame_.Events[0].BaseScreenY -= 32;
         }},
        {"still at the end", [] {}},
    };
    kit::Graphics& gfx = kit::Gfx();
    const int plain_screen = gfx.CreateScreen(gfx.ScreenWidth(), gfx.ScreenHeight(), false);
    MapScene scene;
    // Kept to the end: a scene let go of lets go of its images, which would make the next frame
    // find every tile cell again.
    std::vector<std::unique_ptr<MapScene>> fresh_scenes;
    for (const auto& [what, change] : steps) {
        SCOPED_TRACE(what);
        change();
        const uint64_t reused = scene.Tiles.ReusedPassCount();
        gfx.BeginRecordedFrame();
        gfx.SetDrawTarget(gfx.BackBuffer());
        gfx.ClearTarget();
        scene.DrawMapScene(frame_);
        const bool drawn = gfx.FinishRecordedFrame();
        if (what.rfind("still", 0) == 0) {
            EXPECT_FALSE(drawn) << "a frame like the one before";
            EXPECT_GT(scene.Tiles.ReusedPassCount(), reused + 2) << "the tile passes reused";
        }
        const std::vector<uint32_t> recorded = PixelsOf(gfx, gfx.BackBuffer());
        fresh_scenes.push_back(std::make_unique<MapScene>());
        gfx.SetDrawTarget(plain_screen);
        gfx.ClearTarget();
        fresh_scenes.back()->DrawMapScene(frame_);
        gfx.SetDrawTarget(gfx.BackBuffer());
        EXPECT_TRUE(recorded == PixelsOf(gfx, plain_screen));
    }
}

}  // namespace
}  // namespace map_draw_test
