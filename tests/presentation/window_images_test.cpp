// The images the message window, the choice window and the icon list own: loading them again
// replaces the earlier ones, and replacing the record that holds them deletes them.

#include <gtest/gtest.h>

#include <vector>

#include "presentation/fonts/font_cache.h"
#include "window_fixture.h"

namespace {

using namespace window_test;

class WindowImagesTest : public WindowFixture {};

TEST_F(WindowImagesTest, TheRecordThatHoldsTheImagesOwnsThem) {
    dir_.Write("Data/BasicData/icon001.png", Png(4, 4, std::vector<uint32_t>(16, 0xFF336699)));
    dir_.Write("Data/BasicData/icon002.png", Png(4, 4, std::vector<uint32_t>(16, 0xFF996633)));
    struct Case {
        const char* what;
        void (*load)();
        void (*replace_record)();
        int images;
    };
    const Case cases[] = {
        // The key-wait cursor.
        {"message window", LoadMessageSkin, [] { Game().ReplacePart<MessageWindow>(); }, 1},
        // The frame and its 9 pieces, the cursor and its 18 pieces.
        {"choice window", LoadChoiceSkin, [] { Game().ReplacePart<ChoiceWindow>(); }, 10 + 19},
        {"icons", LoadIconList, [] { Game().ReplacePart<FontCache>(); }, 2},
    };
    kit::Graphics& gfx = kit::Gfx();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.replace_record();
        const int images = gfx.ImageCount();
        c.load();
        EXPECT_EQ(gfx.ImageCount(), images + c.images);
        c.load();
        EXPECT_EQ(gfx.ImageCount(), images + c.images) << "loading again replaces them";
        c.replace_record();
        EXPECT_EQ(gfx.ImageCount(), images);
    }
    EXPECT_TRUE(errors_.empty());
}

}  // namespace
