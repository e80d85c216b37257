// The debug window of test play in whole games on the headless backend, which keeps the window's
// picture: what it shows of the log, how it opens and closes (start-up option, F3, its close box,
// never in full screen), its scrolling, and its button, which saves the whole log to
// "DebugLog.txt" and opens it.

#include "presentation/testplay/debug_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/text/text_encoding.h"
#include "interpreter/interpreter_script_support.h"
#include "kit/gfx/image_codec.h"
#include "presentation/testplay/debug_window_layout.h"
#include "support/frame_driver.h"
#include "support/golden_image.h"

namespace {

using namespace script;
namespace layout = debug_window_layout;

constexpr int kSdlF3 = 60;

json Debug(const std::string& text) {
    return Cmd(CommandCode::kDebugText, {}, 0, {text});
}

test_support::FrameDriverOptions Arguments(std::vector<std::string> arguments,
                                           const std::string& ini = "") {
    test_support::FrameDriverOptions options;
    options.arguments = std::move(arguments);
    if (!ini.empty()) options.files["Game.ini"] = "[DEFAULT]\r\nStart=0\n" + ini;
    return options;
}

void ExpectToolWindowGolden(const kit::HeadlessBackend& backend, const std::string& name) {
    ASSERT_FALSE(backend.ToolWindowFrame().empty());
    const kit::PixelRows rows{backend.ToolWindowFrame().data(), backend.ToolWindowFrameWidth(),
                              backend.ToolWindowFrameHeight(), backend.ToolWindowFrameWidth() * 4,
                              false};
    test_support::ExpectFrameMatchesGolden(
        rows, std::string(PELTA_TEST_DATA_DIR) + "/testplay/" + name,
        std::string(PELTA_BINARY_DIR) + "/" + name + ".actual.png");
}

TEST(DebugWindowPieces, TheLogsEndTheSavedTextAndThePlace) {
    std::string log;
    for (int i = 0; i < 5000; ++i) log += static_cast<char>('a' + i % 26);
    // The window shows the last 2000 bytes: bytes 3000 to 4999.
    EXPECT_EQ(DebugLogTail(log), log.substr(3000));
    EXPECT_EQ(DebugLogTail("short"), "short");
    // Backslash tokens are turned back in what is shown and what is saved.
    EXPECT_EQ(DebugLogTail("C:\x01\x02\x01x"), "C:\\x");
    EXPECT_EQ(DebugLogFileText("a\r\nb\x01\x02\x01"), "a\nb\\");

    struct Place {
        int main_x, main_width, monitor_right, x;
    };
    const std::vector<Place> places = {
        {100, 640, 1920, 742},    // right of the main window, 2 pixels apart
        {1260, 640, 1920, 1720},  // a right edge at 1900 on a 1920-wide monitor
        {1260, 640, 0, 1902},     // no monitor known: no limit
    };
    for (const Place& p : places) {
        const DebugWindowPlace place =
            PlaceDebugWindow(p.main_x, 33, p.main_width, p.monitor_right);
        EXPECT_EQ(place.x, p.x) << p.main_x << " " << p.monitor_right;
        EXPECT_EQ(place.y, 33);
    }
}

TEST(DebugWindowInAGame, ShowsWatchLinesDebugTextsAndErrors) {
    // A watched variable stored twice, a debug text of two lines, and an error: a map event's
    // self variable watched from a common event.
    test_support::FrameDriver game(
        Game(json::array({RunOnce({Debug("ValWatch:ON=1600003"), Set(Self(3), 5), Add(Self(3), 1),
                                   Debug("hello\nworld"), Debug("ValWatch:ON=1100005")})})),
        Arguments({"Test_Of_Main", "Use_Debug_Window"}));
    ASSERT_EQ(game.Run(2), 0);
    ASSERT_EQ(game.Errors().size(), 1u);
    const kit::HeadlessBackend& backend = game.Backend();
    ASSERT_TRUE(backend.IsToolWindowOpen());
    EXPECT_EQ(backend.ToolWindowTitle(), "デバッグウィンドウ");
    EXPECT_EQ(backend.ToolWindowRect().width, layout::kWidth);
    EXPECT_EQ(backend.ToolWindowRect().height, layout::kHeight);
    // Beside the main window (640 wide at the desktop's origin), level with its top.
    EXPECT_EQ(backend.ToolWindowRect().x, 642);
    EXPECT_EQ(backend.ToolWindowRect().y, 0);
    // The start line, two watch lines of two lines each, the debug text's two lines and the
    // error's three.
    EXPECT_EQ(DebugWindowState().Lines.size(), 10u);
    ExpectToolWindowGolden(backend, "debug_window_log.png");
}

// F3 held after frames 2 and 4, so the hot keys see it newly pressed after frames 3 and 5; the
// window's state is read after frames 4 and 6.
TEST(DebugWindowInAGame, F3TogglesItInTestPlayOnlyAndNeverInFullScreen) {
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        std::string ini;
        bool open_after_first;
    };
    const std::vector<Case> cases = {
        {"test play", {"Test_Of_Main"}, "", true},
        {"outside test play", {}, "", false},
        {"full screen", {"Test_Of_Main", "Use_Debug_Window"}, "WindowModeFlag=0\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::FrameDriver game(Game(json::array()), Arguments(c.arguments, c.ini));
        std::vector<bool> open;
        ASSERT_EQ(game.Run(6,
                           [&](int frame) {
                               game.Backend().SetKey(kSdlF3, frame == 2 || frame == 4);
                               if (frame == 1) Game().globals.DebugLogText = "before";
                               if (frame == 4 || frame == 6) open.push_back(DebugWindowIsOpen());
                           }),
                  0);
        ASSERT_EQ(open.size(), 2u);
        EXPECT_EQ(open[0], c.open_after_first);
        EXPECT_FALSE(open[1]);
        EXPECT_EQ(game.Backend().IsToolWindowOpen(), false);
        // Opening emptied the log.
        EXPECT_EQ(Game().globals.DebugLogText.empty(), c.open_after_first);
    }
}

TEST(DebugWindowInAGame, ItsCloseBoxClosesItAndTheLogStops) {
    test_support::FrameDriver game(Game(json::array({Event(json::array({Debug("tick")}), 0x03)})),
                                   Arguments({"Test_Of_Main", "Use_Debug_Window"}));
    size_t log_when_closed = 0;
    ASSERT_EQ(game.Run(4,
                       [&](int frame) {
                           if (frame == 2) game.Backend().CloseToolWindowByUser();
                           if (frame == 3) log_when_closed = Game().globals.DebugLogText.size();
                       }),
              0);
    EXPECT_FALSE(DebugWindowIsOpen());
    EXPECT_FALSE(game.Backend().IsToolWindowOpen());
    EXPECT_GT(log_when_closed, 0u);
    EXPECT_EQ(Game().globals.DebugLogText.size(), log_when_closed);
}

TEST(DebugWindowInAGame, ScrollsByWheelAndBarAndBackToTheEndOnNewLines) {
    // 40 lines in frame 1, one more in frame 4.
    json lines = json::array();
    for (int i = 0; i < 40; ++i) lines.push_back(Debug("line " + std::to_string(i)));
    const json one_more = json::array({Add(Self(1), 1), If({{Self(1), 4, 2 | 16}}), Case(1),
                                       Cmd(CommandCode::kDebugText, {}, 1, {"more"}), EndIf()});
    test_support::FrameDriver game(Game(json::array({RunOnce(lines), Event(one_more, 0x03)})),
                                   Arguments({"Test_Of_Main", "Use_Debug_Window"}));
    std::vector<int> first_lines;
    ASSERT_EQ(game.Run(5,
                       [&](int frame) {
                           if (frame == 2) {
                               // One wheel notch away from the user and the bar's upper arrow.
                               game.Backend().TurnToolWindowWheel(1);
                               game.Backend().ClickToolWindow(layout::kVBarX + 4,
                                                              layout::kTextTop + 4);
                           }
                           first_lines.push_back(DebugWindowState().FirstLine);
                       }),
              0);
    ASSERT_EQ(first_lines.size(), 5u);
    EXPECT_EQ(first_lines[1], 40 - layout::kVisibleLines);
    EXPECT_EQ(first_lines[2], 40 - layout::kVisibleLines - layout::kWheelLines - 1);
    EXPECT_EQ(first_lines[3], first_lines[2]);
    // The new line showed the end again.
    EXPECT_EQ(first_lines[4], 41 - layout::kVisibleLines);
    EXPECT_EQ(DebugWindowState().Lines.size(), 41u);
}

TEST(DebugWindowInAGame, TheButtonSavesTheWholeLogAndOpensIt) {
    // More than the window shows, with line breaks, and a backslash token as a stored text that
    // a string watch logged would bring along.
    const std::string long_text(2500, 'x');
    test_support::FrameDriver game(Game(json::array({RunOnce({Debug(long_text), Debug("a\nb")})})),
                                   Arguments({"Test_Of_Main", "Use_Debug_Window"}));
    std::string log_at_click;
    ASSERT_EQ(game.Run(3,
                       [&](int frame) {
                           if (frame != 2) return;
                           Game().globals.DebugLogText += "C:\x01\x02\x01dir\r\n";
                           log_at_click = Game().globals.DebugLogText;
                           game.Backend().ClickToolWindow(layout::kButtonX + 10,
                                                          layout::kButtonY + 10);
                       }),
              0);
    ASSERT_GT(log_at_click.size(), 2500u);
    const std::string saved = game.ReadFile("DebugLog.txt");
    // The whole log, CR LF line ends kept as they were (no CR doubled), the backslash token
    // turned back.
    EXPECT_EQ(saved, ReplaceAll(log_at_click, "\x01\x02\x01", "\\"));
    EXPECT_NE(saved.find(long_text), std::string::npos);
    EXPECT_EQ(saved.find("\r\r"), std::string::npos);
    ASSERT_EQ(game.Backend().OpenedFiles().size(), 1u);
    EXPECT_EQ(game.Backend().OpenedFiles()[0], (game.GameFolder() / "DebugLog.txt").string());
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_EQ(game.Errors()[0].line1,
              "The contents of the debug window were saved to DebugLog.txt");
    EXPECT_EQ(game.Errors()[0].line2, "");
}

// The F3 line below the text shows whole: its last character ends left of the save button, not
// under it.
TEST(DebugWindowInAGame, TheF3LineEndsLeftOfTheButton) {
    test_support::FrameDriver game(Game(json::array()),
                                   Arguments({"Test_Of_Main", "Use_Debug_Window"}));
    ASSERT_EQ(game.Run(2), 0);
    const kit::HeadlessBackend& backend = game.Backend();
    ASSERT_FALSE(backend.ToolWindowFrame().empty());
    const int width = backend.ToolWindowFrameWidth();
    // The rightmost pixel of the line's text: darker than the light grey panel.
    int last_ink = -1;
    for (int y = layout::kLabelY; y < layout::kLabelY + layout::kLabelHeight; ++y) {
        for (int x = 0; x < layout::kButtonX; ++x) {
            const uint32_t pixel = backend.ToolWindowFrame()[size_t(y) * size_t(width) + size_t(x)];
            if (((pixel >> 8) & 0xFF) < 160) last_ink = std::max(last_ink, x);
        }
    }
    EXPECT_GE(last_ink, 100);  // the line is there
    EXPECT_LE(last_ink, layout::kButtonX - 3);
}

}  // namespace
