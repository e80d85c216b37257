/*
 * Checks that WriteGame throws runtime_error when the description is a JSON array.
 */
#include "game_description.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

TEST(GameDescription, RefusesADescriptionThatIsNotAnObject) {
    test_support::TempDir dir;
    EXPECT_THROW(gamebuild::WriteGame(nlohmann::json::array(), dir.path(), dir.path() / "game"),
                 std::runtime_error);
}
