#pragma once

// The input state: the one record through which the keyboard, the first pad and the mouse
// reach the game. UpdateInput fills it once a frame from the kit; everything else reads it.
//
// Directions are numpad codes: 8 up, 2 down, 4 left, 6 right, 7/9/1/3 the diagonals, 0 none.

#include <array>
#include <cstdint>

#include "core/input/key_codes.h"

// Index of a direction in the four-entry arrays.
enum Direction : int { kDirUp = 0, kDirDown = 1, kDirLeft = 2, kDirRight = 3 };
// Index of a logical button in the four-entry arrays.
enum Button : int { kButtonDecide = 0, kButtonCancel = 1, kButtonSub = 2, kButtonFourth = 3 };

// Presses that event commands request for the next update only.
struct SimulatedInput {
    uint8_t decide = 0;
    uint8_t cancel = 0;
    uint8_t sub = 0;
    uint8_t up = 0;
    uint8_t down = 0;
    uint8_t left = 0;
    uint8_t right = 0;
    std::array<uint8_t, 256> keys{};
    uint8_t mouse_left = 0;
    uint8_t mouse_middle = 0;
    uint8_t mouse_right = 0;
    uint8_t wheel_flag = 0;
    int32_t mouse_x = -1000;  // -1000: none
    int32_t mouse_y = -1000;
    int32_t wheel = -1000;
    uint8_t used = 0;
};

// The first pad as a classic joystick reports it: axes -1000..1000, hats in hundredths of a
// degree (-1 centred), buttons 0 or 128.
struct JoystickRecord {
    int32_t x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0;
    std::array<int32_t, 2> sliders{};
    std::array<int32_t, 4> pov{-1, -1, -1, -1};
    std::array<uint8_t, 32> buttons{};
};

// The first pad as a modern controller reports it: 16 buttons (D-pad up, down, left, right,
// Start, Back, left stick, right stick, LB, RB, -, -, A, B, X, Y), triggers 0..255, thumbs.
struct ControllerRecord {
    std::array<uint8_t, 16> buttons{};
    uint8_t left_trigger = 0;
    uint8_t right_trigger = 0;
    int16_t thumb_lx = 0, thumb_ly = 0, thumb_rx = 0, thumb_ry = 0;
};

// Values of the previous update that edges are taken against. They outlive ResetInputState, so
// a button still held across a return to the title gives no new press.
struct InputEdgeMemory {
    std::array<uint8_t, 4> buttons{};
    std::array<uint8_t, 4> device_buttons{};  // decide, cancel, sub, fourth
    std::array<uint8_t, 4> directions{};
    uint8_t ctrl = 0, shift = 0, print = 0, escape = 0, windows = 0;
    std::array<uint8_t, 13> function_keys{};  // by F number
    int32_t eight_way = 0;
    int32_t eight_way_frames = 0;
    std::array<uint8_t, 2> active_before{};  // window active one and two updates ago
    bool dead_zone_set = false;
};

struct InputState {
    InputState();

    std::array<uint8_t, 3> PreviousMouse{};  // left, right, middle
    std::array<uint8_t, 4> DirectionHeld{};
    uint8_t CtrlHeld = 0, ShiftHeld = 0, CtrlPressed = 0, ShiftPressed = 0, AltHeld = 0;
    std::array<uint8_t, 4> DirectionPressed{};
    std::array<uint8_t, 2> VerticalLatch{};    // up, down
    std::array<uint8_t, 2> HorizontalLatch{};  // left, right
    std::array<uint8_t, 4> FourWayLatch{};
    std::array<uint8_t, 3> MouseHeld{};  // left, right, middle
    std::array<uint8_t, 3> MousePressed{};
    int32_t MouseX = 0, MouseY = 0;  // game pixels
    int32_t EightWayHeld = 0, FourWayHeld = 0, FourWayPressed = 0, FourWayRepeat = 0;
    int32_t EightWayEntered = 0, EightWayRepeat = 0;
    int32_t Wheel = 0, MouseDx = 0, MouseDy = 0;
    int32_t VerticalHeld = 0, VerticalPressed = 0, VerticalRepeat = 0;
    int32_t HorizontalHeld = 0, HorizontalPressed = 0, HorizontalRepeat = 0;
    std::array<uint8_t, 4> DeviceButtons{};  // before recording or playback
    std::array<uint8_t, 4> DevicePressed{};
    std::array<uint8_t, 4> Buttons{};
    std::array<uint8_t, 4> ButtonsPressed{};
    // F2..F12 held and newly pressed, by F number (F1 is not read).
    std::array<uint8_t, 13> FunctionHeld{};
    std::array<uint8_t, 13> FunctionPressed{};
    uint8_t F10Released = 0;
    uint8_t PrintHeld = 0, PrintPressed = 0;
    int32_t PreviousMouseX = 0, PreviousMouseY = 0;
    int32_t RawMouseX = 0, RawMouseY = 0;  // drawing-screen pixels, before clamping
    std::array<uint8_t, 256> Keys{};       // this frame, by game scan code
    std::array<uint8_t, 256> AllKeys{};    // whatever the window's focus
    std::array<uint8_t, 256> PreviousKeys{};
    int32_t DecideRepeat = 0, CancelRepeat = 0;
    int32_t DecideFrames = 0, CancelFrames = 0;
    uint32_t PadMask = 0;
    SimulatedInput Simulated;
    std::array<uint8_t, 256> KeyEnableFlags{};
    // Decide, cancel, sub, up, down, left, right.
    std::array<uint8_t, 7> ButtonEnableFlags{};
    std::array<uint8_t, 7> PlayerButtonFlags{};
    uint8_t MouseEnabled = 1, PadEnabled = 1;
    uint8_t EscapeHeld = 0, EscapePressed = 0;
    uint8_t PovUsable = 1;
    uint8_t WindowsHeld = 0, WindowsPressed = 0;
    JoystickRecord Joystick;
    ControllerRecord Controller;
    uint8_t EnterSimulated = 0;
    int32_t HatRaw = -1, HatLastCardinal = -1, HatResolved = -1;
    int32_t LeftStickX = 0, LeftStickY = 0, RightStickX = 0, RightStickY = 0;
    int32_t LeftTrigger = -1, RightTrigger = -1;
    int32_t ZAxis = 0, RawRx = 0, RawRy = 0, RawRz = 0;

    // Kept apart from what a reset clears.
    InputEdgeMemory Edges;
    float PadDeadZone = 0.0f;
    KeyboardLayout Layout = KeyboardLayout::kPlain;
    bool LayoutChosen = false;
};

// Indexes into ButtonEnableFlags and PlayerButtonFlags.
enum EnableIndex : int {
    kEnableDecide = 0,
    kEnableCancel = 1,
    kEnableSub = 2,
    kEnableUp = 3,
    kEnableDown = 4,
    kEnableLeft = 5,
    kEnableRight = 6
};

// The game's input state (kept with the rest of the game state).
InputState& Input();

// Whether the player's buttons and directions come from the devices or from a saved replay
// being played back. The input update reads it every frame, so it is kept with the input; the
// save's replay sets it when a replay is loaded and when its recording runs out.
struct ReplayFlags {
    bool Mode = false;      // a replay is being played
    bool Finished = false;  // its recording ran out
};
ReplayFlags& InputReplayFlags();

// Clears the record for a new start (the edges of the previous update stay).
void ResetInputState();
// Clears every simulated press.
void ClearSimulatedInput();
// Called each time the frame loop starts: a pad whose hat is not centred at rest is not trusted
// for hat directions until it reads centred.
void DetectJoypad();
// The per-frame update from the kit.
void UpdateInput();

// Copy the enable flags into the live SystemState before a save, and back after a load.
void SaveInputFlags();
void RestoreInputFlags();
