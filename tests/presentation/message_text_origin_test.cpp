// A message's text remembers the command that showed it: an image code naming a missing file,
// found while the window draws the text frames later, reports the place of that message
// command (map event or common event, and line), not of whatever runs when the text is drawn.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "interpreter/interpreter_script_support.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace {

using nlohmann::json;
using script::Cmd;

json Message(const std::string& text) {
    return Cmd(CommandCode::kShowMessage, {}, 0, {text});
}

struct OriginCase {
    const char* name;
    json game;
    std::string place;  // the error's third line
};

TEST(MessageTextOrigin, AMissingImageInAMessageNamesTheMessageCommand) {
    // The map event's list runs once and then erases itself (an auto-run page).
    json map_game = test_support::CompleteGame(json::object());
    map_game["maps"][0]["events"] = json::array(
        {{{"id", 3},
          {"name", "teller"},
          {"x", 1},
          {"y", 1},
          {"pages", json::array({{{"graphic", ""},
                                  {"conditions", {{"start_type", 1}}},
                                  {"commands", json::array({Message("\\img[none.png]"),
                                                            Cmd(CommandCode::kEraseEvent)})}}})}}});
    const OriginCase cases[] = {
        {"a common event's message on its third line",
         script::Game(json::array(
             {script::RunOnce({script::Set(script::Self(1), 1), script::Set(script::Self(2), 2),
                               Message("Look: \\img[none.png]")})})),
         "Process mark:[CommonEv 0 Line 2] "},
        {"a map event's message on its first line", map_game, "Process mark:[MapEv 3 Line 0] "},
    };
    for (const OriginCase& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::FrameDriver game(c.game);
        ASSERT_EQ(game.Run(20), 0);
        ASSERT_EQ(game.Errors().size(), 1u);
        EXPECT_NE(game.Errors()[0].line2.find("none.png"), std::string::npos);
        EXPECT_EQ(game.Errors()[0].line3, c.place);
    }
}

}  // namespace
