// The start-up through the player's own wiring (the frame driver on the headless backend):
// what a game folder that cannot start shows and returns, and the same game played from its
// folder and from archives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "core/datafile/message_format.h"
#include "interpreter/interpreter_script_support.h"
#include "interpreter/variables/variable_ids.h"
#include "kit/gfx/image_codec.h"
#include "messages/message_dictionary.h"
#include "runtime/startup/run_game.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace {

using namespace script;
namespace fs = std::filesystem;

// A data file whose check value does not match its body (the seeds make it checked).
json Damaged(json file) {
    file["form"] = "scrambled";
    file["seeds"] = json::array({11, 22, 33});
    file["wrong_check"] = true;
    return file;
}

// A database of one type, one row and one integer item holding `value`.
json OneCellDatabase(int32_t value) {
    const json item = json::object({{"name", "Value"}, {"kind", "int"}});
    const json row = json::object({{"cells", json::array({value})}});
    const json type = json::object(
        {{"name", "Type"}, {"items", json::array({item})}, {"rows", json::array({row})}});
    return json::object({{"types", json::array({type})}});
}

// Everything a start reads, gathered after the start failed or the frames ran.
struct Outcome {
    int result = 0;
    int exit_status = 0;
    int frames = 0;
    std::vector<kit::MessageBoxRecord> boxes;
    std::vector<test_support::ShownError> errors;
};

struct FailureCase {
    std::string name;
    json description;
    // Changes the written game folder before the start.
    std::function<void(test_support::FrameDriver&)> change;
    bool starts;  // the frames run and the process ends with 0
    // A message box or error-screen line holding this text (empty: none looked for).
    std::function<std::string(test_support::FrameDriver&)> shown;
    // A file below the game folder that must exist afterwards. A check value that fails is
    // reported on the error screen, which stays quiet during the start-up: the renamed file is
    // what the player finds.
    std::string renamed;
};

Outcome Start(test_support::FrameDriver& game, int frames) {
    Outcome outcome;
    outcome.result = game.Run(frames);
    outcome.exit_status = ShutdownGame(outcome.result);
    outcome.frames = game.FramesRun();
    outcome.boxes = game.Backend().MessageBoxes();
    outcome.errors = game.Errors();
    return outcome;
}

bool Shows(const Outcome& outcome, const std::string& text) {
    for (const auto& box : outcome.boxes) {
        if (box.text.find(text) != std::string::npos) return true;
    }
    for (const auto& error : outcome.errors) {
        for (const std::string* line : {&error.line1, &error.line2, &error.line3}) {
            if (line->find(text) != std::string::npos) return true;
        }
    }
    return false;
}

std::string PathText(test_support::FrameDriver& game, const std::string& relative) {
    return game.PathOf(relative).string();
}

TEST(StartupThroughTheWiring, FailuresAndWhatTheyShow) {
    const json whole = json::object();
    const std::vector<FailureCase> cases = {
        {"a whole game starts", whole, nullptr, true, nullptr, ""},
        {"no data folder", whole,
         [](test_support::FrameDriver& game) { fs::remove_all(game.PathOf("Data")); }, false,
         [](test_support::FrameDriver& game) {
             return FormatMessageText(
                 LookupMessageText("以下のゲームデータのフォルダが見つかりませんでした、起動を中止"
                                   "します。\r\n\r\n %s"),
                 {PathText(game, "Data") + "/"});
         },
         ""},
        {"missing Game.dat: the defaults play", whole,
         [](test_support::FrameDriver& game) {
             fs::remove(game.PathOf("Data/BasicData/Game.dat"));
         },
         true,
         [](test_support::FrameDriver& game) { return PathText(game, "Data/BasicData/Game.dat"); },
         ""},
        {"damaged Game.dat: the defaults play",
         json::object({{"settings", json::object({{"version_byte", 0x10}})}}), nullptr, true,
         nullptr, ""},
        {"missing database file", whole,
         [](test_support::FrameDriver& game) {
             fs::remove(game.PathOf("Data/BasicData/DataBase.project"));
         },
         false,
         [](test_support::FrameDriver& game) {
             return PathText(game, "Data/BasicData/DataBase.project");
         },
         ""},
        {"an empty data folder has no databases", whole,
         [](test_support::FrameDriver& game) {
             fs::remove_all(game.PathOf("Data"));
             fs::create_directories(game.PathOf("Data/BasicData"));
         },
         false,
         [](test_support::FrameDriver& game) {
             return PathText(game, "Data/BasicData/SysDataBase.dat");
         },
         ""},
        {"database with a wrong check value",
         json::object(
             {{"system_database", Damaged(test_support::SmallGame().at("system_database"))}}),
         nullptr, false, nullptr, "Data/BasicData/SysDataBase.dat.broken"},
        {"variable database with a wrong check value",
         json::object({{"variable_database", Damaged(OneCellDatabase(1))}}), nullptr, false,
         nullptr, "Data/BasicData/CDataBase.dat.broken"},
        {"damaged CommonEvent.dat",
         json::object({{"common_events", Damaged(json::object({{"events", json::array()}}))}}),
         nullptr, false, nullptr, "Data/BasicData/CommonEvent.dat.broken"},
        {"damaged TileSetData.dat",
         json::object({{"tilesets", Damaged(json::object({{"tilesets", json::array()}}))}}),
         nullptr, false, nullptr, "Data/BasicData/TileSetData.dat.broken"},
        {"start map with a wrong check value",
         json::object({{"maps", json::array({json::object({{"file", "MapData/Start.mps"},
                                                           {"name", "Start"},
                                                           {"width", 20},
                                                           {"height", 15},
                                                           {"tileset", 0},
                                                           {"form", "scrambled"},
                                                           {"seeds", json::array({11, 22, 33})},
                                                           {"wrong_check", true}})})}}),
         nullptr, false,
         [](test_support::FrameDriver&) { return std::string("Data/MapData/Start.mps"); },
         "Data/MapData/Start.mps.broken"},
        {"missing start map", whole,
         [](test_support::FrameDriver& game) { fs::remove(game.PathOf("Data/MapData/Start.mps")); },
         false,
         [](test_support::FrameDriver& game) { return PathText(game, "Data/MapData/Start.mps"); },
         ""},
        {"an archive of a version too new", whole,
         [](test_support::FrameDriver& game) {
             fs::remove_all(game.PathOf("Data"));
             gamebuild::ArchiveOptions options;
             options.format_mark = 0x7777;
             const std::vector<uint8_t> bytes = gamebuild::BuildArchive({}, options);
             std::ofstream(game.PathOf("Data.zorv"), std::ios::binary)
                 .write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()));
         },
         false,
         [](test_support::FrameDriver& game) {
             return FormatMessageText(
                 LookupMessageText("以下のゲームデータの読み込みに失敗しました。起動を中止します。"
                                   "\r\n\r\n %s"),
                 {PathText(game, "Data.zorv")});
         },
         ""},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::FrameDriver game(c.description);
        if (c.change) c.change(game);
        const std::string shown = c.shown ? c.shown(game) : std::string();
        const Outcome outcome = Start(game, 3);
        if (c.starts) {
            EXPECT_EQ(outcome.result, 0);
            EXPECT_EQ(outcome.exit_status, 0);
            EXPECT_EQ(outcome.frames, 3);
        } else {
            EXPECT_EQ(outcome.result, -1);
            EXPECT_EQ(outcome.exit_status, 1);
            EXPECT_EQ(outcome.frames, 0);
        }
        if (!shown.empty()) {
            EXPECT_TRUE(Shows(outcome, shown)) << shown;
        }
        if (!c.renamed.empty()) {
            EXPECT_TRUE(fs::exists(game.PathOf(c.renamed))) << c.renamed;
        }
    }
}

// One game, played from its folder, from one archive of the whole data folder and from one
// archive per folder: the same variables after the frames and the same picture on the screen.
TEST(StartupThroughTheWiring, ArchivesPlayLikeTheLooseFolder) {
    constexpr uint32_t kColour = 0xFF3366CC;
    const std::vector<uint32_t> pixels(64 * 48, kColour);
    const std::vector<uint8_t> png = kit::EncodePng({pixels.data(), 64, 48, 64 * 4, false});
    ASSERT_FALSE(png.empty());

    const int32_t user_cell = variable_ids::kUserDbBase;
    const int32_t variable_cell = variable_ids::kVariableDbBase;
    json game_description = Game(
        json::array({RunOnce(json::array({Calc(Self(1), user_cell, 0, 0),
                                          Calc(Self(2), variable_cell, 0, 0), Set(Self(3), 7)})),
                     Event(json::array({Add(Self(1), 1)}), 0x03)}));
    game_description["user_database"] = OneCellDatabase(1234);
    game_description["variable_database"] = OneCellDatabase(5678);
    // The loading screen shows the background from the data without fades.
    game_description["settings"] =
        json::object({{"set_texts", json::object({{"9", "Picture/Back.png"}})},
                      {"set_bytes", json::object({{"33", 0}})}});

    struct Played {
        std::vector<int32_t> variables;
        std::vector<uint32_t> first_picture;
        std::vector<uint32_t> last_picture;
        uint32_t centre = 0;
    };
    auto play = [&](const json& archives) {
        json description = game_description;
        if (!archives.is_null()) description["archives"] = archives;
        test_support::FrameDriverOptions options;
        options.files["Data/Picture/Back.png"] = std::string(png.begin(), png.end());
        test_support::FrameDriver game(description, options);
        Played played;
        test_support::FrameCallbacks callbacks;
        callbacks.before_frame = [&](int frame) {
            if (frame != 1) return;
            played.first_picture = game.Backend().LastFrame();
            played.centre = game.Backend().LastFramePixel(32, 24);
        };
        EXPECT_EQ(game.Run(5, callbacks), 0);
        played.last_picture = game.Backend().LastFrame();
        EXPECT_TRUE(game.Errors().empty());
        for (int32_t id : {SelfOf(0, 1), SelfOf(0, 2), SelfOf(0, 3), SelfOf(1, 1)}) {
            played.variables.push_back(game.Variable(id));
        }
        return played;
    };

    const Played loose = play(json());
    EXPECT_EQ(loose.variables, (std::vector<int32_t>{1234, 5678, 7, 5}));
    EXPECT_EQ(loose.centre & 0xFFFFFF, kColour & 0xFFFFFF);
    const json forms[] = {
        json::object({{"whole", true}}),
        json::object({{"folders", json::array({"BasicData", "MapData", "Picture"})}}),
        json::object({{"whole", true}, {"format", 11}, {"compression", "lz_huffman"}}),
    };
    for (const json& form : forms) {
        SCOPED_TRACE(form.dump());
        const Played packed = play(form);
        EXPECT_EQ(packed.variables, loose.variables);
        EXPECT_TRUE(packed.first_picture == loose.first_picture);
        EXPECT_TRUE(packed.last_picture == loose.last_picture);
    }
}

// "Game.dat" names the version of the editor that saved it; only a version newer than the
// program's own (3.20) brings the warning, which names both versions.
TEST(StartupThroughTheWiring, NewerEditorWarningComparesWithTheProgramsVersion) {
    for (int editor : {100, 317, 320, 321}) {
        SCOPED_TRACE(editor);
        json description = json::object(
            {{"settings", json::object({{"set_shorts", json::object({{"18", editor}})}})}});
        test_support::FrameDriver game(description);
        EXPECT_EQ(game.Run(1), 0);
        std::vector<std::string> texts;
        for (const auto& box : game.Backend().MessageBoxes()) texts.push_back(box.text);
        if (editor <= 320) {
            EXPECT_TRUE(texts.empty());
        } else {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_NE(texts[0].find("3.21"), std::string::npos) << texts[0];
            EXPECT_NE(texts[0].find("3.20"), std::string::npos) << texts[0];
        }
        ShutdownGame(0);
    }
}

// The message language is chosen before the start writes or shows anything: under a system
// language other than Japanese a game set to Japanese starts with English messages and an
// English "Game.ini", as it ends; under Japanese both stay Japanese. The start's boxes here: data
// of a newer editor, a damaged database, and "Game.ini" that cannot be written (a folder stands
// in its place).
TEST(StartupThroughTheWiring, TheStartWritesAndShowsInTheLanguageItEndsWith) {
    const auto ascii = [](const std::string& text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    };
    for (const char* system : {"English", "Japanese"}) {
        const bool english = std::string(system) == "English";
        for (const bool ini_is_folder : {false, true}) {
            SCOPED_TRACE(std::string(system) + (ini_is_folder ? ", Game.ini a folder" : ""));
            json description = json::object(
                {{"settings", json::object({{"set_bytes", json::object({{"17", 1}, {"20", 0}})},
                                            {"set_shorts", json::object({{"18", 321}})}})},
                 {"user_database", json::object({{"types", json::array()}, {"trailer", 0}})}});
            test_support::FrameDriver game(description);
            game.Backend().SetSystemLanguageName(system);
            if (ini_is_folder) fs::create_directories(game.PathOf("Game.ini"));
            EXPECT_EQ(game.Run(1), 0);
            // What the start wrote, before the shut-down writes it again.
            const std::string ini = game.ReadFile("Game.ini");
            const auto boxes = game.Backend().MessageBoxes();
            EXPECT_EQ(ShutdownGame(0), 0);
            ASSERT_EQ(boxes.size(), ini_is_folder ? 4u : 2u);
            for (const auto& box : boxes) EXPECT_EQ(ascii(box.text), english) << box.text;
            if (!ini_is_folder) {
                EXPECT_NE(ini.find(english ? "No Sound" : "BGMなし"), std::string::npos) << ini;
            }
        }
    }
}

}  // namespace
