/*
 * Picks one test of two signed numbers by comparator code through a single switch, and keeps no
 * state.
 */
#include "data/events/number_comparison.h"

bool CompareNumbers(int32_t comparator, int32_t left, int32_t right) {
    switch (comparator) {
        case 0:
            return left > right;
        case 1:
            return left >= right;
        case 2:
            return left == right;
        case 3:
            return left <= right;
        case 4:
            return left < right;
        case 5:
            return left != right;
        case 6:
            // This is a mask test: left 0b1101 with right 0b0101 gives 0b0101, so it holds; a
            // right of 0 always holds.
            return (left & right) == right;
        default:
            return false;
    }
}
