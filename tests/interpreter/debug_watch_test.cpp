// Debug texts (106, 107) and variable watches: what reaches the debug log, in which format, and
// what happens while the debug window is closed.

#include "interpreter/debug/debug_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile/message_format.h"
#include "core/game_state.h"
#include "core/text/text_encoding.h"
#include "interpreter_script_support.h"
#include "messages/message_dictionary.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace {

using namespace script;

json Debug(const std::string& text) {
    return Cmd(CommandCode::kDebugText, {}, 0, {text});
}

// The log as the code page holds it, for a UTF-8 expectation.
std::string InLog(const std::string& utf8) {
    return Utf8ToCodePage(CurrentLocaleName(), utf8);
}

// " -->[<common event>/<line>]" as line `line` of common event `event` writes it.
std::string Origin(int line, int event = 0) {
    return " -->[" + FormatMessageText(LookupMessageText("ｺﾓﾝ%d/"), {event}) +
           FormatMessageText(LookupMessageText("%d行]"), {line});
}

class DebugWatch : public ::testing::Test {
  protected:
    // The debug window is the player's own, opened at start-up by "Use_Debug_Window".
    void OpenWindow(bool open) { open_ = open; }

    // Debug texts of common events run in test play, where the debug window is used: outside
    // it the precompiler turns them into comments.
    test_support::FrameDriverOptions TestPlay() const {
        test_support::FrameDriverOptions options;
        options.arguments = {"Test_Of_Main"};
        if (open_) options.arguments.push_back("Use_Debug_Window");
        return options;
    }

    bool open_ = true;
};

TEST_F(DebugWatch, DebugTextLines) {
    struct Case {
        std::string name;
        json commands;
        std::string log;  // UTF-8
    };
    const std::vector<Case> cases = {
        {"a line feed becomes CR LF and the origin follows the text directly",
         json::array({Debug("a\nb")}), "a\r\nb" + Origin(0) + "\r\n"},
        {"value codes are expanded", json::array({Set(Self(2), 12), Debug("v=\\cself[2]")}),
         "v=12" + Origin(1) + "\r\n"},
        {"a message box text is also logged whole", json::array({Debug("MessageBox:hi")}),
         "MessageBox:hi" + Origin(0) + "\r\n"},
        {"107 empties the log",
         json::array({Debug("x"), Cmd(CommandCode::kClearDebugText), Debug("y")}),
         "y" + Origin(2) + "\r\n"},
        {"a watch start line and a number watch line",
         json::array({Debug("ValWatch:ON=1600003"), Set(Self(3), 5)}),
         FormatMessageText(LookupMessageText("# 開始 変数監視=> %d"), {15000003}) + "\r\n" +
             FormatMessageText(LookupMessageText("# ValWatch=>  %d = %s"), {15000003, "5"}) +
             "\r\n    " + Origin(1) + "\r\n"},
        {"a stopped watch writes no more lines",
         json::array(
             {Debug("ValWatch:ON=1600003"), Debug("ValWatch:OFF=1600003"), Set(Self(3), 5)}),
         FormatMessageText(LookupMessageText("# 開始 変数監視=> %d"), {15000003}) + "\r\n" +
             FormatMessageText(LookupMessageText("# 停止 変数監視=> %d"), {15000003}) + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::FrameDriver game(Game(json::array({RunOnce(c.commands)})), TestPlay());
        ASSERT_EQ(game.Run(1), 0);
        // The run-once marker store at the end of event 0 is not watched.
        EXPECT_EQ(Game().globals.DebugLogText, InLog(c.log));
        // The window showed the log again after its opening (a refresh was asked for).
        EXPECT_GT(game.Backend().ToolWindowPresentCount(), 1u);
    }
}

TEST_F(DebugWatch, TextStoresIntoWatchedVariables) {
    // A call's text argument is stored by the store itself, not through the interpreter, so it
    // writes no line; a returned text is stored through the caller and does, while the running
    // location still names the callee's last line.
    json callee = Event(json::array(), 0);
    callee["return_variable"] = 5;
    test_support::FrameDriver game(
        Game(json::array(
            {RunOnce({Debug("ValWatch:ON=1600006"),
                      Cmd(CommandCode::kCallEvent,
                          {500001, (1 << 4) | (1 << 12) | (1 << 24), 0, Self(6)}, 0, {"", "t"})}),
             callee})),
        TestPlay());
    ASSERT_EQ(game.Run(1), 0);
    const std::string format =
        ReplaceAll(LookupMessageText("# ValWatch=>  %d = %s"), "%d = %s", "");
    EXPECT_EQ(Game().globals.DebugLogText,
              InLog(FormatMessageText(LookupMessageText("# 開始 変数監視=> %d"), {15000006}) +
                    "\r\n" + format + "15000006 = t\r\n    " + Origin(0, 1) + "\r\n"));
}

TEST_F(DebugWatch, ClosedWindow) {
    OpenWindow(false);
    test_support::FrameDriver game(
        Game(json::array({RunOnce({Debug("text"), Debug("ValWatch:ON=1600003"), Set(Self(3), 5),
                                   Cmd(CommandCode::kClearDebugText)})})),
        TestPlay());
    test_support::FrameCallbacks callbacks;
    callbacks.before_frame = [](int frame) {
        if (frame == 1) Game().globals.DebugLogText = "kept";
    };
    ASSERT_EQ(game.Run(1, callbacks), 0);
    EXPECT_EQ(Game().globals.DebugLogText, "kept");
    // The watch started all the same.
    EXPECT_EQ(DebugWatches().ValWatchSet.count(15000003), 1u);
}

TEST_F(DebugWatch, WatchNumbers) {
    struct Case {
        std::string text;
        bool picture;
        int32_t number;
        bool watched;
    };
    const std::vector<Case> cases = {
        {"ValWatch:ON=1600003", false, 15000003, true},
        {"ValWatch:ON= 42xyz", false, 42, true},
        {"ValWatch:ON=", false, 0, true},
        {"PictureWatch:ON=1100005", true, 1100005, true},
        {"PictureWatch:ON=\\cself[1]", true, 77, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test_support::FrameDriver game(
            Game(json::array({RunOnce({Set(Self(1), 77), Debug(c.text)})})), TestPlay());
        ASSERT_EQ(game.Run(1), 0);
        const auto& set = c.picture ? DebugWatches().PictureWatchSet : DebugWatches().ValWatchSet;
        EXPECT_EQ(set.count(c.number), c.watched ? 1u : 0u);
        EXPECT_EQ(set.size(), 1u);
        EXPECT_TRUE(game.Errors().empty());
    }
}

TEST_F(DebugWatch, WatchStopWithoutOnOrOff) {
    test_support::FrameDriver game(
        Game(json::array(
            {RunOnce({Debug("ValWatch:ON=7"), Debug("ValWatch:ON=8"), Debug("ValWatch:7")})})),
        TestPlay());
    ASSERT_EQ(game.Run(1), 0);
    EXPECT_EQ(DebugWatches().ValWatchSet.count(7), 0u);
    EXPECT_EQ(DebugWatches().ValWatchSet.count(8), 1u);
}

TEST_F(DebugWatch, MapSelfVariableWithoutMapEventIsRefused) {
    test_support::FrameDriver game(
        Game(json::array({RunOnce({Debug("ValWatch:ON=1100005"), Set(Self(1), 1)})})), TestPlay());
    ASSERT_EQ(game.Run(1), 0);
    EXPECT_TRUE(DebugWatches().ValWatchSet.empty());
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_EQ(game.Variable(SelfOf(0, 1)), 1);
    // Only the error screen's own lines reached the log.
    const std::string start = ReplaceAll(LookupMessageText("# 開始 変数監視=> %d"), "%d", "");
    EXPECT_EQ(Game().globals.DebugLogText.find(InLog(start)), std::string::npos);
}

TEST_F(DebugWatch, MessageBoxShowsTheExpandedRest) {
    test_support::FrameDriver game(
        Game(json::array({RunOnce({Set(Self(1), 9), Debug("MessageBox:n=\\cself[1]")})})),
        TestPlay());
    ASSERT_EQ(game.Run(1), 0);
    ASSERT_EQ(game.Backend().MessageBoxes().size(), 1u);
    EXPECT_EQ(game.Backend().MessageBoxes()[0].caption, "Message");
    EXPECT_EQ(game.Backend().MessageBoxes()[0].text, "n=9");
}

}  // namespace

namespace {

// A start map whose event 12 runs `page` when a common event reserves it.
json GameWithMapEvent12(json page, json more_events = json::array()) {
    json event = {{"id", 12},
                  {"x", 1},
                  {"y", 1},
                  {"pages", json::array({json::object({{"commands", std::move(page)}})})}};
    json events = json::array({RunOnce({Cmd(CommandCode::kReserveEvent, {12, 0})})});
    for (json& e : more_events) events.push_back(std::move(e));
    json game = Game(std::move(events));
    game["maps"] = json::array({{{"file", test_support::kStartMapFile},
                                 {"width", 20},
                                 {"height", 15},
                                 {"tileset", 0},
                                 {"events", json::array({event})}}});
    return game;
}

TEST_F(DebugWatch, LinesWrittenByMapEvents) {
    const std::string map_origin =
        " -->[MapEv12/" + FormatMessageText(LookupMessageText("%d行]"), {3});
    struct Case {
        std::string name;
        json game;
        std::string log;  // UTF-8
    };
    const std::vector<Case> cases = {
        {"a map self variable is watched for the running map event; its store names the map "
         "event and the line only",
         GameWithMapEvent12(json::array({Debug("ValWatch:ON=1100005"), Cmd(CommandCode::kComment),
                                         Cmd(CommandCode::kComment), Set(1100005, 5)})),
         FormatMessageText(LookupMessageText("# 開始 変数監視=> %d"), {1000125}) + "\r\n" +
             FormatMessageText(LookupMessageText("# ValWatch=>  %d = %s"), {1000125, "5"}) +
             "\r\n    " + map_origin + "\r\n"},
        {"a common event called by a map event names both",
         GameWithMapEvent12(json::array({Cmd(CommandCode::kCallEvent, {500001, 0})}),
                            json::array({Event(json::array({Debug("x")}), 0)})),
         "x -->[MapEv12/" + FormatMessageText(LookupMessageText("ｺﾓﾝ%d/"), {1}) +
             FormatMessageText(LookupMessageText("%d行]"), {0}) + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::FrameDriver game(c.game, TestPlay());
        ASSERT_EQ(game.Run(3), 0);
        EXPECT_EQ(Game().globals.DebugLogText, InLog(c.log));
        EXPECT_TRUE(game.Errors().empty());
    }
}

}  // namespace
