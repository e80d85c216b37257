// Counts a map, common-event or tile-set file sets that its bytes do not pay for: a map event
// without pages is 31 bytes of a map file, common-event settings of their own 34 of a record and a
// tile set 45, yet each costs hundreds of bytes of memory or more. Past what any game's file holds
// such counts are refused as damaged, before anything is made for them; what is accepted costs at
// most a few times the file's bytes besides the records every file may make.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/text/text_encoding.h"
#include "data/common/common_event.h"
#include "data/events/event_file_bounds.h"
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
using test_support::MapOfSmallestPages;
using test_support::TilesetsOfSmallestRecords;

// The most records of `bytes_per_record` bytes a file whose other bytes number `fixed` may
// hold under `cost`.
int32_t MostRecords(RecordCost cost, size_t fixed, size_t bytes_per_record) {
    int64_t records = int64_t(cost.free_records);
    while (uint64_t(records + 1) <= cost.MostFor(fixed + size_t(records + 1) * bytes_per_record))
        ++records;
    return int32_t(records);
}

// The bound of each of the three kinds as the data's decisions give it: 10,000 records whatever
// the file's size and one more per 256 of its bytes. Written out here rather than taken from the
// loaders' constants, so that the bounds the files meet are pinned by their figures.
constexpr RecordCost kStatedBound{10'000, 256};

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

// A million events without pages, 31 MB, once took 2.2 GB and ten seconds in the player (the
// map, its copy and a character of each event). A map may have 10,000 events and one per 256
// bytes of its file; the most events of 31 bytes it may have cost a few times its bytes.
TEST_F(EventFileCountsTest, MapEventsPastTheirBytesAreADamagedMap) {
    const size_t fixed = MapOfEventsWithoutPages(0).size();
    const int32_t most = MostRecords(kStatedBound, fixed, 31);
    ASSERT_GT(most, 10'000);
    for (const int32_t events : {1'000'000, most + 1}) {
        MapData map;
        const std::string what = std::to_string(events) + " events";
        ExpectRefused(LoadMap(MapOfEventsWithoutPages(events), map), DamagedMapText(), what);
        EXPECT_TRUE(map.Events.empty()) << what;
    }
    MapData map;
    const Load load = LoadMap(MapOfEventsWithoutPages(most), map);
    ASSERT_EQ(map.Events.size(), size_t(most));
    EXPECT_EQ(map.Events.back().Id, most - 1);
    ExpectHeldWithin(load, 10, kMapEvents.free_records * 512, "the most events");

    // Events whose names pay for them are accepted in any number, at a few times their bytes.
    MapData named;
    const Load paid = LoadMap(MapOfEventsWithoutPages(100'000, std::string(226, 'n')), named);
    ASSERT_EQ(named.Events.size(), 100'000u);
    EXPECT_EQ(named.Events[5].Name, std::string(226, 'n'));
    ExpectHeldWithin(paid, 5, 0, "100,000 named events");
}

// Pages are held to the bytes they take (73 at least), and room is made for an event's pages at
// once: grown page by page, 65,537 pages kept room for 131,072.
TEST_F(EventFileCountsTest, PagesCostAFewTimesTheirBytes) {
    MapData map;
    const Load load = LoadMap(MapOfSmallestPages(1, 65'537), map);
    ASSERT_EQ(map.Events.size(), 1u);
    ASSERT_EQ(map.Events[0].Pages.size(), 65'537u);
    EXPECT_EQ(map.Events[0].Pages.back().Commands.size(), 1u);
    ExpectHeldWithin(load, 5, 0, "65,537 pages");
}

// A record of 34 bytes may give a common event settings of their own, some 800 bytes with the
// hundred names of its self variables: a file may give them to 10,000 events and one more per
// 256 of its bytes. Records with the editor's default settings are held to their 29 bytes.
TEST_F(EventFileCountsTest, OwnSettingsPastTheirBytesAreADamagedFile) {
    const std::string damaged =
        ReplaceAll(LookupMessageText("コモンイベントファイル \"%s\"が破損しています。"), "%s",
                   folder() + "BasicData/CommonEvent.dat");
    const size_t fixed = CommonEventsOfSmallestRecords(0, true).size();
    const int32_t most = MostRecords(kStatedBound, fixed, 34);
    for (const int32_t events : {100'000, most + 1}) {
        CommonEventList list;
        const Load load = LoadCommon(CommonEventsOfSmallestRecords(events, true), list);
        const std::string what = std::to_string(events) + " events with settings";
        EXPECT_FALSE(load.accepted) << what;
        EXPECT_NE(load.shown.find(damaged), std::string::npos) << what << "\n" << load.shown;
        // What was read before the damaged record stays, as for any damaged record.
        EXPECT_EQ(list.Events[size_t(most) - 1].Settings().ExtraBytes, std::vector<uint8_t>{1})
            << what;
    }
    {
        CommonEventList list;
        const Load load = LoadCommon(CommonEventsOfSmallestRecords(most, true), list);
        ASSERT_EQ(list.Events.size(), size_t(most));
        EXPECT_TRUE(list.Events.back().HasOwnSettings());
        ExpectHeldWithin(load, 10, kOwnCommonEventSettings.free_records * 1024,
                         "the most own settings");
    }
    CommonEventList list;
    const Load load = LoadCommon(CommonEventsOfSmallestRecords(200'000, false), list);
    ASSERT_EQ(list.Events.size(), 200'000u);
    EXPECT_FALSE(list.Events.back().HasOwnSettings());
    ExpectHeldWithin(load, 10, 0, "200,000 events");
}

// A tile set costs some 1,300 bytes for 45 of the file: a file may hold 10,000 tile sets and one
// more per 256 of its bytes.
TEST_F(EventFileCountsTest, TilesetsPastTheirBytesAreAFailedRead) {
    const std::string failed = LookupMessageText("タイルセットデータの読み込みに失敗しました");
    const size_t fixed = TilesetsOfSmallestRecords(0).size();
    const int32_t most = MostRecords(kStatedBound, fixed, 45);
    for (const int32_t tilesets : {1'000'000, most + 1}) {
        TilesetList list;
        const std::string what = std::to_string(tilesets) + " tile sets";
        ExpectRefused(LoadTiles(TilesetsOfSmallestRecords(tilesets), list), failed, what);
        EXPECT_EQ(TilesetCount(list), 1) << what;
    }
    TilesetList list;
    const Load load = LoadTiles(TilesetsOfSmallestRecords(most), list);
    ASSERT_EQ(TilesetCount(list), most);
    EXPECT_EQ(list.Tilesets.back().Flags.size(), 32u);
    ExpectHeldWithin(load, 10, kTilesets.free_records * 1536, "the most tile sets");
}

}  // namespace
