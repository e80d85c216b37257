// Counts a map, common-event or tile-set file sets: the only bound on each is the bytes the file
// has left, read as records of the smallest form a valid file holds (a map event without pages 30
// bytes, a page 69, a common event 29, a tile set 45), so no valid file is refused however many
// records it holds, and a count past what its bytes can hold is refused before anything is made
// for it. What the records accepted cost is measured against the file's bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/text/text_encoding.h"
#include "data/common/common_event.h"
#include "data/map/map_file.h"
#include "data/tileset/tileset.h"
#include "event_test_support.h"
#include "heap_in_use.h"
#include "messages/message_dictionary.h"
#include "support/small_event_records.h"

namespace {

using data_test::HeapBytesInUse;

using test_support::CommonEventsOfSmallestRecords;
using test_support::MapOfEventsWithoutPages;
using test_support::MapOfSmallestCommands;
using test_support::MapOfSmallestPages;
using test_support::TilesetsOfSmallestRecords;

// `file` with the int32 at `offset` replaced by `count`: a file that states more records than
// it holds.
std::string StatingCount(std::string file, size_t offset, int32_t count) {
    for (int i = 0; i < 4; ++i) file[offset + size_t(i)] = char(uint32_t(count) >> (8 * i));
    return file;
}

// Where the files of small_event_records.h state their count: a map's before the tile-data
// marker and the end byte, the others' before the trailer.
size_t MapCountOffset() {
    return MapOfEventsWithoutPages(0).size() - 9;
}
size_t TrailingCountOffset(const std::string& file_without_records) {
    return file_without_records.size() - 5;
}

// ---- The loads -----------------------------------------------------------------------------

// One load of a file.
struct Load {
    bool accepted = false;
    size_t held = 0;        // heap the loaded records keep
    size_t file_bytes = 0;  // the file's size
    std::string shown;      // the texts of the message boxes shown
};

class EventFileCountsTest : public event_test::DataFileTest {
  protected:
    // Writes `file` to `name`, then loads it with `load` (true when the file was accepted).
    template <class Loader>
    Load Run(const std::string& name, const std::string& file, Loader load) {
        WriteFile(name, file);
        const size_t shown_before = boxes().size();
        Load result;
        result.file_bytes = file.size();
        const size_t before = HeapBytesInUse();
        result.accepted = load();
        const size_t after = HeapBytesInUse();
        result.held = after > before ? after - before : 0;
        for (size_t i = shown_before; i < boxes().size(); ++i)
            result.shown += boxes()[i].text + "\n";
        return result;
    }
    Load LoadMap(const std::string& file, MapData& map) {
        return Run("MapData/counts.mps", file, [&] {
            return LoadMapFile(map, folder(), "MapData/counts.mps") == DataLoadStatus::Ok;
        });
    }
    Load LoadCommon(const std::string& file, CommonEventList& list) {
        return Run("BasicData/CommonEvent.dat", file, [&] {
            return LoadCommonEvents(list, folder(), "BasicData/CommonEvent.dat") ==
                   DataLoadStatus::Ok;
        });
    }
    Load LoadTiles(const std::string& file, TilesetList& list) {
        return Run("BasicData/TileSetData.dat", file,
                   [&] { return LoadTilesets(list, folder()) == DataLoadStatus::Ok; });
    }
};

// What a refused file shows, and what it may cost: the file's own bytes, read in pieces, and a
// few small records.
void ExpectRefused(const Load& load, const std::string& message, const std::string& what) {
    EXPECT_FALSE(load.accepted) << what;
    EXPECT_NE(load.shown.find(message), std::string::npos) << what << "\n" << load.shown;
    EXPECT_LT(load.held, 1u << 20) << what;
}

// An accepted file's records cost at most `per_byte` times its bytes besides `allowance`, what
// the records any file may make may cost.
void ExpectHeldWithin(const Load& load, size_t per_byte, size_t allowance,
                      const std::string& what) {
    EXPECT_TRUE(load.accepted) << what << "\n" << load.shown;
    EXPECT_LT(load.held, per_byte * load.file_bytes + allowance)
        << what << ": " << load.held << " bytes held for a file of " << load.file_bytes;
}

std::string DamagedMapText() {
    return ReplaceAll(LookupMessageText("エラー：マップデータ %s "
                                        "が破損しているか、\r\nマップファイル形式"
                                        "ではありません。"),
                      "%s", "MapData/counts.mps");
}

// The records of the smallest form at ten times the counts the bound of 10,000 records and one
// per 256 bytes let through (13,000 events, 23,000 common events with settings of their own,
// 13,000 tile sets) are all valid files, and load; once took the player's start to "The map data
// is damaged" for a map of 20,000 events of one empty page. One record more than the bytes hold
// is refused before anything is made for it.

// Map events of 30 bytes: 130,000 load, and what they hold is measured against their bytes.
TEST_F(EventFileCountsTest, MapEventsAreBoundedByTheirBytesAlone) {
    const int32_t events = 130'000;
    const std::string file = MapOfEventsWithoutPages(events);
    ASSERT_EQ(file.size(), MapOfEventsWithoutPages(0).size() + size_t(events) * 30);
    {
        MapData map;
        const Load load = LoadMap(file, map);
        ASSERT_EQ(map.Events.size(), size_t(events));
        EXPECT_EQ(map.Events.back().Id, events - 1);
        // The record and the default page a page-less event has: some 390 bytes, 13 times.
        ExpectHeldWithin(load, 15, 0, "130,000 events");
    }
    for (const int32_t stated : {events + 1, 2'000'000'000}) {
        MapData map;
        const std::string what = std::to_string(stated) + " events stated";
        ExpectRefused(LoadMap(StatingCount(file, MapCountOffset(), stated), map), DamagedMapText(),
                      what);
        EXPECT_TRUE(map.Events.empty()) << what;
    }

    // Events whose names pay for them cost a few times their bytes.
    MapData named;
    const Load paid = LoadMap(MapOfEventsWithoutPages(100'000, std::string(226, 'n')), named);
    ASSERT_EQ(named.Events.size(), 100'000u);
    EXPECT_EQ(named.Events[5].Name, std::string(226, 'n'));
    ExpectHeldWithin(paid, 5, 0, "100,000 named events");
}

// Pages of 69 bytes (an empty command list, which holds the end command once read): ten times
// the 65,537 pages of one event load. Room is made for an event's pages at once: grown page by
// page, 65,537 pages kept room for 131,072.
TEST_F(EventFileCountsTest, PagesAreBoundedByTheirBytesAlone) {
    const int32_t pages = 655'370;
    const std::string file = MapOfSmallestPages(1, pages);
    ASSERT_EQ(file.size(), MapOfSmallestPages(1, 0).size() + size_t(pages) * 69);
    {
        MapData map;
        const Load load = LoadMap(file, map);
        ASSERT_EQ(map.Events.size(), 1u);
        ASSERT_EQ(map.Events[0].Pages.size(), size_t(pages));
        EXPECT_EQ(map.Events[0].Pages.back().Commands.size(), 1u);
        ExpectHeldWithin(load, 5, 0, "655,370 pages");
    }
    // The page count lies after the event's marker, two ints, empty name and position.
    const size_t page_count = MapOfSmallestPages(0, 0).size() - 1 + 1 + 4 + 4 + 4 + 8;
    MapData map;
    ExpectRefused(LoadMap(StatingCount(file, page_count, pages + 1), map), DamagedMapText(),
                  "one page more");
}

// Common events with settings of their own in records of 34 bytes: 250,000 load, as do 200,000
// records of 29 bytes with the editor's default settings, which hold no settings of their own.
TEST_F(EventFileCountsTest, OwnSettingsAreBoundedByTheirBytesAlone) {
    const int32_t events = 250'000;
    const std::string file = CommonEventsOfSmallestRecords(events, true);
    ASSERT_EQ(file.size(), CommonEventsOfSmallestRecords(0, true).size() + size_t(events) * 34);
    {
        CommonEventList list;
        const Load load = LoadCommon(file, list);
        ASSERT_EQ(list.Events.size(), size_t(events));
        EXPECT_TRUE(list.Events.back().HasOwnSettings());
        EXPECT_EQ(list.Events.back().Settings().ExtraBytes, std::vector<uint8_t>{1});
        // Settings of their own: some 800 bytes with the hundred self-variable names, 28 times.
        ExpectHeldWithin(load, 30, 0, "250,000 events with settings");
    }
    const std::string damaged =
        ReplaceAll(LookupMessageText("コモンイベントファイル \"%s\"が破損しています。"), "%s",
                   folder() + "BasicData/CommonEvent.dat");
    {
        // A count is checked against records of the smallest form, 29 bytes: one record more
        // than those the bytes could hold is refused before any is read. (Fewer read the
        // records the file holds, then a damaged one, and keep those read.)
        const int32_t past = int32_t((size_t(events) * 34 + 1) / 29 + 1);
        CommonEventList list;
        const Load load = LoadCommon(
            StatingCount(file, TrailingCountOffset(CommonEventsOfSmallestRecords(0, true)), past),
            list);
        EXPECT_EQ(list.Events.size(), 1u);  // the new list's one event: none was read
        EXPECT_FALSE(load.accepted);
        EXPECT_NE(load.shown.find(damaged), std::string::npos) << load.shown;
        EXPECT_LT(load.held, 1u << 20);
    }
    CommonEventList list;
    const Load load = LoadCommon(CommonEventsOfSmallestRecords(200'000, false), list);
    ASSERT_EQ(list.Events.size(), 200'000u);
    EXPECT_FALSE(list.Events.back().HasOwnSettings());
    ExpectHeldWithin(load, 10, 0, "200,000 events");
}

// Tile sets of 45 bytes: 130,000 load.
TEST_F(EventFileCountsTest, TilesetsAreBoundedByTheirBytesAlone) {
    const int32_t tilesets = 130'000;
    const std::string file = TilesetsOfSmallestRecords(tilesets);
    ASSERT_EQ(file.size(), TilesetsOfSmallestRecords(0).size() + size_t(tilesets) * 45);
    {
        TilesetList list;
        const Load load = LoadTiles(file, list);
        ASSERT_EQ(TilesetCount(list), tilesets);
        EXPECT_EQ(list.Tilesets.back().Flags.size(), 32u);
        // A tile set's record, its image names packed in one block, its tags and flags: some
        // 360 bytes (with the 32 image names as texts of their own, 1,300).
        ExpectHeldWithin(load, 10, 0, "130,000 tile sets");
    }
    const std::string failed = LookupMessageText("タイルセットデータの読み込みに失敗しました");
    for (const int32_t stated : {tilesets + 1, 2'000'000'000}) {
        TilesetList list;
        const std::string what = std::to_string(stated) + " tile sets stated";
        ExpectRefused(
            LoadTiles(StatingCount(file, TrailingCountOffset(TilesetsOfSmallestRecords(0)), stated),
                      list),
            failed, what);
        EXPECT_EQ(TilesetCount(list), 1) << what;
    }
}

// Commands of 4 bytes and route commands of 3 in the pages of a map: 16 pages of a route of
// 65,536 commands and a list of 200,000 commands, 4.2 million records in 16 MB, which a bound
// of 1,000,000 and one per 16 bytes of the file refused, load; what they hold is measured
// against their bytes. A list stating one command more than the bytes after it hold is refused.
TEST_F(EventFileCountsTest, CommandsAreBoundedByTheirBytesAlone) {
    const int32_t pages = 16, route_commands = 65'536, commands = 200'000;
    const std::string file = MapOfSmallestCommands(pages, route_commands, commands);
    {
        MapData map;
        const Load load = LoadMap(file, map);
        ASSERT_EQ(map.Events.size(), 1u);
        ASSERT_EQ(map.Events[0].Pages.size(), size_t(pages));
        const auto& last = map.Events[0].Pages.back();
        EXPECT_EQ(last.Commands.size(), size_t(commands));
        EXPECT_EQ(last.Commands.back().Code(), kEndOfCommandList);
        ASSERT_EQ(last.Route.Commands.size(), size_t(route_commands));
        EXPECT_EQ(last.Route.Commands.back().Code, (route_commands - 1) % 40);
        // A command holds 48 bytes for its 4 (12 times), a route command 64 for its 3 (21).
        ExpectHeldWithin(load, 16, 0, "4.2 million commands");
    }
    // The last page's command count lies before its commands, its extra-byte count, its end
    // byte, the event's end byte and the map's end.
    const size_t count_offset = file.size() - 1 - 1 - 1 - 4 - size_t(commands) * 4 - 4;
    const auto stated = int32_t((file.size() - count_offset - 4) / 4 + 1);
    MapData map;
    ExpectRefused(LoadMap(StatingCount(file, count_offset, stated), map), DamagedMapText(),
                  "one command more than the bytes hold");
}

}  // namespace
