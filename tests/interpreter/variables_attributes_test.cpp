// Character attributes written through the store, relative numbers, the text/number test of
// places and the database given for single-variable access to save data.

#include <gtest/gtest.h>

#include "interpreter/variables/variable_store.h"
#include "interpreter/variables_fake_host.h"

namespace {

using testing_world::FakeHost;

// Drives a VariableStore against a FakeHost and checks what lands in the fake world. It covers
// character attributes written by id, the three relative-id mapping functions, which ids count as
// numeric, reads and writes through an explicitly given database handle, and how initialisation
// sizes the number sets and self-variable tables. Each test or table row builds its own World, so
// no write carries over to the next case. Expected numbers come from the fixed contents the
// FakeHost constructor sets up, such as the characters' pixel offsets and the database row counts.
struct World {
    FakeHost host;
    // Declared after host so that host is already constructed when the store receives its address.
    VariableStore store{&host};
};

TEST(Direction, NormalisedByCharacterKind) {
    struct Row {
        VariableId id;  // attribute 6 of map event 3, the player or follower 1
        bool eight_directions;
        int32_t written;
        int32_t stored;
    };
    // Expected values differ by character as well as by mode: with four directions a map event
    // written 7 stores 2 while the player written 7 stores 8, and a written 5 stores 2 in both
    // modes.
    const Row rows[] = {
        {9'100'036, false, 3, 2},  {9'100'036, false, 7, 2}, {9'100'036, false, 8, 8},
        {9'100'036, true, 7, 7},   {9'100'036, true, 5, 2},  {9'180'006, false, 3, 2},
        {9'180'006, false, 1, 2},  {9'180'006, false, 9, 8}, {9'180'006, false, 7, 8},
        {9'180'006, false, 12, 8}, {9'180'006, true, 12, 9}, {9'180'006, false, -4, 2},
        {9'180'006, false, 5, 2},  {9'180'016, false, 9, 8}, {9'180'016, true, 4, 4},
    };
    // A fresh World per row keeps one row's stored direction from becoming the next row's starting
    // value.
    for (const Row& row : rows) {
        World w;
        // The flag is set on all three characters so each row works whichever one its id selects.
        w.host.characters.map_events[3].eight_directions = row.eight_directions;
        w.host.characters.player.eight_directions = row.eight_directions;
        w.host.characters.followers[0].eight_directions = row.eight_directions;
        w.store.StoreVariable(row.id, row.written);
        EXPECT_EQ(w.store.ReadVariable(row.id), row.stored) << row.id << " " << row.written;
    }
}

TEST(Shadow, MapEventRefreshesFirstAndKeepsEightBits) {
    World w;
    // Only the low eight bits of 300 are kept, 300 - 256 = 44, and the event's page appearance is
    // refreshed exactly once.
    w.store.StoreVariable(9'100'035, 300);
    EXPECT_EQ(w.host.characters.map_events[3].shadow, 44);
    EXPECT_EQ(w.host.characters.calls, (std::vector<std::string>{"refresh 3"}));
}

TEST(Shadow, PartyMembersAlsoSetTheirSystemValue) {
    World w;
    // Unlike a map event, the player keeps all of 70000 and mirrors it into system value 36;
    // follower 2 mirrors its value into system value 88.
    w.store.StoreVariable(9'180'005, 70000);
    w.store.StoreVariable(9'180'025, 6);
    EXPECT_EQ(w.host.characters.player.shadow, 70000);
    EXPECT_EQ(w.host.system_values[36], 70000);
    EXPECT_EQ(w.host.characters.followers[1].shadow, 6);
    EXPECT_EQ(w.host.system_values[88], 6);
}

TEST(Position, PixelOffsetsMoveByTheDifference) {
    World w;
    w.store.StoreVariable(9'180'007, 10);  // player pixel x is 3
    w.store.StoreVariable(9'100'038, -2);  // event 3 pixel y is 2
    // Each write becomes one relative move of written minus current: 10 - 3 = 7 in x and -2 - 2 =
    // -4 in y.
    EXPECT_EQ(w.host.characters.calls, (std::vector<std::string>{"pixel 7 0", "pixel 0 -4"}));
    // Reading back gives 3 + 7 = 10 because the fake adds the move to its stored offset.
    EXPECT_EQ(w.store.ReadVariable(9'180'007), 10);
}

TEST(Position, HalfTilesAndHeight) {
    World w;
    w.store.StoreVariable(9'180'011, -3);
    w.store.StoreVariable(9'180'013, 9);
    w.store.StoreVariable(9'180'014, 16);
    // The 9'180'01x ids address follower 1, which the fake keeps at followers[0].
    EXPECT_EQ(w.host.characters.followers[0].half_y, 9);
    EXPECT_EQ(w.store.ReadVariable(9'180'011), 4);
    EXPECT_EQ(w.store.ReadVariable(9'180'014), 16);
}

TEST(Graphic, PartyGraphicWithoutPageRefresh) {
    World w;
    // A follower graphic asks for a graphics reload and no event page refresh.
    w.store.StoreStringVariable(9'180'019, nullptr, "f.png");
    EXPECT_EQ(w.host.characters.followers[0].graphic, "f.png");
    EXPECT_EQ(w.host.characters.calls, (std::vector<std::string>{"reload"}));
    w.store.StoreStringVariable(9'180'039, nullptr, "none.png");  // no follower 3
    // A write aimed at a follower the party does not have must not record an error.
    EXPECT_TRUE(w.host.errors.empty());
}

TEST(Relative, Mapping) {
    struct Row {
        VariableId id;
        int32_t map_event, common_event;
        MappedVariableId read, store, text_store;
    };
    using M = RelativeMapping;
    // Inside 1'100'000 to 1'199'999 the map event number gives the tens digit and only the last
    // digit is kept: with event 4, 1'100'003 reads as 1'000'043 and 1'199'999 as 1'000'049. With
    // event -1 a read still maps, 1'000'000 - 10 + 3 = 999'993, while a store reports NoMapEvent
    // and a text store leaves this range absolute. The 1'600'xxx range maps by common event to
    // 15'000'200 plus the last two digits, and 9'19x'xxx maps to 9'100'04x.
    const Row rows[] = {
        {1'100'003, 4, 2, {1'000'043, M::Mapped}, {1'000'043, M::Mapped}, {1'100'003, M::Absolute}},
        {1'199'999, 4, 2, {1'000'049, M::Mapped}, {1'000'049, M::Mapped}, {1'199'999, M::Absolute}},
        {1'100'003,
         -1,
         2,
         {999'993, M::Mapped},
         {1'100'003, M::NoMapEvent},
         {1'100'003, M::Absolute}},
        {1'600'007,
         4,
         2,
         {15'000'207, M::Mapped},
         {15'000'207, M::Mapped},
         {15'000'207, M::Mapped}},
        {1'699'999,
         4,
         2,
         {15'000'299, M::Mapped},
         {15'000'299, M::Mapped},
         {15'000'299, M::Mapped}},
        {9'190'009, 4, 2, {9'100'049, M::Mapped}, {9'100'049, M::Mapped}, {9'100'049, M::Mapped}},
        {9'199'999, 4, 2, {9'100'049, M::Mapped}, {9'100'049, M::Mapped}, {9'100'049, M::Mapped}},
        {1'099'999,
         4,
         2,
         {1'099'999, M::Absolute},
         {1'099'999, M::Absolute},
         {1'099'999, M::Absolute}},
        {1'700'000,
         4,
         2,
         {1'700'000, M::Absolute},
         {1'700'000, M::Absolute},
         {1'700'000, M::Absolute}},
        {9'200'000,
         4,
         2,
         {9'200'000, M::Absolute},
         {9'200'000, M::Absolute},
         {9'200'000, M::Absolute}},
    };
    // Each row checks all three functions; the last three rows lie just outside each range and
    // must stay absolute in every one.
    for (const Row& row : rows) {
        const MappedVariableId read = MapRelativeForRead(row.id, row.map_event, row.common_event);
        const MappedVariableId store = MapRelativeForStore(row.id, row.map_event, row.common_event);
        const MappedVariableId text =
            MapRelativeForStringStore(row.id, row.map_event, row.common_event);
        EXPECT_EQ(read.id, row.read.id) << row.id;
        EXPECT_EQ(read.mapping, row.read.mapping) << row.id;
        EXPECT_EQ(store.id, row.store.id) << row.id;
        EXPECT_EQ(store.mapping, row.store.mapping) << row.id;
        EXPECT_EQ(text.id, row.text_store.id) << row.id;
        EXPECT_EQ(text.mapping, row.text_store.mapping) << row.id;
    }
}

TEST(IsNumeric, Table) {
    World w;
    // Text ids sit in narrow bands next to numeric ones: 1'600'005 and 1'600'009, 15'000'105 and
    // 15'000'109, 1'000'000'101 and 1'000'000'103 are text while their neighbours are numbers, and
    // both ends of 3'000'000 to 3'999'999 and of 9'900'000 to 9'999'999 are text.
    const std::pair<VariableId, bool> rows[] = {
        {5, true},
        {-5, true},
        {1'000'000, true},
        {1'600'004, true},
        {1'600'005, false},
        {1'600'009, false},
        {1'600'010, true},
        {2'000'000, true},
        {3'000'000, false},
        {3'999'999, false},
        {4'000'000, true},
        {9'000'000, true},
        {9'100'009, false},
        {9'100'008, true},
        {9'199'999, false},
        {9'200'009, true},
        {9'900'000, false},
        {9'999'999, false},
        {15'000'104, true},
        {15'000'105, false},
        {15'000'109, false},
        {15'000'110, true},
        {1'000'000'100, true},
        {1'000'000'101, false},
        {1'000'000'103, false},
        {1'100'000'000, true},
        {1'100'000'001, false},
        {1'200'000'000, true},
        {1'300'000'000, true},
        {1'300'000'001, false},
        {1'400'000'000, true},
    };
    for (const auto& [id, numeric] : rows) {
        EXPECT_EQ(w.store.IsNumericVariableId(id), numeric) << id;
    }
}

TEST(GivenDatabase, ReplacesOnlyTheVariableDatabase) {
    World w;
    // A copy of the live variable database; its handle is the copy's own address, so writes
    // through it leave the live one alone.
    testing_world::FakeDb snapshot = w.host.variable_db;
    snapshot.types[0].ints[1][0] = 99;
    w.host.data_version = 100;  // a given database never grows on a read
    // The 99 placed in the snapshot's type 0, row 1 comes back, so the read goes through the given
    // handle rather than the live database.
    EXPECT_EQ(w.store.ReadVariable(1'100'000'100, snapshot.Handle()), 99);
    // A row beyond the snapshot's five reads 0 and adds no rows, even with the low data_version.
    EXPECT_EQ(w.store.ReadVariable(1'100'000'900, snapshot.Handle()), 0);
    EXPECT_EQ(snapshot.types[0].ints.size(), 5u);
    // Storing to a missing row grows the snapshot from five to seven rows and leaves the live
    // database at five.
    w.store.StoreVariable(1'100'000'600, 5, snapshot.Handle());
    EXPECT_EQ(snapshot.types[0].ints.size(), 7u);
    EXPECT_EQ(w.host.variable_db.types[0].ints.size(), 5u);
    w.store.StoreStringVariable(1'100'000'101, snapshot.Handle(), "s");
    EXPECT_EQ(w.store.ReadStringVariable(1'100'000'101, snapshot.Handle()), "s");
    // The given handle stands in only for the variable database; this user database id still reads
    // Bat's first int, 11.
    EXPECT_EQ(w.store.ReadVariable(1'000'000'100, snapshot.Handle()), 11);  // live user db
}

TEST(Init, SetsFromTheSystemDatabase) {
    FakeHost host;
    VariableStore store(&host);
    // Ten number sets; set k is sized from the row count of system type 14 + k, so rows of 10 and
    // 5 give sizes 10 and 5.
    EXPECT_EQ(store.NumberSets.size(), 10u);
    EXPECT_EQ(store.NumberSets[0].size(), 10u);
    EXPECT_EQ(store.NumberSets[1].size(), 5u);
    // Self variables are made on their first write; until then they read as zeros and empty
    // texts.
    EXPECT_EQ(store.CommonSelfNumbers, std::vector<std::vector<int32_t>>(3));
    EXPECT_EQ(store.ReadVariable(15'000'201), 0);
    store.StoreVariable(15'000'201, 4);
    EXPECT_EQ(store.ReadVariable(15'000'201), 4);
    // The first number write fills only that common event's table, with 100 entries; the others
    // stay empty.
    EXPECT_EQ(store.CommonSelfNumbers[2].size(), 100u);
    EXPECT_TRUE(store.CommonSelfNumbers[1].empty());
    EXPECT_EQ(store.CommonSelfStrings, std::vector<std::vector<std::string>>(3));
    EXPECT_EQ(store.ReadStringVariable(15'000'106), "");
    store.StoreStringVariable(15'000'106, nullptr, "six");
    // Text self-variables 5 to 9 use slots 0 to 4, so 15'000'106 lands in slot 1 of common event
    // 1's five-slot table.
    EXPECT_EQ(store.CommonSelfStrings[1], (std::vector<std::string>{"", "six", "", "", ""}));
    *store.OwnedText(15'000'009) = "nine";
    EXPECT_EQ(store.CommonSelfStrings[0], (std::vector<std::string>{"", "", "", "", "nine"}));
    EXPECT_TRUE(store.CommonSelfStrings[2].empty());

    host.system_db.types.resize(18);  // types 18 to 23 are missing: their sets stay empty
    host.system_db.types[17].SetRows(4);
    // Running the init again resizes the sets from the changed system database; type 17 gives set
    // 3 its four entries.
    store.InitVariableStore();
    EXPECT_EQ(store.NumberSets[3].size(), 4u);
    EXPECT_TRUE(store.NumberSets[4].empty());

    host.system_db.types.resize(15);  // fewer than 16 types: every set stays empty
    store.InitVariableStore();
    EXPECT_EQ(store.NumberSets.size(), 10u);
    EXPECT_TRUE(store.NumberSets[0].empty());
}

TEST(Init, NeutralHostIsAWorldWithNothingOutsideTheStore) {
    VariableStore store(&NeutralVariableHost());
    // With the neutral host a text kept in the store still round-trips, a database write must not
    // fail, and a character attribute reads 0.
    EXPECT_EQ(store.ReadVariable(2'000'000), 0);
    store.StoreVariable(2'000'000, 4);
    store.StoreVariable(1'000'000'000, 4);
    store.StoreStringVariable(3'000'000, nullptr, "x");
    EXPECT_EQ(store.ReadStringVariable(3'000'000), "x");
    EXPECT_EQ(store.ReadVariable(9'100'000), 0);
}

}  // namespace
