// Command 150 played through the frame driver: shows over ranges, a string picture that names
// another picture's file through "\pic[", moves and erases, and the frame's picture layers.

#include <gtest/gtest.h>

#include "core/datafile/message_format.h"
#include "core/game_state.h"
#include "interpreter/interpreter_script_support.h"
#include "kit/gfx/image_codec.h"
#include "messages/message_dictionary.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_range.h"
#include "support/frame_driver.h"

namespace {

using namespace script;

// A 16 x 16 opaque red square as PNG bytes.
std::string RedSquare() {
    std::vector<uint32_t> pixels(16 * 16, 0xFFFF0000u);
    const std::vector<uint8_t> png = kit::EncodePng({pixels.data(), 16, 16, 16 * 4, true});
    return std::string(png.begin(), png.end());
}

// 150 with the flag word, the first number, frames, divisions, pattern, opacity, position,
// zoom, angle, no string operand, the neutral colour, no delay and the last number.
json Picture150(int32_t flags, int32_t first, int32_t x, int32_t y, int32_t last,
                std::vector<std::string> texts) {
    return Cmd(CommandCode::kPicture,
               {flags, first, 0, 1, 1, 1, 255, x, y, 100, 0, 0, 6579300, 0, last}, 0,
               std::move(texts));
}

constexpr int32_t kRange = 1 << 24;

TEST(PictureCommand, ShowsNamesMovesAndErasesOverRanges) {
    const json commands =
        json::array({Picture150(kRange, 1, 10, 20, 3, {"Picture/red.png"}),
                     Picture150(kRange | (2 << 4), 100000, 200, 10, 100000, {"name=\\pic[2]"}),
                     // Move pictures 2 and 3 (1 << 0: move) to (300, 300).
                     Picture150(1 | kRange, 2, 300, 300, 3, {}),
                     // Erase pictures 1 to 1 at once: frames 0, delay 0, last number 1.
                     Cmd(CommandCode::kPicture, {2 | kRange, 1, 0, 0, 0, 1})});
    test_support::FrameDriverOptions options;
    options.files = {{"Data/Picture/red.png", RedSquare()}};
    test_support::FrameDriver game(Game(json::array({RunOnce(commands)})), options);
    ASSERT_EQ(game.Run(2), 0);
    EXPECT_TRUE(game.Errors().empty());
    PictureList& list = LivePictures();
    std::vector<int32_t> numbers;
    for (const Picture& p : list.Pictures) numbers.push_back(p.Number);
    EXPECT_EQ(numbers, (std::vector<int32_t>{2, 3, 100000}));
    EXPECT_EQ(GetPictureText(list, 100000), "name=Picture/red.png");
    EXPECT_EQ(GetPicturePropertyByNumber(list, 2, 0), 300);
    // Picture 2 is drawn in the frame at its new place, the erased 1 nowhere.
    EXPECT_EQ(game.Backend().LastFramePixel(305, 305) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(game.Backend().LastFramePixel(12, 22) & 0xFFFFFF, 0xFF0000u);
}

// A move that says "keep" leaves the zoom (zoom mode 4), or the zoom and the angle (the four-corner
// form), as the show set them.
TEST(PictureCommand, AMoveThatKeepsZoomAndAngleLeavesThem) {
    constexpr int32_t kKeepZoom = 4 << 20;
    constexpr int32_t kCorners = 1 << 26;
    struct Case {
        const char* name;
        int32_t move_flags;
        double zoom;
        int32_t angle;
    };
    const Case cases[] = {
        {"zoom kept", 1 | kKeepZoom, 150, 450},
        {"corners keep zoom and angle", 1 | kCorners, 150, 300},
        {"neither kept", 1, 50, 450},
    };
    for (const Case& c : cases) {
        // Shown at zoom 150 and angle 30 degrees; moved at once to zoom 50 and angle 45 degrees.
        const json show =
            Cmd(CommandCode::kPicture, {0, 1, 0, 1, 1, 1, 255, 10, 10, 150, 300, 0, 6579300, 0, 1},
                0, {"Picture/red.png"});
        const json move =
            Cmd(CommandCode::kPicture, {c.move_flags, 1,  0,       1,  1,  1,  255, 20, 20, 50,
                                        450,          0,  6579300, 0,  1,  0,  0,   0,  0,  50,
                                        20,           20, 40,      20, 40, 40, 20,  40});
        test_support::FrameDriverOptions options;
        options.files = {{"Data/Picture/red.png", RedSquare()}};
        test_support::FrameDriver game(Game(json::array({RunOnce(json::array({show, move}))})),
                                       options);
        ASSERT_EQ(game.Run(2), 0) << c.name;
        ASSERT_EQ(LivePictures().Pictures.size(), 1u) << c.name;
        const Picture& p = LivePictures().Pictures[0];
        EXPECT_EQ(p.ZoomX, c.zoom) << c.name;
        EXPECT_EQ(p.ZoomY, c.zoom) << c.name;
        EXPECT_EQ(p.Angle, c.angle) << c.name;
    }
}

// The values the game's data writes for "keep" in a show or a move of a shown picture: -1000000
// for the pattern, the opacity, the zoom and the angle, 15 for the blend (bits 8 to 11 of the
// flag word), bit 0x1000000 of the colour. Each leaves the value the first show set, while the
// other arguments of the same command change theirs; the forms by four corners always keep the
// zoom and the angle, so only the other values are asked of them.
TEST(PictureCommand, TheKeepValuesOfTheGamesDataLeaveEachValue) {
    constexpr int32_t kKeep = -1000000;
    constexpr int32_t kKeepBlend = 15 << 8;
    constexpr int32_t kKeepColour = 0x1000000;
    constexpr int32_t kNeutral = 6579300;  // 100, 100, 100
    constexpr int32_t kCorners = 1 << 26;
    // Shown as 2 x 1 cells at pattern 2, opacity 200, zoom 150, angle 30 degrees, blend 2 and
    // the colour (150, 50, 100); the second command asks for pattern 1, opacity 100, zoom 50,
    // angle 45 degrees, blend 1 and the neutral colour, and the corner forms for the corners
    // (20, 20), (40, 20), (20, 40) and (40, 40).
    const std::vector<int32_t> show = {
        2 << 8, 1, 0, 2, 1, 2, 200, 10, 10, 150, 300, 0, 150 * 65536 + 50 * 256 + 100, 0, 1};
    const std::vector<int32_t> change = {1 << 8, 1, 0, 2, 1, 1, 100, 20, 20, 50, 450, 0, kNeutral,
                                         0,      1, 0, 0, 0, 0, 40,  20, 20, 40, 40,  40};
    struct Case {
        const char* what;
        size_t index;  // of the argument that says "keep"
        int32_t keep;  // the argument's value
        int32_t kept, changed;
        int32_t (*value)(const Picture&);
        bool by_corners;  // asked of the forms by four corners too
    };
    const Case cases[] = {
        {"pattern", 5, kKeep, 2, 1, [](const Picture& p) { return p.Pattern; }, true},
        {"opacity", 6, kKeep, 200, 100, [](const Picture& p) { return p.Opacity; }, true},
        {"zoom across", 9, kKeep, 150, 50, [](const Picture& p) { return int32_t(p.ZoomX); },
         false},
        {"zoom down", 9, kKeep, 150, 50, [](const Picture& p) { return int32_t(p.ZoomY); }, false},
        {"angle", 10, kKeep, 300, 450, [](const Picture& p) { return p.Angle; }, false},
        {"blend", 0, kKeepBlend, 2, 1, [](const Picture& p) { return int32_t(p.Blend); }, true},
        {"colour", 12, kKeepColour | kNeutral, 127, 0, [](const Picture& p) { return p.Red; },
         true},
    };
    const struct {
        const char* what;
        int32_t flags;  // the operation (0 show, 1 move) and the form
    } kinds[] = {{"show again", 0},
                 {"move", 1},
                 {"show again by four corners", kCorners},
                 {"move by four corners", 1 | kCorners}};
    const std::vector<std::string> name = {"Picture/red.png"};
    for (const auto& kind : kinds) {
        const bool moves = (kind.flags & 15) == 1;
        for (const Case& c : cases) {
            if ((kind.flags & kCorners) != 0 && !c.by_corners) continue;
            SCOPED_TRACE(std::string(kind.what) + ": " + c.what);
            for (const bool keeps : {true, false}) {
                std::vector<int32_t> second = change;
                if (keeps) second[c.index] = c.keep;
                second[0] |= kind.flags;
                const json commands = json::array({Cmd(CommandCode::kPicture, show, 0, name),
                                                   Cmd(CommandCode::kPicture, second, 0,
                                                       moves ? std::vector<std::string>{} : name)});
                test_support::FrameDriverOptions options;
                options.files = {{"Data/Picture/red.png", RedSquare()}};
                test_support::FrameDriver game(Game(json::array({RunOnce(commands)})), options);
                ASSERT_EQ(game.Run(2), 0);
                EXPECT_TRUE(game.Errors().empty());
                ASSERT_EQ(LivePictures().Pictures.size(), 1u);
                EXPECT_EQ(c.value(LivePictures().Pictures[0]), keeps ? c.kept : c.changed)
                    << (keeps ? "kept" : "changed");
            }
        }
    }
}

TEST(PictureCommand, AMissingImageIsReportedAndThePictureRefused) {
    const json commands = json::array({Picture150(0, 5, 0, 0, 5, {"Picture/none.png"})});
    test_support::FrameDriver game(Game(json::array({RunOnce(commands)})));
    ASSERT_EQ(game.Run(2), 0);
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_EQ(game.Errors()[0].line1, "[Picture display] File Read Error");
    EXPECT_NE(game.Errors()[0].line2.find("none.png"), std::string::npos);
    EXPECT_TRUE(LivePictures().Pictures.empty());
}

// The debug log's lines for watched picture numbers: one for each watched number of a command's
// range as the command runs (its kind, a delay with it), and one when a delayed command runs.
TEST(PictureCommand, WatchLinesForWatchedNumbersOfTheRange) {
    const std::vector<int32_t> delayed_move = {1 | kRange, 2,   0, 1, 1,       1, 255, 50,
                                               60,         100, 0, 0, 6579300, 2, 3};
    const json commands = json::array({
        Cmd(CommandCode::kDebugText, {}, 0, {"PictureWatch:ON=2"}),
        Cmd(CommandCode::kDebugText, {}, 0, {"PictureWatch:ON=5"}),
        Picture150(kRange, 1, 10, 20, 3, {"Picture/red.png"}),
        Cmd(CommandCode::kPicture, delayed_move),
        // Clears the delayed commands of 4 to 6.
        Cmd(CommandCode::kPicture, {3 | kRange, 4, 6}),
    });
    test_support::FrameDriverOptions options;
    options.files = {{"Data/Picture/red.png", RedSquare()}};
    // The debug texts run in test play only; the lines are written while the debug window is
    // open.
    options.arguments = {"Test_Of_Main", "Use_Debug_Window"};
    test_support::FrameDriver game(Game(json::array({RunOnce(commands)})), options);
    ASSERT_EQ(game.Run(6), 0);
    EXPECT_TRUE(game.Errors().empty());
    const std::string& log = Game().globals.DebugLogText;
    std::vector<std::string> watch_lines;
    for (size_t at = log.find("# PictureWatch=> "); at != std::string::npos;
         at = log.find("# PictureWatch=> ", at + 1)) {
        const size_t end = log.find("\r\n", log.find("\r\n", at) + 2);
        watch_lines.push_back(log.substr(at, end - at));
    }
    // Each line names the command's place: common event 0, the line of the command (a delayed
    // one's line is that of the command that queued it).
    const auto line = [](int32_t number, const std::string& kind, int32_t command_line) {
        return FormatMessageText(LookupMessageText("# PictureWatch=> %d <%s>"), {number, kind}) +
               "\r\n     -->[" + FormatMessageText(LookupMessageText("ｺﾓﾝ%d/"), {0}) +
               FormatMessageText(LookupMessageText("%d行]"), {command_line});
    };
    const std::string delayed = "(" + LookupMessageText("D") + "2)";
    EXPECT_EQ(watch_lines, (std::vector<std::string>{
                               line(2, LookupMessageText("New"), 2),
                               line(2, LookupMessageText("Move") + delayed, 3),
                               line(5, LookupMessageText("Delay Reset"), 4),
                               line(2, LookupMessageText("Move") + "/" + LookupMessageText("D"), 3),
                           }))
        << log;
}

}  // namespace
