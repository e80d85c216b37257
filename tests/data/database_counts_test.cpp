// Counts a database file sets: an empty type is 8 bytes of a ".dat" file and a row without cells
// none, yet each costs memory of its own, so counts of them past what any game reaches are refused
// with the damaged-database message. Rows with cells are bounded by their bytes alone. What is
// accepted costs a few times the file's bytes.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "core/stream/data_stream.h"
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
    // The bytes copied at once: the tests' own code is not optimised, and a copy byte by byte of
    // files of tens of megabytes took most of their time.
    void WriteDat(const std::vector<uint8_t>& file) {
        dir_.Write("BasicData/DataBase.dat",
                   std::string(reinterpret_cast<const char*>(file.data()), file.size()));
    }
    void WriteProject(const std::vector<uint8_t>& file) {
        dir_.Write("BasicData/DataBase.project",
                   std::string(reinterpret_cast<const char*>(file.data()), file.size()));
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

// A type-data record takes 8 bytes at least (no items, no rows): the types of a ".dat" file are
// bounded by their bytes alone. Ten times the 10,000 empty types a bound of 10,000 let through
// load; one type more than the bytes hold is damage, refused before anything is made for it.
TEST_F(DatabaseCountsTest, TypesAreBoundedByTheirBytesAlone) {
    const int32_t types = 100'000;
    std::vector<uint8_t> body = EmptyTypes(types);
    {
        const std::vector<uint8_t> file = PlainDat(body);
        WriteDat(file);
        Database db(kUserDb);
        const size_t held = LoadAccepted(db, "100,000 types");
        EXPECT_EQ(DbTypeCount(db), types);
        EXPECT_EQ(DbDataCount(db, types - 1), 0);
        std::cout << "100,000 empty types: " << held << " bytes held for a file of " << file.size()
                  << "\n";
        // The record of a type: some 180 bytes whatever it holds, 22 times its 8.
        EXPECT_LT(held, 25 * file.size());
    }
    // The bytes after the count: the records and the trailer.
    const int32_t stated = int32_t((size_t(types) * 8 + 1) / 8 + 1);
    for (int i = 0; i < 4; ++i) body[1 + size_t(i)] = uint8_t(uint32_t(stated) >> (8 * i));
    WriteDat(PlainDat(body));
    Database db(kUserDb);
    const size_t before = HeapBytesInUse();
    ExpectDamaged(db, "one type more than the bytes hold");
    EXPECT_LT(HeapBytesInUse(), before + (1u << 20));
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

// The body of a ".project" file: `types` type records of `version`, each with `items` items
// (names empty) and nothing else.
std::vector<uint8_t> ProjectTypes(int32_t types, int32_t items, uint8_t version = 0xC1) {
    Bytes file;
    file.Int(types);
    file.bytes.reserve(4 + size_t(types) * (36 + size_t(items) * 4));
    for (int32_t t = 0; t < types; ++t) {
        file.EmptyText();  // name
        file.Int(items);
        file.bytes.resize(file.bytes.size() + size_t(items) * 4, 0);  // their names
        file.Int(0);                                                  // data names
        file.EmptyText();                                             // description
        if (version == 0xC0) continue;
        for (int list = 0; list < 5; ++list) file.Int(0);
    }
    return file.bytes;
}

// The records of a ".project" file are bounded by their bytes the same way: a type record takes
// 36 bytes at least (16 in a file of version 0xC0, whose records end after the description), and
// an entry of its lists 4 (an item's name, which makes four more entries, its settings, besides).
// Ten times the 10,000 types and the 200,000 items that a bound of 10,000 types and 1,000,000
// entries and one per 8 bytes let through load; one more than the bytes hold is damage.
TEST_F(DatabaseCountsTest, ProjectCountsAreBoundedByTheirBytesAlone) {
    struct Case {
        const char* what;
        int32_t types, items, stated_types;
        uint8_t version;
        bool accepted;
    } cases[] = {
        {"100,000 types", 100'000, 0, 100'000, 0xC1, true},
        {"one type more than the bytes hold", 100'000, 0, 100'001, 0xC1, false},
        {"100,000 types of 16 bytes", 100'000, 0, 100'000, 0xC0, true},
        {"one type of 16 bytes more than the bytes hold", 100'000, 0, 100'001, 0xC0, false},
        {"one type of 2,000,000 items", 1, 2'000'000, 1, 0xC1, true},
        {"one type of 2,000,000 items at 0xC0", 1, 2'000'000, 1, 0xC0, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> dat = EmptyTypes(1);
        dat.front() = dat.back() = c.version;
        WriteDat(PlainDat(dat));
        std::vector<uint8_t> file = ProjectTypes(c.types, c.items, c.version);
        for (int i = 0; i < 4; ++i) file[size_t(i)] = uint8_t(uint32_t(c.stated_types) >> (8 * i));
        WriteProject(file);
        Database db(kUserDb);
        if (!c.accepted) {
            const size_t before = HeapBytesInUse();
            ExpectDamaged(db, c.what);
            EXPECT_LT(HeapBytesInUse(), before + (1u << 20)) << c.what;
            continue;
        }
        const size_t held = LoadAccepted(db, c.what);
        ASSERT_EQ(db.Types.size(), size_t(c.types)) << c.what;
        EXPECT_EQ(db.Types.back().ItemNames.size(), size_t(c.items)) << c.what;
        std::cout << c.what << ": " << held << " bytes held for a file of " << file.size() << "\n";
        // An item costs some 116 bytes for its 4 (its name and four settings, each kept as a
        // list or a text of its own), 29 times; a type some 520 for its 36 (14 times) or 16 (33).
        EXPECT_LT(held, 36 * file.size()) << c.what;
    }
}

// One type without items whose list `kind` holds `entries` entries of 4 bytes each (empty texts,
// empty lists or numbers), its count stating `stated`: setting texts (0), text lists (1), texts of
// one text list (2), number lists (3), initial values (4).
std::vector<uint8_t> ProjectOfOneLongList(int kind, int32_t entries, int32_t stated) {
    Bytes file;
    file.bytes.reserve(64 + size_t(entries) * 4);
    file.Int(1);
    file.EmptyText();  // name
    file.Int(0);       // items
    file.Int(0);       // data names
    file.EmptyText();  // description
    file.Int(0);       // setting bytes
    const auto entries_of = [&](int32_t count) {
        file.Int(count == entries ? stated : count);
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

// The lists of tens of millions of entries, in a suite of their own: their loads take a minute on
// a busy machine, and run beside the other suites.
class DatabaseListCountsTest : public DatabaseCountsTest {};

// Every list of a ".project" type record is bounded by its bytes alone, 4 bytes an entry: ten
// times the 1,900,000 entries of a list of empty texts or empty lists that a bound of 1,000,000
// entries and one per 8 bytes let through load, and a count one more than the bytes after it hold
// is damage.
TEST_F(DatabaseListCountsTest, EveryProjectListIsBoundedByItsBytes) {
    WriteDat(PlainDat(EmptyTypes(1)));
    const char* kinds[] = {"setting texts", "text lists", "texts of a text list", "number lists",
                           "initial values"};
    const int32_t entries = 19'000'000;
    for (int kind = 0; kind < 5; ++kind) {
        // The lists after the one of the entries state their counts in 4 bytes each.
        const int32_t lists_after = kind == 0 ? 3 : kind == 4 ? 0 : kind == 3 ? 1 : 2;
        for (const auto& [stated, accepted] :
             {std::pair{entries, true}, std::pair{entries + lists_after + 1, false}}) {
            const std::string what = std::string(kinds[kind]) + " " + std::to_string(stated);
            WriteProject(ProjectOfOneLongList(kind, entries, stated));
            Database db(kUserDb);
            if (accepted) {
                LoadAccepted(db, what);
                ASSERT_EQ(db.Types.size(), 1u) << what;
                const DbType& type = db.Types[0];
                const size_t sizes[] = {type.ItemSettingTexts.size(),
                                        type.ItemSettingTextLists.size(),
                                        kind == 2 ? type.ItemSettingTextLists.at(0).size() : 0,
                                        type.ItemSettingIntLists.size(), type.ItemDefaults.size()};
                EXPECT_EQ(sizes[kind], size_t(entries)) << what;
            } else {
                ExpectDamaged(db, what);
            }
        }
    }
}

// The lists of a ".project" file take their entries' smallest bytes from the file's bytes
// together: a text list's texts cannot be stated past the bytes that the item names and the text
// lists around them leave, though the count alone fits the bytes after it. The same bytes
// stating the lists they hold are read.
TEST_F(DatabaseCountsTest, AProjectListInsideAListTakesWhatTheListsLeave) {
    // `items` items, then `lists` text lists, the first of `texts` empty texts, the others empty;
    // the text list count states `stated_lists`, the first list's `stated_texts`.
    const auto project = [](int32_t items, int32_t lists, int32_t texts, int32_t stated_lists,
                            int32_t stated_texts) {
        Bytes file;
        file.Int(1);
        file.EmptyText();  // name
        file.Int(items);
        file.bytes.resize(file.bytes.size() + size_t(items) * 4, 0);  // their names
        file.Int(0);                                                  // data names
        file.EmptyText();                                             // description
        file.Int(0);                                                  // setting bytes
        file.Int(0);                                                  // setting texts
        file.Int(stated_lists);
        file.Int(stated_texts);
        file.bytes.resize(file.bytes.size() + size_t(texts) * 4 + size_t(lists - 1) * 4, 0);
        file.Int(0);  // number lists
        file.Int(0);  // initial values
        return file.bytes;
    };
    struct Case {
        const char* what;
        int32_t items, stated_lists, stated_texts;
        bool read;
        size_t refused_at;  // the position after the count refused
    } cases[] = {
        // 32 + 4 + 4 * 30,000 + 4 * 39,999 + 8 = 280,040 bytes without items.
        {"40,000 lists", 0, 40'000, 30'000, true, 0},
        // The list count fits the 280,008 bytes after it, the first list's the bytes after its
        // own, but not what the lists leave of the file.
        {"lists stated past what the bytes hold", 0, 70'002, 30'000, false, 36},
        // With 30,000 items before them (120,000 bytes more), the lists grow by 10,000 entries.
        {"30,000 items and 40,000 lists", 30'000, 40'000, 30'000, true, 0},
        // The first list's count fits the 280,004 bytes after it, and with the lists' 10,000
        // entries grown fits the file, but not what the item names leave of it.
        {"texts stated past what the items leave", 30'000, 40'000, 70'001, false, 120'036},
    };
    for (const Case& c : cases) {
        DataStream stream(project(c.items, 40'000, 30'000, c.stated_lists, c.stated_texts));
        stream.text_is_utf8 = true;
        Database db(kUserDb);
        if (c.read) {
            ASSERT_NO_THROW(ReadDbProjectTypes(stream, db, 0xC1)) << c.what;
            EXPECT_TRUE(stream.AtEnd()) << c.what;
            ASSERT_EQ(db.Types.at(0).ItemSettingTextLists.size(), 40'000u) << c.what;
            EXPECT_EQ(db.Types[0].ItemSettingTextLists[0].size(), 30'000u) << c.what;
            continue;
        }
        try {
            ReadDbProjectTypes(stream, db, 0xC1);
            ADD_FAILURE() << c.what << ": read";
        } catch (const DataStreamError& error) {
            // Refused at the count, not where the bytes run out.
            EXPECT_NE(std::string(error.what()).find("makes more records"), std::string::npos)
                << c.what << ": " << error.what();
            EXPECT_EQ(stream.position, c.refused_at) << c.what << ": " << error.what();
        }
    }
}

// A save's section of the variable database: its types and its rows with cells bounded by the
// save's bytes alone, as a file's are. Ten times the 10,000 types a bound of 10,000 let through
// are read, in the smallest form (8 bytes), and one more than the bytes hold is refused.
TEST_F(DatabaseCountsTest, SaveSectionsPastTheirBytesAreRefused) {
    DatabaseFileSpec spec;
    spec.types.push_back(MakeType("Numbers", {"int"}, {{"1"}}));
    gamebuild::WriteDatabaseFiles(spec, dir_.path(), "BasicData/CDataBase");
    // A first type of `rows` rows of one number, stated as `stated` rows, then types of the
    // oldest layout without items or rows (8 bytes each) up to `types`; the count states
    // `stated_types`.
    auto section = [](int32_t types, int32_t rows, int32_t stated, int32_t stated_types) {
        Bytes bytes;
        bytes.bytes.push_back(111);
        bytes.Int(stated_types);
        for (const int32_t value : {-2, 0, 1, 1000, stated}) bytes.Int(value);
        for (int32_t r = 0; r < rows; ++r) bytes.Int(r);
        bytes.bytes.resize(bytes.bytes.size() + size_t(types - 1) * 8, 0);
        return bytes.bytes;
    };
    struct Case {
        const char* what;
        int32_t types, rows, stated, stated_types;
        bool accepted;
    } cases[] = {
        {"100,000 types", 100'000, 0, 0, 100'000, true},
        // The bytes after the count: 20 of the first type and 8 for each of the others.
        {"one type more than the bytes hold", 100'000, 0, 0, 100'002, false},
        {"4,000,000 rows of one number", 1, 4'000'000, 4'000'000, 1, true},
        {"one row more than the bytes hold", 1, 4'000'000, 4'000'001, 1, false},
    };
    for (const Case& c : cases) {
        Database loaded(kVariableDb);
        SaveStream stream;
        stream.BeginRead(section(c.types, c.rows, c.stated, c.stated_types), 142, true);
        const DataLoadStatus status = LoadVariableDb(loaded, stream, DataFolder());
        EXPECT_EQ(status, c.accepted ? DataLoadStatus::Ok : DataLoadStatus::Failed) << c.what;
        EXPECT_EQ(stream.overrun, !c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_EQ(DbTypeCount(loaded), c.types) << c.what;
        }
    }
}

}  // namespace
