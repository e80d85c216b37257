#include "data/database/database_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "core/stream/save_stream.h"
#include "data/database/database_file.h"
#include "data_writer.h"
#include "database_test_helpers.h"
#include "messages/message_language.h"

namespace {

using data_test::DataFileTest;
using data_test::MakeType;

class VariableDbSaveTest : public DataFileTest {
  protected:
    void SetUp() override {
        DataFileTest::SetUp();
        ResetDatabaseState();
    }
    void TearDown() override { ResetDatabaseState(); }

    // The current game's variable database: written to the folder and loaded.
    void InstallGame(const gamebuild::DatabaseFileSpec& variable) {
        gamebuild::DatabaseFileSpec empty;
        gamebuild::WriteDatabaseFiles(empty, dir_.path(), "BasicData/SysDataBase");
        gamebuild::WriteDatabaseFiles(empty, dir_.path(), "BasicData/DataBase");
        gamebuild::WriteDatabaseFiles(variable, dir_.path(), "BasicData/CDataBase");
        ASSERT_EQ(LoadAllDatabases(DataFolder(), false), DataLoadStatus::Ok);
    }

    static std::vector<uint8_t> Save(Database& db) {
        SaveStream stream;
        stream.BeginMeasure();
        SaveVariableDb(db, stream);
        const size_t measured = stream.position;
        stream.BeginStore();
        SaveVariableDb(db, stream);
        EXPECT_EQ(stream.position, measured);
        return stream.buffer;
    }
};

gamebuild::DatabaseFileSpec TwoTypes() {
    gamebuild::DatabaseFileSpec spec;
    spec.types.push_back(MakeType("A", {"int", "text"}, {{"1", "one"}, {"2", "two"}}));
    spec.types.push_back(MakeType("B", {"text"}, {{"b"}}));
    return spec;
}

TEST_F(VariableDbSaveTest, SectionRoundTripsThroughTheSaveStream) {
    InstallGame(TwoTypes());
    DbSetString(VariableDB(), 0, 1, 1, "changed\x01\x03\x05 code");
    DbSetInt(VariableDB(), 0, 0, 0, -42);
    std::vector<uint8_t> bytes = Save(VariableDB());
    EXPECT_EQ(bytes[0], 111);

    Database loaded(kVariableDb);
    SaveStream stream;
    stream.BeginRead(bytes, 142, true);
    ASSERT_EQ(LoadVariableDb(loaded, stream, DataFolder()), DataLoadStatus::Ok);
    EXPECT_FALSE(stream.overrun);
    EXPECT_EQ(stream.position, bytes.size());
    EXPECT_EQ(DbGetInt(loaded, 0, 0, 0), -42);
    EXPECT_EQ(DbGetString(loaded, 0, 1, 1), "changed\x01\x03\x05 code");
    EXPECT_EQ(DbTypeName(loaded, 1), "B");
    EXPECT_EQ(loaded.TypeData[0].Marker, -2);
}

TEST_F(VariableDbSaveTest, TruncatedSectionsOverrunAtEveryLength) {
    InstallGame(TwoTypes());
    const std::vector<uint8_t> bytes = Save(VariableDB());
    for (size_t size = 0; size < bytes.size(); ++size) {
        Database loaded(kVariableDb);
        SaveStream stream;
        stream.BeginRead(std::vector<uint8_t>(bytes.begin(), bytes.begin() + size), 142, true);
        EXPECT_EQ(LoadVariableDb(loaded, stream, DataFolder()), DataLoadStatus::Failed) << size;
        EXPECT_TRUE(stream.overrun) << size;
    }
    // An oversized type count is refused before anything is allocated.
    SaveStream stream;
    stream.BeginRead({111, 0xFF, 0xFF, 0xFF, 0x7F}, 142, true);
    Database loaded(kVariableDb);
    EXPECT_EQ(LoadVariableDb(loaded, stream, DataFolder()), DataLoadStatus::Failed);
    EXPECT_TRUE(stream.overrun);
}

// A save's section is held to the same bound as a database file: rows, 1,000,000 over all types
// plus one per 16 bytes of the save.
TEST_F(VariableDbSaveTest, RowsWithoutCellsAreBoundedOverTheWholeSection) {
    InstallGame(TwoTypes());
    // Each type record: marker, naming mode, no items, its rows (16 bytes).
    auto section = [](const std::vector<int32_t>& row_counts) {
        std::vector<uint8_t> bytes = {111};
        auto put = [&](int32_t value) {
            for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
        };
        put(int32_t(row_counts.size()));
        for (int32_t count : row_counts) {
            put(-2);
            put(0);
            put(0);
            put(count);
        }
        return bytes;
    };
    std::vector<int32_t> ten_full(10, 100000);
    const int32_t section_size = 1 + 4 + 11 * 16;
    struct Case {
        std::vector<int32_t> row_counts;
        bool accepted;
    } cases[] = {
        {std::vector<int32_t>(100, 100000), false},
        {std::vector<int32_t>(11, 100000), false},
        {ten_full, true},
        {ten_full, false},
    };
    cases[2].row_counts.push_back(section_size / 16);
    cases[3].row_counts.push_back(section_size / 16 + 1);
    for (const auto& c : cases) {
        Database loaded(kVariableDb);
        SaveStream stream;
        stream.BeginRead(section(c.row_counts), 142, true);
        const DataLoadStatus status = LoadVariableDb(loaded, stream, DataFolder());
        EXPECT_EQ(status, c.accepted ? DataLoadStatus::Ok : DataLoadStatus::Failed)
            << c.row_counts.size() << " " << c.row_counts.back();
        EXPECT_EQ(stream.overrun, !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(DbDataCount(loaded, 10), c.row_counts.back());
        }
    }
}

TEST_F(VariableDbSaveTest, OldSavesAreWidenedToTheCurrentItems) {
    // The save was written when type A had (int, text); the game now has (int, text, int, text).
    InstallGame(TwoTypes());
    DbSetString(VariableDB(), 0, 1, 1, "kept");
    const std::vector<uint8_t> old_save = Save(VariableDB());

    gamebuild::DatabaseFileSpec grown = TwoTypes();
    grown.types[0] = MakeType("A", {"int", "text", "int", "text"},
                              {{"1", "one", "3", "x"}, {"2", "two", "4", "y"}});
    grown.types.push_back(MakeType("C", {"int"}, {{"5"}}));
    InstallGame(grown);

    Database loaded(kVariableDb);
    SaveStream stream;
    stream.BeginRead(old_save, 142, true);
    ASSERT_EQ(LoadVariableDb(loaded, stream, DataFolder()), DataLoadStatus::Ok);
    ASSERT_EQ(DbItemCount(loaded, 0), 4);
    EXPECT_EQ(loaded.TypeData[0].ItemCodes, (std::vector<int32_t>{1000, 2000, 1001, 2001}));
    EXPECT_EQ(DbGetString(loaded, 0, 1, 1), "kept");
    EXPECT_EQ(DbGetInt(loaded, 0, 1, 2), 102);  // the new item's initial value
    EXPECT_EQ(DbGetString(loaded, 0, 1, 3), "");
    // A type the save did not have gets one row.
    ASSERT_EQ(DbTypeCount(loaded), 3);
    EXPECT_EQ(DbDataCount(loaded, 2), 1);
}

TEST_F(VariableDbSaveTest, SectionByteIsNotTestedAndOldTextsAreConverted) {
    InstallGame(TwoTypes());
    std::vector<uint8_t> bytes = Save(VariableDB());
    bytes[0] = 5;
    Database loaded(kVariableDb);
    SaveStream stream;
    stream.BeginRead(bytes, 124, true);
    const OldTextConverter upper = [](std::string_view text) {
        return "<" + std::string(text) + ">";
    };
    ASSERT_EQ(LoadVariableDb(loaded, stream, DataFolder(), upper), DataLoadStatus::Ok);
    EXPECT_EQ(DbGetString(loaded, 0, 0, 1), "<one>");
}

TEST_F(VariableDbSaveTest, EmptySectionLeavesNoTypesAndMissingProjectIsFatal) {
    InstallGame(TwoTypes());
    Database none(kVariableDb);
    none.TypeData.clear();
    const std::vector<uint8_t> bytes = Save(none);
    Database loaded(kVariableDb);
    SaveStream stream;
    stream.BeginRead(bytes, 142, true);
    ASSERT_EQ(LoadVariableDb(loaded, stream, DataFolder()), DataLoadStatus::Ok);
    EXPECT_EQ(DbTypeCount(loaded), 0);
    errors_.reports.clear();
    EXPECT_EQ(DbGetInt(loaded, 0, 0, 0), 0);
    EXPECT_EQ(errors_.reports.size(), 1u);

    std::filesystem::remove(dir_.path() / "BasicData/CDataBase.project");
    SaveStream again;
    again.BeginRead(bytes, 142, true);
    EXPECT_EQ(LoadVariableDb(loaded, again, DataFolder()), DataLoadStatus::Fatal);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find("CDataBase.project"), std::string::npos);
}

TEST_F(VariableDbSaveTest, KeyedProjectIsReadAgainWithTheKeptSeed) {
    gamebuild::DatabaseFileSpec keyed = TwoTypes();
    keyed.container.form = gamebuild::FileForm::Keyed;
    keyed.container.key = {77};
    gamebuild::WriteDatabaseFiles(gamebuild::DatabaseFileSpec{}, dir_.path(),
                                  "BasicData/SysDataBase");
    gamebuild::WriteDatabaseFiles(keyed, dir_.path(), "BasicData/DataBase");
    gamebuild::WriteDatabaseFiles(keyed, dir_.path(), "BasicData/CDataBase");
    ASSERT_EQ(LoadAllDatabases(DataFolder(), false), DataLoadStatus::Ok);
    const std::vector<uint8_t> bytes = Save(VariableDB());
    Database loaded(kVariableDb);
    SaveStream stream;
    stream.BeginRead(bytes, 142, true);
    ASSERT_EQ(LoadVariableDb(loaded, stream, DataFolder()), DataLoadStatus::Ok);
    EXPECT_EQ(DbTypeName(loaded, 0), "A");
    EXPECT_EQ(DbItemName(loaded, 0, 1), "A-item1");
}

// A read with a memo takes the definitions from it only where reading the ".project" file would
// give the same: the memo holds them after two reads of a file of one size, and a third read
// then copies them. Each case changes the file or a setting after that, or reads over a type
// already defined; the read must give what a read without the memo gives. The file's texts are
// in the game's code page.
TEST_F(VariableDbSaveTest, DefinitionsFromTheMemoAreThoseAReadOfTheFileGives) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& folder)> change;
        bool over_definitions;
    };
    const std::filesystem::path project = "BasicData/CDataBase.project";
    const Case cases[] = {
        {"nothing changed", [](const std::filesystem::path&) {}, false},
        {"a type renamed, the file of the same size",
         [&](const std::filesystem::path& folder) {
             const auto size = std::filesystem::file_size(folder / project);
             gamebuild::DatabaseFileSpec renamed = TwoTypes();
             renamed.container.utf8 = false;
             renamed.types[0].name = "\xe5\x8b\x87\xe5\xa3\xab";
             gamebuild::WriteDatabaseFiles(renamed, folder, "BasicData/CDataBase");
             ASSERT_EQ(std::filesystem::file_size(folder / project), size);
         },
         false},
        {"an older file version",
         [](const std::filesystem::path&) { Databases().DbFileVersion = 0xC0; }, false},
        {"texts read as UTF-8",
         [](const std::filesystem::path&) { Databases().LastDataTextUtf8 = true; }, false},
        {"another code page", [](const std::filesystem::path&) { SetCodePageIndex(5); }, false},
        {"a project key",
         [](const std::filesystem::path&) { Databases().VariableDbProjectSeed = 9; }, false},
        {"read over a defined type", [](const std::filesystem::path&) {}, true},
    };
    const int saved_index = CodePageIndex();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gamebuild::DatabaseFileSpec game = TwoTypes();
        game.container.utf8 = false;
        game.types[0].name = "\xe5\x8b\x87\xe8\x80\x85";
        InstallGame(game);
        const std::vector<uint8_t> bytes = Save(VariableDB());
        auto read = [&](VariableDbProjectMemo* memo, const Database& start) {
            Database loaded = start;
            SaveStream stream;
            stream.BeginRead(bytes, 142, true);
            const DataLoadStatus status =
                LoadVariableDb(loaded, stream, DataFolder(), {}, nullptr, memo);
            return std::make_pair(status, loaded.Types);
        };
        VariableDbProjectMemo memo;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(read(&memo, Database(kVariableDb)), read(nullptr, Database(kVariableDb)));
        ASSERT_TRUE(memo.holds_types);
        c.change(dir_.path());
        Database start(kVariableDb);
        if (c.over_definitions) {
            start.Types.resize(1);
            start.Types[0].ItemSettingBytes.assign(100, 9);
            start.Types[0].ItemSettingTextLists.assign(4, {"held"});
        }
        const auto expected = read(nullptr, start);
        EXPECT_EQ(read(&memo, start), expected);
        SetCodePageIndex(saved_index);
    }
}

// A database row of a save: texts in the game's code page are converted, UTF-8 texts are taken as
// they are, and a row read over one that held other texts keeps none of them.
TEST(VariableDbSaveRow, TextsOfEveryCodePageReplaceTheRowsTexts) {
    struct Case {
        int code_page_index;  // of the runtime
        int code_page;        // of the writer
        std::string utf8;
    };
    const Case cases[] = {{1, gamebuild::kUtf8Texts, "\xe5\x8b\x87\xe8\x80\x85"},
                          {1, 932, "\xe3\x81\x82\\\xef\xbd\x9e"},
                          {5, 1252, "caf\xc3\xa9 \xe2\x82\xac"}};
    const int saved_index = CodePageIndex();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code_page);
        SetCodePageIndex(c.code_page_index);
        gamebuild::DataWriter out(c.code_page);
        out.Int32(-7);
        out.Text32(c.utf8);
        out.Text32("");
        out.Text32(c.utf8 + "2");
        SaveStream stream;
        stream.BeginRead(out.ToVector(), 140, c.code_page == gamebuild::kUtf8Texts);
        DbRow row{{1, 2, 3}, TextList{"old", "texts", "of", "more"}};
        ASSERT_TRUE(ReadDbRow(stream, row, 1, 3));
        EXPECT_EQ(row.Ints, std::vector<int32_t>{-7});
        EXPECT_EQ(row.Strings, (std::vector<std::string>{c.utf8, "", c.utf8 + "2"}));
        EXPECT_EQ(stream.position, stream.end);
    }
    SetCodePageIndex(saved_index);
}

// The rows of a type read from a save body, every cell different from row to row.
struct SavedRows {
    std::vector<uint8_t> body;
    size_t row_bytes = 0;
};
SavedRows SaveRows(int32_t rows, int32_t base) {
    DbTypeData saved;
    saved.ItemCodes = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 2000, 2001};
    saved.Rows.clear();
    for (int32_t r = 0; r < rows; ++r) {
        std::vector<int32_t> ints(9);
        for (int32_t i = 0; i < 9; ++i) ints[size_t(i)] = base + r * 10 + i;
        saved.Rows.push_back(DbRow{ints, {"row " + std::to_string(base + r), "text"}});
    }
    SaveStream stream;
    stream.BeginGrowingStore();
    WriteDbTypeData(stream, saved);
    const size_t all = stream.position;
    SavedRows out;
    out.body.assign(stream.buffer.begin(), stream.buffer.begin() + all);
    DbTypeData one_row = saved;
    one_row.Rows.resize(1);
    stream.BeginGrowingStore();
    WriteDbTypeData(stream, one_row);
    out.row_bytes = (all - stream.position) / size_t(rows - 1);
    return out;
}

bool ReadRows(DbTypeData& type, const std::vector<uint8_t>& body) {
    SaveStream stream;
    stream.BeginRead(body, 142, true);
    DbRowBudget row_budget = RowBudgetForFile(stream.end);
    return ReadDbTypeData(stream, type, row_budget);
}

// Rows read share a few large blocks of their type instead of a block or two each, and a cell
// stays where it is while rows are added (the common-event precompiler keeps pointers to cells
// of the user and system databases).
TEST(VariableDbRows, ReadRowsShareTheirTypesBlocksAndCellsStayPut) {
    constexpr int32_t kRows = 5000;
    const SavedRows saved = SaveRows(kRows, 0);
    Database db(kUserDb);
    db.TypeData.resize(1);
    ASSERT_TRUE(ReadRows(db.TypeData[0], saved.body));
    ASSERT_EQ(DbDataCount(db, 0), kRows);
    EXPECT_GT(db.TypeData[0].Cells.ChunkBytes(), 0u);
    EXPECT_LE(db.TypeData[0].Cells.ChunkBytes(), 2 * saved.body.size() + 4096);

    int32_t* cell = DbGetIntPointer(db, 0, 4321, 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(*cell, 43213);
    SetDbDataCount(db, 0, 4 * kRows);
    EXPECT_EQ(DbGetIntPointer(db, 0, 4321, 3), cell);
    EXPECT_EQ(*cell, 43213);
    EXPECT_EQ(DbGetString(db, 0, 4321, 9), "row 4321");
    EXPECT_EQ(DbGetInt(db, 0, 4 * kRows - 1, 8), 0);

    // A copy of the type keeps its cells apart from the original's.
    const DbTypeData copy = db.TypeData[0];
    db.TypeData[0] = DbTypeData();
    EXPECT_EQ(copy.Rows[4321].Ints[3], 43213);
    EXPECT_EQ(copy.Rows[4321].Strings[0], "row 4321");
}

// Rows read again over rows of the same shape are written where they are: a load of a save over
// the rows of the last one takes no new memory. A row whose texts take another size moves to a
// new piece of the type's chunks; once most of the chunks hold no row, a read packs the rows into
// new chunks again, so that repeated loads keep at most about twice what their rows take.
TEST(VariableDbRows, RowsReadAgainOfTheSameShapeStayWhereTheyAre) {
    constexpr int32_t kRows = 5000;
    // Bases of as many digits give texts of the same size; 100000 gives longer ones.
    const SavedRows first = SaveRows(kRows, 10000);
    const SavedRows same_shape = SaveRows(kRows, 20000);
    const SavedRows longer = SaveRows(kRows, 100000);
    DbTypeData type;
    ASSERT_TRUE(ReadRows(type, first.body));
    const size_t chunk_bytes = type.Cells.ChunkBytes();
    const int32_t* ints = type.Rows[1234].Ints.data();
    const char* texts = type.Rows[1234].Strings[0].data();

    ASSERT_TRUE(ReadRows(type, same_shape.body));
    EXPECT_EQ(type.Cells.ChunkBytes(), chunk_bytes);
    EXPECT_EQ(type.Rows[1234].Ints.data(), ints);
    EXPECT_EQ(type.Rows[1234].Strings[0].data(), texts);
    EXPECT_EQ(type.Rows[1234].Ints[5], 20000 + 12345);
    EXPECT_EQ(type.Rows[1234].Strings[0], "row 21234");

    // Texts of another size: the integers stay, the texts move.
    ASSERT_TRUE(ReadRows(type, longer.body));
    EXPECT_EQ(type.Rows[1234].Ints.data(), ints);
    EXPECT_NE(type.Rows[1234].Strings[0].data(), texts);
    EXPECT_EQ(type.Rows[1234].Strings[0], "row 101234");
    // Back and forth between the two sizes: the chunks stay bounded.
    for (int round = 0; round < 6; ++round) {
        ASSERT_TRUE(ReadRows(type, (round % 2 == 0 ? first : longer).body));
        EXPECT_LE(type.Cells.ChunkBytes(), 3 * chunk_bytes) << round;
    }
    EXPECT_EQ(type.Rows[kRows - 1].Strings[0], "row " + std::to_string(100000 + kRows - 1));
    EXPECT_EQ(type.Rows[kRows - 1].Ints[8], 100000 + (kRows - 1) * 10 + 8);
}

// A copy of a type packs its rows' cells into a few blocks of its own instead of one or two per
// row, and a copy over rows of the same shape (a save copies the game's rows over those it copied
// for the last save) writes them where they are; rows that changed shape take new pieces, and
// the blocks stay bounded as they do for reads.
TEST(VariableDbRows, CopiesPackTheirRowsAndACopyOverTheSameShapeStaysPut) {
    constexpr int32_t kRows = 5000;
    const SavedRows first = SaveRows(kRows, 10000);
    const SavedRows same_shape = SaveRows(kRows, 20000);
    const SavedRows longer = SaveRows(kRows, 100000);
    DbTypeData game;
    ASSERT_TRUE(ReadRows(game, first.body));

    DbTypeData copy = game;
    ASSERT_EQ(copy.Rows.size(), size_t(kRows));
    EXPECT_GT(copy.Cells.ChunkBytes(), 0u);
    EXPECT_LE(copy.Cells.ChunkBytes(), 2 * first.body.size() + 4096);
    EXPECT_TRUE(copy.Rows[1234].Ints.ViewsBlock());
    EXPECT_TRUE(copy.Rows[1234].Strings.ViewsBlock());
    EXPECT_NE(copy.Rows[1234].Ints.data(), game.Rows[1234].Ints.data());
    EXPECT_EQ(copy.Rows[1234].Ints[5], 10000 + 12345);
    EXPECT_EQ(copy.Rows[1234].Strings[0], "row 11234");
    EXPECT_EQ(copy.ItemCodes, game.ItemCodes);
    const size_t chunk_bytes = copy.Cells.ChunkBytes();
    const int32_t* ints = copy.Rows[1234].Ints.data();
    const char* texts = copy.Rows[1234].Strings[0].data();

    ASSERT_TRUE(ReadRows(game, same_shape.body));
    copy = game;
    EXPECT_EQ(copy.Cells.ChunkBytes(), chunk_bytes);
    EXPECT_EQ(copy.Rows[1234].Ints.data(), ints);
    EXPECT_EQ(copy.Rows[1234].Strings[0].data(), texts);
    EXPECT_EQ(copy.Rows[1234].Ints[5], 20000 + 12345);
    EXPECT_EQ(copy.Rows[1234].Strings[0], "row 21234");

    // Back and forth between two sizes of texts, with a row the game changed (it owns its cells
    // then): the copy takes every row into its blocks, and they stay bounded.
    for (int round = 0; round < 6; ++round) {
        ASSERT_TRUE(ReadRows(game, (round % 2 == 0 ? longer : first).body));
        game.Rows[77].Strings.Set(1, "a much longer text than the row had");
        game.Rows[77].Ints.push_back(round);
        copy = game;
        EXPECT_LE(copy.Cells.ChunkBytes(), 3 * chunk_bytes) << round;
        EXPECT_TRUE(copy.Rows[77].Ints.ViewsBlock()) << round;
        EXPECT_TRUE(copy.Rows[kRows - 1].Strings.ViewsBlock()) << round;
        ASSERT_EQ(copy.Rows[77].Ints.size(), 10u);
        EXPECT_EQ(copy.Rows[77].Ints[9], round);
        EXPECT_EQ(copy.Rows[77].Strings[1], "a much longer text than the row had");
    }
    EXPECT_EQ(copy.Rows[kRows - 1].Strings[0], "row " + std::to_string(10000 + kRows - 1));
    EXPECT_EQ(copy.Rows[kRows - 1].Ints[8], 10000 + (kRows - 1) * 10 + 8);

    // Fewer rows, and a copy of a copy; the copies outlive the rows they were made from.
    game.Rows.resize(10);
    copy = game;
    DbTypeData& same = copy;
    copy = same;
    const DbTypeData second = copy;
    game = DbTypeData();
    copy = DbTypeData();
    ASSERT_EQ(second.Rows.size(), 10u);
    EXPECT_EQ(second.Rows[9].Ints[8], 10000 + 98);
    EXPECT_EQ(second.Rows[9].Strings[0], "row 10009");
    EXPECT_EQ(second.Rows[9].Strings[1], "text");
}

// A read over rows read before that stops part way (a save cut short) leaves the rows after the
// stop as they were, still readable; a read to the end replaces them all.
TEST(VariableDbRows, ARowReadThatStopsKeepsTheRowsAfterTheStop) {
    constexpr int32_t kRows = 5000;
    DbTypeData type;
    ASSERT_TRUE(ReadRows(type, SaveRows(kRows, 0).body));
    const SavedRows next = SaveRows(kRows, 100000);
    // Past the part of the body that the count of rows asks for (four bytes a cell), so that the
    // read starts and stops in the rows.
    const size_t stop_row = 4000;
    const size_t header_bytes = next.body.size() - size_t(kRows) * next.row_bytes;
    const std::vector<uint8_t> cut(
        next.body.begin(), next.body.begin() + header_bytes + stop_row * next.row_bytes + 6);
    EXPECT_FALSE(ReadRows(type, cut));
    // Memory given back to the heap is likely handed out again here and written over.
    std::vector<std::vector<unsigned char>> churn;
    for (size_t bytes = 16; bytes <= (size_t{1} << 21); bytes *= 2) {
        for (int i = 0; i < 8; ++i) churn.emplace_back(bytes, 0xFF);
    }
    ASSERT_EQ(type.Rows.size(), size_t(kRows));
    EXPECT_EQ(type.Rows[stop_row - 1].Ints[0], 100000 + int32_t(stop_row - 1) * 10);
    EXPECT_EQ(type.Rows[stop_row - 1].Strings[0], "row " + std::to_string(100000 + stop_row - 1));
    for (size_t r = stop_row + 1; r < size_t(kRows); r += 97) {
        EXPECT_EQ(type.Rows[r].Ints[8], int32_t(r) * 10 + 8) << r;
        EXPECT_EQ(type.Rows[r].Strings[0], "row " + std::to_string(r)) << r;
    }
    ASSERT_TRUE(ReadRows(type, next.body));
    EXPECT_EQ(type.Rows[kRows - 1].Strings[0], "row " + std::to_string(100000 + kRows - 1));
    EXPECT_LE(type.Cells.ChunkBytes(), 2 * next.body.size() + 4096);
}

}  // namespace
