/*
 * Builds the part registry's slot numbering and the whole-game reset, and reads SystemState's
 * starting basis from the run's globals.
 */
#include "core/game_state.h"

#include <atomic>

GameState::GameState() = default;
GameState::~GameState() = default;

size_t GameState::NextPartSlot() {
    // One process-wide counter: each part type claims the next number on its first PartSlot call,
    // so slots start at 0, are dense and never repeat, even when two threads claim at once.
    static std::atomic<size_t> next{0};
    return next++;
}

void GameState::ResetAll() {
    globals = RuntimeGlobals{};
    ini = GameIniSettings{};
    settings = GameSettingsView{};
    control = SystemControl{};
    state = SystemState{};
    run = RunControl{};
    frame_clock = FrameClock{};
    loading_screen = LoadingScreenState{};
    // Parts are reset in place through their holders and never removed, so references to them stay
    // valid; slots that were numbered but never built are skipped.
    for (auto& part : parts_)
        if (part) part->Reset();
}

SystemStateBasis CurrentSystemStateBasis() {
    const GameState& game = Game();
    SystemStateBasis basis;
    basis.screen_width = game.globals.ScreenWidth;
    basis.window_scale = game.globals.WindowScale;
    basis.chip_size = game.globals.ChipSize;
    basis.frame_skip_setting = game.globals.FrameSkipSetting;
    basis.data_version = game.globals.DataVersion;
    return basis;
}
