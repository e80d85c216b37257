// Event commands and move routes: round trips through gamebuild's writer and the readers, in
// both text forms, the edge cases of the format and the save form of routes.

#include "data/events/event_command.h"

#include <gtest/gtest.h>

#include "core/stream/save_stream.h"
#include "data/events/move_route.h"
#include "event_test_support.h"
#include "event_writer.h"

namespace {

using event_test::StreamOf;

EventCommand ReadCommand(const nlohmann::json& json, bool utf8 = true) {
    gamebuild::EventByteWriter out(utf8);
    gamebuild::WriteEventCommand(out, json);
    DataStream stream = StreamOf(out.bytes(), utf8);
    EventCommand command;
    EXPECT_TRUE(ReadEventCommand(stream, command));
    EXPECT_TRUE(stream.AtEnd());
    return command;
}

TEST(EventCommandRead, RoundTripsCommandsOfEachShape) {
    struct Case {
        const char* json;
        std::vector<int32_t> ints;
        int indent;
        std::vector<std::string> texts;
        size_t routes;
    };
    const Case cases[] = {
        {R"({})", {0}, 0, {}, 0},
        {R"({"code":121,"args":[2000000,-5,2147483647],"indent":3})",
         {121, 2000000, -5, 2147483647},
         3,
         {},
         0},
        {R"({"code":101,"strings":["","hello","二行\n目"]})",
         {101},
         0,
         {"", "hello", "二行\n目"},
         0},
        {R"({"code":201,"args":[1],"indent":-2,"route":{}})", {201, 1}, -2, {}, 1},
    };
    for (const auto& c : cases) {
        const EventCommand command = ReadCommand(nlohmann::json::parse(c.json));
        EXPECT_EQ(command.IntArgs, c.ints) << c.json;
        EXPECT_EQ(command.Indent, c.indent) << c.json;
        EXPECT_EQ(command.StringArgs, c.texts) << c.json;
        EXPECT_EQ(command.MoveRoutes().size(), c.routes) << c.json;
    }
}

TEST(EventCommandRead, ReadingOverACommandLeavesNothingOfItBehind) {
    for (const bool utf8 : {true, false}) {
        gamebuild::EventByteWriter out(utf8);
        gamebuild::WriteEventCommand(
            out, nlohmann::json::parse(R"({"code":201,"args":[1,2,3,4,5,6,7,8],"indent":2,
                                           "strings":["a","b"],"route":{}})"));
        gamebuild::WriteEventCommand(out, nlohmann::json::parse(R"({"code":7})"));
        DataStream stream = StreamOf(out.bytes(), utf8);
        EventCommand command;
        ReadEventCommand(stream, command);
        ASSERT_EQ(command.StringArgs.size(), 2u);
        ASSERT_EQ(command.MoveRoutes().size(), 1u);
        ReadEventCommand(stream, command);
        EXPECT_EQ(command.IntArgs, std::vector<int32_t>{7});
        EXPECT_EQ(command.Indent, 0);
        EXPECT_TRUE(command.StringArgs.empty());
        EXPECT_TRUE(command.MoveRoutes().empty());
    }
}

TEST(EventCommandRead, ConvertsCommandTextsButNotRouteTextsOfACodePageFile) {
    const EventCommand command = ReadCommand(
        nlohmann::json::parse(
            R"({"strings":["あいう"],"route":{"commands":[{"code":20,"text":"歩く.png"}]}})"),
        false);
    EXPECT_EQ(command.StringArgs, std::vector<std::string>{"あいう"});
    ASSERT_EQ(command.MoveRoutes().size(), 1u);
    EXPECT_EQ(command.MoveRoutes()[0].Commands[0].Text,
              gamebuild::Utf8ToWindowsCodePage("歩く.png", 932));
}

TEST(EventCommandRead, RoundTripsARouteWithEverySetting) {
    const EventCommand command = ReadCommand(nlohmann::json::parse(R"({"route":{
        "move_type":1, "animation_speed":6, "speed":5, "frequency":4, "flags":165, "options":5,
        "commands":[{"code":7,"args":[1,-2,3]},{"code":40,"text":"se.ogg"},{"code":255}]}})"));
    const MoveRoute& route = command.MoveRoutes().at(0);
    EXPECT_EQ(route.MoveType, 1);
    EXPECT_EQ(route.AnimationSpeed, 6);
    EXPECT_EQ(route.Speed, 5);
    EXPECT_EQ(route.Frequency, 4);
    EXPECT_EQ(route.Flags, 0xA5);
    EXPECT_EQ(route.RouteOptions, 5);
    ASSERT_EQ(route.Commands.size(), 3u);
    EXPECT_EQ(route.Commands[0].IntArgs, (std::vector<int32_t>{1, -2, 3}));
    EXPECT_EQ(route.Commands[1].Text, "se.ogg");
    EXPECT_EQ(route.Commands[2].Code, 255);
    EXPECT_EQ(route.HasSteppingAnimation(), 1);
    EXPECT_EQ(route.HasWalkingAnimation(), 0);
    EXPECT_EQ(route.HasDirectionFix(), 1);
    EXPECT_EQ(route.IsAlwaysOnTop(), 0);
    EXPECT_EQ(route.HasTallFootprint(), 1);
    EXPECT_EQ(route.IsShiftedHalfTileUp(), 0);
    EXPECT_EQ(route.IsShiftedHalfTileLeft(), 1);
}

// Hand-made bytes for the shapes that gamebuild does not write.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

TEST(EventCommandRead, ReadsTheEdgesOfTheFormat) {
    // n = 0 leaves no code at all.
    DataStream empty = StreamOf(Bytes({0, 0, 0, 0}));
    EventCommand command;
    ReadEventCommand(empty, command);
    EXPECT_TRUE(command.IntArgs.empty());

    // A route flag of 0x80 or above means no route; L = 1 is the empty text.
    DataStream flagged = StreamOf(Bytes({1, 5, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0x80}));
    ReadEventCommand(flagged, command);
    EXPECT_TRUE(command.MoveRoutes().empty());
    EXPECT_EQ(command.StringArgs, std::vector<std::string>{""});
    EXPECT_TRUE(flagged.AtEnd());

    // A route text of 254 bytes (length byte 255) comes back whole.
    gamebuild::EventByteWriter out;
    gamebuild::WriteRouteCommand(out, nlohmann::json{{"text", std::string(254, 'q')}});
    DataStream long_text = StreamOf(out.bytes());
    RouteCommand route_command;
    ReadRouteCommand(long_text, route_command);
    EXPECT_EQ(route_command.Text, std::string(254, 'q'));
}

TEST(EventCommandRead, RefusesCountsThatCannotBeRight) {
    const std::string cases[] = {
        Bytes({0x80, 0, 0, 0}),                                // negative integer count
        Bytes({1, 0, 0, 0, 0, 0, 0xFF, 0}),                    // negative text count
        Bytes({100, 1, 2, 3}),                                 // integers past the end
        Bytes({0, 0, 1, 0x10, 0, 0, 0, 'a'}),                  // text past the end
        Bytes({0, 0, 0, 1, 3, 3, 3, 0, 3, 2, 1, 0}),           // route cut inside its count
        Bytes({0, 0, 0, 1, 3, 3, 3, 0, 3, 2, 0x01, 0, 1, 0}),  // 65537 route commands
        Bytes({0, 0, 0, 1, 3, 3, 3, 0, 3, 2, 0xFF, 0xFF, 0xFF, 0xFF}),  // negative
        Bytes({0, 0, 0, 1, 3, 3, 3, 0, 3, 2, 1, 0, 0, 0, 7, 2, 0, 0}),  // route ints cut
    };
    for (const auto& bytes : cases) {
        DataStream stream = StreamOf(bytes);
        EventCommand command;
        EXPECT_THROW(ReadEventCommand(stream, command), DataStreamError);
    }
}

TEST(EventCommandRead, ReadsRoutesUpToTheirLimit) {
    std::string bytes = Bytes({3, 3, 3, 0, 3, 2, 0x00, 0x00, 0x01, 0x00});  // 65536 commands
    for (int i = 0; i < 65536; ++i) bytes += Bytes({1, 0, 0});
    DataStream stream = StreamOf(bytes);
    MoveRoute route;
    EXPECT_TRUE(ReadMoveRoute(stream, route));
    EXPECT_EQ(route.Commands.size(), 65536u);
}

// A route command takes 3 bytes at least (code, integer count, text length): routes of such
// commands are valid however many a file holds. Ten times the 18 routes of 65,536 commands that a
// bound of 1,000,000 commands and one per 16 bytes let through are read; a route stating one
// command more than its bytes hold is refused at its count.
TEST(EventCommandRead, RoutesOfAFileHoldTheCommandsTheirBytesHold) {
    std::string route = Bytes({3, 3, 3, 0, 3, 2, 0x00, 0x00, 0x01, 0x00});  // 65536 commands
    for (int i = 0; i < 65536; ++i) route += Bytes({i % 50, 0, 0});
    std::string bytes;
    for (int r = 0; r < 180; ++r) bytes += route;
    {
        DataStream stream = StreamOf(bytes);
        MoveRoute read;
        for (int r = 0; r < 180; ++r) ASSERT_NO_THROW(ReadMoveRoute(stream, read)) << r;
        EXPECT_TRUE(stream.AtEnd());
        ASSERT_EQ(read.Commands.size(), 65536u);
        EXPECT_EQ(read.Commands.back().Code, 65535 % 50);
    }
    bytes.resize(bytes.size() - 3);
    DataStream stream = StreamOf(bytes);
    MoveRoute read;
    for (int r = 0; r < 179; ++r) ReadMoveRoute(stream, read);
    const size_t last_route = stream.position;
    EXPECT_THROW(ReadMoveRoute(stream, read), DataStreamError);
    // Refused at its count, before its commands are made or read.
    EXPECT_EQ(stream.position, last_route + 10);
}

std::vector<EventCommand> ReadList(const std::string& bytes) {
    DataStream stream = StreamOf(bytes);
    std::vector<EventCommand> list;
    ReadEventCommandList(stream, list);
    return list;
}

TEST(EventCommandList, EndsEveryLoadedListWithTheEndCode) {
    // The file's last code is replaced, whatever it held.
    auto list = ReadList(Bytes({2, 0, 0, 0, 1, 101, 0, 0, 0, 0, 0, 0, 1, 7, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Code(), 101);
    EXPECT_EQ(list[1].IntArgs, std::vector<int32_t>{-1});
    // A last command with no integers gets the end code.
    list = ReadList(Bytes({1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(list.at(0).IntArgs, std::vector<int32_t>{-1});
    // An empty list holds the end command alone.
    list = ReadList(Bytes({0, 0, 0, 0}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Code(), kEndOfCommandList);
}

// A command takes 4 bytes at least (count, indent, text count and route flag: no integers, no
// texts): lists of such commands are valid however many a file holds. Ten times the four lists
// of 333,332 commands that a bound of 1,000,000 commands and one per 16 bytes let through are
// read; a list stating one command more than its bytes hold is refused at its count.
TEST(EventCommandList, HoldsTheCommandsItsBytesHold) {
    const auto lists = [](int count, int32_t per_list, int32_t stated) {
        std::string bytes;
        for (int l = 0; l < count; ++l) {
            bytes += Bytes({stated & 0xFF, (stated >> 8) & 0xFF, (stated >> 16) & 0xFF, 0});
            for (int32_t c = 0; c < per_list; ++c) bytes += Bytes({0, c % 7, 0, 0});
        }
        return bytes;
    };
    struct Case {
        const char* what;
        int lists;
        int32_t per_list, stated;
        bool read;
    } cases[] = {
        {"four lists of 3,333,320", 4, 3'333'320, 3'333'320, true},
        {"one more stated than the bytes hold", 1, 3'333'320, 3'333'321, false},
    };
    for (const Case& c : cases) {
        DataStream stream = StreamOf(lists(c.lists, c.per_list, c.stated));
        std::vector<EventCommand> list;
        const auto read_all = [&] {
            for (int l = 0; l < c.lists; ++l) ReadEventCommandList(stream, list);
        };
        if (c.read) {
            ASSERT_NO_THROW(read_all()) << c.what;
            EXPECT_TRUE(stream.AtEnd()) << c.what;
            ASSERT_EQ(list.size(), size_t(c.per_list)) << c.what;
            EXPECT_EQ(list[size_t(c.per_list) - 2].Indent, (c.per_list - 2) % 7) << c.what;
        } else {
            EXPECT_THROW(read_all(), DataStreamError) << c.what;
        }
    }
}

// The commands and route commands of one file take their smallest bytes from the file's bytes
// together: a route read inside a list cannot state more commands than the bytes left once the
// list's own commands are counted, though its count alone fits the bytes after it. The same
// bytes stating the commands they hold are read.
TEST(EventCommandList, ARouteInsideAListTakesWhatTheListLeaves) {
    // A list whose first command holds a route of `route_commands` commands of 3 bytes, then
    // `more` commands of 4 bytes; the list states `stated` commands.
    const auto list = [](int32_t stated, int32_t route_commands, int32_t more) {
        std::string bytes = Bytes({stated & 0xFF, (stated >> 8) & 0xFF, (stated >> 16) & 0xFF, 0});
        bytes += Bytes({0, 0, 0, 1, 3, 3, 3, 0, 3, 2, route_commands & 0xFF,
                        (route_commands >> 8) & 0xFF, 0, 0});
        bytes += std::string(size_t(route_commands) * 3, '\0');
        bytes += std::string(size_t(more) * 4, '\0');
        return bytes;
    };
    // 4 + 14 + 3 * 40,000 + 4 * 30,001 = 240,022 bytes, which hold the 30,002 commands stated.
    // Stated 60,004, the list's count alone fits the 240,018 bytes after it, and the route's
    // count the bytes after its own, but not what the list's commands leave of the file.
    {
        DataStream stream = StreamOf(list(30'002, 40'000, 30'001));
        std::vector<EventCommand> read;
        ASSERT_NO_THROW(ReadEventCommandList(stream, read));
        EXPECT_TRUE(stream.AtEnd());
        EXPECT_EQ(read.size(), 30'002u);
        EXPECT_EQ(read[0].MoveRoutes().size(), 1u);
    }
    DataStream stream = StreamOf(list(60'004, 40'000, 30'001));
    std::vector<EventCommand> read;
    try {
        ReadEventCommandList(stream, read);
        ADD_FAILURE() << "read";
    } catch (const DataStreamError& error) {
        // Refused at the route's count, not where the bytes run out.
        EXPECT_NE(std::string(error.what()).find("makes more records"), std::string::npos)
            << error.what();
        EXPECT_EQ(stream.position, 4u + 14u) << error.what();
    }
}

TEST(EventCommandList, RefusesCountsLargerThanTheData) {
    for (const auto& bytes : {Bytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}),
                              Bytes({0xFF, 0xFF, 0xFF, 0xFF}), Bytes({2, 0, 0, 0, 0, 0, 0, 0})}) {
        DataStream stream = StreamOf(bytes);
        std::vector<EventCommand> list;
        EXPECT_THROW(ReadEventCommandList(stream, list), DataStreamError);
    }
}

// The format read item by item, every item checked by the stream on its own: on damaged data
// the list reader must fail with the same message at the same place, and on whole data read the
// same commands.
void ReadListItemByItem(DataStream& stream, std::vector<EventCommand>& list) {
    const auto count_byte = [&stream] {
        const auto count = static_cast<int8_t>(stream.ReadByte());
        if (count < 0) throw DataStreamError("event command with a negative count");
        return count;
    };
    const int32_t count = stream.ReadInt32();
    if (count < 0) throw DataStreamError("command list with a negative count");
    stream.RequireItems(count, 4);
    list.assign(size_t(count), EventCommand());
    for (EventCommand& command : list) {
        const int ints = count_byte();
        stream.RequireItems(ints, 4);
        command.IntArgs.clear();
        for (int i = 0; i < ints; ++i) command.IntArgs.push_back(stream.ReadInt32());
        command.Indent = static_cast<int8_t>(stream.ReadByte());
        const int texts = count_byte();
        stream.RequireItems(texts, 4);
        std::vector<std::string> read;
        for (int i = 0; i < texts; ++i) read.push_back(stream.ReadText());
        command.StringArgs = read;
        if (static_cast<int8_t>(stream.ReadByte()) >= 1) {
            MoveRoute route;
            ReadMoveRoute(stream, route);
            command.SetMoveRoute(route);
        }
    }
    if (list.empty()) list.emplace_back();
    if (list.back().IntArgs.empty()) list.back().IntArgs.push_back(kEndOfCommandList);
    list.back().IntArgs[0] = kEndOfCommandList;
}

struct ListReadOutcome {
    std::vector<EventCommand> list;
    std::string error;
    size_t position = 0;
    int last_size = 0;
};

template <class Reader>
ListReadOutcome ReadOutcome(const std::string& bytes, bool utf8, Reader read) {
    DataStream stream = StreamOf(bytes, utf8);
    ListReadOutcome outcome;
    try {
        read(stream, outcome.list);
    } catch (const DataStreamError& error) {
        outcome.error = error.what();
    }
    outcome.position = stream.position;
    outcome.last_size = stream.last_size;
    return outcome;
}

void ExpectSameOutcome(const ListReadOutcome& got, const ListReadOutcome& want,
                       const std::string& where) {
    EXPECT_EQ(got.error, want.error) << where;
    EXPECT_EQ(got.position, want.position) << where;
    if (!want.error.empty()) return;
    EXPECT_EQ(got.last_size, want.last_size) << where;
    ASSERT_EQ(got.list.size(), want.list.size()) << where;
    for (size_t i = 0; i < want.list.size(); ++i) {
        EXPECT_EQ(got.list[i].IntArgs, want.list[i].IntArgs) << where << " command " << i;
        EXPECT_EQ(got.list[i].Indent, want.list[i].Indent) << where << " command " << i;
        EXPECT_EQ(got.list[i].StringArgs, want.list[i].StringArgs) << where << " command " << i;
        EXPECT_EQ(got.list[i].MoveRoutes().size(), want.list[i].MoveRoutes().size())
            << where << " command " << i;
    }
}

TEST(EventCommandList, ReadsWholeAndDamagedListsAsTheItemsDo) {
    // Commands of every shape: no integers, the inline most, more than a command keeps inside
    // itself, none to several texts, a route, and a last command that is not the end.
    const auto commands = nlohmann::json::parse(R"([
        {"code":121,"args":[2000000,5,0,4],"indent":0},
        {"code":101,"strings":["Hello there, traveller."],"indent":1},
        {"code":0},
        {"code":150,"args":[1,2,3,4,5,6,7,8,9,10],"strings":["a","","日本語"],"indent":-3},
        {"code":201,"args":[-2],"route":{"commands":[{"code":1},{"code":40,"text":"se.ogg"}]}},
        {"code":250,"args":[1,2,3,4,5,6],"strings":["x","y","z","w","v"]},
        {"code":499,"indent":2}
    ])");
    for (const bool utf8 : {true, false}) {
        gamebuild::EventByteWriter out(utf8);
        gamebuild::WriteEventCommandList(out, commands, false);
        const std::string whole = out.bytes();
        std::vector<std::string> damaged;
        for (size_t size = 0; size < whole.size(); ++size) damaged.push_back(whole.substr(0, size));
        // Counts made negative or too large, a byte at a time.
        for (size_t at = 0; at < whole.size(); ++at) {
            for (const char value : {'\x80', '\xFF', '\x7F', '\x10'}) {
                std::string bytes = whole;
                bytes[at] = value;
                damaged.push_back(bytes);
            }
        }
        damaged.push_back(whole);
        for (const std::string& bytes : damaged) {
            const std::string where =
                (utf8 ? "UTF-8, " : "code page, ") + std::to_string(bytes.size()) + " bytes";
            ExpectSameOutcome(ReadOutcome(bytes, utf8, ReadEventCommandList),
                              ReadOutcome(bytes, utf8, ReadListItemByItem), where);
        }
        const ListReadOutcome read = ReadOutcome(whole, utf8, ReadEventCommandList);
        ASSERT_EQ(read.error, "");
        ASSERT_EQ(read.list.size(), 7u);
        EXPECT_EQ(read.list[3].IntArgs.size(), 11u);
        EXPECT_EQ(read.list[3].StringArgs, (std::vector<std::string>{"a", "", "日本語"}));
        EXPECT_EQ(read.list[5].StringArgs.size(), 5u);
        EXPECT_EQ(read.list[6].IntArgs, std::vector<int32_t>{kEndOfCommandList});
    }
}

MoveRoute SampleRoute() {
    MoveRoute route;
    route.MoveType = 2;
    route.AnimationSpeed = 1;
    route.Speed = 6;
    route.Frequency = 0;
    route.Flags = 0xFF;
    route.RouteOptions = 7;
    route.Commands.resize(2);
    route.Commands[0].Code = 9;
    route.Commands[0].IntArgs = {1, 2};
    route.Commands[0].Text = "file.png";
    route.Commands[1].Code = 3;
    return route;
}

std::vector<uint8_t> SaveBytes(const MoveRoute& route) {
    SaveStream out;
    out.BeginMeasure();
    WriteMoveRoute(out, route);
    out.BeginStore();
    WriteMoveRoute(out, route);
    return out.buffer;
}

TEST(MoveRouteSave, RoundTripsThroughBothPasses) {
    const MoveRoute route = SampleRoute();
    const auto bytes = SaveBytes(route);
    // 6 bytes, count, (code, n, 2 ints, L, "file.png" + NUL), (code, 0, L = 1, NUL)
    EXPECT_EQ(bytes.size(), 6u + 4 + (2 + 8 + 1 + 9) + (2 + 1 + 1));
    SaveStream in;
    in.BeginRead(bytes, 142, true);
    MoveRoute back;
    ASSERT_TRUE(ReadMoveRoute(in, back));
    EXPECT_FALSE(in.overrun);
    EXPECT_EQ(in.position, bytes.size());
    EXPECT_EQ(back.MoveType, 2);
    EXPECT_EQ(back.Speed, 6);
    EXPECT_EQ(back.Flags, 0xFF);
    EXPECT_EQ(back.RouteOptions, 7);
    ASSERT_EQ(back.Commands.size(), 2u);
    EXPECT_EQ(back.Commands[0].IntArgs, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(back.Commands[0].Text, "file.png");
    EXPECT_EQ(back.Commands[1].Text, "");
}

TEST(MoveRouteSave, StopsAtTheEndOfTheData) {
    const auto bytes = SaveBytes(SampleRoute());
    // Every cut inside the route fails with the overrun flag.
    for (size_t size = 0; size < bytes.size(); ++size) {
        SaveStream in;
        in.BeginRead(std::vector<uint8_t>(bytes.begin(), bytes.begin() + size), 142, true);
        MoveRoute back;
        EXPECT_FALSE(ReadMoveRoute(in, back)) << size;
        EXPECT_TRUE(in.overrun) << size;
        if (size == 3) {
            EXPECT_EQ(back.AnimationSpeed, 1);
            EXPECT_EQ(back.Speed, 6);
            EXPECT_EQ(back.Frequency, 0);
            EXPECT_EQ(back.MoveType, 0);  // not reached
        }
    }
}

// Route commands of the smallest form (3 bytes) that end the data exactly are read; a count of
// one more is an overrun found at the count.
TEST(MoveRouteSave, ReadsSmallestCommandsUpToTheEndOfTheData) {
    for (const int32_t count : {4, 5}) {
        std::vector<uint8_t> bytes = {3, 3, 3, 0, 3, 2};
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(count >> shift));
        for (int c = 0; c < 4; ++c) bytes.insert(bytes.end(), {uint8_t(c + 1), 0, 0});
        SaveStream in;
        in.BeginRead(bytes, 142, true);
        MoveRoute back;
        EXPECT_EQ(ReadMoveRoute(in, back), count == 4) << count;
        EXPECT_EQ(in.overrun, count != 4) << count;
        if (count == 4) {
            ASSERT_EQ(back.Commands.size(), 4u);
            EXPECT_EQ(back.Commands[3].Code, 4);
        } else {
            EXPECT_TRUE(back.Commands.empty()) << count;
        }
    }
}

TEST(MoveRouteSave, RefusesImpossibleCountsWithoutTheOverrunFlag) {
    for (int32_t count : {65537, -1}) {
        std::vector<uint8_t> bytes = {3, 3, 3, 0, 3, 2};
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(count >> shift));
        SaveStream in;
        in.BeginRead(bytes, 142, true);
        MoveRoute back;
        EXPECT_FALSE(ReadMoveRoute(in, back));
        EXPECT_FALSE(in.overrun);
    }
}

TEST(MoveRouteSave, CutsRouteCommandsTheSaveFormCannotHold) {
    MoveRoute route;
    route.Commands.resize(1);
    route.Commands[0].IntArgs.assign(300, 5);
    route.Commands[0].Text = std::string(400, 'x');
    const auto bytes = SaveBytes(route);
    SaveStream in;
    in.BeginRead(bytes, 142, true);
    MoveRoute back;
    ASSERT_TRUE(ReadMoveRoute(in, back));
    EXPECT_EQ(in.position, bytes.size());
    EXPECT_EQ(back.Commands[0].IntArgs.size(), 255u);
    EXPECT_EQ(back.Commands[0].Text, std::string(254, 'x'));
}

}  // namespace
