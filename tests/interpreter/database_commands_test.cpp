// The database commands through the whole runtime on a written game: 250 on cells by number and
// by name, counts, names, writes with every operator, text cells, resets, growth, reads past the
// rows; 252 inserting, removing and copying rows; 251 writing rows to a CSV file and reading them
// back, a damaged CSV file and names outside the game folder. Every case of the table runs with
// the common events as loaded and precompiled as the player runs them, with the same results.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/game_state.h"
#include "data/database/database.h"
#include "interpreter_script_support.h"
#include "messages/message_dictionary.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace script;

// Base of the variable database's cell numbers; kUserDb below is the user database's. Cell(0, 1,
// 2) is 1,100,000,000 + 0 + 100 + 2 = 1,100,000,102, Bob's mp.
constexpr int32_t kVariableDb = 1'100'000'000;
constexpr int32_t kUserDb = 1'000'000'000;

// Item takes the last two digits and data the four above them, so an item of 100 or a data number
// of 10,000 would run into the next field; base picks the database.
int32_t Cell(int32_t type, int32_t data, int32_t item, int32_t base = kVariableDb) {
    return base + type * 1'000'000 + data * 100 + item;
}

// The flag word of 250 to 252.
struct Word {
    // Bits 0 to 3: how the value operand is taken. Kind 1 goes through the variable the operand
    // names, and kind 2 takes the command's first text.
    int32_t kind = 0;
    // Bits 4 to 7: the operator. In the operator cases below, 0 sets, 1 adds, 2 subtracts, 3
    // multiplies, 4 divides, 5 takes the remainder, 6 keeps the larger and 7 the smaller.
    int32_t op = 0;
    // Bits 8 to 11: the database, as the cases use it: 0 for the variable one, 1 for the system
    // one and 2 for the user one.
    int32_t db = 0;
    // Bit 12: 1 reads a cell into the value operand, and 0 writes the value into the cell.
    int32_t direction = 0;
    // Bits 16 to 18: type, data and item are taken by name from the command's texts at 1, 2 and 3
    // instead of by number.
    bool type_name = false;
    bool data_name = false;
    bool item_name = false;
    // Fields are ORed at fixed shifts with no masking, so each must fit its bits. Read(0, 2) gives
    // (2 << 8) | (1 << 12) = 4608.
    operator int32_t() const {
        return kind | (op << 4) | (db << 8) | (direction << 12) | (type_name ? 1 << 16 : 0) |
               (data_name ? 1 << 17 : 0) | (item_name ? 1 << 18 : 0);
    }
};

// A read from database db with operator op; the value operand is where the result goes.
Word Read(int32_t op = 0, int32_t db = 0) {
    return Word{0, op, db, 1};
}
// A write into the variable database; kind says how the value operand is taken.
Word Write(int32_t op = 0, int32_t kind = 0) {
    return Word{kind, op, 0, 0};
}

// Command 250: type, data and item operands, then the flag word and the value operand. texts
// carries the written text at 0 and the names at 1 to 3.
json Db(int32_t type, int32_t data, int32_t item, int32_t word, int32_t value,
        std::vector<std::string> texts = {}) {
    return Cmd(CommandCode::kDatabase, {type, data, item, word, value}, 0, std::move(texts));
}

// initial is what a row past the end, or a reset row, reads for this item.
json IntItem(const std::string& name, int32_t initial = 0) {
    return {{"name", name}, {"kind", "int"}, {"default", initial}};
}
json TextItem(const std::string& name) {
    return {{"name", name}, {"kind", "text"}};
}
// A row's cells are given in item order.
json Row(const std::string& name, json cells) {
    return {{"name", name}, {"cells", std::move(cells)}};
}

// Variable database: type 0 "Hero" (hp, name, mp; Alice and Bob), type 1 "Bag" (five number
// items, the last named "Slot\d[1]"). User database: type 0 "Items" (price, label). System
// database: the small game's, with type 4 given a level item and one row.
json DatabaseGame(json events) {
    json game = test_support::CompleteGame(Game(std::move(events)));
    // Cells line up with the items: Alice is hp 10, name A, mp 0; Bob is 20, B, 6.
    game["variable_database"] = {
        {"types",
         json::array(
             {{{"name", "Hero"},
               {"items", json::array({IntItem("hp", 7), TextItem("name"), IntItem("mp", 3)})},
               {"rows", json::array({Row("Alice", {10, "A", 0}), Row("Bob", {20, "B", 6})})}},
              {{"name", "Bag"},
               {"items", json::array({IntItem("a"), IntItem("b"), IntItem("c"), IntItem("d"),
                                      IntItem("Slot\\d[1]")})},
               {"rows", json::array({Row("first", {1, 2, 3, 4, 5})})}}})}};
    // Potion's label holds a value code, so reading it with self variable 1 at 4 gives pot4.
    game["user_database"] = {
        {"types", json::array({{{"name", "Items"},
                                {"items", json::array({IntItem("price"), TextItem("label")})},
                                {"rows", json::array({Row("Herb", {50, "herb"}),
                                                      Row("Potion", {80, "pot\\cself[1]"})})}}})}};
    // Type 4 of the system database gets one item and one row, so its data count reads 1 while
    // type 2 reads 0 in the system count case.
    json& system_types = game["system_database"]["types"];
    system_types[4]["items"] = json::array({IntItem("Level")});
    system_types[4]["rows"] = json::array({Row("only", {3})});
    return game;
}

// What one run leaves: the variables asked for, the texts asked for, and the first line of each
// reported error, in order.
struct Outcome {
    std::map<int32_t, int32_t> numbers;
    std::map<int32_t, std::string> texts;
    std::vector<std::string> errors;
};

// Plays `commands` once as common event 0 and reads back the numbers and texts asked for.
Outcome Play(const json& commands, bool plain, const std::vector<int32_t>& numbers,
             const std::vector<int32_t>& texts, std::map<std::string, std::string> files = {}) {
    // plain runs the common events as loaded; otherwise they are precompiled first. files are
    // placed in the game folder before the run.
    test_support::FrameDriverOptions options;
    options.plain_common_events = plain;
    options.files = std::move(files);
    // A new game is built for each call, so no case sees another's database changes.
    test_support::FrameDriver game(DatabaseGame(json::array({RunOnce(commands)})), options);
    EXPECT_EQ(game.Run(1), 0);
    Outcome out;
    for (int32_t id : numbers) out.numbers[id] = game.Variable(id);
    for (int32_t id : texts) out.texts[id] = game.StringVariable(id);
    for (const auto& error : game.Errors()) out.errors.push_back(error.line1);
    return out;
}

// The keys of numbers and texts are also the list of places Play reads back, so a case checks
// exactly the places it names.
struct DbCase {
    std::string name;
    json commands;
    std::map<int32_t, int32_t> numbers;     // variable -> value after the run
    std::map<int32_t, std::string> texts;   // text place -> text after the run
    std::vector<std::string> error_starts;  // first lines of the errors, each by its start
};

// Keys come out in ascending order, as the map holds them.
std::vector<int32_t> Keys(const std::map<int32_t, int32_t>& m) {
    std::vector<int32_t> keys;
    for (const auto& [k, v] : m) keys.push_back(k);
    return keys;
}
std::vector<int32_t> Keys(const std::map<int32_t, std::string>& m) {
    std::vector<int32_t> keys;
    for (const auto& [k, v] : m) keys.push_back(k);
    return keys;
}

// Self variables 1, 2 and 5 of common event 0; the cases use 5 to hold text.
const int32_t kS1 = SelfOf(0, 1);
const int32_t kS2 = SelfOf(0, 2);
const int32_t kT5 = SelfOf(0, 5);

std::vector<DbCase> CellCases() {
    // Traced rows: a read past the rows gives hp's initial 7. Writing row 4 grows the type to five
    // rows, and row 3's mp reads its initial 3. Inserting two rows at 1 moves Bob to row 3 and his
    // name with him. Writing row 9989 makes 9,990 rows, so inserting 50 stops at 10,000. Removing
    // five rows from two leaves none. Copying Bob to row 4 also grows the type to five rows.
    std::vector<DbCase> cases = {
        {"a cell by number", {Db(0, 1, 2, Read(), Self(1))}, {{kS1, 6}}, {}, {}},
        {"a cell by names",
         {Db(0, 0, 0, Word{0, 0, 0, 1, true, true, true}, Self(1), {"", "Hero", "Bob", "mp"})},
         {{kS1, 6}},
         {},
         {}},
        {"a cell of the user database", {Db(0, 1, 0, Read(0, 2), Self(1))}, {{kS1, 80}}, {}, {}},
        {"a text cell with value codes expanded",
         {Set(Self(1), 4), Db(0, 1, 1, Read(0, 2), Self(5))},
         {},
         {{kT5, "pot4"}},
         {}},
        {"a text cell appended to a text",
         {Db(0, 0, 1, Read(), Self(5)), Db(0, 1, 1, Read(1), Self(5))},
         {},
         {{kT5, "AB"}},
         {}},
        {"a read into the variable a variable names",
         {Set(Self(2), kS1), Db(0, 1, 0, Word{1, 0, 0, 1}, Self(2))},
         {{kS1, 20}},
         {},
         {}},
        {"the data and item of a read from variables",
         {Set(Self(2), 1), Set(Self(3), 2), Db(0, Self(2), Self(3), Read(), Self(1))},
         {{kS1, 6}},
         {},
         {}},
        {"a read past the rows gives the item's initial value",
         {Db(0, 9, 0, Read(), Self(1)), Db(0, 2, 0, Read(), Self(2))},
         {{kS1, 7}, {kS2, 7}},
         {},
         {}},
        {"the type name", {Db(1, -3, -3, Read(), Self(5))}, {}, {{kT5, "Bag"}}, {}},
        {"the data name", {Db(0, 1, -3, Read(), Self(5))}, {}, {{kT5, "Bob"}}, {}},
        {"an item name with a numbered part",
         {Db(1, -3, 4, Read(), Self(5))},
         {},
         {{kT5, "Slot5"}},
         {}},
        {"a type of the user database by name gives its number",
         {Db(0, -3, -3, Word{0, 0, 2, 1, true}, Self(1), {"", "Items", "", ""})},
         {{kS1, 0}},
         {},
         {}},
        {"a data name gives its number",
         {Db(0, 0, -3, Word{0, 0, 0, 1, false, true}, Self(1), {"", "", "Bob", ""})},
         {{kS1, 1}},
         {},
         {}},
        {"an item name gives its number",
         {Db(0, -3, 0, Word{0, 1, 0, 1, false, false, true}, Self(1), {"", "", "", "mp"})},
         {{kS1, 2}},
         {},
         {}},
        {"counts of data and items",
         {Db(0, -1, 0, Read(), Self(1)), Db(1, 0, -1, Read(), Self(2)),
          Db(0, -1, -1, Read(), Self(3))},
         {{kS1, 2}, {kS2, 5}, {SelfOf(0, 3), 3}},
         {},
         {}},
        {"system types 1 to 3 count without the rows loading adds",
         {Db(2, -1, 0, Read(0, 1), Self(1)), Db(4, -1, 0, Read(0, 1), Self(2))},
         {{kS1, 0}, {kS2, 1}},
         {},
         {}},
        {"the count of a type that does not exist",
         {Db(7, -1, 0, Read(), Self(1))},
         {{kS1, 0}},
         {},
         {"DB読込 ERROR：読み込もうとしたタイプ番号が存在しません "}},
        {"a type name that does not exist",
         {Db(0, 0, 0, Word{0, 0, 0, 1, true}, Self(1), {"", "Nobody", "", ""}), Set(Self(2), 1)},
         {{kS1, 0}, {kS2, 1}},
         {},
         {"【DB操作】 以下のタイプ名は存在しません"}},
        {"negative numbers",
         {Db(-1, 0, 0, Read(), Self(1)), Db(0, -5, 0, Write(), 1), Db(0, 0, -4, Write(), 1)},
         {},
         {},
         {"DB操作：タイプ番号がマイナスです！", "DB操作：データ番号がマイナスです！ => データ %d",
          "DB操作：内容番号がマイナスです！"}},
        {"a text into a number cell and a number into a text cell",
         {Db(0, 0, 0, Write(0, 2), 0, {"x"}), Db(0, 0, 1, Write(), 5),
          Db(0, 0, 0, Read(), Self(5))},
         {{Cell(0, 0, 0), 10}},
         {{Cell(0, 0, 1), "A"}},
         {"DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました",
          "DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました",
          "DB読込 ERROR6：文字列を格納すべき場所に変数を代入しようとしました"}},
        {"a write from the variable a variable names",
         {Set(Self(2), kS1), Set(Self(1), 44), Db(0, 1, 0, Write(0, 1), Self(2))},
         {{Cell(0, 1, 0), 44}},
         {},
         {}},
        {"a text written with value codes, appended",
         {Set(Self(1), 7), Db(0, 0, 1, Write(1, 2), 0, {"b\\cself[1]"})},
         {},
         {{Cell(0, 0, 1), "Ab7"}},
         {}},
        {"a text from a text place, set",
         {Db(0, 1, 1, Write(), Self(5))},
         {},
         {{Cell(0, 1, 1), ""}},
         {}},
        {"a write beyond the rows grows the type",
         {Db(0, 4, 2, Write(), 9), Db(0, -1, 0, Read(), Self(1)), Db(0, 3, 2, Read(), Self(2))},
         {{kS1, 5}, {kS2, 3}, {Cell(0, 4, 2), 9}},
         {},
         {}},
        {"a row reset gives the initial values",
         {Db(0, 1, 0, Write(), 99), Db(0, 1, 1, Write(0, 2), 0, {"zz"}), Db(0, 1, -2, Write(), 0)},
         {{Cell(0, 1, 0), 7}, {Cell(0, 1, 2), 3}},
         {{Cell(0, 1, 1), ""}},
         {}},
        {"a type reset goes back to the loaded rows",
         {Db(0, 5, 0, Write(), 1), Db(0, 0, 0, Write(), 1), Db(0, -2, 0, Write(), 0),
          Db(0, -1, 0, Read(), Self(1))},
         {{kS1, 2}, {Cell(0, 0, 0), 7}},
         {},
         {}},
        {"inserting rows shifts the rows and their names",
         {Cmd(CommandCode::kDatabaseInsertRemove, {0, 1, 0, 0, 2}), Db(0, -1, 0, Read(), Self(1)),
          Db(0, 3, 0, Read(), Self(2)),
          Db(0, 0, -3, Word{0, 0, 0, 1, false, true}, Self(3), {"", "", "Bob", ""})},
         {{kS1, 4}, {kS2, 20}, {SelfOf(0, 3), 3}, {Cell(0, 1, 0), 7}},
         {},
         {}},
        {"inserting is cut at ten thousand rows",
         {Db(0, 9989, 0, Write(), 1), Cmd(CommandCode::kDatabaseInsertRemove, {0, 0, 0, 0, 50}),
          Db(0, -1, 0, Read(), Self(1))},
         {{kS1, 10000}},
         {},
         {}},
        {"removing rows, more than there are",
         {Cmd(CommandCode::kDatabaseInsertRemove, {0, 0, 0, 1 << 12, 5}),
          Db(0, -1, 0, Read(), Self(1))},
         {{kS1, 0}},
         {},
         {}},
        {"copying a row, beyond the rows",
         {Cmd(CommandCode::kDatabaseInsertRemove, {0, 1, 0, 2 << 12, 4}),
          Db(0, -1, 0, Read(), Self(1))},
         {{kS1, 5}, {Cell(0, 4, 0), 20}, {Cell(0, 4, 2), 6}},
         {{Cell(0, 4, 1), "B"}},
         {}},
        {"rows of another database are refused",
         {Cmd(CommandCode::kDatabaseInsertRemove, {0, 0, 0, 2 << 8, 1})},
         {},
         {},
         {"DB操作：データの挿入/抜き取り　CDB以外のデータベース操作はできません"}},
    };
    // Every operator of a read (target 100, cell 20) and of a write (cell 20, value 3).
    const int32_t reads[] = {20, 120, 80, 2000, 5, 0, 100, 20};
    // Write results for Bob's hp 20 and value 3: set 3, 20 + 3, 20 - 3, 20 * 3, 20 / 3 = 6, 20 % 3
    // = 2, larger 20, smaller 3. The reads above take target 100 and cell 20 in the same order.
    const int32_t writes[] = {3, 23, 17, 60, 6, 2, 20, 3};
    for (int32_t op = 0; op < 8; ++op) {
        cases.push_back({"read operator " + std::to_string(op),
                         {Set(Self(1), 100), Db(0, 1, 0, Read(op), Self(1))},
                         {{kS1, reads[op]}},
                         {},
                         {}});
        // The write's value is read from self variable 1, so the operand names a place, not the
        // number.
        cases.push_back({"write operator " + std::to_string(op),
                         {Set(Self(1), 3), Db(0, 1, 0, Write(op), Self(1))},
                         {{Cell(0, 1, 0), writes[op]}},
                         {},
                         {}});
    }
    return cases;
}

// Every case runs twice, plain and precompiled, each time in a new game, and must give the same
// numbers, texts and error starts.
TEST(DatabaseCommands, TheTableOfCellCountNameAndRowCases) {
    for (const DbCase& c : CellCases()) {
        SCOPED_TRACE(c.name);
        for (const bool plain : {true, false}) {
            SCOPED_TRACE(plain ? "plain" : "precompiled");
            const Outcome out = Play(c.commands, plain, Keys(c.numbers), Keys(c.texts));
            EXPECT_EQ(out.numbers, c.numbers);
            EXPECT_EQ(out.texts, c.texts);
            // A count mismatch ends the whole test here and skips the later cases. It also keeps
            // the index loop below within both lists.
            ASSERT_EQ(out.errors.size(), c.error_starts.size());
            for (size_t i = 0; i < out.errors.size(); ++i) {
                // Formatted messages are compared up to their first number.
                const std::string shown = LookupMessageText(c.error_starts[i]);
                // Only the part before the first % is compared. With no %, find gives npos and the
                // whole message is the prefix.
                EXPECT_TRUE(out.errors[i].starts_with(shown.substr(0, shown.find('%'))))
                    << out.errors[i];
            }
        }
    }
}

// 251: flags of a CSV command.
json Csv(int32_t type, int32_t data, int32_t rows, bool write, const std::string& file,
         int32_t db = 0) {
    // Database in bits 8 to 11, bit 12 set to export and clear to import. data is the first row,
    // rows the number of rows, and the file name is the command's text.
    return Cmd(CommandCode::kDatabaseCsv,
               {type, data, 0, (db << 8) | ((write ? 1 : 0) << 12), rows}, 0, {file});
}

TEST(DatabaseCommands, CsvExportThenImportGivesTheSameRows) {
    // Export both heroes, change every cell, import the file: the rows are back as they were,
    // quotes, commas and display codes in texts included.
    const int32_t kT6 = SelfOf(0, 6);
    // Alice's name gets a quote, a comma and a display code. The three changes made after the
    // export are all undone by the first import.
    const json commands = {Db(0, 0, 1, Write(0, 2), 0, {"say \"hi\", \\c[2]then leave"}),
                           Db(0, 0, 1, Read(), Self(5)), Csv(0, 0, 5, true, "csv/out/hero.csv"),
                           Db(0, 0, 0, Write(), 1), Db(0, 0, 1, Write(0, 2), 0, {"gone"}),
                           Db(0, 1, 2, Write(), 1), Csv(0, 0, 5, false, "csv/out/hero.csv"),
                           Db(0, 0, 1, Read(), Self(6)),
                           // The same file read in at row 1 grows the type to three rows.
                           Csv(0, 1, 5, false, "csv/out/hero.csv"), Db(0, -1, 0, Read(), Self(1))};
    for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "plain" : "precompiled");
        const Outcome out =
            Play(commands, plain, {Cell(0, 0, 0), Cell(0, 1, 2), Cell(0, 2, 2), kS1},
                 {kT5, kT6, Cell(0, 1, 1)});
        EXPECT_TRUE(out.errors.empty());
        // After the second import at row 1, Alice's row fills row 1 (mp 0) and Bob's fills row 2
        // (mp 6), so the type counts three rows.
        EXPECT_EQ(out.numbers,
                  (std::map<int32_t, int32_t>{
                      {Cell(0, 0, 0), 10}, {Cell(0, 1, 2), 0}, {Cell(0, 2, 2), 6}, {kS1, 3}}));
        // The display code is stored in another form, so only the part before it is matched. The
        // two imports must then give back exactly this text.
        EXPECT_TRUE(out.texts.at(kT5).starts_with("say \"hi\", \x01"));
        EXPECT_EQ(out.texts.at(kT6), out.texts.at(kT5));
        EXPECT_EQ(out.texts.at(Cell(0, 1, 1)), out.texts.at(kT5));
    }
    // The file itself: the byte-order mark, the item names and one line per row.
    test_support::FrameDriver game(
        DatabaseGame(json::array({RunOnce({Csv(0, 0, 9, true, "hero.csv")})})));
    ASSERT_EQ(game.Run(1), 0);
    // Nine rows are asked for but only two exist, so the file has the header and two lines.
    // Numbers are bare and texts quoted, and each line ends with a comma and CRLF.
    EXPECT_EQ(game.ReadFile("hero.csv"),
              "\xEF\xBB\xBF\"hp\",\"name\",\"mp\",\r\n10,\"A\",0,\r\n20,\"B\",6,\r\n");
}

TEST(DatabaseCommands, CsvExportEndsAtItsFirstUnreadableRow) {
    // Rows -20 to 0 of the user database: the negative data number is reported, then the first
    // cell that cannot be read ends the export; the file keeps the rows before it (none here).
    test_support::FrameDriver game(
        DatabaseGame(json::array({RunOnce({Csv(0, -20, 21, true, "items.csv", 2)})})));
    ASSERT_EQ(game.Run(1), 0);
    // The negative number, the first unreadable cell, and the note after the command that it
    // read outside the database.
    ASSERT_EQ(game.Errors().size(), 3u);
    // The second error is the first unreadable cell, and it names row -20.
    EXPECT_NE(game.Errors()[1].line1.find("-20"), std::string::npos) << game.Errors()[1].line1;
    // Only the byte-order mark and the header are written.
    EXPECT_EQ(game.ReadFile("items.csv"), "\xEF\xBB\xBF\"price\",\"label\",\r\n");
}

TEST(DatabaseCommands, DifferencesOfThePreparedForm) {
    // The prepared form writes the database its flags name and sets a remainder by 0 to 1; the
    // plain form writes the variable database and takes a zero divisor as 1.
    const json commands = {Db(0, 0, 0, Word{0, 0, 2, 0}, 77), Db(0, 1, 0, Write(5), 0),
                           Set(Self(1), 9), Db(0, 0, 2, Read(5), Self(1))};
    // The same cell 0,0,0 in the variable and in the user database, then Bob's hp and the read
    // target.
    const std::vector<int32_t> ids = {Cell(0, 0, 0), Cell(0, 0, 0, kUserDb), Cell(0, 1, 0), kS1};
    // Plain: the first write lands in the variable database (10 becomes 77) and the user cell
    // stays 50. Both remainders by 0 divide by 1 instead, so 20 % 1 and 9 % 1 give 0.
    EXPECT_EQ(
        Play(commands, true, ids, {}).numbers,
        (std::map<int32_t, int32_t>{
            {Cell(0, 0, 0), 77}, {Cell(0, 0, 0, kUserDb), 50}, {Cell(0, 1, 0), 0}, {kS1, 0}}));
    // Precompiled: the user cell becomes 77, the variable cell stays 10, and both remainders by 0
    // give 1.
    EXPECT_EQ(
        Play(commands, false, ids, {}).numbers,
        (std::map<int32_t, int32_t>{
            {Cell(0, 0, 0), 10}, {Cell(0, 0, 0, kUserDb), 77}, {Cell(0, 1, 0), 1}, {kS1, 1}}));
}

TEST(DatabaseCommands, DamagedCsvChangesNoRowItCannotFillWhole) {
    const std::string mark = "\xEF\xBB\xBF\"hp\",\"name\",\"mp\",\r\n";
    struct Case {
        std::string name;
        std::string file;
        std::map<int32_t, int32_t> numbers;
        std::map<int32_t, std::string> texts;
        // How many errors the import is expected to report.
        size_t errors;
    } cases[] = {
        {"a quote left open at the end: the last record is dropped",
         mark + "1,\"x\",2,\r\n3,\"never closed,4,\r\n",
         {{Cell(0, 0, 0), 1}, {Cell(0, 0, 2), 2}, {Cell(0, 1, 0), 20}, {Cell(0, 1, 2), 6}},
         {{Cell(0, 1, 1), "B"}},
         1},
        {"too many columns: the extra fields are dropped",
         mark + "1,\"x\",2,99,\"more\",\r\n",
         {{Cell(0, 0, 0), 1}, {Cell(0, 0, 2), 2}},
         {{Cell(0, 0, 1), "x"}},
         0},
        {"a short line keeps the cells it does not name",
         mark + "5,\r\n",
         {{Cell(0, 0, 0), 5}, {Cell(0, 0, 2), 0}},
         {{Cell(0, 0, 1), "A"}},
         0},
        {"only a header: nothing changes", mark, {{Cell(0, 0, 0), 10}}, {{Cell(0, 0, 1), "A"}}, 0},
    };
    // Each case imports the file at row 0 in the plain form, then counts the rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> numbers = Keys(c.numbers);
        // Self variable 1 receives the row count read after the import.
        numbers.push_back(kS1);
        const Outcome out = Play({Csv(0, 0, 5, false, "in.csv"), Db(0, -1, 0, Read(), Self(1))},
                                 true, numbers, Keys(c.texts), {{"in.csv", c.file}});
        for (const auto& [id, value] : c.numbers) EXPECT_EQ(out.numbers.at(id), value) << id;
        EXPECT_EQ(out.numbers.at(kS1), 2) << "the type keeps its rows";
        EXPECT_EQ(out.texts, c.texts);
        EXPECT_EQ(out.errors.size(), c.errors);
    }
}

TEST(DatabaseCommands, CsvNamesOutsideTheGameFolderAreRefused) {
    // A parent step, an absolute path and a drive letter are each refused, once for the export and
    // once for the import.
    for (const std::string name :
         {"../escape.csv", "/tmp/pelta_escape.csv", "a/../../b.csv", "C:\\x.csv"}) {
        SCOPED_TRACE(name);
        test_support::FrameDriver game(DatabaseGame(
            json::array({RunOnce({Csv(0, 0, 2, true, name), Csv(0, 0, 2, false, name)})})));
        ASSERT_EQ(game.Run(1), 0);
        ASSERT_EQ(game.Errors().size(), 2u);
        EXPECT_EQ(game.Errors()[0].line1,
                  LookupMessageText("エラー：ゲームフォルダ外部にはファイル出力/読込はできません("
                                    "[./]も使えません)"));
        // Neither export target exists afterwards.
        EXPECT_FALSE(std::filesystem::exists(game.GameFolder().parent_path() / "escape.csv"));
        EXPECT_FALSE(std::filesystem::exists("/tmp/pelta_escape.csv"));
    }
    // A link in the game folder that leads outside it is refused both ways and touches nothing
    // there: the file outside is not read into the rows, and nothing is written beside it.
    test_support::TempDir outside;
    // A row that would set Alice's hp to 99 if the file outside were imported.
    outside.Write("in.csv", "\xEF\xBB\xBF\"hp\",\"name\",\"mp\",\r\n99,\"Z\",9,\r\n");
    // Each of these names is expected to be refused for both commands.
    for (const std::string name : {"out/in.csv", "out/new/in.csv", "Out/hero.csv"}) {
        SCOPED_TRACE(name);
        test_support::FrameDriver linked(
            DatabaseGame(json::array({RunOnce({Csv(0, 0, 2, false, name), Csv(0, 0, 2, true, name),
                                               Db(0, 0, 0, Read(), Self(1))})})));
        // The link is made after the game folder exists and before the run, so the commands meet
        // it.
        std::filesystem::create_directory_symlink(outside.path(), linked.PathOf("out"));
        ASSERT_EQ(linked.Run(1), 0);
        EXPECT_EQ(linked.Errors().size(), 2u);
        // Alice's hp stays 10, so the row outside was not imported.
        EXPECT_EQ(linked.Variable(kS1), 10);
        // The outside folder still holds only in.csv, so nothing was written there.
        EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(outside.path()),
                                std::filesystem::recursive_directory_iterator()),
                  1);
    }
    // No rows: nothing happens, not even the check of the name.
    test_support::FrameDriver game(
        DatabaseGame(json::array({RunOnce({Csv(0, 0, 0, true, "../x.csv")})})));
    ASSERT_EQ(game.Run(1), 0);
    EXPECT_TRUE(game.Errors().empty());
}

}  // namespace
