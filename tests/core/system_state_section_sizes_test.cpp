// The SystemState section of each save format version holds its own set of fields. Read from
// zeroed bytes (every text empty, every list without entries), a section of each version takes a
// known number of bytes; a field read from the wrong version on, or a field a version dropped,
// shows as a different size at the versions around it.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "core/game_state.h"
#include "core/stream/save_stream.h"
#include "core/system/system_state.h"
#include "support/version_table.h"

namespace {

size_t BytesReadAtVersion(int16_t version) {
    SaveStream in;
    in.BeginRead(std::vector<uint8_t>(4096, 0), version, true);
    SystemState loaded;
    EXPECT_TRUE(loaded.LoadSystemState(in));
    return in.position;
}

// The size from each version on where it changes; it holds until the next entry. Version 97
// dropped a number that the versions before it held.
struct SizeFrom {
    int16_t version;
    size_t bytes;
};
const SizeFrom kSizes[] = {
    {90, 170},  {97, 166},  {98, 174},  {100, 211}, {101, 235}, {102, 237}, {103, 241},
    {104, 245}, {106, 257}, {108, 285}, {109, 290}, {110, 291}, {119, 297}, {121, 301},
    {122, 305}, {124, 309}, {126, 313}, {128, 317}, {129, 325}, {130, 329}, {131, 333},
    {132, 349}, {134, 350}, {136, 351}, {137, 463}, {138, 487}, {141, 759}, {142, 763},
};

TEST(SystemStateSectionSizes, EachVersionReadsItsOwnFields) {
    Game().ResetAll();
    test_support::ExpectBytesAtEachVersion(kSizes, BytesReadAtVersion);
    Game().ResetAll();
}

}  // namespace
