// The compact lists that loaded records keep their values in: values survive every change of
// storage (inline to heap, narrow to wide offsets), copies are independent, and each list keeps
// the small footprint that it exists for.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "data/events/command_tables.h"
#include "data/events/event_command.h"
#include "data/storage/cell_arena.h"
#include "data/storage/int_list.h"
#include "data/storage/route_list.h"
#include "data/storage/text_list.h"
#include "data/storage/thin_list.h"

namespace {

std::vector<int32_t> Iota(size_t count, int32_t first = 1) {
    std::vector<int32_t> values(count);
    std::iota(values.begin(), values.end(), first);
    return values;
}

TEST(CompactStorage, EventCommandStaysSmall) {
    // Seven integers inline with the indent, the texts, and one block for the route and the
    // precompiler's two tables.
    EXPECT_LE(sizeof(EventCommand), 48u);
    EXPECT_EQ(sizeof(CommandTables), sizeof(void*));
    EXPECT_EQ(sizeof(ThinList<int32_t>), sizeof(void*));
    EXPECT_EQ(sizeof(TextList), sizeof(void*));
}

TEST(IntListTest, KeepsValuesAcrossTheInlineLimit) {
    // Sizes around the seven inline values, reached by each way of growing.
    for (size_t count : {0u, 1u, 6u, 7u, 8u, 15u, 100u}) {
        const std::vector<int32_t> expected = Iota(count);
        IntList pushed;
        for (int32_t v : expected) pushed.push_back(v);
        IntList assigned;
        assigned = expected;
        IntList resized;
        resized.resize(count);
        std::copy(expected.begin(), expected.end(), resized.begin());
        IntList inserted;
        inserted.insert(inserted.end(), expected.begin(), expected.end());
        for (const IntList* list : {&pushed, &assigned, &resized, &inserted}) {
            EXPECT_EQ(*list, expected) << count;
            EXPECT_EQ(list->size(), count);
        }
    }
}

TEST(IntListTest, MadeFromABracedListOnEitherSideOfTheInlineLimit) {
    EXPECT_EQ(IntList{}, std::vector<int32_t>{});
    EXPECT_EQ(IntList{0}, std::vector<int32_t>{0});
    EXPECT_EQ((IntList{1, 2, 3, 4, 5, 6, 7}), Iota(7));
    EXPECT_EQ((IntList{1, 2, 3, 4, 5, 6, 7, 8}), Iota(8));
    EXPECT_EQ(EventCommand().IntArgs, std::vector<int32_t>{0});
}

TEST(IntListTest, ResizesForOverwriteFromEverySize) {
    // From empty, inline and heap lists to inline and heap sizes: every value written through
    // the pointer is the list's, and the size is the one asked for.
    for (size_t from : {0u, 3u, 7u, 12u}) {
        for (size_t to : {0u, 1u, 5u, 7u, 8u, 20u}) {
            IntList list(Iota(from, 100));
            int32_t* values = list.ResizeForOverwrite(to);
            const std::vector<int32_t> expected = Iota(to, -50);
            std::copy(expected.begin(), expected.end(), values);
            EXPECT_EQ(list, expected) << from << " to " << to;
            EXPECT_EQ(values, list.data()) << from << " to " << to;
            list.push_back(1);
            EXPECT_EQ(list.size(), to + 1) << from << " to " << to;
        }
    }
}

TEST(IntListTest, InsertAndEraseInTheMiddle) {
    struct Case {
        std::vector<int32_t> start;
        size_t at;
        std::vector<int32_t> inserted;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {{1, 2, 3}, 1, {9, 9}, {1, 9, 9, 2, 3}},
        {{1, 2, 3, 4, 5, 6}, 3, {7, 8}, {1, 2, 3, 7, 8, 4, 5, 6}},  // spills to the heap
        {Iota(10), 0, {0}, Iota(11, 0)},
        {{}, 0, {5}, {5}},
    };
    for (const Case& c : cases) {
        IntList list(c.start);
        list.insert(list.begin() + c.at, c.inserted.begin(), c.inserted.end());
        EXPECT_EQ(list, c.expected);
        list.erase(list.begin() + c.at, list.begin() + c.at + c.inserted.size());
        EXPECT_EQ(list, c.start);
    }
}

TEST(IntListTest, CopiesAndMovesAreIndependent) {
    for (size_t count : {3u, 12u}) {
        IntList original(Iota(count));
        IntList copy = original;
        copy[0] = -1;
        EXPECT_EQ(original[0], 1);
        IntList moved = std::move(original);
        EXPECT_EQ(moved, Iota(count));
        EXPECT_TRUE(original.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
        moved = copy;
        EXPECT_EQ(moved[0], -1);
        IntList& same = moved;
        moved = same;
        EXPECT_EQ(moved.size(), count);
    }
    EXPECT_THROW(IntList{}.at(0), std::out_of_range);
}

TEST(ThinListTest, EmptyListHoldsNoBlock) {
    ThinList<int32_t> list{1, 2, 3};
    list.clear();
    EXPECT_EQ(list.capacity(), 0u);
    list.assign(4, 7);
    EXPECT_EQ(list, (std::vector<int32_t>{7, 7, 7, 7}));
    list.resize(0);
    EXPECT_EQ(list.capacity(), 0u);
}

TEST(ThinListTest, GrowsAndCopiesFromItself) {
    ThinList<int32_t> list;
    for (int32_t v = 0; v < 50; ++v) list.push_back(v);
    EXPECT_EQ(list, Iota(50, 0));
    list.push_back(list[3]);  // the value lives in the list when it grows
    EXPECT_EQ(list.back(), 3);
    list.assign(list.begin() + 10, list.begin() + 12);
    EXPECT_EQ(list, (std::vector<int32_t>{10, 11}));
    ThinList<int32_t*> cells;
    int32_t cell = 0;
    cells.assign(3, nullptr);
    cells[1] = &cell;
    ThinList<int32_t*> copy = cells;
    EXPECT_EQ(copy[1], &cell);
    EXPECT_EQ(copy[2], nullptr);
}

// A list viewing memory it does not own writes in place as long as it fits, moves to a block of
// its own when it does not, never frees or writes past the memory it views, and gives copies
// blocks of their own.
TEST(ThinListTest, ViewedBlockIsWrittenInPlaceAndLeftWhenOutgrown) {
    constexpr size_t kCount = 3;
    std::vector<uint64_t> memory(ThinList<int32_t>::PlacedBytes(kCount) / 8 + 2,
                                 0xABABABABABABABAB);
    ThinList<int32_t> list = ThinList<int32_t>::PlacedAt(memory.data(), kCount);
    ASSERT_EQ(list.size(), kCount);
    std::copy_n(Iota(kCount).begin(), kCount, list.begin());
    const int32_t* viewed = list.data();
    EXPECT_GE(static_cast<const void*>(viewed), static_cast<const void*>(memory.data()));
    EXPECT_LT(static_cast<const void*>(viewed),
              static_cast<const void*>(memory.data() + memory.size()));

    ThinList<int32_t> moved = std::move(list);
    EXPECT_EQ(moved.data(), viewed);
    const ThinList<int32_t> copy = moved;
    EXPECT_NE(copy.data(), viewed);
    EXPECT_EQ(copy, Iota(kCount));

    moved.resize(2);
    EXPECT_EQ(moved.data(), viewed);
    moved.push_back(9);
    EXPECT_EQ(moved.data(), viewed);
    moved.push_back(10);
    EXPECT_NE(moved.data(), viewed);
    EXPECT_EQ(moved, (std::vector<int32_t>{1, 2, 9, 10}));
    // The viewed memory holds what the list last wrote there, and nothing past it was touched.
    EXPECT_EQ(std::vector<int32_t>(viewed, viewed + kCount), (std::vector<int32_t>{1, 2, 9}));
    EXPECT_EQ(memory.back(), 0xABABABABABABABABu);
    moved.clear();
    EXPECT_EQ(std::vector<int32_t>(viewed, viewed + kCount), (std::vector<int32_t>{1, 2, 9}));
}

TEST(TextListTest, ViewedBlockIsWrittenInPlaceAndLeftWhenOutgrown) {
    const std::vector<std::string_view> texts = {"one", "", "three"};
    std::vector<unsigned char> memory(TextList::PackedBytes(texts) + 8, 0xAB);
    const auto viewed = [&](const TextList& list) {
        const auto* first = reinterpret_cast<const char*>(memory.data());
        return list[0].data() >= first && list[0].data() < first + memory.size();
    };
    TextList list = TextList::PackedAt(memory.data(), texts);
    EXPECT_EQ(list, (std::vector<std::string>{"one", "", "three"}));
    EXPECT_EQ(list.HeapBytes(), TextList::PackedBytes(texts));
    EXPECT_TRUE(viewed(list));

    const TextList copy = list;
    EXPECT_FALSE(viewed(copy));
    // A change to texts of as many bytes writes over the viewed block.
    TextListBuilder builder;
    for (std::string_view text : {"two", "", "seven"}) builder.Add(text);
    builder.FinishInto(list);
    EXPECT_TRUE(viewed(list));
    EXPECT_EQ(list, (std::vector<std::string>{"two", "", "seven"}));
    // Any other change takes a block of the list's own and leaves the viewed one as it was.
    list.Set(1, "a longer text");
    EXPECT_FALSE(viewed(list));
    EXPECT_EQ(list, (std::vector<std::string>{"two", "a longer text", "seven"}));
    EXPECT_EQ(TextList(copy), (std::vector<std::string>{"one", "", "three"}));
    EXPECT_EQ(memory.back(), 0xAB);
    const std::string_view left(reinterpret_cast<const char*>(memory.data()), memory.size());
    EXPECT_NE(left.find("twoseven"), std::string_view::npos);

    EXPECT_EQ(TextList::PackedBytes({}), 0u);
    EXPECT_TRUE(TextList::PackedAt(nullptr, {}).empty());
}

TEST(CellArenaTest, HandsOutAlignedPiecesFromFewChunks) {
    CellArena arena;
    EXPECT_EQ(arena.Take(0), nullptr);
    std::vector<unsigned char*> pieces;
    for (size_t bytes : {1u, 7u, 8u, 13u, 100u, 5000u, 3u, 70000u}) {
        unsigned char* piece = arena.Take(bytes);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(piece) % 8, 0u) << bytes;
        std::fill_n(piece, bytes, static_cast<unsigned char>(pieces.size()));
        pieces.push_back(piece);
    }
    // Every piece kept its own bytes: none overlaps another.
    for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i][0], i) << i;
    // Many small pieces share chunks that grow: the chunks hold little more than twice the bytes.
    CellArena rows;
    size_t taken = 0;
    for (int i = 0; i < 100000; ++i) {
        ASSERT_NE(rows.Take(24), nullptr);
        taken += 24;
    }
    EXPECT_LE(rows.ChunkBytes(), 2 * taken + 4096);

    // A moved arena keeps nothing to hand out: the chunks went with the move.
    CellArena moved = std::move(rows);
    EXPECT_EQ(rows.ChunkBytes(), 0u);
    unsigned char* after = rows.Take(8);
    EXPECT_EQ(rows.ChunkBytes(), 4096u);
    std::fill_n(after, 8, 0xEE);
    const CellArena copy = moved;
    EXPECT_EQ(copy.ChunkBytes(), 0u);
    moved.Adopt(std::move(arena));
    EXPECT_EQ(arena.ChunkBytes(), 0u);
    for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i][0], i) << i;
}

TEST(TextListTest, HoldsTextsOfEverySize) {
    const std::string long_text(70000, 'x');  // past two-byte offsets
    const std::vector<std::vector<std::string>> cases = {
        {},
        {""},
        {"", "", ""},
        {"", "", "z"},
        {"あいう", "", std::string("with\0nul", 8)},
        {"a", long_text, "b"},
        {long_text, long_text},
    };
    for (const auto& texts : cases) {
        TextList list(texts);
        EXPECT_EQ(list, texts);
        EXPECT_EQ(list.size(), texts.size());
        const bool all_empty =
            std::all_of(texts.begin(), texts.end(), [](auto& t) { return t.empty(); });
        EXPECT_EQ(list.AllTextsEmpty(), all_empty);
        // The same texts in a shared block, whose header holds one more flag.
        const std::vector<std::string_view> views(texts.begin(), texts.end());
        TextList shared;
        shared.AssignShared(views);
        EXPECT_EQ(shared, texts);
        EXPECT_EQ(shared.AllTextsEmpty(), all_empty);
        EXPECT_EQ(TextList(list), texts);
        TextListBuilder builder;
        for (const auto& text : texts) builder.Add(text);
        EXPECT_EQ(builder.Finish(), texts);
    }
    EXPECT_NE(TextList{}, TextList{""});
    EXPECT_THROW(TextList{}.at(0), std::out_of_range);
}

// Copying over a list whose block has the same size reuses that block: the texts, and where
// one ends and the next begins, must still be the copied list's.
TEST(TextListTest, CopiesOverListsOfEverySize) {
    const std::vector<std::vector<std::string>> sources = {
        {"ab", "c"}, {"a", "bc"}, {"xyz"}, {"", "", ""}, {}, {std::string(70000, 'z')}};
    for (const auto& from : sources) {
        for (const auto& onto : sources) {
            const TextList source(from);
            TextList target(onto);
            target = source;
            EXPECT_EQ(target, from);
            EXPECT_EQ(source, from);
        }
    }
    TextList self{"kept", "texts"};
    const TextList& same = self;
    self = same;
    EXPECT_EQ(self, (std::vector<std::string>{"kept", "texts"}));
}

// A builder finished into a list whose block takes the same bytes writes over that block:
// {"abcd"} and {"", "", ""} take as many bytes with different counts.
TEST(TextListTest, BuildersFinishIntoListsOfEverySize) {
    const std::vector<std::vector<std::string>> sources = {
        {"ab", "c"}, {"a", "bc"}, {"abcd"}, {"", "", ""}, {}, {std::string(70000, 'z')}};
    for (const auto& from : sources) {
        for (const auto& onto : sources) {
            TextList target(onto);
            TextListBuilder builder;
            for (const auto& text : from) builder.Add(text);
            builder.FinishInto(target);
            EXPECT_EQ(target, from);
            EXPECT_EQ(target.size(), from.size());
            // The builder starts empty again.
            builder.Add("next");
            EXPECT_EQ(builder.Finish(), std::vector<std::string>{"next"});
        }
    }
}

TEST(TextListTest, ChangesKeepTheOtherTexts) {
    TextList list{"one", "two", "three"};
    list.Set(1, "second");
    EXPECT_EQ(list, (std::vector<std::string>{"one", "second", "three"}));
    list.Set(0, list[2]);  // a text of the list itself
    EXPECT_EQ(list, (std::vector<std::string>{"three", "second", "three"}));
    list.InsertEmpty(1, 2);
    EXPECT_EQ(list, (std::vector<std::string>{"three", "", "", "second", "three"}));
    list.Erase(0, 2);
    EXPECT_EQ(list, (std::vector<std::string>{"", "second", "three"}));
    list.Erase(2, 10);
    list.InsertEmpty(99, 1);
    EXPECT_EQ(list, (std::vector<std::string>{"", "second", ""}));
    list.push_back(std::string(70000, 'y'));  // the offsets widen
    list.Set(3, "short");                     // and narrow again
    EXPECT_EQ(list, (std::vector<std::string>{"", "second", "", "short"}));
    list.resize(1);
    EXPECT_EQ(list, std::vector<std::string>{""});
    EXPECT_THROW(list.Set(1, "x"), std::out_of_range);
}

// Lists that share a block (a list assigned shared and its copies) never write over it: a change
// of any one of them, of any size and by any means, leaves the others' texts as they were.
TEST(TextListTest, ASharedBlockIsNeverWrittenOver) {
    const std::vector<std::string> texts = {"alpha", "", "gamma"};
    const std::vector<std::string_view> same_size = {"omega", "", "delta"};
    struct Change {
        const char* what;
        std::function<void(TextList&)> apply;
        std::vector<std::string> gives;
    };
    const Change changes[] = {
        {"a text set", [](TextList& l) { l.Set(0, "ALPHA"); }, {"ALPHA", "", "gamma"}},
        {"assigned texts of as many bytes",
         [&](TextList& l) { l.Assign(same_size); },
         {"omega", "", "delta"}},
        {"a builder's texts of as many bytes",
         [&](TextList& l) {
             TextListBuilder builder;
             for (std::string_view text : same_size) builder.Add(text);
             builder.FinishInto(l);
         },
         {"omega", "", "delta"}},
        {"a list of as many bytes copied over it",
         [](TextList& l) {
             l = TextList{"12345", "", "67890"};
         },
         {"12345", "", "67890"}},
        {"assigned shared again",
         [&](TextList& l) { l.AssignShared(same_size); },
         {"omega", "", "delta"}},
        {"packed into an arena over it",
         [&](TextList& l) {
             static CellArena arena;
             l.PackIn(arena, same_size, true);
         },
         {"omega", "", "delta"}},
        {"resized", [](TextList& l) { l.resize(2); }, {"alpha", ""}},
        {"texts inserted", [](TextList& l) { l.InsertEmpty(1, 1); }, {"alpha", "", "", "gamma"}},
        {"a text erased", [](TextList& l) { l.Erase(0, 1); }, {"", "gamma"}},
        {"cleared", [](TextList& l) { l.clear(); }, {}},
        {"moved from", [](TextList& l) { TextList taken = std::move(l); }, {}},
    };
    std::vector<std::string_view> views(texts.begin(), texts.end());
    for (const Change& change : changes) {
        for (const bool change_the_copy : {false, true}) {
            SCOPED_TRACE(std::string(change.what) + (change_the_copy ? " (copy)" : " (first)"));
            TextList first;
            first.AssignShared(views);
            TextList copy = first;
            TextList copy_of_copy;
            copy_of_copy = copy;
            EXPECT_EQ(copy[0].data(), first[0].data());
            EXPECT_EQ(copy_of_copy[0].data(), first[0].data());
            TextList& changed = change_the_copy ? copy : first;
            change.apply(changed);
            EXPECT_EQ(changed, change.gives);
            EXPECT_EQ(change_the_copy ? first : copy, texts);
            EXPECT_EQ(copy_of_copy, texts);
        }
    }
    // A copy into an arena is the arena's alone: copied over a list of its own of as many bytes,
    // that list owns its block too, and each goes its own way.
    TextList shared;
    shared.AssignShared(views);
    CellArena arena;
    TextList packed;
    packed.CopyIn(arena, shared, false);
    TextList owned{"12345", "", "67890"};
    owned = packed;
    owned.Set(1, "x");
    EXPECT_EQ(packed, texts);
    EXPECT_EQ(shared, texts);
    EXPECT_EQ(owned, (std::vector<std::string>{"alpha", "x", "gamma"}));
    // A builder's texts shared the same way.
    TextListBuilder builder;
    for (std::string_view text : views) builder.Add(text);
    TextList built;
    builder.FinishShared(built);
    const TextList built_copy = built;
    EXPECT_EQ(built_copy[2].data(), built[2].data());
    built.Set(2, "changed");
    EXPECT_EQ(built_copy, texts);
}

TEST(RouteViewTest, UnpacksTheRoutesPacked) {
    MoveRoute plain;
    MoveRoute full;
    full.MoveType = 1;
    full.AnimationSpeed = 5;
    full.Speed = 6;
    full.Frequency = 7;
    full.Flags = 0xA5;
    full.RouteOptions = kRouteRepeats | kRouteWaitsUntilDone;
    full.Commands.resize(200);  // counts past one byte
    for (size_t i = 0; i < full.Commands.size(); ++i) {
        full.Commands[i].Code = uint8_t(i);
        full.Commands[i].IntArgs = Iota(i % 140, -int32_t(i));
        full.Commands[i].Text = std::string(i % 3 == 0 ? 300 : 0, char('a' + i % 26));
    }
    EXPECT_TRUE(RouteView().empty());
    const MoveRoute both[] = {full, plain};
    const std::vector<uint8_t> bytes = PackRoutes(both);
    const RouteView routes(bytes);
    ASSERT_EQ(routes.size(), 2u);
    for (size_t r = 0; r < 2; ++r) {
        const MoveRoute& expected = r == 0 ? full : plain;
        const MoveRoute read = routes.at(r);
        EXPECT_EQ(read.MoveType, expected.MoveType);
        EXPECT_EQ(read.AnimationSpeed, expected.AnimationSpeed);
        EXPECT_EQ(read.Speed, expected.Speed);
        EXPECT_EQ(read.Frequency, expected.Frequency);
        EXPECT_EQ(read.Flags, expected.Flags);
        EXPECT_EQ(read.RouteOptions, expected.RouteOptions);
        ASSERT_EQ(read.Commands.size(), expected.Commands.size());
        for (size_t i = 0; i < read.Commands.size(); ++i) {
            EXPECT_EQ(read.Commands[i].Code, expected.Commands[i].Code);
            EXPECT_EQ(read.Commands[i].IntArgs, expected.Commands[i].IntArgs);
            EXPECT_EQ(read.Commands[i].Text, expected.Commands[i].Text);
        }
    }
    EXPECT_THROW(routes.at(2), std::out_of_range);
    EXPECT_EQ(RouteView(PackRoutes({})).size(), 0u);
}

// The route and the precompiler's two tables share one block: setting any of them, to any size,
// keeps the others; a table set again at its size is written in place; a block left with nothing
// is given back; a copy has a block of its own.
TEST(CommandTablesTest, EachTableKeepsTheOthers) {
    int32_t a = 1, b = 2, c = 3;
    const std::vector<int32_t*> cells{&a, nullptr, &b};
    const std::vector<int32_t> targets{1, -2, 3, 4, 5};
    const std::vector<uint8_t> route{9, 8, 7};
    enum Change { kCells, kTargets, kRoute, kBoth };
    struct Case {
        Change change;
        size_t size;
    };
    const Case cases[] = {{kCells, 0},   {kCells, 1},   {kCells, 3},    {kCells, 7}, {kTargets, 0},
                          {kTargets, 2}, {kTargets, 5}, {kTargets, 12}, {kRoute, 0}, {kRoute, 1},
                          {kRoute, 3},   {kRoute, 40},  {kBoth, 0},     {kBoth, 3},  {kBoth, 9}};
    for (const Case& k : cases) {
        CommandTables tables;
        tables.SetCells(cells);
        tables.SetTargets(targets);
        tables.SetRouteBytes(route);
        std::vector<int32_t*> new_cells(k.size, &c);
        std::vector<int32_t> new_targets = Iota(k.size, 100);
        std::vector<uint8_t> new_route(k.size, 0xEE);
        switch (k.change) {
            case kCells:
                tables.SetCells(new_cells);
                break;
            case kTargets:
                tables.SetTargets(new_targets);
                break;
            case kRoute:
                tables.SetRouteBytes(new_route);
                break;
            case kBoth:
                tables.SetCellsAndTargets(new_cells, new_targets);
                break;
        }
        const bool cells_changed = k.change == kCells || k.change == kBoth;
        const bool targets_changed = k.change == kTargets || k.change == kBoth;
        const CommandTables copy = tables;
        for (const CommandTables* held : {const_cast<const CommandTables*>(&tables), &copy}) {
            const auto held_cells = held->Cells();
            EXPECT_EQ(std::vector<int32_t*>(held_cells.begin(), held_cells.end()),
                      cells_changed ? new_cells : cells)
                << k.change << " " << k.size;
            const auto held_targets = held->Targets();
            EXPECT_EQ(std::vector<int32_t>(held_targets.begin(), held_targets.end()),
                      targets_changed ? new_targets : targets)
                << k.change << " " << k.size;
            const auto held_route = held->RouteBytes();
            EXPECT_EQ(std::vector<uint8_t>(held_route.begin(), held_route.end()),
                      k.change == kRoute ? new_route : route)
                << k.change << " " << k.size;
        }
        if (!copy.Cells().empty()) {
            EXPECT_NE(&copy.Cells()[0], &tables.Cells()[0]);
        }
        if (!copy.Targets().empty()) {
            EXPECT_NE(copy.Targets().data(), tables.Targets().data());
        }
    }
}

TEST(CommandTablesTest, SameSizeWritesInPlaceAndNothingLeftFreesTheBlock) {
    int32_t a = 1;
    CommandTables tables;
    EXPECT_TRUE(tables.empty());
    const int32_t no_targets[4] = {};
    int32_t* const no_cells[2] = {};
    tables.SetCellsAndTargets(no_cells, no_targets);
    const int32_t* const* first_cells = &tables.Cells()[0];
    int32_t* const set_cells[2] = {&a, &a};
    tables.SetCellsAndTargets(set_cells, std::vector<int32_t>{1, 2, 3, 4});
    tables.SetCells(set_cells);
    EXPECT_EQ(&tables.Cells()[0], first_cells);
    EXPECT_EQ(tables.Cells()[1], &a);
    EXPECT_EQ(tables.Targets()[3], 4);
    tables.SetCells({});
    tables.SetTargets({});
    EXPECT_TRUE(tables.empty());
    CommandTables moved = std::move(tables);
    EXPECT_TRUE(moved.empty());
}

// A command's route lives beside its precompiled tables and survives changes of either.
TEST(CommandTablesTest, EventCommandRouteBesideItsTables) {
    MoveRoute route;
    route.Speed = 4;
    route.Commands.resize(2);
    route.Commands[1].Code = 7;
    route.Commands[1].Text = "walk.png";
    EventCommand command;
    command.IntArgs = {201, 0, 5};
    command.SetMoveRoute(route);
    command.SetOptimisedTables(std::vector<int32_t*>{&command.IntArgs[2]},
                               std::vector<int32_t>{1, 2});
    command.SetOptimisedTargets({1, 2, 3});
    const EventCommand copy = command;
    for (const EventCommand* held : {const_cast<const EventCommand*>(&command), &copy}) {
        ASSERT_EQ(held->MoveRoutes().size(), 1u);
        EXPECT_EQ(held->MoveRoutes()[0].Speed, 4);
        EXPECT_EQ(held->MoveRoutes()[0].Commands[1].Text, "walk.png");
        EXPECT_EQ(held->OptimisedTargets(), (std::vector<int32_t>{1, 2, 3}));
        EXPECT_EQ(held->OptimisedCells()[0], held->IntArgs.data() + 2);
    }
    command.ClearMoveRoutes();
    EXPECT_TRUE(command.MoveRoutes().empty());
    EXPECT_EQ(command.OptimisedTargets(), (std::vector<int32_t>{1, 2, 3}));
    command.ClearOptimisedTargets();
    command.ClearOptimisedCells();
    EXPECT_TRUE(command.OptimisedCells().empty());
    EXPECT_EQ(copy.MoveRoutes().size(), 1u);
}

}  // namespace
