// The real player's string command on a text file of several megabytes with Windows line ends:
// read (its codes expanded and its carriage returns dropped), matches removed, written back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "support/game_fixture.h"
#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace script;

json StringCommand(int32_t operation, const std::string& text) {
    return Cmd(CommandCode::kStringOperation, {Self(5), operation << 8, 0}, 0, {text});
}

// A text of `lines` lines made by seq from `format`, its line feeds turned into CR LF by
// Info-ZIP's text conversion, written to `path`.
void WriteCrLfText(const fs::path& folder, const std::string& format, int lines,
                   const std::string& name) {
    const std::string command = "cd '" + folder.string() + "' && seq -f '" + format + "' 1 " +
                                std::to_string(lines) + " > lf.txt && zip -q -l lines.zip lf.txt" +
                                " && unzip -p lines.zip > '" + name + "' && rm lf.txt lines.zip";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(PlayerTextFiles, AGameReadsRemovesFromAndWritesACrLfTextOfMegabytes) {
    // About 7 MB: an escaped backslash, a variable and an alignment tag on each line. A read
    // once dropped each carriage return by moving the rest of the text (minutes for this file),
    // and removing and writing back moved it at each backslash or match.
    constexpr int kLines = 200'000;
    test_support::TempDir game;
    test_support::TempDir expected;
    test_support::TempDir logs;
    WriteCrLfText(game.path(), "line %g \\\\ of the text \\cself[1]<R>", kLines, "big.txt");
    ASSERT_GT(fs::file_size(game.path() / "big.txt"), 6'000'000u);
    WriteCrLfText(expected.path(), "line %g \\ of the text 42<R>", kLines, "read.txt");
    WriteCrLfText(expected.path(), "line %g \\ the text 42<R>", kLines, "removed.txt");

    const json commands = json::array({
        Set(Self(1), 42),  // \cself[1]
        StringCommand(5, "big.txt"),
        StringCommand(6, "read.txt"),
        StringCommand(8, "of "),
        StringCommand(6, "removed.txt"),
        Cmd(CommandCode::kStringOperation, {Self(6), 0, 0}, 0, {"done"}),
        Cmd(CommandCode::kStringOperation, {Self(6), 6 << 8, 0}, 0, {"done.txt"}),
    });
    json description = test_support::CompleteGame(Game(json::array({RunOnce(commands)})));
    gamebuild::WriteGame(description, game.path(), game.path());

    const fs::path log = logs.path() / "stderr.txt";
    const pid_t pid = test_support::StartPlayerLogging(game.path(), log);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(test_support::EndPlayerOnceThere(pid, game.path() / "done.txt"), 0)
        << test_support::ReadIfThere(log);
    for (const char* name : {"read.txt", "removed.txt"}) {
        const std::string written = test_support::ReadIfThere(game.path() / name);
        const std::string wanted = test_support::ReadIfThere(expected.path() / name);
        EXPECT_EQ(written.size(), wanted.size()) << name;
        EXPECT_TRUE(written == wanted) << name;  // not printed: megabytes
    }
}

}  // namespace
