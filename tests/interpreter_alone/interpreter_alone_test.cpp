// The interpreter linked alone, with nothing above it (no map, no screen, no commands library,
// no downloads): event scripts of control flow and variable operations run to their end, plain
// and precompiled, and what the live game's values would reach above reads as the neutral
// world. The program's link line (tests/CMakeLists.txt) names the interpreter and the libraries
// below it only, so a call that creeps upward again fails to link here.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/errors/error_box.h"
#include "core/errors/error_screen.h"
#include "core/game_state.h"
#include "data/common/common_event.h"
#include "data/events/command_code.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/precompiler/common_event_accelerator.h"
#include "interpreter/variables/live_variable_host.h"
#include "interpreter/variables/variable_ids.h"

namespace {

using variable_ids::kCommonSelfBase;
using variable_ids::kRelativeCommonSelfBase;
using variable_ids::kSystemValueBase;

EventCommand Command(CommandCode code, std::vector<int32_t> args = {}, int8_t indent = 0) {
    EventCommand command;
    command.IntArgs = {ToInt(code)};
    command.IntArgs.insert(command.IntArgs.end(), args.begin(), args.end());
    command.Indent = indent;
    return command;
}

// Self variable n of the running common event.
int32_t Self(int32_t n) {
    return kRelativeCommonSelfBase + n;
}

// X (a)= Y (c) Z; bit 4 of `bits` takes Y literally.
EventCommand Calc(int32_t x, int32_t y, int32_t z, int32_t a, int32_t c, int8_t indent,
                  int32_t bits = 0) {
    return Command(CommandCode::kVariableOperation, {x, y, z, (a << 8) | (c << 12) | bits}, indent);
}
EventCommand Set(int32_t x, int32_t value, int8_t indent) {
    return Calc(x, value, 0, 0, 0, indent, 4);
}
EventCommand Add(int32_t x, int32_t value, int8_t indent) {
    return Calc(x, value, 0, 1, 0, indent);
}
// if left > right (taken literally) ... else ... end.
EventCommand IfGreater(int32_t left, int32_t right, int8_t indent) {
    return Command(CommandCode::kConditionNumber, {1, left, right, 0 | 16}, indent);
}

struct Script {
    const char* name;
    std::vector<EventCommand> commands;
    // Self variables 10 to 13 of common event 0 after the run.
    std::vector<int32_t> expected;
};

// for 100 passes: s10 += 1; s11 = s10 x 3; s14 = s11 % 7; if s14 > 3 then s12 += s10 else
// s12 -= 1; s13 = s12 & 1023.
Script CountedLoop() {
    int32_t s10 = 0, s11 = 0, s12 = 0, s13 = 0;
    for (int pass = 0; pass < 100; ++pass) {
        s10 += 1;
        s11 = s10 * 3;
        if (s11 % 7 > 3)
            s12 += s10;
        else
            s12 -= 1;
        s13 = s12 & 1023;
    }
    return {"counted loop",
            {
                Command(CommandCode::kLoopCount, {100}, 0),
                Add(Self(10), 1, 1),
                Calc(Self(11), Self(10), 3, 0, 2, 1),
                Calc(Self(14), Self(11), 7, 0, 4, 1),
                IfGreater(Self(14), 3, 1),
                Command(CommandCode::kBranchCase, {1}, 1),
                Calc(Self(12), Self(10), 0, 1, 0, 2),
                Command(CommandCode::kElseCase, {0}, 1),
                Add(Self(12), -1, 2),
                Command(CommandCode::kBranchEnd, {}, 1),
                Calc(Self(13), Self(12), 1023, 0, 5, 1),
                Command(CommandCode::kLoopEnd, {}, 0),
                Command(CommandCode::kEndOfList),
            },
            {s10, s11, s12, s13}};
}

// An endless loop left by a break once s10 passes 25; s11 counts the passes that went on.
Script LoopWithBreak() {
    return {"loop with break",
            {
                Command(CommandCode::kLoopStart, {}, 0),
                Add(Self(10), 1, 1),
                IfGreater(Self(10), 25, 1),
                Command(CommandCode::kBranchCase, {1}, 1),
                Command(CommandCode::kBreakLoop, {}, 2),
                Command(CommandCode::kBranchEnd, {}, 1),
                Add(Self(11), 1, 1),
                Command(CommandCode::kLoopEnd, {}, 0),
                Set(Self(12), 7, 0),
                Command(CommandCode::kEndOfList),
            },
            {26, 25, 7, 0}};
}

// Commands that act on the world have no handler in a program without the commands library:
// each runs nothing and the script goes on past it.
Script WorldCommandsPassBy() {
    return {"world commands pass by",
            {
                Set(Self(10), 1, 0),
                Command(CommandCode::kPicture, {0, 1, 0, 0, 0}, 0),
                Command(CommandCode::kSound, {0, 1}, 0),
                Command(CommandCode::kShakeScreen, {1, 1, 1}, 0),
                Set(Self(11), 2, 0),
                Command(CommandCode::kEndOfList),
            },
            {1, 2, 0, 0}};
}

class InterpreterAlone : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        Game().ResetAll();
        // An error (a runaway loop that meets the frame's command limit) is counted, not waited
        // on: no player is there to confirm it.
        ErrorBox().Draw = [](const std::string&, const std::string&, const std::string&) {};
        ErrorBox().Wait = [] {};
    }
    void TearDown() override {
        ResetErrorBox();
        Game().ResetAll();
    }

    // Runs the script as common event 0 until it ends (a run may take several frames' turns).
    static void Run(const std::vector<EventCommand>& commands, bool precompiled) {
        GameCommonEvents().Events.resize(1);
        GameCommonEvents().Events[0].Commands = commands;
        ReplaceInterpreterRecords();
        if (precompiled) PrecompileCommonEvents(GameVariables());
        Game().control.RunState = 1;
        Game_EventInterpreter interpreter;
        interpreter.InitInterpreter(false);
        interpreter.SetupInterpreter(&GameCommonEvents().Events[0].Commands, -1, 0);
        for (int turn = 0; turn < 100 && interpreter.IsInterpreterRunning(); ++turn)
            interpreter.RunInterpreter();
        EXPECT_FALSE(interpreter.IsInterpreterRunning());
        EXPECT_EQ(ReportedErrorCount(), 0u);
    }
    static int32_t SelfOfEvent0(int32_t n) {
        return GameVariables().ReadVariable(kCommonSelfBase + n);
    }
};

TEST_P(InterpreterAlone, ScriptsRunToTheirEnd) {
    const bool precompiled = GetParam();
    for (const Script& script : {CountedLoop(), LoopWithBreak(), WorldCommandsPassBy()}) {
        SCOPED_TRACE(script.name);
        Game().ResetAll();
        Run(script.commands, precompiled);
        for (size_t i = 0; i < script.expected.size(); ++i)
            EXPECT_EQ(SelfOfEvent0(10 + int32_t(i)), script.expected[i]) << "s" << 10 + i;
    }
}

// The values that read and move the map's view, the player's step, the fog and the font cache
// reach the neutral world: reads give what a game without a map gives, writes change nothing
// and break nothing.
TEST_P(InterpreterAlone, ValuesAboveTheInterpreterReadTheNeutralWorld) {
    const std::vector<EventCommand> script = {
        Set(kSystemValueBase + 104, 64, 0),  // view x
        Set(kSystemValueBase + 105, 48, 0),  // view y
        Set(kSystemValueBase + 61, 3, 0),    // fog number
        Set(kSystemValueBase + 125, 9, 0),   // font weight
        Set(kSystemValueBase + 48, -1, 0),   // cancel the download
        Calc(Self(10), kSystemValueBase + 104, 0, 0, 0, 0),
        Calc(Self(11), kSystemValueBase + 105, 0, 0, 0, 0),
        Calc(Self(12), kSystemValueBase + 35, 0, 0, 0, 0),  // the player moves
        Calc(Self(13), kSystemValueBase + 125, 0, 0, 0, 0),
        Command(CommandCode::kEndOfList),
    };
    Run(script, GetParam());
    EXPECT_EQ(SelfOfEvent0(10), 0);
    EXPECT_EQ(SelfOfEvent0(11), 0);
    EXPECT_EQ(SelfOfEvent0(12), 0);
    EXPECT_EQ(SelfOfEvent0(13), 9);  // stored in the state as ever
    EXPECT_EQ(Game().state.FogValues[0], 3);
    EXPECT_EQ(LiveVariableHost().PictureText(1), "<<NotFound>>");
}

INSTANTIATE_TEST_SUITE_P(PlainAndPrecompiled, InterpreterAlone, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Precompiled" : "Plain";
                         });

}  // namespace
