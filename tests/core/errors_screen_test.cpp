#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/errors/error_box.h"
#include "core/errors/error_log.h"
#include "core/errors/error_screen.h"
#include "core/errors/fixed_text.h"
#include "core/errors/processing_location.h"
#include "core/errors/runtime_log.h"
#include "core/game_state.h"
#include "core/input/input_state.h"
#include "core/system/interpreter_view.h"
#include "kit/backend/headless_backend.h"
#include "kit/input/input.h"
#include "messages/message_dictionary.h"
#include "support/temp_dir.h"

namespace {

constexpr int kSdlEnter = 40;

class ErrorScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        Game().ResetAll();
        backend = &kit::UseHeadlessBackend();
        Game().globals.ProgramFolder = dir.path().string() + "/";
        Game().control.RunState = 1;
        ResetErrorBox();
        // The player holds the decide key: a box is confirmed at once, or, when the key was
        // already down before it, after ten passes more.
        backend->SetKey(kSdlEnter, true);
    }
    void TearDown() override {
        Game().ResetAll();
        ResetErrorBox();
    }
    std::string Log() const {
        return std::filesystem::exists(dir.path() / kErrorLogName) ? dir.Read(kErrorLogName)
                                                                   : std::string("<none>");
    }

    test_support::TempDir dir;
    kit::HeadlessBackend* backend = nullptr;
};

TEST_F(ErrorScreen, AppendsTheThreeLinesAndTheSeparator) {
    ShowErrorScreen(false, "first", "second", "third");
    ShowErrorScreen(false, "a", "b", "c");
    EXPECT_EQ(Log(),
              "first\r\r\nsecond\r\r\nthird\r\r\n--------------------\r\r\n"
              "a\r\r\nb\r\r\nc\r\r\n--------------------\r\r\n");
    EXPECT_EQ(Game().control.LastErrorText, "a\nb\nc");
    EXPECT_EQ(Game().control.RunState, 1);
}

TEST_F(ErrorScreen, QuietWhileNotRunningOrResetting) {
    struct Case {
        int run_state;
        uint8_t reset_flag;
    };
    for (Case c : {Case{0, 0}, Case{-1, 0}, Case{1, 1}}) {
        Game().control.RunState = c.run_state;
        Game().control.ResetFlag = c.reset_flag;
        ShowErrorScreen(false, "x", "y", "z");
        EXPECT_EQ(Log(), "<none>");
        EXPECT_EQ(Game().control.LastErrorText, "");
    }
}

// The game above is told before the error is logged, and whether the pending saves are to be
// written; a kept error tells nobody.
TEST_F(ErrorScreen, TheGameAboveIsToldWhetherToFlushTheSaves) {
    std::vector<std::string> told;
    ErrorBox().Opening = [&](bool flush) { told.push_back(Log() + (flush ? "flush" : "")); };
    ShowErrorScreen(false, "a", "b", "c");
    ShowErrorScreen(true, "d", "e", "f");
    Game().control.RunState = 0;
    ShowErrorScreen(true, "kept", "", "");
    EXPECT_EQ(told, (std::vector<std::string>{
                        "<none>", "a\r\r\nb\r\r\nc\r\r\n--------------------\r\r\nflush"}));
}

TEST_F(ErrorScreen, ClosingTheWindowWhileShownEndsTheGame) {
    backend->SetKey(kSdlEnter, false);
    backend->RequestClose();
    ShowErrorScreen(false, "a", "b", "c");
    EXPECT_EQ(Game().control.RunState, -1);
    EXPECT_EQ(Game().control.CommandCounter, kCommandLimitPerFrame);
    // Logged before it was shown.
    EXPECT_NE(Log().find("--------------------"), std::string::npos);
}

TEST_F(ErrorScreen, HeldConfirmLeavesAfterElevenPasses) {
    UpdateInput();  // the key is down before the box
    // Each pass of the wait reads the window's events twice.
    uint64_t pumps = 0;
    backend->OnPump([&](uint64_t) { ++pumps; });
    ShowErrorScreen(false, "a", "b", "c");
    EXPECT_EQ(pumps, 22u);
    EXPECT_EQ(Game().control.RunState, 1);
}

// The first column of the shown frame, from `x` on, that has a light pixel in the ten rows from
// `y`; -1 for none.
int FirstLitColumn(const kit::HeadlessBackend& backend, int y, int x = 0) {
    for (; x < backend.LastFrameWidth(); ++x)
        for (int row = y; row < y + 10; ++row)
            if ((backend.LastFramePixel(x, row) & 0xFF) > 128) return x;
    return -1;
}

// The box's lines begin 10 pixels from the left edge at rows 200, 234 and 260; a line as wide as
// the screen is split into two rows 10 pixels apart, both beginning there.
TEST_F(ErrorScreen, TheLinesBeginTenPixelsInAtTheirRows) {
    ShowErrorScreen(false, "", "", "");
    ASSERT_EQ(FirstLitColumn(*backend, 200), -1) << "an empty box shows no text";
    const std::string wide(200, 'l');
    ShowErrorScreen(false, "l", wide, "l");
    const int first = FirstLitColumn(*backend, 200);
    // A thin letter lights a column at its left.
    EXPECT_GE(first, 10);
    EXPECT_LE(first, 12);
    EXPECT_EQ(FirstLitColumn(*backend, 260), first);
    EXPECT_EQ(FirstLitColumn(*backend, 234), first) << "the split line's first row";
    EXPECT_EQ(FirstLitColumn(*backend, 244), first) << "the split line's second row";
    EXPECT_EQ(FirstLitColumn(*backend, 224), -1) << "nothing between the rows";
}

// The left mouse button confirms as the decide key does.
TEST_F(ErrorScreen, TheLeftMouseButtonConfirmsToo) {
    backend->SetKey(kSdlEnter, false);
    backend->SetMouse(10, 10, kit::kMouseLeft);
    uint64_t pumps = 0;
    backend->OnPump([&](uint64_t) { ++pumps; });
    ShowErrorScreen(false, "a", "b", "c");
    EXPECT_EQ(pumps, 2u);
}

TEST(ErrorScreenText, ProgramFolderIsRemovedFromTheLines) {
    const std::string p = "/games/mine/";
    std::string l1 = p + "Data/x.png not found", l2 = p + "y", l3 = "z " + p;
    StripProgramFolder(p, l1, l2, l3);
    EXPECT_EQ(l1, "Data/x.png not found");
    EXPECT_EQ(l2, "y");
    EXPECT_EQ(l3, "z " + p);
    std::string m1 = "Message " + p + "Data/a.png", m2, m3;
    StripProgramFolder(p, m1, m2, m3);
    EXPECT_EQ(m1, "Data/a.png");
}

TEST(ErrorScreenText, SplitPointStaysOnACharacterBoundary) {
    EXPECT_EQ(ErrorLineSplitPoint("abcd"), 2u);
    const std::string kana = "あいう";  // three 3-byte characters
    const size_t at = ErrorLineSplitPoint(kana);
    EXPECT_EQ(at % 3, 0u);
    EXPECT_GT(at, 0u);
}

TEST_F(ErrorScreen, DeletingTheLogRemovesIt) {
    ShowErrorScreen(false, "a", "b", "c");
    EXPECT_TRUE(DeleteErrorLog());
    EXPECT_EQ(Log(), "<none>");
}

// The player's own logs beside the game, each shipped as a link to a file outside: the link is
// replaced by the log and the file it led to stays as it was.
TEST_F(ErrorScreen, LogsReplaceALinkInTheirPlace) {
    const std::filesystem::path outside = dir.Write("outside/notes.txt", "keep");
    std::filesystem::create_symlink(outside, dir.path() / kErrorLogName);
    std::filesystem::create_symlink(outside, dir.path() / kRuntimeLogName);

    ShowErrorScreen(false, "a", "b", "c");
    SwitchRuntimeLog(true, Game().globals.ProgramFolder);
    AppendRuntimeLog("line\n");
    SwitchRuntimeLog(false, Game().globals.ProgramFolder);

    EXPECT_EQ(dir.Read("outside/notes.txt"), "keep");
    for (const char* name : {kErrorLogName, kRuntimeLogName}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(
            std::filesystem::is_regular_file(std::filesystem::symlink_status(dir.path() / name)));
    }
    EXPECT_EQ(Log(), "a\r\r\nb\r\r\nc\r\r\n--------------------\r\r\n");
    EXPECT_EQ(dir.Read(kRuntimeLogName), "line\n");
}

struct FakeInterpreter : InterpreterView {
    int32_t map = -1, common = -1, line = 0;
    const InterpreterView* caller = nullptr;
    const InterpreterView* child = nullptr;
    int32_t MapEventId() const override { return map; }
    int32_t CommonEventId() const override { return common; }
    int32_t CurrentLine() const override { return line; }
    const InterpreterView* Caller() const override { return caller; }
    const InterpreterView* RunningChild() const override { return child; }
};

TEST(ProcessingLocation, ChainOfCallersWithoutLineBreaks) {
    Game().ResetAll();
    SetMessageLanguage(0);
    FakeInterpreter map_event, common, inner;
    map_event.map = 3;
    map_event.line = 7;
    map_event.child = &common;
    common.common = 12;
    common.line = 4;
    common.caller = &map_event;
    common.child = &inner;
    inner.common = 20;
    inner.line = 2;
    inner.caller = &common;
    EXPECT_EQ(FormatCallChain(&inner, true),
              "Common20 line2 <- \r\nCommon12 line3 <- \r\nEv3  line6");
    EXPECT_EQ(FormatCallChain(&inner, false),
              "Ev3  line6 -> \r\nCommon12 line3 -> \r\nCommon20 line2");
    Game().control.RunningInterpreter = &inner;
    EXPECT_EQ(FormatProcessingLocation(),
              "処理地点:【コモンEv 20 行 2 】       <=[ Common12 line3 <- Ev3  line6 ]");
    Game().control.RunningInterpreter = nullptr;
    Game().run.RunningMapEventId = 5;
    Game().run.RunningLine = 9;
    EXPECT_EQ(FormatProcessingLocation(), "処理地点:【マップEv 5 行 9 】");
    EXPECT_EQ(FormatCallChain(nullptr, true), "");
    SetMessageLanguage(1);
    Game().ResetAll();
}

// The out-of-memory exit writes the location into a buffer of its own: the same text, in both
// languages, cut short only where the buffer ends.
TEST(ProcessingLocation, TheTextWrittenWithoutMemoryIsTheSame) {
    Game().ResetAll();
    FakeInterpreter map_event, common, inner, alone;
    map_event.map = 3;
    map_event.line = 7;
    map_event.child = &common;
    common.common = 12;
    common.line = 4;
    common.caller = &map_event;
    common.child = &inner;
    inner.common = 20;
    inner.line = 2;
    inner.caller = &common;
    alone.map = 41;
    alone.common = 6;
    alone.line = -3;
    struct Case {
        const char* what;
        const InterpreterView* running;
        int32_t map, common, line;
    } cases[] = {
        {"a chain of callers", &inner, -1, -1, 0},
        {"a map event and a common event", &alone, -1, -1, 0},
        {"no interpreter, a map event", nullptr, 5, -1, 9},
        {"no interpreter, a common event", nullptr, -1, 88, 1000000},
        {"nothing known", nullptr, -1, -1, 0},
    };
    for (int language : {0, 1}) {
        SetMessageLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(language));
            Game().control.RunningInterpreter = c.running;
            Game().run.RunningMapEventId = c.map;
            Game().run.RunningCommonEventId = c.common;
            Game().run.RunningLine = c.line;
            char bytes[1024];
            FixedText text(bytes);
            AppendProcessingLocation(text);
            EXPECT_EQ(text.View(), FormatProcessingLocation());
        }
    }
    SetMessageLanguage(0);
    Game().control.RunningInterpreter = &inner;
    char small[20];
    FixedText cut(small);
    AppendProcessingLocation(cut);
    EXPECT_EQ(cut.View(), "処理地点:【コ");
    SetMessageLanguage(1);
    Game().ResetAll();
}

}  // namespace
