#pragma once

// The key configuration: which keyboard key and which pad button act as decide, cancel and sub.
// It lives in SystemState (saved with the game): keyboard keys as key codes (100 + scan code),
// pad buttons as single mask bits. Pad codes 301..315 name pad buttons 1..15.

#include <cstdint>
#include <string>

struct SystemState;

// Slot 0 decide, 1 cancel, 2 sub. `keyboard` chooses the key (code 100..355) or the pad button
// (code 301..320). Another slot that holds the new value takes the slot's old one. An
// out-of-range code changes nothing and is reported in test play. `target` null: the live state.
void SetKeyConfig(int32_t code, int32_t slot, bool keyboard, SystemState* target = nullptr);
// The key code of a slot, or its pad code 301..315 (0 for a mask that is not one of those).
int32_t GetKeyConfig(int32_t slot, bool keyboard, const SystemState* source = nullptr);
// The display name of a slot's key or pad button, from the live state; empty when it has none.
std::string GetKeyConfigName(int32_t slot, bool keyboard);

// The key code (100 + scan code) of a key down in this frame, or 0. See the definition for the
// arm and new-only rules; `state` keeps the key last armed.
int32_t PressedKeyCode(bool arm, bool new_only, int32_t& state, int32_t code);
// The same on the pad buttons 301..315.
int32_t PressedPadCode(bool arm, bool new_only, int32_t& state, int32_t code);
