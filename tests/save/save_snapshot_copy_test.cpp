// A copied snapshot holds the parts of the one it was copied from, and its variable store reads
// the system values from the copy's own SystemState, never from the original's.

#include <gtest/gtest.h>

#include "core/game_state.h"
#include "save/snapshot/save_snapshot.h"

namespace {

TEST(SaveSnapshotCopy, CopiesThePartsAndLinksTheStoreToItsOwnState) {
    Game().ResetAll();
    SaveSnapshot original;
    original.State.TextSize = 31;
    original.Player.X = 7;
    original.LastMapRead.section_start = 12;

    const SaveSnapshot constructed(original);
    SaveSnapshot assigned;
    assigned = original;
    for (const SaveSnapshot* copy : {&constructed, const_cast<const SaveSnapshot*>(&assigned)}) {
        EXPECT_EQ(copy->State.TextSize, 31);
        EXPECT_EQ(copy->Player.X, 7);
        EXPECT_EQ(copy->LastMapRead.section_start, 12u);
        EXPECT_EQ(copy->Variables.LinkedSystemState, &copy->State);
    }
    const SaveSnapshot& itself = assigned;
    assigned = itself;
    EXPECT_EQ(assigned.State.TextSize, 31);
    EXPECT_EQ(assigned.Variables.LinkedSystemState, &assigned.State);
    EXPECT_EQ(original.Variables.LinkedSystemState, &original.State);
    Game().ResetAll();
}

}  // namespace
