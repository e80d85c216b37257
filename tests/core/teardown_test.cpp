// The order in which the process ends: the game state, destroyed when the process exits by any
// path (the end of main, exit() from a library's error handler), still finds the kit it hands
// its images and windows back to.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "core/game_state.h"
#include "kit/backend/backend.h"
#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"

namespace {

// A record of the game state that holds an image and knows the backend, as the map's tile
// renderer does; its destructor says (by the exit status) whether the kit was still there.
struct KitUser {
    int image = -1;
    const kit::Backend* backend = nullptr;
    KitUser() = default;
    KitUser& operator=(const KitUser&) = default;
    ~KitUser() {
        if (image < 0) return;
        int width = 0, height = 0;
        if (!kit::Gfx().GetImageSize(image, &width, &height)) _exit(3);
        if (&kit::CurrentBackend() != backend) _exit(4);
        kit::Gfx().DeleteImage(image);
    }
};

void ExitWithKitBuiltAfterGameState() {
    // The game state first, the kit's objects after it: destroyed in the reverse order, the
    // kit would go first.
    GameState& game = Game();
    kit::UseHeadlessBackend();
    KitUser& user = game.Part<KitUser>();
    user.image = kit::Gfx().CreateImage(4, 4);
    user.backend = &kit::CurrentBackend();
    if (user.image < 0) _exit(2);
    std::exit(0);
}

TEST(TeardownDeathTest, GameStateEndsBeforeTheKitItUses) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithKitBuiltAfterGameState(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
