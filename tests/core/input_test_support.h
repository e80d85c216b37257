#pragma once

// A small driver for input tests: the headless backend's keys, mouse and pad, one UpdateInput
// per frame.

#include <initializer_list>

#include "core/game_state.h"
#include "core/input/input_state.h"
#include "kit/backend/headless_backend.h"

namespace input_test {

// SDL scan codes used by the tests.
inline constexpr int kSdlA = 4;
inline constexpr int kSdlC = 6;
inline constexpr int kSdlX = 27;
inline constexpr int kSdlZ = 29;
inline constexpr int kSdlEnter = 40;
inline constexpr int kSdlEscape = 41;
inline constexpr int kSdlLeftBracket = 47;
inline constexpr int kSdlF5 = 62;
inline constexpr int kSdlF8 = 65;
inline constexpr int kSdlF11 = 68;
inline constexpr int kSdlF12 = 69;
inline constexpr int kSdlF4 = 61;
inline constexpr int kSdlPrintScreen = 70;
inline constexpr int kSdlRight = 79;
inline constexpr int kSdlLeft = 80;
inline constexpr int kSdlDown = 81;
inline constexpr int kSdlUp = 82;
inline constexpr int kSdlKeypad8 = 96;
inline constexpr int kSdlLeftShift = 225;

class InputFixture {
  public:
    InputFixture() {
        Game().ResetAll();
        backend = &kit::UseHeadlessBackend();
        Game().globals.ScreenWidth = 640;
        Game().globals.ScreenHeight = 480;
        Game().globals.WindowScale = 1;
        Game().globals.TicksPerFrame = 1;
    }
    ~InputFixture() { Game().ResetAll(); }
    // Holds exactly these keys and runs one update.
    void Frame(std::initializer_list<int> keys = {}) {
        backend->PumpEvents();
        for (int i = 0; i < kit::kScanCodeCount; ++i) backend->SetKey(i, false);
        for (int k : keys) backend->SetKey(k, true);
        UpdateInput();
    }

    kit::HeadlessBackend* backend = nullptr;
};

}  // namespace input_test
