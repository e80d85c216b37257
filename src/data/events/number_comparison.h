#pragma once

#include <cstdint>

// Holds, for comparator 0 to 6 (>, >=, ==, <=, <, !=, all bits of `right` set in `left`);
// other comparators never hold. Page conditions, start conditions and the branch commands
// all compare numbers this way.
bool CompareNumbers(int32_t comparator, int32_t left, int32_t right);
