#include "core/frame/frame_clock.h"

#include <algorithm>

#include "core/frame/kit_link.h"
#include "core/game_state.h"

int32_t CountFrame(bool logic_frame) {
    GameState& game = Game();
    FrameClock& clock = game.frame_clock;
    const int64_t now = NowMilliseconds();
    if (!clock.started) {
        clock.started = true;
        clock.window_start_ms = now;
        game.control.PlayClockBase = static_cast<int32_t>(now);
    }
    if (logic_frame) {
        ++clock.counter;
        if (now - clock.window_start_ms >= 500) {
            clock.window_results[clock.window_index] = clock.counter;
            clock.window_index = 1 - clock.window_index;
            clock.counter = 0;
            clock.window_start_ms = now;
        }
    }
    const int64_t since_base = now - game.control.PlayClockBase;
    if (since_base >= 1000) {
        const int64_t seconds = since_base / 1000;
        game.state.PlayTime += static_cast<int32_t>(seconds);
        game.control.PlayClockBase += static_cast<int32_t>(seconds * 1000);
    }
    clock.ms_since_play_base = static_cast<int32_t>(now - game.control.PlayClockBase);
    game.state.FrameRate = clock.window_results[0] + clock.window_results[1];
    return game.state.FrameRate;
}

void SetFrameSkipMode(int32_t mode) {
    GameState& game = Game();
    mode = std::clamp(mode, 0, 2);
    game.state.SetFrameSkipMode(mode);
    game.globals.FrameSkipSetting = mode;
}
