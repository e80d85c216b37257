// The live store over the game's real databases: growth by data version, refusals, and cells
// of types that do not exist (which must be refused, never written out of bounds).

#include <gtest/gtest.h>

#include "core/game_state.h"
#include "data/database/database.h"
#include "interpreter/variables/variable_store.h"

namespace {

class LiveDatabase : public ::testing::Test {
  protected:
    void SetUp() override {
        Game().ResetAll();
        ResetDatabaseState();
        SetDbTypeCount(VariableDB(), 1);  // one type: one text item, one row
    }
    void TearDown() override {
        ResetDatabaseState();
        Game().ResetAll();
    }
};

TEST_F(LiveDatabase, VariableDatabaseGrowsOnReadBeforeVersion319) {
    Game().globals.DataVersion = 318;
    VariableStore store;
    EXPECT_EQ(store.ReadStringVariable(1'100'000'300), "");
    EXPECT_EQ(DbDataCount(VariableDB(), 0), 4);
    Game().globals.DataVersion = 319;
    EXPECT_EQ(store.ReadStringVariable(1'100'000'700), "");
    EXPECT_EQ(DbDataCount(VariableDB(), 0), 4);
}

TEST_F(LiveDatabase, TextCellsTakeTextOnly) {
    VariableStore store;
    store.StoreStringVariable(1'100'000'200, nullptr, "x");
    EXPECT_EQ(DbDataCount(VariableDB(), 0), 3);
    EXPECT_EQ(store.ReadStringVariable(1'100'000'200), "x");
    store.StoreVariable(1'100'000'200, 5);
    EXPECT_EQ(store.ReadStringVariable(1'100'000'200), "x");
    EXPECT_FALSE(store.IsNumericVariableId(1'100'000'200));
}

TEST_F(LiveDatabase, MissingTypesAndItemsAreRefused) {
    VariableStore store;
    store.StoreVariable(1'000'000'000, 1);  // the user database has no types
    store.StoreStringVariable(1'300'500'000, nullptr, "x");
    store.StoreStringVariable(1'100'000'050, nullptr, "x");  // item 50 of a one-item type
    EXPECT_EQ(DbTypeCount(UserDB()), 0);
    EXPECT_EQ(store.ReadVariable(1'000'000'000), 0);
}

TEST_F(LiveDatabase, SetsAreSizedFromTheSystemDatabase) {
    SetDbTypeCount(SystemDB(), 16);
    SetDbDataCount(SystemDB(), 14, 50);
    SetDbDataCount(SystemDB(), 15, 7);
    VariableStore store;
    EXPECT_EQ(store.NumberSets[0].size(), 50u);
    EXPECT_EQ(store.NumberSets[1].size(), 7u);
    EXPECT_TRUE(store.NumberSets[2].empty());  // type 16 does not exist
    store.StoreVariable(2'000'049, 3);
    EXPECT_EQ(store.ReadVariable(2'000'049), 3);
}

}  // namespace
