// The table of common events by name: the later of two events with one name answers to it,
// unnamed events are not in it, and names set one by one keep the table in name order.

#include "data/common/name_index.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

NameIndex IndexOf(const std::vector<std::string>& names) {
    NameIndex index;
    index.Assign(names.size(), [&](size_t i) { return std::string_view(names[i]); });
    return index;
}

std::vector<std::string> NamesInOrder(const NameIndex& index) {
    std::vector<std::string> names;
    for (const auto& [name, id] : index) names.push_back(name);
    return names;
}

TEST(NameIndexTest, TheLaterOfTwoEventsWithOneNameAnswers) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::pair<std::string, int32_t>> expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{"", ""}, {}},
        {{"b", "", "a", "b", "c", "a"}, {{"a", 5}, {"b", 3}, {"c", 4}}},
        {{"same", "same", "same"}, {{"same", 2}}},
        {{"Common 10", "Common 2", "Common 1"},
         {{"Common 1", 2}, {"Common 10", 0}, {"Common 2", 1}}},
    };
    for (const Case& c : cases) {
        const NameIndex index = IndexOf(c.names);
        ASSERT_EQ(index.size(), c.expected.size());
        for (const auto& [name, id] : c.expected) {
            ASSERT_NE(index.find(name), index.end()) << name;
            EXPECT_EQ(index.find(name)->second, id) << name;
            EXPECT_EQ(index.at(name), id) << name;
        }
        EXPECT_EQ(index.find(""), index.end());
        EXPECT_EQ(index.find("absent"), index.end());
    }
}

TEST(NameIndexTest, NamesSetOneByOneKeepTheTableInOrder) {
    NameIndex index = IndexOf({"b", "d"});
    index.Set("c", 7);
    index.Set("a", 8);
    index.Set("e", 9);
    index.Set("b", 10);  // a name already there answers to its new number
    EXPECT_EQ(NamesInOrder(index), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(index.at("a"), 8);
    EXPECT_EQ(index.at("b"), 10);
    EXPECT_EQ(index.at("c"), 7);
    EXPECT_EQ(index.at("d"), 1);
    EXPECT_EQ(index.at("e"), 9);
    EXPECT_THROW(index.at("f"), std::out_of_range);
    // A new table forgets the old one.
    index.Assign(1, [](size_t) { return std::string_view("x"); });
    EXPECT_EQ(NamesInOrder(index), std::vector<std::string>{"x"});
    index.clear();
    EXPECT_TRUE(index.empty());
}

}  // namespace
