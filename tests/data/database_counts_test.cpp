// Counts a database file sets: an empty type is 8 bytes of a ".dat" file and a row without cells
// none, yet each costs memory of its own, so counts of them past what any game reaches are refused
// with the damaged-database message. Rows with cells are bounded by their bytes alone. What is
// accepted costs a few times the file's bytes.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/stream/save_stream.h"
#include "data/database/database_file.h"
#include "data/database/database_save.h"
#include "database_test_helpers.h"
#include "heap_in_use.h"

namespace {

using data_test::DataFileTest;
using data_test::HeapBytesInUse;
using data_test::MakeType;
using gamebuild::DatabaseFileSpec;

namespace fs = std::filesystem;

struct Bytes {
    std::vector<uint8_t> bytes;
    void Int(int32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    }
    void EmptyText() { Int(0); }
};

// The body of a ".dat" file: `types` types of the oldest layout without items or rows.
std::vector<uint8_t> EmptyTypes(int32_t types) {
    Bytes body;
    body.bytes.push_back(0xC1);
    body.Int(types);
    for (int32_t t = 0; t < types; ++t) {
        body.Int(0);  // no items
        body.Int(0);  // no rows
    }
    body.bytes.push_back(0xC1);
    return body.bytes;
}

// The body of a ".dat" file of one type of one integer item and `rows` rows, each `value`.
std::vector<uint8_t> OneNumberRows(int32_t rows, int32_t value = 7) {
    Bytes body;
    body.bytes.push_back(0xC1);
    body.Int(1);
    body.Int(1);     // one item
    body.Int(1000);  // an integer
    body.Int(rows);
    body.bytes.reserve(body.bytes.size() + size_t(rows) * 4 + 1);
    for (int32_t r = 0; r < rows; ++r) body.Int(value);
    body.bytes.push_back(0xC1);
    return body.bytes;
}

std::vector<uint8_t> PlainDat(const std::vector<uint8_t>& body) {
    return gamebuild::BuildDataFile(gamebuild::DatabaseHeader(), body,
                                    gamebuild::ContainerOptions{});
}

class DatabaseCountsTest : public DataFileTest {
  protected:
    void SetUp() override {
        DataFileTest::SetUp();
        DatabaseFileSpec spec;
        spec.types.push_back(MakeType("Words", {"text"}, {{"x"}}));
        gamebuild::WriteDatabaseFiles(spec, dir_.path(), "BasicData/DataBase");
    }
    void WriteDat(const std::vector<uint8_t>& file) {
        dir_.Write("BasicData/DataBase.dat", std::string(file.begin(), file.end()));
    }
    void WriteProject(const std::vector<uint8_t>& file) {
        dir_.Write("BasicData/DataBase.project", std::string(file.begin(), file.end()));
    }
    DataLoadStatus Load(Database& db) {
        return LoadDatabase(db, DataFolder(), "BasicData/DataBase");
    }
    void ExpectDamaged(Database& db, const std::string& what) {
        backend_ = &kit::UseHeadlessBackend();
        EXPECT_EQ(Load(db), DataLoadStatus::Failed) << what;
        ASSERT_EQ(Boxes().size(), 1u) << what;
        EXPECT_EQ(Boxes()[0].caption, "MsgBox") << what;
        EXPECT_NE(Boxes()[0].text.find("BasicData/DataBase"), std::string::npos) << what;
    }
    // Loads, expecting the file accepted, and gives the heap the database holds afterwards.
    size_t LoadAccepted(Database& db, const std::string& what) {
        backend_ = &kit::UseHeadlessBackend();
        const size_t before = HeapBytesInUse();
        EXPECT_EQ(Load(db), DataLoadStatus::Ok) << what;
        EXPECT_TRUE(Boxes().empty()) << what;
        const size_t after = HeapBytesInUse();
        return after > before ? after - before : 0;
    }
};

// A database has at most 10,000 types: a type costs a few hundred bytes however few it takes
// in the file (8), and the cell numbers of the event commands reach the first hundred. A million
// empty types, 8 MB, once held the process at 480 MB.
TEST_F(DatabaseCountsTest, TypesPastTenThousandAreADamagedFile) {
    for (const int32_t types : {1'000'000, 10'001}) {
        Database db(kUserDb);
        WriteDat(PlainDat(EmptyTypes(types)));
        ExpectDamaged(db, std::to_string(types));
    }
    const std::vector<uint8_t> file = PlainDat(EmptyTypes(10'000));
    WriteDat(file);
    Database db(kUserDb);
    const size_t held = LoadAccepted(db, "10,000 types");
    EXPECT_EQ(DbTypeCount(db), 10'000);
    EXPECT_LT(held, 8u << 20);
}

// Rows with cells are bounded by their bytes alone: a row of one number takes 4 bytes, and ten
// times the most such rows the bound of 1,000,000 rows and one per 16 bytes let through (13.3
// million, 53 MB) load, beside the ten types of 100,000 rows without cells that every file may
// have. A row costs some 30 bytes besides its cells. One row more than the bytes hold is damage.
TEST_F(DatabaseCountsTest, RowsWithCellsAreBoundedByTheirBytesAlone) {
    const int32_t rows = 13'333'300;
    std::vector<uint8_t> body = OneNumberRows(rows, 13);
    // Ten more types without items of 100,000 rows each, after the one of numbers.
    body.pop_back();
    for (int i = 0; i < 4; ++i) body[1 + size_t(i)] = uint8_t(uint32_t(11) >> (8 * i));
    for (int t = 0; t < 10; ++t) {
        for (const int32_t value : {0, 100'000})
            for (int i = 0; i < 4; ++i) body.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    }
    body.push_back(0xC1);
    const std::vector<uint8_t> file = PlainDat(body);
    {
        WriteDat(file);
        Database db(kUserDb);
        const size_t held = LoadAccepted(db, "13.3 million rows of one number");
        ASSERT_EQ(DbDataCount(db, 0), rows);
        EXPECT_EQ(DbGetInt(db, 0, rows - 1, 0), 13);
        EXPECT_EQ(DbDataCount(db, 10), 100'000);
        EXPECT_LT(held, 10 * file.size()) << rows << " rows";
    }
    // The row count lies after the trailer-less body's version byte, type count, marker, item
    // count and item code.
    std::vector<uint8_t> one_more = OneNumberRows(rows, 13);
    const int32_t stated = rows + 1;
    for (int i = 0; i < 4; ++i) one_more[13 + size_t(i)] = uint8_t(uint32_t(stated) >> (8 * i));
    WriteDat(PlainDat(one_more));
    Database db(kUserDb);
    ExpectDamaged(db, "one row more than the bytes hold");
}

// A file of 200 MB of holes whose rows are all 0 is a valid file of fifty million rows of one
// number; stating one row more than it holds, it is refused after the first piece of the file is
// read, before the file is read whole.
TEST_F(DatabaseCountsTest, RowsPastAFileOfHolesAreRefusedFromItsStart) {
    const int32_t rows = 50'000'000;
    std::vector<uint8_t> head = PlainDat(OneNumberRows(0));
    head.pop_back();  // the trailer
    for (int i = 0; i < 4; ++i)
        head[head.size() - 4 + size_t(i)] = uint8_t(uint32_t(rows + 1) >> (8 * i));
    const fs::path path = dir_.path() / "BasicData/DataBase.dat";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
        out.seekp(std::streamoff(head.size()) + std::streamoff(rows) * 4);
        out.put(char(0xC1));
    }
    ASSERT_EQ(fs::file_size(path), head.size() + size_t(rows) * 4 + 1);
    Database db(kUserDb);
    const size_t before = HeapBytesInUse();
    ExpectDamaged(db, "50,000,001 rows");
    EXPECT_LT(HeapBytesInUse(), before + (8u << 20));
}

// The body of a ".project" file: `types` type records of version 0xC1, each with `items` items
// (names empty) and nothing else.
std::vector<uint8_t> ProjectTypes(int32_t types, int32_t items) {
    Bytes file;
    file.Int(types);
    for (int32_t t = 0; t < types; ++t) {
        file.EmptyText();  // name
        file.Int(items);
        for (int32_t i = 0; i < items; ++i) file.EmptyText();
        file.Int(0);       // data names
        file.EmptyText();  // description
        for (int list = 0; list < 5; ++list) file.Int(0);
    }
    return file.bytes;
}

// A ".project" file is held to its bytes the same way: at most 10,000 types, and the entries of
// its lists (an item's name and the four settings each item has) 1,000,000 and one per 8 bytes
// of the file, an entry costing up to 32 bytes for the 4 it takes.
TEST_F(DatabaseCountsTest, ProjectCountsPastTheirBytesAreADamagedFile) {
    WriteDat(PlainDat(EmptyTypes(1)));
    struct Case {
        const char* what;
        int32_t types, items;
        bool accepted;
    } cases[] = {
        {"1,000,000 types", 1'000'000, 0, false},
        {"10,001 types", 10'001, 0, false},
        {"10,000 types", 10'000, 0, true},
        {"one type of 2,000,000 items", 1, 2'000'000, false},
        {"one type of 230,000 items", 1, 230'000, false},
        {"one type of 200,000 items", 1, 200'000, true},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = ProjectTypes(c.types, c.items);
        WriteProject(file);
        Database db(kUserDb);
        if (!c.accepted) {
            ExpectDamaged(db, c.what);
            continue;
        }
        const size_t held = LoadAccepted(db, c.what);
        EXPECT_EQ(db.Types.size(), size_t(c.types)) << c.what;
        EXPECT_LT(held, (32u << 20) + 4 * file.size()) << c.what;
    }
}

// One type without items whose list `kind` holds `entries` entries of 4 bytes each (empty texts,
// empty lists or numbers): setting texts (0), text lists (1), texts of one text list (2), number
// lists (3), initial values (4).
std::vector<uint8_t> ProjectOfOneLongList(int kind, int32_t entries) {
    Bytes file;
    file.Int(1);
    file.EmptyText();  // name
    file.Int(0);       // items
    file.Int(0);       // data names
    file.EmptyText();  // description
    file.Int(0);       // setting bytes
    const auto entries_of = [&](int32_t count) {
        file.Int(count);
        file.bytes.resize(file.bytes.size() + size_t(count) * 4, 0);
    };
    entries_of(kind == 0 ? entries : 0);  // setting texts
    if (kind == 2) {
        file.Int(1);  // one text list
        entries_of(entries);
    } else {
        entries_of(kind == 1 ? entries : 0);  // text lists, each empty
    }
    entries_of(kind == 3 ? entries : 0);  // number lists, each empty
    entries_of(kind == 4 ? entries : 0);  // initial values
    return file.bytes;
}

// Every list of a ".project" type record counts against the same entries: a list of empty texts
// or empty lists, 4 bytes an entry, may have about 2,000,000 entries in a file of them.
TEST_F(DatabaseCountsTest, EveryProjectListCountsItsEntries) {
    WriteDat(PlainDat(EmptyTypes(1)));
    const char* kinds[] = {"setting texts", "text lists", "texts of a text list", "number lists",
                           "initial values"};
    for (int kind = 0; kind < 5; ++kind) {
        for (const auto& [entries, accepted] :
             {std::pair{2'100'000, false}, std::pair{1'900'000, true}}) {
            const std::string what = std::string(kinds[kind]) + " " + std::to_string(entries);
            WriteProject(ProjectOfOneLongList(kind, entries));
            Database db(kUserDb);
            if (accepted) {
                LoadAccepted(db, what);
            } else {
                ExpectDamaged(db, what);
            }
        }
    }
}

// A save's section of the variable database: at most 10,000 types, and its rows with cells
// bounded by the save's bytes alone, as a file's are.
TEST_F(DatabaseCountsTest, SaveSectionsPastTheirBytesAreRefused) {
    DatabaseFileSpec spec;
    spec.types.push_back(MakeType("Numbers", {"int"}, {{"1"}}));
    gamebuild::WriteDatabaseFiles(spec, dir_.path(), "BasicData/CDataBase");
    // `rows` rows of one number in the first type, stated as `stated` rows.
    auto section = [](int32_t types, int32_t rows, int32_t stated) {
        Bytes bytes;
        bytes.bytes.push_back(111);
        bytes.Int(types);
        for (int32_t t = 0; t < types; ++t) {
            bytes.Int(-2);
            bytes.Int(0);
            bytes.Int(t == 0 ? 1 : 0);
            if (t == 0) bytes.Int(1000);
            bytes.Int(t == 0 ? stated : 0);
            for (int32_t r = 0; t == 0 && r < rows; ++r) bytes.Int(r);
        }
        return bytes.bytes;
    };
    struct Case {
        const char* what;
        int32_t types, rows, stated;
        bool accepted;
    } cases[] = {
        {"1,000,000 types", 1'000'000, 0, 0, false},
        {"10,001 types", 10'001, 0, 0, false},
        {"10,000 types", 10'000, 0, 0, true},
        {"4,000,000 rows of one number", 1, 4'000'000, 4'000'000, true},
        {"one row more than the bytes hold", 1, 4'000'000, 4'000'001, false},
    };
    for (const Case& c : cases) {
        Database loaded(kVariableDb);
        SaveStream stream;
        stream.BeginRead(section(c.types, c.rows, c.stated), 142, true);
        const DataLoadStatus status = LoadVariableDb(loaded, stream, DataFolder());
        EXPECT_EQ(status, c.accepted ? DataLoadStatus::Ok : DataLoadStatus::Failed) << c.what;
        EXPECT_EQ(stream.overrun, !c.accepted) << c.what;
    }
}

}  // namespace
