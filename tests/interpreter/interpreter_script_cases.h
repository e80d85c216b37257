#pragma once

// The interpreter's table of scripts: branches, loops, labels and variable operations, each with
// the common self variables of event 0 it expects after its frames. The script tests run them
// as the player does; the precompiler's differential test runs each both plain and precompiled.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "interpreter_script_support.h"

namespace script {

struct ScriptCase {
    std::string name;
    json commands;
    std::vector<std::pair<int32_t, int32_t>> expected;  // self variable of event 0, value
    int frames = 1;
};

std::vector<ScriptCase> NumericBranchCases();
std::vector<ScriptCase> LoopCases();
std::vector<ScriptCase> LabelCases();
std::vector<ScriptCase> VariableOperationCases();
// Every table above, in that order.
std::vector<ScriptCase> AllScriptCases();

}  // namespace script
