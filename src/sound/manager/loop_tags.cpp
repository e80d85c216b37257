/*
 * Scans the bytes one at a time, checks for a tag only where an 'L' stands, records where the
 * first match begins and lets each later match overwrite that tag's value.
 */
#include "sound/manager/loop_tags.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kSearchBytes = 1000;
constexpr int64_t kLimit = 0x7FFFFFFF;

bool TagAt(const uint8_t* image, size_t size, size_t at, const char* tag) {
    const size_t n = std::strlen(tag);
    return at + n <= size && std::memcmp(image + at, tag, n) == 0;
}

// The digits that follow; they may run past the searched bytes, but not past the file.
int64_t DigitsFrom(const uint8_t* image, size_t size, size_t at) {
    int64_t value = 0;
    while (at < size && image[at] >= '0' && image[at] <= '9') {
        // Clamping at each digit keeps the product inside int64, since value is at most 2147483647
        // before it is multiplied; "9999999999" ends at 2147483647.
        value = std::min(kLimit, value * 10 + (image[at] - '0'));
        ++at;
    }
    return value;
}

}  // namespace

LoopTags FindLoopTags(const uint8_t* image, size_t size) {
    LoopTags tags;
    if (image == nullptr) return tags;
    // Only a tag's first byte must fall inside the searched bytes, because TagAt and DigitsFrom
    // check against the full size.
    const size_t search = std::min(size, kSearchBytes);
    bool found = false;
    for (size_t i = 0; i < search; ++i) {
        if (image[i] != 'L') continue;
        if (TagAt(image, size, i, "LOOPSTART=")) {
            // 10 and 11 are the lengths of the two tags, so the digits start right after the '='.
            tags.start = DigitsFrom(image, size, i + 10);
        } else if (TagAt(image, size, i, "LOOPLENGTH=")) {
            tags.length = DigitsFrom(image, size, i + 11);
        } else {
            continue;
        }
        if (!found) tags.at = i;
        found = true;
    }
    return tags;
}
