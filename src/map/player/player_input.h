#pragma once

// What the player reads of the input: the direction codes (numpad layout, 0 for none), the
// enable flags of the four directions and the decide key. The runtime connects the input
// state here (ConnectPlayerInputToInputState); tests may script it directly. Wiring, not game
// state.

#include <cstdint>
#include <functional>

struct PlayerInputSource {
    // Eight-way and four-way direction codes (1..9 without 5; 2, 4, 6, 8), 0 when none.
    std::function<int32_t()> EightWayDirection = [] { return 0; };
    std::function<int32_t()> FourWayDirection = [] { return 0; };
    // Whether direction 2, 4, 6 or 8 may move the player.
    std::function<bool(int32_t direction)> DirectionEnabled = [](int32_t) { return true; };
    std::function<bool()> DecideNewlyPressed = [] { return false; };
    std::function<bool()> DecideEnabled = [] { return true; };
};

PlayerInputSource& PlayerInput();
void ResetPlayerInput();

// Makes the player read the game's input state: the held eight-way and four-way directions,
// the newly pressed decide button, and the player's own enable flags (the ones that an input
// command can switch off for the player alone while menus still read the keys).
void ConnectPlayerInputToInputState();
