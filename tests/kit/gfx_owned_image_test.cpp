// Owned image handles: each image is deleted exactly once, by its one owner.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kit/backend/headless_backend.h"
#include "kit/gfx/owned_image.h"

namespace {

bool Exists(int handle) {
    return kit::Gfx().GetImageSize(handle, nullptr, nullptr);
}

class OwnedImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::UseHeadlessBackend();
        kit::ResetGfx(32, 24);
    }
    int NewImage() { return kit::Gfx().CreateImage(4, 4); }
};

TEST_F(OwnedImageTest, TheOwnerDeletesItsImageWhenDestroyedOrReplaced) {
    kit::Graphics& gfx = kit::Gfx();
    const int first = NewImage(), second = NewImage();
    {
        kit::OwnedImage owner(first);
        EXPECT_EQ(owner.get(), first);
        owner.Reset(second);
        EXPECT_FALSE(Exists(first));
        EXPECT_TRUE(Exists(second));
        owner.Reset(second);  // taking the image it owns keeps it
        EXPECT_TRUE(Exists(second));
    }
    EXPECT_FALSE(Exists(second));
    EXPECT_EQ(gfx.ImageCount(), 0);

    kit::OwnedImage none(kit::kNoImage);
    EXPECT_FALSE(none.has_image());
    none.Reset(-5);
    EXPECT_EQ(none.get(), kit::kNoImage);
}

// Moving hands the image over: it is deleted once, by the last owner, also inside containers that
// move their elements as they grow.
TEST_F(OwnedImageTest, MovingHandsTheImageOver) {
    const int image = NewImage();
    kit::OwnedImage first(image);
    kit::OwnedImage second(std::move(first));
    EXPECT_FALSE(first.has_image());
    EXPECT_EQ(second.get(), image);
    kit::OwnedImage third;
    third = std::move(second);
    EXPECT_TRUE(Exists(image));
    third = kit::OwnedImage();
    EXPECT_FALSE(Exists(image));

    std::vector<int> handles;
    {
        std::vector<kit::OwnedImage> list;
        for (int i = 0; i < 40; ++i) {
            list.emplace_back(NewImage());
            handles.push_back(list.back().get());
        }
        EXPECT_EQ(kit::HandlesOf(list), handles);
        for (int handle : handles) EXPECT_TRUE(Exists(handle));
        list.erase(list.begin() + 3);
        EXPECT_FALSE(Exists(handles[3]));
        EXPECT_EQ(kit::Gfx().ImageCount(), 39);
    }
    EXPECT_EQ(kit::Gfx().ImageCount(), 0);
}

TEST_F(OwnedImageTest, ReleaseGivesTheImageUpWithoutDeletingIt) {
    const int image = NewImage();
    int released = kit::kNoImage;
    {
        kit::OwnedImage owner(image);
        released = owner.Release();
        EXPECT_FALSE(owner.has_image());
    }
    EXPECT_EQ(released, image);
    EXPECT_TRUE(Exists(image));
}

// An owner that outlives its renderer deletes nothing in the renderer that replaced it, where the
// same number names another image.
TEST_F(OwnedImageTest, AnOwnerOutlivingItsRendererLeavesTheNewOneAlone) {
    kit::OwnedImage old_owner(NewImage());
    const int old_handle = old_owner.get();
    kit::ResetGfx(32, 24);
    const int new_image = NewImage();
    ASSERT_EQ(new_image, old_handle);  // the fresh table gives out the same number
    old_owner.Reset();
    EXPECT_TRUE(Exists(new_image));
    kit::OwnedImage new_owner(new_image);
}

}  // namespace
