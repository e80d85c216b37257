// The current map over time: scroll and centring at the edges and across looping seams, the
// map shake and zoom, the per-frame update, and setting a map up from its file.

#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <vector>

#include "../../tools/gamebuild/lib/map_writer.h"
#include "current_map_fixture.h"
#include "data/common/common_event.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/triggers/common_event_trigger.h"
#include "support/temp_dir.h"

namespace map_test {
namespace {

using CurrentMapView = MapFixture;

TEST_F(CurrentMapView, CentringClampsAtTheEdgesAndWrapsWhenLooping) {
    // 6 x 5 tiles of 16 pixels under a 64 x 48 view: at most 128 quarter pixels each way.
    struct Case {
        const char* what;
        int32_t w, h;
        bool loop;
        int32_t x, y;
        int32_t scroll_x, scroll_y;
    };
    const Case cases[] = {
        {"top-left corner", 6, 5, false, 0, 0, 0, 0},
        {"bottom-right corner", 6, 5, false, 10, 8, 128, 128},
        {"middle", 6, 5, false, 5, 4, 64, 64},
        {"looping keeps the raw origin", 6, 5, true, 0, 0, -96, -64},
        {"map narrower than the view", 3, 2, false, 5, 3, 0, 0},
    };
    for (const Case& k : cases) {
        BuildMap(k.w, k.h, {}, k.loop, k.loop);
        CurrentMap().CenterViewOn(k.x, k.y);
        EXPECT_EQ(CurrentMap().MapScrollX, k.scroll_x) << k.what;
        EXPECT_EQ(CurrentMap().MapScrollY, k.scroll_y) << k.what;
    }
    // View offsets shift the centre.
    BuildMap(6, 5);
    Game().state.ViewOffsets = {-8, 0};
    CurrentMap().CenterViewOn(5, 4);
    EXPECT_EQ(CurrentMap().MapScrollX, 96);
}

TEST_F(CurrentMapView, ScrollsStopAtEdgesAndWrapOnLoops) {
    BuildMap(6, 5);
    Game_CurrentMap& map = CurrentMap();
    map.ScrollMapRight(500);
    EXPECT_EQ(map.MapScrollX, 128);
    map.ScrollMapLeft(1000);
    EXPECT_EQ(map.MapScrollX, 0);
    map.ScrollMapDown(40);
    EXPECT_EQ(map.MapScrollY, 40);

    BuildMap(6, 5, {}, true, true);
    map.ScrollMapLeft(4);
    EXPECT_EQ(map.MapScrollX, 6 * 16 * 4 - 4);
    map.ScrollMapUp(4);
    EXPECT_EQ(map.MapScrollY, 5 * 16 * 4 - 4);
}

TEST_F(CurrentMapView, ScrollCommandSteps) {
    BuildMap(20, 20);
    Game_CurrentMap& map = CurrentMap();
    map.StartMapScroll(100, 0, 2);  // 2^3 = 8 quarter pixels a frame
    EXPECT_TRUE(map.IsMapScrolling());
    std::vector<int32_t> xs;
    while (map.IsMapScrolling()) {
        map.UpdateMap();
        xs.push_back(map.MapScrollX);
    }
    EXPECT_EQ(xs.size(), 13u);
    EXPECT_EQ(xs.front(), 8);
    EXPECT_EQ(xs.back(), 100);

    map.StartMapScroll(-30, 40, 8);  // the whole distance in one frame
    map.UpdateMap();
    EXPECT_FALSE(map.IsMapScrolling());
    EXPECT_EQ(map.MapScrollX, 70);
    EXPECT_EQ(map.MapScrollY, 40);

    map.StartMapScroll(30, 40, 1);  // base 4: 4 x 30 / 50 = 2 and 4 x 40 / 50 = 3
    EXPECT_EQ(map.ScrollStepX, 2);
    EXPECT_EQ(map.ScrollStepY, 3);
}

TEST_F(CurrentMapView, ShakeSwingsAndComesToRest) {
    BuildMap(6, 5);
    Game_CurrentMap& map = CurrentMap();
    map.StartScreenShake(1, 1, 1, 3);  // amplitude 2, speed 2: 2 x 2 x 64 / 10 = 25 a frame
    std::vector<int32_t> values;
    for (int i = 0; i < 3; ++i) {
        map.UpdateMap();
        values.push_back(map.MapShakeValueX);
    }
    EXPECT_EQ(values, (std::vector<int32_t>{25, 50, 75}));
    EXPECT_EQ(map.ShakePixelsX, 16 * 75 / 2048);
    int frames = 0;
    while ((map.MapShakeValueX != 0 || map.MapShakeFramesX != 0) && frames < 1000) {
        map.UpdateMap();
        ++frames;
    }
    EXPECT_LT(frames, 1000);
    EXPECT_EQ(map.ShakePixelsX, 0);
    EXPECT_EQ(map.MapShakeValueY, 0) << "the other axis was not started";

    map.StartScreenShake(1, 1, 0, 100000);
    for (int i = 0; i < 500; ++i) map.UpdateMap();
    EXPECT_EQ(map.MapShakeFramesY, 100001) << "100000 frames or more never run out";
    map.StopScreenShake();
    frames = 0;
    while (map.MapShakeValueY != 0 && frames < 1000) {
        map.UpdateMap();
        ++frames;
    }
    EXPECT_LT(frames, 1000) << "a stopped shake swings back to rest";
}

TEST_F(CurrentMapView, ZoomInterpolatesAndRestartsFromWhereItStands) {
    BuildMap(6, 5);
    Game_CurrentMap& map = CurrentMap();
    map.StartMapZoom(100, 50, 200, 4);
    std::vector<int32_t> percents;
    for (int i = 0; i < 2; ++i) {
        map.UpdateMap();
        percents.push_back(map.ZoomPercent);
    }
    EXPECT_EQ(percents, (std::vector<int32_t>{125, 150}));
    EXPECT_EQ(map.ZoomX, 100) << "from 100 % the start centre is the new centre";
    map.StartMapZoom(0, 0, 100, 2);
    EXPECT_EQ(map.ZoomStartPercent, 150);
    EXPECT_EQ(map.ZoomStartX, 100);
    map.UpdateMap();
    EXPECT_EQ(map.ZoomPercent, 125);
    EXPECT_EQ(map.ZoomX, 50);
    map.UpdateMap();
    map.UpdateMap();
    EXPECT_EQ(map.ZoomPercent, 100);
    EXPECT_EQ(map.ZoomX, 0);
}

TEST_F(CurrentMapView, UpdateCountsFramesAndStopsWithTheEvents) {
    BuildMap(6, 5);
    Game_CurrentMap& map = CurrentMap();
    map.FrameCounter = 2'399'999;
    map.UpdateMap();
    EXPECT_EQ(map.FrameCounter, 0);

    // Each map event's own update runs once a frame, in map order; an erase fade counts down in
    // it.
    for (int32_t id : {1, 2, 3}) {
        Game_Event& e = AddEvent(id, 2 * id - 2, 0);
        e.EraseFadeTotal = e.EraseFadeRemaining = 5;
        e.EraseFadeOpacity = 255;
    }
    auto fade_left = [&] {
        std::vector<int32_t> left;
        for (const Game_Event& e : map.MapEvents) left.push_back(e.EraseFadeRemaining);
        return left;
    };
    Game().control.CommandCounter = 77;
    map.UpdateMap();
    EXPECT_EQ(fade_left(), (std::vector<int32_t>{4, 4, 4}));
    EXPECT_EQ(map.FrameCounter, 1);
    EXPECT_EQ(Game().control.CommandCounter, 0);

    // The walk looks at the stop of the frame's events (a load in an event's commands sets it)
    // after each event's update: set, the walk ends after the first event.
    Game().run.StopEventsThisFrame = true;
    map.UpdateMap();
    EXPECT_EQ(fade_left(), (std::vector<int32_t>{3, 4, 4}));
    EXPECT_EQ(map.FrameCounter, 1) << "a stopped update counts no frame";
}

TEST_F(CurrentMapView, LoopModesFromTheMapSettings) {
    const struct {
        int32_t value;
        bool x, y;
    } cases[] = {
        {0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {4, false, false}};
    for (auto k : cases) {
        SetMapSettings(1, k.value);
        CurrentMap().SetupMapFromData(1, MapData());
        EXPECT_EQ(CurrentMap().LoopHorizontal != 0, k.x) << k.value;
        EXPECT_EQ(CurrentMap().LoopVertical != 0, k.y) << k.value;
    }
}

// The parallel common events are built when the first map is set up, and kept (with the state
// of their interpreters) across map changes.
TEST_F(CurrentMapView, ParallelCommonEventsAreBuiltWithTheFirstMapAndKept) {
    CommonEventList& list = GameCommonEvents();
    list.Events.resize(3);
    list.Events[1].Trigger = 3;  // parallel, always
    CurrentMap().SetupMapFromData(1, MapData());
    std::vector<CommonEventTrigger>& triggers = Interpreters().CommonEventTriggers;
    ASSERT_EQ(triggers.size(), 1u);
    EXPECT_EQ(triggers[0].CommonEventId, 1);
    triggers[0].CommonEventId = 2;  // a mark that a new build would not keep
    CurrentMap().SetupMapFromData(2, MapData());
    ASSERT_EQ(triggers.size(), 1u);
    EXPECT_EQ(triggers[0].CommonEventId, 2);
}

TEST_F(CurrentMapView, PanoramaFromTheMapSettings) {
    struct Case {
        int32_t number;
        std::string setting;  // the file setting's lines (number -3)
        std::array<int32_t, 3> values;
        std::string file;
        int32_t divisor;
        int32_t reload;
    };
    const Case cases[] = {
        {4, "", {4, 7, 8}, "Old.png", 9, 0},
        {-1, "", {-1, 7, 8}, "Old.png", 9, 0},
        {-3, "Picture/Sky.png\r\n2\n-3\n4", {-2, 2, -3}, "Picture/Sky.png", 4, 1},
        {-3, "\n5\n6", {-1, 5, 6}, "", 0, 0},
        {-2, "Picture/Sky.png", {0, 7, 8}, "Old.png", 9, 0},  // neither: left as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        SystemState& state = Game().state;
        state.PanoramaValues = {0, 7, 8};
        state.PanoramaFile = "Old.png";
        state.PanoramaFollowDivisor = 9;
        Game().control.PanoramaMark = 0;
        SetMapSettings(1, 0, "", c.number, c.setting);
        CurrentMap().SetupMapFromData(1, MapData());
        EXPECT_EQ(state.PanoramaValues, c.values);
        EXPECT_EQ(state.PanoramaFile, c.file);
        EXPECT_EQ(state.PanoramaFollowDivisor, c.divisor);
        EXPECT_EQ(Game().control.PanoramaMark, c.reload);
    }
}

TEST_F(CurrentMapView, SetsUpFromTheMapFileOrEndsTheGame) {
    test_support::TempDir folder;
    Game().globals.DataFolderPath = folder.path().string() + "/";
    nlohmann::json map = {
        {"width", 4},
        {"height", 3},
        {"tiles", nlohmann::json::array({{{"layer", 0}, {"x", 1}, {"y", 2}, {"code", 5}}})},
        {"events",
         nlohmann::json::array({{{"id", 0},
                                 {"name", "door"},
                                 {"x", 2},
                                 {"y", 1},
                                 {"pages", nlohmann::json::array({nlohmann::json::object()})}}})}};
    folder.Write("MapData/Town.mps", gamebuild::WriteMapFile(map));
    SetMapSettings(3, 0, "MapData/Town.mps");
    SetMapSettings(4, 0);
    Game().control.RunState = 1;
    Game_CurrentMap& current = CurrentMap();
    current.SetupMap(3);
    ASSERT_EQ(Game().control.RunState, 1);
    EXPECT_EQ(current.MapId, 3);
    EXPECT_EQ(current.MapWidth(), 4);
    EXPECT_EQ(current.MapTileIndex(2, 4, 0), 5 + 32);
    ASSERT_EQ(current.MapEvents.size(), 1u);
    EXPECT_EQ(current.MapEvents[0].X, 4);
    EXPECT_EQ(current.MapEvents[0].Y, 2);
    EXPECT_EQ(current.MapEventNameIndex.at("door"), 0);

    current.SetupMap(4);  // its file name is empty: no such file
    EXPECT_EQ(Game().control.RunState, -1);
}

// The tiles taken again from the map's file (a save that left them out) are new cells: their
// version changes whether the file's map has the size of the one standing or another.
TEST_F(CurrentMapView, TilesReloadedFromTheFileGiveTheCellsANewVersion) {
    test_support::TempDir folder;
    Game().globals.DataFolderPath = folder.path().string() + "/";
    const auto map_of = [](int width, int code) {
        return nlohmann::json{
            {"width", width},
            {"height", 3},
            {"tiles", nlohmann::json::array({{{"layer", 0}, {"x", 1}, {"y", 2}, {"code", code}}})}};
    };
    folder.Write("MapData/Same.mps", gamebuild::WriteMapFile(map_of(4, 6)));
    folder.Write("MapData/Wider.mps", gamebuild::WriteMapFile(map_of(5, 8)));
    SetMapSettings(3, 0, "MapData/Same.mps");
    SetMapSettings(4, 0, "MapData/Wider.mps");
    Game().control.RunState = 1;
    Game_CurrentMap& current = CurrentMap();
    MapData standing;
    standing.Head.Width = 4;
    standing.Head.Height = 3;
    InitMapLayers(standing);
    current.SetupMapFromData(3, standing);
    struct Case {
        int32_t map;
        int32_t width;
        int32_t code;
    };
    for (const Case& c : {Case{3, 4, 6}, Case{4, 5, 8}}) {
        SCOPED_TRACE(c.map);
        const uint64_t version = current.MapFile.LayersVersion;
        current.ReloadMapTiles(c.map);
        ASSERT_EQ(Game().control.RunState, 1);
        EXPECT_EQ(current.MapWidth(), c.width);
        EXPECT_EQ(current.MapFile.TileAt(0, 1, 2), c.code);
        EXPECT_NE(current.MapFile.LayersVersion, version);
    }
}

TEST_F(CurrentMapView, DamagedSizesAreSafe) {
    MapData data;
    data.Head.Width = 0;
    data.Head.Height = 7;
    data.Layers.clear();
    CurrentMap().SetupMapFromData(1, data);
    Game_CurrentMap& map = CurrentMap();
    EXPECT_EQ(map.MapTileIndex(0, 0, 0), -1);
    EXPECT_FALSE(map.IsTilePassable(0, 0, 2, 1, false));
    EXPECT_FALSE(map.IsCellPassable(0, 0));
    Game_Character c;
    c.MoveTo(3, 3, 0);
    EXPECT_FALSE(c.IsPassable(0, 0, 2));
    map.CenterViewOn(3, 3);
    EXPECT_EQ(map.MapScrollX, 0);

    data.Head.Width = 3;
    data.Head.Height = 3;
    data.Layers.assign(5, 0);  // fewer cells than the size promises
    map.SetupMapFromData(1, data);
    EXPECT_TRUE(map.HasTiles());
    EXPECT_EQ(map.MapTileIndex(5, 5, 2), 0);

    data.Head.TilesetId = 99;  // no such tile set: the empty one, whose flags end at index 31
    map.SetupMapFromData(1, data);
    EXPECT_TRUE(map.IsTilePassable(0, 0, 2, 1, false));
    map.MapFile.TileAt(0, 0, 0) = 3;  // chip 3: index 35, beyond the flag list
    EXPECT_FALSE(map.IsTilePassable(0, 0, 2, 1, false));
}

}  // namespace
}  // namespace map_test
