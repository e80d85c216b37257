#pragma once

// Command 121: X op= (Y operator Z) over one target or a range of targets, in integers or real
// numbers, with clamps, random numbers, angles, sine and cosine; a text place as target takes
// the text form (assign or append texts). The precompiler's fast forms (OptimisedTargets set)
// work on cached cells in 32-bit arithmetic with wrap-around.

#include <cstdint>

class Game_EventInterpreter;

bool VariableOperationCommand(Game_EventInterpreter& interpreter);

// The angle of the vector (y, z) in tenths of a degree, 0 to 3599, counted as the editor's
// scripts expect it (y horizontal, z vertical).
int32_t AngleOf(int32_t y, int32_t z);
// trunc(sin(w tenths of a degree) x 1000) and the cosine likewise.
int32_t SineOf(double w);
int32_t CosineOf(double w);
