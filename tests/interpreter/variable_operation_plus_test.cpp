// The variable-operation-plus command (124) on a small running game: its operators, limits
// and indirect target; the items of characters (map events, the player, a missing and an
// erased event), of map cells, of the game and of pictures; and the test-play message for a
// position outside the map.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/datafile/message_format.h"
#include "core/game_state.h"
#include "interpreter_script_support.h"
#include "kit/gfx/image_codec.h"
#include "kit/gfx/pixel.h"
#include "messages/message_dictionary.h"
#include "save/save_test_game.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace {

using namespace script;

// Source kinds sit in bits 12 and up of the flag word that Plus builds; the tests use kinds 1 to
// 4, and the last test shows that kinds 0 and 5 store nothing.
enum Source : int32_t { kCharacter = 1, kMapPosition = 2, kGameFacts = 3, kPicture = 4 };

// 124: target, flag word (operator, source kind, position item, further bits), two operands.
json Plus(int32_t target, int32_t source, int32_t a, int32_t b = 0, int32_t op = 0,
          int32_t bits = 0, int32_t position_item = 0) {
    // The low bits carry `bits`: bit 4 makes the target indirect and bit 5 reads map positions in
    // half tiles. The operator goes at bit 8, the source at bit 12 and the position item at bit
    // 16. Example: Plus(t, kMapPosition, x, y, 0, 1 << 5, 8) gives 32 | 8192 | 524288 = 532512.
    return Cmd(CommandCode::kVariableOperationPlus,
               {target, bits | op << 8 | source << 12 | position_item << 16, a, b});
}

// Party numbers are 9'180'000 + member * 10 + attribute; OperatorsLimitsAndTargets writes N here
// and then reads it back as the player's item 4.
constexpr int32_t kPlayerHeight = 9'180'004;  // party member 0, attribute 4
// Attribute 2 of party member 0; CharacterItems sets it to -2 to show that the player's position
// wraps into the map.
constexpr int32_t kPlayerHalfX = 9'180'002;
// The number of normal variable 0; kNormal + 5 names normal variable 5, which the indirect target
// reaches.
constexpr int32_t kNormal = 2'000'000;

// Tile-set indexes of the map's chips: a chip code c is index c + 32.
constexpr int kWall = 33;   // chip 1: blocks every direction, tag 7
// Both layers at (2, 2) carry a chip, so the per-layer items (5 to 10, 17, 18) read different
// values there.
constexpr int kRoof = 34;   // chip 2: above characters, passage bits, tag 3
constexpr int kFloor = 32;  // chip 0
// The roof's raw flag word; MapPositionItems derives the expected passage bits (11) from it.
constexpr int32_t kRoofFlags = 0x150;

// A 20 x 15 map: a wall under a roof at (2, 2), a wall at (4, 2), floor at (5, 5), a chip outside
// the tile set at (6, 6); map event 5 at (3, 4) with a tile graphic and page bytes 9, 4, 6; map
// event 7 at (8, 8), erased at once by its own page.
json SmallMapGame(json commands, int16_t data_version = 320) {
    // The save fixture's game: the small game with normal variables.
    json game = save_test::SaveGame();
    // The map being changed is the one the game plays; the GameFacts test reads its number as 0
    // and its size as 20 x 15.
    json& map = game["maps"][0];
    // Chip code 100 at (6, 6) gives index 132, beyond the 48 flag and tag entries, which is what
    // the "chip outside the tile set" read needs.
    map["tiles"] = json::array({{{"layer", 0}, {"x", 2}, {"y", 2}, {"code", 1}},
                                {{"layer", 1}, {"x", 2}, {"y", 2}, {"code", 2}},
                                {{"layer", 0}, {"x", 4}, {"y", 2}, {"code", 1}},
                                {{"layer", 0}, {"x", 5}, {"y", 5}, {"code", 0}},
                                {{"layer", 0}, {"x", 6}, {"y", 6}, {"code", 100}}});
    // 48 entries reach indexes 32 to 47, which covers the floor, wall and roof chips.
    std::vector<int> flags(48, 0), tags(48, 0);
    flags[kWall] = 0x0F;
    flags[kRoof] = kRoofFlags;
    tags[kWall] = 7;
    tags[kRoof] = 3;
    game["tilesets"]["tilesets"][0]["flags"] = flags;
    game["tilesets"]["tilesets"][0]["tags"] = tags;
    // The reads check this page's values: direction 4 is item 5, start type 2 is item 13, and the
    // extra bytes 9, 4 and 6 are items 8, 14 and 15.
    json page5 = {{"tile_graphic", 1},
                  {"direction", 4},
                  {"conditions", {{"start_type", 2}}},
                  {"extra_bytes", {9, 4, 6}}};
    // The erase command's -1 names the event running it, so event 7 erases itself once its page
    // runs. The character tests wait before reading so that the erase has happened.
    json page7 = {{"conditions", {{"start_type", 2}}},
                  {"commands", json::array({Cmd(CommandCode::kEraseEvent, {-1, 0})})}};
    map["events"] =
        json::array({{{"id", 5}, {"name", "five"}, {"x", 3}, {"y", 4}, {"pages", {page5}}},
                     {{"id", 7}, {"name", "seven"}, {"x", 8}, {"y", 8}, {"pages", {page7}}}});
    // The data version under short setting 15 changes behaviour: at 321 an erased event answers
    // only its id, and at 229 the test-play position error stays silent.
    game["settings"]["set_shorts"] = {{"15", data_version}};
    // The commands run once from common event 0, so "this event" (-1) in a character read names no
    // map event.
    game["common_events"] = {{"events", json::array({RunOnce(std::move(commands))})}};
    return game;
}

// One read to check: a label for SCOPED_TRACE, the 124 command that stores into the given target,
// and the value that target should hold afterwards.
struct Read {
    const char* what;
    json command_for;  // a 124 storing into the self variable the test gives
    int32_t expected;
};

// Runs each read into its own self variable (10 and up; 5 to 9 hold texts) after `before`,
// then checks them.
void ExpectReads(const std::vector<std::function<Read(int32_t target)>>& reads, json before,
                 int frames = 3, int16_t data_version = 320,
                 const std::function<void(json&)>& adjust = {}) {
    // The `before` commands come first, so waits and sets in it take effect before any read runs.
    json commands = std::move(before);
    std::vector<Read> made;
    for (size_t i = 0; i < reads.size(); ++i) {
        // Read i stores into self variable 10 + i, and the check below reads the same slot back
        // through SelfOf(0, 10 + i).
        made.push_back(reads[i](Self(10 + int32_t(i))));
        commands.push_back(made.back().command_for);
    }
    json description = SmallMapGame(commands, data_version);
    // Lets a test change the finished description, as GameFacts does to set byte setting 17.
    if (adjust) adjust(description);
    test_support::FrameDriver game(description);
    // `frames` must cover the waits in `before`: CharacterItems waits 3 frames and runs 5.
    ASSERT_EQ(game.Run(frames), 0);
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(made[i].what);
        EXPECT_EQ(game.Variable(SelfOf(0, 10 + int32_t(i))), made[i].expected);
    }
    // Any error the game reports fails the test, so a read that shows a message is caught even if
    // its value matches.
    for (const auto& e : game.Errors()) ADD_FAILURE() << e.line1 << " / " << e.line2;
}

// `who` is a map event id, -1 for this event, -2 for the player or -3 for the first follower;
// `item` is the character attribute. Both travel as the two operands.
std::function<Read(int32_t)> CharacterRead(const char* what, int32_t who, int32_t item,
                                           int32_t expected) {
    return [=](int32_t target) {
        return Read{what, Plus(target, kCharacter, who, item), expected};
    };
}

// Each case stores x into its target, writes N into the player's height, then applies operator op
// with N. Example: "add held at the limit" computes 1'999'999'990 + 100 = 2'000'000'090, which is
// held at 2'000'000'000. "multiply" gives -10'000'000'000, which is held at -2'000'000'000. Bit 1
// holds the result to six digits, so 1'500'000 becomes 999'999.
TEST(VariableOperationPlus, OperatorsLimitsAndTargets) {
    // N comes from the player's height (a character item), set before each case.
    struct Case {
        const char* what;
        int32_t x;
        int32_t n;
        int32_t op;
        int32_t bits;
        int32_t expected;
    };
    const Case cases[] = {
        {"assign", 5, 12, 0, 0, 12},
        {"add", 5, 12, 1, 0, 17},
        {"add held at the limit", 1'999'999'990, 100, 1, 0, 2'000'000'000},
        {"subtract", 5, 12, 2, 0, -7},
        {"multiply held at the limit", -100'000, 100'000, 3, 0, -2'000'000'000},
        {"divide", 100, 7, 4, 0, 14},
        {"divide by 0 divides by 1", 100, 0, 4, 0, 100},
        {"remainder", 100, 7, 5, 0, 2},
        {"remainder by 0 is by 1", 100, 0, 5, 0, 0},
        {"larger", 5, 12, 6, 0, 12},
        {"smaller", 5, 12, 7, 0, 5},
        {"absolute value of N", 5, -7, 8, 0, 7},
        {"operator 9 stores nothing", 5, 12, 9, 0, 5},
        {"six digits", 5, 1'500'000, 0, 1, 999'999},
        {"six digits below", 5, -1'500'000, 1, 1, -999'999},
    };
    json commands = json::array();
    // N is set again right before each command, so every case sees its own value and not the
    // previous case's.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int32_t target = Self(10 + int32_t(i));
        commands.push_back(Set(target, c.x));
        commands.push_back(Set(kPlayerHeight, c.n));
        commands.push_back(Plus(target, kCharacter, -2, 4, c.op, c.bits));
    }
    // Indirect targets: a variable holding 5 names normal variable 5; one holding a variable
    // number names that variable.
    commands.push_back(Set(Self(60), 5));
    commands.push_back(Set(kPlayerHeight, 33));
    commands.push_back(Plus(Self(60), kCharacter, -2, 4, 0, 1 << 4));
    // Self 61 holds the number of self 62, so the add (op 1) turns self 62 from 0 into 33.
    commands.push_back(Set(Self(61), SelfOf(0, 62)));
    commands.push_back(Plus(Self(61), kCharacter, -2, 4, 1, 1 << 4));
    test_support::FrameDriver game(SmallMapGame(commands));
    // No command waits, so a single frame runs all of them.
    ASSERT_EQ(game.Run(1), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(game.Variable(SelfOf(0, 10 + int32_t(i))), cases[i].expected);
    }
    EXPECT_EQ(game.Variable(kNormal + 5), 33);
    EXPECT_EQ(game.Variable(SelfOf(0, 60)), 5) << "the indirect target's holder is untouched";
    EXPECT_EQ(game.Variable(SelfOf(0, 62)), 33);
}

// Screen position example: tile (3, 4) gives x = 3 * 32 + 16 = 112 and y = 4 * 32 + 32 = 160. The
// player's half-tile x of -2 wraps to 40 - 2 = 38, which is tile 19.
TEST(VariableOperationPlus, CharacterItems) {
    // Event 5 stands at tile (3, 4) (half tiles 6, 8), facing left, with a tile graphic; the
    // view does not scroll on a 20 x 15 map shown 640 x 480 (20 x 15 chips of 32).
    ExpectReads(
        {
            CharacterRead("tile x", 5, 0, 3),
            CharacterRead("tile y", 5, 1, 4),
            CharacterRead("half-tile x", 5, 2, 6),
            CharacterRead("half-tile y", 5, 3, 8),
            CharacterRead("height", 5, 4, 0),
            CharacterRead("direction", 5, 5, 4),
            CharacterRead("screen x: the chip's centre", 5, 6, 3 * 32 + 16),
            CharacterRead("screen y: the chip's foot", 5, 7, 4 * 32 + 32),
            CharacterRead("shadow number", 5, 8, 9),
            CharacterRead("tile tag under it", 5, 9, 0),
            CharacterRead("id", 5, 10, 5),
            CharacterRead("on the screen", 5, 11, 1),
            CharacterRead("displayed page + 1", 5, 12, 1),
            CharacterRead("start type of its page", 5, 13, 2),
            CharacterRead("page byte 1", 5, 14, 4),
            CharacterRead("page byte 2", 5, 15, 6),
            CharacterRead("pattern as drawn", 5, 16, 1),
            CharacterRead("not moving", 5, 17, 0),
            CharacterRead("cells across of a tile graphic", 5, 18, 1),
            CharacterRead("cell rows of a tile graphic", 5, 19, 1),
            CharacterRead("cell drawn: the tile graphic + 1", 5, 20, 2),
            CharacterRead("pixel offset x", 5, 21, 0),
            CharacterRead("an item beyond the table", 5, 23, 0),
            CharacterRead("this event (-1) from a common event names none", -1, 10, -1),
            CharacterRead("a missing event", 9, 10, -1),
            CharacterRead("the player's id", -2, 10, -2),
            CharacterRead("the player wraps into the map: half-tile x -2 is tile 19", -2, 0, 19),
            CharacterRead("the player's half-tile x wraps into 2 x width", -2, 2, 38),
            CharacterRead("the player is no map event: no page", -2, 12, 0),
            CharacterRead("the first follower", -3, 10, -3),
            CharacterRead("an erased event still answers before version 321", 7, 0, 8),
        },
        json::array({Cmd(CommandCode::kWait, {3}), Set(kPlayerHalfX, -2)}), 5);
}

// At data version 321 the erased event 7 still gives its id (7) but -1 for its other items; event
// 5, which is live, still reads its tile x of 3.
TEST(VariableOperationPlus, AnErasedEventAnswersOnlyItsIdFromVersion321) {
    ExpectReads(
        {
            CharacterRead("its id", 7, 10, 7),
            CharacterRead("its tile x", 7, 0, -1),
            CharacterRead("its direction", 7, 5, -1),
            CharacterRead("a live event answers", 5, 0, 3),
        },
        json::array({Cmd(CommandCode::kWait, {3})}), 5, 321);
}

// The x and y positions are the two operands, and the item goes into the position-item bits.
// `half_tiles` sets bit 5, so (6, 8) in half tiles reaches event 5's cell at tile (3, 4).
std::function<Read(int32_t)> CellRead(const char* what, int32_t x, int32_t y, int32_t item,
                                      int32_t expected, bool half_tiles = false) {
    return [=](int32_t target) {
        return Read{what, Plus(target, kMapPosition, x, y, 0, half_tiles ? 1 << 5 : 0, item),
                    expected};
    };
}

TEST(VariableOperationPlus, MapPositionItems) {
    // 0x150 >> 8 = 1, and (1 << 1) & 7 = 2; (0x150 >> 4) & 1 = 1; 0x150 >> 6 = 5, and (5 << 3) &
    // 31 = 8. Together 2 | 1 | 8 = 11, which the assertion pins.
    const int32_t roof_bits =
        (((kRoofFlags >> 8) << 1) & 7) | ((kRoofFlags >> 4) & 1) | (((kRoofFlags >> 6) << 3) & 31);
    ASSERT_EQ(roof_bits, 11);
    ExpectReads(
        {
            CellRead("tag: the first non-zero of layers 2, 1, 0", 2, 2, 0, 3),
            CellRead("tag of an empty cell", 10, 10, 0, 0),
            CellRead("the event standing there", 3, 4, 1, 5),
            CellRead("no event there", 2, 2, 1, -1),
            CellRead("the wall blocks", 4, 2, 2, 1),
            CellRead("the roof on top of the wall decides: it lets pass", 2, 2, 2, 0),
            CellRead("the floor lets a character stand", 5, 5, 2, 0),
            CellRead("an empty cell with an event passes the tiles", 3, 4, 2, 0),
            CellRead("but the event blocks it", 3, 4, 3, 1),
            CellRead("free floor", 5, 5, 3, 0),
            CellRead("index of the top layer", 2, 2, 4, kRoof),
            CellRead("index of the top layer of a floor", 5, 5, 4, kFloor),
            CellRead("index of layer 0", 2, 2, 5, kWall),
            CellRead("index of layer 1", 2, 2, 6, kRoof),
            CellRead("index of the empty layer 2", 2, 2, 7, 0),
            CellRead("tag of layer 0", 2, 2, 8, 7),
            CellRead("tag of layer 1", 2, 2, 9, 3),
            CellRead("tag of layer 2", 2, 2, 10, 0),
            CellRead("the autotile query's value: the top layer's index", 2, 2, 16, kRoof),
            CellRead("passage bits of layer 0", 2, 2, 17, 0),
            CellRead("passage bits of layer 1", 2, 2, 18, roof_bits),
            CellRead("a chip outside the tile set", 6, 6, 17, -1),
            CellRead("an item beyond the table", 2, 2, 20, 0),
            CellRead("half tiles", 4, 4, 9, 3, true),
            CellRead("half tiles of the event", 6, 8, 1, 5, true),
            CellRead("half tiles next to the event", 7, 8, 1, -1, true),
        },
        json::array());
}

// Of the four reads, three name a position outside the 20 x 15 map: (20, 3), (2, -1) and the
// half-tile (40, 29). Only test play with the "Test_Of_Main" argument at version 320 reports them,
// and it reports a single error, which carries the first position and the map limits 19 and 14.
TEST(VariableOperationPlus, APositionOutsideTheMapIsReportedOnceInTestPlay) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int16_t data_version;
        size_t errors;
    };
    const Case cases[] = {
        {"test play", {"Test_Of_Main"}, 320, 1},
        {"a normal play", {}, 320, 0},
        {"older data", {"Test_Of_Main"}, 229, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json commands = json::array({
            Plus(Self(10), kMapPosition, 20, 3, 0, 0, 8),
            Plus(Self(11), kMapPosition, 2, -1, 0, 0, 8),
            Plus(Self(12), kMapPosition, 2, 2, 0, 0, 8),
            Plus(Self(13), kMapPosition, 40, 29, 0, 1 << 5, 8),
        });
        test_support::FrameDriverOptions options;
        options.arguments = c.arguments;
        test_support::FrameDriver game(SmallMapGame(commands, c.data_version), options);
        ASSERT_EQ(game.Run(1), 0);
        // The exact count matters: one error for three positions outside the map shows that the
        // message is shown once.
        ASSERT_EQ(game.Errors().size(), c.errors);
        // The command goes on: the cell outside is wrapped into the map.
        EXPECT_EQ(game.Variable(SelfOf(0, 12)), 7);
        if (c.errors == 0) continue;
        EXPECT_EQ(game.Errors()[0].line1,
                  LookupMessageText("【変数操作+】ﾃｽﾄﾌﾟﾚｲ専用ｴﾗｰ：指定した「位置」は画面外です "
                                    "(動作は可、このｴﾗｰは1度だけ表示されます)"));
        EXPECT_EQ(game.Errors()[0].line2,
                  FormatMessageText(
                      LookupMessageText("指定した位置 X %d Y %d  （マップ限界 X %d  Y %d）"),
                      {20, 3, 19, 14}));
    }
}

// The item travels as the first operand; the second stays 0.
std::function<Read(int32_t)> FactRead(const char* what, int32_t item, int32_t expected) {
    return [=](int32_t target) { return Read{what, Plus(target, kGameFacts, item), expected}; };
}

TEST(VariableOperationPlus, GameFacts) {
    // Frame 2 simulates a press of the mouse's left button at (40, 60), which frame 3's reads
    // see; they start at line 3.
    ExpectReads(
        {
            FactRead("map number", 0, 0),
            FactRead("no BGM", 1, -1),
            FactRead("no BGS", 2, -1),
            FactRead("BGM position without one", 3, 0),
            FactRead("BGS length without one", 6, 0),
            FactRead("mouse left newly pressed", 7, 2),
            FactRead("mouse right not pressed", 8, 0),
            FactRead("wheel", 10, 0),
            FactRead("this interpreter's map event", 14, -1),
            FactRead("map width", 15, 20),
            FactRead("map height", 16, 15),
            FactRead("this interpreter's common event", 17, 0),
            FactRead("the main interpreter's common event", 18, 500'000),
            FactRead("the main interpreter's line", 19, 16),
            FactRead("mouse x", 20, 40),
            FactRead("mouse y", 21, 60),
            FactRead("language of the code-page setting 102", 24, 6),
            FactRead("tile set", 25, 0),
            FactRead("no pad", 26, -1),
            FactRead("no pad", 27, -1),
            FactRead("an item beyond the table", 28, 0),
        },
        json::array({Cmd(CommandCode::kWait, {1}),
                     Cmd(CommandCode::kSimulateInput, {int32_t(2u << 28) | 1 | 1 << 3, 40, 60}),
                     Cmd(CommandCode::kWait, {1})}),
        3, 320, [](json& game) {
            // Byte setting 17 holds the code-page setting; with 102 the language item (24) reads
            // 6.
            game["settings"]["set_bytes"] = {{"17", 102}};
        });
}

// A one-cell sheet ("$" in its name) of 32 x 32 opaque pixels.
std::string OneCellSheet() {
    // Each pixel is the same opaque premultiplied colour.
    std::vector<uint32_t> pixels(32 * 32, kit::PremultipliedPixel(200, 40, 40, 255));
    // Rows are 32 pixels of 4 bytes, so the stride is 128 bytes.
    const std::vector<uint8_t> png = kit::EncodePng({pixels.data(), 32, 32, 32 * 4, true});
    return std::string(png.begin(), png.end());
}

// The cursor starts at (100, 140), inside the cell of events 2 and 5. It then moves to (272, 66),
// which lies within tile (8, 2)'s 256..287 x 64..95, and finally to (300, 400), where no event
// stands.
TEST(VariableOperationPlus, TheMapEventUnderTheMouseAndItsSprite) {
    // Events 5 and 2 share tile (3, 4) and wear the sheet: their cell is drawn over pixels
    // 96..127 x 128..159. Event 11 stands at (8, 2) with the same sheet.
    json page = {{"graphic", "CharaChip/Box$.png"}};
    json game = SmallMapGame(json::array(
        {Cmd(CommandCode::kWait, {2}), Plus(Self(10), kGameFacts, 13),
         Plus(Self(11), kCharacter, 2, 18), Plus(Self(12), kCharacter, 2, 19),
         Plus(Self(13), kCharacter, 2, 20), Plus(Self(14), kCharacter, 11, 10),
         Cmd(CommandCode::kSimulateInput, {int32_t(2u << 28) | 1 << 3, 8 * 32 + 16, 2 * 32 + 2}),
         Cmd(CommandCode::kWait, {1}), Plus(Self(15), kGameFacts, 13),
         Cmd(CommandCode::kSimulateInput, {int32_t(2u << 28) | 1 << 3, 300, 400}),
         Cmd(CommandCode::kWait, {1}), Plus(Self(16), kGameFacts, 13)}));
    // Event 5 swaps its tile graphic for the sheet: the -1 clears the tile graphic, so the sheet's
    // cells are what gets drawn.
    game["maps"][0]["events"][0]["pages"][0]["graphic"] = page["graphic"];
    game["maps"][0]["events"][0]["pages"][0]["tile_graphic"] = -1;
    game["maps"][0]["events"].push_back(
        {{"id", 2}, {"name", "two"}, {"x", 3}, {"y", 4}, {"pages", {page}}});
    game["maps"][0]["events"].push_back(
        {{"id", 11}, {"name", "eleven"}, {"x", 8}, {"y", 2}, {"pages", {page}}});
    test_support::FrameDriverOptions options;
    options.files = {{"Data/CharaChip/Box$.png", OneCellSheet()}};
    test_support::FrameDriver driver(game, options);
    // The mouse is placed before the first frame, so the first read of item 13 already sees the
    // cursor over tile (3, 4).
    driver.Backend().SetMouse(100, 140, 0);
    // Eight frames cover the script's three waits (2 + 1 + 1 frames) with room to spare.
    ASSERT_EQ(driver.Run(8), 0);
    EXPECT_EQ(driver.Variable(SelfOf(0, 10)), 2) << "the smaller id of the two under the cursor";
    EXPECT_EQ(driver.Variable(SelfOf(0, 11)), 1) << "one cell across";
    EXPECT_EQ(driver.Variable(SelfOf(0, 12)), 4) << "four rows";
    EXPECT_EQ(driver.Variable(SelfOf(0, 13)), 1) << "the cell drawn";
    EXPECT_EQ(driver.Variable(SelfOf(0, 14)), 11);
    EXPECT_EQ(driver.Variable(SelfOf(0, 15)), 11) << "the cursor moved onto event 11";
    EXPECT_EQ(driver.Variable(SelfOf(0, 16)), -1) << "no event under the cursor";
    for (const auto& e : driver.Errors()) ADD_FAILURE() << e.line1 << " / " << e.line2;
}

// Picture 3 is shown with the text "hi" at (40, 30) with opacity 255. A read takes the picture
// number as its first operand and the item as its second; picture 4 is never shown, so it reads -1
// for x and 0 for "shown".
TEST(VariableOperationPlus, PictureProperties) {
    const json show =
        Cmd(CommandCode::kPicture, {2 << 4, 3, 0, 1, 1, 1, 255, 40, 30, 100, 0, 0, 6579300, 0, 3},
            0, {"hi"});
    ExpectReads({
                    [](int32_t t) {
                        return Read{"x", Plus(t, kPicture, 3, 0), 40};
                    },
                    [](int32_t t) {
                        return Read{"y", Plus(t, kPicture, 3, 1), 30};
                    },
                    [](int32_t t) {
                        return Read{"opacity", Plus(t, kPicture, 3, 5), 255};
                    },
                    [](int32_t t) {
                        return Read{"shown", Plus(t, kPicture, 3, 9), 1};
                    },
                    [](int32_t t) {
                        return Read{"a missing picture", Plus(t, kPicture, 4, 0), -1};
                    },
                    [](int32_t t) {
                        return Read{"a missing picture is not shown", Plus(t, kPicture, 4, 9), 0};
                    },
                },
                json::array({show}));
}

// A flag word of 0 gives source kind 0, and 5 << 12 gives kind 5. Neither kind reads anything, so
// both targets keep 77.
TEST(VariableOperationPlus, SourceKindsOutsideTheTableStoreNothing) {
    json commands =
        json::array({Set(Self(10), 77), Set(Self(11), 77),
                     Cmd(CommandCode::kVariableOperationPlus, {Self(10), 0, 5, 10}),
                     Cmd(CommandCode::kVariableOperationPlus, {Self(11), 5 << 12, 5, 10})});
    test_support::FrameDriver game(SmallMapGame(commands));
    ASSERT_EQ(game.Run(1), 0);
    EXPECT_EQ(game.Variable(SelfOf(0, 10)), 77);
    EXPECT_EQ(game.Variable(SelfOf(0, 11)), 77);
}

}  // namespace
