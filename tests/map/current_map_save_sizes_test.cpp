// The current map's section of each save format version holds its own set of items. A section of
// each version, laid out here as that version stores it (no tiles, empty names, 17 tile flags, no
// events, no kept numbers), is read whole, and takes a known number of bytes; the tile flags come
// out as that version's load leaves them. An item read from the wrong version on shows as a
// different size or flag count at the versions around it.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "core/stream/save_stream.h"
#include "current_map_fixture.h"
#include "support/version_table.h"

namespace map_test {
namespace {

constexpr int32_t kFlags = 17;

void Int32(std::vector<uint8_t>& bytes, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(bits >> (8 * i)));
}

std::vector<uint8_t> SectionOfVersion(int16_t version) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 3; ++i) Int32(bytes, 0);  // map number, scroll
    if (version >= 105) {
        Int32(bytes, 0);   // width
        Int32(bytes, 0);   // height
        Int32(bytes, -1);  // the tiles left out
    }
    Int32(bytes, 0);  // the tile image's name, empty
    const int names = version < 115 ? 7 : version < 138 ? 15 : 31;
    for (int i = 0; i < names; ++i) Int32(bytes, 0);
    Int32(bytes, kFlags);
    bytes.insert(bytes.end(), size_t(kFlags) * (version < 100 ? 1 : 4), 0);
    Int32(bytes, 0);  // events
    if (version >= 114)
        for (int i = 0; i < 11; ++i) Int32(bytes, 0);  // zoom
    Int32(bytes, 0);                                   // kept numbers
    return bytes;
}

// From each version on where it changes; it holds until the next entry. Before 115 the flags are
// those of a new tile set (32); up to 137 sixteen empty autotile slots are put in.
struct SizeFrom {
    int16_t version;
    size_t bytes;
    size_t flags;
};
const SizeFrom kSizes[] = {
    {90, 73, 32}, {100, 124, 32}, {105, 136, 32}, {114, 180, 32}, {115, 212, 33}, {138, 276, 17},
};

using CurrentMapSaveSizes = MapFixture;

TEST_F(CurrentMapSaveSizes, EachVersionReadsItsOwnItems) {
    for (int16_t version = test_support::kOldestSaveVersion;
         version <= test_support::kNewestSaveVersion; ++version) {
        SCOPED_TRACE(version);
        const SizeFrom& expected = test_support::EntryAtVersion(kSizes, version);
        const std::vector<uint8_t> section = SectionOfVersion(version);
        EXPECT_EQ(section.size(), expected.bytes);
        SaveStream in;
        in.BeginRead(section, version, true);
        CurrentMap().ResetCurrentMap();
        EXPECT_TRUE(CurrentMap().LoadCurrentMap(in, false));
        EXPECT_EQ(in.position, expected.bytes);
        EXPECT_EQ(CurrentMap().TileFlags.size(), expected.flags);
    }
}

}  // namespace
}  // namespace map_test
