// Memory running out while the game runs, in a command or elsewhere in a frame: the error
// screen says so, the save slot written just before reaches its file, and the run ends as a
// failure. The failure is injected: this test program's allocator can be told to refuse one
// request of a given size, or every request, as the system's does when memory is gone; nothing
// here exhausts the machine's memory.

#include "core/errors/out_of_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "core/errors/error_box.h"
#include "core/errors/error_log.h"
#include "core/errors/module_failure_text.h"
#include "core/errors/pending_saves.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "interpreter/interpreter_script_support.h"
#include "kit/backend/headless_backend.h"
#include "kit/backend/sdl_backend.h"
#include "kit/files/folder_names.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/tiff_module.h"
#include "kit/movie/movie.h"
#include "kit/system/module_once.h"
#include "kit/text/face_registry.h"
#include "messages/message_dictionary.h"
#include "net/download/download_job.h"
#include "out_of_memory/refused_allocation.h"
#include "runtime/startup/run_game.h"
#include "save/save_test_game.h"
#include "support/movie_writer.h"
#include "support/screenless_sdl.h"
#include "support/standard_error.h"
#include "support/temp_dir.h"

namespace refused_allocation {

std::atomic<std::size_t> refused_size{0};
std::atomic<bool> refuse_all{false};
std::atomic<std::size_t> counted_from{0};
std::atomic<std::size_t> counted_below{0};
std::atomic<int> counted{0};
// While set, every request of a thread other than the tests' own is refused: memory gone for
// the threads the code under test starts, while the test (the game's thread) still has it.
std::atomic<bool> refuse_other_threads{false};
// While 0 or more, the number of requests still granted; every one after them is refused.
std::atomic<int> granted_before_refusal{-1};
// The thread the tests run on (made before main, on the process's first thread).
const std::thread::id tests_thread = std::this_thread::get_id();

}  // namespace refused_allocation

using refused_allocation::counted;
using refused_allocation::counted_below;
using refused_allocation::counted_from;
using refused_allocation::granted_before_refusal;
using refused_allocation::refuse_all;
using refused_allocation::refuse_other_threads;
using refused_allocation::refused_size;
using refused_allocation::tests_thread;

// The allocator of this test program: the system's, except for the refused requests.
void* operator new(std::size_t size) {
    if (refuse_all.load(std::memory_order_relaxed)) throw std::bad_alloc();
    if (granted_before_refusal.load(std::memory_order_relaxed) == 0) throw std::bad_alloc();
    if (granted_before_refusal.load(std::memory_order_relaxed) > 0) --granted_before_refusal;
    if (refuse_other_threads.load(std::memory_order_relaxed) &&
        std::this_thread::get_id() != tests_thread)
        throw std::bad_alloc();
    const std::size_t counted_least = counted_from.load(std::memory_order_relaxed);
    if (counted_least != 0 && size >= counted_least && size < counted_below.load()) ++counted;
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
// The form that answers a refusal with null (the movie module's libraries use it): without it,
// its blocks would come from the sanitizer's allocator and go back through the free above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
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

// Memory gone for the movie's decoding thread alone, while the game's thread still has it (a
// frame too large for what is left, say): the worker ends, and the game's thread meets the lack
// at its next frame as if it had decoded the frame itself, which ends the game with its message.
// Left on the worker, the movie would wait for its next frame for ever.
TEST(OutOfMemory, MemoryGoneOnTheMovieThreadAloneIsMetOnTheGameThread) {
    std::string error;
    std::unique_ptr<kit::SdlBackend> sdl = test_support::StartScreenlessSdl(&error);
    if (!sdl) GTEST_SKIP() << error;
    kit::SetBackend(std::move(sdl));
    kit::ResetGfx(320, 240);
    test_support::TempDir dir;
    const std::string path = (dir.path() / "clip.avi").string();
    ASSERT_TRUE(test_support::WriteTestMovie(path, 40));
    kit::MoviePlayer& movies = kit::Movies();
    const int image = movies.Open(path);
    ASSERT_GE(image, 0);
    movies.Play(image);
    refuse_other_threads = true;
    bool met = false;
    // The game's frames, each giving the worker a moment, until the lack is met: it comes at
    // the worker's next frame, long before the movie's 4 seconds have played.
    int frames = 0;
    for (; frames < 1200 && !met; ++frames) {
        try {
            movies.Advance(1000.0 / 60);
        } catch (const std::bad_alloc&) {
            met = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    refuse_other_threads = false;
    EXPECT_TRUE(met) << "after " << frames << " frames";
    movies.CloseAll();
    kit::UseHeadlessBackend();
}

// Memory gone for the thread that reads the font configuration ahead of the first font: the
// read is given up, which standard error hears of without memory being asked for, and the
// thread ends in order (an exception leaving it would abort the process).
TEST(OutOfMemory, TheFontConfigurationReadAheadGivesUpAndSaysSo) {
    testing::internal::CaptureStderr();
    refuse_other_threads = true;
    std::thread reader(
        [] { kit::ReadFontConfigAhead([] { std::string needs_memory(100, 'f'); }); });
    reader.join();
    refuse_other_threads = false;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pelta: memory ran out while the font configuration was read; it is read again "
              "when the first font is made\n");
}

// A folder read (the start's for the game's font files, the string command's file list) where
// memory runs out at any one of its requests, from the first to the last: the lack reaches the
// caller as std::bad_alloc, which ends the game with its message, or every name is read. The
// C++ library's directory iterator ends the process instead when the lack falls in its step.
TEST(OutOfMemory, AFolderReadPassesTheLackOnWhereverItFalls) {
    test_support::TempDir dir;
    constexpr int kFiles = 40;
    for (int i = 0; i < kFiles; ++i)
        dir.Write("a font file whose name is long, number " + std::to_string(i) + ".ttf", "x");
    const std::string folder = dir.path().string() + "/";
    int granted = 0;
    for (bool whole = false; !whole && granted < 1000; ++granted) {
        granted_before_refusal = granted;
        std::optional<std::vector<std::string>> names;
        try {
            names = kit::ReadFolderNames(folder);
        } catch (const std::bad_alloc&) {
        }
        granted_before_refusal = -1;
        whole = names.has_value();
        if (whole) {
            EXPECT_EQ(names->size(), size_t(kFiles));
        }
    }
    EXPECT_GT(granted, kFiles) << "each name was read with a request of its own";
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

// Two threads end the process for want of memory at once (the game's, as its frame ran out,
// and one of the player's own, as the MIDI module's load did): the message is said whichever
// ends it, never cut off by the other's end before the one that took it on has said it. Each
// start is a race of its own (one in seven to one in three lost the message before), so many
// are run.
TEST(OutOfMemoryDeathTest, TwoThreadsEndingAtOnceStillSayTheMessage) {
    Game().ResetAll();
    PrepareOutOfMemoryExit();
    const std::string message = LookupMessageText(kOutOfMemory);
    for (int start = 0; start < 60; ++start) {
        SCOPED_TRACE(start);
        EXPECT_EXIT(
            {
                PrepareOutOfMemoryExit();
                std::atomic<int> ready{0};
                auto end = [&ready] {
                    ++ready;
                    while (ready.load() < 2) {
                    }
                    EndProcessOutOfMemory();
                };
                std::thread other(end);
                end();
            },
            testing::ExitedWithCode(1), "pelta: " + message + " ");
    }
    Game().ResetAll();
}

// Memory gone for a download's worker thread (here at its first request, the temporary name of
// an archive to unpack): the download fails as one broken off does and says so without asking
// for memory, the game's thread learns it from the transfer's status, nothing is left in the
// folder, and nothing ends the process (an exception leaving the thread would abort it).
TEST(OutOfMemory, ADownloadWhoseWorkerRunsOutFailsAndSaysSo) {
    test_support::TempDir dir;
    auto transfer = std::make_shared<DownloadTransfer>();
    transfer->request.url = "http://127.0.0.1:9/archive.zip";
    transfer->unpack = true;
    // Longer than a string keeps without a block of its own.
    transfer->destination = (dir.path() / "a folder for the archive's files").string();
    bool ended = false;
    const std::string said = test_support::StandardErrorDuring([&] {
        refuse_other_threads = true;
        DownloadWorkerThread worker(transfer);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (worker.Started() && !transfer->ended.load() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ended = transfer->ended.load();
        worker.StopAndJoin();
        refuse_other_threads = false;
    });
    ASSERT_TRUE(ended) << said;
    EXPECT_EQ(said, "pelta: memory ran out during a download; the download fails\n");
    EXPECT_EQ(transfer->status.load(), -1);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// How the next module load below runs out of memory: every request refused, or only the one that
// holds the module's bytes.
std::atomic<bool> load_refuses_all{false};

const void* LoadTheTiffModuleShortOfMemory(kit::ModuleFailure* failure) {
    struct Refusal {
        Refusal() {
            if (load_refuses_all)
                refuse_all = true;
            else
                refused_size = fs::file_size(PELTA_TIFF_MODULE_FILE) + 1;
        }
        ~Refusal() {
            refuse_all = false;
            refused_size = 0;
        }
    } refusal;
    return kit::TableOrFailure(kit::LoadTiffModule(PELTA_TIFF_MODULE_FILE), failure);
}

// A module whose load runs out of memory, on the thread begun for it (where an exception leaving
// the thread would end the process) or on the caller's: the module is given up and counts as
// missing, the error output says that memory ran out, and the process goes on.
TEST(OutOfMemory, AModuleLoadThatRunsOutGivesTheModuleUpAndSaysSo) {
    static constinit kit::ModuleOnce all_on_its_thread(kit::ModuleName::kTiff,
                                                       LoadTheTiffModuleShortOfMemory);
    static constinit kit::ModuleOnce bytes_on_its_thread(kit::ModuleName::kTiff,
                                                         LoadTheTiffModuleShortOfMemory);
    static constinit kit::ModuleOnce all_on_the_callers(kit::ModuleName::kTiff,
                                                        LoadTheTiffModuleShortOfMemory);
    struct Case {
        const char* what;
        kit::ModuleOnce& once;
        bool refuses_all;
        bool on_its_thread;
    };
    const Case cases[] = {
        {"every request refused, on the load's thread", all_on_its_thread, true, true},
        {"the module's bytes refused, on the load's thread", bytes_on_its_thread, false, true},
        {"every request refused, on the caller's thread", all_on_the_callers, true, false},
    };
    SetMessageLanguage(1);
    kit::ModuleEvents().Unloadable = SayModuleUnloadable;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load_refuses_all = c.refuses_all;
        const void* table = nullptr;
        const std::string said = test_support::StandardErrorDuring([&] {
            if (c.on_its_thread) c.once.BeginLoading();
            table = c.once.Table();
        });
        EXPECT_EQ(table, nullptr);
        EXPECT_EQ(c.once.Failure().trouble, kit::ModuleTrouble::kOutOfMemory);
        EXPECT_EQ(said,
                  "pelta: TIFF images cannot be read: memory ran out while the TIFF module was "
                  "loaded\n");
    }
    kit::ResetModuleEvents();
}

// With memory gone for good the line is still said, in the message language, from the
// dictionary's own texts.
TEST(OutOfMemory, AModuleThatCouldNotLoadIsSaidWithEveryRequestRefused) {
    kit::ModuleFailure failure;
    failure.trouble = kit::ModuleTrouble::kLibraryMissing;
    failure.library = "libfluidsynth.so.3";
    failure.package = "libfluidsynth3";
    struct Case {
        int language;
        const char* said;
    };
    const Case cases[] = {
        {0, "pelta: MIDIの曲を再生できません: MIDIモジュールの読み込み中にメモリが不足しました\n"},
        {1,
         "pelta: MIDI music cannot be played: memory ran out while the MIDI module was "
         "loaded\n"},
    };
    PrepareOutOfMemoryExit();
    for (const Case& c : cases) {
        SetMessageLanguage(c.language);
        const std::string said = test_support::StandardErrorDuring([&] {
            refuse_all = true;
            SayModuleUnloadable(kit::ModuleName::kMidi, failure);
            refuse_all = false;
        });
        EXPECT_EQ(said, c.said);
    }
    SetMessageLanguage(1);
}

}  // namespace
