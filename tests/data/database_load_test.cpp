#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/stream/data_stream.h"
#include "data/database/database_file.h"
#include "data_writer.h"
#include "database_test_helpers.h"

namespace {

using data_test::DataFileTest;
using data_test::MakeType;
using gamebuild::DatabaseFileSpec;
using gamebuild::FileForm;

DatabaseFileSpec SmallDatabase() {
    DatabaseFileSpec spec;
    spec.types.push_back(MakeType("Monsters", {"int", "text", "int"},
                                  {{"5", "スライム", "-7"}, {"12", "Bat, \"big\"", "0"}}));
    spec.types.push_back(MakeType("Empty", {}, {}));
    spec.types.push_back(MakeType("Words", {"text"}, {{""}, {"a\r\nb"}, {"x"}}));
    return spec;
}

class DatabaseLoadTest : public DataFileTest {
  protected:
    void WriteDb(const DatabaseFileSpec& spec, const std::string& base = "BasicData/DataBase") {
        gamebuild::WriteDatabaseFiles(spec, dir_.path(), base);
    }
    DataLoadStatus Load(Database& db, const std::string& base = "BasicData/DataBase") {
        return LoadDatabase(db, DataFolder(), base);
    }
    void ExpectSmallDatabase(Database& db) {
        ASSERT_EQ(DbTypeCount(db), 3);
        EXPECT_EQ(DbDataCount(db, 0), 2);
        EXPECT_EQ(DbGetInt(db, 0, 0, 0), 5);
        EXPECT_EQ(DbGetString(db, 0, 0, 1), "スライム");
        EXPECT_EQ(DbGetInt(db, 0, 0, 2), -7);
        EXPECT_EQ(DbGetString(db, 0, 1, 1), "Bat, \"big\"");
        EXPECT_EQ(DbDataCount(db, 1), 0);
        EXPECT_EQ(DbGetString(db, 2, 1, 0), "a\r\nb");
        EXPECT_EQ(DbTypeName(db, 0), "Monsters");
        EXPECT_EQ(DbItemName(db, 0, 1), "Monsters-item1");
        EXPECT_EQ(DbDataName(db, 0, 1), "Monsters-row1");
        ASSERT_EQ(db.Types[0].ItemDefaults.size(), 3u);
        EXPECT_EQ(db.Types[0].ItemDefaults[2], 102);
        EXPECT_EQ(db.Types[0].ItemSettingTextLists[1], (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(db.Types[0].ItemSettingBytes.size(), 100u);
        EXPECT_EQ(db.Types[0].ItemSettingBytes[2], 3);
        EXPECT_TRUE(errors_.reports.empty());
        EXPECT_TRUE(Boxes().empty());
    }
};

// Every form and encoding: plain, keyed, scrambled, with zero and non-zero seeds, UTF-8 and
// code page 932.
TEST_F(DatabaseLoadTest, EveryFormAndEncodingRoundTrips) {
    struct Case {
        FileForm form;
        std::array<uint8_t, 3> seeds;
        bool utf8;
        std::vector<uint8_t> key;
        int8_t expected_seed;
    } cases[] = {
        {FileForm::Plain, {0, 0, 0}, true, {}, 0},
        {FileForm::Plain, {3, 0, 0}, false, {}, 0},
        {FileForm::Keyed, {11, 22, 33}, true, {0x85, 1, 2}, -123},
        {FileForm::Keyed, {0, 0, 0}, false, {7}, 7},
        {FileForm::Keyed, {1, 2, 3}, true, {}, 0},
        {FileForm::Scrambled, {200, 100, 50}, false, {}, 0},
        {FileForm::Scrambled, {0, 0, 0}, true, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.form) * 10 + c.utf8);
        DatabaseFileSpec spec = SmallDatabase();
        spec.container.form = c.form;
        spec.container.seeds = c.seeds;
        spec.container.utf8 = c.utf8;
        spec.container.key = c.key;
        WriteDb(spec);
        Database db(kUserDb);
        ASSERT_EQ(Load(db), DataLoadStatus::Ok);
        ExpectSmallDatabase(db);
        EXPECT_EQ(db.ProjectSeed, c.expected_seed);
        EXPECT_EQ(Databases().DbFileVersion, 0xC1);
    }
}

// A type's data names read from a file are shared with their copies (the type's name map takes
// one), whatever the texts' encoding.
TEST_F(DatabaseLoadTest, DataNamesReadAreSharedWithTheirCopies) {
    for (const bool utf8 : {true, false}) {
        DatabaseFileSpec spec = SmallDatabase();
        spec.container.utf8 = utf8;
        WriteDb(spec);
        Database db(kUserDb);
        ASSERT_EQ(Load(db), DataLoadStatus::Ok);
        const TextList& names = db.Types[0].DataNames;
        const TextList copy = names;
        EXPECT_EQ(copy[1].data(), names[1].data()) << utf8;
        EXPECT_EQ(copy[1], "Monsters-row1") << utf8;
    }
}

TEST_F(DatabaseLoadTest, RecordLayoutsOfEveryVersion) {
    DatabaseFileSpec spec = SmallDatabase();
    spec.types[0].layout = gamebuild::DbRecordLayout::Oldest;
    spec.types[2].layout = gamebuild::DbRecordLayout::Marked;
    spec.types[2].naming_mode = 1;  // not written in the marked layout
    spec.types[1].naming_mode = 7;
    WriteDb(spec);
    Database db(kUserDb);
    ASSERT_EQ(Load(db), DataLoadStatus::Ok);
    ExpectSmallDatabase(db);
    EXPECT_EQ(db.TypeData[0].Marker, -2);
    EXPECT_EQ(db.TypeData[0].NamingMode, 0);
    EXPECT_EQ(db.TypeData[2].Marker, -1);
    EXPECT_EQ(db.TypeData[2].NamingMode, 0);
    EXPECT_EQ(db.TypeData[1].NamingMode, 7);

    // Version 0xC0: ".project" records end after the description.
    for (uint8_t version : {uint8_t{0xC0}, uint8_t{0xC2}}) {
        DatabaseFileSpec old = SmallDatabase();
        old.version = old.trailer = version;
        WriteDb(old);
        Database loaded(kUserDb);
        ASSERT_EQ(Load(loaded), DataLoadStatus::Ok);
        EXPECT_EQ(Databases().DbFileVersion, version);
        EXPECT_EQ(DbGetString(loaded, 0, 0, 1), "スライム");
        const bool short_records = version == 0xC0;
        EXPECT_EQ(loaded.Types[0].ItemDefaults, short_records
                                                    ? std::vector<int32_t>({0, 0, 0})
                                                    : std::vector<int32_t>({100, 0, 102}));
        EXPECT_EQ(loaded.Types[0].ItemSettingBytes[0], short_records ? 0 : 3);
    }
}

TEST_F(DatabaseLoadTest, BadVersionAndTrailerBytes) {
    struct Case {
        uint8_t version, trailer;
        DataLoadStatus expected;
        bool box;
    } cases[] = {
        {0xBF, 0xC1, DataLoadStatus::Failed, false}, {0xC3, 0xC1, DataLoadStatus::Failed, false},
        {0xC1, 0xC3, DataLoadStatus::Failed, true},  {0xC1, 0x00, DataLoadStatus::Failed, true},
        {0xC2, 0xC0, DataLoadStatus::Ok, false},
    };
    for (const auto& c : cases) {
        backend_ = &kit::UseHeadlessBackend();
        DatabaseFileSpec spec = SmallDatabase();
        spec.version = c.version;
        spec.trailer = c.trailer;
        WriteDb(spec);
        Database db(kUserDb);
        EXPECT_EQ(Load(db), c.expected) << int(c.version) << " " << int(c.trailer);
        ASSERT_EQ(Boxes().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(Boxes()[0].caption, "MsgBox");
            EXPECT_NE(Boxes()[0].text.find("BasicData/DataBase"), std::string::npos);
            EXPECT_EQ(DbTypeCount(db), 3);  // what was read stays
        }
        if (c.version == 0xBF || c.version == 0xC3) {
            EXPECT_EQ(Databases().DbFileVersion, 0xC0);
        }
    }
}

TEST_F(DatabaseLoadTest, MissingFilesAreFatalWithTheirPath) {
    DatabaseFileSpec spec = SmallDatabase();
    for (const char* missing : {".dat", ".project"}) {
        backend_ = &kit::UseHeadlessBackend();
        WriteDb(spec);
        std::filesystem::remove(dir_.path() / (std::string("BasicData/DataBase") + missing));
        Database db(kUserDb);
        EXPECT_EQ(Load(db), DataLoadStatus::Fatal);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].caption, LookupMessageText("読み込みエラー"));
        EXPECT_NE(Boxes()[0].text.find(DataFolder() + "BasicData/DataBase" + missing),
                  std::string::npos);
    }
}

// A ".dat" file cut at every record boundary (and inside the header and key block) is a
// damaged file: a message box, not a crash.
TEST_F(DatabaseLoadTest, TruncationAtEveryRecordBoundaryIsDamage) {
    for (FileForm form : {FileForm::Plain, FileForm::Keyed}) {
        DatabaseFileSpec spec = SmallDatabase();
        spec.container.form = form;
        spec.container.key = {9, 9};
        const std::vector<uint8_t> whole = gamebuild::WriteDatabaseDat(spec);
        std::vector<size_t> cuts = gamebuild::DatabaseDatRecordOffsets(spec);
        cuts.insert(cuts.end(), {size_t{0}, size_t{5}, size_t{10}, size_t{11}, size_t{15}});
        for (size_t cut : cuts) {
            backend_ = &kit::UseHeadlessBackend();
            WriteDb(spec);
            dir_.Write("BasicData/DataBase.dat", std::string(whole.begin(), whole.begin() + cut));
            Database db(kUserDb);
            EXPECT_EQ(Load(db), DataLoadStatus::Failed) << cut;
            EXPECT_LE(Boxes().size(), 1u);
        }
    }
}

TEST_F(DatabaseLoadTest, WrongCheckValueRenamesAndIsFatal) {
    DatabaseFileSpec spec = SmallDatabase();
    spec.container.form = FileForm::Scrambled;
    spec.container.seeds = {1, 2, 3};
    spec.container.wrong_check = true;
    WriteDb(spec);
    Database db(kUserDb);
    EXPECT_EQ(Load(db), DataLoadStatus::Fatal);
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "BasicData/DataBase.dat.broken"));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "BasicData/DataBase.dat"));
    ASSERT_EQ(errors_.reports.size(), 1u);
    EXPECT_NE(errors_.reports[0].line1.find("DataBase.dat"), std::string::npos);
}

TEST_F(DatabaseLoadTest, OversizedCountsAreRefused) {
    // Type count, item count and row count far beyond the file.
    const std::vector<std::vector<uint8_t>> bodies = {
        {0xC1, 0xFF, 0xFF, 0xFF, 0x7F, 0xC1},
        {0xC1, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0xC1},
        {0xC1, 1, 0, 0, 0, 1, 0, 0, 0, 0xE8, 3, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0xC1},
        {0xC1, 1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0xC1},     // rows without cells
        {0xC1, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0xC1},  // negative count
    };
    for (const auto& body : bodies) {
        backend_ = &kit::UseHeadlessBackend();
        WriteDb(SmallDatabase());
        gamebuild::ContainerOptions plain;
        const auto file = gamebuild::BuildDataFile(gamebuild::DatabaseHeader(), body, plain);
        dir_.Write("BasicData/DataBase.dat", std::string(file.begin(), file.end()));
        Database db(kUserDb);
        EXPECT_EQ(Load(db), DataLoadStatus::Failed);
        EXPECT_EQ(Boxes().size(), 1u);
    }
    // A ".project" whose type count cannot fit.
    backend_ = &kit::UseHeadlessBackend();
    WriteDb(SmallDatabase());
    dir_.Write("BasicData/DataBase.project", std::string("\xFF\xFF\xFF\x7F", 4));
    Database db(kUserDb);
    EXPECT_EQ(Load(db), DataLoadStatus::Failed);
    EXPECT_EQ(Boxes().size(), 1u);
}

// Rows of types without items take no bytes: all types of one file together may have 1,000,000
// rows plus one per 16 bytes of the file, so that a small file cannot hold the process at
// hundreds of megabytes; one type past 100,000 still needs as many bytes left.
TEST_F(DatabaseLoadTest, RowsWithoutCellsAreBoundedOverTheWholeFile) {
    std::vector<int32_t> ten_full(10, 100000);
    ten_full.push_back(0);
    struct Case {
        const char* what;
        std::vector<int32_t> counts;
        // When set, the last type gets a row more per 16 bytes of the file, and this.
        bool last_by_file_size;
        int32_t beyond_file_size;
        bool accepted;
    } cases[] = {
        {"100 types of 100,000 rows in 816 bytes", std::vector<int32_t>(100, 100000), false, 0,
         false},
        {"11 types of 100,000 rows", std::vector<int32_t>(11, 100000), false, 0, false},
        {"1,000,000 rows and one per 16 bytes of the file", ten_full, true, 0, true},
        {"one row more", ten_full, true, 1, false},
        {"one type past 100,000 without the bytes", {100001}, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backend_ = &kit::UseHeadlessBackend();
        WriteDb(SmallDatabase());
        // The file's size does not depend on the counts, so it is known before they are.
        auto build = [](const std::vector<int32_t>& counts) {
            std::vector<uint8_t> body = {0xC1};
            auto put = [&](int32_t value) {
                for (int i = 0; i < 4; ++i) body.push_back(uint8_t(uint32_t(value) >> (8 * i)));
            };
            put(int32_t(counts.size()));
            for (int32_t count : counts) {
                put(0);  // no items
                put(count);
            }
            body.push_back(0xC1);
            return gamebuild::BuildDataFile(gamebuild::DatabaseHeader(), body,
                                            gamebuild::ContainerOptions{});
        };
        std::vector<int32_t> counts = c.counts;
        if (c.last_by_file_size)
            counts.back() += int32_t(build(counts).size() / 16) + c.beyond_file_size;
        const auto file = build(counts);
        if (counts.size() == 100) {
            EXPECT_EQ(file.size(), 816u);
        }
        dir_.Write("BasicData/DataBase.dat", std::string(file.begin(), file.end()));
        Database db(kUserDb);
        const DataLoadStatus status = Load(db);
        if (c.accepted) {
            EXPECT_EQ(status, DataLoadStatus::Ok);
            EXPECT_EQ(DbDataCount(db, int32_t(counts.size()) - 1), counts.back());
            EXPECT_TRUE(Boxes().empty());
        } else {
            EXPECT_EQ(status, DataLoadStatus::Failed);
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0].caption, "MsgBox");
            EXPECT_NE(Boxes()[0].text.find("BasicData/DataBase"), std::string::npos);
        }
    }
}

TEST_F(DatabaseLoadTest, LoadAllDatabasesAddsSoundRowsAndRecordsTheVariableLists) {
    DatabaseFileSpec system;
    for (int t = 0; t < 4; ++t) {
        system.types.push_back(MakeType("S" + std::to_string(t), {"text", "int"}, {{"a", "1"}}));
    }
    DatabaseFileSpec user = SmallDatabase();
    user.container.form = FileForm::Keyed;
    user.container.key = {42};
    DatabaseFileSpec variable = SmallDatabase();
    variable.container.form = FileForm::Keyed;
    variable.container.key = {42};
    WriteDb(system, "BasicData/SysDataBase");
    WriteDb(user, "BasicData/DataBase");
    WriteDb(variable, "BasicData/CDataBase");
    ASSERT_EQ(LoadAllDatabases(DataFolder(), false), DataLoadStatus::Ok);
    DatabaseState& state = Databases();
    EXPECT_EQ(DbDataCount(SystemDB(), 0), 1);
    for (int t = 1; t <= 3; ++t) {
        ASSERT_EQ(DbDataCount(SystemDB(), t), 11);
        EXPECT_EQ(DbGetInt(SystemDB(), t, 10, 1), 101);  // the item's initial value
        EXPECT_EQ(DbGetString(SystemDB(), t, 10, 0), "");
    }
    EXPECT_EQ(state.VariableDbProjectSeed, 42);
    ASSERT_EQ(state.VariableDbItemKinds.size(), 3u);
    EXPECT_EQ(state.VariableDbItemKinds[0], (std::vector<int32_t>{1, 2, 1}));
    EXPECT_EQ(state.VariableDbItemDefaults[0], (std::vector<int32_t>{100, 0, 102}));
    EXPECT_EQ(state.VariableDbDataCounts, (std::vector<int32_t>{2, 0, 3}));
    ExpectSmallDatabase(VariableDB());

    // Skipping the variable database keeps it and its lists, but refreshes the seed.
    DbSetInt(VariableDB(), 0, 0, 0, 999);
    user.container.key = {43};
    WriteDb(user, "BasicData/DataBase");
    ASSERT_EQ(LoadAllDatabases(DataFolder(), true), DataLoadStatus::Ok);
    EXPECT_EQ(DbGetInt(VariableDB(), 0, 0, 0), 999);
    EXPECT_EQ(state.VariableDbProjectSeed, 43);
    EXPECT_EQ(state.VariableDbDataCounts, (std::vector<int32_t>{2, 0, 3}));
    ResetDatabaseState();
}

TEST_F(DatabaseLoadTest, KeyedFileWithEmptyKeyXorsTheProjectWithSeedZero) {
    DatabaseFileSpec spec = SmallDatabase();
    spec.container.form = FileForm::Keyed;
    spec.container.key = {};
    WriteDb(spec);
    // The writer XORed the ".project" with the sequence of seed 0: reading gives it back.
    Database db(kUserDb);
    ASSERT_EQ(Load(db), DataLoadStatus::Ok);
    EXPECT_EQ(db.ProjectSeed, 0);
    EXPECT_EQ(DbTypeName(db, 0), "Monsters");
}

// A row of a type record: its integers, then its texts as the file stores them (a length that
// counts the closing NUL, the bytes, the NUL); a text given as nullopt is stored with length 0.
struct RawRow {
    std::vector<int32_t> ints;
    std::vector<std::optional<std::string>> texts;
};

std::vector<uint8_t> TypeDataBytes(const std::vector<int32_t>& codes,
                                   const std::vector<RawRow>& rows) {
    gamebuild::DataWriter out;
    out.Ints(codes);
    out.Int32(static_cast<int32_t>(rows.size()));
    for (const RawRow& row : rows) {
        for (int32_t value : row.ints) out.Int32(value);
        for (const auto& text : row.texts) {
            if (text) {
                out.Text32(*text);
            } else {
                out.Int32(0);
            }
        }
    }
    return out.ToVector();
}

struct TypeRead {
    DbTypeData type;
    bool threw = false;
    size_t position = 0;
};

TypeRead ReadTypeData(const std::vector<uint8_t>& bytes, bool utf8) {
    TypeRead read;
    DataStream stream(bytes);
    stream.text_is_utf8 = utf8;
    DbRowBudget row_budget = RowBudgetForFile(bytes.size());
    try {
        ReadDbTypeData(stream, read.type, row_budget);
    } catch (const DataStreamError&) {
        read.threw = true;
    }
    read.position = stream.position;
    return read;
}

// UTF-8 rows of a file are read straight into their type's blocks, and rows of a code page text
// by text; both give the same rows, and a record cut anywhere fails at the same row and leaves the
// same rows behind: those before the cut read, the row cut with its integers when they fit, the
// rest empty.
TEST_F(DatabaseLoadTest, RowsReadTheSameWhateverTheTextsAndWhereverTheRecordEnds) {
    using namespace std::string_literals;
    const std::vector<uint8_t> whole =
        TypeDataBytes({1000, 2000, 1001, 3000, 2001, 2002},
                      {
                          {{1, -2}, {"alpha", "", "b"}},
                          {{3, 4}, {"", "", ""}},
                          // A text ends at the first NUL inside it.
                          {{5, 6}, {"ab\0cd"s, "a longer text", ""}},
                          {{7, 8}, {std::nullopt, std::nullopt, std::nullopt}},
                          {{9, 2147483647}, {"x", "yy", "zzz"}},
                      });
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + cut);
        const TypeRead utf8 = ReadTypeData(bytes, true);
        const TypeRead code_page = ReadTypeData(bytes, false);
        EXPECT_EQ(utf8.threw, cut < whole.size()) << cut;
        EXPECT_EQ(utf8.threw, code_page.threw) << cut;
        EXPECT_EQ(utf8.position, code_page.position) << cut;
        ASSERT_EQ(utf8.type.Rows.size(), code_page.type.Rows.size()) << cut;
        for (size_t r = 0; r < utf8.type.Rows.size(); ++r) {
            EXPECT_EQ(utf8.type.Rows[r].Ints, code_page.type.Rows[r].Ints) << cut << " row " << r;
            EXPECT_EQ(utf8.type.Rows[r].Strings.ToVector(),
                      code_page.type.Rows[r].Strings.ToVector())
                << cut << " row " << r;
        }
    }
    const TypeRead read = ReadTypeData(whole, true);
    ASSERT_EQ(read.type.Rows.size(), 5u);
    EXPECT_EQ(read.type.Rows[2].Strings.ToVector(),
              (std::vector<std::string>{"ab", "a longer text", ""}));
    EXPECT_EQ(read.type.Rows[4].Ints, (std::vector<int32_t>{9, 2147483647}));
}

// Rows read from a file lie back to back: the integers of all rows in one piece, each row's texts
// right after the last row's at the next even address, and the rows whose texts are all empty
// view one block. A read over them again writes them where they are, and a row that takes texts
// then leaves the others empty.
TEST_F(DatabaseLoadTest, RowsReadFromAFileLieBackToBack) {
    const std::vector<int32_t> codes = {1000, 1001, 2000, 2001, 2002};
    std::vector<RawRow> rows = {
        {{1, 2}, {"abc", "", ""}},  // a block of 13 bytes: 4 + 3 ends of 2 + 3 characters
        {{3, 4}, {"", "", ""}},     // 10 bytes, shared
        {{5, 6}, {"", std::nullopt, ""}},
        {{7, 8}, {"de", "f", ""}},
    };
    TypeRead read = ReadTypeData(TypeDataBytes(codes, rows), true);
    ASSERT_FALSE(read.threw);
    const std::vector<DbRow>& cells = read.type.Rows;
    ASSERT_EQ(cells.size(), 4u);
    for (size_t r = 1; r < cells.size(); ++r) {
        EXPECT_EQ(reinterpret_cast<const char*>(cells[r].Ints.data()) -
                      reinterpret_cast<const char*>(cells[r - 1].Ints.data()),
                  static_cast<std::ptrdiff_t>(ThinList<int32_t>::PlacedBytes(2)))
            << r;
    }
    EXPECT_EQ(cells[1].Strings[0].data(), cells[2].Strings[0].data());
    EXPECT_EQ(cells[1].Strings[0].data() - cells[0].Strings[0].data(), 14);
    EXPECT_EQ(cells[3].Strings[0].data() - cells[1].Strings[0].data(), 10);
    EXPECT_EQ(cells[3].Strings.ToVector(), (std::vector<std::string>{"de", "f", ""}));
    EXPECT_EQ(cells[3].Ints, (std::vector<int32_t>{7, 8}));

    const char* first_texts = cells[0].Strings[0].data();
    rows[1].texts = {"q", "", ""};
    rows[0].ints = {10, 20};
    DataStream again(TypeDataBytes(codes, rows));
    again.text_is_utf8 = true;
    DbRowBudget row_budget = RowBudgetForFile(again.Bytes().size());
    ASSERT_TRUE(ReadDbTypeData(again, read.type, row_budget));
    EXPECT_EQ(cells[0].Strings[0].data(), first_texts);
    EXPECT_EQ(cells[0].Ints, (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(cells[1].Strings.ToVector(), (std::vector<std::string>{"q", "", ""}));
    EXPECT_EQ(cells[2].Strings.ToVector(), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(cells[3].Strings.ToVector(), (std::vector<std::string>{"de", "f", ""}));
}

}  // namespace
