#pragma once

// Plays the demo headless through the frame driver with a script of steps: each step holds
// some keys until a condition on the game holds (or a number of frames has passed), the way a
// player would walk, talk and answer. A step that never ends fails the play with its name.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/frame_driver.h"

namespace e2e {

// SDL scan codes of the keys the demo is played with.
inline constexpr int kKeyEnter = 40;
inline constexpr int kKeyEscape = 41;
inline constexpr int kKeyBackspace = 42;
inline constexpr int kKeyRight = 79;
inline constexpr int kKeyLeft = 80;
inline constexpr int kKeyDown = 81;
inline constexpr int kKeyUp = 82;

struct Step {
    std::string name;
    std::vector<int> keys;       // held while the step runs
    std::function<bool()> done;  // checked after every frame
    int limit = 600;             // frames before the step fails
};

// Holds `key` until the player's step onto tile (x, y) has begun. Keys are read at the start
// of a frame, so letting go then is what ends the walk on that tile.
Step WalkTo(int key, int x, int y);
// Holds `key` for one frame, then lets go for one frame.
std::vector<Step> Press(int key, const std::string& name);
// Waits, no key held, until `done`.
Step WaitUntil(const std::string& name, std::function<bool()> done, int limit = 600);
// Waits, no key held, for `frames` frames.
Step Wait(int frames);

// The player's tile, map and facing.
struct PlayerSpot {
    int32_t map;
    int32_t x, y;  // tiles
    int32_t direction;
    bool operator==(const PlayerSpot&) const = default;
};
std::ostream& operator<<(std::ostream& out, const PlayerSpot& spot);
PlayerSpot PlayerNow();
bool PlayerStandsStill();
// A message or choice window is open.
bool WindowOpen();
// The choice window shows its choices and takes keys (its cursor is on a choice).
bool ChoicesShown();
// A message is fully shown and waits for a key.
bool MessageWaitsForKey();

// The demo's own menus (the title, the menu, the slots) wait for a key: the innermost
// interpreter of the main one waits in the key-input command.
bool MenuWaitsForKey();

// Closes the message on screen: waits until it is fully shown, then presses Enter.
std::vector<Step> ReadMessage(const std::string& name);
// Reads a message that another message follows at once: presses Enter and waits for the
// next text.
std::vector<Step> ReadMessageBeforeAnother(const std::string& name);
// Picks choice `index` (0 the first) of the choices on screen.
std::vector<Step> Choose(int index, const std::string& name);
// Picks row `index` (0 the first) of the demo's menu on screen with the arrow keys and Enter.
std::vector<Step> PickRow(int index, const std::string& name);
// The name entry's box takes typed text.
bool NameBoxOpen();
// From the start: the title's "New game", the name entry (the offered name kept, or replaced
// by `name`: its letters typed and Enter), through to the player standing in the town.
std::vector<Step> Title(const std::string& name = "");

// The demo with its art, ready to be played.
// Types `text` into the open text entry (on the frame after the one the step ends on).
Step TypeText(const std::string& name, const std::string& text);

class DemoPlay {
  public:
    DemoPlay();
    // Another game, with the demo's art in its folder.
    explicit DemoPlay(const nlohmann::json& description);

    test_support::FrameDriver& Game() { return game_; }

    // Plays the steps after the start-up; after the last step the game stops. `every_frame`,
    // when given, is called after every frame, before the step's condition is checked.
    ::testing::AssertionResult Play(std::vector<Step> steps,
                                    std::function<void()> every_frame = {});
    // Frames run when step `name` ended (the first step of that name), -1 when it did not.
    int FrameOf(const std::string& name) const;

    // The last presented frame compared with the PNG tests/e2e/data/<name>.png (written
    // instead when PELTA_UPDATE_GOLDENS=1).
    void ExpectFrameMatchesGolden(const std::string& name);
    // The last presented frame as a PNG file.
    bool WriteFrame(const std::string& path);

  private:
    test_support::FrameDriver game_;
    std::vector<std::pair<std::string, int>> ended_;
};

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts);

}  // namespace e2e
