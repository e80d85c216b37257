// Expansion of value codes: what each code reads through the variable store, nesting, the
// second pass over database texts, the leading "@" rule and wrapping.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "interpreter/text/message_text.h"
#include "interpreter/variables/variable_store.h"
#include "interpreter/variables_fake_host.h"

namespace {

using testing_world::FakeHost;

struct World {
    FakeHost host;
    VariableStore store{&host};
    World() {
        store.NumberSets[0][1] = 42;
        store.NumberSets[0][3] = 7;
        store.NumberSets[1][2] = -8;
        store.StringVariables = {"zero", "one \\v[1]"};
        store.MapSelfTable.resize(6);
        store.MapSelfTable[5].resize(4);
        store.MapSelfTable[5][3] = {0, 0, 55};
        store.MakeCommonSelfNumbers(2)[1] = 21;
        store.StoreStringVariable(15'000'207, nullptr, "cself seven");
        host.system_values[5] = 500;
        host.system_strings[3] = "sys three";
        host.user_db.types[0].ints[2] = {31, 32};
        host.user_db.types[0].strings[2] = {"cell \\v[1] \\c[2]"};
        host.user_db.types[0].data_names = {"Slime", "Bat \\v[3]", "Ghost"};
    }
};

struct ExpansionRow {
    const char* name;
    const char* text;
    std::string expected;
    std::function<void(World&)> after = nullptr;
};

const ExpansionRow kRows[] = {
    {"normal variable", "v=\\v[1].", "v=42."},
    {"spare variable", "\\v1[2]", "-8"},
    {"variable beyond the set", "\\v[500]", "0"},
    {"string variable, inserted text not expanded", "[\\s[1]]", "[one \\v[1]]"},
    {"missing string variable", "<\\s[9]>", "<>"},
    {"self variable of the running event on its map", "\\self[2]", "55",
     [](World& w) { EXPECT_EQ(w.store.MapOverride, -1); }},
    {"common self number", "\\cself[1]", "21"},
    {"common self text", "\\cself[7]", "cself seven"},
    {"system value", "\\sys[5]", "500"},
    {"system string", "\\sysS[3]", "sys three"},
    {"picture text", "\\pic[4]|\\pic[5]", "picture four|<<NotFound>>"},
    {"nested variable inside a display code", "\\c[\\v[3]]x",
     std::string("\x01\x06\x02\x0E\x0E\x15\x01x", 8)},
    {"variable number from a variable", "\\v[\\v[3]]", "0"},
    {"database number cell", "\\udb[0:2:0]/\\udb[0:2:2]", "31/32"},
    {"database text cell expanded in a second pass", "\\udb[0:2:1]",
     "cell 42 " + std::string("\x01\x06\x02\x0E\x0E\x10\x01", 7)},
    {"second pass also expands text from other codes", "\\s[1]\\udb[0:2:1]",
     "one 42cell 42 " + std::string("\x01\x06\x02\x0E\x0E\x10\x01", 7)},
    {"database data name", "\\udb[0:1]", "Bat 7"},
    {"database type name, no second pass", "\\udb[0]", "Monsters"},
    // The first colon is looked for to the end of the text, and the bracket after it: a colon
    // later in the text makes a type-name code a data name reaching to the bracket after it.
    {"colon later in the text makes a data name", "\\udb[0]x:1]", "Bat 7"},
    {"missing database type name", "\\sdb[77]", "×NoData"},
    {"variable database cell", "\\cdb[0:1:0]", "0"},
    {"system database type name", "\\sdb[0]", "SystemType0"},
    {"codes after each other", "\\v[1]\\v[3]\\v[1]", "42742"},
    {"utf-8 around codes", "値\\v[1]円", "値42円"},
    // A doubled backslash is one literal backslash; a backslash that starts no code is one too,
    // and the character after it stays.
    {"doubled backslash", "a\\\\b",
     "a" + control_token::SimpleToken(control_token::kBackslash) + "b"},
    {"backslash before no code", "a\\qb",
     "a" + control_token::SimpleToken(control_token::kBackslash) + "qb"},
};

class Expansion : public ::testing::TestWithParam<ExpansionRow> {};

TEST_P(Expansion, Row) {
    const ExpansionRow& row = GetParam();
    World world;
    EXPECT_EQ(ExpandMessageText(world.store, row.text, 3, 2, 5), row.expected);
    EXPECT_TRUE(world.host.errors.empty());
    if (row.after) row.after(world);
}

std::string RowName(const ::testing::TestParamInfo<ExpansionRow>& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, Expansion, ::testing::ValuesIn(kRows), RowName);

// A text expanded for its values only (a file name, an address) still reads every value code:
// the variables, the system values and the cells and names of all three databases.
TEST(ValueCodesOnly, EveryValueCodeIsStillExpanded) {
    const std::pair<const char*, const char*> rows[] = {
        {"\\v[1]|\\v1[2]", "42|-8"},
        {"\\s[0]|\\self[2]|\\cself[1]", "zero|55|21"},
        {"\\sys[5]|\\sysS[3]", "500|sys three"},
        {"\\udb[0:2:0]|\\udb[0:1]", "31|Bat 7"},
        {"\\cdb[0:1:0]", "0"},
        {"\\sdb[0]", "SystemType0"},
    };
    ExpandOptions only_values;
    only_values.value_codes_only = true;
    for (const auto& [text, expected] : rows) {
        World world;
        EXPECT_EQ(ExpandMessageText(world.store, text, 3, 2, 5, only_values), expected) << text;
        EXPECT_TRUE(world.host.errors.empty()) << text;
    }
}

ExpandOptions AtRule() {
    ExpandOptions options;
    options.leading_at_rule = true;
    return options;
}

TEST(LeadingAtRule, SetsSystemValueZeroAndDropsTheLine) {
    World world;
    EXPECT_EQ(ExpandMessageText(world.store, "@12\nHello \\v[1]", -1, -1, 2, AtRule()), "Hello 42");
    EXPECT_EQ(world.host.system_values[0], 12);
}

TEST(LeadingAtRule, WithoutLineFeedTheTextIsEmpty) {
    World world;
    world.host.system_values[0] = 3;
    EXPECT_EQ(ExpandMessageText(world.store, "@12", -1, -1, 2, AtRule()), "");
    EXPECT_EQ(world.host.system_values[0], 3);
}

TEST(LeadingAtRule, MoreThanNineCharactersIsReported) {
    World world;
    EXPECT_EQ(ExpandMessageText(world.store, "@1234567890\nx", -1, -1, 2, AtRule()), "x");
    EXPECT_EQ(world.host.system_values[0], 0);
    ASSERT_EQ(world.host.errors.size(), 1u);
    EXPECT_EQ(world.host.errors[0].line1, "＠後に数字だけでなく、文字が入っている可能性があります");
}

TEST(LeadingAtRule, OnlyWhenAsked) {
    World world;
    EXPECT_EQ(ExpandMessageText(world.store, "@12\nx", -1, -1, 2), "@12\nx");
}

TEST(Wrap, PrefixAndSuffixAreExpandedWithTheText) {
    World world;
    ExpandOptions options;
    options.wrap = true;
    options.prefix = "<\\v[1]>";
    options.suffix = "\\E";
    EXPECT_EQ(ExpandMessageText(world.store, "mid", -1, -1, 2, options),
              "<42>mid" + std::string("\x01\x02\x05", 3));
}

TEST(Expansion, ReadsOfRefusedPlacesReportThroughTheStore) {
    World world;
    EXPECT_EQ(ExpandMessageText(world.store, "\\cself[1]", -1, -1, 2), "0");
    EXPECT_EQ(ExpandMessageText(world.store, "\\udb[0:0:1]", -1, -1, 2), "");
    EXPECT_TRUE(world.host.errors.empty());
}

TEST(Expansion, CarriageReturnsGoAndTheCodesAroundThemStay) {
    // The codes of a text are found before any is handled, so a carriage return that joins two
    // parts of a code when it goes does not make them a code; inside brackets it goes before the
    // code reads its number.
    const std::string backslash("\x01\x02\x01", 3);
    struct Row {
        const char* what;
        std::string text;
        std::string expected;
        size_t errors = 0;
    };
    const Row rows[] = {
        {"line ends", "a\r\nb\r\n", "a\nb\n"},
        {"alone", "\r", ""},
        {"two before a line feed", "\r\r\n", "\n"},
        {"at the end", "end\r", "end"},
        {"many", "\r\n\r\n\r", "\n\n"},
        {"after a lone backslash", "\\\r", backslash},
        {"after an escaped backslash", "\\\\\r\n", backslash + "\n"},
        {"inside a variable code", "\\v[\r1\r]", "42"},
        {"inside a colour code", "\\c[\r3]x", std::string("\x01\x06\x02\x0E\x0E\x11\x01x", 8)},
        {"splitting an alignment tag", "<\rL>", "<L>"},
        {"after an alignment tag", "<L>\r", std::string("\x01\x02\x13", 3)},
        {"around values", "\\v[1]\r\n\\v[3]\r\n", "42\n7\n"},
        {"inside a database code", "\\udb[0:1\r]", "Bat 7"},
        {"before a missing bracket", "\\v[1\r", "42[1", 1},
    };
    for (const Row& row : rows) {
        World world;
        EXPECT_EQ(ExpandMessageText(world.store, row.text, 3, 2, 5), row.expected) << row.what;
        EXPECT_EQ(world.host.errors.size(), row.errors) << row.what;
    }
    World world;
    ExpandOptions only_values;
    only_values.value_codes_only = true;
    EXPECT_EQ(ExpandMessageText(world.store, "a\r\n\\v[1]\r", 3, 2, 5, only_values), "a\r\n42\r");
}

TEST(Expansion, LongTextsOfManyCodesComeOutWhole) {
    // Codes that shrink their text and codes that grow it, many lines of them.
    std::string text;
    std::string expected;
    for (int line = 0; line < 20000; ++line) {
        text += "\\v[1]\\\\<R>\r\n";
        expected += "42" + std::string("\x01\x02\x01\x01\x02\x15\n", 7);
    }
    World world;
    // Compared from the first byte that differs: a comparison of the whole texts would, on a
    // failure, have the test framework weigh every line against every other before it reports.
    const std::string out = ExpandMessageText(world.store, text, 3, 2, 5);
    const size_t first =
        size_t(std::mismatch(out.begin(), out.end(), expected.begin(), expected.end()).first -
               out.begin());
    EXPECT_EQ(out.size(), expected.size());
    EXPECT_EQ(out.substr(first, 40), expected.substr(std::min(first, expected.size()), 40))
        << "from byte " << first;
}

TEST(Expansion, HugeNumbersSaturateAndWrapLikeThirtyTwoBitNumbers) {
    World world;
    // The number saturates at INT_MAX; 2,000,000 + INT_MAX wraps to a negative literal.
    EXPECT_EQ(ExpandMessageText(world.store, "\\v[99999999999]\\c[-99999999999]", -1, -1, 2),
              "-2145483649" + std::string("\x01\x06\x02\x0E\x0E\x0E\x01", 7));
}

}  // namespace

#include "core/game_state.h"
#include "interpreter/interpreter/interpreter_records.h"

namespace {

TEST(LiveExpansion, UsesTheGamesOwnStore) {
    Game().ResetAll();
    VariableStore& store = GameVariables();
    store.StringVariables = {"live"};
    EXPECT_EQ(ExpandMessageText("\\s[0]", -1, -1, 0), "live");
    Game().ResetAll();
}

}  // namespace
