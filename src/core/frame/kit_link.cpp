#include "core/frame/kit_link.h"

#include "core/game_state.h"
#include "kit/backend/backend.h"
#include "kit/gfx/graphics.h"
#include "kit/system/stop_signal.h"

bool ProcessWindowMessages() {
    RuntimeGlobals& globals = Game().globals;
    if (globals.WindowCloseRequested) return false;
    // A stop asked for by a signal closes the game as a close of its window does.
    if (!kit::CurrentBackend().PumpEvents() || kit::StopSignal() != 0)
        globals.WindowCloseRequested = true;
    return !globals.WindowCloseRequested;
}

bool WindowClosing() {
    return Game().globals.WindowCloseRequested;
}

int64_t NowMilliseconds() {
    return kit::CurrentBackend().Milliseconds();
}
int64_t NowMicroseconds() {
    return kit::CurrentBackend().Microseconds();
}

void SleepMilliseconds(int64_t ms) {
    if (ms > 0) kit::CurrentBackend().SleepMilliseconds(ms);
}

bool WaitForWindowUntil(int64_t deadline_micros) {
    // The last stretch is slept on the clock alone: waiting on events ends on whole
    // milliseconds, late by up to one.
    constexpr int64_t kClockSleepMicros = 1500;
    kit::Backend& backend = kit::CurrentBackend();
    if (WindowClosing()) return false;
    for (;;) {
        const int64_t left = deadline_micros - backend.Microseconds();
        if (left <= 0) return true;
        const int64_t event_wait_ms = (left - kClockSleepMicros) / 1000;
        if (event_wait_ms >= 1) {
            backend.WaitForEvents(event_wait_ms);
        } else {
            backend.SleepUntilMicroseconds(deadline_micros);
        }
        if (!ProcessWindowMessages()) return false;
    }
}

void FlipScreen() {
    kit::Gfx().Flip();
}

void ClearDrawScreen() {
    kit::Gfx().ClearTarget();
}

void BeginFrameDrawing() {
    kit::Gfx().BeginRecordedFrame();
}

bool FinishFrameDrawing() {
    return kit::Gfx().FinishRecordedFrame();
}

void SetWindowTitle(const std::string& title) {
    kit::CurrentBackend().SetTitle(title);
}

void SetDrawSampling(int mode) {
    kit::Gfx().SetSampling(mode == 1 ? kit::Sampling::kBilinear : kit::Sampling::kNearest);
}
