/*
 * Builds named script cases for the interpreter: a list of commands as JSON, plus the self
 * variables of common event 0 it expects afterwards, as pairs of variable number and value. Branch
 * and CalcCase are local helpers. Branch builds a full branch whose taken case shows up in self
 * variable 10. CalcCase rows become one two-command list each. The four case makers group
 * branches, loops, labels and variable operations. AllScriptCases joins their results in that
 * order, so a runner only needs that one call.
 */
#include "interpreter_script_cases.h"

#include <climits>

namespace script {

namespace {

// A 111 with the given conditions followed by heads of cases 1 to 4 and the else case; the case
// entered writes its number into self variable 10 (else: 99).
json Branch(std::initializer_list<Condition> conditions) {
    json commands = json::array({If(conditions)});
    // The third argument of each Set is the depth of the case body, one below the If, as the
    // nested cases elsewhere in this file use 2 inside a depth 1 If.
    for (int32_t k = 1; k <= 4; ++k) {
        commands.push_back(Case(k));
        commands.push_back(Set(Self(10), k, 1));
    }
    commands.push_back(Else());
    commands.push_back(Set(Self(10), 99, 1));
    commands.push_back(EndIf());
    commands.push_back(Add(Self(11), 1));  // the command after the branch runs once
    return commands;
}

// The arithmetic of 121 on self variable 20 (set to `x` first).
struct CalcCase {
    std::string name;
    int32_t x;
    int32_t y;
    int32_t z;
    int32_t a;
    int32_t c;
    int32_t bits;
    int32_t expected;
};

}  // namespace

// Each table row becomes a branch with one literal condition. Row {0, 5, 4, 1} says comparator 0
// holds for 5 against 4, so case 1 sets variable 10 to 1. Row {15, 1, 1, 0} falls to the else
// case, which sets 99. Variable 11 at 1 shows the command after the branch ran exactly once.
std::vector<ScriptCase> NumericBranchCases() {
    constexpr int32_t kLit = 16;
    std::vector<ScriptCase> cases;
    // Comparator, left, right, holds.
    const int32_t table[][4] = {
        {0, 5, 4, 1}, {0, 4, 4, 0}, {1, 4, 4, 1}, {1, 3, 4, 0},  {2, 4, 4, 1}, {2, 4, 5, 0},
        {3, 4, 4, 1}, {3, 5, 4, 0}, {4, 3, 4, 1}, {4, 4, 4, 0},  {5, 3, 4, 1}, {5, 4, 4, 0},
        {6, 7, 5, 1}, {6, 6, 5, 0}, {7, 1, 1, 0}, {15, 1, 1, 0},
    };
    for (const auto& row : table) {
        cases.push_back({"comparator " + std::to_string(row[0]) + " " + std::to_string(row[1]) +
                             " " + std::to_string(row[2]),
                         Branch({{row[1], row[2], row[0] | kLit}}),
                         {{10, row[3] ? 1 : 99}, {11, 1}}});
    }
    // 1 against 2 with comparator 2 fails (row {2, 4, 5, 0}), while 3 against 3 holds, so case 2
    // is entered.
    cases.push_back(
        {"second of two holds", Branch({{1, 2, 2 | kLit}, {3, 3, 2 | kLit}}), {{10, 2}, {11, 1}}});
    cases.push_back({"first of four holding wins",
                     Branch({{0, 1, 2 | kLit}, {1, 1, 2 | kLit}, {2, 2, 2 | kLit}, {3, 3, 2}}),
                     {{10, 2}}});
    cases.push_back(
        {"fourth of four", Branch({{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {4, 4, 2}}), {{10, 4}}});
    cases.push_back(
        {"none of three: else", Branch({{0, 1, 2}, {0, 1, 2}, {0, 1, 2}}), {{10, 99}, {11, 1}}});
    // The right side read as a variable unless marked literal.
    cases.push_back({"right operand read as a variable",
                     json::array({Set(Self(12), 7), If({{7, Self(12), 2}}), Case(1),
                                  Set(Self(10), 1, 1), EndIf()}),
                     {{10, 1}}});
    // With no conditions the head marked 0 is the one taken, so variable 10 ends at 5, not 1.
    cases.push_back(
        {"zero conditions select the case 0 head",
         json::array({If({}), Case(1), Set(Self(10), 1, 1), Cmd(CommandCode::kBranchCase, {0}),
                      Set(Self(10), 5, 1), EndIf()}),
         {{10, 5}}});
    // The outer condition holds and the inner one (1 against 2) fails. The inner else sets 10 to
    // 2, then the outer case body sets 11 to 3, and the outer else is skipped.
    cases.push_back(
        {"nested branches keep their own states",
         json::array({If({{1, 1, 2 | kLit}}), Case(1), If({{1, 2, 2 | kLit}}, 1), Case(1, 1),
                      Set(Self(10), 1, 2), Else(1), Set(Self(10), 2, 2), EndIf(1),
                      Set(Self(11), 3, 1), Else(), Set(Self(11), 4, 1), EndIf()}),
         {{10, 2}, {11, 3}}});
    return cases;
}

std::vector<ScriptCase> LoopCases() {
    std::vector<ScriptCase> cases;
    // A count of n runs the body n times, including none for 0. The command after the loop end
    // runs once.
    for (int32_t n : {0, 1, 3}) {
        cases.push_back({"counted loop of " + std::to_string(n),
                         json::array({Cmd(CommandCode::kLoopCount, {n}), Add(Self(10), 1, 1),
                                      Cmd(CommandCode::kLoopEnd), Add(Self(11), 1)}),
                         {{10, n}, {11, 1}}});
    }
    // The smallest int as a count runs the body zero times.
    cases.push_back({"counted loop of a negative count",
                     json::array({Cmd(CommandCode::kLoopCount, {INT_MIN}), Add(Self(10), 1, 1),
                                  Cmd(CommandCode::kLoopEnd)}),
                     {{10, 0}}});
    // The count names self variable 12, so its value 4 is read as the count.
    cases.push_back({"counted loop count read from a variable",
                     json::array({Set(Self(12), 4), Cmd(CommandCode::kLoopCount, {Self(12)}),
                                  Add(Self(10), 1, 1), Cmd(CommandCode::kLoopEnd)}),
                     {{10, 4}}});
    // Comparator 1 held for 4 against 4 but not 3 against 4, so the branch is taken once variable
    // 10 reaches 5 and the break leaves the endless loop.
    cases.push_back({"endless loop left by a break",
                     json::array({Cmd(CommandCode::kLoopStart), Add(Self(10), 1, 1),
                                  If({{Self(10), 5, 1 | 16}}, 1), Case(1, 1),
                                  Cmd(CommandCode::kBreakLoop, {}, 2), EndIf(1),
                                  Cmd(CommandCode::kLoopEnd), Add(Self(11), 1)}),
                     {{10, 5}, {11, 1}}});
    // The continue skips the add to variable 12 on every pass. On the third pass it leaves the
    // loop, so 11 still runs once.
    cases.push_back({"continue on the last pass leaves the loop",
                     json::array({Cmd(CommandCode::kLoopCount, {3}), Add(Self(10), 1, 1),
                                  Cmd(CommandCode::kContinueLoop, {}, 1), Add(Self(12), 1, 1),
                                  Cmd(CommandCode::kLoopEnd), Add(Self(11), 1)}),
                     {{10, 3}, {11, 1}, {12, 0}}});
    // Three outer passes of four inner passes each give 12 adds to variable 10.
    cases.push_back(
        {"nested counted loops",
         json::array({Cmd(CommandCode::kLoopCount, {3}), Cmd(CommandCode::kLoopCount, {4}, 1),
                      Add(Self(10), 1, 2), Cmd(CommandCode::kLoopEnd, {}, 1), Add(Self(11), 1, 1),
                      Cmd(CommandCode::kLoopEnd)}),
         {{10, 12}, {11, 3}}});
    // The break at depth 2 ends only the endless inner loop. Each of the two outer passes adds
    // one.
    cases.push_back(
        {"break leaves only the inner loop",
         json::array({Cmd(CommandCode::kLoopCount, {2}), Cmd(CommandCode::kLoopStart, {}, 1),
                      Add(Self(10), 1, 2), Cmd(CommandCode::kBreakLoop, {}, 2),
                      Cmd(CommandCode::kLoopEnd, {}, 1), Cmd(CommandCode::kLoopEnd)}),
         {{10, 2}}});
    return cases;
}

std::vector<ScriptCase> LabelCases() {
    std::vector<ScriptCase> cases;
    cases.push_back({"forward jump skips commands",
                     json::array({Cmd(CommandCode::kJumpToLabel, {}, 0, {"A"}), Set(Self(10), 1),
                                  Cmd(CommandCode::kLabel, {}, 0, {"A"}), Set(Self(11), 1)}),
                     {{10, 0}, {11, 1}}});
    // Comparator 4 held for 3 against 4 but not 4 against 4, so the jump back repeats while
    // variable 10 is below 3. Variable 11 sits before the label and counts once.
    cases.push_back({"backward jump repeats commands",
                     json::array({Add(Self(11), 1), Cmd(CommandCode::kLabel, {}, 0, {"L"}),
                                  Add(Self(10), 1), If({{Self(10), 3, 4 | 16}}), Case(1),
                                  Cmd(CommandCode::kJumpToLabel, {}, 1, {"L"}), EndIf()}),
                     {{10, 3}, {11, 1}}});
    // Trace: 11 is 1 and 1 is below 3, so the jump to B sets 10 to 2. Next 11 is 2, another jump,
    // and 10 becomes 3. Then 11 is 3, the break runs, and 13 becomes 1. Variable 12 sits before B
    // and stays at 1.
    cases.push_back(
        {"backward out of an endless loop",
         json::array(
             {Add(Self(12), 1), Cmd(CommandCode::kLabel, {}, 0, {"B"}), Add(Self(10), 1),
              Cmd(CommandCode::kLoopStart), Add(Self(11), 1, 1), If({{Self(11), 3, 4 | 16}}, 1),
              Case(1, 1), Cmd(CommandCode::kJumpToLabel, {}, 2, {"B"}), EndIf(1),
              Cmd(CommandCode::kBreakLoop, {}, 1), Cmd(CommandCode::kLoopEnd), Add(Self(13), 1)}),
         {{10, 3}, {11, 3}, {12, 1}, {13, 1}}});
    // Entering a counted loop's body by a jump counts it as on its last pass.
    cases.push_back({"forward into a counted loop",
                     json::array({Cmd(CommandCode::kJumpToLabel, {}, 0, {"In"}),
                                  Cmd(CommandCode::kLoopCount, {5}), Add(Self(10), 1, 1),
                                  Cmd(CommandCode::kLabel, {}, 1, {"In"}), Add(Self(11), 1, 1),
                                  Cmd(CommandCode::kLoopEnd), Add(Self(12), 1)}),
                     {{10, 0}, {11, 1}, {12, 1}}});
    cases.push_back(
        {"jump out of a counted loop forward",
         json::array({Cmd(CommandCode::kLoopCount, {5}), Add(Self(10), 1, 1),
                      Cmd(CommandCode::kJumpToLabel, {}, 1, {"Out"}), Cmd(CommandCode::kLoopEnd),
                      Cmd(CommandCode::kLabel, {}, 0, {"Out"}), Add(Self(11), 1)}),
         {{10, 1}, {11, 1}}});
    // Variable 10 reaching 2 proves the jump went to the first D. Had it gone to the second, 10
    // would have stayed 1.
    cases.push_back({"the first of two labels of a name",
                     json::array({Add(Self(12), 1), Cmd(CommandCode::kLabel, {}, 0, {"D"}),
                                  Add(Self(10), 1), If({{Self(10), 2, 4 | 16}}), Case(1),
                                  Cmd(CommandCode::kJumpToLabel, {}, 1, {"D"}), EndIf(),
                                  Cmd(CommandCode::kLabel, {}, 0, {"D"}), Add(Self(11), 1)}),
                     {{10, 2}, {11, 1}, {12, 1}}});
    // An unmatched name goes on to the next command.
    cases.push_back(
        {"a missing label does nothing",
         json::array({Cmd(CommandCode::kJumpToLabel, {}, 0, {"none"}), Set(Self(10), 1)}),
         {{10, 1}}});
    return cases;
}

// Real mode in "real division": 3 divided by 2 is 1.5, and 10 times 1.5 stores 15. "Real
// assign-product" gives 7 times 2.5, which is 17.5, stored as 17.
std::vector<ScriptCase> VariableOperationCases() {
    constexpr int32_t kReal = 2;
    const std::vector<CalcCase> table = {
        {"divide by zero counts as one", 0, 5, 0, 0, 3, 0, 5},
        {"remainder by zero counts as one", 0, 7, 0, 0, 4, 0, 0},
        {"remainder keeps the sign of the left side", 0, -7, 3, 0, 4, 0, -1},
        {"division truncates toward zero", 0, -7, 2, 0, 3, 0, -3},
        {"assign-divide by zero", 7, 0, 0, 4, 0, 0, 7},
        {"assign-remainder by zero", 7, 0, 0, 5, 0, 0, 0},
        {"upper clamp of a sum", 2'000'000'000, 1, 0, 1, 0, 0, 2'000'000'000},
        {"six-digit clamp", 2'000'000'000, 1, 0, 1, 0, 1, 999'999},
        {"lower six-digit clamp", 0, -5'000'000, 0, 0, 0, 1, -999'999},
        {"lower clamp of a difference", -2'000'000'000, 1, 0, 2, 0, 0, -2'000'000'000},
        {"product clamps", 0, 100'000, 100'000, 0, 2, 0, 2'000'000'000},
        {"assign-product clamps", -3, 1'000'000'000, 0, 3, 0, 0, -2'000'000'000},
        {"smallest number divided by -1", 0, INT_MIN, -1, 0, 3, 0, 2'000'000'000},
        {"smallest number remainder -1", 5, INT_MIN, -1, 0, 4, 0, 0},
        {"absolute value of the smallest number", 0, INT_MIN, -1, 8, 5, 0, 2'000'000'000},
        {"bitwise and", 0, 12, 10, 0, 5, 0, 8},
        {"larger", 3, 9, 0, 6, 0, 0, 9},
        {"smaller", 3, 9, 0, 7, 0, 0, 3},
        {"absolute", 0, -9, 0, 8, 0, 0, 9},
        {"operators 7 to 15 give 0", 4, 9, 9, 0, 7, 0, 0},
        {"assignments 12 to 15 store nothing", 4, 9, 9, 12, 0, 0, 4},
        {"angle 0 1", 0, 0, 1, 9, 0, 0, 900},
        {"angle -1 0", 0, -1, 0, 9, 0, 0, 1800},
        {"angle 1 0", 0, 1, 0, 9, 0, 0, 0},
        {"angle 0 -1", 0, 0, -1, 9, 0, 0, 2700},
        {"angle 1 1", 0, 1, 1, 9, 0, 0, 450},
        {"angle ignores the six-digit clamp", 0, 0, 1, 9, 0, 1, 900},
        {"sine of 30 degrees", 0, 300, 0, 10, 0, 0, 499},
        {"cosine of 60 degrees", 0, 600, 0, 11, 0, 0, 500},
        {"sine of 90 degrees", 0, 900, 0, 10, 0, 0, 1000},
        {"real division", 10, 3, 2, 3, 3, kReal, 15},
        {"real product clamps", 0, 100'000, 100'000, 0, 2, kReal, 2'000'000'000},
        {"real remainder by zero", 9, 0, 0, 5, 0, kReal, 0},
        {"real random gives 0", 4, 3, 9, 0, 6, kReal, 0},
        {"real assign-product", 7, 5, 2, 3, 3, kReal, 17},
    };
    std::vector<ScriptCase> cases;
    // Each row sets variable 20 to x, then runs one operation with the row's bits plus 4 and 8.
    // Only variable 20 is checked.
    for (const CalcCase& c : table) {
        cases.push_back(
            {c.name,
             json::array({Set(Self(20), c.x), Calc(Self(20), c.y, c.z, c.a, c.c, c.bits | 4 | 8)}),
             {{20, c.expected}}});
    }
    // A fifth argument of 3 writes 7 to variables 30 through 33. It leaves 29 at 0 and 34 at its
    // earlier 1.
    cases.push_back({"range targets",
                     json::array({Set(Self(34), 1), Cmd(CommandCode::kVariableOperation,
                                                        {Self(30), 7, 0, Flags(0, 0, 65536), 3})}),
                     {{29, 0}, {30, 7}, {31, 7}, {32, 7}, {33, 7}, {34, 1}}});
    // A range of -4 writes only the first target, so 31 stays 0.
    cases.push_back({"negative range counts as one target",
                     json::array({Cmd(CommandCode::kVariableOperation,
                                      {Self(30), 7, 0, Flags(0, 0, 65536), -4})}),
                     {{30, 7}, {31, 0}}});
    // Variable 21 holds the number of variable 22, and 24 holds the number of 23. With bits 16 and
    // 32 both are followed, so 22 gets 6 and 21 keeps its value.
    cases.push_back(
        {"indirect target and operands",
         json::array({Set(Self(21), SelfOf(0, 22)), Set(Self(23), 6), Set(Self(24), SelfOf(0, 23)),
                      Calc(Self(21), SelfOf(0, 24), 0, 0, 0, 16 | 32)}),
         {{22, 6}, {21, SelfOf(0, 22)}}});
    // Operator 2 multiplies the values read from 21 and 22: 6 times 7 is 42.
    cases.push_back({"operands read from variables",
                     json::array({Set(Self(21), 6), Set(Self(22), 7),
                                  Calc(Self(20), Self(21), Self(22), 0, 2)}),
                     {{20, 42}}});
    // The two-argument command stores 3. The empty command and the one-argument command leave 20
    // at 3 and 21 at 0.
    cases.push_back(
        {"command with fewer arguments reads zeros",
         json::array({Set(Self(20), 5), Cmd(CommandCode::kVariableOperation, {Self(20), 3}),
                      Cmd(CommandCode::kVariableOperation),
                      Cmd(CommandCode::kVariableOperation, {Self(21)})}),
         {{20, 3}, {21, 0}}});
    return cases;
}

std::vector<ScriptCase> AllScriptCases() {
    std::vector<ScriptCase> all;
    // Cases are moved out of each table's fresh vector in this fixed order, so the joined list
    // keeps each group's order.
    for (auto table : {NumericBranchCases, LoopCases, LabelCases, VariableOperationCases}) {
        for (ScriptCase& c : table()) all.push_back(std::move(c));
    }
    return all;
}

}  // namespace script
