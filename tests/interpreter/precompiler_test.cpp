// What the common-event precompiler writes into command lists: the optimised codes, their jump
// lines and cached cells, the commands it must leave plain, and a second pass over lists it has
// already rewritten.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/system/system_state.h"
#include "data/common/common_event.h"
#include "interpreter/precompiler/common_event_accelerator.h"
#include "interpreter/variables/variable_store.h"
#include "variables_fake_host.h"

namespace {

using enum CommandCode;

EventCommand Cmd(CommandCode code, std::vector<int32_t> args = {}, int indent = 0,
                 std::vector<std::string> texts = {}) {
    EventCommand command;
    command.IntArgs = {ToInt(code)};
    command.IntArgs.insert(command.IntArgs.end(), args.begin(), args.end());
    command.Indent = int8_t(indent);
    command.StringArgs = std::move(texts);
    return command;
}

EventCommand End() {
    return Cmd(kEndOfList);
}

class Precompiler : public ::testing::Test {
  protected:
    Precompiler() : store(&host, &state) {
        store.NumberSets.assign(10, {});
        store.NumberSets[0].assign(100, 0);
        store.CommonSelfNumbers.assign(3, std::vector<int32_t>(100, 0));
        store.CommonSelfStrings.assign(3, std::vector<std::string>(5));
    }

    // Precompiles `commands` as common event 0 and returns the rewritten list.
    std::vector<EventCommand>& Run(std::vector<EventCommand> commands, bool test_play = false) {
        list.Events.assign(1, CommonEvent());
        list.Events[0].Commands = std::move(commands);
        PrecompileCommonEvents(list, store, test_play);
        return list.Events[0].Commands;
    }

    std::vector<CommandCode> Codes() const {
        std::vector<CommandCode> codes;
        for (const EventCommand& c : list.Events[0].Commands)
            codes.push_back(static_cast<CommandCode>(c.Code()));
        return codes;
    }

    testing_world::FakeHost host;
    SystemState state;
    VariableStore store;
    CommonEventList list;
};

TEST_F(Precompiler, CommentRuns) {
    Run({Cmd(kComment), Cmd(kComment), Cmd(kComment), Cmd(kVariableOperation, {2000000, 1, 0, 0}),
         Cmd(kComment), End()});
    EXPECT_EQ(Codes(), (std::vector<CommandCode>{kCommentRun, kComment, kComment,
                                                 ArithmeticForm(0, 0), kComment, kEndOfList}));
    EXPECT_EQ(list.Events[0].Commands[0].OptimisedTargets(), std::vector<int32_t>{2});
}

TEST_F(Precompiler, DebugTextsOutsideAndInTestPlay) {
    const std::vector<EventCommand> commands = {Cmd(kComment),
                                                Cmd(kDebugText, {}, 0, {"MessageBox:hi"}),
                                                Cmd(kDebugText, {}, 0, {"text"}),
                                                Cmd(kClearDebugText),
                                                Cmd(kVariableOperation, {2000000, 1, 0, 0}),
                                                Cmd(kDebugText, {}, 0, {"alone"}),
                                                Cmd(kVariableOperation, {2000000, 1, 0, 0}),
                                                End()};
    Run(commands);
    // A message box stays and runs, also right after a comment; other debug texts become
    // comments and join runs.
    EXPECT_EQ(Codes(), (std::vector<CommandCode>{kComment, kDebugText, kCommentRun, kClearDebugText,
                                                 ArithmeticForm(0, 0), kComment,
                                                 ArithmeticForm(0, 0), kEndOfList}));
    Run(commands, true);
    EXPECT_EQ(Codes(), (std::vector<CommandCode>{kComment, kDebugText, kDebugText, kClearDebugText,
                                                 ArithmeticForm(0, 0), kDebugText,
                                                 ArithmeticForm(0, 0), kEndOfList}));
}

TEST_F(Precompiler, ValueWatchInTestPlayLeavesEveryListAlone) {
    list.Events.assign(2, CommonEvent());
    list.Events[0].Commands = {Cmd(kComment), Cmd(kComment),
                               Cmd(kVariableOperation, {2000000, 1, 0, 0}), End()};
    list.Events[1].Commands = {Cmd(kDebugText, {}, 0, {"ValWatch:ON=2000000"}), End()};
    PrecompileCommonEvents(list, store, true);
    EXPECT_EQ(list.Events[0].Commands[0].Code(), ToInt(kComment));
    EXPECT_EQ(list.Events[0].Commands[2].Code(), ToInt(kVariableOperation));
    EXPECT_TRUE(list.Events[0].Commands[2].OptimisedTargets().empty());
    // Outside test play the same text is only a debug text.
    PrecompileCommonEvents(list, store, false);
    EXPECT_EQ(list.Events[0].Commands[0].Code(), ToInt(kCommentRun));
}

TEST_F(Precompiler, Conditions) {
    // One condition: variable 2,000,005 greater than the literal 10.
    auto& one =
        Run({Cmd(kConditionNumber, {1, 2000005, 10, 0 | 16}), Cmd(kBranchCase, {1}, 0),
             Cmd(kVariableOperation, {2000000, 1, 0, 0}, 1), Cmd(kBranchEnd, {}, 0), End()});
    EXPECT_EQ(one[0].Code(), ToInt(CompareForm(0)));
    ASSERT_EQ(one[0].OptimisedCells().size(), 2u);
    EXPECT_EQ(one[0].OptimisedCells()[0], &store.NumberSets[0][5]);
    EXPECT_EQ(one[0].OptimisedCells()[1], &one[0].IntArgs[3]);
    EXPECT_EQ(one[0].OptimisedTargets()[6], 1);
    EXPECT_EQ(one[0].OptimisedTargets()[10], 3);
    EXPECT_EQ(one[1].OptimisedTargets(), (std::vector<int32_t>{2, 3}));

    // Five conditions stay plain; their heads get the next head.
    auto& five = Run({Cmd(kConditionNumber, {5, 2000000, 1, 16, 2000000, 1, 16, 2000000, 1, 16,
                                             2000000, 1, 16, 2000000, 1, 16}),
                      Cmd(kBranchCase, {1}), Cmd(kElseCase, {0}), Cmd(kBranchEnd), End()});
    EXPECT_EQ(five[0].Code(), ToInt(kConditionNumber));
    EXPECT_TRUE(five[0].OptimisedTargets().empty());
    EXPECT_EQ(five[1].OptimisedTargets(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(five[2].Code(), ToInt(kElseCaseLinked));

    // Up to five case heads the branch is precompiled and every head points at its end; with a
    // sixth it stays plain and every head gets the next head.
    for (const size_t heads : {5u, 6u}) {
        std::vector<EventCommand> commands = {Cmd(
            kConditionNumber, {4, 2000000, 1, 16, 2000001, 1, 16, 2000002, 1, 16, 2000003, 1, 16})};
        for (size_t h = 0; h < heads; ++h) {
            commands.push_back(h < 4 ? Cmd(kBranchCase, {int32_t(h + 1)}) : Cmd(kElseCase, {0}));
        }
        commands.push_back(Cmd(kBranchEnd));
        commands.push_back(End());
        const auto& many = Run(commands);
        const int32_t end = int32_t(heads) + 1;
        SCOPED_TRACE(heads);
        EXPECT_EQ(many[0].OptimisedTargets().empty(), heads > 5);
        EXPECT_EQ(many[1].OptimisedTargets(),
                  (std::vector<int32_t>{heads > 5 ? 1 : 2, heads > 5 ? 2 : end}));
        EXPECT_EQ(many[heads].OptimisedTargets(), (std::vector<int32_t>{heads > 5 ? 1 : 2, end}));
    }

    // Two conditions whose second case head is the else head: the second condition would have
    // nowhere to go, so the branch stays plain.
    auto& odd =
        Run({Cmd(kConditionNumber, {2, 2000000, 1, 16, 2000001, 1, 16}), Cmd(kBranchCase, {1}),
             Cmd(kElseCase, {0}), Cmd(kBranchCase, {2}), Cmd(kBranchEnd), End()});
    EXPECT_EQ(odd[0].Code(), ToInt(kConditionNumber));
    EXPECT_TRUE(odd[0].OptimisedTargets().empty());
    EXPECT_EQ(odd[1].OptimisedTargets(), (std::vector<int32_t>{1, 2}));

    // A branch without its end stays plain.
    auto& open = Run({Cmd(kConditionNumber, {1, 2000000, 1, 16}), Cmd(kBranchCase, {1}), End()});
    EXPECT_EQ(open[0].Code(), ToInt(kConditionNumber));

    // A branch without conditions stays plain, and does not keep later branches plain.
    auto& none = Run({Cmd(kConditionNumber, {0}), Cmd(kBranchCase, {0}), Cmd(kBranchEnd),
                      Cmd(kConditionNumber, {1, 2000000, 1, 16}), Cmd(kBranchCase, {1}),
                      Cmd(kBranchEnd), End()});
    EXPECT_EQ(none[0].Code(), ToInt(kConditionNumber));
    EXPECT_TRUE(none[0].OptimisedTargets().empty());
    EXPECT_EQ(none[3].Code(), ToInt(CompareForm(0)));
}

TEST_F(Precompiler, CopiedCommandsReadTheirOwnLiterals) {
    auto& list = Run({Cmd(kVariableOperation, {2000000, 5, 7, 0}), End()});
    ASSERT_EQ(list[0].Code(), ToInt(ArithmeticForm(0, 0)));
    EventCommand copy = list[0];
    EXPECT_EQ(copy.OptimisedCells()[0], &store.NumberSets[0][0]);
    EXPECT_EQ(copy.OptimisedCells()[1], &copy.IntArgs[2]);
    EXPECT_EQ(copy.OptimisedCells()[2], &copy.IntArgs[3]);
    EventCommand assigned;
    assigned = copy;
    EXPECT_EQ(assigned.OptimisedCells()[2], &assigned.IntArgs[3]);
    // Moves (a list growing moves its commands) keep the cells on the moved arguments.
    EventCommand moved = std::move(assigned);
    EXPECT_EQ(moved.OptimisedCells()[1], &moved.IntArgs[2]);
    EXPECT_EQ(moved.OptimisedCells()[0], &store.NumberSets[0][0]);
    EventCommand target;
    target = std::move(moved);
    EXPECT_EQ(target.OptimisedCells()[2], &target.IntArgs[3]);
    std::vector<EventCommand> grown(1, target);
    grown.reserve(grown.capacity() + 8);
    EXPECT_EQ(grown[0].OptimisedCells()[1], &grown[0].IntArgs[2]);
}

TEST_F(Precompiler, VariableOperations) {
    struct Case {
        std::vector<int32_t> args;
        CommandCode code;
        bool prepared;
    };
    const int32_t divide = 4 << 8;
    const int32_t minus = 1 << 12;
    const std::vector<Case> cases = {
        {{2000000, 3, 0, divide}, kArithmeticAddDivide, true},
        {{2000000, 3, 3, divide | minus}, kVariableOperation, true},
        {{2000000, 2000001, 0, divide}, kVariableOperation, true},
        {{2000000, 5, 6, 1 << 8}, ArithmeticForm(1, 0), true},
        {{2000000, 5, 6, (3 << 8) | (2 << 12)}, ArithmeticForm(3, 2), true},
        {{2000000, 5, 6, 0x10}, kVariableOperation, false},     // a flag of the low byte
        {{2000000, 5, 6, 0x10000}, kVariableOperation, false},  // bit 16
        {{1100000000, 5, 6, 0}, kVariableOperation, false},  // the variable database's first cell
        {{2000000, 3000000, 6, 0}, kVariableOperation, false},  // a text operand
        {{1000005, 5, 6, 0}, kVariableOperation, true},         // a map self variable: no storage
        {{2000000, 1600003, 1, 0},
         ArithmeticForm(0, 0),
         true},                                                // this common event's self variable
        {{2000000, 1600105, 1, 0}, kVariableOperation, true},  // only 1,600,000 to 1,600,099 map
    };
    for (const Case& c : cases) {
        auto& commands = Run({Cmd(kVariableOperation, c.args), End()});
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(commands[0].Code(), ToInt(c.code));
        EXPECT_EQ(commands[0].OptimisedTargets().empty(), !c.prepared);
    }
}

TEST_F(Precompiler, Loops) {
    // loop [ counted loop of 0 [ break ] continue ] ; a continue outside any loop stays.
    auto& loops =
        Run({Cmd(kLoopStart), Cmd(kLoopCount, {0}, 1), Cmd(kBreakLoop, {}, 2), Cmd(kLoopEnd, {}, 1),
             Cmd(kContinueLoop, {}, 1), Cmd(kLoopEnd), Cmd(kContinueLoop), End()});
    EXPECT_EQ(Codes(), (std::vector<CommandCode>{kLoopStart, kEmptyCountedLoop, kBreakLoopLinked,
                                                 kCountedLoopEnd, kContinueLoopLinked,
                                                 kEndlessLoopEnd, kContinueLoop, kEndOfList}));
    EXPECT_EQ(loops[1].OptimisedTargets(), std::vector<int32_t>{3});
    EXPECT_EQ(loops[2].OptimisedTargets(), std::vector<int32_t>{3});
    EXPECT_EQ(loops[3].OptimisedTargets(), std::vector<int32_t>{1});
    EXPECT_EQ(loops[4].OptimisedTargets(), (std::vector<int32_t>{0, 5}));
    EXPECT_EQ(loops[5].OptimisedTargets(), std::vector<int32_t>{0});
    // A counted loop of 0 without its end keeps its plain code.
    Run({Cmd(kLoopCount, {0}), End()});
    EXPECT_EQ(Codes(), (std::vector<CommandCode>{kLoopCount, kEndOfList}));
    // A linked continue in a list that holds no loop at all takes its plain form back.
    Run({Cmd(kComment), Cmd(kContinueLoopLinked), End()});
    EXPECT_EQ(Codes(), (std::vector<CommandCode>{kComment, kContinueLoop, kEndOfList}));
}

TEST_F(Precompiler, JumpsToLabels) {
    // A jump out of the two loops that enclose it.
    auto& out = Run({Cmd(kLoopStart), Cmd(kLoopCount, {3}, 1), Cmd(kJumpToLabel, {}, 2, {"L"}),
                     Cmd(kLoopEnd, {}, 1), Cmd(kLoopEnd), Cmd(kLabel, {}, 0, {"L"}), End()});
    EXPECT_EQ(out[2].OptimisedTargets(), (std::vector<int32_t>{1, 5, 2, -1, -1, -1, -1}));
    // A jump back into a loop: the loop is entered again with no repetition left.
    auto& back = Run({Cmd(kLoopCount, {3}), Cmd(kLabel, {}, 1, {"L"}), Cmd(kLoopEnd),
                      Cmd(kJumpToLabel, {}, 0, {"L"}), End()});
    EXPECT_EQ(back[3].OptimisedTargets(), (std::vector<int32_t>{1, 1, 1, 0, 0}));
    // Labels with value codes and labels that do not exist are left to the plain jump.
    EXPECT_TRUE(
        Run({Cmd(kJumpToLabel, {}, 0, {"\\v[1]"}), Cmd(kLabel, {}, 0, {"\\v[1]"}), End()})[0]
            .OptimisedTargets()
            .empty());
    EXPECT_TRUE(Run({Cmd(kJumpToLabel, {}, 0, {"M"}), End()})[0].OptimisedTargets().empty());
}

TEST_F(Precompiler, ASecondPassKeepsTheLists) {
    std::vector<EventCommand> commands = {Cmd(kComment),
                                          Cmd(kComment),
                                          Cmd(kLoopStart),
                                          Cmd(kConditionNumber, {1, 2000000, 3, 16}, 1),
                                          Cmd(kBranchCase, {1}, 1),
                                          Cmd(kBreakLoop, {}, 2),
                                          Cmd(kElseCase, {0}, 1),
                                          Cmd(kVariableOperation, {2000000, 1, 0, 1 << 8}, 2),
                                          Cmd(kBranchEnd, {}, 1),
                                          Cmd(kContinueLoop, {}, 1),
                                          Cmd(kLoopEnd),
                                          Cmd(kJumpToLabel, {}, 0, {"X"}),
                                          Cmd(kLabel, {}, 0, {"X"}),
                                          End()};
    Run(commands);
    const std::vector<EventCommand> first = list.Events[0].Commands;
    PrecompileCommonEvents(list, store, false);
    const std::vector<EventCommand>& second = list.Events[0].Commands;
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first[i].IntArgs, second[i].IntArgs);
        EXPECT_EQ(first[i].OptimisedTargets(), second[i].OptimisedTargets());
    }
}

}  // namespace
