// Data files larger than the first piece: a file of a game's sizes of each kind is read once and
// parsed once; read by its first piece (as a file larger than any game's data is), each kind
// loads as a whole file, what its items need past the piece read once the parse asks for it, and
// a parse run again over the whole file gives what one run would have given.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common_writer.h"
#include "core/datafile/file_bytes.h"
#include "data/common/common_event.h"
#include "data/database/database_file.h"
#include "data/map/map_file.h"
#include "data/settings/game_settings.h"
#include "data/tileset/tileset.h"
#include "data_writer.h"
#include "database_test_helpers.h"
#include "event_test_support.h"
#include "map_writer.h"
#include "messages/message_language.h"
#include "settings_writer.h"
#include "support/data_file_reads.h"
#include "tileset_writer.h"

namespace {

using nlohmann::json;

// A text that alone takes the first piece and more, so that what follows it lies past the
// piece. Not one repeated letter, so that a text read from the wrong place shows.
std::string TextPastThePiece(char first) {
    std::string text;
    for (size_t i = 0; text.size() < kDataFileFirstPieceBytes + 4099; ++i)
        text += static_cast<char>(first + static_cast<char>(i % 23));
    return text;
}

// Every file is read whole at once and parsed once, its bytes read once: none of them asks for
// more than the first read took, though each is larger than the piece.
class GameSizedFilesTest : public data_test::DataFileTest {};

TEST_F(GameSizedFilesTest, AFileOfEveryKindIsReadOnceAndParsedOnce) {
    // Each kind of file with a text or cells past the piece, so that read by its piece its parse
    // would ask for the rest.
    gamebuild::DatabaseFileSpec database;
    database.types.push_back(data_test::MakeType(
        "Long", {"int", "text"}, {{"3", "short"}, {"-9", TextPastThePiece('a')}, {"44", "end"}}));
    database.types[0].data_names[1] = TextPastThePiece('A');
    database.container.form = gamebuild::FileForm::Scrambled;
    database.container.seeds = {17, 201, 5};
    gamebuild::WriteDatabaseFiles(database, dir_.path(), "BasicData/DataBase");
    dir_.Write("BasicData/CommonEvent.dat",
               gamebuild::WriteCommonEventFile(
                   {{"form", "scrambled"},
                    {"seeds", {3, 250, 41}},
                    {"events",
                     {{{"name", "first"},
                       {"commands", {{{"code", 101}, {"strings", {TextPastThePiece('c')}}}}}},
                      {{"name", "second"}}}}}));
    dir_.Write("MapData/big.mps",
               gamebuild::WriteMapFile(
                   {{"width", 300},
                    {"height", 300},
                    {"tiles", {{{"layer", 2}, {"x", 299}, {"y", 299}, {"code", 4321}}}},
                    {"events", {{{"id", 3}, {"pages", json::array({json::object()})}}}}}));
    dir_.Write("BasicData/TileSetData.dat",
               gamebuild::WriteTilesetFile(
                   {{"tilesets", {{{"name", TextPastThePiece('t')}}, {{"name", "second"}}}}}));
    gamebuild::GameSettingsFile settings_file = gamebuild::DefaultGameSettingsFile();
    settings_file.bytes.resize(kDataFileFirstPieceBytes + 333, 7);
    settings_file.texts[kGameTitleSlot] = "title";
    const std::vector<uint8_t> settings_bytes = gamebuild::WriteGameSettingsFile(settings_file);
    dir_.Write("Game.dat", std::string(settings_bytes.begin(), settings_bytes.end()));

    // The same bytes, counted as the loaders read them.
    const std::vector<std::string> names = {
        "BasicData/DataBase.dat", "BasicData/DataBase.project", "BasicData/CommonEvent.dat",
        "MapData/big.mps",        "BasicData/TileSetData.dat",  "Game.dat"};
    const auto files = std::make_shared<test_support::CountingFiles>();
    for (const std::string& name : names) {
        const std::string bytes = dir_.Read(name);
        ASSERT_GT(bytes.size(), kDataFileFirstPieceBytes) << name;
        files->Add(DataFolder() + name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    kit::SetArchiveProvider(files);
    Database db(kUserDb);
    EXPECT_EQ(LoadDatabase(db, DataFolder(), "BasicData/DataBase"), DataLoadStatus::Ok);
    EXPECT_EQ(DbGetInt(db, 0, 2, 0), 44);
    CommonEventList events;
    EXPECT_EQ(LoadCommonEvents(events, DataFolder(), "BasicData/CommonEvent.dat"),
              DataLoadStatus::Ok);
    EXPECT_EQ(events.Events.size(), 2u);
    MapData map;
    EXPECT_EQ(LoadMapFile(map, DataFolder(), "MapData/big.mps"), DataLoadStatus::Ok);
    EXPECT_EQ(map.Events.size(), 1u);
    EXPECT_EQ(map.Layers.back(), 4321);
    TilesetList tilesets;
    EXPECT_EQ(LoadTilesets(tilesets, DataFolder()), DataLoadStatus::Ok);
    EXPECT_EQ(tilesets.Tilesets.size(), 2u);
    GameSettingsRecord settings;
    ResetGameSettings(settings, 300);
    EXPECT_TRUE(LoadGameSettings(settings, DataFolder() + "Game.dat", true, 300, ""));
    EXPECT_EQ(settings.Text(kGameTitleSlot), "title");
    kit::SetArchiveProvider(nullptr);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const test_support::CountingFiles::Counts counts = files->CountsOf(DataFolder() + name);
        EXPECT_EQ(counts.opens, 1);
        EXPECT_EQ(counts.bytes_read, std::filesystem::file_size(dir_.path() / name));
    }
    EXPECT_TRUE(Boxes().empty());
}

// Read by their first piece, as files larger than kDataFileReadAtOnceBytes are.
class PiecesTest : public data_test::DataFileTest {
  protected:
    test_support::ReadByPieceAbove by_piece_{kDataFileFirstPieceBytes};
};

TEST_F(PiecesTest, ADatabaseLargerThanThePieceLoadsWhole) {
    const std::string long_text = TextPastThePiece('a');
    gamebuild::DatabaseFileSpec spec;
    spec.types.push_back(data_test::MakeType("Long", {"int", "text"},
                                             {{"3", "short"}, {"-9", long_text}, {"44", "end"}}));
    spec.types.push_back(data_test::MakeType("After", {"text", "int"}, {{"last", "77"}}));
    // The ".project" file too: its type names follow a long data name.
    spec.types[0].data_names[1] = TextPastThePiece('A');
    for (const bool keyed : {false, true}) {
        SCOPED_TRACE(keyed);
        spec.container.form = keyed ? gamebuild::FileForm::Keyed : gamebuild::FileForm::Scrambled;
        spec.container.seeds = {17, 201, 5};
        spec.container.key = {0x93, 4};
        gamebuild::WriteDatabaseFiles(spec, dir_.path(), "BasicData/DataBase");
        ASSERT_GT(std::filesystem::file_size(dir_.path() / "BasicData/DataBase.dat"),
                  kDataFileFirstPieceBytes);
        Database db(kUserDb);
        ASSERT_EQ(LoadDatabase(db, DataFolder(), "BasicData/DataBase"), DataLoadStatus::Ok);
        ASSERT_EQ(DbTypeCount(db), 2);
        ASSERT_EQ(DbDataCount(db, 0), 3);
        EXPECT_EQ(DbGetString(db, 0, 1, 1), long_text);
        EXPECT_EQ(DbGetInt(db, 0, 2, 0), 44);
        EXPECT_EQ(DbGetString(db, 1, 0, 0), "last");
        EXPECT_EQ(DbGetInt(db, 1, 0, 1), 77);
        EXPECT_EQ(DbDataName(db, 0, 1), spec.types[0].data_names[1]);
        EXPECT_EQ(DbTypeName(db, 1), "After");
        EXPECT_EQ(db.ProjectSeed, keyed ? int8_t(0x93) : 0);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_TRUE(errors_.reports.empty());
    }
}

// Rows are allowed by the size of the whole file, not of the piece read first: the types that
// hold rows without cells come before the long text that makes the file large.
TEST_F(PiecesTest, RowsWithoutCellsAreBoundedByTheWholeFileNotThePiece) {
    const std::string long_text = TextPastThePiece('k');
    constexpr int kFreeTypes = 10;  // 100,000 rows each, whatever the file's size
    constexpr int kByteTypes = 11;  // a row per 16 bytes of the file, 100,000 at most each
    std::vector<uint8_t> body = {0xC1};
    const auto put = [&](int32_t value) {
        for (int i = 0; i < 4; ++i) body.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    };
    put(kFreeTypes + kByteTypes + 1);
    std::vector<size_t> counts_at;
    for (int t = 0; t < kFreeTypes + kByteTypes; ++t) {
        put(0);  // no items
        counts_at.push_back(body.size());
        put(100000);
    }
    put(1);  // one text item
    put(2000);
    put(1);  // one row
    put(int32_t(long_text.size() + 1));
    body.insert(body.end(), long_text.begin(), long_text.end());
    body.push_back(0);
    body.push_back(0xC1);
    const std::vector<uint8_t> first =
        gamebuild::BuildDataFile(gamebuild::DatabaseHeader(), body, gamebuild::ContainerOptions{});
    ASSERT_GT(first.size(), kDataFileFirstPieceBytes + 4096);
    // The rows of the last kByteTypes types and the row of the long text add up to one per 16
    // bytes of the file.
    int64_t rows_left = int64_t(first.size() / 16) - 1;
    const int32_t first_byte_type_rows = int32_t(std::min<int64_t>(rows_left, 100000));
    for (int t = kFreeTypes; t < kFreeTypes + kByteTypes; ++t) {
        const int32_t count = int32_t(std::min<int64_t>(rows_left, 100000));
        rows_left -= count;
        for (int i = 0; i < 4; ++i)
            body[counts_at[size_t(t)] + size_t(i)] = uint8_t(uint32_t(count) >> (8 * i));
    }
    ASSERT_EQ(rows_left, 0);
    const std::vector<uint8_t> file =
        gamebuild::BuildDataFile(gamebuild::DatabaseHeader(), body, gamebuild::ContainerOptions{});
    gamebuild::DatabaseFileSpec project;
    for (int t = 0; t < kFreeTypes + kByteTypes + 1; ++t)
        project.types.push_back(data_test::MakeType("T", {}, {}));
    gamebuild::WriteDatabaseFiles(project, dir_.path(), "BasicData/DataBase");
    dir_.Write("BasicData/DataBase.dat", std::string(file.begin(), file.end()));
    Database db(kUserDb);
    ASSERT_EQ(LoadDatabase(db, DataFolder(), "BasicData/DataBase"), DataLoadStatus::Ok);
    EXPECT_EQ(DbDataCount(db, kFreeTypes), first_byte_type_rows);
    EXPECT_EQ(DbGetString(db, kFreeTypes + kByteTypes, 0, 0), long_text);
    EXPECT_TRUE(Boxes().empty());
}

// A Game.dat whose byte slots take more than the piece, so that its texts, its short slots and
// the version byte lie past it: read whole, and a newer editor is said once, though the parse
// ran twice.
TEST_F(PiecesTest, ALargeGameDatLoadsWholeAndSaysANewerEditorOnce) {
    gamebuild::GameSettingsFile file = gamebuild::DefaultGameSettingsFile();
    file.bytes.resize(kDataFileFirstPieceBytes + 333, 7);
    file.bytes.back() = 99;
    file.texts[kGameTitleSlot] = "title";
    file.shorts[kEditorVersionSlot] = 305;
    file.bytes[kFrameRateSetting] = 40;
    file.bytes[kMessageLanguageSetting] = 1;
    file.container.utf8 = false;
    const std::vector<uint8_t> bytes = gamebuild::WriteGameSettingsFile(file);
    ASSERT_GT(bytes.size(), kDataFileFirstPieceBytes);
    const std::string path =
        dir_.Write("Game.dat", std::string(bytes.begin(), bytes.end())).string();
    GameSettingsRecord settings;
    ResetGameSettings(settings, 300);
    SetMessageLanguage(0);
    ASSERT_TRUE(LoadGameSettings(settings, path, true, 300, ""));
    EXPECT_EQ(settings.Bytes.size(), file.bytes.size());
    EXPECT_EQ(settings.Bytes.back(), 99);
    EXPECT_EQ(settings.Text(kGameTitleSlot), "title");
    EXPECT_EQ(settings.Byte(kFrameRateSetting), 40);
    EXPECT_EQ(settings.IsGameDataUtf8, 0);
    EXPECT_EQ(MessageLanguage(), 1);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(errors_.reports.empty());
}

class EventPiecesTest : public event_test::DataFileTest {
  protected:
    test_support::ReadByPieceAbove by_piece_{kDataFileFirstPieceBytes};
};

TEST_F(EventPiecesTest, ACommonEventFileLargerThanThePieceLoadsWhole) {
    const std::string long_text = TextPastThePiece('c');
    const json file = {
        {"form", "scrambled"},
        {"seeds", {3, 250, 41}},
        {"events",
         {{{"name", "first"}, {"commands", {{{"code", 101}, {"strings", {long_text}}}}}},
          {{"name", "second"}, {"commands", {{{"code", 121}, {"args", {1, 2}}}}}}}}};
    WriteFile("BasicData/CommonEvent.dat", gamebuild::WriteCommonEventFile(file));
    CommonEventList list;
    ResizeCommonEventList(list, 5);
    ASSERT_EQ(LoadCommonEvents(list, folder(), "BasicData/CommonEvent.dat"), DataLoadStatus::Ok);
    ASSERT_EQ(list.Events.size(), 2u);
    EXPECT_EQ(list.Events[0].Name, "first");
    ASSERT_FALSE(list.Events[0].Commands.empty());
    EXPECT_EQ(list.Events[0].Commands[0].StringArgs, std::vector<std::string>{long_text});
    EXPECT_EQ(list.Events[1].Name, "second");
    EXPECT_EQ(list.Events[1].Id, 1);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(EventPiecesTest, AMapFileLargerThanThePieceLoadsWhole) {
    // 300 x 300 cells of three layers take 1,080,000 bytes; the events follow them.
    const json map = {
        {"form", "scrambled"},
        {"seeds", {9, 8, 7}},
        {"width", 300},
        {"height", 300},
        {"tiles", {{{"layer", 2}, {"x", 299}, {"y", 299}, {"code", 4321}}}},
        {"events",
         {{{"id", 3}, {"name", "past the piece"}, {"pages", json::array({json::object()})}}}}};
    WriteFile("MapData/big.mps", gamebuild::WriteMapFile(map));
    ASSERT_GT(std::filesystem::file_size(dir_.path() / "MapData/big.mps"),
              kDataFileFirstPieceBytes);
    MapData data;
    ASSERT_EQ(LoadMapFile(data, folder(), "MapData/big.mps"), DataLoadStatus::Ok);
    EXPECT_EQ(data.Head.Width, 300);
    ASSERT_EQ(data.Events.size(), 1u);
    EXPECT_EQ(data.Events[0].Name, "past the piece");
    EXPECT_EQ(data.Layers.back(), 4321);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(EventPiecesTest, ATilesetFileLargerThanThePieceLoadsWhole) {
    const std::string long_name = TextPastThePiece('t');
    const json file = {{"form", "scrambled"},
                       {"seeds", {1, 1, 1}},
                       {"tilesets", {{{"name", long_name}}, {{"name", "second"}}}}};
    WriteFile("BasicData/TileSetData.dat", gamebuild::WriteTilesetFile(file));
    TilesetList list;
    list.Tilesets.resize(4);
    ASSERT_EQ(LoadTilesets(list, folder()), DataLoadStatus::Ok);
    ASSERT_EQ(list.Tilesets.size(), 2u);
    EXPECT_EQ(list.Tilesets[0].Name, long_name);
    EXPECT_EQ(list.Tilesets[1].Name, "second");
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
