#pragma once

// Tables of what a saved record holds from each format version on: an entry holds from its own
// version until the next entry's, so a table lists only the versions where something changes.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace test_support {

// The oldest and the newest format version a save can have.
inline constexpr int16_t kOldestSaveVersion = 90;
inline constexpr int16_t kNewestSaveVersion = 142;

// The entry that holds at `version`: the last one whose version is not above it.
template <typename Entry, size_t N>
const Entry& EntryAtVersion(const Entry (&table)[N], int16_t version) {
    const Entry* found = &table[0];
    for (const Entry& entry : table)
        if (entry.version <= version) found = &entry;
    return *found;
}

// Expects `bytes_read(version)`, the bytes a record read at that version took, to be the bytes
// the table gives, at every format version.
template <typename Entry, size_t N, typename BytesRead>
void ExpectBytesAtEachVersion(const Entry (&table)[N], BytesRead bytes_read) {
    for (int16_t version = kOldestSaveVersion; version <= kNewestSaveVersion; ++version) {
        SCOPED_TRACE(version);
        EXPECT_EQ(bytes_read(version), EntryAtVersion(table, version).bytes);
    }
}

}  // namespace test_support
