#pragma once

// Connects the variable-operation-plus command (124) to the characters, the cells and the
// sprites of the current map.
void WireVariablePlusCommand();
