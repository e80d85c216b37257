// The real player reading a data file that another program changes under it, or one whose size
// is all holes: no signal ends the start, and the file's memory stays bounded by its size.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/datafile/message_format.h"
#include "data/database/database_file.h"
#include "game_description.h"
#include "map_writer.h"
#include "messages/message_dictionary.h"
#include "messages/message_language.h"
#include "support/game_fixture.h"
#include "support/message_text.h"
#include "support/player_process.h"
#include "support/sanitizer_build.h"
#include "support/small_event_records.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using test_support::EnglishText;
using test_support::ReadIfThere;

struct PlayerRun {
    int exit_status = -1;  // -1: ended by a signal, or still running after two minutes
    int signal = 0;        // the signal that ended it
    long peak_kib = 0;     // the most memory it held at once
};

// Runs the player in `folder` on the dummy drivers under an English system with `environment`
// added, its standard error (where every message box is copied) going to `log`.
PlayerRun RunPlayer(const fs::path& folder, const fs::path& log,
                    const std::vector<std::pair<std::string, std::string>>& environment = {},
                    const fs::path& program = test_support::PlayerExecutable()) {
    std::vector<test_support::EnvironmentChange> changes = {
        {"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANG", "en_US.UTF-8"}};
    for (const auto& [name, value] : environment) changes.push_back({name.c_str(), value.c_str()});
    const pid_t pid = test_support::StartPlayerLogging(folder, log, program, changes);
    PlayerRun run;
    int status = 0;
    struct rusage usage {};
    for (int waited_ms = 0; wait4(pid, &status, WNOHANG, &usage) == 0; waited_ms += 10) {
        if (waited_ms >= 120'000) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            return run;
        }
        usleep(10'000);
    }
    if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.peak_kib = usage.ru_maxrss;
    return run;
}

// A game whose user database is large enough that its parse reads far past the first page,
// and that ends its start by itself right after: the variable database's ".project" is missing.
// `padding` lengthens every row's text by that many bytes.
void WriteGameThatEndsAfterItsDatabases(const fs::path& folder, const json& form,
                                        size_t padding = 0) {
    json rows = json::array();
    for (int r = 0; r < 3000; ++r)
        rows.push_back(
            {{"name", "Row " + std::to_string(r)},
             {"cells", {r, "A text of row " + std::to_string(r) + std::string(padding, '.')}}});
    json user = {
        {"types",
         json::array(
             {{{"name", "Rows"},
               {"layout", "named"},
               {"items", json::array({{{"name", "Number"}}, {{"name", "Text"}, {"kind", "text"}}})},
               {"rows", rows}}})}};
    user.update(form);
    json description = test_support::SmallGame();
    description["user_database"] = user;
    gamebuild::WriteGame(description, folder, folder);
    fs::remove(folder / "Data/BasicData/CDataBase.project");
}

// An author's editor that saves the user database while the start reads it cuts the file short
// under the read (here always, between the moment its size is taken and its first read). The
// start shows the damaged-database message and goes on to its end, in every form of the file;
// a file read where it lay in a mapping ended the player with a bus error.
TEST(PlayerDataFiles, AFileCutShortWhileTheStartReadsItIsADamagedFile) {
#ifdef PELTA_ANY_SANITIZER
    GTEST_SKIP() << "the sanitizer's own reads and mappings cannot be replaced by a preload";
#endif
    // A file of megabytes, read into the start's heap, too.
    struct Case {
        const char* form;
        size_t padding;
        uintmax_t at_least;
    } cases[] = {
        {R"({})", 0, 64 * 1024},
        {R"({"form": "scrambled", "seeds": [7, 8, 9]})", 0, 64 * 1024},
        {R"({"form": "scrambled", "seeds": [7, 8, 9]})", 1000, 2u << 20},
    };
    for (const auto& [form, padding, at_least] : cases) {
        SCOPED_TRACE(padding);
        test_support::TempDir game;
        test_support::TempDir logs;
        WriteGameThatEndsAfterItsDatabases(game.path(), json::parse(form), padding);
        ASSERT_GT(fs::file_size(game.path() / "Data/BasicData/DataBase.dat"), at_least) << form;
        const fs::path log = logs.path() / "stderr.txt";
        const PlayerRun run = RunPlayer(game.path(), log,
                                        {{"LD_PRELOAD", PELTA_CUT_FILE_LIBRARY},
                                         {"PELTA_CUT_FILE", "/DataBase.dat"},
                                         {"PELTA_CUT_FILE_TO", "1000"}});
        EXPECT_EQ(run.signal, 0) << form;
        EXPECT_EQ(run.exit_status, 1) << form;
        EXPECT_EQ(fs::file_size(game.path() / "Data/BasicData/DataBase.dat"), 1000u) << form;
        const std::string shown = ReadIfThere(log);
        EXPECT_NE(
            shown.find(FormatMessageText(EnglishText("データベースファイル\n%sが\n破損しているか、"
                                                     "バージョンが古い可能性があります。"),
                                         {std::string(kUserDbBaseName)})),
            std::string::npos)
            << form << "\n"
            << shown;
    }
}

}  // namespace

// A user database of 256 MiB of holes (the file takes no disk) is refused without a message
// for its version byte: its bytes cost the start at most their size once, never a mapping
// touched whole and a copy beside it to unscramble in.
TEST(PlayerDataFiles, AFileOfHolesCostsItsSizeOnce) {
    test_support::TempDir game;
    test_support::TempDir logs;
    WriteGameThatEndsAfterItsDatabases(game.path(), json::object());
    const fs::path log = logs.path() / "stderr.txt";
    const PlayerRun reference = RunPlayer(game.path(), log);
    ASSERT_EQ(reference.exit_status, 1) << ReadIfThere(log);

    constexpr uintmax_t kSize = uintmax_t(256) << 20;
    const fs::path database = game.path() / "Data/BasicData/DataBase.dat";
    fs::remove(database);
    std::ofstream(database, std::ios::binary).close();
    fs::resize_file(database, kSize);
    const PlayerRun run = RunPlayer(game.path(), log);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_status, 1) << ReadIfThere(log);
    const long extra_kib = run.peak_kib - reference.peak_kib;
    EXPECT_LT(extra_kib, long(kSize / 1024 * 5 / 4))
        << "peak " << run.peak_kib << " KiB against " << reference.peak_kib << " KiB";
}

namespace {

// The player run with its address space limited to `kib` KiB, through a shell that sets the
// limit and then becomes the player.
fs::path PlayerUnderAddressLimit(const fs::path& folder, long kib) {
    const fs::path script = folder / "limited.sh";
    std::ofstream(script) << "#!/bin/sh\nulimit -v " << kib << "\nexec '"
                          << test_support::PlayerExecutable() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

// The bytes a header of the plain form starts with, for a file of kind `kind` ('M' or 'C'),
// then the version byte, a count and bytes that follow no form.
std::vector<char> JunkAfterAHeader(char kind, uint8_t version, int32_t count) {
    std::vector<char> bytes = {0, 'Z', 0, 0, 'O', 'R', 'U', 'V', kind, 0, char(version)};
    for (int i = 0; i < 4; ++i) bytes.push_back(char(uint32_t(count) >> (8 * i)));
    for (uint32_t i = 0, x = 12345; i < 65536; ++i) {
        x = x * 1103515245u + 12345u;
        bytes.push_back(char(x >> 23));
    }
    return bytes;
}

// What the start shows for the user database when it is damaged, in English.
std::string DamagedUserDatabaseText() {
    return FormatMessageText(EnglishText("データベースファイル\n%sが\n破損しているか、"
                                         "バージョンが古い可能性があります。"),
                             {std::string(kUserDbBaseName)});
}

// What the player shows when memory runs out, in English.
std::string OutOfMemoryText() {
    return EnglishText("メモリが不足したため、ゲームを続けられません");
}

// Plays the game in `game` under an address limit of 200 MB, its error output in `logs`: the
// start ends with status 1 and `shown`, not by a signal nor with the out-of-memory message, and
// stays well under the limit.
void ExpectRefusedUnderALowLimit(const fs::path& game, const fs::path& logs,
                                 const std::string& shown_text) {
    const fs::path log = logs / "stderr.txt";
    const PlayerRun run = RunPlayer(game, log, {}, PlayerUnderAddressLimit(logs, 200'000));
    const std::string shown = ReadIfThere(log);
    EXPECT_EQ(run.signal, 0) << shown;
    EXPECT_EQ(run.exit_status, 1) << shown;
    EXPECT_EQ(shown.find(OutOfMemoryText()), std::string::npos) << shown;
    EXPECT_NE(shown.find(shown_text), std::string::npos) << shown;
    EXPECT_LT(run.peak_kib, 150'000) << shown;
}

}  // namespace

// A data file of junk or holes, far larger than a game's, is judged by its first bytes and
// refused with its loader's message: the start goes on to where that refusal leads (here the
// end of the start), under an address limit of 200 MB that reading the file whole would break
// with the out-of-memory message. Past the size a game's data file is read whole at once and
// below the size no game comes near, the file is judged by its first piece; above that nothing
// past the piece is read at all.
TEST(PlayerDataFiles, AJunkOrHoleyDataFileIsRefusedUnderALowMemoryLimit) {
#ifdef PELTA_ANY_SANITIZER
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit allows";
#endif
    const std::string damaged_database = DamagedUserDatabaseText();
    const std::string missing_project = "CDataBase.project";
    const std::string damaged_common_events =
        EnglishText("コモンイベントファイル \"%s\"が破損しています。");
    const std::string damaged_common_events_start =
        damaged_common_events.substr(0, damaged_common_events.find("%s"));
    struct Case {
        const char* what;
        const char* file;
        uintmax_t size;
        std::vector<char> head;
        bool whole_game;  // else the game's start ends after its databases
        std::string shown;
    } cases[] = {
        {"a user database of 2 GiB of holes",
         "DataBase.dat",
         uintmax_t(2) << 30,
         {},
         false,
         missing_project},
        {"a user database of 400 MiB, junk after its header", "DataBase.dat", uintmax_t(400) << 20,
         JunkAfterAHeader('M', 0xC1, 0x7654321), false, damaged_database},
        {"common events of 2 GiB, junk after their header", "CommonEvent.dat", uintmax_t(2) << 30,
         JunkAfterAHeader('C', 0x90, -5), true, damaged_common_events_start},
        {"common events of 400 MiB, junk after their header", "CommonEvent.dat",
         uintmax_t(400) << 20, JunkAfterAHeader('C', 0x90, 0x7000000), true,
         damaged_common_events_start},
        {"common events of 400 MiB of holes",
         "CommonEvent.dat",
         uintmax_t(400) << 20,
         {},
         true,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir game;
        test_support::TempDir logs;
        WriteGameThatEndsAfterItsDatabases(game.path(), json::object());
        if (c.whole_game) {
            gamebuild::WriteGame(test_support::SmallGame(), game.path(), game.path());
        }
        const fs::path file = game.path() / "Data/BasicData" / c.file;
        fs::remove(file);
        std::ofstream(file, std::ios::binary).write(c.head.data(), std::streamsize(c.head.size()));
        fs::resize_file(file, c.size);
        ExpectRefusedUnderALowLimit(game.path(), logs.path(), c.shown);
    }
}

namespace {

// Writes `head` at the start of `file` and `tail` so that it ends at `size` bytes, holes between.
void WriteHoleyFile(const fs::path& file, const std::vector<uint8_t>& head,
                    const std::vector<uint8_t>& tail, uintmax_t size) {
    fs::remove(file);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    out.seekp(std::streamoff(size - tail.size()));
    out.write(reinterpret_cast<const char*>(tail.data()), std::streamsize(tail.size()));
}

void PutInt32(std::vector<uint8_t>& bytes, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

}  // namespace

// A user database whose counts its bytes do not hold: a million and one empty types stated in the
// 8 MB of a million, one row of one number more than 200 MB of holes hold, a ".project" of a
// million and one types stated in the 36 MB of holes that hold a million.
// Such files once took the start to gigabytes and the out-of-memory message; under an address limit
// of 200 MB the start shows the damaged-database message and goes on to its end.
TEST(PlayerDataFiles, CountsPastTheirBytesAreADamagedDatabaseUnderALowMemoryLimit) {
#ifdef PELTA_ANY_SANITIZER
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit allows";
#endif
    const std::string damaged_database = DamagedUserDatabaseText();
    const std::vector<uint8_t> plain_header = {0, 'Z', 0, 0, 'O', 'R', 'U', 'V', 'M', 0};

    std::vector<uint8_t> empty_types = plain_header;
    empty_types.push_back(0xC1);
    PutInt32(empty_types, 1'000'001);
    for (int t = 0; t < 1'000'000; ++t) {
        PutInt32(empty_types, 0);
        PutInt32(empty_types, 0);
    }
    empty_types.push_back(0xC1);

    // A file of holes holds fifty million rows of one number, all 0: it states one more.
    std::vector<uint8_t> number_rows = plain_header;
    number_rows.push_back(0xC1);
    for (const int32_t value : {1, 1, 1000, 50'000'001}) PutInt32(number_rows, value);

    // Holes hold records of zeros: a type record of 36 bytes each.
    std::vector<uint8_t> project_types;
    PutInt32(project_types, 1'000'001);

    struct Case {
        const char* what;
        const char* file;
        std::vector<uint8_t> head;
        std::vector<uint8_t> tail;
        uintmax_t size;
    } cases[] = {
        {"a million empty types stating one more",
         "DataBase.dat",
         empty_types,
         {},
         empty_types.size()},
        {"fifty million and one rows of one number in the bytes of fifty million",
         "DataBase.dat",
         number_rows,
         {0xC1},
         number_rows.size() + uintmax_t(50'000'000) * 4 + 1},
        {"a project of a million types stating one more",
         "DataBase.project",
         project_types,
         {0},
         4 + uintmax_t(1'000'000) * 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir game;
        test_support::TempDir logs;
        WriteGameThatEndsAfterItsDatabases(game.path(), json::object());
        WriteHoleyFile(game.path() / "Data/BasicData" / c.file, c.head, c.tail, c.size);
        ExpectRefusedUnderALowLimit(game.path(), logs.path(), damaged_database);
    }
}

// A map stating more events than its bytes can hold, as events of the smallest form (30 bytes):
// a million events with one event more stated, and 200 MB of holes stating seven million (the
// holes hold 6.99 million events of zeros). Each shows the damaged-map message under an address
// limit of 200 MB, refused before anything is made for its events (the holes from their first
// piece), and the start ends as for any map that cannot be read.
TEST(PlayerDataFiles, MapEventsPastTheirBytesAreADamagedMapUnderALowMemoryLimit) {
#ifdef PELTA_ANY_SANITIZER
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit allows";
#endif
    const std::string damaged_map =
        FormatMessageText(EnglishText("エラー：マップデータ %s が破損しているか、\r\nマップファイル"
                                      "形式ではありません。"),
                          {test_support::kStartMapFile});
    std::string one_more = test_support::MapOfEventsWithoutPages(1'000'000);
    const size_t count_offset = test_support::MapOfEventsWithoutPages(0).size() - 9;
    for (int i = 0; i < 4; ++i) one_more[count_offset + size_t(i)] = char(1'000'001 >> (8 * i));
    const std::string stated = test_support::MapFileOf(test_support::MapBodyHead(7'000'000));
    struct Case {
        const char* what;
        const std::string& head;
        uintmax_t size;
    } cases[] = {
        {"a million events stating one more", one_more, one_more.size()},
        {"seven million events stated in 200 MB", stated, uintmax_t(200) << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir game;
        test_support::TempDir logs;
        gamebuild::WriteGame(test_support::SmallGame(), game.path(), game.path());
        const fs::path map = game.path() / "Data" / test_support::kStartMapFile;
        fs::remove(map);
        std::ofstream(map, std::ios::binary).write(c.head.data(), std::streamsize(c.head.size()));
        fs::resize_file(map, c.size);
        ExpectRefusedUnderALowLimit(game.path(), logs.path(), damaged_map);
    }
}

namespace {

// What a start that reached its first frame held at most, and how it ended.
struct FirstFrameRun {
    bool shown = false;    // the first frame was shown
    int exit_status = -1;  // once asked to close after it; -1 for a signal or a hang
    long peak_kib = 0;     // the most memory the player held at once
    std::string output;    // its standard error
};

// Starts the player in `game` on the dummy drivers, waits for its first frame and asks it to
// close then, as a desktop does.
FirstFrameRun PlayToTheFirstFrame(const fs::path& game, const fs::path& log) {
    const pid_t pid = test_support::StartPlayerLogging(game, log, test_support::PlayerExecutable(),
                                                       {{"LC_ALL", nullptr},
                                                        {"LC_MESSAGES", nullptr},
                                                        {"LANG", "en_US.UTF-8"},
                                                        {"PELTA_FIRST_FRAME_STAMP", "1"}});
    FirstFrameRun run;
    run.shown = test_support::WaitWhilePlayerRuns(
        pid, [&] { return ReadIfThere(log).find("pelta: first frame") != std::string::npos; },
        "the first frame");
    // The peak since the player's own program started: the child's ru_maxrss counts the pages of
    // this process that it was forked with.
    std::istringstream status_lines(ReadIfThere("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status_lines, line);) {
        if (line.rfind("VmHWM:", 0) == 0) run.peak_kib = std::atol(line.c_str() + 6);
    }
    kill(pid, SIGTERM);
    run.exit_status = test_support::WaitForExit(pid);
    run.output = ReadIfThere(log);
    return run;
}

void WriteBytesTo(const fs::path& file, const std::string& bytes) {
    fs::remove(file);
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The body of a user database ".dat" of `rows` rows of one number and ten types without items of
// 100,000 rows each: the rows without cells every file may have.
std::vector<uint8_t> NumberRowsAndEmptyRows(int32_t rows) {
    std::vector<uint8_t> body = {0xC1};
    for (const int32_t value : {11, 1, 1000, rows}) PutInt32(body, value);
    body.reserve(body.size() + size_t(rows) * 4 + 81);
    for (int32_t r = 0; r < rows; ++r) PutInt32(body, r);
    for (int t = 0; t < 10; ++t) PutInt32(body, 0), PutInt32(body, 100'000);
    body.push_back(0xC1);
    return body;
}

}  // namespace

// Files of many small records are valid files, and the game starts on them: a start map of
// 20,000 events of one empty page as gamebuild writes them (112 bytes an event, once refused
// as damaged by a bound of 10,000 events and one per 256 bytes), and files of the smallest
// records at ten times the counts such bounds let through: 130,000 events without pages (30
// bytes each), 655,370 pages of one event (69 bytes), 250,000 common events with settings of
// their own (34 bytes), 130,000 tile sets (45 bytes), 13.3 million rows of one number (4 bytes),
// 100,000 empty database types (8 bytes), a page of 13.3 million commands (4 bytes) and pages of
// 11.8 million route commands (3 bytes) in all, where a bound of 1,000,000 commands and one per
// 16 bytes let 1.3 million and 1.2 million through.
// Each start reaches its first frame without a message; the most memory it held is reported.
TEST(PlayerDataFiles, FilesOfManySmallRecordsStartTheGame) {
    nlohmann::json events = nlohmann::json::array();
    for (int i = 0; i < 20'000; ++i) {
        events.push_back({{"id", i},
                          {"x", i % 20},
                          {"y", i / 20 % 15},
                          {"pages", nlohmann::json::array({nlohmann::json::object()})}});
    }
    const std::string gamebuild_map =
        gamebuild::WriteMapFile({{"width", 20}, {"height", 15}, {"events", events}});
    const std::string no_events = gamebuild::WriteMapFile(
        {{"width", 20}, {"height", 15}, {"events", nlohmann::json::array()}});
    ASSERT_EQ(gamebuild_map.size() - no_events.size(), 20'000u * 112);
    const std::vector<uint8_t> rows =
        gamebuild::BuildDataFile(gamebuild::DatabaseHeader(), NumberRowsAndEmptyRows(13'333'300),
                                 gamebuild::ContainerOptions{});
    std::vector<uint8_t> empty_types_body = {0xC1};
    PutInt32(empty_types_body, 100'000);
    empty_types_body.resize(empty_types_body.size() + 100'000 * 8, 0);
    empty_types_body.push_back(0xC1);
    const std::vector<uint8_t> empty_types = gamebuild::BuildDataFile(
        gamebuild::DatabaseHeader(), empty_types_body, gamebuild::ContainerOptions{});
    // What the start shows for each of the files refused, and when memory runs out.
    const std::string damaged_common_events =
        EnglishText("コモンイベントファイル \"%s\"が破損しています。");
    const std::string refusals[] = {
        FormatMessageText(EnglishText("エラー：マップデータ %s が破損しているか、\r\nマップ"
                                      "ファイル形式ではありません。"),
                          {test_support::kStartMapFile}),
        DamagedUserDatabaseText(),
        damaged_common_events.substr(0, damaged_common_events.find("%s")),
        EnglishText("タイルセットデータの読み込みに失敗しました"),
        OutOfMemoryText(),
    };
    struct Case {
        const char* what;
        const char* file;  // below the data folder
        std::string bytes;
    } cases[] = {
        {"20,000 events of one empty page", test_support::kStartMapFile, gamebuild_map},
        {"130,000 events without pages", test_support::kStartMapFile,
         test_support::MapOfEventsWithoutPages(130'000)},
        {"655,370 pages", test_support::kStartMapFile,
         test_support::MapOfSmallestPages(1, 655'370)},
        {"250,000 common events with settings of their own", "BasicData/CommonEvent.dat",
         test_support::CommonEventsOfSmallestRecords(250'000, true)},
        {"130,000 tile sets", "BasicData/TileSetData.dat",
         test_support::TilesetsOfSmallestRecords(130'000)},
        {"13.3 million rows of one number", "BasicData/DataBase.dat",
         std::string(rows.begin(), rows.end())},
        {"100,000 empty types", "BasicData/DataBase.dat",
         std::string(empty_types.begin(), empty_types.end())},
        {"13.3 million commands", test_support::kStartMapFile,
         test_support::MapOfSmallestCommands(1, 0, 13'333'280)},
        {"11.8 million route commands", test_support::kStartMapFile,
         test_support::MapOfSmallestCommands(180, 65'536, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir game;
        test_support::TempDir logs;
        gamebuild::WriteGame(test_support::SmallGame(), game.path(), game.path());
        WriteBytesTo(game.path() / "Data" / c.file, c.bytes);
        const FirstFrameRun run = PlayToTheFirstFrame(game.path(), logs.path() / "stderr.txt");
        EXPECT_TRUE(run.shown) << run.output;
        EXPECT_EQ(run.exit_status, 0) << run.output;
        for (const std::string& refused : refusals)
            EXPECT_EQ(run.output.find(refused), std::string::npos) << run.output;
        std::cout << c.what << ": " << c.bytes.size() << " bytes, peak " << run.peak_kib
                  << " KiB\n";
    }
}
