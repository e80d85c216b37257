#pragma once

#include <cstdint>
#include <functional>

// Reads the value behind a variable number (numbers below 1000000 are literals, their own
// value). The variable store lives above the data library, so the callers of page and start
// conditions hand its reader in.
using VariableReader = std::function<int32_t(int32_t)>;
