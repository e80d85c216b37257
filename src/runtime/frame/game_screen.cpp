#include "runtime/frame/game_screen.h"

#include <algorithm>

#include "core/errors/error_screen.h"
#include "core/frame/first_frame_stamp.h"
#include "core/frame/frame_clock.h"
#include "core/frame/kit_link.h"
#include "core/game_state.h"
#include "core/startup/subsystem_hooks.h"

namespace {

// The length of one tick of the base frame rate, in ms.
constexpr double kTickMs = 16.6;
// At a full frame rate the loop spins until this long after the previous pacing step.
constexpr int64_t kFullRateFrameMicros = 16'650;
// Frame rates from here on count as the full rate.
constexpr int32_t kFullRateThreshold = 54;
// The reset frame replays the kept music with this fade.
constexpr int kResetMusicFadeFrames = 20;

template <size_t N>
void ShiftIn(std::array<int32_t, N>& values, int32_t newest) {
    for (size_t i = N - 1; i > 0; --i) values[i] = values[i - 1];
    values[0] = newest;
}

// A failure the game cannot go on from: the frame loop ends, and so does the process, with a
// failure status. Errors that the error screen kept quiet are shown now.
void EndGameWithFailure() {
    GameState& game = Game();
    game.control.RunState = -1;
    game.globals.StartupFailed = true;
    ShowUnshownErrors();
}

}  // namespace

GameScreen::GameScreen() {
    Hooks().CreateMapScene();
    Hooks().CreateWindows();
}

GameScreen::~GameScreen() {
    Hooks().DestroyWindows();
    Hooks().DestroyMapScene();
}

void GameScreen::ResetGameScreen() {
    SubsystemHooks& hooks = Hooks();
    hooks.LoadMessageSkin();
    hooks.LoadChoiceSkin();
    hooks.CreateMaskScreen();
    hooks.SetMaskEnabled(0);
}

void GameScreen::CallRunStateHandler() {
    if (Game().control.RunState == 1) RunFrameLoop();
}

bool GameScreen::PaceFrame(int32_t& lateness, int32_t& skipped) {
    GameState& game = Game();
    int32_t debt = game.control.WaitDebt;
    const bool draw_by_skip = SkipAccumulator >= 1.0f;
    if (game.state.FrameRate >= kFullRateThreshold) {
        const int64_t now = NowMilliseconds();
        const int32_t duration = static_cast<int32_t>(now - LastFrameTick);
        ShiftIn(FrameDurations, duration);
        lateness = 0;
        SleepMilliseconds(std::max<int64_t>(0, static_cast<int64_t>(debt) - duration + 16));
        while (NowMicroseconds() - LastFrameMicros <= kFullRateFrameMicros) {
            if (!ProcessWindowMessages()) return false;
        }
        debt = 0;
        DrawThisFrame = draw_by_skip ? 1 : 0;
    } else {
        const int64_t now = NowMilliseconds();
        const int32_t late = static_cast<int32_t>(now - FrameInterval - LastFrameTick);
        lateness += std::max(0, late);
        if (FlipPending == 0) lateness = late;
        ShiftIn(FrameDurations, static_cast<int32_t>(now - LastFrameTick));
        if (lateness > 0) {
            // Behind time: this frame is not drawn, but never two in a row.
            ++skipped;
            if (skipped > 1) {
                DrawThisFrame = draw_by_skip ? 1 : 0;
                skipped = 0;
                lateness = 0;
            }
            if (debt >= 1) {
                if (debt >= lateness) {
                    debt -= lateness;
                    lateness = 0;
                    SleepMilliseconds(debt);
                    debt = 0;
                } else {
                    lateness -= debt;
                    debt = 0;
                }
            }
        } else {
            // On time: three frames take the three-frame interval. This also holds after a
            // frame that was not drawn, so that undrawn frames do not run at once and make the
            // next frame wait twice as long. This frame's share is kept within 1 ms below and
            // 2 ms above the frame interval, so that an uneven run of frames (after a load or a
            // late frame) evens out instead of repeating itself every three frames.
            const int32_t share =
                std::clamp(ThreeFrameInterval - (FrameDurations[1] + FrameDurations[2]),
                           FrameInterval - 1, FrameInterval + 2);
            const int32_t wait = std::max(0, share - FrameDurations[0]);
            SleepMilliseconds(wait);
            FrameDurations[0] += wait;
            debt -= wait;
            skipped = 0;
            DrawThisFrame = draw_by_skip ? 1 : 0;
            if (debt >= 1) {
                SleepMilliseconds(debt);
                debt = 0;
            }
        }
    }
    // The pacing's own sleep counts against the debt, but a debt paid beyond zero is not kept:
    // a later wait must not be swallowed by earlier pacing.
    game.control.WaitDebt = std::max(0, debt);
    return true;
}

void GameScreen::RunFrameLoop() {
    GameState& game = Game();
    SubsystemHooks& hooks = Hooks();
    LastFrameTick = NowMilliseconds();
    hooks.RebuildSceneSprites();
    const int32_t ticks = game.globals.TicksPerFrame;
    FrameInterval = NormalFrameInterval = static_cast<int32_t>(ticks * kTickMs + 0.5);
    ThreeFrameInterval = static_cast<int32_t>(ticks * kTickMs * 3 + 0.5);
    FrameDurations.fill(FrameInterval);
    int32_t lateness = 0;
    int32_t skipped = 0;
    SkipAccumulator = 0.0f;
    ProcessWindowMessages();
    hooks.DetectJoypad();

    for (;;) {
        if (!ProcessWindowMessages()) return;
        DrawThisFrame = 0;
        SkipAccumulator += game.state.GetFrameSkipFactor();
        if (!PaceFrame(lateness, skipped)) return;
        LastFrameTick = NowMilliseconds();
        LastFrameMicros = NowMicroseconds();
        if (FlipPending != 0) {
            FlipScreen();
            NoteGameFrameShown();
        }
        hooks.UpdateInput();
        if (hooks.ReplayMode() && hooks.ReplayFinished()) {
            hooks.SetReplayFlags(false, false);
            game.control.RunState = 0;
            hooks.CloseMessageWindow();
            hooks.CloseChoiceWindow();
            return;
        }
        auto& stamps = game.control.FrameTimestamps;
        for (size_t i = stamps.size() - 1; i > 0; --i) stamps[i] = stamps[i - 1];
        stamps[0] = NowMicroseconds();
        RunFrame();
        if (game.control.RunState == -1) return;
        hooks.HandleHotKeys();
        CountFrame(true);
        if (game.control.RunState == 1) {
            FrameInterval = NormalFrameInterval;
            if (hooks.ReplayMode() && hooks.DecideHeld()) FrameInterval = hooks.SubHeld() ? 1 : 5;
            if (hooks.ReplayMode() && hooks.CancelHeld()) hooks.SetReplayFlags(true, true);
            continue;
        }
        LeaveRunningState();
        return;
    }
}

void GameScreen::LeaveRunningState() {
    SubsystemHooks& hooks = Hooks();
    hooks.CloseMessageWindow();
    hooks.CloseChoiceWindow();
    hooks.StopMidi();
    hooks.StopSe(0);
    hooks.ReleaseSounds(true);
}

void GameScreen::ReplayKeptMusic(int kind) {
    GameState& game = Game();
    SubsystemHooks& hooks = Hooks();
    SystemControl& control = game.control;
    SystemState& state = game.state;
    const bool bgm = kind == 0;
    const int32_t kept = bgm ? kept_bgm_ : kept_bgs_;
    const int32_t count = bgm ? control.BgmCount : control.BgsCount;
    const std::string& name = bgm ? state.BgmName : state.BgsName;
    int32_t number = kept;
    if (kept == -3 || kept >= count) {
        // Played by file name: appended to the system database as a new entry.
        if (name.empty()) {
            number = -1;
        } else {
            const int32_t n = count;
            hooks.AppendSoundEntry(kind, n, name, bgm ? state.BgmValues : state.BgsValues);
            hooks.LoadKeptSoundByName(kind, n, name);
            (bgm ? control.AppendedBgm : control.AppendedBgs) += 1;
            number = n;
        }
    }
    hooks.PlaySound(kind, number, kResetMusicFadeFrames, 0, -1);
}

void GameScreen::RunResetFrame() {
    GameState& game = Game();
    SubsystemHooks& hooks = Hooks();
    SystemControl& control = game.control;
    control.StringInputOpen = 0;
    game.state.StringInputState = -1;
    hooks.CloseChoiceWindow();
    hooks.ReleaseGraphCache();
    hooks.RebuildSceneSprites();
    hooks.LoadChoiceSkin();
    hooks.CloseMessageWindow();
    hooks.LoadMessageSkin();

    kept_bgm_ = game.state.BgmNumber;
    kept_bgs_ = game.state.BgsNumber;
    control.ResetFlag = 0;
    game.run.StopEventsThisFrame = false;
    game.state.BgmNumber = -100;
    game.state.BgsNumber = -100;
    ReplayKeptMusic(0);
    ReplayKeptMusic(1);

    hooks.PointDatabases();
    if (!hooks.LoadCommonEvents()) {
        // The loader reported the file; the game cannot go on without its common events.
        EndGameWithFailure();
        return;
    }
    hooks.PrecompileCommonEvents();
    if (control.MapReload != 0) hooks.ReloadMapTiles(hooks.CurrentMapNumber());
    hooks.InitMainInterpreter();
    game.run.ResetFrameUpdate = true;
    hooks.UpdateMap(true);
    game.run.ResetFrameUpdate = false;
    if (control.ScreenClearRequest != 0) {
        ClearDrawScreen();
        FlipScreen();
        control.ScreenClearRequest = 0;
    }
}

void GameScreen::RunUpdates() {
    GameState& game = Game();
    SubsystemHooks& hooks = Hooks();
    const bool newer = game.globals.DataVersion > 230;
    hooks.UpdateMap(false);
    if (newer) {
        hooks.UpdatePlayer(0, 1);
        hooks.UpdateMapLayers();
        hooks.PollDownload();
    }
    hooks.RunMainInterpreter();
    hooks.RunCommonEventTriggers();
}

void GameScreen::RunFrame() {
    GameState& game = Game();
    SubsystemHooks& hooks = Hooks();
    SystemControl& control = game.control;
    if (hooks.CurrentMapNumber() == -1) TransferToTargetMap();
    if (control.RunState == -1) return;
    if (control.ResetFlag != 0) {
        RunResetFrame();
        if (control.RunState == -1) return;
    }
    game.state.FrameCounter = (game.state.FrameCounter + 1) % 10'000'000;
    if (control.TileSetChanged != 0) {
        control.TileSetChanged = 0;
        hooks.RefreshTileRenderer();
        if (game.state.TileListMode == 1) hooks.LoadTileImages();
    }

    const bool newer = game.globals.DataVersion > 230;
    RunUpdates();
    // A loaded save, a reset or the end of the game ends the frame here: nothing is drawn.
    if (game.run.StopEventsThisFrame || control.ResetFlag != 0 || control.RunState == -1) return;
    hooks.UpdatePlayer(1, newer ? 0 : 1);
    if (control.TransferPending != 0) TransferToTargetMap();
    hooks.UpdateChoiceWindow();
    hooks.UpdateMessageWindow();
    hooks.UpdatePictures();
    hooks.UpdateSound();
    hooks.UpdateSystemControl();
    hooks.UpdateScreenEffects();
    if (!newer) {
        hooks.UpdateMapLayers();
        hooks.PollDownload();
    }
    hooks.FlushSaveSlots();
    control.FrameTimestamps[0] = NowMicroseconds() - control.FrameTimestamps[0];
    hooks.UpdateTileViewOrigin();
    if (control.GraphicsChanged != 0) hooks.LoadSpriteGraphics();
    FlipPending = 0;
    if (DrawThisFrame != 0 && control.Transition.DrawingSuspended == 0) DrawFrame();
    if (hooks.DebugWindowWantsRefresh()) hooks.RefreshDebugWindow();
}

void GameScreen::DrawFrame() {
    GameState& game = Game();
    SubsystemHooks& hooks = Hooks();
    SystemControl& control = game.control;
    FlipPending = 1;
    const int64_t start = NowMicroseconds();
    hooks.ApplyScreenFilters(0);
    ClearDrawScreen();
    SkipAccumulator = 0.0f;
    SetDrawSampling(0);
    if (!control.Transition.WholeScreen()) {
        hooks.ApplyScreenTone(false, false);
        if (game.state.MapDisplayOn != 0)
            hooks.DrawMapScene();
        else
            hooks.DrawHeldScreen();
        hooks.ApplyScreenTone(true, false);
        hooks.ApplyScreenTone(false, true);
        SetDrawSampling(game.globals.DrawFilterMode);
        hooks.ApplyScreenFilters(1);
        if (hooks.CaptureScreenshotImage(1) == 1) hooks.RefreshCachedImage("<MAP_SCREENSHOT>");
        hooks.DrawPictureLayer(0);
        hooks.ApplyScreenTone(false, true);
        hooks.DrawMessageWindow();
        hooks.DrawChoiceWindow();
        hooks.DrawPictureLayer(1);
        SetDrawSampling(0);
        hooks.DrawScreenFlash();
        hooks.DrawTransition();
        hooks.DrawStringInput();
        hooks.DrawEventKeyInput();
        hooks.DrawCommonEventTriggerInput();
    } else {
        hooks.DrawTransition();
    }
    hooks.UpdateWindowTitle(game.state.GetFrameSkipFactor());
    hooks.ApplyScreenFilters(2);
    control.GraphicsChanged = 0;
    control.DrawTime = NowMicroseconds() - start;
}

void GameScreen::TransferToTargetMap() {
    GameState& game = Game();
    SubsystemHooks& hooks = Hooks();
    SystemControl& control = game.control;
    control.TransferPending = 0;
    bool map_changed = false;
    if (hooks.CurrentMapNumber() != control.TargetMap) {
        hooks.ReleaseSounds(false);
        hooks.SetupMap(control.TargetMap);
        if (control.RunState == -1) {
            // The map could not be loaded (its loader said why): the game ends as a failure.
            EndGameWithFailure();
            return;
        }
        hooks.StartMapMusic();
        map_changed = true;
    }
    hooks.PlacePlayerAndCenter(control.TargetX, control.TargetY);
    hooks.ResetWalkPattern();
    hooks.RequestEventRefresh();
    hooks.UpdateMap(false);
    if (map_changed) {
        hooks.ReleaseGraphCache();
        hooks.RebuildSceneSprites();
    }
    hooks.GatherFollowers();
}
