/*
 * Tests DbNameMap, a table from names to numbers, and the per-database maps that BuildDbNameMaps
 * fills in the global database state. Every check compares a table with FirstNumbers, which maps
 * each distinct name to the lowest index it appears at. The first tests rebuild single tables from
 * plain and packed name lists. The fixture tests fill all three databases with small made-up data
 * in SetUp, then change them step by step. After each change they rebuild and compare every map
 * with what the Db*Name accessors report, and TearDown clears the shared state again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/database/database.h"
#include "database_test_helpers.h"

namespace {

using data_test::ErrorScreenRecorder;

// The lookups a table built from `names` must give: each distinct name to its first number.
std::map<std::string, int32_t> FirstNumbers(const std::vector<std::string>& names) {
    // emplace leaves an existing key alone, so later copies of a name are dropped:
    // {"a","same","b","same","same"} gives "same" -> 1, not 3 or 4.
    std::map<std::string, int32_t> first;
    for (size_t i = 0; i < names.size(); ++i) first.emplace(names[i], static_cast<int32_t>(i));
    return first;
}

void ExpectTableOf(const DbNameMap& map, const std::vector<std::string>& names,
                   const std::string& where) {
    // The size check and the lookup of each expected name together allow neither missing nor extra
    // names in the table.
    const auto expected = FirstNumbers(names);
    EXPECT_EQ(map.size(), expected.size()) << where;
    for (const auto& [name, number] : expected) {
        const int32_t* found = map.Find(name);
        // ASSERT ends only this helper, before the null pointer would be dereferenced; the calling
        // loop goes on with its next case.
        ASSERT_NE(found, nullptr) << where << ": " << name;
        EXPECT_EQ(*found, number) << where << ": " << name;
    }
}

void AssignNames(DbNameMap& map, const std::vector<std::string>& names) {
    // Assign takes a count and a function that yields the name at each index; the views point into
    // `names`.
    map.Assign(names.size(), [&](size_t i) { return std::string_view(names[i]); });
}

// Distinct names, so a table of `count` entries is built, e.g. "name 0" to "name 4999".
std::vector<std::string> ManyNames(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("name " + std::to_string(i));
    return names;
}

TEST(DbNameMapTest, EachNameFindsItsLowestNumber) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
    };
    // Empty names, prefixes of one another and bytes above 127 must all work as plain keys; the
    // "many names" case makes a table of 5000 entries.
    const Case cases[] = {
        {"no names", {}},
        {"one name", {"Hero"}},
        {"a shared name", {"a", "same", "b", "same", "same"}},
        {"empty names", {"", "x", ""}},
        {"names that start alike", {"ab", "a", "abc", "b"}},
        {"names with bytes above 127", {"\xe5\x89\xa3", "\xe5\x89\xa3\xe5\x89\xa3", "z"}},
        {"many names", ManyNames(5000)},
    };
    for (const Case& c : cases) {
        DbNameMap map;
        AssignNames(map, c.names);
        ExpectTableOf(map, c.names, c.what);
        // A missing name gives null from Find, but an std::out_of_range exception from at.
        EXPECT_EQ(map.Find("not a name"), nullptr) << c.what;
        EXPECT_THROW(map.at("not a name"), std::out_of_range) << c.what;
    }
}

// Each rebuild follows the names it is given, whatever the table held before.
TEST(DbNameMapTest, RebuildsFollowChangedNames) {
    // The steps are applied to one table in turn and never cleared, so any entry left over from an
    // earlier step would break the size or lookup check.
    const std::vector<std::vector<std::string>> steps = {
        {"a", "b", "c"},
        {"a", "b", "c"},        // the same names again
        {"a", "x", "c"},        // one name changed
        {"c", "x", "a"},        // the same names in another order
        {"ab", "c", "x"},       // the same characters, split differently
        {"a", "bc", "x"},       //
        {"a", "bc"},            // a name removed at the end
        {"a", "bc", "bc", ""},  // names added, one shared
        {},
        {"a"},
    };
    DbNameMap map;
    for (size_t s = 0; s < steps.size(); ++s) {
        AssignNames(map, steps[s]);
        ExpectTableOf(map, steps[s], "step " + std::to_string(s));
    }
    // The same steps from packed lists: all of a list, and all but its last name.
    DbNameMap packed;
    for (size_t s = 0; s < steps.size(); ++s) {
        // The extra "one more" name must be ignored when only the first steps[s].size() names are
        // assigned; once it is erased, the count equals the whole list.
        TextList names(steps[s]);
        names.push_back("one more");
        packed.Assign(names, steps[s].size());
        ExpectTableOf(packed, steps[s], "prefix of step " + std::to_string(s));
        names.Erase(steps[s].size(), 1);
        packed.Assign(names, steps[s].size());
        ExpectTableOf(packed, steps[s], "list of step " + std::to_string(s));
    }
}

// A table answers with the names it was given, also when their list changes before its first
// question.
TEST(DbNameMapTest, TablesKeepTheNamesTheyWereGiven) {
    TextList names({"a", "b", "c"});
    std::vector<std::string> strings = {"a", "b", "c"};
    DbNameMap packed;
    DbNameMap built;
    packed.Assign(names, names.size());
    AssignNames(built, strings);
    // Both the packed list and the strings change only after the tables were built, so finding "x"
    // would mean a table still reads from its source.
    names.Set(1, "x");
    strings[1] = "x";
    for (const DbNameMap* map : {&packed, &built}) {
        EXPECT_EQ(map->Find("x"), nullptr);
        ExpectTableOf(*map, {"a", "b", "c"}, "after the change");
    }
}

// Numbers changed in place (rows inserted or removed) stay until the next rebuild, which gives
// the numbers of the names again even when the names are the same.
TEST(DbNameMapTest, ChangedNumbersLastUntilTheNextRebuild) {
    // "a" appears at 0 and 2 and keeps 0; "c" is at 3.
    const std::vector<std::string> names = {"a", "b", "a", "c"};
    DbNameMap map;
    AssignNames(map, names);
    // Numbers() gives writable numbers, one per distinct name: after adding 10, "a" reads 10 and
    // "c" reads 13.
    for (int32_t& number : map.Numbers()) number += 10;
    EXPECT_EQ(map.at("a"), 10);
    EXPECT_EQ(map.at("c"), 13);
    // The names are the same as before, so this checks that a rebuild resets the numbers to 0 and
    // 3 rather than keeping the table as it was.
    AssignNames(map, names);
    ExpectTableOf(map, names, "after the rebuild");
}

// ---- The maps of the three databases --------------------------------------------------------

DbTypeData TypeData(int rows, int items) {
    DbTypeData typed;
    typed.ItemCodes.clear();
    // Items get codes 1000, 1001 and so on, one per item.
    for (int i = 0; i < items; ++i) typed.ItemCodes.push_back(1000 + i);
    typed.Rows.assign(static_cast<size_t>(rows),
                      DbRow{std::vector<int32_t>(static_cast<size_t>(items), 0), {"first"}});
    // Each row's texts become {"text<r>"}, replacing the {"first"} it was made with, so rows named
    // by their first text get distinct names.
    for (int r = 0; r < rows; ++r)
        typed.Rows[static_cast<size_t>(r)].Strings = {"text" + std::to_string(r)};
    return typed;
}

DbType Definition(const std::string& name, int rows, int items) {
    DbType type;
    type.Name = name;
    // Shared with the type's map, as the names read from a file are.
    std::vector<std::string> names;
    // Row names take the form "<type name>/<row>", e.g. "V1/2" for row 2 of type V1.
    for (int r = 0; r < rows; ++r) names.push_back(name + "/" + std::to_string(r));
    const std::vector<std::string_view> views(names.begin(), names.end());
    type.DataNames.AssignShared(views);
    type.ItemNames.clear();
    for (int i = 0; i < items; ++i) type.ItemNames.push_back(name + "." + std::to_string(i));
    type.ItemDefaults.assign(static_cast<size_t>(items), 0);
    return type;
}

// Three types of 4 rows and 3 items each, named prefix plus index, e.g. "S0", "S1", "S2".
Database SmallDatabase(int32_t kind, const std::string& prefix) {
    Database db(kind);
    for (int t = 0; t < 3; ++t) {
        db.TypeData.push_back(TypeData(4, 3));
        db.Types.push_back(Definition(prefix + std::to_string(t), 4, 3));
    }
    return db;
}

// Every map of every set against the names the accessors give now.
void ExpectMapsOfTheDatabases(const std::string& where) {
    DatabaseState& state = Databases();
    // The order here is the order of the map sets: 0 for the variable, 1 for the system and 2 for
    // the user database.
    const Database* all[] = {&state.VariableDB, &state.SystemDB, &state.UserDB};
    for (size_t set = 0; set < 3; ++set) {
        const Database& db = *all[set];
        const std::string in = where + ", set " + std::to_string(set);
        std::vector<std::string> type_names;
        for (int32_t t = 0; t < DbTypeCount(db); ++t) type_names.push_back(DbTypeName(db, t));
        ExpectTableOf(state.DbTypeNameMaps[set], type_names, in + ", types");
        // Data and item maps need one table per type, so their counts are checked before indexing
        // them by type.
        ASSERT_EQ(state.DbDataNameMaps[set].size(), db.TypeData.size()) << in;
        ASSERT_EQ(state.DbItemNameMaps[set].size(), db.TypeData.size()) << in;
        for (int32_t t = 0; t < DbTypeCount(db); ++t) {
            std::vector<std::string> data_names;
            for (int32_t d = 0; d < DbDataCount(db, t); ++d)
                data_names.push_back(DbDataName(db, t, d));
            ExpectTableOf(state.DbDataNameMaps[set][static_cast<size_t>(t)], data_names,
                          in + ", data of type " + std::to_string(t));
            std::vector<std::string> item_names;
            for (int32_t i = 0; i < DbItemCount(db, t); ++i)
                item_names.push_back(DbItemName(db, t, i));
            ExpectTableOf(state.DbItemNameMaps[set][static_cast<size_t>(t)], item_names,
                          in + ", items of type " + std::to_string(t));
        }
    }
}

class DbNameMapsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Reset first so that maps or databases left by another test are not seen.
        ResetDatabaseState();
        DatabaseState& state = Databases();
        state.VariableDB = SmallDatabase(kVariableDb, "V");
        state.SystemDB = SmallDatabase(kSystemDb, "S");
        state.UserDB = SmallDatabase(kUserDb, "U");
    }
    void TearDown() override { ResetDatabaseState(); }
    ErrorScreenRecorder errors_;
};

// Changes between two builds, each applied on top of the ones before: every build must give the
// maps of the names as they are then.
TEST_F(DbNameMapsTest, EveryBuildFollowsTheNamesOfTheDatabases) {
    struct Step {
        const char* what;
        std::function<void(DatabaseState&)> change;
    };
    // The changes add up. Row 2 becomes "new", then row 3 shares it (still 2), then row 0 takes it
    // (now 0). The renames to "U0" and "U0.2" copy names that already exist, so the lower index
    // must win. The expectations come from DbDataName and the other accessors, so the maps must
    // agree with them whatever naming mode a type uses.
    const Step steps[] = {
        {"nothing changed", [](DatabaseState&) {}},
        {"a data name changed",
         [](DatabaseState& s) { s.VariableDB.Types[1].DataNames.Set(2, "new"); }},
        {"a data name now shared",
         [](DatabaseState& s) { s.VariableDB.Types[1].DataNames.Set(3, "new"); }},
        {"a data name shared with a lower row",
         [](DatabaseState& s) { s.VariableDB.Types[1].DataNames.Set(0, "new"); }},
        {"two data names swapped",
         [](DatabaseState& s) {
             TextList& names = s.SystemDB.Types[0].DataNames;
             // Row 1's name is copied into a string before the first Set overwrites row 1.
             const std::string first(names[1]);
             names.Set(1, std::string(names[2]));
             names.Set(2, first);
         }},
        {"a type renamed", [](DatabaseState& s) { s.UserDB.Types[2].Name = "U0"; }},
        {"an item renamed", [](DatabaseState& s) { s.UserDB.Types[0].ItemNames[1] = "U0.2"; }},
        {"names split differently",
         [](DatabaseState& s) {
             s.UserDB.Types[0].ItemNames[0] = "ab";
             s.UserDB.Types[0].ItemNames[1] = "c";
         }},
        {"names split differently again",
         [](DatabaseState& s) {
             s.UserDB.Types[0].ItemNames[0] = "a";
             s.UserDB.Types[0].ItemNames[1] = "bc";
         }},
        {"rows named by their first text",
         [](DatabaseState& s) { s.VariableDB.TypeData[0].NamingMode = 1; }},
        {"a first text changed",
         [](DatabaseState& s) { s.VariableDB.TypeData[0].Rows[1].Strings.Set(0, "text3"); }},
        {"rows named like the type before",
         [](DatabaseState& s) { s.VariableDB.TypeData[1].NamingMode = 2; }},
        {"rows named by another database's type",
         [](DatabaseState& s) { s.VariableDB.TypeData[2].NamingMode = 10001; }},
        {"a name in that other database changed",
         [](DatabaseState& s) { s.SystemDB.Types[1].DataNames.Set(0, "borrowed"); }},
        {"rows added", [](DatabaseState& s) { SetDbDataCount(s.VariableDB, 1, 7); }},
        {"rows removed", [](DatabaseState& s) { SetDbDataCount(s.VariableDB, 1, 2); }},
        {"a type added", [](DatabaseState& s) { SetDbTypeCount(s.SystemDB, 4); }},
        {"types removed", [](DatabaseState& s) { SetDbTypeCount(s.SystemDB, 1); }},
        {"every type removed", [](DatabaseState& s) { SetDbTypeCount(s.UserDB, 0); }},
        {"a database put back", [](DatabaseState& s) { s.UserDB = SmallDatabase(kUserDb, "W"); }},
    };
    // The maps are built once before any change, so that the first step rebuilds maps that already
    // exist.
    BuildDbNameMaps();
    ExpectMapsOfTheDatabases("first build");
    for (const Step& step : steps) {
        step.change(Databases());
        BuildDbNameMaps();
        ExpectMapsOfTheDatabases(step.what);
    }
}

// Rows inserted and removed shift the numbers of a type's data names; a build afterwards gives
// the numbers of the names again.
TEST_F(DbNameMapsTest, ShiftedNumbersAreRebuilt) {
    BuildDbNameMaps();
    // After this shift, rows 1 and 2 read -1 and row 3 moves from 3 to 1, while row 0 keeps 0.
    ShiftDataNameIndices(kVariableDbNames, 1, 1, -2);
    // A reference into the shared state, so it sees the shifts made later on the same map.
    const DbNameMap& names = Databases().DbDataNameMaps[kVariableDbNames][1];
    EXPECT_EQ(names.at("V1/0"), 0);
    EXPECT_EQ(names.at("V1/1"), -1);
    EXPECT_EQ(names.at("V1/2"), -1);
    EXPECT_EQ(names.at("V1/3"), 1);
    // Adding 3 from row 0 moves row 0 from 0 to 3 and row 3 from 1 to 4.
    ShiftDataNameIndices(kVariableDbNames, 1, 0, 3);
    EXPECT_EQ(names.at("V1/0"), 3);
    EXPECT_EQ(names.at("V1/3"), 4);
    // A rebuild must undo both shifts and give each name its index again.
    BuildDbNameMaps();
    ExpectMapsOfTheDatabases("after the shifts");
}

}  // namespace
