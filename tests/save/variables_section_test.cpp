// The variables' section of a save: sets and string lists sized by the game as it is now, long
// texts cut, 16-bit text lengths of older saves, short data and impossible counts, and the
// random state restored only when asked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/random/game_random.h"
#include "core/stream/save_stream.h"
#include "data/common/common_event.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/variables/variable_save.h"
#include "interpreter/variables/variable_store.h"

namespace {

class VariablesSection : public ::testing::Test {
  protected:
    void SetUp() override { Game().ResetAll(); }
    void TearDown() override { Game().ResetAll(); }
};

std::vector<uint8_t> Saved(const VariableStore& store) {
    SaveStream s;
    s.BeginMeasure();
    SaveVariables(store, s);
    const size_t measured = s.position;
    s.BeginStore();
    SaveVariables(store, s);
    EXPECT_EQ(s.position, measured);
    return s.buffer;
}

bool Load(VariableStore& store, const std::vector<uint8_t>& bytes, int16_t version,
          bool restore_random, SaveStream* out = nullptr) {
    SaveStream s;
    s.BeginRead(bytes, version, true);
    const bool read = LoadVariables(store, s, restore_random);
    if (out) *out = s;
    return read;
}

TEST_F(VariablesSection, TablesAreSizedByTheGameAsItIsNow) {
    VariableStore saved;
    saved.NumberSets.assign(10, {});
    saved.NumberSets[0].assign(100, 7);
    saved.StringVariables = {"a", "b", "c", "d", "e"};
    saved.MapSelfTable = {{{1, 2}}, {}};
    GameRandom(kGameRandomSet, 4242);
    const std::vector<uint8_t> bytes = Saved(saved);

    GameRandom(kGameRandomSet, 99);
    VariableStore loaded;
    loaded.NumberSets.assign(10, {});
    loaded.NumberSets[0].assign(200, 5);
    loaded.StringVariables.assign(8, "old");
    ASSERT_TRUE(Load(loaded, bytes, 142, false));
    EXPECT_EQ(GameRandom(kGameRandomGet), 99) << "a slot read leaves the random state";
    ASSERT_EQ(loaded.NumberSets[0].size(), 200u);
    EXPECT_EQ(loaded.NumberSets[0][99], 7);
    EXPECT_EQ(loaded.NumberSets[0][100], 0);
    EXPECT_EQ(loaded.StringVariables,
              (std::vector<std::string>{"a", "b", "c", "d", "e", "", "", ""}));
    EXPECT_EQ(loaded.MapSelfTable, saved.MapSelfTable);

    VariableStore applied;
    ASSERT_TRUE(Load(applied, bytes, 142, true));
    EXPECT_EQ(GameRandom(kGameRandomGet), 4242);
}

// Self variables not made yet are saved as the new tables they stand for: the same bytes as
// tables of 100 zeros and five empty texts. An empty text table past the game's common events
// stays empty.
TEST_F(VariablesSection, SelfVariablesNotMadeYetAreSavedAsNewOnes) {
    ResizeCommonEventList(GameCommonEvents(), 3);
    VariableStore made;
    made.NumberSets.assign(10, {});
    made.CommonSelfNumbers.assign(3, std::vector<int32_t>(100, 0));
    made.CommonSelfNumbers[1][4] = 6;
    made.CommonSelfStrings.assign(3, std::vector<std::string>(5));
    made.CommonSelfStrings[2][1] = "kept";
    made.CommonSelfStrings.resize(5);
    made.CommonSelfStrings[4] = {"past the events"};
    VariableStore lazy = made;
    lazy.CommonSelfNumbers[0].clear();
    lazy.CommonSelfNumbers[2].clear();
    lazy.CommonSelfStrings[0].clear();
    lazy.CommonSelfStrings[1].clear();
    GameRandom(kGameRandomSet, 5);
    const std::vector<uint8_t> made_bytes = Saved(made);
    GameRandom(kGameRandomSet, 5);
    EXPECT_EQ(Saved(lazy), made_bytes);
}

TEST_F(VariablesSection, ALongTextIsSavedCut) {
    VariableStore saved;
    saved.StringVariables = {std::string(40000, 'x')};
    saved.CommonSelfStrings = {{std::string(33000, 'y'), "", "", "", ""}};
    saved.CommonSelfNumbers = {std::vector<int32_t>(100, 1)};
    VariableStore loaded;
    ASSERT_TRUE(Load(loaded, Saved(saved), 142, false));
    EXPECT_EQ(loaded.StringVariables[0], std::string(32000, 'x'));
    EXPECT_EQ(loaded.CommonSelfStrings[0][0], std::string(32000, 'y'));
}

void Put(std::vector<uint8_t>& b, int32_t v, int bytes = 4) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

TEST_F(VariablesSection, OlderSavesHoldSixteenBitTextLengths) {
    std::vector<uint8_t> b;
    Put(b, 1);  // random state
    Put(b, 0);  // maps
    Put(b, 1);  // sets
    Put(b, 1);  // set 0: one value
    Put(b, 31);
    Put(b, 1);     // one string
    Put(b, 3, 2);  // its 16-bit length
    b.insert(b.end(), {'a', 'b', 0});
    Put(b, 0);  // common numbers
    Put(b, 0);  // common texts
    VariableStore loaded;
    ASSERT_TRUE(Load(loaded, b, 110, false));
    EXPECT_EQ(loaded.NumberSets[0][0], 31);
    EXPECT_EQ(loaded.StringVariables[0], "ab");
}

TEST_F(VariablesSection, ShortDataAndImpossibleCounts) {
    VariableStore saved;
    saved.StringVariables = {"first", "second", "third"};
    const std::vector<uint8_t> bytes = Saved(saved);
    // Cut inside the third text: an overrun, with the texts read so far kept.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 4 - 4 - 3);
    VariableStore loaded;
    SaveStream s;
    EXPECT_FALSE(Load(loaded, cut, 142, false, &s));
    EXPECT_TRUE(s.overrun);
    EXPECT_EQ(loaded.StringVariables[1], "second");

    // Ten thousand sets end the section quietly, before anything of them is read.
    std::vector<uint8_t> b;
    Put(b, 1);
    Put(b, 0);
    Put(b, 10000);
    VariableStore quiet;
    EXPECT_TRUE(Load(quiet, b, 142, false, &s));
    EXPECT_FALSE(s.overrun);
    EXPECT_EQ(s.position, b.size());

    // A map count larger than the data could hold is an overrun, not an allocation.
    std::vector<uint8_t> huge;
    Put(huge, 1);
    Put(huge, 0x7FFFFFFF);
    VariableStore refused;
    EXPECT_FALSE(Load(refused, huge, 142, false, &s));
    EXPECT_TRUE(s.overrun);
    EXPECT_TRUE(refused.MapSelfTable.empty());
}

}  // namespace
