// Byte-exact checks of the event-data writers against the documented layouts, so that the
// writers can serve as the reference for the runtime's readers.

#include "event_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common_writer.h"
#include "game_description.h"
#include "map_writer.h"
#include "support/temp_dir.h"
#include "tileset_writer.h"

namespace {

// Each int becomes one byte through a char cast, so 0xFF gives the byte 0xFF and a 0 stays inside
// the string.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// A fresh writer per command keeps the bytes to that command alone; utf8 false asks for the
// code-page form of texts.
std::string CommandBytes(const nlohmann::json& command, bool utf8 = true) {
    gamebuild::EventByteWriter out(utf8);
    gamebuild::WriteEventCommand(out, command);
    return out.bytes();
}

// The first byte counts the int slots, code plus args: 1 for {}, 2 for code 121 with one arg. Each
// int is four little-endian bytes. Then come the indent byte, the string count, and each string as
// a four-byte length counting its NUL. The last byte is 0 without a route and 1 with one. In the
// route case -1 shows as four 0xFF bytes, and "x" as a length byte 2 followed by x and NUL.
TEST(EventWriter, WritesCommandsInTheDataFileForm) {
    struct Case {
        const char* json;
        std::string bytes;
    };
    const Case cases[] = {
        {R"({})", Bytes({1, 0, 0, 0, 0, 0, 0, 0})},
        {R"({"code":121,"args":[7],"indent":2})", Bytes({2, 121, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0})},
        {R"({"code":101,"strings":["ab"]})",
         Bytes({1, 101, 0, 0, 0, 0, 1, 3, 0, 0, 0, 'a', 'b', 0, 0})},
        {R"({"code":201,"route":{"move_type":1,"commands":[{"code":5,"args":[-1],"text":"x"}]}})",
         Bytes({1, 201, 0, 0, 0, 0, 0,    1,    3,    3,    3, 1,   3, 2,
                1, 0,   0, 0, 5, 1, 0xFF, 0xFF, 0xFF, 0xFF, 2, 'x', 0})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommandBytes(nlohmann::json::parse(c.json)), c.bytes) << c.json;
    }
}

// A list starts with a four-byte count that includes the end command, so one command gives 2. The
// end command has one slot holding -1, written as four 0xFF bytes, followed by zero indent, string
// count and last byte.
TEST(EventWriter, EndsEveryListWithTheEndCommand) {
    gamebuild::EventByteWriter out;
    gamebuild::WriteEventCommandList(out, nlohmann::json::parse(R"([{"code":101}])"));
    EXPECT_EQ(out.bytes(), Bytes({2, 0,    0,    0,    1,    101, 0, 0, 0, 0, 0, 0,  //
                                  1, 0xFF, 0xFF, 0xFF, 0xFF, 0,   0, 0}));
}

// The string count 1 and a length of 3, two bytes plus the NUL, show the text was stored in a
// two-byte code-page form rather than as its three UTF-8 bytes.
TEST(EventWriter, ConvertsTextsToTheCodePageOfACodePageFile) {
    const auto bytes = CommandBytes(nlohmann::json::parse(R"({"strings":["あ"]})"), false);
    EXPECT_EQ(bytes, Bytes({1, 0, 0, 0, 0, 0, 1, 3, 0, 0, 0, 0x82, 0xA0, 0, 0}));
}

// A route command's text length is one byte counting the NUL: 254 letters give 255, while 255
// letters would need 256.
TEST(EventWriter, RefusesRouteCommandsTheFormatCannotHold) {
    gamebuild::EventByteWriter out;
    EXPECT_THROW(gamebuild::WriteRouteCommand(out, nlohmann::json{{"text", std::string(255, 'a')}}),
                 std::runtime_error);
    EXPECT_NO_THROW(
        gamebuild::WriteRouteCommand(out, nlohmann::json{{"text", std::string(254, 'a')}}));
}

TEST(EventWriter, WritesTheSmallestFilesOfEachKind) {
    // Plain headers with the kind letter, UTF-8 marker, then version, count 0, trailer.
    EXPECT_EQ(gamebuild::WriteCommonEventFile(nlohmann::json::object()),
              Bytes({0, 'Z', 0, 0, 'O', 'R', 'U', 'V', 'C', 0, 0x90, 0, 0, 0, 0, 0x90}));
    EXPECT_EQ(gamebuild::WriteTilesetFile(nlohmann::json::object()),
              Bytes({0, 'Z', 0, 0, 'O', 'R', 'U', 'V', 'M', 0, 0xD2, 0, 0, 0, 0, 0xCF}));
    EXPECT_EQ(gamebuild::WriteExtraCommonEventFile(nlohmann::json::object()),
              Bytes({0x6D, 0x38, 0x0C, 0x03, 0, 0, 0, 0}));
    // For the map only three parts are checked: the kind letters at offset 10, the byte at 16
    // under utf8 false, and everything from byte 20 on.
    const std::string map =
        gamebuild::WriteMapFile(nlohmann::json::parse(R"({"width":1,"height":1,"utf8":false})"));
    EXPECT_EQ(map.substr(10, 5), "ZORVM");
    EXPECT_EQ(map[16], 0);
    EXPECT_EQ(map.substr(20),
              Bytes({0, 0, 0, 0, 'f', 1, 0, 0, 0, 0, 0,    0,    0,    0,    1,   0,
                     0, 0, 1, 0, 0,   0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x66}));
}

// The second seed, 7, goes to byte 3 and the sum goes to byte 2. With no seeds, as in the smallest
// file above, both bytes stay 0.
TEST(EventWriter, StoresTheBodySumWhenASeedIsSet) {
    const auto file = gamebuild::WriteCommonEventFile(
        nlohmann::json::parse(R"({"seeds":[0,7,0],"version":1,"trailer":2})"));
    EXPECT_EQ(static_cast<uint8_t>(file[3]), 7);
    EXPECT_EQ(static_cast<uint8_t>(file[2]), 3);  // 1 + 0 + 0 + 0 + 0 + 2
}

// raw_commands writes the command slot as given, so -1 shows as four 0xFF bytes. substr(8) skips
// the eight-byte header that makes up the whole of the smallest extra file.
TEST(EventWriter, WritesTheCommonEventMarkerChain) {
    const auto file = gamebuild::WriteExtraCommonEventFile(nlohmann::json::parse(
        R"({"events":[{"sections":0,"extra_bytes":[],"raw_commands":true,
                       "commands":[{"code":-1}]}]})"));
    // marker, id, trigger, variable, value, options, name, one command, no extra bytes, 0x8E
    EXPECT_EQ(file.substr(8),
              Bytes({1, 0, 0, 0, 0, 0x20, 0x80, 0x84, 0x1E, 0,    0, 0, 0, 0, 0, 0, 1, 0,   0, 0,
                     0, 1, 0, 0, 0, 1,    0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x8E}));
}

// Common events and tilesets land under Data/BasicData, the map under Data by its file name, and
// the extra common-event file by its own name at the output folder's root.
TEST(EventWriter, PlacesEventDataWhereTheRuntimeLooks) {
    test_support::TempDir dir;
    gamebuild::WriteGame(nlohmann::json::parse(R"({
        "common_events": {}, "tilesets": {"format": 2},
        "maps": [{"file": "MapData/Map000.mps"}],
        "extra_common_events": [{"file": "more.common"}]})"),
                         dir.path(), dir.path() / "game");
    for (const char* file : {"Data/BasicData/CommonEvent.dat", "Data/BasicData/TileSetData.dat",
                             "Data/MapData/Map000.mps", "more.common"}) {
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "game" / file)) << file;
    }
    // With format 2 the byte at offset 10 is 0xD0, where the empty description gives 0xD2.
    EXPECT_EQ(dir.Read("game/Data/BasicData/TileSetData.dat")[10], '\xD0');
}

}  // namespace
