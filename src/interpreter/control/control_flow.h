#pragma once

// Branches, loops and labels. Commands form blocks by their indent: a condition (111, 112) or
// choice writes the selected case into the interpreter's branch state of its indent, and the
// case heads (401, 402, 420, 421) that follow at the same indent enter their body or skip to
// the next head; a loop start (170 endless, 179 counted) pushes onto the loop stacks and its
// loop end (498) goes back or leaves; a jump (213) goes to a label (212) by name. Each handler
// continues the dispatch.

#include <cstdint>

#include "data/events/number_comparison.h"

class Game_EventInterpreter;

bool ConditionNumberCommand(Game_EventInterpreter& interpreter);  // 111
bool ConditionStringCommand(Game_EventInterpreter& interpreter);  // 112
bool EnterBranchCase(Game_EventInterpreter& interpreter);         // 401, 420
bool EnterSimpleCase(Game_EventInterpreter& interpreter);         // 402, 421
bool EndBranch(Game_EventInterpreter& interpreter);               // 499
bool LoopStartCommand(Game_EventInterpreter& interpreter);        // 170
bool LoopCountCommand(Game_EventInterpreter& interpreter);        // 179
bool BreakLoopCommand(Game_EventInterpreter& interpreter);        // 171
bool ContinueLoopCommand(Game_EventInterpreter& interpreter);     // 176
bool LoopEndCommand(Game_EventInterpreter& interpreter);          // 498
bool JumpToLabel(Game_EventInterpreter& interpreter);             // 213

// Back to the start of the innermost loop for its next pass.
void LoopBack(Game_EventInterpreter& interpreter);
// To the end of the innermost loop, leaving it; nothing changes when its end is not found.
void ExitLoop(Game_EventInterpreter& interpreter);
