// The real player's downloads where players killed while they downloaded left their
// temporaries beside the target.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "save/save_test_game.h"
#include "support/http_test_server.h"
#include "support/old_file.h"
#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::MakeOld;
using namespace script;
using test_support::HttpTestResponse;

constexpr int32_t kWait = 2;

// Command 260: downloads `url` to `path` below the game folder and waits for the end.
json Download(const std::string& url, const std::string& path) {
    return Cmd(CommandCode::kOpenUrlOrDownload, {kWait, 0}, 0, {url, path});
}

using test_support::ReadIfThere;

// Players killed while they downloaded a file left its temporaries behind, every name the
// download tries ("_tmp", then "_tmp1" to "_tmp99"): the download takes them away and arrives.
// Files that only look like them stay.
TEST(PlayerDownloads, ADownloadTakesTheTemporariesOfKilledPlayersAway) {
    test_support::HttpTestServer server;
    server.Route("/got.txt", HttpTestResponse::Body("arrived"));
    test_support::TempDir folder;
    json game = save_test::SaveGame();
    game["common_events"] = {
        {"events", json::array({RunOnce({Download(server.Url("/got.txt"), "Down/got.txt"),
                                         Cmd(CommandCode::kSaveOrLoadSlot, {0, 2})})})}};
    gamebuild::WriteGame(game, folder.path(), folder.path());
    const fs::path down = folder.path() / "Down";
    fs::create_directories(down);
    std::vector<std::string> left = {"got.txt_tmp"};
    for (int n = 1; n < 100; ++n) left.push_back("got.txt_tmp" + std::to_string(n));
    const std::vector<std::string> others = {"got.txt_tmp100", "got.txt_tmp01", "got.txt_tmpx",
                                             "other.txt_tmp", "got.txt"};
    for (const auto& names : {left, others}) {
        for (const std::string& name : names) {
            std::ofstream(down / name) << "left behind";
            MakeOld(down / name);
        }
    }
    const pid_t pid = test_support::StartPlayer(folder.path());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(test_support::EndPlayerOnceThere(pid, folder.path() / "Save" / "SaveData02.sav"), 0);
    EXPECT_EQ(ReadIfThere(down / "got.txt"), "arrived");
    for (const std::string& name : left) EXPECT_FALSE(fs::exists(down / name)) << name;
    for (const std::string& name : others) {
        if (name == "got.txt") continue;
        EXPECT_TRUE(fs::exists(down / name)) << name;
    }
}

}  // namespace
