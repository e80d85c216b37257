// The string command (122) through the whole runtime: one table of every operation and flag,
// with UTF-8 and code-page texts, three- and four-byte characters, display codes, numeric and
// indirect targets, the "<<...>>" queries, and the file work (read, write, folder list, Base64)
// with names that try to leave the game folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "interpreter/string_input/string_input_box.h"
#include "interpreter_script_support.h"
#include "kit/gfx/image_codec.h"
#include "kit/textentry/text_entry_set.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"
#include "support/sound_fixtures.h"
#include "support/temp_dir.h"

namespace {

using namespace script;

// The flag word: source kind, operation, further bits.
int32_t F(int32_t kind, int32_t op, int32_t bits = 0) {
    // Packs the three parts into one word: the source kind in the low bits, the operation from bit
    // 8 up, and any flag bits ORed on top. For example, F(1, 4) is 1 | (4 << 8) = 1025, and F(0,
    // 9, kAlternate) is 2304 | 262144 = 264448. The kinds used here (0 to 7) stay below bit 4, so
    // they never overlap kIndirect.
    return kind | (op << 8) | bits;
}
// Bit 4 makes the target place hold the id of the place to write. In the indirect-target row,
// place 2 holds kT7, so the text lands in kT7.
constexpr int32_t kIndirect = 1 << 4;
// Bit 18 changes what some operations do. With operation 1 it cuts the last character, and with
// operation 0 it removes display codes. With operation 9 the rows expect a plain assignment.
constexpr int32_t kAlternate = 1 << 18;

// Builds one string command whose arguments are target, flag word and operand, in that order. The
// texts carry the literal, the searched text and its replacement, or a file name.
json Str(int32_t target, int32_t flags, int32_t operand = 0, std::vector<std::string> texts = {},
         int32_t encoding = -1) {
    std::vector<int32_t> args{target, flags, operand};
    // The encoding argument is added only when it is 0 or more, so the default -1 leaves a
    // three-argument command. The rows that pass 1 read bad.txt and write w.txt.
    if (encoding >= 0) args.push_back(encoding);
    return Cmd(CommandCode::kStringOperation, args, 0, std::move(texts));
}
// Text place n (5 to 9) of the running common event gets `text` (value codes expanded).
json SetText(int32_t n, const std::string& text) {
    // Source kind 0 with operation 0 assigns the literal, so SetText gives a place a known start
    // before the command under check.
    return Str(Self(n), F(0, 0), 0, {text});
}

// These are the ids under which the checks read places 5, 6, 7 and 1 back, while Self(n) names
// those places inside commands.
const int32_t kT5 = SelfOf(0, 5);
const int32_t kT6 = SelfOf(0, 6);
const int32_t kT7 = SelfOf(0, 7);
const int32_t kN1 = SelfOf(0, 1);

// Encodes an all-zero image of the given size as PNG bytes, with each row width * 4 bytes long. It
// returns them as a string so they can sit in the file map beside plain texts.
std::string BlankPng(int width, int height) {
    // Width and height are widened to size_t before they are multiplied, so the pixel count is
    // computed in size_t rather than int.
    const std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
    const std::vector<uint8_t> png =
        kit::EncodePng(kit::PixelRows{pixels.data(), width, height, width * 4, true});
    return std::string(png.begin(), png.end());
}

// Files of the game folder every case sees.
std::map<std::string, std::string> GameFiles() {
    // Every FrameDriver here starts from these files. utf8.txt is built with an explicit length of
    // 14 (three mark bytes, h, two bytes, llo, the zero byte, rest) because a plain literal would
    // stop at the zero; zero.bin keeps its zero byte the same way. bad.txt is split into two
    // literals because a hex escape swallows every hex digit after it, and a and b are hex digits.
    return {
        {"Data/door.png", BlankPng(96, 128)},
        {"Data/base.png", BlankPng(256, 256)},
        {"Data/water.png", BlankPng(32, 160)},
        {"Data/Picture/p.png", BlankPng(16, 16)},
        {"text/utf8.txt", std::string("\xEF\xBB\xBFh\xC3\xA9llo\0rest", 14)},
        {"text/sjis.txt", "\x93\xfa\x96\x7b"},
        {"text/codes.txt", "n=\\cself[1]"},
        {"text/bad.txt",
         "\x80"
         "ab"},
        {"list/b.txt", "b"},
        {"list/a.txt", "a"},
        {"list/sub/c.txt", "c"},
        {"b64/abc.bin", "abc"},
        {"b64/zero.bin", std::string("a\0b", 3)},
        {"b64/CDataBase.DAT", "secret"},
    };
}

// Wraps the commands in a run-once common event named starter, then places four map events and two
// tile-set images around it. The name, graphic and tile queries in the rows look these up.
json StringGame(json commands) {
    json game = test_support::CompleteGame(Game(json::array({RunOnce(std::move(commands))})));
    // The name query for starter answers 0 in the event-name row, while an unknown name such as
    // nobody answers -1.
    game["common_events"]["events"][0]["name"] = "starter";
    // Event 3 is found by the name door, and its page graphic answers the character-file query
    // with door.png.
    json door = {
        {"id", 3},
        {"name", "door"},
        {"x", 1},
        {"y", 1},
        {"pages",
         json::array({json::object({{"graphic", "door.png"}, {"commands", json::array()}})})}};
    // Event 4 has a tile graphic instead of a file, so its file query answers in the "<TILE>" form
    // the graphics row expects. The name query for 4 answers chest.
    json chest = {
        {"id", 4},
        {"name", "chest"},
        {"x", 2},
        {"y", 1},
        {"pages", json::array({json::object({{"tile_graphic", 5}, {"commands", json::array()}})})}};
    // Two events that share a definition id: the name query answers with the later one.
    json twin = {{"id", 6},
                 {"name", "first twin"},
                 {"x", 3},
                 {"y", 1},
                 {"pages", json::array({json::object({{"commands", json::array()}})})}};
    // This copy keeps id 6 but takes another name and position.
    json later_twin = twin;
    later_twin["name"] = "later twin";
    later_twin["x"] = 4;
    // later_twin comes last in this array, and it is the one the name query for id 6 returns.
    game["maps"][0]["events"] = json::array({door, chest, twin, later_twin});
    // Index 0 is the base image and index 1 is water.png. The tile query for 32 is out of range
    // and answers <<NotFound>>.
    game["tilesets"]["tilesets"][0]["images"] = json::array({"base.png", "water.png"});
    return game;
}

// Holds one row of the table. Its commands run in a fresh game; then the expected texts and
// numbers are compared by place id, the error count is compared exactly, and each listed file is
// compared by content.
struct StringCase {
    std::string name;
    json commands;
    // Holds the expected text for each place id; places not listed are not checked.
    std::map<int32_t, std::string> texts;
    std::map<int32_t, int32_t> numbers = {};
    // Left at 0, this makes a row assert that the run reported no errors at all.
    size_t errors = 0;
    // Files below the game folder after the run ("" when the file must not exist).
    std::map<std::string, std::string> files = {};
};

// The cut operations (3 and 4, and 1 with kAlternate) move text out of the source place as well as
// into the target, so their rows check both places. For solo, which has no newline, the whole text
// moves and place 7 is left empty. A display code such as \c[2] moves as one unit, in the expanded
// form its row expects.
std::vector<StringCase> Cases() {
    const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC";  // two three-byte characters
    const std::string smile = "\xF0\x9F\x98\x80";          // one four-byte character
    // Removing an from banana leaves bana; searching again from the start then leaves ba.
    // Replacing a with aa in aa gives aaaa, because the replacement is never searched again, and
    // an empty searched text leaves the place unchanged. For widths, a\b measures 3, so the
    // backslash counts once. The two-character nihon measures 4, so each three-byte character
    // counts 2, and a cut at width 3 keeps only the first character.
    return {
        // Assign and append, every source kind, numeric and indirect targets.
        {"assign a literal with a value code",
         {Set(Self(1), 12), Str(Self(5), F(0, 0), 0, {"v=\\cself[1]"})},
         {{kT5, "v=12"}}},
        {"assign to a number place reads the number at the start",
         {Str(Self(1), F(0, 0), 0, {" -12abc"}), Str(Self(2), F(0, 0), 0, {"abc"})},
         {},
         {{kN1, -12}, {SelfOf(0, 2), 0}}},
        {"append, and operation 15 appends too",
         {SetText(5, "ab"), Str(Self(5), F(0, 1), 0, {"cd"}), Str(Self(5), F(0, 15), 0, {nihon})},
         {{kT5, "abcd" + nihon}}},
        {"the text of a place",
         {SetText(6, "xyz"), Str(Self(5), F(1, 0), Self(6))},
         {{kT5, "xyz"}}},
        {"the text of the place a place names",
         {SetText(6, "deep"), Set(Self(1), kT6), Str(Self(5), F(2, 0), Self(1))},
         {{kT5, "deep"}}},
        {"an empty source kind", {SetText(5, "old"), Str(Self(5), F(7, 0))}, {{kT5, ""}}},
        {"an indirect target",
         {Set(Self(2), kT7), Str(Self(2), F(0, 0, kIndirect), 0, {"ind"})},
         {{kT7, "ind"}}},
        {"an operation code without its own work assigns",
         {Str(Self(5), F(0, 12), 0, {"p"}), Str(Self(6), F(0, 9, kAlternate), 0, {"q"})},
         {{kT5, "p"}, {kT6, "q"}}},
        // Lines and characters.
        {"the first line without its carriage return",
         {Str(Self(5), F(0, 2), 0, {"ab\r\ncd"})},
         {{kT5, "ab"}}},
        {"cutting the first line off the source place",
         {SetText(6, "a\nb\nc"), Str(Self(5), F(1, 3), Self(6)), SetText(7, "solo"),
          Str(Self(8), F(1, 3), Self(7))},
         {{kT5, "a"}, {kT6, "b\nc"}, {SelfOf(0, 8), "solo"}, {kT7, ""}}},
        {"cutting a three-byte first character",
         {SetText(6, nihon + "x"), Str(Self(5), F(1, 4), Self(6))},
         {{kT5, nihon.substr(0, 3)}, {kT6, nihon.substr(3) + "x"}}},
        {"cutting a display code as one character",
         {SetText(6, "\\c[2]x"), Str(Self(5), F(1, 4), Self(6))},
         {{kT5, "\x01\x06\x02\x0E\x0E\x10\x01"}, {kT6, "x"}}},
        {"cutting through the place a place names",
         {SetText(6, "pq"), Set(Self(1), kT6), Str(Self(5), F(2, 4), Self(1))},
         {{kT5, "p"}, {kT6, "q"}}},
        {"the last character",
         {SetText(6, "abc"), Str(Self(5), F(1, 1, kAlternate), Self(6)), SetText(7, "ab" + smile),
          Str(Self(8), F(1, 1, kAlternate), Self(7)), SetText(9, ""),
          Str(Self(9), F(1, 1, kAlternate), Self(9))},
         {{kT5, "c"}, {kT6, "ab"}, {SelfOf(0, 8), smile}, {kT7, "ab"}, {SelfOf(0, 9), ""}}},
        {"display codes removed",
         {Str(Self(5), F(0, 0, kAlternate), 0, {"\\c[2]red\\f[9]!"})},
         {{kT5, "red!"}}},
        // Searching the current text.
        {"remove every occurrence, again from the start",
         {SetText(5, "banana"), Str(Self(5), F(0, 8), 0, {"an"})},
         {{kT5, "ba"}}},
        {"replace never searches the replacement",
         {SetText(5, "aa"), Str(Self(5), F(0, 9), 0, {"a", "aa"}), SetText(6, "x-y-z"),
          Str(Self(6), F(0, 9), 0, {"-", nihon}), SetText(7, "same"),
          Str(Self(7), F(0, 9), 0, {"", "never"})},
         {{kT5, "aaaa"}, {kT6, "x" + nihon + "y" + nihon + "z"}, {kT7, "same"}}},
        {"replace goes on after the whole searched text of several bytes",
         {SetText(5, "one--two--three"), Str(Self(5), F(0, 9), 0, {"--", "+"}),
          SetText(6, "x" + nihon + "y" + nihon), Str(Self(6), F(0, 9), 0, {nihon, "-"})},
         {{kT5, "one+two+three"}, {kT6, "x-y-"}}},
        {"before and after",
         {SetText(5, "abc"), Str(Self(5), F(0, 10), 0, {"b"}), SetText(6, "abc"),
          Str(Self(6), F(0, 11), 0, {"b"}), SetText(7, "abc"), Str(Self(7), F(0, 10), 0, {"x"}),
          SetText(8, "abc"), Str(Self(8), F(0, 11), 0, {"x"})},
         {{kT5, "a"}, {kT6, "c"}, {kT7, "<<NotFound>>"}, {SelfOf(0, 8), "<<NotFound>>"}}},
        {"before and after a text of several bytes",
         {SetText(5, "one--two--three"), Str(Self(5), F(0, 11), 0, {"--"}),
          SetText(6, "x" + nihon + "y"), Str(Self(6), F(0, 11), 0, {nihon}),
          SetText(7, "ab" + nihon + "cd"), Str(Self(7), F(0, 10), 0, {nihon + "c"})},
         {{kT5, "two--three"}, {kT6, "y"}, {kT7, "ab"}}},
        // Queries.
        {"tile and character queries outside their ranges",
         {Str(Self(5), F(0, 5), 0, {"<<GET_TILE_FILENAME>>32"}),
          Str(Self(6), F(0, 5), 0, {"<<GET_MAPEV_FILENAME>>-1"}),
          Str(Self(7), F(0, 5), 0, {"<<GET_MAPEV_FILENAME>>99"})},
         {{kT5, "<<NotFound>>"}, {kT6, "<<NotFound>>"}, {kT7, "<<NotFound>>"}}},
        {"widths",
         {Str(Self(5), F(0, 5), 0, {"<<CUT_STRING_WIDTH_COUNT=4>>abcdef"}),
          Str(Self(6), F(0, 5), 0, {"<<CUT_STRING_WIDTH_COUNT=4abcdef"}),
          Str(Self(1), F(0, 5), 0, {"<<GET_STRING_WIDTH_COUNT>>a\\b"}),
          Str(Self(2), F(0, 5), 0, {"<<GET_STRING_WIDTH_COUNT>>" + nihon}),
          Str(Self(7), F(0, 5), 0, {"<<CUT_STRING_WIDTH_COUNT=3>>" + nihon})},
         {{kT5, "abcd"}, {kT6, "<<CUT_STRING_WIDTH_COUNT=4abcdef"}, {kT7, nihon.substr(0, 3)}},
         {{kN1, 3}, {SelfOf(0, 2), 4}}},
        {"names of events",
         {Str(Self(1), F(0, 5), 0, {"<<GET_COMMONEVENT_ID_FROM_NAME>>starter"}),
          Str(Self(2), F(0, 5), 0, {"<<GET_COMMONEVENT_ID_FROM_NAME>>nobody"}),
          Str(Self(3), F(0, 5), 0, {"<<GET_MAPEVENT_ID_FROM_NAME>>door"}),
          Str(Self(4), F(0, 5), 0, {"<<GET_MAPEVENT_ID_FROM_NAME>>window"}),
          Str(Self(5), F(0, 5), 0, {"<<GET_MAPEVENT_NAME_FROM_ID>>3"}),
          Str(Self(6), F(0, 5), 0, {"<<GET_MAPEVENT_NAME_FROM_ID>>5"}),
          Str(Self(7), F(0, 5), 0, {"<<GET_MAPEVENT_NAME_FROM_ID>>4"}),
          Str(Self(8), F(0, 5), 0, {"<<GET_MAPEVENT_NAME_FROM_ID>>6"})},
         {{kT5, "door"}, {kT6, "<<NotFound>>"}, {kT7, "chest"}, {SelfOf(0, 8), "later twin"}},
         {{kN1, 0}, {SelfOf(0, 2), -1}, {SelfOf(0, 3), 3}, {SelfOf(0, 4), -1}}},
        {"files that exist",
         {Str(Self(1), F(0, 5), 0, {"<<GET_FILE_EXIST>>list/a.txt"}),
          Str(Self(2), F(0, 5), 0, {"<<GET_FILE_EXIST>>list/none.txt"}),
          Str(Self(3), F(0, 5), 0, {"<<GET_FILE_EXIST>>/etc/hostname"})},
         {},
         {{kN1, 1}, {SelfOf(0, 2), 0}, {SelfOf(0, 3), 0}}},
        {"graphics of characters and tile sets",
         {Str(Self(5), F(0, 5), 0, {"<<GET_MAPEV_FILENAME>>3"}),
          Str(Self(6), F(0, 5), 0, {"<<GET_MAPEV_FILENAME>>4"}),
          Str(Self(7), F(0, 5), 0, {"<<GET_TILE_FILENAME>>1"}),
          Str(Self(8), F(0, 5), 0, {"<<GET_MAPEV_FILENAME>>-8"}),
          Str(Self(9), F(0, 5), 0, {"<<GET_MAPEV_FILENAME>>-3"})},
         {{kT5, "door.png"},
          {kT6, "<TILE>37"},
          {kT7, "water.png"},
          {SelfOf(0, 8), "<<NotFound>>"},
          {SelfOf(0, 9), ""}}},
        {"the base image of the tile set",
         {Str(Self(5), F(0, 5), 0, {"<<GET_TILE_FILENAME>>0"})},
         {{kT5, "base.png"}}},
        {"names of pictures",
         {Cmd(CommandCode::kPicture, {0, 1, 0, 1, 1, 1, 255, 0, 0, 100, 0, 0, 6579300, 0, 1}, 0,
              {"Picture/p.png"}),
          Cmd(CommandCode::kPicture, {2 << 4, 2, 0, 1, 1, 1, 255, 0, 0, 100, 0, 0, 6579300, 0, 2},
              0, {"hello"}),
          Str(Self(5), F(0, 5), 0, {"<<GET_FILENAME_FROM_PICTURE>>1"}),
          Str(Self(6), F(0, 5), 0, {"<<GET_FILENAME_FROM_PICTURE>>2"}),
          Str(Self(7), F(0, 5), 0, {"<<GET_FILENAME_FROM_PICTURE>>3"})},
         {{kT5, "Picture/p.png"}, {kT6, "hello"}, {kT7, "<<NotFound>>"}}},
        {"a text with an unknown query is a file name",
         {Str(Self(5), F(0, 5), 0, {"<<NOPE>>"})},
         {{kT5, "<NoFile>"}}},
        // Files.
        {"reading UTF-8 with a byte-order mark, cut at a zero byte",
         {Str(Self(5), F(0, 5), 0, {"text/utf8.txt"})},
         {{kT5, "h\xC3\xA9llo"}}},
        {"reading the game's code page",
         {Str(Self(5), F(0, 5), 0, {"TEXT/SJIS.TXT"})},
         {{kT5, nihon}}},
        {"reading expands the value codes in the file",
         {Set(Self(1), 12), Str(Self(5), F(0, 5), 0, {"text/codes.txt"})},
         {{kT5, "n=12"}}},
        {"reading a file that is not there",
         {Str(Self(5), F(0, 5), 0, {"text/none.txt"})},
         {{kT5, "<NoFile>"}}},
        {"an undecodable byte is reported and moved alone",
         {Str(Self(6), F(0, 5), 0, {"text/bad.txt"}, 1), Str(Self(5), F(1, 4), Self(6))},
         {{kT5, "\x80"}, {kT6, "ab"}},
         {},
         1},
        {"writing a text with a byte-order mark and CR LF",
         {SetText(5, "one\ntwo"), Str(Self(5), F(0, 6), 0, {"out/sub/w.txt"}, 1)},
         {{kT5, "one\ntwo"}},
         {},
         0,
         {{"out/sub/w.txt", "\xEF\xBB\xBFone\r\ntwo"}}},
        {"writing into a BasicData folder is refused",
         {SetText(5, "x"), Str(Self(5), F(0, 6), 0, {"mine/BasicData/x.dat"})},
         {{kT5, "x"}},
         {},
         1,
         {{"mine/BasicData/x.dat", ""}}},
        {"a folder list in name order, and lists that fail",
         {Str(Self(5), F(0, 7), 0, {"list"}), Str(Self(6), F(0, 7), 0, {"nothing"}),
          Str(Self(7), F(0, 7), 0, {"list/a.txt"})},
         {{kT5, "a.txt\nb.txt\nsub"}, {kT6, "<<ERROR>>"}, {kT7, "<<ERROR>>"}}},
        {"Base64 of files",
         {Str(Self(5), F(0, 14), 0, {"b64/abc.bin"}), Str(Self(6), F(0, 14), 0, {"b64/zero.bin"}),
          Str(Self(7), F(0, 14), 0, {"b64/none.bin"})},
         {{kT5, "YWJj"}, {kT6, "YQBi"}, {kT7, "<NoFile>"}}},
        {"Base64 refuses the game's data files",
         {SetText(5, "keep"), Str(Self(5), F(0, 14), 0, {"b64/CDataBase.DAT"}),
          Str(Self(5), F(0, 14), 0, {"Data/MapData/Start.MPS"})},
         {{kT5, "keep"}},
         {},
         2},
        // Names outside the game folder touch nothing.
        {"parent folders and drives are refused quietly outside test play",
         {SetText(5, "keep"), Str(Self(5), F(0, 5), 0, {"../x.txt"}),
          Str(Self(5), F(0, 14), 0, {"C:/x.txt"}), Str(Self(5), F(0, 6), 0, {"../w.txt"})},
         {{kT5, "keep"}},
         {},
         0,
         {{"../w.txt", ""}}},
        {"absolute names are refused with a message",
         {SetText(5, "keep"), Str(Self(5), F(0, 5), 0, {"/etc/hostname"}),
          Str(Self(5), F(0, 14), 0, {"/etc/hostname"}),
          Str(Self(5), F(0, 6), 0, {"/tmp/pelta_string_write.txt"}),
          Str(Self(6), F(0, 7), 0, {"/etc"})},
         {{kT5, "keep"}, {kT6, "<<ERROR>>"}},
         {},
         3},
    };
}

// Runs every table row in its own game built from the shared files, for one frame each, and checks
// the results.
TEST(StringOperation, TheTableOfOperationsFlagsAndFiles) {
    // The precompiler leaves 122 as it is: the common events run as the player runs them.
    for (const StringCase& c : Cases()) {
        // Tags every failure inside this iteration with the row's name, so a mismatch points to
        // its row.
        SCOPED_TRACE(c.name);
        {
            test_support::FrameDriverOptions options;
            options.files = GameFiles();
            test_support::FrameDriver game(StringGame(c.commands), options);
            // An ASSERT here stops the whole test, not only this row, when a run does not return
            // 0.
            ASSERT_EQ(game.Run(1), 0);
            for (const auto& [id, text] : c.texts) {
                EXPECT_EQ(game.StringVariable(id), text) << id;
            }
            for (const auto& [id, value] : c.numbers) EXPECT_EQ(game.Variable(id), value) << id;
            // The count is compared exactly, so a row that expects refusals to stay quiet fails if
            // any message appears.
            EXPECT_EQ(game.Errors().size(), c.errors);
            for (const auto& [file, content] : c.files) {
                EXPECT_EQ(game.ReadFile(file), content) << file;
                // An empty expected content means the file must not exist at all, because ReadFile
                // alone cannot tell a missing file from an empty one.
                if (content.empty()) {
                    EXPECT_FALSE(std::filesystem::exists(game.PathOf(file)));
                }
            }
        }
    }
    // The absolute-name row tries to write this path. It is checked after the loop, so no row may
    // have created it.
    EXPECT_FALSE(std::filesystem::exists("/tmp/pelta_string_write.txt"));
}

// With the Test_Of_Main argument, refusals that the table row keeps quiet each add an error. A
// read through a parent folder, a write with an empty name and a list of ../ make three.
TEST(StringOperation, TestPlayShowsTheRefusalsOfParentFoldersAndEmptyNames) {
    test_support::FrameDriverOptions options;
    options.arguments = {"Test_Of_Main"};
    options.files = GameFiles();
    test_support::FrameDriver game(
        StringGame({SetText(5, "keep"), Str(Self(5), F(0, 5), 0, {"../x.txt"}),
                    Str(Self(5), F(0, 6), 0, {""}), Str(Self(6), F(0, 7), 0, {"../"})}),
        options);
    ASSERT_EQ(game.Run(1), 0);
    // The refused read leaves place 5 as it was.
    EXPECT_EQ(game.StringVariable(kT5), "keep");
    // A refused folder list still writes <<ERROR>> into its target.
    EXPECT_EQ(game.StringVariable(kT6), "<<ERROR>>");
    EXPECT_EQ(game.Errors().size(), 3u);
}

TEST(StringOperation, NamesThroughALinkOutOfTheGameFolderAreRefused) {
    // "out" in the game folder links to a folder outside it: reading, writing (into the link and
    // into new folders below it), listing and the file query through it are all refused.
    test_support::TempDir outside;
    outside.Write("secret.txt", "secret");
    test_support::FrameDriverOptions options;
    options.files = GameFiles();
    test_support::FrameDriver game(
        StringGame({SetText(5, "keep"), Str(Self(5), F(0, 5), 0, {"out/secret.txt"}),
                    Str(Self(5), F(0, 6), 0, {"out/written.txt"}),
                    Str(Self(5), F(0, 6), 0, {"OUT/new/deeper.txt"}),
                    Str(Self(6), F(0, 7), 0, {"out"}),
                    Str(Self(1), F(0, 5), 0, {"<<GET_FILE_EXIST>>out/secret.txt"}),
                    Str(Self(7), F(0, 5), 0, {"list/a.txt"})}),
        options);
    // The link is made after the driver is built, since PathOf names a path in its game folder. It
    // is made before Run, so every command meets it.
    std::filesystem::create_directory_symlink(outside.path(), game.PathOf("out"));
    ASSERT_EQ(game.Run(1), 0);
    // The refused read leaves keep in place 5, and neither refused write replaces it.
    EXPECT_EQ(game.StringVariable(kT5), "keep");
    EXPECT_EQ(game.StringVariable(kT6), "<<ERROR>>");
    // The exist query through the link answers 0 even though secret.txt is there.
    EXPECT_EQ(game.Variable(kN1), 0);
    // A name inside the game folder is still read.
    EXPECT_EQ(game.StringVariable(kT7), "a");
    EXPECT_EQ(game.Errors().size(), 3u);
    std::vector<std::string> outside_names;
    // Walks everything below the outside folder. Finding only secret.txt shows that the writes
    // through the link created neither a file nor a folder there.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(outside.path())) {
        outside_names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(outside_names, std::vector<std::string>{"secret.txt"});
    // The outside file's content is unchanged as well.
    EXPECT_EQ(outside.Read("secret.txt"), "secret");
}

TEST(StringOperation, TheSoundTimeQueryMeasuresTheFile) {
    // Half a second of sound answers 500; a file that cannot be loaded and a name outside the
    // game folder answer -1, quietly.
    test_support::FrameDriverOptions options;
    options.files = GameFiles();
    // 11025 samples at 22050 per second make half a second, which the query answers as 500.
    const std::vector<uint8_t> wav =
        test_sounds::Wav(test_sounds::Sine(22050, 440, 11025), 22050, 1);
    options.files["Sound/half.wav"] = std::string(wav.begin(), wav.end());
    // This holds only a header text with no sound data, so it cannot be loaded and answers -1.
    options.files["Sound/broken.wav"] = "RIFF....WAVE";
    test_support::FrameDriver game(
        StringGame({Str(Self(1), F(0, 5), 0, {"<<GET_SOUNDTIME>>Sound/half.wav"}),
                    Str(Self(2), F(0, 5), 0, {"<<GET_SOUNDTIME>>Sound/broken.wav"}),
                    Str(Self(3), F(0, 5), 0, {"<<GET_SOUNDTIME>>a.ogg"}),
                    Str(Self(4), F(0, 5), 0, {"<<GET_SOUNDTIME>>../Sound/half.wav"})}),
        options);
    ASSERT_EQ(game.Run(1), 0);
    EXPECT_EQ(game.Variable(kN1), 500);
    EXPECT_EQ(game.Variable(SelfOf(0, 2)), -1);
    // a.ogg is not among the files, so it answers -1 too.
    EXPECT_EQ(game.Variable(SelfOf(0, 3)), -1);
    // The parent-folder name answers -1 without a message, as the empty error list below confirms.
    EXPECT_EQ(game.Variable(SelfOf(0, 4)), -1);
    EXPECT_TRUE(game.Errors().empty());
}

// The entry the string-input box holds open for the player's typing.
const kit::TextEntry* OpenEntry() {
    const kit::TextEntrySet& entries = StringInputEntries();
    return entries.Find(entries.Active());
}

// Each pass runs one input length. The first input opens one box and keeps it open through three
// frames until a cancel key ends it, so the later commands never run.
TEST(StringOperation, StringInputOpensTheBoxOnceAndLaterInputsWait) {
    // Nobody types, so the first input stays open and the second one waits for it.
    for (const auto& [operand, expected] :
         std::vector<std::pair<int32_t, int32_t>>{{2, 4}, {10000, 5000}, {100, 100}}) {
        SCOPED_TRACE(operand);
        test_support::FrameDriverOptions options;
        options.files = GameFiles();
        // Place 5 starts with two backslashes. The first input (source kind 3) targets it with
        // bits 12 and 13, the second targets place 6 with length 5, and the final Set shows
        // whether the run ever got past the inputs.
        test_support::FrameDriver game(
            StringGame({SetText(5, "a\\\\b"), Str(Self(5), F(3, 0, (1 << 12) | (1 << 13)), operand),
                        Str(Self(6), F(3, 0), 5), Set(Self(1), 1)}),
            options);
        const int32_t max_length = expected;  // a structured binding cannot be captured
        // Stays 0 until frame 1 records the handle, so the later check that it changed shows the
        // callback ran.
        int32_t first_handle = 0;
        bool cancelled = false;
        // Called once per frame with the frame number, counted from 1.
        auto look_at_box = [&](int frame) {
            const kit::TextEntrySet& entries = StringInputEntries();
            // There is exactly one entry every frame, so the waiting second input has not opened a
            // box of its own.
            ASSERT_EQ(entries.Count(), 1u) << frame;
            const kit::TextEntry* entry = OpenEntry();
            ASSERT_NE(entry, nullptr) << frame;
            // The same entry every frame: the box was opened once.
            if (frame == 1) first_handle = entries.Active();
            EXPECT_EQ(entries.Active(), first_handle) << frame;
            // A game in UTF-8 of the current editor takes the length as it is written.
            EXPECT_EQ(entry->MaxCharacters(), max_length) << frame;
            // The place held two backslashes, but the box shows one.
            EXPECT_EQ(entry->Text(), "a\\b") << frame;
            // Frame 3 is the last one run, so the cancel is fed only after the box has stayed open
            // for two frames.
            if (frame == 3) {
                // The entry was made cancellable: a cancel key ends it as cancelled.
                StringInputEntries().Feed(
                    {{kit::TextInputEvent::Kind::kKey, "", 0, kit::TextInputEvent::Key::kCancel}});
                cancelled = StringInputEntries().Status(first_handle) == kit::kEntryCancelled;
            }
        };
        // The callback goes in the second slot of FrameCallbacks, and the first slot is left
        // empty.
        ASSERT_EQ(game.Run(3, test_support::FrameCallbacks{{}, look_at_box}), 0);
        EXPECT_NE(first_handle, 0);
        EXPECT_TRUE(cancelled);
        // A cancelled input leaves place 5 empty rather than keeping its earlier text.
        EXPECT_EQ(game.StringVariable(kT5), "");
        // Place 1 is still 0, so the Set after the second input never ran in these three frames.
        EXPECT_EQ(game.Variable(kN1), 0);
        EXPECT_TRUE(game.Errors().empty());
    }
}

TEST(StringOperation, AGameInItsCodePageWritesAndReadsItsCodePage) {
    // Texts inside the runtime are UTF-8; files of a game whose data are in code page 932 are
    // written in that code page and read back from it, and its string inputs allow half as
    // many characters again.
    const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC";
    test_support::FrameDriverOptions options;
    options.files = GameFiles();
    // The code-page text is written to a file, a code-page file is read, the written file is read
    // back, and a string input of length 10 is opened.
    json game_description =
        StringGame({SetText(5, nihon + "\n!"), Str(Self(5), F(0, 6), 0, {"out/cp.txt"}),
                    Str(Self(6), F(0, 5), 0, {"text/sjis.txt"}),
                    Str(Self(7), F(0, 5), 0, {"out/cp.txt"}), Str(Self(8), F(3, 0), 10)});
    // Turning utf8 off makes the game use its code page for files and for input lengths.
    game_description["settings"]["utf8"] = false;
    test_support::FrameDriver game(game_description, options);
    int32_t box_length = 0;
    // Records the active entry's length; with one frame run, this is the box of the input into
    // place 8.
    auto look_at_box = [&box_length](int) {
        if (const kit::TextEntry* entry = OpenEntry()) box_length = entry->MaxCharacters();
    };
    ASSERT_EQ(game.Run(1, test_support::FrameCallbacks{{}, look_at_box}), 0);
    // The written file holds the same code-page bytes as sjis.txt, with the newline turned into CR
    // LF. No byte-order mark is added, unlike the UTF-8 write in the table.
    EXPECT_EQ(game.ReadFile("out/cp.txt"), "\x93\xfa\x96\x7b\r\n!");
    EXPECT_EQ(game.StringVariable(kT6), nihon);
    // Reading back turns CR LF into a newline again and the code-page bytes into UTF-8.
    EXPECT_EQ(game.StringVariable(kT7), nihon + "\n!");
    // The length is 10 plus half again: 10 + 5 = 15.
    EXPECT_EQ(box_length, 15);
    EXPECT_TRUE(game.Errors().empty());
}

}  // namespace
