// A copied snapshot holds the parts of the one it was copied from, and its variable store reads
// the system values from the copy's own SystemState, never from the original's.

#include <gtest/gtest.h>

#include "core/game_state.h"
#include "save/snapshot/save_snapshot.h"

namespace {

TEST(SaveSnapshotCopy, CopiesThePartsAndLinksTheStoreToItsOwnState) {
    Game().ResetAll();
    SaveSnapshot original;
    original.state.TextSize = 31;
    original.player.X = 7;
    original.map_reading.section_start = 12;

    const SaveSnapshot constructed(original);
    SaveSnapshot assigned;
    assigned = original;
    for (const SaveSnapshot* copy : {&constructed, const_cast<const SaveSnapshot*>(&assigned)}) {
        EXPECT_EQ(copy->state.TextSize, 31);
        EXPECT_EQ(copy->player.X, 7);
        EXPECT_EQ(copy->map_reading.section_start, 12u);
        EXPECT_EQ(copy->variables.LinkedSystemState, &copy->state);
    }
    const SaveSnapshot& itself = assigned;
    assigned = itself;
    EXPECT_EQ(assigned.state.TextSize, 31);
    EXPECT_EQ(assigned.variables.LinkedSystemState, &assigned.state);
    EXPECT_EQ(original.variables.LinkedSystemState, &original.state);
    Game().ResetAll();
}

}  // namespace
