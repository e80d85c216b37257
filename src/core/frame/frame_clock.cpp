/*
 * Counts run frames into two alternating 500 ms windows, whose sum is the frame rate, and moves
 * whole seconds from the play clock base into the play time.
 */
#include "core/frame/frame_clock.h"

#include <algorithm>

#include "core/frame/kit_link.h"
#include "core/game_state.h"

int32_t CountFrame(bool logic_frame) {
    GameState& game = Game();
    FrameClock& clock = game.frame_clock;
    const int64_t now = NowMilliseconds();
    if (!clock.Started) {
        clock.Started = true;
        clock.WindowStartMs = now;
        // The first call, whether or not it is a logic frame, starts the window and the play clock
        // base.
        game.control.PlayClockBase = static_cast<int32_t>(now);
    }
    if (logic_frame) {
        ++clock.Counter;
        // After 500 ms the count goes into the current window and the other window is filled next,
        // so the sum covers about the last second.
        if (now - clock.WindowStartMs >= 500) {
            clock.WindowResults[clock.WindowIndex] = clock.Counter;
            clock.WindowIndex = 1 - clock.WindowIndex;
            clock.Counter = 0;
            clock.WindowStartMs = now;
        }
    }
    const int64_t since_base = now - game.control.PlayClockBase;
    // Only whole seconds are added, and the base advances by the same amount. For example, 2350 ms
    // adds 2 to the play time and leaves 350 in MsSincePlayBase.
    if (since_base >= 1000) {
        const int64_t seconds = since_base / 1000;
        game.state.PlayTime += static_cast<int32_t>(seconds);
        game.control.PlayClockBase += static_cast<int32_t>(seconds * 1000);
    }
    clock.MsSincePlayBase = static_cast<int32_t>(now - game.control.PlayClockBase);
    game.state.FrameRate = clock.WindowResults[0] + clock.WindowResults[1];
    return game.state.FrameRate;
}

void SetFrameSkipMode(int32_t mode) {
    GameState& game = Game();
    mode = std::clamp(mode, 0, 2);
    game.state.SetFrameSkipMode(mode);
    game.globals.FrameSkipSetting = mode;
}
