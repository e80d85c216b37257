// Map events played through the whole runtime (the frame driver): a start map with one event
// per start type, the player steered by scripted input, and the frame in which each event's
// commands ran, the variables they set, the page that a variable change brings, the erase fade
// of an event the player walks into, and the player blocked and then passing.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/game_state.h"
#include "data/events/move_route.h"
#include "interpreter/variables/variable_store.h"
#include "kit/gfx/image_codec.h"
#include "map/current_map/game_current_map.h"
#include "map/event/game_event.h"
#include "map/player/game_player.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"
#include "support/json_list.h"

namespace map_test {
namespace {

using nlohmann::json;

// Map self variable n of event `id`.
int32_t Self(int32_t id, int32_t n) {
    return 1'000'000 + id * 10 + n;
}
// This event's own self variable n, as event commands and page conditions name it.
constexpr int32_t kOwnSelf = 1'100'000;

json Command(int32_t code, std::vector<int32_t> args) {
    return {{"code", code}, {"args", std::move(args)}};
}
// Variable x = value (literal), and x += value.
json SetVariable(int32_t x, int32_t value) {
    return Command(121, {x, value, 0, 4});
}
json AddVariable(int32_t x, int32_t value) {
    return Command(121, {x, value, 0, 1 << 8});
}

json Page(int start, json commands, const std::string& graphic = "ev.png", int flags = 2) {
    return {{"graphic", graphic},
            {"conditions", json::object({{"start_type", start}})},
            {"route", json::object({{"flags", flags}})},
            {"commands", test_support::AsList(std::move(commands))}};
}

json Event(int32_t id, int32_t x, int32_t y, json pages) {
    return {{"id", id},
            {"name", "ev" + std::to_string(id)},
            {"x", x},
            {"y", y},
            {"pages", test_support::AsList(pages)}};
}

enum EventId : int32_t {
    kAction = 0,
    kAutoRun = 1,
    kParallel = 2,
    kPlayerTouch = 3,
    kEventTouch = 4
};

constexpr int32_t kWallChip = 1;

// 20 x 15 tiles of 16 pixels; the player starts on tile (5, 5), half tile (10, 10), facing
// down, and walks right along half row 10.
json StartTypeGame() {
    json events = json::array();
    // Action key: shifted half a tile up, so that it stands on half tile (10, 11), in front of
    // the player.
    events.push_back(
        Event(kAction, 5, 6, {Page(0, {SetVariable(kOwnSelf, 1)}, "ev.png", 2 | 0x40)}));
    // Auto-run: counts its runs and sets the variable that makes its second page hold; the
    // second page has no commands.
    json waiting = Page(0, json::array(), "done.png");
    waiting["conditions"] = {{"start_type", 0},
                             {"operators", {0x11, 0, 0, 0}},
                             {"left", {kOwnSelf, 0, 0, 0}},
                             {"right", {1, 0, 0, 0}}};
    events.push_back(
        Event(kAutoRun, 1, 1,
              {Page(1, {AddVariable(kOwnSelf + 1, 1), SetVariable(kOwnSelf, 1)}, ""), waiting}));
    // Parallel: counts the frames it ran in.
    events.push_back(Event(
        kParallel, 18, 1, {Page(2, {SetVariable(kOwnSelf, 1), AddVariable(kOwnSelf + 1, 1)}, "")}));
    // Player touch, with a graphic, on half tile (16, 10): it blocks the player, starts when
    // the player walks against it, and erases itself with a fade of 4 frames.
    events.push_back(
        Event(kPlayerTouch, 8, 5, {Page(3, {SetVariable(kOwnSelf, 1), Command(173, {-1, 4})})}));
    // Event touch without a graphic on half tile (20, 10): starts when the player comes within
    // one half tile.
    events.push_back(Event(kEventTouch, 10, 5, {Page(4, {SetVariable(kOwnSelf, 1)}, "")}));

    json map = {{"file", test_support::kStartMapFile},
                {"name", "Start"},
                {"width", 20},
                {"height", 15},
                {"tileset", 0},
                {"tiles", {{{"layer", 0}, {"x", 12}, {"y", 5}, {"code", kWallChip}}}},
                {"events", events}};
    json flags = json::array();
    for (int i = 0; i < 32 + 8; ++i) flags.push_back(i == 32 + kWallChip ? 0x0F : 0);
    json game = test_support::CompleteGame(
        {{"settings", {{"set_bytes", {{"0", 16}}}}},
         {"maps", json::array({map})},
         {"tilesets", {{"tilesets", json::array({{{"name", "Tiles"}, {"flags", flags}}})}}}});
    // The start: map 0, tile (5, 5).
    for (json& type : game["system_database"]["types"]) {
        if (type["name"] == "Start") type["rows"][0]["cells"] = {0, 5, 5};
    }
    return game;
}

const Game_Event* FindEvent(int32_t id) {
    for (const Game_Event& e : CurrentMap().MapEvents) {
        if (e.Id == id) return &e;
    }
    return nullptr;
}

// What one frame left behind.
struct FrameRecord {
    int32_t player_x = 0;
    int32_t touch_opacity = 0;
    bool touch_erased = false;
    int32_t auto_page = 0;
    int32_t parallel_runs = 0;
    std::map<int32_t, int32_t> started;  // self variable 0 of each event
};

// A plain character sheet for the graphics the events name.
test_support::FrameDriverOptions WithSheets() {
    const std::vector<uint32_t> pixels(96 * 256, 0xFF808080u);
    const std::vector<uint8_t> png = kit::EncodePng({pixels.data(), 96, 256, 96 * 4, false});
    test_support::FrameDriverOptions options;
    for (const char* name : {"Data/ev.png", "Data/done.png"}) {
        options.files[name] = std::string(png.begin(), png.end());
    }
    return options;
}

// The keys as the headless backend's keyboard names them.
constexpr int kSdlSpace = 44;  // decide
constexpr int kSdlRight = 79;

class EventFrames : public ::testing::Test {
  protected:
    // Runs `frames` frames: the decide key is pressed in frame `decide_frame`, right is held
    // from frame `walk_from` on. The keys are set on the headless keyboard before the frame's
    // input update reads them (after the frame before it).
    std::vector<FrameRecord> Play(test_support::FrameDriver& game, int frames, int decide_frame,
                                  int walk_from) {
        std::vector<FrameRecord> records;
        test_support::FrameCallbacks callbacks;
        auto set_keys = [&game, decide_frame, walk_from](int frame) {
            game.Backend().SetKey(kSdlRight, frame >= walk_from);
            game.Backend().SetKey(kSdlSpace, frame == decide_frame);
        };
        set_keys(1);
        callbacks.after_frame = [&](int frame) {
            set_keys(frame + 1);
            FrameRecord r;
            r.player_x = Player().X;
            if (const Game_Event* e = FindEvent(kPlayerTouch)) {
                r.touch_opacity = e->Opacity;
                r.touch_erased = e->Erased != 0;
            }
            if (const Game_Event* e = FindEvent(kAutoRun)) r.auto_page = e->ActivePage;
            r.parallel_runs = game.Variable(Self(kParallel, 1));
            for (int32_t id : {kAction, kAutoRun, kParallel, kPlayerTouch, kEventTouch}) {
                r.started[id] = game.Variable(Self(id, 0));
            }
            records.push_back(r);
        };
        EXPECT_EQ(game.Run(frames, callbacks), 0);
        return records;
    }
};

// The frame (from 1) in which event `id`'s commands first ran; 0 when never.
int StartFrame(const std::vector<FrameRecord>& records, int32_t id) {
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].started.at(id) != 0) return static_cast<int>(i) + 1;
    }
    return 0;
}

// One auto-run event directs three others through the event-control commands: a forced route
// that it waits for, a call of another event's page and the reservation of a third event.
json DirectorGame() {
    json route = {{"options", kRouteSkipsBlockedMoves | kRouteWaitsUntilDone},
                  {"commands", {{{"code", 2}}, {{"code", 2}}}}};
    json move = Command(201, {5});
    move["route"] = route;
    json done = Page(0, json::array(), "");
    done["conditions"] = {{"start_type", 0},
                          {"operators", {0x11, 0, 0, 0}},
                          {"left", {kOwnSelf, 0, 0, 0}},
                          {"right", {1, 0, 0, 0}}};
    json events = json::array();
    events.push_back(Event(0, 1, 1,
                           {Page(1,
                                 {move, SetVariable(kOwnSelf + 1, 1), Command(210, {6, 0}),
                                  Command(211, {7, 0}), SetVariable(kOwnSelf, 1)},
                                 ""),
                            done}));
    events.push_back(Event(5, 2, 2, {Page(0, json::array())}));
    events.push_back(Event(6, 3, 3, {Page(0, {SetVariable(Self(6, 0), 1)})}));
    events.push_back(Event(7, 4, 4, {Page(0, {SetVariable(Self(7, 0), 1)})}));
    json map = {{"file", test_support::kStartMapFile},
                {"name", "Start"},
                {"width", 20},
                {"height", 15},
                {"tileset", 0},
                {"events", events}};
    json flags = json::array();
    for (int i = 0; i < 32 + 8; ++i) flags.push_back(0);
    return test_support::CompleteGame(
        {{"settings", {{"set_bytes", {{"0", 16}}}}},
         {"maps", json::array({map})},
         {"tilesets", {{"tilesets", json::array({{{"name", "Tiles"}, {"flags", flags}}})}}}});
}

TEST_F(EventFrames, EventControlCommandsReachTheMapEvents) {
    test_support::FrameDriver game(DirectorGame(), WithSheets());
    struct Seen {
        int32_t x = 0;
        bool forced = false;
        int32_t after_route = 0;
        int32_t called = 0;
        int32_t reserved = 0;
    };
    std::vector<Seen> seen;
    ASSERT_EQ(game.Run(14,
                       [&](int) {
                           const Game_Event* moved = FindEvent(5);
                           seen.push_back({moved ? moved->X : -1, moved && moved->ForcedRoute,
                                           game.Variable(Self(0, 1)), game.Variable(Self(6, 0)),
                                           game.Variable(Self(7, 0))});
                       }),
              0);
    EXPECT_TRUE(game.Errors().empty());
    // The route's first step starts with the command in frame 1 (x 4 to 5); each step takes 4
    // frames, and the second starts in the frame the first arrives (frame 5). The route ends
    // when the second arrives in frame 9, and the waiting event goes on in that frame: it calls
    // event 6's page and reserves event 7, which the main interpreter takes in the next frame.
    std::vector<int32_t> xs;
    for (const Seen& s : seen) xs.push_back(s.x);
    EXPECT_EQ(xs, (std::vector<int32_t>{5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}));
    for (int frame = 1; frame <= 14; ++frame) {
        const Seen& s = seen[size_t(frame - 1)];
        const bool done = frame >= 9;
        EXPECT_EQ(s.forced, !done) << frame;
        EXPECT_EQ(s.after_route, done ? 1 : 0) << frame;
        EXPECT_EQ(s.called, done ? 1 : 0) << frame;
        EXPECT_EQ(s.reserved, frame >= 10 ? 1 : 0) << frame;
    }
}

TEST_F(EventFrames, EachStartTypeRunsInItsFrame) {
    test_support::FrameDriver game(StartTypeGame(), WithSheets());
    const std::vector<FrameRecord> records = Play(game, 70, 3, 6);
    ASSERT_EQ(records.size(), 70u);
    EXPECT_TRUE(game.Errors().empty());

    // A half-tile step takes 4 frames (16-pixel chips, speed 3: 8 quarter pixels a frame). The
    // player's input pass comes after the frame's interpreters, so a start it requests runs in
    // the next frame. Steps right begin in frames 6, 10, 14 and 18 (x = 11 .. 14); in frame 22
    // the step toward x = 15 meets the touch event; it erases itself over frames 24 to 27, is
    // gone in frame 28, and the steps go on from frame 28 (x = 15) to frame 44 (x = 19), which
    // brings the player within reach of the event-touch event.
    const struct {
        int32_t id;
        int frame;
    } starts[] = {
        {kAutoRun, 1}, {kParallel, 1}, {kAction, 4}, {kPlayerTouch, 23}, {kEventTouch, 45},
    };
    for (const auto& s : starts) {
        EXPECT_EQ(StartFrame(records, s.id), s.frame) << "event " << s.id;
    }

    // The auto-run event ran once: its own variable brought its second page in frame 2.
    EXPECT_EQ(game.Variable(Self(kAutoRun, 1)), 1);
    EXPECT_EQ(records[0].auto_page, 0);
    EXPECT_EQ(records[1].auto_page, 1);
    // The parallel page ran in every frame, and once more in the map update of the transfer
    // that placed the player in frame 1.
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].parallel_runs, int32_t(i) + 2) << "frame " << i + 1;
    }
}

TEST_F(EventFrames, ThePlayerIsBlockedUntilTheEventFadesOut) {
    test_support::FrameDriver game(StartTypeGame(), WithSheets());
    const std::vector<FrameRecord> records = Play(game, 70, 3, 6);
    ASSERT_EQ(records.size(), 70u);
    // The records are taken after the frame's interpreters, before its input pass: a step
    // begun in frame n shows from frame n + 1 on.
    auto x_after = [&](int frame) { return records[size_t(frame)].player_x; };

    // Blocked in front of the touch event from frame 18 on, while it fades.
    for (int frame = 18; frame <= 27; ++frame) EXPECT_EQ(x_after(frame), 14) << frame;
    std::vector<int32_t> opacities;
    std::vector<bool> erased;
    for (int frame = 23; frame <= 28; ++frame) {
        opacities.push_back(records[size_t(frame - 1)].touch_opacity);
        erased.push_back(records[size_t(frame - 1)].touch_erased);
    }
    EXPECT_EQ(opacities, (std::vector<int32_t>{255, 191, 127, 63, 0, 0}));
    EXPECT_EQ(erased, (std::vector<bool>{false, false, false, false, false, true}));

    // Then it passes where the event stood and stops at the wall tile (12, 5), whose half
    // columns are 24 and 25: a footprint of columns 22 and 23 is the last that fits.
    EXPECT_EQ(x_after(28), 15);
    EXPECT_EQ(x_after(44), 19);
    int32_t furthest = 0;
    for (const FrameRecord& r : records) furthest = std::max(furthest, r.player_x);
    EXPECT_EQ(furthest, 22);
    EXPECT_EQ(records.back().player_x, 22);
}

// A parallel page runs its own commands at every restart; when another page comes, the new
// page's commands run from the next restart on, never the old ones again.
TEST_F(EventFrames, AParallelPageRunsThePageItsEventShows) {
    // Page 1 counts into self variable 0 until it reaches 3; page 2, which holds from then on,
    // counts into self variable 1.
    json second = Page(2, {AddVariable(kOwnSelf + 1, 1)}, "");
    second["conditions"] = {{"start_type", 2},
                            {"operators", {0x11, 0, 0, 0}},
                            {"left", {kOwnSelf, 0, 0, 0}},
                            {"right", {3, 0, 0, 0}}};
    const json events =
        json::array({Event(0, 3, 3, {Page(2, {AddVariable(kOwnSelf, 1)}, ""), second})});
    const json map = {{"file", test_support::kStartMapFile},
                      {"name", "Start"},
                      {"width", 20},
                      {"height", 15},
                      {"tileset", 0},
                      {"events", events}};
    test_support::FrameDriver game(json{{"maps", json::array({map})}});
    std::vector<std::pair<int32_t, int32_t>> counts;
    game.Run(
        8, [&](int) { counts.emplace_back(game.Variable(Self(0, 0)), game.Variable(Self(0, 1))); });
    ASSERT_TRUE(game.Errors().empty());
    ASSERT_EQ(counts.size(), 8u);
    // The first page ran until its count reached 3, and never after.
    for (const auto& [first, second_count] : counts) EXPECT_LE(first, 3);
    EXPECT_EQ(counts.back().first, 3);
    // The second page ran in every later frame.
    EXPECT_GE(counts.back().second, 4);
    for (size_t i = 1; i < counts.size(); ++i) {
        if (counts[i - 1].first == 3) {
            EXPECT_EQ(counts[i].second, counts[i - 1].second + 1) << i;
        }
    }
}

}  // namespace
}  // namespace map_test
