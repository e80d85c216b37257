#pragma once

// A map with map events built from definitions, the player, the interpreters and the wiring
// between them, and a frame that runs them in the frame loop's order: map update (events),
// player update, main interpreter, player input.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "commands/command_table.h"
#include "core/game_state.h"
#include "core/input/input_state.h"
#include "current_map_fixture.h"
#include "interpreter/interpreter/event_world.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/variables/live_variable_host.h"
#include "map/current_map/character_attributes.h"
#include "map/event/game_event.h"
#include "map/player/game_player.h"
#include "runtime/wiring/game_event_world.h"

namespace map_test {

// A command that sets variable `id` to `value` (literal).
inline EventCommand SetVariable(int32_t id, int32_t value) {
    EventCommand c;
    c.IntArgs = {121, id, value, 0, (0 << 8) | 4};
    return c;
}
inline EventCommand AddVariable(int32_t id, int32_t value) {
    EventCommand c;
    c.IntArgs = {121, id, value, 0, (1 << 8)};
    return c;
}

// Self variable n of map event `event` on the fixture's map.
inline int32_t SelfVariable(int32_t event, int32_t n) {
    return 1'000'000 + event * 10 + n;
}

// A page: start type, commands, graphic, and an optional condition "variable >= value".
struct PageSpec {
    int32_t start = kStartActionKey;
    std::vector<EventCommand> commands;
    std::string graphic = "ev.png";
    int32_t condition_variable = 0;  // 0: no condition
    int32_t condition_value = 0;
    uint8_t flags = 3;
    MoveRoute route;
    std::vector<uint8_t> extra = {0, 0, 0};
};

inline EventPageData MakePage(const PageSpec& spec) {
    EventPageData page;
    page.GraphicFile = spec.graphic;
    page.Conditions.StartType = static_cast<uint8_t>(spec.start);
    if (spec.condition_variable != 0) {
        page.Conditions.Operators[0] = 0x01 | (1 << 4);  // used, ">="
        page.Conditions.Left[0] = spec.condition_variable;
        page.Conditions.Right[0] = spec.condition_value;
    }
    page.Route = spec.route;
    page.Route.Flags = spec.flags;
    page.Commands = spec.commands;
    page.CommandCount = static_cast<int32_t>(spec.commands.size());
    page.ExtraBytes = spec.extra;
    return page;
}

inline MapEventData MakeEvent(int32_t id, int32_t x, int32_t y, std::vector<PageSpec> pages) {
    MapEventData e;
    e.Id = id;
    e.X = x;
    e.Y = y;
    e.Pages.clear();
    for (const PageSpec& p : pages) e.Pages.push_back(MakePage(p));
    e.PageCount = static_cast<int32_t>(e.Pages.size());
    return e;
}

class EventFixture : public MapFixture {
  protected:
    void SetUp() override {
        MapFixture::SetUp();
        ConnectCharacterAccess(&MapCharacterAttributes());
        // The events' pages run every command as the player runs them.
        UseCommandTable(WorldCommandTable());
        // The interpreters act on this map, its characters and its events.
        ConnectEventWorld(&GameEventWorld());
        MainInterpreter().InitInterpreter(true);
        Game().control.RunState = 1;  // the interpreters run only in a running game
        Player() = Game_Player();
    }
    void TearDown() override { MapFixture::TearDown(); }

    // Sets up map 1 of w x h tiles with these events (tile flags as in BuildMap).
    void BuildEventMap(int32_t w, int32_t h, std::vector<MapEventData> events,
                       const std::map<int32_t, int32_t>& chip_flags = {}) {
        MapData data;
        data.Head.Width = w;
        data.Head.Height = h;
        InitMapLayers(data);
        data.Events = std::move(events);
        Tileset tiles;
        tiles.Flags.assign(32 + 64, 0);
        tiles.Tags.assign(32 + 64, 0);
        for (auto [chip, flags] : chip_flags) tiles.Flags[size_t(32 + chip)] = flags;
        Game_CurrentMap& map = CurrentMap();
        map.Tilesets.Tilesets = {tiles};
        SetMapSettings(1, 0);
        map.MapId = 1;
        map.SetupMapFromData(1, data);
    }

    Game_Event& Event(int32_t id) {
        for (Game_Event& e : CurrentMap().MapEvents) {
            if (e.Id == id) return e;
        }
        ADD_FAILURE() << "no event " << id;
        return CurrentMap().MapEvents.front();
    }

    int32_t Read(int32_t id) { return GameVariables().ReadVariable(id); }

  public:
    // One frame in the frame loop's order, after the input update.
    void Frame() {
        if (scripted_input_) ApplyScriptedInput();
        CurrentMap().UpdateMap();
        Player().UpdatePlayer(false, true);
        RunMainInterpreter();
        Player().UpdatePlayer(true, false);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // Scripted input: the direction held and whether the decide key was newly pressed, written
    // into the game's input state at the start of every frame, where the input update puts
    // what the devices give.
    int32_t held_direction_ = 0;
    bool decide_ = false;
    bool scripted_input_ = false;
    void UseScriptedInput() { scripted_input_ = true; }
    void ApplyScriptedInput() {
        InputState& input = Input();
        const int32_t d = held_direction_;
        input.EightWayHeld = d;
        input.FourWayHeld = (d == 2 || d == 4 || d == 6 || d == 8) ? d : 0;
        input.ButtonsPressed[kButtonDecide] = decide_ ? 1 : 0;
    }
};

}  // namespace map_test
