// A picture record of each save format version holds its own set of fields. Read from zeroed
// bytes (a file name of only its zero, no filters), a record of each version takes a known number
// of bytes; a group read from the wrong version on shows as a different size at the versions
// around it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/game_state.h"
#include "core/stream/save_stream.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_save.h"
#include "support/version_table.h"

namespace {

size_t BytesReadAtVersion(int16_t version) {
    std::vector<uint8_t> bytes(1024, 0);
    // The name's length at its place after the number, two flags, the origin and two kinds; it
    // counts the name's closing zero.
    const int16_t name_length = 1;
    std::memcpy(bytes.data() + 10, &name_length, 2);
    SaveStream in;
    in.BeginRead(std::move(bytes), version, true);
    Picture loaded;
    EXPECT_TRUE(LoadPicture(loaded, in, false));
    return in.position;
}

// The size from each version on where it changes; it holds until the next entry.
struct SizeFrom {
    int16_t version;
    size_t bytes;
};
const SizeFrom kSizes[] = {
    {90, 85},   {105, 157}, {107, 158}, {114, 192}, {115, 232}, {116, 252},
    {117, 276}, {118, 288}, {129, 372}, {135, 392}, {137, 424},
};

TEST(PictureSaveSizes, EachVersionReadsItsOwnFields) {
    Game().ResetAll();
    test_support::ExpectBytesAtEachVersion(kSizes, BytesReadAtVersion);
    Game().ResetAll();
}

}  // namespace
