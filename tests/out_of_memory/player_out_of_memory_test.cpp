// The real player when memory runs out for good: from some point on, every request for memory
// fails, the small ones too (a preloaded allocator stands in for a machine whose memory is gone;
// it refuses the game thread's requests, or every thread's, see fail_allocations_after.cpp), or
// one request fails on a thread beside the game's (refuse_allocation.cpp). Wherever that point
// falls, in the start or in the game's frames, on whichever thread, the player ends with its
// message and status 1, never by a signal.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "messages/message_dictionary.h"
#include "support/game_fixture.h"
#include "support/message_text.h"
#include "support/movie_writer.h"
#include "support/player_process.h"
#include "support/sanitizer_build.h"
#include "support/temp_dir.h"

namespace {

using namespace script;
namespace fs = std::filesystem;
using test_support::EnglishText;
using test_support::ReadIfThere;

constexpr const char* kOutOfMemory = "メモリが不足したため、ゲームを続けられません";

// How the player's process ended.
struct Ending {
    int status = -1;  // the exit status, when it exited
    int signal = 0;   // the signal that ended it, when one did
    bool hung = false;
};

Ending WaitForEnding(pid_t pid) {
    Ending ending;
    const std::optional<int> status = test_support::WaitForEnd(pid);
    if (!status) {
        ending.hung = true;
        return ending;
    }
    if (WIFEXITED(*status)) ending.status = WEXITSTATUS(*status);
    if (WIFSIGNALED(*status)) ending.signal = WTERMSIG(*status);
    return ending;
}

// The player on the game in `game`, in English, with memory gone after `limit` bytes (on every
// thread with `every_thread`, and `more` changes to its environment), run until it ends; what it
// said on standard error in `said`.
Ending RunShortOfMemory(const fs::path& game, size_t limit, bool every_thread, std::string& said,
                        const std::vector<test_support::EnvironmentChange>& more = {}) {
    test_support::TempDir logs;
    const fs::path output = logs.path() / "stderr.txt";
    const std::string limit_text = std::to_string(limit);
    std::vector<test_support::EnvironmentChange> changes = {
        {"LC_ALL", nullptr},
        {"LC_MESSAGES", nullptr},
        {"LANG", "en_US.UTF-8"},
        {"LD_PRELOAD", PELTA_FAIL_ALLOCATIONS_LIBRARY},
        {"PELTA_FAIL_ALLOCATIONS_AFTER", limit_text.c_str()},
        {"PELTA_FAIL_ALLOCATIONS_EVERY_THREAD", every_thread ? "1" : "0"}};
    changes.insert(changes.end(), more.begin(), more.end());
    const Ending ending = WaitForEnding(
        test_support::StartPlayerLogging(game, output, test_support::PlayerExecutable(), changes));
    said = ReadIfThere(output);
    return ending;
}

// The ending must be the out-of-memory one: the message and status 1, never a signal or a hang.
void ExpectTheOutOfMemoryEnd(const Ending& ending, const std::string& said) {
    EXPECT_FALSE(ending.hung) << said;
    EXPECT_EQ(ending.signal, 0) << said;
    EXPECT_EQ(ending.status, 1) << said;
    EXPECT_NE(said.find(EnglishText(kOutOfMemory)), std::string::npos) << said;
}

void ExpectTheOutOfMemoryEnd(const fs::path& game, size_t limit, bool every_thread,
                             std::string& said) {
    ExpectTheOutOfMemoryEnd(RunShortOfMemory(game, limit, every_thread, said), said);
}

// A game whose auto-run common event grows a text without end, so that memory runs out in its
// frames whatever the limit.
nlohmann::json HungryGame() {
    nlohmann::json game = test_support::SmallGame();
    const json grow =
        Cmd(CommandCode::kStringOperation, {Self(5), 1 << 8, 0}, 0, {std::string(250'000, 'g')});
    game["common_events"] = {{"events", json::array({Event({grow}, 0x21, Self(99), 0)})}};
    return game;
}

TEST(PlayerOutOfMemory, MemoryGoneForGoodEndsThePlayerWithItsMessageAndStatusOne) {
#ifdef PELTA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator in the player cannot be replaced by a preload";
#endif
    const std::string message = EnglishText(kOutOfMemory);
    // The location of the game's only common event, number 0, which grows the text.
    std::string common_event = EnglishText("コモンEv %d ");
    common_event.replace(common_event.find("%d"), 2, "0");
    // Bytes the player may ask for before every request fails: round sizes and others, from
    // limits met before the start has read anything (which the message must not need) on.
    const size_t limits[] = {256u << 10, 512u << 10, 2u << 20,   5u << 20,   10u << 20,  20u << 20,
                             3'141'593,  7'654'321,  13'000'017, 27'182'818, 48'000'000, 64u << 20};
    for (const size_t limit : limits) {
        SCOPED_TRACE("memory gone after " + std::to_string(limit) + " bytes");
        test_support::TempDir game;
        gamebuild::WriteGame(HungryGame(), game.path(), game.path());
        std::string said;
        ExpectTheOutOfMemoryEnd(game.path(), limit, false, said);
        // Once the game runs, the error log holds the error as the error screen writes it: the
        // message, where the game was (as standard error names it), an empty line and the dashes.
        // Before, the log is left alone. This game's start needs well under 40 MB.
        const std::string log = ReadIfThere(game.path() / "Game_ErrorLog.txt");
        const size_t where = said.find(message + " ");
        const size_t end = said.find('\n', where);
        if (where == std::string::npos || end == std::string::npos) continue;
        const std::string location =
            said.substr(where + message.size() + 1, end - where - message.size() - 1);
        const std::string entry =
            message + "\r\r\n" + location + "\r\r\n\r\r\n--------------------\r\r\n";
        if (limit >= 40'000'000) {
            EXPECT_EQ(log, entry) << said;
            EXPECT_NE(location.find(common_event), std::string::npos) << location;
        } else {
            EXPECT_TRUE(log.empty() || log == entry) << log;
        }
    }
}

// The start reads the game's folder for font files of its own. With 3,000 other files beside the
// game, that read is long enough that memory gone at a point in it comes at some of these limits
// (from 26 to 34 MB where this was written): the player still ends with its message and status
// 1. The C++ library's directory iterator, which the read once used, ended the process there
// ("terminate called"), its step unable to pass the lack on.
TEST(PlayerOutOfMemory, MemoryGoneWhileTheStartReadsTheGamesFolderEndsWithItsMessage) {
#ifdef PELTA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator in the player cannot be replaced by a preload";
#endif
    test_support::TempDir game;
    gamebuild::WriteGame(HungryGame(), game.path(), game.path());
    for (int i = 0; i < 3000; ++i)
        std::ofstream(game.path() /
                      ("a file shipped beside the game, number " + std::to_string(i) + ".txt"));
    for (size_t limit = 22u << 20; limit <= 46u << 20; limit += 1u << 20) {
        SCOPED_TRACE("memory gone after " + std::to_string(limit) + " bytes");
        std::string said;
        ExpectTheOutOfMemoryEnd(game.path(), limit, false, said);
    }
}

// Memory gone for the drawing library's requests alone, from points in the start and in the first
// frames (the screen's image, the loading screen's fills, the game's own drawing): the library
// answers with no image where it could not make one, and the player meets that as any refused
// request, with its message and status 1. A draw on the missing image crashed the player.
TEST(PlayerOutOfMemory, MemoryGoneForTheDrawingLibraryEndsThePlayerWithItsMessage) {
#ifdef PELTA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator in the player cannot be replaced by a preload";
#endif
    // A game that asks for nothing more as it runs: a limit the drawing library never reaches
    // leaves the player running (the test's wait then fails), not eating memory.
    test_support::TempDir game;
    gamebuild::WriteGame(test_support::SmallGame(), game.path(), game.path());
    // Where this was written, the first refused request made the screen's image, the one at 400
    // a fill of the loading screen, and the one at 800 a draw in the game's first frame; past
    // about 1,500 bytes the game asks the library for no more.
    const size_t limits[] = {1, 400, 800};
    for (const size_t limit : limits) {
        SCOPED_TRACE("the drawing library's memory gone after " + std::to_string(limit) + " bytes");
        std::string said;
        ExpectTheOutOfMemoryEnd(RunShortOfMemory(game.path(), limit, false, said,
                                                 {{"PELTA_FAIL_ALLOCATIONS_FROM", "libpixman"}}),
                                said);
    }
}

// A game whose picture 1 shows a long movie of large frames with a sound track: its thread
// decodes a frame's worth of memory and more every few milliseconds, while the game thread does
// little, so memory runs out on the movie's thread first at most limits.
nlohmann::json MovieGame(const std::string& movie = "Movie/long.avi") {
    nlohmann::json game = test_support::SmallGame();
    game["common_events"] = {
        {"events", json::array({RunOnce({Cmd(
                       CommandCode::kPicture,
                       {0, 1, 0, 1, 1, 1, 255, 10, 10, 100, 0, 0, 6579300, 0, 1}, 0, {movie})})})}};
    return game;
}

// Memory refused to every thread of the player, the movie's decoding thread and the mixer's
// among them, from points past the start: whichever thread meets it first, the player ends with
// its message and status 1, never by a signal (an exception leaving a thread aborts the process).
TEST(PlayerOutOfMemory, MemoryGoneOnEveryThreadEndsThePlayerWithItsMessageAndStatusOne) {
#ifdef PELTA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator in the player cannot be replaced by a preload";
#endif
    test_support::TempDir movies;
    const fs::path movie = movies.path() / "long.avi";
    test_support::TestMovieFormat format;
    format.width = 320;
    format.height = 240;
    format.fps = 30;
    ASSERT_TRUE(test_support::WriteTestMovie(movie.string(), 600, {.rate = 22050}, format));
    // Past what the start takes (the font configuration's parser, outside the player, crashes
    // on a refused request), and short of what the movie's 20 seconds ask for.
    const size_t limits[] = {40u << 20, 48'000'017, 64u << 20, 96u << 20};
    for (const size_t limit : limits) {
        SCOPED_TRACE("memory gone on every thread after " + std::to_string(limit) + " bytes");
        test_support::TempDir game;
        gamebuild::WriteGame(MovieGame(), game.path(), game.path());
        fs::create_directories(game.path() / "Data/Movie");
        fs::copy_file(movie, game.path() / "Data/Movie/long.avi");
        std::string said;
        ExpectTheOutOfMemoryEnd(game.path(), limit, true, said);
    }
}

// Memory refused to every thread of a player whose game asks for MIDI, from points in its start
// where the MIDI module is being loaded on a thread of its own (its libraries are mapped while the
// kit starts): whichever thread meets it first, the player ends with its message and status 1,
// never by a signal. A module that could not load for want of memory counts as missing, and its
// line says that memory ran out.
// Disabled: about one start in twenty still ends by a segmentation fault that says nothing, inside
// the font configuration library's parser on its own thread (FcRuleDestroy called from the XML
// parser, even on the configuration of nothing given here), out of the player's reach; and a
// segmentation fault's place cannot be told from the process's end alone, so the test cannot pass
// over that case and that case only. Run it by name to look for other crashes.
TEST(PlayerOutOfMemory,
     DISABLED_MemoryGoneOnEveryThreadWhileTheMidiModuleLoadsEndsThePlayerWithItsMessage) {
#ifdef PELTA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator in the player cannot be replaced by a preload";
#endif
    nlohmann::json game_description = HungryGame();
    game_description["settings"] = {{"set_bytes", {{"3", 1}}}};
    const std::string module_line = "pelta: MIDI music cannot be played: ";
    // The font configuration is read at the same time, and its library crashes inside its parser
    // on a refused request (out of the player's reach): it is given a configuration of nothing to
    // parse, which this game, drawing no text, does not miss.
    test_support::TempDir fonts;
    fonts.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    const std::string fonts_conf = (fonts.path() / "fonts.conf").string();
    const size_t limits[] = {7u << 20, 7'500'001, 8u << 20, 8'500'003};
    constexpr int kRuns = 8;
    for (const size_t limit : limits) {
        for (int run = 0; run < kRuns; ++run) {
            SCOPED_TRACE("memory gone on every thread after " + std::to_string(limit) +
                         " bytes, run " + std::to_string(run));
            test_support::TempDir game;
            gamebuild::WriteGame(game_description, game.path(), game.path());
            std::string said;
            const Ending ending = RunShortOfMemory(game.path(), limit, true, said,
                                                   {{"FONTCONFIG_FILE", fonts_conf.c_str()}});
            // The glib that the MIDI module's libraries map ends the process by its own abort when
            // a request of its is refused in the middle of the module's load: out of the player's
            // reach, and said in its own words.
            if (ending.signal == SIGABRT && said.find("***MEMORY-ERROR***") != std::string::npos)
                continue;
            ExpectTheOutOfMemoryEnd(ending, said);
            const size_t line = said.find(module_line);
            if (line == std::string::npos) continue;
            EXPECT_EQ(said.find("memory ran out while the MIDI module was loaded", line),
                      line + module_line.size())
                << said;
        }
    }
}

// Memory gone for the movie's decoding thread alone, the game's thread still having it: the
// request for the movie's second frame, the first decoded on that thread, is refused (a frame of
// 98 x 74 pixels, a size nothing else asks for). The game's thread meets it at its next frame:
// the error screen says that memory ran out (and logs it), and once the player closes the game
// it ends with status 1. Left on the movie's thread, the movie would wait for that frame for
// ever and the game play on.
TEST(PlayerOutOfMemory, MemoryGoneOnTheMovieThreadAloneEndsTheGameWithItsMessage) {
#ifdef PELTA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator in the player cannot be replaced by a preload";
#endif
    test_support::TempDir game;
    gamebuild::WriteGame(MovieGame("Movie/odd.avi"), game.path(), game.path());
    fs::create_directories(game.path() / "Data/Movie");
    test_support::TestMovieFormat format;
    format.width = 98;
    format.height = 74;
    format.fps = 30;
    ASSERT_TRUE(test_support::WriteTestMovie((game.path() / "Data/Movie/odd.avi").string(), 300, {},
                                             format));
    test_support::TempDir logs;
    const fs::path output = logs.path() / "stderr.txt";
    const std::string frame_bytes = std::to_string(98 * 74 * 4);
    const pid_t pid =
        test_support::StartPlayerLogging(game.path(), output, test_support::PlayerExecutable(),
                                         {{"LC_ALL", nullptr},
                                          {"LC_MESSAGES", nullptr},
                                          {"LANG", "en_US.UTF-8"},
                                          {"LD_PRELOAD", PELTA_REFUSE_ALLOCATION_LIBRARY},
                                          {"PELTA_REFUSE_ALLOCATION_SIZE", frame_bytes.c_str()},
                                          {"PELTA_REFUSE_ALLOCATION_OFF_FIRST_THREAD", "1"}});
    ASSERT_GT(pid, 0);
    // The error screen waits for the player; the movie lasts 10 seconds, and the lack is met
    // within a frame of its start.
    const fs::path error_log = game.path() / "Game_ErrorLog.txt";
    const std::string message = EnglishText(kOutOfMemory);
    test_support::WaitWhilePlayerRuns(
        pid, [&] { return ReadIfThere(error_log).find(message) != std::string::npos; },
        "the out-of-memory message in the error log");
    kill(pid, SIGTERM);
    EXPECT_EQ(test_support::WaitForExit(pid), 1) << ReadIfThere(output);
    EXPECT_NE(ReadIfThere(error_log).find(message + "\r\r\n"), std::string::npos)
        << ReadIfThere(output);
}

}  // namespace
