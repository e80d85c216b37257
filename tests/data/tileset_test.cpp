// "TileSetData.dat": round trips of the four formats through gamebuild's writer and
// LoadTilesets, the index layout of older formats, damaged files and chip numbers.

#include "data/tileset/tileset.h"

#include <gtest/gtest.h>

#include "core/errors/processing_location.h"
#include "core/text/text_encoding.h"
#include "event_test_support.h"
#include "messages/message_dictionary.h"
#include "support/error_screen_recorder.h"
#include "tileset_writer.h"

namespace {

using nlohmann::json;

class TilesetTest : public event_test::DataFileTest {
  protected:
    // Writes the bytes over any earlier TileSetData.dat and loads from folder(), so several Loads
    // in one test read into the same list.
    DataLoadStatus Load(const json& file, TilesetList& list) {
        WriteFile("BasicData/TileSetData.dat", gamebuild::WriteTilesetFile(file));
        return LoadTilesets(list, folder());
    }
};

// Returns count consecutive values from start, e.g. Sequence(3, 1) gives {1, 2, 3}, so each tag or
// flag shows the position it was written at.
std::vector<int> Sequence(int count, int start = 0) {
    std::vector<int> values(count);
    for (int i = 0; i < count; ++i) values[i] = start + i;
    return values;
}

// A list that was never loaded already holds one tileset: 32 empty image names and 32 zero flags.
TEST_F(TilesetTest, StartsWithOneNewTileset) {
    TilesetList list;
    ASSERT_EQ(TilesetCount(list), 1);
    const Tileset& tileset = list.Tilesets[0];
    EXPECT_EQ(tileset.ImageNames, std::vector<std::string>(32));
    EXPECT_EQ(tileset.Tags[31], 31);
    EXPECT_EQ(tileset.Flags, std::vector<int32_t>(32, 0));
}

TEST_F(TilesetTest, ReadsEachFormatIntoTheCurrentIndexLayout) {
    struct Case {
        const char* form;
        int format;
        int names;  // image names stored
    };
    // Each case adds its JSON fields to the file, picks the format and gives how many image names
    // that format stores; below format 4 that is 16 or 8, and every later name reads back empty.
    const Case cases[] = {
        {R"({})", 4, 32},
        {R"({"utf8": false})", 4, 32},
        {R"({"form": "scrambled", "seeds": [9, 8, 7]})", 4, 32},
        {R"({"form": "keyed", "seeds": [1, 0, 0], "key": [42], "utf8": false})", 4, 32},
        {R"({"seeds": [0, 0, 3]})", 3, 16},
        {R"({})", 2, 8},
        {R"({})", 1, 8},
    };
    for (const auto& c : cases) {
        // Tags 1 to 40 and flags 0 to 39 make each read value name its file position, e.g. tag 40
        // was entry 39.
        json tileset = {{"name", "草原"}, {"tags", Sequence(40, 1)}};
        std::vector<std::string> images;
        for (int i = 0; i < c.names; ++i) images.push_back("画像" + std::to_string(i));
        tileset["images"] = images;
        std::vector<int> flags = Sequence(40);
        flags[33] = 0x10;
        flags[34] = 0x100;
        tileset["flags"] = flags;
        // Two equal tilesets: a correct second record shows that the first was consumed to its
        // exact end.
        json file = {{"format", c.format}, {"tilesets", {tileset, tileset}}};
        file.update(json::parse(c.form));
        TilesetList list;
        ASSERT_EQ(Load(file, list), DataLoadStatus::Ok) << c.form << c.format;
        EXPECT_EQ(list.TilesetFormatVersion, c.format);
        ASSERT_EQ(TilesetCount(list), 2);
        const Tileset& read = list.Tilesets[1];
        EXPECT_EQ(read.Name, "草原");
        for (int i = 0; i < 32; ++i) {
            EXPECT_EQ(read.ImageNames[i], i < c.names ? images[i] : "") << i;
        }
        // Old formats get their zeros at 8 (formats 1, 2) and 16 (formats 1 to 3), so the file's
        // entry k lands at index k, k + 8, k + 16 or k + 24.
        const size_t inserted = c.format < 3 ? 24 : c.format < 4 ? 16 : 0;
        // The last entry, tag 40 or flag 39, ends at 39 + inserted, e.g. index 63 in formats 1 and
        // 2.
        ASSERT_EQ(read.Tags.size(), 40 + inserted);
        ASSERT_EQ(read.Flags.size(), 40 + inserted);
        EXPECT_EQ(read.Tags[39 + inserted], 40);
        EXPECT_EQ(read.Flags[39 + inserted], 39);
        // In formats 1 and 2, entry 7 stays at 7 and index 8 starts the zeros; a written 0x10
        // reads as 0x210, while 32 reads unchanged.
        if (c.format < 3) {
            EXPECT_EQ(read.Tags[8], 0);
            EXPECT_EQ(read.Tags[7], 8);
            EXPECT_EQ(read.Flags[33 + inserted], 0x210);
            // A flag byte cannot hold 0x100.
            EXPECT_EQ(read.Flags[34 + inserted], c.format == 1 ? 0 : 0x300);
            EXPECT_EQ(read.Flags[32 + inserted], 32);
        } else {
            EXPECT_EQ(read.Flags[33 + inserted], 0x10);
        }
        // In format 3, entry 15 (tag 16) stays at 15, index 16 starts the 16 zeros and entry 16
        // (tag 17) lands at 32.
        if (c.format == 3) {
            EXPECT_EQ(read.Tags[15], 16);
            EXPECT_EQ(read.Tags[16], 0);
            EXPECT_EQ(read.Tags[32], 17);
        }
    }
    EXPECT_TRUE(boxes().empty());
}

// Two tags and one flag in format 1 still give 32 entries each, and the written 16 (0x10) again
// reads as 0x210.
TEST_F(TilesetTest, ExtendsShortListsOfOldFormatsToTheInsertionPoints) {
    TilesetList list;
    ASSERT_EQ(Load(json::parse(R"({"format": 1, "tilesets": [{"tags": [5, 6],
                                    "flags": [16]}]})"),
                   list),
              DataLoadStatus::Ok);
    const Tileset& read = list.Tilesets[0];
    EXPECT_EQ(read.Tags.size(), 32u);
    EXPECT_EQ(read.Tags[0], 5);
    EXPECT_EQ(read.Tags[1], 6);
    EXPECT_EQ(read.Flags.size(), 32u);
    EXPECT_EQ(read.Flags[0], 0x210);
}

// A wrong check byte shows the damaged-file message with no caption, yet loading goes on: both
// records are read and the status stays Ok.
TEST_F(TilesetTest, ReportsAWrongCheckByteAndReadsOn) {
    TilesetList list;
    ASSERT_EQ(Load(json::parse(R"({"tilesets": [{"check_byte": 7, "tags": [1]}, {}]})"), list),
              DataLoadStatus::Ok);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "");
    EXPECT_EQ(boxes()[0].text, LookupMessageText("タイルセットのロードに失敗しました、ファイル"
                                                 "破損の可能性があります"));
    EXPECT_EQ(list.Tilesets[0].Tags, std::vector<uint8_t>{1});
    EXPECT_EQ(TilesetCount(list), 2);
}

// With no file, and with each refused version value, the result is Failed, the list keeps its
// contents and no box is shown.
TEST_F(TilesetTest, RefusesUnknownVersionsAndMissingFilesSilently) {
    TilesetList list;
    list.Tilesets[0].Name = "kept";
    EXPECT_EQ(LoadTilesets(list, folder()), DataLoadStatus::Failed);
    for (int version : {0xCE, 0xD3, 0}) {
        EXPECT_EQ(Load({{"version", version}}, list), DataLoadStatus::Failed) << version;
    }
    EXPECT_EQ(list.Tilesets[0].Name, "kept");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TilesetTest, ReportsAWrongTrailerTruncationsAndImpossibleCounts) {
    const std::string failure = LookupMessageText("タイルセットデータの読み込みに失敗しました");
    TilesetList list;
    // Trailer 207 is accepted; 208 fails with an OK/Cancel box, after the record before it was
    // already stored.
    EXPECT_EQ(Load(json::parse(R"({"trailer": 207, "tilesets": [{"name": "a"}]})"), list),
              DataLoadStatus::Ok);
    EXPECT_EQ(Load(json::parse(R"({"trailer": 208, "tilesets": [{"name": "b"}]})"), list),
              DataLoadStatus::Failed);
    EXPECT_EQ(list.Tilesets.at(0).Name, "b");  // what was read stays
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, failure);
    EXPECT_EQ(boxes()[0].caption, LookupMessageText("ファイル読み込みエラー"));
    EXPECT_EQ(boxes()[0].buttons, kit::MessageBoxButtons::kOkCancel);

    // Counts too large for the bytes that follow, or negative, are refused.
    for (const char* c : {R"({"count": 2147483647})", R"({"count": -1})"}) {
        EXPECT_EQ(Load(json::parse(c), list), DataLoadStatus::Failed) << c;
    }
    // A count that the bytes after it cannot hold is refused before any record is read.
    EXPECT_EQ(Load(json::parse(R"({"count": 100, "tilesets": [{"name": "c"}]})"), list),
              DataLoadStatus::Failed);
    EXPECT_EQ(list.Tilesets.at(0).Name, "b");
    EXPECT_EQ(TilesetCount(list), 1);
    const std::string bytes = gamebuild::WriteTilesetFile(
        json::parse(R"({"format": 1, "tilesets": [{"name": "x", "tags": [1, 2], "flags": [3]}]})"));
    // Cutting the format-1 file at each length from 11 bytes up to one byte short fails every time
    // with the read-failure box.
    for (size_t size = 11; size < bytes.size(); ++size) {
        WriteFile("BasicData/TileSetData.dat", bytes.substr(0, size));
        EXPECT_EQ(LoadTilesets(list, folder()), DataLoadStatus::Failed) << size;
        EXPECT_EQ(boxes().back().text, failure);
    }
}

// Unlike the other damage, a wrong check value in the scrambled form ends with Fatal.
TEST_F(TilesetTest, AFailedCheckValueIsFatal) {
    TilesetList list;
    EXPECT_EQ(Load(json::parse(R"({"form": "scrambled", "seeds": [3, 3, 3],
                                   "wrong_check": true})"),
                   list),
              DataLoadStatus::Fatal);
}

// Chips 0 to 7 stay as they are, 8 and above gain 24 (100 gives 124), and -11 to -34 map to 8 to
// 31 as -chip - 3 (-20 gives 17).
TEST(ChipNumber, ConvertsTheThreeRanges) {
    test_support::ErrorScreenRecorder errors;
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},   {7, 7},    {8, 32},  {100, 124},
                                                 {-11, 8}, {-34, 31}, {-20, 17}};
    for (const auto& [chip, tile] : cases) EXPECT_EQ(ConvertChipNumber(chip), tile) << chip;
    EXPECT_TRUE(errors.reports.empty());
    // -5 and -35 lie outside all three ranges: each gives 0 and one error screen.
    EXPECT_EQ(ConvertChipNumber(-5), 0);
    EXPECT_EQ(ConvertChipNumber(-35), 0);
    ASSERT_EQ(errors.reports.size(), 2u);
    const auto& shown = errors.reports[1];
    EXPECT_TRUE(shown.flush);
    EXPECT_EQ(shown.line1,
              LookupMessageText("チップ番号変換に失敗しました、開発者に連絡してください"));
    EXPECT_EQ(shown.line2,
              ReplaceAll(LookupMessageText("変換しようとしたチップ番号 [%d]"), "%d", "-35"));
    EXPECT_EQ(shown.line3, FormatProcessingLocation());
}

}  // namespace
