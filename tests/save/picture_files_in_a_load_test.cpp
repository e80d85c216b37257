// The pictures of a save find their files again when a load applies it: a file the game folder
// holds (in any case) is shown, a missing one gives the picture read error naming the path and
// leaves its picture without an image, and a file that appears between two loads is found by the
// second.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/game_state.h"
#include "kit/gfx/image_codec.h"
#include "messages/message_dictionary.h"
#include "presentation/pictures/picture.h"
#include "save/manager/save_manager.h"
#include "save/services/save_services.h"
#include "save_test_game.h"

namespace {

using namespace save_test;

std::string RedSquare() {
    std::vector<uint32_t> pixels(8 * 8, 0xFFFF0000u);
    const std::vector<uint8_t> png = kit::EncodePng({pixels.data(), 8, 8, 8 * 4, true});
    return std::string(png.begin(), png.end());
}

struct Shown {
    int32_t number = 0;
    bool has_image = false;
    int32_t width = 0;
    bool operator==(const Shown&) const = default;
};

std::vector<Shown> PicturesNow() {
    std::vector<Shown> now;
    for (const Picture& p : LivePictures().Pictures)
        now.push_back({p.Number, p.Image != 0 && p.NotShown == 0, p.ImageWidth});
    return now;
}

TEST(PictureFilesInALoad, FoundFilesAreShownAndMissingOnesReportedEveryLoad) {
    const struct {
        int32_t number;
        std::string name;
    } pictures[] = {
        {1, "Picture/red.png"}, {2, "Picture/none.png"}, {3, "Picture/Late.png"},
        {4, "picture/RED.PNG"}, {5, "Nowhere/none.png"},
    };
    test_support::FrameDriverOptions options;
    options.files = {{"Data/Picture/red.png", RedSquare()}};
    test_support::FrameDriver game(SaveGame(), options);
    std::vector<std::vector<Shown>> loads;
    // The first two lines of each error a load kept to show (its messages wait until it is over).
    std::vector<std::vector<std::string>> errors;
    PlayFrames(game, 1, [&](int) {
        PictureList& list = LivePictures();
        list.ClearPictures(false);
        for (const auto& picture : pictures) {
            Picture& p = list.Pictures.emplace_back();
            p.Number = picture.number;
            p.FileName = picture.name;
        }
        list.RebuildPictureIndex();
        ASSERT_TRUE(SaveToSlot(1, kDefaultSavePrefix));
        for (int load = 0; load < 3; ++load) {
            // Written behind the file layer's back, as another program would.
            if (load == 1) std::ofstream(game.PathOf("Data/Picture/Late.png")) << RedSquare();
            ForgetUnshownErrors();
            const size_t boxes = game.Backend().MessageBoxes().size();
            ASSERT_TRUE(LoadSlot(1, true, false, kDefaultSavePrefix));
            loads.push_back(PicturesNow());
            ShowUnshownErrors();
            std::vector<std::string> kept;
            if (game.Backend().MessageBoxes().size() > boxes) {
                const std::string text = game.Backend().MessageBoxes().back().text;
                for (size_t at = 0; at != std::string::npos;) {
                    const size_t end = text.find("\r\n\r\n", at);
                    const std::string error = text.substr(at, end - at);
                    const size_t second = error.find("\r\n", error.find("\r\n") + 2);
                    kept.push_back(error.substr(0, second));
                    at = end == std::string::npos ? end : end + 4;
                }
            }
            errors.push_back(kept);
        }
    });
    const std::vector<Shown> first = {
        {1, true, 8}, {2, false, 0}, {3, false, 0}, {4, true, 8}, {5, false, 0}};
    const std::vector<Shown> later = {
        {1, true, 8}, {2, false, 0}, {3, true, 8}, {4, true, 8}, {5, false, 0}};
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0], first);
    EXPECT_EQ(loads[1], later);
    EXPECT_EQ(loads[2], later);

    const std::string title = LookupMessageText("【ピクチャ表示】ファイル読み込みエラー");
    auto missing = [&](const std::string& name) {
        return title + "\r\n" +
               FormatMessageText(LookupMessageText("%s が見つかりません"),
                                 {Game().globals.DataFolderPath + name});
    };
    const std::vector<std::vector<std::string>> expected = {
        {missing("Picture/none.png"), missing("Picture/Late.png"), missing("Nowhere/none.png")},
        {missing("Picture/none.png"), missing("Nowhere/none.png")},
        {missing("Picture/none.png"), missing("Nowhere/none.png")},
    };
    EXPECT_EQ(errors, expected);
}

}  // namespace
