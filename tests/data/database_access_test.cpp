/*
 * Tests the database accessors. It covers cell reads and writes chosen by item code, range errors
 * that report and still return neutral values, and counts. It also covers data names resolved by
 * naming mode, name maps and their index shifts, resizing, variable-database row operations and
 * fresh databases. The helpers build types of three items: codes 1000 and 1001 are integer cells
 * and 2000 a text cell. The fixture resets the global database state around each test and records
 * every error screen shown, so tests can count reports.
 */
#include <gtest/gtest.h>

#include "core/errors/processing_location.h"
#include "data/database/database.h"
#include "database_test_helpers.h"

namespace {

using data_test::ErrorScreenRecorder;

// One type with item codes {1000, 2000, 1001}, `rows` rows, initial values {7, 0, 9}.
DbTypeData MixedType(int rows) {
    DbTypeData typed;
    typed.ItemCodes = {1000, 2000, 1001};
    typed.Rows.clear();
    // Row r holds integers r*10 and r*10+1 and the text "row" followed by r, so row 1 reads 10 for
    // code 1000 and 11 for code 1001.
    for (int r = 0; r < rows; ++r)
        typed.Rows.push_back({{r * 10, r * 10 + 1}, {"row" + std::to_string(r)}});
    return typed;
}

DbType MixedDefinition(int rows, const std::string& name = "Mixed") {
    DbType type;
    type.Name = name;
    type.ItemNames = {"a", "b", "c"};
    type.ItemDefaults = {7, 0, 9};
    type.DataNames.clear();
    // Data names are the type name followed by the row number, so row 1 of type "T0-" is named
    // "T0-1", as the naming test expects.
    for (int r = 0; r < rows; ++r) type.DataNames.push_back(name + std::to_string(r));
    return type;
}

Database MixedDatabase(int32_t kind, int types = 1, int rows = 2) {
    Database db(kind);
    // TypeData and Types are pushed together, so index t names the same type in both lists.
    for (int t = 0; t < types; ++t) {
        db.TypeData.push_back(MixedType(rows));
        db.Types.push_back(MixedDefinition(rows, "T" + std::to_string(t) + "-"));
    }
    return db;
}

class DatabaseAccessTest : public ::testing::Test {
  protected:
    // Resetting after each test as well keeps globals such as DbMissingReadFlag and the three
    // shared databases from leaking into the next test.
    void SetUp() override { ResetDatabaseState(); }
    void TearDown() override { ResetDatabaseState(); }
    ErrorScreenRecorder errors_;
};

TEST_F(DatabaseAccessTest, CellsFollowTheItemCodes) {
    Database db = MixedDatabase(kUserDb);
    EXPECT_EQ(DbGetInt(db, 0, 1, 0), 10);
    EXPECT_EQ(DbGetInt(db, 0, 1, 2), 11);  // code 1001: integer cell 1
    EXPECT_EQ(DbGetString(db, 0, 1, 1), "row1");
    // Reading a cell with the wrong kind gives a neutral value without a report, which the empty
    // report list below confirms.
    EXPECT_EQ(DbGetInt(db, 0, 1, 1), 0);               // a text item read as a number
    EXPECT_EQ(DbGetString(db, 0, 1, 0), "<<ERROR>>");  // a number read as a text
    std::string also;
    // The out-parameter form fills the given string as well as returning it.
    DbGetString(db, 0, 0, 1, &also);
    EXPECT_EQ(also, "row0");
    EXPECT_TRUE(errors_.reports.empty());

    EXPECT_TRUE(DbSetInt(db, 0, 0, 2, 55));
    EXPECT_EQ(DbGetInt(db, 0, 0, 2), 55);
    // The setters refuse a cell of the other kind rather than converting the value.
    EXPECT_FALSE(DbSetInt(db, 0, 0, 1, 5));
    EXPECT_TRUE(DbSetString(db, 0, 0, 1, "new"));
    EXPECT_EQ(DbGetString(db, 0, 0, 1), "new");
    EXPECT_FALSE(DbSetString(db, 0, 0, 0, "x"));
    // The setters check ranges instead of trusting their callers.
    EXPECT_FALSE(DbSetInt(db, 0, 5, 0, 1));
    EXPECT_FALSE(DbSetInt(db, 3, 0, 0, 1));
    EXPECT_FALSE(DbSetString(db, 0, -1, 1, "x"));
    EXPECT_NE(DbGetIntPointer(db, 0, 0, 2), nullptr);
    // The pointer accessor gives null for a text item and for a row past the end.
    EXPECT_EQ(DbGetIntPointer(db, 0, 0, 1), nullptr);
    EXPECT_EQ(DbGetIntPointer(db, 0, 2, 0), nullptr);

    // A type whose only code is 2003 and whose row has four texts: code 2003 reads text cell 3, so
    // "t3", while an integer read of it gives 0.
    DbTypeData wide;
    wide.ItemCodes = {2003};
    wide.Rows = {{{}, {"t0", "t1", "t2", "t3"}}};
    db.TypeData.push_back(wide);
    db.Types.push_back(MixedDefinition(1));
    EXPECT_EQ(DbGetInt(db, 1, 0, 0), 0);
    EXPECT_EQ(DbGetString(db, 1, 0, 0), "t3");
}

TEST_F(DatabaseAccessTest, RangeErrorsReportAndGiveNeutralValues) {
    struct Case {
        int32_t kind, type, data, item;
        int32_t expected_int;
        std::string expected_text;
        size_t reports;
    } cases[] = {
        // Data beyond the rows: the item's initial value; reported except for the variable DB.
        {kVariableDb, 0, 5, 0, 7, "<<ERROR>>", 0},
        {kVariableDb, 0, 5, 1, 0, "", 0},
        {kUserDb, 0, 5, 2, 9, "<<ERROR>>", 1},
        {kSystemDb, 0, -1, 0, 7, "<<ERROR>>", 1},
        {kUserDb, 4, 0, 0, 0, "<<ERROR>>", 1},  // missing type
        {kUserDb, -1, 0, 0, 0, "<<ERROR>>", 1},
        {kUserDb, 0, 0, 3, 0, "<<ERROR>>", 1},  // missing item
        {kVariableDb, 0, 9, 8, 0, "<<ERROR>>", 1},
    };
    // Each case starts from a fresh database, and the reports and flag are cleared before each
    // read so every count belongs to that read alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.type) + "/" +
                     std::to_string(c.data) + "/" + std::to_string(c.item));
        Database db = MixedDatabase(c.kind);
        errors_.reports.clear();
        Databases().DbMissingReadFlag = 0;
        // For example, kUserDb with row 5 of two and item 2 gives item 2's initial value 9 with
        // one report.
        EXPECT_EQ(DbGetInt(db, c.type, c.data, c.item), c.expected_int);
        EXPECT_EQ(errors_.reports.size(), c.reports);
        // The missing-read flag is set exactly when the read reported.
        EXPECT_EQ(Databases().DbMissingReadFlag, c.reports > 0 ? 1 : 0);
        errors_.reports.clear();
        EXPECT_EQ(DbGetString(db, c.type, c.data, c.item), c.expected_text);
        EXPECT_EQ(errors_.reports.size(), c.reports);
    }
}

TEST_F(DatabaseAccessTest, VariableDatabaseMissingFromASave) {
    // A variable database with no types, as when a save lacked one. Each of the four calls
    // reports, the setters still return true, and nothing is created.
    Database db(kVariableDb);
    EXPECT_EQ(DbGetInt(db, 0, 0, 0), 0);
    EXPECT_EQ(DbGetString(db, 0, 0, 0), "<<ERROR>>");
    EXPECT_TRUE(DbSetInt(db, 0, 0, 0, 1));
    EXPECT_TRUE(DbSetString(db, 0, 0, 0, "x"));
    ASSERT_EQ(errors_.reports.size(), 4u);
    EXPECT_TRUE(errors_.reports[0].flush);
    // The first report asks for a flush, and its third line carries the current processing
    // location.
    EXPECT_EQ(errors_.reports[0].line3, FormatProcessingLocation());
    EXPECT_EQ(Databases().DbMissingReadFlag, 1);
    EXPECT_EQ(DbTypeCount(db), 0);
}

TEST_F(DatabaseAccessTest, Counts) {
    Database db = MixedDatabase(kUserDb, 2, 3);
    EXPECT_EQ(DbTypeCount(db), 2);
    EXPECT_EQ(DbDataCount(db, 1), 3);
    // An out-of-range type gives -1 as a data count and as an item kind, but 0 as an item count.
    EXPECT_EQ(DbDataCount(db, 2), -1);
    EXPECT_EQ(DbDataCount(db, -1), -1);
    EXPECT_EQ(DbItemCount(db, 0), 3);
    EXPECT_EQ(DbItemCount(db, -1), 0);
    // Item 1 has code 2000, whose kind reads as 2.
    EXPECT_EQ(DbItemKind(db, 0, 1), 2);
    EXPECT_EQ(DbItemKind(db, 0, 3), -1);
    EXPECT_EQ(DbItemKind(db, 2, 0), -1);
}

TEST_F(DatabaseAccessTest, DataNamesByNamingMode) {
    Database db = MixedDatabase(kUserDb, 5, 2);
    db.TypeData[1].NamingMode = 1;
    db.TypeData[2].NamingMode = 2;
    db.TypeData[3].NamingMode = 2;
    db.TypeData[4].NamingMode = 2;
    db.Types[1].DataNames = {"own0", "own1"};
    // Mode 0 takes the definition's data names, mode 1 the row's first text.
    EXPECT_EQ(DbDataName(db, 0, 1), "T0-1");
    EXPECT_EQ(DbDataName(db, 1, 1), "row1");
    // Three mode-2 types in a row take the name from the type before them.
    EXPECT_EQ(DbDataName(db, 4, 0), "row0");
    // A row or a type past the end gives the ×NoData message text.
    EXPECT_EQ(DbDataName(db, 0, 2), LookupMessageText("×NoData"));
    EXPECT_EQ(DbDataName(db, 9, 0), LookupMessageText("×NoData"));
    db.TypeData[0].NamingMode = 2;
    // Type 0 in mode 2 has no type before it to take names from.
    EXPECT_EQ(DbDataName(db, 0, 0), LookupMessageText("×NoData"));
    db.TypeData[0].NamingMode = 999;
    // An unknown mode gives an empty name without a message.
    EXPECT_EQ(DbDataName(db, 0, 0), "");
    // A reference to another database that is not set gives "".
    db.TypeData[0].NamingMode = 10005;
    EXPECT_EQ(DbDataName(db, 0, 0), "");
}

TEST_F(DatabaseAccessTest, DataNamesFromOtherDatabasesAndLoops) {
    DatabaseState& state = Databases();
    state.SystemDB = MixedDatabase(kSystemDb, 4, 2);
    state.UserDB = MixedDatabase(kUserDb, 4, 2);
    state.VariableDB = MixedDatabase(kVariableDb, 4, 2);
    // The name maps must be built before names can resolve across databases.
    BuildDbNameMaps();
    state.UserDB.TypeData[0].NamingMode = 10002;
    // Mode 10002 takes the names of type 2 of another database, here "T2-1" for row 1.
    EXPECT_EQ(DbDataName(state.UserDB, 0, 1), "T2-1");
    // A system type in mode 10003 whose target is in mode 10003 too.
    state.SystemDB.TypeData[3].NamingMode = 10003;
    EXPECT_EQ(DbDataName(state.SystemDB, 3, 0), LookupMessageText("×NoData"));
    // Two types pointing at each other with different modes recurse until the depth limit.
    state.SystemDB.TypeData[1].NamingMode = 20001;
    state.UserDB.TypeData[1].NamingMode = 10001;
    // Mode 20001 and mode 10001 send each lookup to the other type, so resolution ends at the
    // depth limit with the ×LoopError message text.
    EXPECT_EQ(DbDataName(state.SystemDB, 1, 0), LookupMessageText("×LoopError"));
}

TEST_F(DatabaseAccessTest, NameMapsTakeTheLowestNumber) {
    DatabaseState& state = Databases();
    state.SystemDB = MixedDatabase(kSystemDb, 2, 8);
    state.UserDB = MixedDatabase(kUserDb, 1, 1);
    state.VariableDB = MixedDatabase(kVariableDb, 1, 1);
    state.SystemDB.Types[1].DataNames.Set(3, "same");
    state.SystemDB.Types[1].DataNames.Set(7, "same");
    state.SystemDB.Types[1].Name = "T0-";
    BuildDbNameMaps();
    // "same" is at rows 3 and 7 and the type name "T0-" at types 0 and 1; each map keeps the lower
    // index.
    EXPECT_EQ(state.DbDataNameMaps[kSystemDbNames][1].at("same"), 3);
    EXPECT_EQ(state.DbTypeNameMaps[kSystemDbNames].at("T0-"), 0);
    EXPECT_EQ(state.DbItemNameMaps[kUserDbNames][0].at("c"), 2);
    // Building the maps also points the user database at the system database.
    EXPECT_EQ(state.UserDB.SystemDbRef, &state.SystemDB);

    // Shifting by -2 from index 4 marks names at 4 and 5 as -1 and moves 6 to 4. "same" at 3 lies
    // below the start and keeps its index.
    ShiftDataNameIndices(kSystemDbNames, 1, 4, -2);
    auto& names = state.DbDataNameMaps[kSystemDbNames][1];
    EXPECT_EQ(names.at("same"), 3);
    EXPECT_EQ(names.at("T1-4"), -1);
    EXPECT_EQ(names.at("T1-5"), -1);
    EXPECT_EQ(names.at("T1-6"), 4);
    ShiftDataNameIndices(kSystemDbNames, 1, 3, 2);
    // Shifting by +2 from 3 moves "same" from 3 to 5 and leaves index 2 alone.
    EXPECT_EQ(names.at("same"), 5);
    EXPECT_EQ(names.at("T1-2"), 2);
    ShiftDataNameIndices(kSystemDbNames, 7, 0, 1);  // no such type: nothing happens
}

TEST_F(DatabaseAccessTest, DataAndTypeCountsGrowWithInitialValues) {
    Database db = MixedDatabase(kUserDb, 1, 2);
    // Growing fills new rows with the initial values 7, "" and 9 and extends the data names to
    // match.
    SetDbDataCount(db, 0, 4);
    ASSERT_EQ(DbDataCount(db, 0), 4);
    EXPECT_EQ(DbGetInt(db, 0, 3, 0), 7);
    EXPECT_EQ(DbGetInt(db, 0, 3, 2), 9);
    EXPECT_EQ(DbGetString(db, 0, 3, 1), "");
    EXPECT_EQ(db.Types[0].DataNames.size(), 4u);
    SetDbDataCount(db, 0, 1);
    EXPECT_EQ(DbDataCount(db, 0), 1);
    EXPECT_EQ(db.Types[0].DataNames.size(), 1u);
    // A missing type reports once and changes nothing.
    SetDbDataCount(db, 3, 1);
    EXPECT_EQ(errors_.reports.size(), 1u);

    SetDbTypeCount(db, 3);
    ASSERT_EQ(DbTypeCount(db), 3);
    // Each type added by SetDbTypeCount reads as one row, and its text cell reads as "".
    EXPECT_EQ(DbDataCount(db, 2), 1);
    EXPECT_EQ(db.Types.size(), 3u);
    EXPECT_EQ(DbGetString(db, 2, 0, 0), "");
    SetDbTypeCount(db, 1);
    EXPECT_EQ(DbTypeCount(db), 1);
}

TEST_F(DatabaseAccessTest, VariableDatabaseRowOperations) {
    VariableDB() = MixedDatabase(kVariableDb, 1, 9995);
    // At 9,995 rows, six more would pass the limit of 10,000 rows, but five fit.
    EXPECT_FALSE(InsertVariableDbRows(0, 0, 6));
    EXPECT_TRUE(InsertVariableDbRows(0, 1, 5));
    EXPECT_EQ(DbDataCount(VariableDB(), 0), 10000);
    // Inserted rows take the initial values, and old row 1 moves down by five.
    EXPECT_EQ(DbGetInt(VariableDB(), 0, 1, 0), 7);
    EXPECT_EQ(DbGetInt(VariableDB(), 0, 6, 0), 10);  // old row 1 moved down
    EXPECT_FALSE(InsertVariableDbRows(0, 0, 1));
    EXPECT_FALSE(InsertVariableDbRows(-1, 0, 1));
    EXPECT_FALSE(InsertVariableDbRows(5, 0, 1));

    VariableDB() = MixedDatabase(kVariableDb, 1, 3);
    // Inserting at row 6 of a 3-row type first grows it to 6 rows, then adds 2 to reach 8.
    EXPECT_TRUE(InsertVariableDbRows(0, 6, 2));  // first grows to 6 rows
    EXPECT_EQ(DbDataCount(VariableDB(), 0), 8);
    EXPECT_FALSE(InsertVariableDbRows(0, 2000000000, 1));

    EXPECT_TRUE(RemoveVariableDbRows(0, 1, 2));
    EXPECT_EQ(DbDataCount(VariableDB(), 0), 6);
    EXPECT_EQ(DbGetString(VariableDB(), 0, 0, 1), "row0");
    // A start equal to the row count is refused, while a start inside the rows with an excess
    // count is clamped.
    EXPECT_FALSE(RemoveVariableDbRows(0, 6, 1));
    EXPECT_TRUE(RemoveVariableDbRows(0, 5, 100));  // clamped at the end
    EXPECT_EQ(DbDataCount(VariableDB(), 0), 5);

    // Copying row 0 to row 7 grows the type from 5 rows to 8.
    EXPECT_TRUE(CopyVariableDbRow(0, 7, 0));
    EXPECT_EQ(DbDataCount(VariableDB(), 0), 8);
    EXPECT_EQ(DbGetString(VariableDB(), 0, 7, 1), "row0");
    // A target at the limit and a source past the rows are both refused.
    EXPECT_FALSE(CopyVariableDbRow(0, 10000, 0));
    EXPECT_FALSE(CopyVariableDbRow(0, 1, 8));

    DbSetInt(VariableDB(), 0, 0, 0, 1234);
    // Resetting restores the initial values of every item of the row.
    ResetVariableDbRow(0, 0);
    EXPECT_EQ(DbGetInt(VariableDB(), 0, 0, 0), 7);
    EXPECT_EQ(DbGetString(VariableDB(), 0, 0, 1), "");
    EXPECT_TRUE(errors_.reports.empty());
    // A missing type with a negative row adds two reports, while a row past the end of an existing
    // type adds none.
    ResetVariableDbRow(3, -1);
    EXPECT_EQ(errors_.reports.size(), 2u);
    ResetVariableDbRow(0, 99);
    EXPECT_EQ(errors_.reports.size(), 2u);
}

TEST_F(DatabaseAccessTest, FreshDatabaseResetsTheFileVersion) {
    Databases().DbFileVersion = 0xC0;
    Database db = MixedDatabase(kUserDb);
    // Replacing empties the database, takes the new kind and moves the shared file version from
    // 0xC0 to 0xC1.
    ReplaceWithFreshDatabase(db, kSystemDb);
    EXPECT_EQ(db.Kind, kSystemDb);
    EXPECT_EQ(DbTypeCount(db), 0);
    EXPECT_EQ(Databases().DbFileVersion, 0xC1);
    // A kind that none of the three databases uses is displayed as "Error DB".
    EXPECT_EQ(DbDisplayName(Database(7)), "Error DB");
}

}  // namespace
