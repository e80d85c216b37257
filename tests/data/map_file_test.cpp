// Map files: round trips through gamebuild's map writer and LoadMapFile in every form, the
// edge cases of the format, page conditions, and damaged files.

#include "data/map/map_file.h"

#include <gtest/gtest.h>

#include "core/text/text_encoding.h"
#include "event_test_support.h"
#include "map_writer.h"
#include "messages/message_dictionary.h"

namespace {

using nlohmann::json;

// Sample map that ExpectSampleMap reads back in every form. Its four events come in id order 5, 2,
// 9, 2, so the load must sort them and still keep "a" before "c" for the two events of id 2. Event
// 9's page "{}" and the second page of event 5 take their defaults, and the tiles fill one cell on
// each of the three layers.
const char* kSampleMap = R"({
  "name": "町の広場", "tileset": 3, "width": 3, "height": 2,
  "tiles": [{"layer":0,"x":0,"y":0,"code":5}, {"layer":2,"x":2,"y":1,"code":-7},
            {"layer":1,"x":1,"y":0,"code":123456}],
  "events": [
    {"id": 5, "name": "看板", "x": 1, "y": 2, "extra_bytes": [9, 8],
     "pages": [{"tile_graphic": 40, "graphic": "人物.png", "direction": 8, "pattern": 0,
                "opacity": 128, "blend": 2,
                "conditions": {"start_type": 3, "operators": [33, 49, 32, 32],
                               "left": [2000000, 1000003, 0, 0], "right": [7, 1100004, 0, 0]},
                "route": {"move_type": 1, "speed": 5, "commands": [{"code": 2, "args": [1]}]},
                "commands": [{"code": 101, "strings": ["こんにちは"]}],
                "extra_bytes": [1]},
               {"commands": []}]},
    {"id": 2, "name": "a", "pages": []},
    {"id": 9, "name": "b", "pages": [{}]},
    {"id": 2, "name": "c", "pages": [{}]}
  ]})";

// Each load writes the description through gamebuild's map writer to the same relative path in the
// test's temporary folder and reads it back, so each call overwrites the file the previous call
// left.
class MapFileTest : public event_test::DataFileTest {
  protected:
    DataLoadStatus Load(const json& description, MapData& map) {
        WriteFile("MapData/test.mps", gamebuild::WriteMapFile(description));
        return LoadMapFile(map, folder(), "MapData/test.mps");
    }
};

// Layers hold three layers of width times height cells, here 3 × 3 × 2 = 18. The calls below read
// TileAt as layer, x, y, which matches the tiles in kSampleMap, and cells that no tile names hold
// kEmptyTile.
void ExpectSampleMap(const MapData& map) {
    EXPECT_EQ(map.Head.Name, "町の広場");
    EXPECT_EQ(map.Head.TilesetId, 3);
    EXPECT_EQ(map.Head.Width, 3);
    EXPECT_EQ(map.Head.Height, 2);
    EXPECT_EQ(map.Head.EventCount, 4);
    ASSERT_EQ(map.Layers.size(), 18u);
    EXPECT_EQ(map.TileAt(0, 0, 0), 5);
    EXPECT_EQ(map.TileAt(2, 2, 1), -7);
    EXPECT_EQ(map.TileAt(1, 1, 0), 123456);
    EXPECT_EQ(map.TileAt(1, 0, 1), kEmptyTile);
    // Sorted by id, equal ids in file order.
    ASSERT_EQ(map.Events.size(), 4u);
    EXPECT_EQ(map.Events[0].Name, "a");
    EXPECT_EQ(map.Events[1].Name, "c");
    EXPECT_EQ(map.Events[2].Id, 5);
    EXPECT_EQ(map.Events[3].Id, 9);
    // FindMapEventIndex gives the index of the first event with an id in sorted order: 0 for the
    // two events of id 2, and -1 for 7, which no event has.
    EXPECT_EQ(FindMapEventIndex(map, 2), 0);
    EXPECT_EQ(FindMapEventIndex(map, 9), 3);
    EXPECT_EQ(FindMapEventIndex(map, 7), -1);

    const MapEventData& sign = map.Events[2];
    EXPECT_EQ(sign.Name, "看板");
    EXPECT_EQ(sign.X, 1);
    EXPECT_EQ(sign.Y, 2);
    EXPECT_EQ(sign.PageCount, 2);
    EXPECT_EQ(sign.ExtraBytes, (std::vector<uint8_t>{9, 8}));
    ASSERT_EQ(sign.Pages.size(), 2u);
    const EventPageData& page = sign.Pages[0];
    EXPECT_EQ(page.TileGraphic, 40);
    EXPECT_EQ(page.GraphicFile, "人物.png");
    EXPECT_EQ(page.Direction, 8);
    EXPECT_EQ(page.Pattern, 0);
    EXPECT_EQ(page.Opacity, 128);
    EXPECT_EQ(page.BlendMode, 2);
    EXPECT_EQ(page.Conditions.StartType, 3);
    EXPECT_EQ(page.Conditions.Operators[1], 49);
    EXPECT_EQ(page.Conditions.Left[1], 1000003);
    EXPECT_EQ(page.Conditions.Right[1], 1100004);
    EXPECT_EQ(page.Route.MoveType, 1);
    EXPECT_EQ(page.Route.Speed, 5);
    ASSERT_EQ(page.Route.Commands.size(), 1u);
    // The sample page lists one command, yet the count is 2 and the second command is
    // kEndOfCommandList, so the end marker is counted and stored. The sample's page with
    // "commands": [] keeps only that marker, as the last check shows.
    EXPECT_EQ(page.CommandCount, 2);
    ASSERT_EQ(page.Commands.size(), 2u);
    EXPECT_EQ(page.Commands[0].StringArgs, std::vector<std::string>{"こんにちは"});
    EXPECT_EQ(page.Commands[1].Code(), kEndOfCommandList);
    // One stored extra byte keeps the two default ones after it.
    EXPECT_EQ(page.ExtraBytes, (std::vector<uint8_t>{1, 0, 0}));
    EXPECT_EQ(sign.Pages[1].Commands.size(), 1u);
}

TEST_F(MapFileTest, RoundTripsInEveryForm) {
    // Each form is merged over kSampleMap with json::update, so only the container options (form,
    // seeds, text encoding or format byte) change, while the expected content stays that of
    // ExpectSampleMap.
    const char* forms[] = {
        R"({})",
        R"({"utf8": false})",
        R"({"seeds": [3, 0, 200]})",
        R"({"form": "scrambled", "seeds": [17, 99, 250]})",
        R"({"form": "scrambled", "seeds": [0, 5, 0], "utf8": false})",
        R"({"form": "scrambled", "seeds": [0, 0, 0]})",
        R"({"format": "e"})",
    };
    for (const char* form : forms) {
        json description = json::parse(kSampleMap);
        description.update(json::parse(form));
        MapData map;
        ASSERT_EQ(Load(description, map), DataLoadStatus::Ok) << form;
        ExpectSampleMap(map);
    }
    // The backend is fresh for each test, so this one check covers all seven loads: none of them
    // may show a box.
    EXPECT_TRUE(boxes().empty());
}

// Events of equal ids keep their file order among many: a sort that does not keep it shows
// only past the sixteen items that a sort takes in order by insertion.
TEST_F(MapFileTest, ManyEventsOfEqualIdsKeepTheirFileOrder) {
    // Ids i * 7 % 5 run 0, 2, 4, 1, 3 and then repeat, so each of the five ids has 40 events
    // scattered through the file. Each name holds the event's file position for the order check
    // below.
    constexpr int kEvents = 200;
    json events = json::array();
    for (int i = 0; i < kEvents; ++i)
        events.push_back(
            {{"id", i * 7 % 5}, {"name", std::to_string(i)}, {"pages", json::array()}});
    MapData map;
    ASSERT_EQ(Load({{"width", 1}, {"height", 1}, {"events", events}}, map), DataLoadStatus::Ok);
    ASSERT_EQ(map.Events.size(), size_t(kEvents));
    // Neighbours must be in id order, and within one id their names, parsed back to file
    // positions, must rise.
    for (size_t i = 1; i < map.Events.size(); ++i) {
        const MapEventData& before = map.Events[i - 1];
        const MapEventData& after = map.Events[i];
        ASSERT_LE(before.Id, after.Id) << i;
        if (before.Id == after.Id) {
            EXPECT_LT(std::stoi(before.Name), std::stoi(after.Name)) << i;
        }
    }
}

TEST_F(MapFileTest, AMapWithoutTileDataKeepsEveryCellEmpty) {
    MapData map;
    ASSERT_EQ(Load(json::parse(R"({"width": 4, "height": 5, "events": [{"id": 1}]})"), map),
              DataLoadStatus::Ok);
    // 3 layers × 4 × 5 cells = 60 cells, all empty because the file holds no tile data.
    EXPECT_EQ(map.Layers, std::vector<int32_t>(60, kEmptyTile));
    ASSERT_EQ(map.Events.size(), 1u);
    // A page count of 0 keeps the one default page.
    EXPECT_EQ(map.Events[0].PageCount, 0);
    ASSERT_EQ(map.Events[0].Pages.size(), 1u);
    EXPECT_EQ(map.Events[0].Pages[0].Conditions.StartType, 0);
    // The default page also holds a single command, as an empty command list does in the sample.
    EXPECT_EQ(map.Events[0].Pages[0].TileGraphic, -1);
    EXPECT_EQ(map.Events[0].Pages[0].Commands.size(), 1u);
}

TEST_F(MapFileTest, AMapWithoutTileDataMayHaveAMillionCells) {
    MapData map;
    // 3 × 1024 × 1024 cells are filled without tile data. A width of 1025 at this height is
    // refused in RefusesWrongFormatBytesAndImpossibleCounts.
    ASSERT_EQ(Load(json::parse(R"({"width": 1024, "height": 1024})"), map), DataLoadStatus::Ok);
    EXPECT_EQ(map.Layers.size(), 3u * 1024 * 1024);
}

// Tile data of no cells, as a map of width 0 stores it: nothing is copied, and the events after
// it are read from where they lie.
TEST_F(MapFileTest, AMapOfNoCellsWithTileDataLoadsItsEvents) {
    MapData map;
    ASSERT_EQ(Load(json::parse(R"({"width": 0, "height": 3, "layers": [[], [], []],
                                   "events": [{"id": 2, "name": "only"}]})"),
                   map),
              DataLoadStatus::Ok);
    // A width of 0 gives 0 × 3 × 3 = 0 cells, yet the event after the empty tile data still loads.
    EXPECT_TRUE(map.Layers.empty());
    ASSERT_EQ(map.Events.size(), 1u);
    EXPECT_EQ(map.Events[0].Name, "only");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(MapFileTest, ReportsMissingFiles) {
    MapData map;
    // A marker width that a failed open must leave as it was.
    map.Head.Width = 77;
    EXPECT_EQ(LoadMapFile(map, folder(), "nothing.mps"), DataLoadStatus::Failed);
    // An empty name fails with its own message rather than the missing-file one, as the second box
    // shows.
    EXPECT_EQ(LoadMapFile(map, folder(), ""), DataLoadStatus::Failed);
    EXPECT_EQ(map.Head.Width, 77);  // untouched
    ASSERT_EQ(boxes().size(), 2u);
    // The first box's text is the looked-up message with %s replaced by the full path, that is the
    // folder followed by the name.
    EXPECT_EQ(boxes()[0].text, ReplaceAll(LookupMessageText("マップファイル %s がありません"), "%s",
                                          folder() + "nothing.mps"));
    EXPECT_EQ(boxes()[0].buttons, kit::MessageBoxButtons::kOkCancel);
    EXPECT_EQ(
        boxes()[1].text,
        LookupMessageText("マップファイル名が設定されていないマップに移動しようとしました。"));
}

TEST_F(MapFileTest, RefusesEveryTruncationAndLeavesTheMapReset) {
    // damaged is the message every cut must show, with the bare file name rather than the full
    // path in place of %s.
    const std::string bytes = gamebuild::WriteMapFile(json::parse(kSampleMap));
    const std::string damaged = ReplaceAll(
        LookupMessageText(
            "エラー：マップデータ %s が破損しているか、\r\nマップファイル形式ではありません。"),
        "%s", "cut.mps");
    // Every prefix shorter than the whole file must fail, starting with the empty one. Boxes
    // accumulate over the test and each iteration adds one, hence the count of size + 1.
    for (size_t size = 0; size < bytes.size(); ++size) {
        WriteFile("cut.mps", bytes.substr(0, size));
        MapData map;
        // Events are given three entries beforehand so that the checks below show a failed load
        // clears them; a width of 20 is what the reset leaves.
        map.Events.resize(3);
        ASSERT_EQ(LoadMapFile(map, folder(), "cut.mps"), DataLoadStatus::Failed) << size;
        EXPECT_TRUE(map.Events.empty());
        EXPECT_TRUE(map.Layers.empty());
        EXPECT_EQ(map.Head.Width, 20);
        ASSERT_EQ(boxes().size(), size + 1);
        EXPECT_EQ(boxes().back().text, damaged);
    }
}

TEST_F(MapFileTest, RefusesWrongFormatBytesAndImpossibleCounts) {
    struct Case {
        const char* name;
        const char* json;
    };
    // Each case describes a header or count that the loader must refuse. Width 1025 by height 1024
    // exceeds the 1024 by 1024 that AMapWithoutTileDataMayHaveAMillionCells loads without tile
    // data, and 4096 by 4096 gives 16,777,216 cells.
    const Case cases[] = {
        {"format byte", R"({"format": "g"})"},
        {"event count", R"({"event_count": 2147483647})"},
        {"negative event count", R"({"event_count": -1})"},
        {"page count", R"({"events": [{"page_count": 100000000}]})"},
        {"negative size", R"({"width": -1})"},
        {"cells without data", R"({"width": 100000, "height": 100000})"},
        {"16,777,216 cells without data", R"({"width": 4096, "height": 4096})"},
        {"one cell past the most without data", R"({"width": 1025, "height": 1024})"},
        {"cells past 63 bits", R"({"width": 2, "height": 2,
            "layers": [[1,2,3,4],[1,2,3,4],[1,2,3,4]]})"},
        {"cells larger than the file", R"({"width": 2, "height": 2,
            "layers": [[1,2,3,4],[1,2,3,4],[1,2,3,4]], "event_count": 0, "height_": 0})"},
    };
    for (const auto& c : cases) {
        MapData map;
        auto description = json::parse(c.json);
        std::string bytes = gamebuild::WriteMapFile(description);
        // These two cases are written from a valid description and then damaged by name,
        // overwriting single bytes of the written file.
        if (std::string(c.name) == "cells larger than the file") {
            bytes[25 + 5 + 8] = 0x7F;  // height becomes huge
        }
        if (std::string(c.name) == "cells past 63 bits") {
            bytes[25 + 5 + 4] = 0x7F;  // width and height both near 2^31
            bytes[25 + 5 + 8] = 0x7F;
        }
        WriteFile("bad.mps", bytes);
        // Every case must fail and leave no events, and each adds exactly one box, as the count
        // after the loop checks.
        EXPECT_EQ(LoadMapFile(map, folder(), "bad.mps"), DataLoadStatus::Failed) << c.name;
        EXPECT_TRUE(map.Events.empty()) << c.name;
    }
    EXPECT_EQ(boxes().size(), std::size(cases));
}

TEST_F(MapFileTest, AFailedCheckValueIsFatalAndRenamesTheFile) {
    MapData map;
    auto description = json::parse(kSampleMap);
    description["form"] = "scrambled";
    description["seeds"] = {1, 2, 3};
    // wrong_check makes the writer store a check value that does not match. The load then returns
    // Fatal rather than Failed and renames the file with the suffix .broken.
    description["wrong_check"] = true;
    EXPECT_EQ(Load(description, map), DataLoadStatus::Fatal);
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "MapData/test.mps.broken"));
    // Also a plain file with a seed byte set is checked.
    description["form"] = "plain";
    // Load writes test.mps anew, so this reads a fresh plain file with seeds 1, 2, 3 rather than
    // the renamed one.
    EXPECT_EQ(Load(description, map), DataLoadStatus::Fatal);
    // A plain file with all seed bytes 0 is not checked at all.
    description["seeds"] = {0, 0, 0};
    EXPECT_EQ(Load(description, map), DataLoadStatus::Ok);
}

TEST(PageConditions, TestsUsedConditionsInOrder) {
    std::map<int32_t, int32_t> variables = {{2000000, 5}, {1000123, 9}, {9100123, 4}};
    // Numbers below 1000000 are read as themselves. From 1000000 up, the map gives the value, and
    // any number not in the map reads 0.
    const VariableReader read = [&](int32_t number) {
        if (number < 1000000) return number;
        return variables.count(number) ? variables[number] : 0;
    };
    struct Case {
        std::array<uint8_t, 4> operators;
        std::array<int32_t, 4> left, right;
        bool holds;
    };
    // Entries left out of left and right are 0. Variable 2000000 holds 5, and the second and third
    // cases differ only in right, 5 against 6. With event 12 passed below, 1000123 is the only
    // entry holding 9, which the cases on this event's self variable 3 are checked against.
    const Case cases[] = {
        {{0x20, 0x21, 0x21, 0x21}, {}, {}, true},                            // nothing used
        {{0x21, 0x20, 0x31, 0x31}, {2000000, 0, 0, 0}, {5, 0, 0, 0}, true},  // 1 unused: stop
        {{0x21, 0x20, 0x31, 0x31}, {2000000, 0, 0, 0}, {6, 0, 0, 0}, false},
        {{0x01, 0x11, 0x31, 0x41}, {2000000, 2000000, 2000000, 2000000}, {4, 5, 5, 6}, true},
        {{0x51, 0x61, 0x20, 0x20}, {2000000, 2000000}, {4, 4}, true},  // 5 != 4, 5 & 4 == 4
        {{0x71, 0x20, 0x20, 0x20}, {}, {}, false},                     // 7 never holds
        {{0xF1, 0x20, 0x20, 0x20}, {}, {}, false},
        // Left 1000003 is this event's self variable 3; the same number on the right is a
        // literal, while 1100003 on the right is the self variable.
        {{0x21, 0x20, 0x20, 0x20}, {1000003}, {9}, true},
        {{0x21, 0x20, 0x20, 0x20}, {9}, {1000003}, false},
        {{0x21, 0x20, 0x20, 0x20}, {9}, {1100003}, true},
        {{0x21, 0x20, 0x20, 0x20}, {9190003}, {4}, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        PageConditions conditions;
        for (int k = 0; k < 4; ++k) {
            conditions.Operators[k] = cases[i].operators[k];
            conditions.Left[k] = cases[i].left[k];
            conditions.Right[k] = cases[i].right[k];
        }
        // 12 is the event number for which the self-variable cases are read.
        EXPECT_EQ(TestPageConditions(conditions, 12, read), cases[i].holds) << "case " << i;
    }
}

}  // namespace
