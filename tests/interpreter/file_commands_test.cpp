// The file and system commands: 1000's files and folders (made, copied, deleted, refused), its
// screenshots and real-time wait, and 1002 ending the main event.

#include "commands/file_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/imagecache/image_cache.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter_script_support.h"
#include "kit/gfx/image_codec.h"
#include "messages/message_dictionary.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_range.h"
#include "presentation/windows/message_window.h"
#include "support/frame_driver.h"
#include "support/picture_requests.h"
#include "support/temp_dir.h"

namespace {

using namespace script;
namespace fs = std::filesystem;

constexpr const char* kOutside =
    "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
constexpr const char* kCopyFailed = "ファイルのコピーに失敗しました。";
constexpr const char* kDataRefused =
    "Dataフォルダ内の操作、または上位フォルダ(../)や(./)の指定はできません。";

json File(int32_t sub_code, std::string path, std::string second = "", int32_t number = 0) {
    return Cmd(CommandCode::kFileOperation, {sub_code, number}, 0,
               {std::move(path), std::move(second)});
}

test_support::FrameDriverOptions WithFiles(std::map<std::string, std::string> files) {
    test_support::FrameDriverOptions options;
    options.files = std::move(files);
    return options;
}

struct FileCase {
    const char* what;
    std::vector<json> commands;
    // Files below the game folder after the run: name -> contents ("" absent).
    std::vector<std::pair<std::string, std::string>> files_after{};
    std::vector<std::string> folders_after{};
    const char* error = nullptr;  // line 1 of the one error shown
    std::string error_line2{};
};

TEST(FileOperationCommand, MakesCopiesAndDeletesFilesInsideTheGameFolderOnly) {
    const FileCase cases[] = {
        {"a folder", {File(1, "Made")}, {}, {"Made"}},
        {"a folder in a missing folder is not made and not reported",
         {File(1, "Missing/Made")},
         {},
         {}},
        {"a folder that exists is no error", {File(1, "Keep"), File(1, "Keep")}, {}, {"Keep"}},
        {"a copy", {File(2, "src.txt", "dst.txt")}, {{"dst.txt", "source"}}},
        {"a copy replaces its target",
         {File(2, "src.txt", "old.txt")},
         {{"old.txt", "source"}, {"src.txt", "source"}}},
        {"a copy into a folder",
         {File(2, "src.txt", "Data\\copy.txt")},
         {{"Data/copy.txt", "source"}}},
        {"a copy onto itself is refused and keeps the file",
         {File(2, "src.txt", "src.txt")},
         {{"src.txt", "source"}},
         {},
         kCopyFailed,
         "src.txt => src.txt"},
        {"a copy onto itself under another case",
         {File(2, "Data\\x.txt", "data/X.TXT")},
         {{"Data/x.txt", "data"}},
         {},
         kCopyFailed,
         "Data\\x.txt => data/X.TXT"},
        {"a copy onto a folder keeps the folder",
         {File(1, "Made"), File(2, "src.txt", "made")},
         {{"src.txt", "source"}},
         {"Made"},
         kCopyFailed,
         "src.txt => made"},
        {"a missing source",
         {File(2, "none.txt", "dst.txt")},
         {{"dst.txt", ""}},
         {},
         kCopyFailed,
         "none.txt => dst.txt"},
        {"a target that cannot be written",
         {File(2, "src.txt", "Missing/dst.txt")},
         {},
         {},
         kCopyFailed,
         "src.txt => Missing/dst.txt"},
        {"a source outside",
         {File(2, "../src.txt", "dst.txt")},
         {{"dst.txt", ""}},
         {},
         kOutside,
         "../src.txt"},
        {"a target outside", {File(2, "src.txt", "C:/dst.txt")}, {}, {}, kOutside, "C:/dst.txt"},
        {"a delete", {File(3, "old.txt")}, {{"old.txt", ""}, {"src.txt", "source"}}},
        {"a delete of a missing file is quiet", {File(3, "none.txt")}, {{"old.txt", "old"}}},
        {"a delete in the data folder",
         {File(3, "data/x.txt")},
         {{"Data/x.txt", "data"}},
         {},
         kDataRefused,
         "data/x.txt"},
        {"a delete with a backslash in the data folder",
         {File(3, "DATA\\x.txt")},
         {{"Data/x.txt", "data"}},
         {},
         kDataRefused,
         "DATA\\x.txt"},
        {"a delete outside",
         {File(3, "./old.txt")},
         {{"old.txt", "old"}},
         {},
         kOutside,
         "./old.txt"},
        {"a folder outside", {File(1, "/tmp/x")}, {}, {}, kOutside, "/tmp/x"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::FrameDriver game(
            Game(json::array({RunOnce(json(c.commands))})),
            WithFiles({{"src.txt", "source"}, {"old.txt", "old"}, {"Data/x.txt", "data"}}));
        ASSERT_EQ(game.Run(2), 0);
        for (const auto& [name, contents] : c.files_after) {
            EXPECT_EQ(game.ReadFile(name), contents) << name;
        }
        for (const std::string& folder : c.folders_after) {
            EXPECT_TRUE(fs::is_directory(game.PathOf(folder))) << folder;
        }
        EXPECT_FALSE(fs::exists(game.PathOf("Missing")));
        if (c.error == nullptr) {
            for (const auto& e : game.Errors()) ADD_FAILURE() << e.line1 << " / " << e.line2;
        } else {
            ASSERT_EQ(game.Errors().size(), 1u);
            EXPECT_EQ(game.Errors()[0].line1, LookupMessageText(c.error));
            EXPECT_EQ(game.Errors()[0].line2, c.error_line2);
        }
    }
}

// The game's own settings file copied onto itself, by 1000 and by 10001 under another case of
// its name: it is kept whole, and the copies leave no stray file beside it.
TEST(FileOperationCommand, TheGameDataCopiedOntoItselfIsKept) {
    test_support::FrameDriver game(Game(json::array({RunOnce({
        File(2, "Data/BasicData/Game.dat", "data/basicdata/GAME.DAT"),
        Cmd(CommandCode::kSystemCommand, {18}, 0,
            {"Data/BasicData/Game.dat>>DATA/BasicData/Game.dat"}),
    })})));
    const std::string before = game.ReadFile("Data/BasicData/Game.dat");
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(game.Run(2), 0);
    EXPECT_EQ(game.ReadFile("Data/BasicData/Game.dat"), before);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(game.PathOf("Data/BasicData")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(std::count(names.begin(), names.end(), "Game.dat"), 1);
    for (const std::string& name : names) EXPECT_EQ(name.find(".copy-"), std::string::npos) << name;
    ASSERT_EQ(game.Errors().size(), 1u);  // 1000 reports its failure; 10001 stays quiet
    EXPECT_EQ(game.Errors()[0].line1, LookupMessageText(kCopyFailed));
}

// A link inside the game folder that leads out of it: nothing outside is read, written or
// deleted through it, and a link itself is deleted as a file, never followed.
TEST(FileOperationCommand, NeverFollowsALinkOutOfTheGameFolder) {
    test_support::TempDir outside;
    outside.Write("secret.txt", "secret");
    outside.Write("victim.txt", "victim");
    test_support::FrameDriver game(Game(json::array({RunOnce({
                                       File(2, "out/secret.txt", "leak.txt"),
                                       File(2, "src.txt", "out/planted.txt"),
                                       File(3, "out/victim.txt"),
                                       File(2, "src.txt", "victim-link.txt"),
                                       File(3, "secret-link.txt"),
                                       File(1, "out/made"),
                                       File(4, "out/shot.png"),
                                   })})),
                                   WithFiles({{"src.txt", "source"}}));
    fs::create_directory_symlink(outside.path(), game.PathOf("out"));
    fs::create_symlink(outside.path() / "victim.txt", game.PathOf("victim-link.txt"));
    fs::create_symlink(outside.path() / "secret.txt", game.PathOf("secret-link.txt"));
    ASSERT_EQ(game.Run(2), 0);
    EXPECT_EQ(game.ReadFile("leak.txt"), "");
    EXPECT_FALSE(fs::exists(outside.path() / "planted.txt"));
    EXPECT_EQ(outside.Read("victim.txt"), "victim");
    EXPECT_EQ(outside.Read("secret.txt"), "secret");
    EXPECT_FALSE(fs::exists(outside.path() / "made"));
    EXPECT_FALSE(fs::exists(outside.path() / "shot.png"));
    // The copy onto a link replaced the link by a file in the game folder.
    EXPECT_FALSE(fs::is_symlink(game.PathOf("victim-link.txt")));
    EXPECT_EQ(game.ReadFile("victim-link.txt"), "source");
    EXPECT_FALSE(fs::exists(fs::symlink_status(game.PathOf("secret-link.txt"))));
    // The two copies and the screenshot report their failure.
    EXPECT_EQ(game.Errors().size(), 3u);
}

// A screenshot written to a file is shown at once by the pictures that show that file: the
// image cache forgets the file's old image and the pictures load it again. A screenshot that
// failed refreshes nothing.
TEST(FileOperationCommand, SavesTheScreenAsPngAndJpegAndRefreshesTheCachedImage) {
    const std::vector<uint32_t> green(16, 0xFF00FF00u);
    const std::vector<uint8_t> small =
        kit::EncodePng(kit::PixelRows{green.data(), 4, 4, 4 * 4, true});
    test_support::FrameDriver game(
        Game(json::array({RunOnce({
            File(4, "shot.png"),
            File(0, "Data/Picture/shot.jpg"),
            File(0, "Missing/shot.jpg"),
        })})),
        WithFiles({{"Data/Picture/keep.txt", ""},
                   {"shot.png", std::string(small.begin(), small.end())}}));
    // Before the commands run: a picture of the file outside the data folder (so named from
    // it), a cached image under the name the data-folder screenshot refreshes, and one under the
    // name of the screenshot that fails.
    const auto before_commands = [](int frame) {
        if (frame != 1) return;
        PictureRequest args;
        args.name = "../shot.png";
        test_support::RunPictures(LivePictures(), 1, 1, args);
        AddCachedImage("Data/Picture/shot.jpg", 1, 1, kit::Gfx().CreateImage(4, 4), 0);
        AddCachedImage("../Missing/shot.jpg", 1, 1, kit::Gfx().CreateImage(4, 4), 0);
    };
    ASSERT_EQ(game.Run(2, test_support::FrameCallbacks{before_commands, {}}), 0);
    const std::string png = game.ReadFile("shot.png");
    const std::string jpeg = game.ReadFile("Data/Picture/shot.jpg");
    auto as_bytes = [](const std::string& s) {
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    };
    const auto png_image = kit::DecodePng(as_bytes(png));
    const auto jpeg_image = kit::DecodeJpeg(as_bytes(jpeg));
    ASSERT_TRUE(png_image.has_value());
    ASSERT_TRUE(jpeg_image.has_value());
    EXPECT_EQ(png_image->width, Game().globals.ScreenWidth);
    EXPECT_EQ(png_image->height, Game().globals.ScreenHeight);
    EXPECT_EQ(jpeg_image->width, Game().globals.ScreenWidth);
    // The picture shows the screenshot now, not the small green image it showed before.
    const PictureList& pictures = LivePictures();
    const size_t index = size_t(pictures.FindPicture(1));
    ASSERT_LT(index, pictures.Pictures.size());
    const Picture& picture = pictures.Pictures[index];
    ASSERT_EQ(picture.Number, 1);
    EXPECT_EQ(picture.CellWidth, Game().globals.ScreenWidth);
    EXPECT_EQ(picture.CellHeight, Game().globals.ScreenHeight);
    EXPECT_EQ(FindCachedImage("Data/Picture/shot.jpg", 1, 1), -1);
    EXPECT_NE(FindCachedImage("../Missing/shot.jpg", 1, 1), -1);
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_EQ(game.Errors()[0].line1, LookupMessageText("スクリーンショットの保存に失敗しました."));
    EXPECT_EQ(game.Errors()[0].line2, "Missing/shot.jpg");
}

TEST(FileOperationCommand, TheRealTimeWaitAddsToTheDebtAndNeverBelowZero) {
    struct Case {
        const char* what;
        std::vector<int32_t> waits;
        int32_t debt;
    };
    const Case cases[] = {
        {"one wait", {40}, 40},
        {"two waits add up", {40, 25}, 65},
        {"a negative wait shortens a pending one", {40, -15}, 25},
        {"-100 while 40 are pending leaves 0", {40, -100}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json commands = json::array();
        for (int32_t wait : c.waits) commands.push_back(File(5, "", "", wait));
        int32_t debt = -1;
        test_support::FrameDriver game(Game(json::array({RunOnce(commands)})));
        ASSERT_EQ(game.Run(1, [&](int) { debt = Game().control.WaitDebt; }), 0);
        EXPECT_EQ(debt, c.debt);
    }
}

// The save manager keeps the slots it wrote: a save file the game deletes is forgotten with the
// file, so a read of it afterwards finds no save instead of the kept copy.
TEST(FileOperationCommand, TheDeleteMakesTheSaveManagerForgetTheFile) {
    const int32_t kSaved = SelfOf(0, 1);
    test_support::FrameDriver game(Game(json::array({RunOnce({
        Set(Self(1), 5),
        Cmd(CommandCode::kSaveOrLoadSlot, {0, 1}),
        Cmd(CommandCode::kReadSaveVariable, {Self(2), 1, kSaved, 0}),
        File(3, "Save/SaveData01.sav"),
        Cmd(CommandCode::kReadSaveVariable, {Self(3), 1, kSaved, 0}),
    })})));
    ASSERT_EQ(game.Run(2), 0);
    EXPECT_FALSE(fs::exists(game.PathOf("Save/SaveData01.sav")));
    EXPECT_EQ(game.Variable(SelfOf(0, 2)), 5) << "the slot as saved";
    EXPECT_EQ(game.Variable(SelfOf(0, 3)), 0) << "no slot after the delete";
}

// The main event shows a message and would go on after it; a parallel event ends it.
TEST(EndMainEventCommand, EndsTheMainEventWithItsWindowClosed) {
    const json main_event = Event(
        {Set(Self(99), 1), Cmd(CommandCode::kShowMessage, {}, 0, {"Waiting"}), Set(Self(2), 1)},
        0x21, Self(99), 0);
    const json ender = Event({Cmd(CommandCode::kWait, {5}), Cmd(CommandCode::kEndMainEvent),
                              Set(Self(3), 1), Cmd(CommandCode::kWait, {1000})},
                             3);
    std::vector<bool> open;
    test_support::FrameDriver game(Game(json::array({main_event, ender})));
    ASSERT_EQ(game.Run(12, [&](int) { open.push_back(TheMessageWindow().IsOpen); }), 0);
    EXPECT_TRUE(open[2]) << "the message shows before the end";
    EXPECT_FALSE(open.back());
    EXPECT_FALSE(MainInterpreter().IsInterpreterRunning());
    EXPECT_EQ(game.Variable(SelfOf(0, 2)), 0) << "nothing after the message ran";
    EXPECT_EQ(game.Variable(SelfOf(1, 3)), 1) << "the ending event goes on";
    EXPECT_EQ(Interpreters().MainEventEndRequest, 0);
}

TEST(EndMainEventCommand, DoesNothingWhileNoMainEventRuns) {
    const json ender = Event(
        {Cmd(CommandCode::kEndMainEvent), Set(Self(3), 1), Cmd(CommandCode::kWait, {1000})}, 3);
    int32_t request = -1;
    test_support::FrameDriver game(Game(json::array({ender})));
    ASSERT_EQ(game.Run(2, [&](int) { request = Interpreters().MainEventEndRequest; }), 0);
    EXPECT_EQ(request, 0);
    EXPECT_EQ(game.Variable(SelfOf(0, 3)), 1);
}

}  // namespace
