// The character record and the player's section of each save format version hold their own sets
// of fields. Read from zeroed bytes (every text, route and list empty), each takes a known number
// of bytes per version; a field read from the wrong version on shows as a different size at the
// versions around it.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "core/stream/save_stream.h"
#include "current_map_fixture.h"
#include "map/character/character_record.h"
#include "map/character/game_character.h"
#include "map/player/game_player.h"
#include "support/version_table.h"

namespace map_test {
namespace {

// The size from each version on where it changes; it holds until the next entry.
struct SizeFrom {
    int16_t version;
    size_t bytes;
};

template <typename Read, size_t N>
void ExpectSizes(const SizeFrom (&sizes)[N], Read read) {
    for (int16_t version = test_support::kOldestSaveVersion;
         version <= test_support::kNewestSaveVersion; ++version) {
        SCOPED_TRACE(version);
        SaveStream in;
        in.BeginRead(std::vector<uint8_t>(1024, 0), version, true);
        EXPECT_TRUE(read(in));
        EXPECT_EQ(in.position, test_support::EntryAtVersion(sizes, version).bytes);
    }
}

using CharacterRecordSizes = MapFixture;

TEST_F(CharacterRecordSizes, EachVersionReadsItsOwnFields) {
    const SizeFrom sizes[] = {
        {90, 72}, {112, 74}, {115, 90}, {120, 94}, {133, 106}, {138, 121}, {139, 125}, {140, 129},
    };
    ExpectSizes(sizes, [](SaveStream& in) {
        Game_Character loaded;
        return ReadCharacterSave(in, loaded);
    });
}

TEST_F(CharacterRecordSizes, ThePlayersSectionOfEachVersion) {
    // The player's record, no followers, two flags, an empty step history; the trail of pixel
    // steps from 138 on.
    const SizeFrom sizes[] = {
        {90, 82}, {112, 84}, {115, 100}, {120, 104}, {133, 116}, {138, 135}, {139, 139}, {140, 143},
    };
    ExpectSizes(sizes, [](SaveStream& in) {
        Game_Player loaded;
        return loaded.LoadPlayer(in);
    });
}

}  // namespace
}  // namespace map_test
