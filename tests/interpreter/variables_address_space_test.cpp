// The variable address space, one row per range boundary and operation: what each number
// reads, what storing into it changes, and which error it reports.

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "interpreter/variables/variable_store.h"
#include "interpreter/variables_fake_host.h"

namespace {

using testing_world::FakeHost;

// The host is declared before the store, so it is constructed first and the store's pointer to it
// is valid from the start.
struct World {
    FakeHost host;
    VariableStore store{&host};
};

enum class Op { ReadNumber, StoreNumber, ReadText, StoreText };

// `before` prepares the fresh World and `after` checks its state once the row's single operation
// has run. `error` is matched as a substring of the one error expected.
struct Row {
    const char* name;
    Op op;
    VariableId id;
    int32_t value = 0;       // StoreNumber: the value; ReadNumber: the expected result
    const char* text = "";   // StoreText: the text; ReadText: the expected result
    const char* error = "";  // a piece of the reported error, "" when none is reported
    std::function<void(World&)> before = nullptr;
    std::function<void(World&)> after = nullptr;
};

// A piece of the message shown when a number target receives text; many rows expect it, through
// HasErrorContaining.
constexpr const char* kTextPlace =
    "文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました";
// The piece of the message shown when a number cannot be stored at the target.
constexpr const char* kNumberPlace = "変数処理:エラー、代入できません";

// Every row gets a fresh World. Map self numbers are 1'000'000 + event * 10 + slot on the current
// map, which the fake host reports as 2. A MapOverride value names another map for exactly one
// number access, and storing a text clears it as well.
const Row kRows[] = {
    // Literals, negative ones included.
    {"literal 999999", Op::ReadNumber, 999'999, 999'999},
    {"literal -5", Op::ReadNumber, -5, -5},
    {"literal INT_MIN", Op::ReadNumber, INT_MIN, INT_MIN},
    {"literal as text", Op::ReadText, 5, 0, "<<ERROR>>"},
    {"literal stores no number", Op::StoreNumber, 5, 9},
    {"literal refuses text", Op::StoreText, 5, 0, "x", kTextPlace},

    // Map-event self variables.
    {"map self unwritten reads 0 without growing", Op::ReadNumber, 1'000'000, 0, "", "", nullptr,
     [](World& w) { EXPECT_TRUE(w.store.MapSelfTable.empty()); }},
    {"map self store grows just enough", Op::StoreNumber, 1'000'032, 7, "", "", nullptr,
     [](World& w) {
         // 1'000'032 is event 3, slot 2 on map 2. The store grows the table to map 2 (size 3), to
         // event 3 (size 4) and to slot 2 (three slots), and no further.
         ASSERT_EQ(w.store.MapSelfTable.size(), 3u);
         ASSERT_EQ(w.store.MapSelfTable[2].size(), 4u);
         EXPECT_EQ(w.store.MapSelfTable[2][3], (std::vector<int32_t>{0, 0, 7}));
         EXPECT_EQ(w.store.ReadVariable(1'000'032), 7);
     }},
    {"map self uses the override once", Op::StoreNumber, 1'000'012, 4, "", "",
     [](World& w) { w.store.MapOverride = 5; },
     [](World& w) {
         // The override sends event 1, slot 2 to map 5 and then resets to -1, so the same number
         // read again looks at map 2 and gives 0.
         ASSERT_EQ(w.store.MapSelfTable.size(), 6u);
         EXPECT_EQ(w.store.MapSelfTable[5][1][2], 4);
         EXPECT_EQ(w.store.MapOverride, -1);
         EXPECT_EQ(w.store.ReadVariable(1'000'012), 0);  // current map 2 again
     }},
    {"map self of a named map reads that map's cell once", Op::ReadNumber, 1'000'012, 4, "", "",
     [](World& w) {
         w.store.MapOverride = 5;
         w.store.StoreVariable(1'000'012, 4);
         // The first store used up the override, so this one lands on map 2.
         w.store.StoreVariable(1'000'012, 9);  // on the current map 2
         // The override is set again, so the row's own read goes to map 5's cell.
         w.store.MapOverride = 5;
     },
     [](World& w) {
         EXPECT_EQ(w.store.MapOverride, -1);
         EXPECT_EQ(w.store.ReadVariable(1'000'012), 9);
     }},
    {"map self store into a named map's cell", Op::StoreNumber, 1'000'012, 6, "", "",
     [](World& w) {
         w.store.MapOverride = 5;
         w.store.StoreVariable(1'000'012, 4);
         w.store.MapOverride = 5;
     },
     [](World& w) {
         EXPECT_EQ(w.store.MapOverride, -1);
         EXPECT_EQ(w.store.MapSelfTable[5][1][2], 6);
         // The override took the store to map 5, so map 2 gains no entries.
         EXPECT_TRUE(w.store.MapSelfTable[2].empty());
         EXPECT_EQ(w.store.ReadVariable(1'000'012), 0);
     }},
    {"literal read also clears the override", Op::ReadNumber, 12, 12, "", "",
     [](World& w) { w.store.MapOverride = 5; },
     [](World& w) { EXPECT_EQ(w.store.MapOverride, -1); }},
    {"last map self number", Op::ReadNumber, 1'499'999, 0},
    {"text read leaves the override", Op::ReadText, 3'000'000, 0, "", "",
     [](World& w) { w.store.MapOverride = 5; },
     [](World& w) {
         EXPECT_EQ(w.store.MapOverride, 5);
         // The text read did not use up the override, so this number store still goes to map 5 and
         // grows the table to 6 maps.
         w.store.StoreVariable(1'000'000, 1);
         EXPECT_EQ(w.store.MapSelfTable.size(), 6u);
     }},
    {"text store clears the override for any number", Op::StoreText, 1'000'000'101, 0, "t", "",
     [](World& w) { w.store.MapOverride = 5; },
     [](World& w) { EXPECT_EQ(w.store.MapOverride, -1); }},
    {"map self as text", Op::ReadText, 1'000'000, 0, "<<ERROR>>"},
    {"map self refuses text", Op::StoreText, 1'000'000, 0, "x", kTextPlace},
    {"map self without a map stores nothing", Op::StoreNumber, 1'000'000, 3, "", "",
     [](World& w) { w.host.current_map = -1; },
     [](World& w) { EXPECT_TRUE(w.store.MapSelfTable.empty()); }},

    // The refused old form of common self variables.
    {"old common self read", Op::ReadNumber, 1'500'000, 0, "", "旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"},
    {"old common self read as text", Op::ReadText, 1'599'999, 0, "<<ERROR>>", "読み込めません"},
    {"old common self stores no number", Op::StoreNumber, 1'550'000, 3},
    {"old common self refuses text", Op::StoreText, 1'500'000, 0, "x", "格納できません"},

    // Relative numbers that reached the store unmapped name nothing.
    {"unmapped 1,600,000", Op::ReadNumber, 1'600'000, 0},
    {"unmapped 1,999,999", Op::ReadNumber, 1'999'999, 0},
    {"unmapped 1,600,005 as text", Op::ReadText, 1'600'005, 0, "<<ERROR>>"},
    {"unmapped 1,600,005 refuses text", Op::StoreText, 1'600'005, 0, "x", kTextPlace},

    // Normal and spare variables (set 0 has 10, set 1 has 5, the others none).
    {"normal variable 0", Op::StoreNumber, 2'000'000, 5, "", "", nullptr,
     [](World& w) { EXPECT_EQ(w.store.ReadVariable(2'000'000), 5); }},
    {"last normal variable", Op::StoreNumber, 2'000'009, 6, "", "", nullptr,
     [](World& w) { EXPECT_EQ(w.store.NumberSets[0][9], 6); }},
    {"normal variable beyond the set", Op::StoreNumber, 2'000'010, 6, "", "通常変数のサイズを11個に増やしてください",
     nullptr,
     [](World& w) {
         // The refused store leaves the set at its 10 entries. The error's first line is
         // "LOCATION" and its third line is the number.
         EXPECT_EQ(w.store.NumberSets[0].size(), 10u);
         EXPECT_EQ(w.host.errors.at(0).line1, "LOCATION");
         EXPECT_EQ(w.host.errors.at(0).line3, "2000010");
     }},
    {"normal variable beyond reads 0", Op::ReadNumber, 2'000'010, 0},
    {"last spare variable of set 1", Op::StoreNumber, 2'100'004, 8, "", "", nullptr,
     [](World& w) { EXPECT_EQ(w.store.ReadVariable(2'100'004), 8); }},
    {"spare variable beyond set 1", Op::StoreNumber, 2'100'005, 8, "", "予備変数1のサイズを6個に増やしてください"},
    {"last spare number", Op::StoreNumber, 2'999'999, 8, "", "予備変数9のサイズを100000個に増やしてください"},
    {"variable as text", Op::ReadText, 2'000'000, 0, "<<ERROR>>"},
    {"variable refuses text", Op::StoreText, 2'000'000, 0, "x", kTextPlace},

    // String variables.
    {"string variable read as number", Op::ReadNumber, 3'000'005, -1, "", "呼び出しIDが不適切です => ID 3000005"},
    {"last string variable read as number", Op::ReadNumber, 3'999'999, -1, "", "ID 3999999"},
    {"string variable unwritten", Op::ReadText, 3'000'005, 0, ""},
    {"string variable grows", Op::StoreText, 3'000'005, 0, "abc", "", nullptr,
     [](World& w) {
         // Storing into string variable 5 grows the list to 6 entries; the ones below stay empty.
         EXPECT_EQ(w.store.StringVariables.size(), 6u);
         EXPECT_EQ(w.store.ReadStringVariable(3'000'005), "abc");
         EXPECT_EQ(w.store.ReadStringVariable(3'000'004), "");
     }},
    {"last string variable", Op::StoreText, 3'999'999, 0, "z", "", nullptr,
     [](World& w) { EXPECT_EQ(w.store.StringVariables.size(), 1'000'000u); }},
    {"string variable takes no number", Op::StoreNumber, 3'000'000, 4, "", "", nullptr,
     [](World& w) { EXPECT_TRUE(w.store.StringVariables.empty()); }},

    // Numbers that name nothing.
    {"4,000,000", Op::ReadNumber, 4'000'000, 0},
    {"7,999,999", Op::ReadNumber, 7'999'999, 0},
    {"7,999,999 refuses text", Op::StoreText, 7'999'999, 0, "x", kTextPlace},

    // Random numbers.
    {"random 0 to 0 advances the generator", Op::ReadNumber, 8'000'000, 0, "", "", nullptr,
     [](World& w) { EXPECT_EQ(w.host.random_calls, 1); }},
    {"random 0 to 9", Op::ReadNumber, 8'000'009, 16807 % 10, "", "", nullptr,
     [](World& w) { EXPECT_EQ(w.host.random_calls, 1); }},
    {"last random number", Op::ReadNumber, 8'999'999, 16807},
    {"random as text", Op::ReadText, 8'000'009, 0, "<<ERROR>>", "", nullptr,
     [](World& w) { EXPECT_EQ(w.host.random_calls, 0); }},
    {"random takes no number", Op::StoreNumber, 8'000'009, 1},

    // System values.
    {"system value 0", Op::ReadNumber, 9'000'000, 77, "", "",
     [](World& w) { w.host.system_values[0] = 77; }},
    {"system value store", Op::StoreNumber, 9'000'005, 12, "", "", nullptr,
     [](World& w) { EXPECT_EQ(w.host.system_values[5], 12); }},
    {"last system value number", Op::ReadNumber, 9'099'999, 5, "", "",
     [](World& w) { w.host.system_values[99'999] = 5; }},
    {"system value refuses text", Op::StoreText, 9'000'000, 0, "x", kTextPlace},

    // Map-event attributes (event 3 at half tile (7, -3)).
    {"event tile x", Op::ReadNumber, 9'100'030, 3},
    {"event tile y truncates toward zero", Op::ReadNumber, 9'100'031, -1},
    {"event half-tile x", Op::ReadNumber, 9'100'032, 7},
    {"event graphic as number", Op::ReadNumber, 9'100'039, 0},
    {"event graphic as text", Op::ReadText, 9'100'039, 0, "ev3.png"},
    {"event tile x as text", Op::ReadText, 9'100'030, 0, "<<ERROR>>"},
    {"missing event reads 0", Op::ReadNumber, 9'100'050, 0},
    {"missing event graphic", Op::ReadText, 9'100'059, 0, "<<ERROR>>"},
    {"no map: attributes read 0", Op::ReadNumber, 9'100'030, 0, "", "",
     [](World& w) { w.host.has_map = false; }},
    {"event tile x store doubles", Op::StoreNumber, 9'100'030, 5, "", "", nullptr,
     [](World& w) { EXPECT_EQ(w.host.characters.map_events[3].half_x, 10); }},
    {"event graphic store", Op::StoreText, 9'100'039, 0, "new.png", "", nullptr,
     [](World& w) {
         EXPECT_EQ(w.host.characters.map_events[3].graphic, "new.png");
         // Storing a graphic asks the host to refresh event 3 and then to reload, in that order.
         EXPECT_EQ(w.host.characters.calls, (std::vector<std::string>{"refresh 3", "reload"}));
     }},
    {"event height takes no text", Op::StoreText, 9'100'034, 0, "5"},
    {"missing event takes nothing", Op::StoreNumber, 9'100'050, 5},
    {"last map-event attribute", Op::ReadNumber, 9'179'999, 0},

    // Party attributes (two followers).
    {"player tile x", Op::ReadNumber, 9'180'000, 5},
    {"follower 2 tile x", Op::ReadNumber, 9'180'020, 15},
    {"follower 3 missing", Op::ReadNumber, 9'180'030, -1},
    {"follower 6 missing", Op::ReadNumber, 9'180'060, -1},
    {"missing follower graphic", Op::ReadText, 9'180'039, 0, "<<ERROR>>"},
    {"missing follower stores nothing", Op::StoreNumber, 9'180'060, 4},
    {"player graphic", Op::ReadText, 9'180'009, 0, "hero.png"},
    {"last party number", Op::ReadNumber, 9'189'999, -1},

    // Relative attribute numbers and the range after them name nothing.
    {"9,190,000", Op::ReadNumber, 9'190'000, 0},
    {"9,899,999", Op::ReadNumber, 9'899'999, 0},
    {"9,190,009 refuses text", Op::StoreText, 9'190'009, 0, "x", kTextPlace},

    // System strings.
    {"system string as number", Op::ReadNumber, 9'900'005, 0},
    {"system string", Op::ReadText, 9'900'005, 0, "five", "",
     [](World& w) { w.host.system_strings[5] = "five"; }},
    {"last system string", Op::ReadText, 9'999'999, 0, "last", "",
     [](World& w) { w.host.system_strings[99'999] = "last"; }},
    {"system string store", Op::StoreText, 9'900'010, 0, "hi", "", nullptr,
     [](World& w) { EXPECT_EQ(w.host.system_strings[10], "hi"); }},
    {"system string takes no number", Op::StoreNumber, 9'900'010, 3, "", "", nullptr,
     [](World& w) { EXPECT_EQ(w.host.system_strings.count(10), 0u); }},

    {"10,000,000", Op::ReadNumber, 10'000'000, 0},
    {"14,999,999", Op::ReadNumber, 14'999'999, 0},

    // Common-event self variables (three common events).
    {"common self 7 as number", Op::ReadNumber, 15'000'107, 0},
    {"common self 7 as text", Op::ReadText, 15'000'107, 0, "seven", "",
     [](World& w) { w.store.StoreStringVariable(15'000'107, nullptr, "seven"); }},
    {"common self 7 refuses a number", Op::StoreNumber, 15'000'107, 1, "", "整数をコモンセルフの文字列域に代入しようとしました",
     nullptr, [](World& w) { EXPECT_EQ(w.host.errors.at(0).line3, "15000107"); }},
    {"common self 0 store", Op::StoreNumber, 15'000'100, 9, "", "", nullptr,
     [](World& w) { EXPECT_EQ(w.store.ReadVariable(15'000'100), 9); }},
    {"common self of a missing common event", Op::StoreNumber, 15'000'310, 9, "", "", nullptr,
     [](World& w) {
         // Only common events 0 to 2 exist, so storing for common event 3 adds nothing and the
         // read gives 0.
         EXPECT_EQ(w.store.CommonSelfNumbers.size(), 3u);
         EXPECT_EQ(w.store.ReadVariable(15'000'310), 0);
     }},
    {"common self text grows", Op::StoreText, 15'000'305, 0, "t", "", nullptr,
     [](World& w) {
         // The text table grows to common event 3 and to the single slot 5 that was written; a
         // read of slot 9, past the written slot, gives an empty text.
         ASSERT_EQ(w.store.CommonSelfStrings.size(), 4u);
         EXPECT_EQ(w.store.CommonSelfStrings[3], (std::vector<std::string>{"t"}));
         EXPECT_EQ(w.store.ReadStringVariable(15'000'309), "");
     }},
    {"common self number refuses text", Op::StoreText, 15'000'100, 0, "x", "文字列をコモンセルフの整数域に代入しようとしました",
     nullptr, [](World& w) { EXPECT_EQ(w.host.errors.at(0).line3, "格納先 15000100"); }},
    {"common self number as text", Op::ReadText, 15'000'100, 0, "<<ERROR>>"},
    {"last common self number", Op::ReadNumber, 15'999'999, 0},

    {"16,000,000", Op::ReadNumber, 16'000'000, 0},
    {"999,999,999", Op::ReadNumber, 999'999'999, 0},
    {"999,999,999 refuses text", Op::StoreText, 999'999'999, 0, "x", kTextPlace},

    // User database (type 0: int, text, int; three rows).
    {"user int cell", Op::ReadNumber, 1'000'000'100, 11},
    {"user second int cell", Op::ReadNumber, 1'000'000'102, 12},
    {"user text cell as number", Op::ReadNumber, 1'000'000'101, 0},
    {"user text cell", Op::ReadText, 1'000'000'101, 0, "bat text"},
    {"user int cell as text", Op::ReadText, 1'000'000'100, 0, "<<ERROR>>"},
    {"user store grows rows", Op::StoreNumber, 1'000'000'500, 3, "", "", nullptr,
     [](World& w) {
         // Storing into row 5 of type 0 grows the type to 6 rows before the value lands.
         EXPECT_EQ(w.host.user_db.types[0].ints.size(), 6u);
         EXPECT_EQ(w.store.ReadVariable(1'000'000'500), 3);
     }},
    {"user number into a text cell", Op::StoreNumber, 1'000'000'101, 3, "", "ユーザDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました",
     nullptr, [](World& w) { EXPECT_EQ(w.host.errors.at(0).line3, "格納先 1000000101"); }},
    {"user text into an int cell", Op::StoreText, 1'000'000'100, 0, "x", "ユーザDBの「変数」を格納すべき場所に「文字列」を代入しようとしました"},
    {"user missing type", Op::StoreNumber, 1'099'999'999, 3, "", "ユーザDBの「変数」を格納すべき場所に「文字列変数」",
     nullptr, [](World& w) { EXPECT_EQ(w.host.db_errors, (std::vector<std::string>{"no type 99"})); }},
    {"user missing item", Op::StoreNumber, 1'000'000'050, 3, "", "ユーザDBの「変数」を格納すべき場所に「文字列変数」"},

    // Variable database (type 0: int, text; five rows) and its growth on read.
    {"variable db read grows before 319", Op::ReadNumber, 1'100'000'500, 0, "", "",
     [](World& w) { w.host.data_version = 318; },
     [](World& w) { EXPECT_EQ(w.host.variable_db.types[0].ints.size(), 6u); }},
    {"variable db text read grows before 319", Op::ReadText, 1'100'000'701, 0, "", "",
     [](World& w) { w.host.data_version = 318; },
     [](World& w) { EXPECT_EQ(w.host.variable_db.types[0].ints.size(), 8u); }},
    {"variable db read does not grow from 319", Op::ReadNumber, 1'100'000'500, 0, "", "",
     [](World& w) { w.host.data_version = 319; },
     [](World& w) { EXPECT_EQ(w.host.variable_db.types[0].ints.size(), 5u); }},
    {"variable db store", Op::StoreNumber, 1'100'000'401, 3, "", "可変DBの「変数」を格納すべき場所に「文字列変数」"},
    {"variable db text store", Op::StoreText, 1'100'000'401, 0, "v", "", nullptr,
     [](World& w) { EXPECT_EQ(w.store.ReadStringVariable(1'100'000'401), "v"); }},

    // The gap between the variable and the system database.
    {"1,200,000,000", Op::ReadNumber, 1'200'000'000, 0},
    {"1,200,000,000 as text", Op::ReadText, 1'200'000'000, 0, "<<ERROR>>"},
    {"1,200,000,000 refuses a number", Op::StoreNumber, 1'200'000'000, 4, "", "格納先 1200000000 代入値 4  変数処理:エラー、代入できません"},
    {"1,299,999,999 refuses a number", Op::StoreNumber, 1'299'999'999, 4, "", kNumberPlace},
    {"1,299,999,999 refuses text", Op::StoreText, 1'299'999'999, 0, "x", "格納先 1299999999 代入値「x」"},

    // System database.
    {"system db store and read", Op::StoreNumber, 1'300'000'100, 8, "", "", nullptr,
     [](World& w) { EXPECT_EQ(w.store.ReadVariable(1'300'000'100), 8); }},
    {"system db missing type", Op::StoreText, 1'399'999'999, 0, "x", "システムDBの「変数」を格納すべき場所に「文字列」"},

    // Beyond the databases.
    {"1,400,000,000", Op::ReadNumber, 1'400'000'000, 0},
    {"INT_MAX", Op::ReadNumber, INT_MAX, 0},
    {"1,400,000,000 refuses a number", Op::StoreNumber, 1'400'000'000, 4, "", kNumberPlace},
    {"INT_MAX refuses text", Op::StoreText, INT_MAX, 0, "x", kTextPlace},
    {"database numbers keep the override", Op::ReadNumber, 1'400'000'000, 0, "", "",
     [](World& w) { w.store.MapOverride = 4; },
     [](World& w) { EXPECT_EQ(w.store.MapOverride, 4); }},
};

class AddressSpace : public ::testing::TestWithParam<Row> {};

TEST_P(AddressSpace, Row) {
    const Row& row = GetParam();
    World world;
    if (row.before) row.before(world);
    switch (row.op) {
        case Op::ReadNumber:
            EXPECT_EQ(world.store.ReadVariable(row.id), row.value);
            break;
        case Op::StoreNumber:
            world.store.StoreVariable(row.id, row.value);
            break;
        case Op::ReadText:
            EXPECT_EQ(world.store.ReadStringVariable(row.id), row.text);
            break;
        case Op::StoreText:
            world.store.StoreStringVariable(row.id, nullptr, row.text);
            break;
    }
    if (row.error[0] == '\0') {
        // The message is streamed only when the expectation fails, that is, when there is an error
        // to print.
        EXPECT_TRUE(world.host.errors.empty()) << world.host.errors.front().line1;
    } else {
        // Exactly one error: a row never accepts a second message.
        EXPECT_EQ(world.host.errors.size(), 1u);
        EXPECT_TRUE(world.host.HasErrorContaining(row.error)) << row.error;
    }
    if (row.after) row.after(world);
}

// A row's name becomes the test name. Any character that is not a letter or digit becomes '_', and
// each byte of a non-ASCII character is cast to unsigned char so that isalnum gets a valid value.
// The index prefix keeps the names apart.
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return std::to_string(info.index) + "_" + name;
}

// Each entry of kRows becomes its own test, named by RowName.
INSTANTIATE_TEST_SUITE_P(Table, AddressSpace, ::testing::ValuesIn(kRows), RowName);

}  // namespace
