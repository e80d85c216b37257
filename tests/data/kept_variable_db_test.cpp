#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/database/database_file.h"
#include "database_test_helpers.h"
#include "messages/message_language.h"

namespace {

using data_test::DataFileTest;
using data_test::MakeType;
using gamebuild::DatabaseFileSpec;

// Everything a load of the databases leaves of the variable database.
struct VariableDbAsLoaded {
    DataLoadStatus status = DataLoadStatus::Ok;
    std::vector<std::vector<int32_t>> codes;
    std::vector<std::vector<int32_t>> markers;
    std::vector<std::vector<std::vector<int32_t>>> ints;
    std::vector<std::vector<std::vector<std::string>>> texts;
    std::vector<DbType> types;
    int8_t project_seed = 0;
    int32_t file_version = 0;
    bool text_utf8 = false;
    std::vector<std::vector<int32_t>> item_kinds;
    std::vector<std::vector<int32_t>> item_defaults;
    std::vector<int32_t> data_counts;
    bool operator==(const VariableDbAsLoaded&) const = default;
};

VariableDbAsLoaded VariableDbNow(DataLoadStatus status) {
    const DatabaseState& state = Databases();
    VariableDbAsLoaded loaded;
    loaded.status = status;
    for (const DbTypeData& type : state.VariableDB.TypeData) {
        loaded.codes.push_back(type.ItemCodes);
        loaded.markers.push_back({type.Marker, type.NamingMode});
        loaded.ints.emplace_back();
        loaded.texts.emplace_back();
        for (const DbRow& row : type.Rows) {
            loaded.ints.back().emplace_back(row.Ints.begin(), row.Ints.end());
            loaded.texts.back().emplace_back(row.Strings.begin(), row.Strings.end());
        }
    }
    loaded.types = state.VariableDB.Types;
    loaded.project_seed = state.VariableDB.ProjectSeed;
    loaded.file_version = state.DbFileVersion;
    loaded.text_utf8 = state.LastDataTextUtf8;
    // A fatal load ends the program before these are made.
    if (status == DataLoadStatus::Fatal) return loaded;
    loaded.item_kinds = state.VariableDbItemKinds;
    loaded.item_defaults = state.VariableDbItemDefaults;
    loaded.data_counts = state.VariableDbDataCounts;
    return loaded;
}

DatabaseFileSpec VariableDatabase() {
    DatabaseFileSpec spec;
    spec.types.push_back(
        MakeType("Party", {"int", "text", "int"}, {{"5", "スライム", "-7"}, {"12", "Bat", "0"}}));
    spec.types.push_back(MakeType("Words", {"text"}, {{""}, {"a\r\nb"}, {"x"}}));
    spec.container.form = gamebuild::FileForm::Keyed;
    spec.container.seeds = {17, 29, 113};
    spec.container.key = {42};
    spec.container.utf8 = false;
    return spec;
}

class KeptVariableDbTest : public DataFileTest {
  public:
    void SetUp() override {
        DataFileTest::SetUp();
        ResetDatabaseState();
        gamebuild::WriteDatabaseFiles({}, dir_.path(), "BasicData/SysDataBase");
        gamebuild::WriteDatabaseFiles({}, dir_.path(), "BasicData/DataBase");
        Write(VariableDatabase());
    }
    void TearDown() override {
        ResetDatabaseState();
        SetCodePageIndex(1);
    }
    void Write(const DatabaseFileSpec& spec) {
        gamebuild::WriteDatabaseFiles(spec, dir_.path(), "BasicData/CDataBase");
    }
    std::filesystem::path File(const char* extension) const {
        return dir_.path() / "BasicData" / (std::string("CDataBase") + extension);
    }

    // A load of a save as it drives the databases: the game's variable database set aside, the
    // files loaded, then (unless the load read the save's section over the rows) the rows read
    // handed back as the save's replace them.
    VariableDbAsLoaded LoadForSave(bool hand_back = true) {
        SetVariableDbAsideForLoad();
        const DataLoadStatus status = LoadAllDatabases(DataFolder(), false);
        VariableDbAsLoaded loaded = VariableDbNow(status);
        rows_lent_ = VariableDB().TypeData.data();
        if (hand_back) KeepVariableDbFileRows(VariableDB());
        // Rows that were not kept are freed with the next load: their address may come back.
        rows_kept_ = Databases().KeptVariableDb.Held;
        return loaded;
    }
    // The same files read by a game that kept nothing.
    VariableDbAsLoaded ReadAfresh() {
        DatabaseState kept = std::move(Databases());
        ResetDatabaseState();
        const DataLoadStatus status = LoadAllDatabases(DataFolder(), false);
        VariableDbAsLoaded fresh = VariableDbNow(status);
        Databases() = std::move(kept);
        return fresh;
    }

    const DbTypeData* rows_lent_ = nullptr;
    bool rows_kept_ = false;
};

struct Step {
    const char* what;
    std::function<void(KeptVariableDbTest&)> change;
    // Whether the load takes the rows the last one handed back.
    bool takes_kept_rows;
    bool hand_back = true;
};

// Loads of a save one after another, with changes between them: each must give what a read of
// the files as they are then gives, and only files that did not change are not read again.
TEST_F(KeptVariableDbTest, ALoadOfASaveGivesWhatAFreshReadOfTheFilesGives) {
    const Step steps[] = {
        {"the first load", [](KeptVariableDbTest&) {}, false},
        {"the same files", [](KeptVariableDbTest&) {}, true},
        {"a cell changed",
         [](KeptVariableDbTest& t) {
             DatabaseFileSpec spec = VariableDatabase();
             spec.types[0].rows[1].ints[0] = 13;
             t.Write(spec);
         },
         false},
        {"the changed files again", [](KeptVariableDbTest&) {}, true},
        {"a data name changed in the definitions only",
         [](KeptVariableDbTest& t) {
             DatabaseFileSpec spec = VariableDatabase();
             spec.types[0].rows[1].ints[0] = 13;
             spec.types[1].data_names[2] = "Words-rowX";
             t.Write(spec);
         },
         false},
        {"the texts read in another code page", [](KeptVariableDbTest&) { SetCodePageIndex(2); },
         false},
        {"the same code page again", [](KeptVariableDbTest&) {}, true},
        {"the rows not handed back", [](KeptVariableDbTest&) {}, true, false},
        {"after rows that were not handed back", [](KeptVariableDbTest&) {}, false},
        {"a type added",
         [](KeptVariableDbTest& t) {
             DatabaseFileSpec spec = VariableDatabase();
             spec.types.push_back(MakeType("More", {"int"}, {{"1"}}));
             t.Write(spec);
         },
         false},
        {"the files written again as they were",
         [](KeptVariableDbTest& t) {
             DatabaseFileSpec spec = VariableDatabase();
             spec.types.push_back(MakeType("More", {"int"}, {{"1"}}));
             t.Write(spec);
         },
         true},
        {"the definitions damaged",
         [](KeptVariableDbTest& t) { std::filesystem::resize_file(t.File(".project"), 30); },
         false},
        {"the definitions missing",
         [](KeptVariableDbTest& t) { std::filesystem::remove(t.File(".project")); }, false},
        {"the files back", [](KeptVariableDbTest& t) { t.Write(VariableDatabase()); }, false},
        {"the rows file damaged",
         [](KeptVariableDbTest& t) { std::filesystem::resize_file(t.File(".dat"), 40); }, false},
        {"the files back again", [](KeptVariableDbTest& t) { t.Write(VariableDatabase()); }, false},
        {"and unchanged", [](KeptVariableDbTest&) {}, true},
    };
    const DbTypeData* handed_back = nullptr;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(*this);
        const VariableDbAsLoaded expected = ReadAfresh();
        const VariableDbAsLoaded loaded = LoadForSave(step.hand_back);
        EXPECT_TRUE(loaded == expected);
        EXPECT_EQ(loaded.types, expected.types);
        EXPECT_EQ(loaded.texts, expected.texts);
        EXPECT_EQ(rows_lent_ == handed_back, step.takes_kept_rows);
        handed_back = rows_kept_ ? rows_lent_ : nullptr;
    }
}

// The files written anew under a temporary name and moved over the old ones, as editors save:
// other files on disk, with bytes of the same length.
void ReplaceFiles(KeptVariableDbTest& t, const DatabaseFileSpec& spec) {
    const std::filesystem::path folder = t.File(".dat").parent_path();
    gamebuild::WriteDatabaseFiles(spec, folder, "Replacement");
    for (const char* extension : {".dat", ".project"}) {
        std::filesystem::rename(folder / (std::string("Replacement") + extension),
                                t.File(extension));
    }
}

// Files whose times lie far enough back are known by their stamps alone: a load takes the kept
// rows while the stamps are the same, and reads files with other stamps. Files changed too
// recently for their times to tell a later change are compared byte for byte instead.
TEST_F(KeptVariableDbTest, SettledFilesAreKnownByTheirStamps) {
    struct StampStep {
        const char* what;
        std::function<void(KeptVariableDbTest&)> change;
        bool takes_kept_rows;
        bool settled;
    };
    DatabaseFileSpec same_size = VariableDatabase();
    same_size.types[0].rows[0].ints[0] = 6;
    same_size.types[1].data_names[0] = "Words-rowA";
    DatabaseFileSpec longer = same_size;
    longer.types[1].data_names[0] = "Words-row-longer";
    const StampStep steps[] = {
        {"the first load", [](KeptVariableDbTest&) {}, false, true},
        {"the same files", [](KeptVariableDbTest&) {}, true, true},
        {"files of the same length moved over them",
         [&](KeptVariableDbTest& t) { ReplaceFiles(t, same_size); }, false, true},
        {"those files again", [](KeptVariableDbTest&) {}, true, true},
        {"longer definitions written in place", [&](KeptVariableDbTest& t) { t.Write(longer); },
         false, true},
        {"the same files after that", [](KeptVariableDbTest&) {}, true, true},
        {"files changed too recently to be known by their times",
         [](KeptVariableDbTest& t) {
             Databases().KeptVariableDb.SettledAfterNs = int64_t{3600} * 1'000'000'000;
             t.Write(VariableDatabase());
         },
         false, false},
        {"read again while not settled", [](KeptVariableDbTest&) {}, true, false},
    };
    Databases().KeptVariableDb.SettledAfterNs = 0;
    const DbTypeData* handed_back = nullptr;
    for (const StampStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(*this);
        const VariableDbAsLoaded expected = ReadAfresh();
        const VariableDbAsLoaded loaded = LoadForSave();
        EXPECT_TRUE(loaded == expected);
        EXPECT_EQ(loaded.types, expected.types);
        EXPECT_EQ(rows_lent_ == handed_back, step.takes_kept_rows);
        EXPECT_EQ(Databases().KeptVariableDb.StampsSettled, step.settled);
        handed_back = rows_lent_;
    }
}

// Rows handed back without a load of a save before them are the game's own: nothing is kept,
// and the game keeps them.
TEST_F(KeptVariableDbTest, RowsOfALoadThatWasNotASavesAreNotKept) {
    ASSERT_EQ(LoadAllDatabases(DataFolder(), false), DataLoadStatus::Ok);
    DbSetInt(VariableDB(), 0, 0, 0, 99);
    KeepVariableDbFileRows(VariableDB());
    EXPECT_EQ(DbGetInt(VariableDB(), 0, 0, 0), 99);
    EXPECT_EQ(LoadForSave(), ReadAfresh());

    // Nor when the game read its databases again after a load of a save.
    LoadForSave(false);
    ASSERT_EQ(LoadAllDatabases(DataFolder(), false), DataLoadStatus::Ok);
    DbSetInt(VariableDB(), 0, 0, 0, 98);
    KeepVariableDbFileRows(VariableDB());
    EXPECT_EQ(DbGetInt(VariableDB(), 0, 0, 0), 98);
    EXPECT_EQ(LoadForSave(), ReadAfresh());

    // Nor when the load of a save did not read the variable database.
    SetVariableDbAsideForLoad();
    ASSERT_EQ(LoadAllDatabases(DataFolder(), true), DataLoadStatus::Ok);
    VariableDB() = Database(kVariableDb);
    SetDbTypeCount(VariableDB(), 1);
    KeepVariableDbFileRows(VariableDB());
    EXPECT_EQ(DbTypeCount(VariableDB()), 1);
    EXPECT_EQ(LoadForSave(), ReadAfresh());
}

}  // namespace
