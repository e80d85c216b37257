// What docs/gamebuild.md tells game authors about a menu on the cancel key, saving from it and
// a face beside a message, played through the real input state in small games of the demo's
// kind: the reference's own example of a face, read from the page, and the two ways of
// building the menu it compares.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/game_state.h"
#include "e2e/demo_game.h"
#include "e2e/demo_play.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_range.h"
#include "presentation/windows/message_window.h"

namespace e2e {
namespace {

using nlohmann::json;

// Lists are written json::array({...}): a brace list of one JSON value is a copy of it under
// one compiler and a list of it under another.

constexpr int32_t kSystemValues = 9000000;
constexpr int32_t kEventsTheGameWaitsFor = kSystemValues + 13;
// The menu games' variables: the menu's key event is off (1) or waits (0), the menu is open,
// the times it opened, the answer of the key input, the script's end.
constexpr int32_t kKeyOff = 2000008, kMenuOpen = 2000009, kOpened = 2000004, kKey = 2000007;
constexpr int32_t kScriptDone = 2000010;

json Command(int code, json args, json strings = nullptr, int indent = 0) {
    json command = {{"code", code}, {"args", std::move(args)}};
    if (!strings.is_null()) command["strings"] = std::move(strings);
    if (indent != 0) command["indent"] = indent;
    return command;
}

json CommonEvent(int id, int trigger, int32_t variable, int32_t value, json commands) {
    return {{"id", id},
            {"trigger", trigger},
            {"condition_variable", variable},
            {"condition_value", value},
            {"commands", std::move(commands)}};
}

// The demo's settings and system database (without its sounds), one 20 x 15 map of floor
// with empty upper layers, the player at (4, 6), and `events` as the common events.
json SmallDemoGame(json events) {
    json game = DemoDescription();
    json& types = game["system_database"]["types"];
    types[0]["rows"] = json::array(
        {{{"name", "Start"}, {"cells", {"MapData/Start.mps", -1, -1, 0, -1, "", "", ""}}}});
    for (int sounds : {1, 2, 3}) types[sounds]["rows"] = json::array();
    types[7]["rows"] = json::array({{{"name", "Start"}, {"cells", {0, 4, 6}}}});
    json floor = json::array(), empty = json::array();
    for (int cell = 0; cell < 20 * 15; ++cell) {
        floor.push_back(8);
        empty.push_back(100000);
    }
    game["maps"] = json::array({{{"file", "MapData/Start.mps"},
                                 {"name", "Start"},
                                 {"tileset", 0},
                                 {"width", 20},
                                 {"height", 15},
                                 {"layers", {floor, empty, empty}}}});
    game["variable_database"] = {{"types", json::array({{{"name", "Kept"}}})}};
    game["common_events"] = {{"events", std::move(events)}};
    return game;
}

// A menu of choices ("Save", "Load", "Close", cancel: "Close") that runs by itself while "menu
// open" is 1, opened by a parallel event that waits for the cancel key. With `key_off_in_menu`
// the key's event runs only while "key off" is 0 and sets it to 1 as it opens the menu, which
// sets it to 0 again as it closes, as the demo does; without, it waits all the time. With
// `close_before_saving`, "Save" closes the menu before it saves.
json MenuGame(bool key_off_in_menu, bool close_before_saving) {
    json key = json::array(
        {Command(123, {kKey, 160}), Command(111, {1, kKey, 11, 18}), Command(401, {1}),
         Command(111, {1, kEventsTheGameWaitsFor, 0, 18}, nullptr, 1),
         Command(401, {1}, nullptr, 1), Command(121, {kMenuOpen, 1, 0, 4}, nullptr, 2)});
    if (key_off_in_menu) key.push_back(Command(121, {kKeyOff, 1, 0, 4}, nullptr, 2));
    key.push_back(Command(499, json::array(), nullptr, 1));
    key.push_back(Command(499, json::array()));
    json close = json::array({Command(121, {kMenuOpen, 0, 0, 4}, nullptr, 1)});
    if (key_off_in_menu) close.push_back(Command(121, {kKeyOff, 0, 0, 4}, nullptr, 1));
    json menu =
        json::array({Command(121, {kOpened, 1, 0, 260}), Command(101, json::array(), {"Menu"}),
                     Command(102, {0x43}, {"Save", "Load", "Close"}), Command(401, {2})});
    if (close_before_saving) menu.insert(menu.end(), close.begin(), close.end());
    menu.push_back(Command(220, {0, 1}, nullptr, 1));
    menu.push_back(Command(401, {3}));
    menu.push_back(Command(220, {1, 1}, nullptr, 1));
    menu.push_back(Command(401, {4}));
    menu.insert(menu.end(), close.begin(), close.end());
    menu.push_back(Command(499, json::array()));
    return SmallDemoGame(json::array(
        {CommonEvent(0, 0x22, kKeyOff, 0, key), CommonEvent(1, 0x21, kMenuOpen, 1, menu)}));
}

std::vector<Step> OpenTheMenu() {
    return Join({Press(kKeyEscape, "menu key"), {WaitUntil("menu open", ChoicesShown)}});
}

// Frames in which a menu closed by a key would have opened again many times over.
constexpr int kSettle = 60;

struct CancelCase {
    const char* name;
    bool key_off_in_menu;
    int opened_after_escape;
    bool menu_open_after_escape;
};

TEST(ReferenceExamples, AParallelWaitForTheCancelKeyTakesTheEscapeThatClosesItsMenu) {
    const CancelCase cases[] = {
        {"the key's event waits all the time: the menu opens again", false, 2, true},
        {"the key's event is off while the menu is open: the menu closes", true, 1, false},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        DemoPlay play(MenuGame(c.key_off_in_menu, false));
        test_support::FrameDriver& game = play.Game();
        int32_t opened = -1;
        bool open = false;
        ASSERT_TRUE(play.Play(Join({OpenTheMenu(),
                                    Press(kKeyEscape, "escape in the menu"),
                                    {Wait(kSettle), WaitUntil("read", [&] {
                                         opened = game.Variable(kOpened);
                                         open = ChoicesShown() && game.Variable(kMenuOpen) == 1;
                                         return true;
                                     })}})));
        EXPECT_EQ(opened, c.opened_after_escape);
        EXPECT_EQ(open, c.menu_open_after_escape);
    }
}

struct SaveCase {
    const char* name;
    bool close_before_saving;
    bool menu_open_after_load;
    // The save holds 1 (the menu had opened once): a menu that starts again counts once more.
    int opened_after_load;
};

TEST(ReferenceExamples, ASaveMadeInsideAMenuThatRunsByItselfOpensItAgainWhenLoaded) {
    const SaveCase cases[] = {
        {"saved with the menu open: the load opens it again from its start", false, true, 2},
        {"the menu closed before the save: the load brings the player back walking", true, false,
         1},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        DemoPlay play(MenuGame(true, c.close_before_saving));
        test_support::FrameDriver& game = play.Game();
        // Saved with the menu open, the menu shows again once the save is made: closed here.
        std::vector<Step> after_save =
            c.close_before_saving
                ? std::vector<Step>{}
                : Join({{WaitUntil("menu again", ChoicesShown)}, Choose(2, "close")});
        bool open = true;
        int32_t opened = -1;
        ASSERT_TRUE(play.Play(
            Join({OpenTheMenu(),
                  Choose(0, "save"),
                  after_save,
                  {WaitUntil("menu closed",
                             [&] { return !WindowOpen() && game.Variable(kMenuOpen) == 0; }),
                   WalkTo(kKeyRight, 7, 6), WaitUntil("stands", PlayerStandsStill)},
                  OpenTheMenu(),
                  Choose(1, "load"),
                  {WaitUntil("back where saved",
                             [] {
                                 const PlayerSpot spot = PlayerNow();
                                 return spot.x == 4 && spot.y == 6;
                             }),
                   Wait(kSettle), WaitUntil("read", [&] {
                       open = ChoicesShown() && game.Variable(kMenuOpen) == 1;
                       opened = game.Variable(kOpened);
                       return true;
                   })}})));
        EXPECT_EQ(open, c.menu_open_after_load);
        EXPECT_EQ(opened, c.opened_after_load);
    }
}

// The JSON block of the reference's section `heading`, the commands it lists as a JSON list.
json ReferenceCommands(const std::string& heading) {
    std::ifstream in(std::string(PELTA_SOURCE_DIR) + "/docs/gamebuild.md");
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t section = page.find("\n" + heading + "\n");
    if (section == std::string::npos) return nullptr;
    const size_t start = page.find("```json\n", section);
    const size_t end = page.find("\n```", start);
    if (start == std::string::npos || end == std::string::npos) return nullptr;
    const size_t body = start + 8;
    return json::parse("[" + page.substr(body, end - body) + "]", nullptr, false);
}

bool PictureOnScreen(int32_t number) {
    for (const Picture& picture : LivePictures().Pictures) {
        if (picture.Number == number) return !picture.NotShown && !picture.Erasing;
    }
    return false;
}

TEST(ReferenceExamples, TheFaceBesideAMessageShowsAsTheReferenceSays) {
    json commands = ReferenceCommands("### A face beside a message");
    ASSERT_TRUE(commands.is_array() && !commands.empty()) << "no JSON block in that section";
    commands.push_back(Command(121, {kScriptDone, 1, 0, 4}));
    DemoPlay play(SmallDemoGame(json::array({CommonEvent(0, 0x21, kScriptDone, 0, commands)})));
    test_support::FrameDriver& game = play.Game();
    // Any image serves as the face.
    std::filesystem::copy_file(game.PathOf("Data/Picture/cursor.png"),
                               game.PathOf("Data/Picture/face.png"));
    int32_t face_number = -1, text_x = -1;
    bool face_shown = false;
    std::string text;
    ASSERT_TRUE(play.Play(
        Join({{WaitUntil("message",
                         [&] {
                             if (!MessageWaitsForKey()) return false;
                             face_number = game.Variable(kSystemValues);
                             text_x = static_cast<int32_t>(TheMessageWindow().Renderer.OriginX);
                             face_shown = PictureOnScreen(50);
                             text = ::Game().control.Windows.MessageText;
                             return true;
                         })},
              ReadMessage("face"),
              {WaitUntil("done", [&] { return game.Variable(kScriptDone) == 1; })}})));
    EXPECT_EQ(face_number, 3);
    EXPECT_TRUE(face_shown);
    EXPECT_EQ(text_x, 128);
    EXPECT_EQ(text.find('@'), std::string::npos) << text;
    EXPECT_FALSE(PictureOnScreen(50));
    // Back to the default, which reads as the x it stands for.
    EXPECT_EQ(game.Variable(kSystemValues + 1), 16);
    EXPECT_TRUE(game.ErrorsBesideMissingGraphics().empty());
}

}  // namespace
}  // namespace e2e
