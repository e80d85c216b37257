// Memory running out while the game runs, in a command or elsewhere in a frame: the error
// screen says so, the save slot written just before reaches its file, and the run ends as a
// failure. The failure is injected: this test program's allocator can be told to refuse one
// request of a given size, or every request, as the system's does when memory is gone; nothing
// here exhausts the machine's memory.

#include "core/errors/out_of_memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "core/errors/error_box.h"
#include "core/errors/error_log.h"
#include "core/errors/pending_saves.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "interpreter/interpreter_script_support.h"
#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"
#include "messages/message_dictionary.h"
#include "out_of_memory/refused_allocation.h"
#include "runtime/startup/run_game.h"
#include "save/save_test_game.h"
#include "support/temp_dir.h"

namespace refused_allocation {

std::atomic<std::size_t> refused_size{0};
std::atomic<bool> refuse_all{false};

}  // namespace refused_allocation

using refused_allocation::refuse_all;
using refused_allocation::refused_size;

// The allocator of this test program: the system's, except for the refused requests.
void* operator new(std::size_t size) {
    if (refuse_all.load(std::memory_order_relaxed)) throw std::bad_alloc();
    std::size_t refused = refused_size.load(std::memory_order_relaxed);
    if (refused != 0 && size == refused && refused_size.compare_exchange_strong(refused, 0)) {
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

using namespace script;
namespace fs = std::filesystem;

constexpr int32_t kVar = 2'000'000;
constexpr const char* kOutOfMemory = "メモリが不足したため、ゲームを続けられません";

// 222: variable `giver` goes into variable `inner` of save slot `slot`, written at the flush.
json WriteSave(int32_t giver, int32_t slot, int32_t inner) {
    return Cmd(CommandCode::kWriteSaveVariable, {giver, slot, inner, 0});
}

json GameWith(json commands) {
    json game = save_test::SaveGame();
    game["common_events"] = {{"events", json::array({RunOnce(std::move(commands))})}};
    return game;
}

// The string command of text place n (5 to 9) of the running common event: operation 0 sets it
// to `text`, 1 appends `text`.
json Text(int32_t n, int32_t operation, const std::string& text) {
    return Cmd(CommandCode::kStringOperation, {Self(n), operation << 8, 0}, 0, {text});
}

TEST(OutOfMemory, ACommandThatRunsOutEndsTheGameAfterItsMessage) {
    // Line 3 appends 5,000 characters to a text of 1,000: the grown text needs a block of 6,001
    // bytes, a size that nothing else in the game asks for, and the allocator refuses it.
    test_support::FrameDriver game(GameWith(
        {Set(kVar + 0, 5), WriteSave(kVar + 0, 8, kVar + 10), Text(5, 0, std::string(1000, 'a')),
         Text(5, 1, std::string(5000, 'b')), Set(kVar + 2, 1)}));
    test_support::FrameCallbacks callbacks;
    callbacks.before_frame = [](int frame) {
        if (frame == 1) refused_size = 6001;
    };
    EXPECT_EQ(game.Run(3, callbacks), -1);
    refused_size = 0;
    EXPECT_EQ(ShutdownGame(-1), 1);
    EXPECT_EQ(game.Variable(kVar + 2), 0) << "nothing after the failed command runs";
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_EQ(game.Errors()[0].line1, LookupMessageText(kOutOfMemory));
    EXPECT_NE(game.Errors()[0].line2.find("3]"), std::string::npos)
        << "the line that failed: " << game.Errors()[0].line2;
    EXPECT_GT(fs::file_size(game.PathOf("Save/SaveData08.sav")), 100u) << "the pending save";
}

TEST(OutOfMemory, AFrameThatRunsOutEndsTheGameAfterItsMessage) {
    test_support::FrameDriver game(GameWith({Set(kVar + 0, 5), WriteSave(kVar + 0, 8, kVar + 10)}));
    EXPECT_EQ(game.Run(3,
                       [](int frame) {
                           if (frame == 1) throw std::bad_alloc();
                       }),
              -1);
    EXPECT_EQ(game.FramesRun(), 1);
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_EQ(game.Errors()[0].line1, LookupMessageText(kOutOfMemory));
    EXPECT_GT(fs::file_size(game.PathOf("Save/SaveData08.sav")), 100u) << "the pending save";
}

// Memory running out before the first frame, while the start reads the game's files: the same
// message, the run ends as a failure and the process with status 1, instead of an exception that
// no one catches. Each file is made large enough that the start's request for its bytes has a
// size of its own, and that request is refused. The database and the common events are
// scrambled: a plain file is read where it lies, without a request for its bytes.
TEST(OutOfMemory, ARunOutWhileTheStartReadsTheGameEndsAfterItsMessage) {
    const std::string long_text(6000, 'x');
    json database_type = {{"name", "Big"},
                          {"items", json::array({{{"name", "Text"}, {"kind", "text"}}})},
                          {"rows", json::array({{{"cells", json::array({long_text})}}})}};
    json game = GameWith({Cmd(CommandCode::kComment, {}, 0, {std::string(7000, 'c')})});
    game["user_database"] = {
        {"form", "scrambled"}, {"seeds", {7, 8, 9}}, {"types", json::array({database_type})}};
    game["common_events"]["form"] = "scrambled";
    game["common_events"]["seeds"] = {4, 5, 6};
    game["maps"][0]["events"] = json::array(
        {{{"id", 0}, {"name", std::string(9000, 'm')}, {"pages", json::array({json::object()})}}});
    // The start map is read in the first frame, under the frame loop's handler; the others
    // before it.
    const char* files[] = {"Data/BasicData/DataBase.dat", "Data/BasicData/CommonEvent.dat",
                           "Data/MapData/Start.mps"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        test_support::FrameDriver driver(game);
        refused_size = fs::file_size(driver.PathOf(file));
        const int result = driver.Run(3);
        const bool refused = refused_size == 0;
        refused_size = 0;
        EXPECT_TRUE(refused) << "the file was read with a request of its own size";
        EXPECT_EQ(result, -1);
        EXPECT_EQ(ShutdownGame(result), 1);
        EXPECT_EQ(driver.FramesRun(), 0);
        bool shown = false;
        for (const auto& box : driver.Backend().MessageBoxes())
            shown = shown || box.text.find(LookupMessageText(kOutOfMemory)) != std::string::npos;
        for (const auto& error : driver.Errors())
            shown = shown || error.line1 == LookupMessageText(kOutOfMemory);
        EXPECT_TRUE(shown);
    }
}

// Memory gone for good: every request is refused while the game ends, so the error screen
// cannot be shown. The message and where the game was still reach standard error and the error
// log, as the error screen's entry would read, and the game ends.
TEST(OutOfMemory, WithEveryRequestRefusedTheEndStillSaysWhyAndWhere) {
    Game().ResetAll();
    test_support::TempDir dir;
    Game().globals.ProgramFolder = dir.path().string() + "/";
    ASSERT_TRUE(DeleteErrorLog());
    ASSERT_TRUE(WriteErrorLog("an earlier error"));
    PrepareOutOfMemoryExit();
    Game().control.RunState = 1;
    Game().run.RunningMapEventId = 14;
    Game().run.RunningCommonEventId = 3;
    Game().run.RunningLine = 27;
    // Had the error screen come up after all, it would draw and wait on nothing here.
    ErrorBox().Draw = [](const std::string&, const std::string&, const std::string&) {};
    ErrorBox().Wait = [] {};
    bool saves_asked = false;
    PendingSaves().Write = [&saves_asked] {
        saves_asked = true;
        std::string needs_memory(100, 's');
    };
    testing::internal::CaptureStderr();
    refuse_all = true;
    EndGameOutOfMemory();
    refuse_all = false;
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(GameRanOutOfMemory());
    EXPECT_EQ(Game().control.RunState, -1);
    EXPECT_EQ(Game().control.CommandCounter, kCommandLimitPerFrame);
    EXPECT_TRUE(saves_asked);
    const std::string message = LookupMessageText(kOutOfMemory);
    const std::string location = FormatProcessingLocation();
    EXPECT_EQ(output, "pelta: " + message + " " + location + "\n");
    EXPECT_EQ(dir.Read(kErrorLogName), "an earlier error\r\r\n" + message + "\r\r\n" + location +
                                           "\r\r\n\r\r\n--------------------\r\r\n");
    ResetErrorBox();
    ResetPendingSaves();
    Game().ResetAll();
}

// Before the game runs, the error screen stays quiet and logs nothing: the message goes to
// standard error alone.
TEST(OutOfMemory, WithEveryRequestRefusedBeforeTheGameRunsOnlyStandardErrorHearsOfIt) {
    Game().ResetAll();
    test_support::TempDir dir;
    Game().globals.ProgramFolder = dir.path().string() + "/";
    ASSERT_TRUE(DeleteErrorLog());
    PrepareOutOfMemoryExit();
    Game().control.RunState = 0;
    testing::internal::CaptureStderr();
    refuse_all = true;
    EndGameOutOfMemory();
    refuse_all = false;
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find(LookupMessageText(kOutOfMemory)), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(dir.path() / kErrorLogName));
    EXPECT_TRUE(GameRanOutOfMemory());
    Game().ResetAll();
}

// Images are let go by destructors, which cannot pass a failure on: deleting one asks for no
// memory, also where slots were freed and taken again before.
TEST(OutOfMemory, ImagesAreDeletedWithEveryRequestRefused) {
    kit::UseHeadlessBackend();
    kit::Graphics gfx(16, 16);
    std::vector<int> images;
    const int sizes[][2] = {{3, 5}, {1, 1}, {7, 2}, {4, 4}, {2, 9}, {6, 3}, {5, 5}};
    for (const auto& size : sizes) {
        kit::Bitmap bitmap;
        bitmap.width = size[0];
        bitmap.height = size[1];
        bitmap.pixels.assign(size_t(size[0]) * size_t(size[1]), 0xFF102030u);
        images.push_back(gfx.AddBitmap(std::move(bitmap)));
        ASSERT_GE(images.back(), 0);
    }
    gfx.DeleteImage(images[1]);
    gfx.DeleteImage(images[4]);
    images.erase(images.begin() + 4);
    images.erase(images.begin() + 1);
    kit::Bitmap again;
    again.width = again.height = 2;
    again.pixels.assign(4, 0);
    images.push_back(gfx.AddBitmap(std::move(again)));
    refuse_all = true;
    bool refused = false;
    try {
        for (const int image : images) gfx.DeleteImage(image);
    } catch (const std::bad_alloc&) {
        refused = true;
    }
    refuse_all = false;
    EXPECT_FALSE(refused) << "deleting an image asked for memory";
}

// What memory that runs out in the shut-down meets: the message once, and the process ends with
// status 1 at once.
TEST(OutOfMemoryDeathTest, TheProcessEndsWithStatusOneAndTheMessageOnce) {
    Game().ResetAll();
    PrepareOutOfMemoryExit();
    const std::string message = LookupMessageText(kOutOfMemory);
    EXPECT_EXIT(
        {
            refuse_all = true;
            EndProcessOutOfMemory();
        },
        testing::ExitedWithCode(1), "^pelta: " + message + " [^\n]*\n$");
    EXPECT_EXIT(
        {
            refuse_all = true;
            EndGameOutOfMemory();
            EndProcessOutOfMemory();
        },
        testing::ExitedWithCode(1), "^pelta: " + message + " [^\n]*\n$");
    Game().ResetAll();
}

}  // namespace
