#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/database/database.h"
#include "database_writer.h"
#include "save/manager/save_manager.h"
#include "save/services/save_services.h"
#include "save_test_game.h"

namespace {

using namespace save_test;

// The variable database's files as a load of a save leaves what they give: the item kinds and
// row counts, the definitions and the name maps.
struct FromTheFiles {
    std::vector<int32_t> data_counts;
    std::vector<std::vector<int32_t>> item_kinds;
    std::vector<std::string> data_names;
    int32_t row_named_renamed = -2;
    int32_t row_named_row1 = -2;
};

FromTheFiles FromTheFilesNow() {
    const DatabaseState& state = Databases();
    FromTheFiles now;
    now.data_counts = state.VariableDbDataCounts;
    now.item_kinds = state.VariableDbItemKinds;
    now.data_names = VariableDB().Types.at(0).DataNames.ToVector();
    const DbNameMap& names = state.DbDataNameMaps[kVariableDbNames].at(0);
    if (const int32_t* found = names.Find("Renamed")) now.row_named_renamed = *found;
    if (const int32_t* found = names.Find("Row1")) now.row_named_row1 = *found;
    return now;
}

// Loads of a save read the variable database's files only when they changed: a load after the
// files were changed on disk while the game runs takes what they hold then, and the loads
// before and after it, from unchanged files, what those hold.
TEST(DatabaseFilesBetweenLoads, ALoadTakesTheFilesAsTheyAreThen) {
    json description = SaveGame();
    test_support::FrameDriver game(description);
    json changed = description["variable_database"];
    changed["types"][0]["rows"][1]["name"] = "Renamed";
    changed["types"][0]["rows"].push_back(
        json::object({{"name", "Row3"}, {"cells", json::array({30, "n3", 3})}}));
    std::vector<FromTheFiles> loads;
    PlayFrames(game, 1, [&](int) {
        ASSERT_TRUE(SaveToSlot(1, kDefaultSavePrefix));
        for (int load = 0; load < 4; ++load) {
            if (load == 2) {
                gamebuild::WriteDatabasesFromDescription(
                    json::object({{"variable_database", changed}}), game.PathOf("Data"));
            }
            ASSERT_TRUE(LoadSlot(1, true, false, kDefaultSavePrefix));
            loads.push_back(FromTheFilesNow());
            // The rows are the save's whatever the files hold.
            EXPECT_EQ(DbDataCount(VariableDB(), 0), 3);
            EXPECT_EQ(DbGetString(VariableDB(), 0, 1, 1), "n1");
        }
    });
    ASSERT_EQ(loads.size(), 4u);
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        EXPECT_EQ(loads[load].data_counts, (std::vector<int32_t>{3}));
        EXPECT_EQ(loads[load].item_kinds, (std::vector<std::vector<int32_t>>{{1, 2, 1}}));
        EXPECT_EQ(loads[load].data_names, (std::vector<std::string>{"Row0", "Row1", "Row2"}));
        EXPECT_EQ(loads[load].row_named_row1, 1);
        EXPECT_EQ(loads[load].row_named_renamed, -2);
    }
    for (int load = 2; load < 4; ++load) {
        SCOPED_TRACE(load);
        EXPECT_EQ(loads[load].data_counts, (std::vector<int32_t>{4}));
        EXPECT_EQ(loads[load].data_names,
                  (std::vector<std::string>{"Row0", "Renamed", "Row2", "Row3"}));
        EXPECT_EQ(loads[load].row_named_renamed, 1);
        EXPECT_EQ(loads[load].row_named_row1, -2);
    }
    EXPECT_TRUE(game.Errors().empty());
}

}  // namespace
