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
    // A wait of a few frames is slept on the clock alone, to the deadline itself: the frame loop
    // looks at the window once a frame, after its wait, and what came meanwhile (input, an
    // expose, a close) is handled then, at most this long later. Only a longer wait sleeps on
    // the window's events until its last stretch, so that the window redraws and closes while
    // it lasts.
    constexpr int64_t kClockSleepMicros = 50'000;
    kit::Backend& backend = kit::CurrentBackend();
    if (WindowClosing()) return false;
    for (;;) {
        const int64_t left = deadline_micros - backend.Microseconds();
        if (left <= 0) return true;
        if (left <= kClockSleepMicros) {
            backend.SleepUntilMicroseconds(deadline_micros);
            return true;
        }
        backend.WaitForEvents((left - kClockSleepMicros + 999) / 1000);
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
