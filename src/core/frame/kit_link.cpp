#include "core/frame/kit_link.h"

#include "core/game_state.h"
#include "kit/backend/backend.h"
#include "kit/gfx/graphics.h"

bool ProcessWindowMessages() {
    RuntimeGlobals& globals = Game().globals;
    if (globals.WindowCloseRequested) return false;
    if (!kit::CurrentBackend().PumpEvents()) globals.WindowCloseRequested = true;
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
