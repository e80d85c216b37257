#include "runtime/frame/game_screen.h"

#include <algorithm>

#include "core/errors/error_screen.h"
#include "core/frame/first_frame_stamp.h"
#include "core/frame/frame_clock.h"
#include "core/frame/kit_link.h"
#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "core/input/input_state.h"
#include "data/database/database.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/precompiler/common_event_accelerator.h"
#include "interpreter/string_input/string_input_box.h"
#include "map/current_map/game_current_map.h"
#include "map/event/parallel_string_inputs.h"
#include "map/player/game_player.h"
#include "map/scene/map_scene.h"
#include "map/scene/scene_feed.h"
#include "net/services/download_services.h"
#include "presentation/effects/screen_effects.h"
#include "presentation/effects/screen_mask.h"
#include "presentation/pictures/map_screen.h"
#include "presentation/pictures/picture_screenshots.h"
#include "presentation/services/presentation_services.h"
#include "presentation/testplay/debug_window.h"
#include "presentation/windows/choice_window.h"
#include "presentation/windows/message_window.h"
#include "runtime/frame/frame_watch.h"
#include "runtime/hotkeys/hot_keys.h"
#include "runtime/title/window_title.h"
#include "save/services/save_services.h"
#include "sound/manager/sound_manager.h"
#include "sound/midi/midi_player.h"

namespace {

// The length of one tick of the base frame rate, in ms.
constexpr double kTickMs = 16.6;
// At a full frame rate a frame goes once this long has passed since the previous pacing step.
constexpr int64_t kFullRateFrameMicros = 16'650;
// A sleep to a frame's time ends a little after it (the system's timer slack, a tenth of a
// millisecond and more); a wake-up within this of the time keeps the frame on its schedule.
constexpr int64_t kWakeSlackMicros = 1'000;
// Frame rates from here on count as the full rate.
constexpr int32_t kFullRateThreshold = 54;
// The reset frame replays the kept music with this fade.
constexpr int kResetMusicFadeFrames = 20;

// The time a frame counts as taken, which the next frame's time is measured from: the time the
// pacing waited for when it woke close to it, so that the wake-ups' lateness does not add up
// frame after frame (sixty of a tenth of a millisecond make a frame a second); the wake-up
// itself when the frame is late by more (a frame that ran long is not caught up on).
int64_t FrameTimeMicros(int64_t paced_deadline, int64_t woken) {
    return paced_deadline > 0 && woken - paced_deadline < kWakeSlackMicros ? paced_deadline : woken;
}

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

// Loads map `map`; the parallel common events are built once the first map is set up and then
// kept across map changes. The map sets RunState -1 when it cannot be loaded.
void SetUpMap(int32_t map) {
    CurrentMap().SetupMap(map);
    if (Interpreters().CommonEventTriggers.empty()) BuildCommonEventTriggers();
}

// The map's update of a frame; a test watching the frames sees the frame before it (the reset
// frame's update is not a frame of its own).
void UpdateMap(bool reset_frame) {
    if (!reset_frame) {
        if (const FrameWatch& watch = FrameWatchers(); watch.BeforeMapUpdate)
            watch.BeforeMapUpdate();
    }
    CurrentMap().UpdateMap();
}

// The string-input boxes: the main interpreter's first (entries left behind by a reset are
// dropped there, before any box is drawn), then those of the parallel pages (by the map), then
// those of the parallel common events.
void DrawMainStringInput() {
    SettleStringInputs();
    DrawStringInput(MainInterpreter());
}

void DrawCommonEventStringInputs() {
    for (CommonEventTrigger& trigger : Interpreters().CommonEventTriggers) {
        if (trigger.IsActive()) DrawStringInput(trigger.Interpreter.front());
    }
}

}  // namespace

GameScreen::GameScreen() {
    CreateMapScene();
    // The windows are records of the game state; the game screen builds them with itself and
    // frees their images with itself.
    TheMessageWindow();
    TheChoiceWindow();
}

GameScreen::~GameScreen() {
    FreeMessageSkin();
    FreeChoiceSkin();
    DestroyMapScene();
}

void GameScreen::ResetGameScreen() {
    LoadMessageSkin();
    LoadChoiceSkin();
    CreateMaskScreen();
    SetMaskEnabled(0);
}

void GameScreen::CallRunStateHandler() {
    if (Game().control.RunState == 1) RunFrameLoop();
}

bool GameScreen::PaceFrame(int32_t& lateness, int32_t& skipped) {
    GameState& game = Game();
    int32_t debt = game.control.WaitDebt;
    const bool draw_by_skip = SkipAccumulator >= 1.0f;
    PacedDeadlineMicros = 0;
    if (!frame_shown_) {
        // Until the first frame is on the screen there is nothing to space evenly: the window
        // shows black, and every wait only holds the game back. A wait debt is kept for later.
        // These unpaced passes are left out of the measured durations, so that the pacing after
        // the first flip starts even instead of making up for them.
        lateness = 0;
        skipped = 0;
        DrawThisFrame = draw_by_skip ? 1 : 0;
        return true;
    }
    if (game.state.FrameRate >= kFullRateThreshold) {
        const int64_t now = NowMilliseconds();
        const int32_t duration = static_cast<int32_t>(now - LastFrameTick);
        ShiftIn(FrameDurations, duration);
        lateness = 0;
        // The frame goes once more than its time has passed since the previous pacing step,
        // and no earlier than the wait debt (plus a frame) after it. The thread sleeps until
        // then (on the window's events too when the wait is long).
        int64_t go_at = LastFrameMicros + kFullRateFrameMicros + 1;
        if (debt > 0) go_at = std::max(go_at, (LastFrameTick + debt + 16) * 1000);
        if (!WaitForWindowUntil(go_at)) return false;
        PacedDeadlineMicros = go_at;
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
    LastFrameTick = NowMilliseconds();
    RebuildSceneSprites();
    const int32_t ticks = game.globals.TicksPerFrame;
    FrameInterval = NormalFrameInterval = static_cast<int32_t>(ticks * kTickMs + 0.5);
    ThreeFrameInterval = static_cast<int32_t>(ticks * kTickMs * 3 + 0.5);
    FrameDurations.fill(FrameInterval);
    int32_t lateness = 0;
    int32_t skipped = 0;
    int32_t passes = 0;
    SkipAccumulator = 0.0f;
    ProcessWindowMessages();
    DetectJoypad();

    const InputState& input = Input();
    for (;;) {
        DrawThisFrame = 0;
        SkipAccumulator += game.state.GetFrameSkipFactor();
        if (!PaceFrame(lateness, skipped)) return;
        // The frame's time is its wake-up: the look at the window below does not push every
        // later frame back by its own length.
        LastFrameTick = NowMilliseconds();
        LastFrameMicros = FrameTimeMicros(PacedDeadlineMicros, NowMicroseconds());
        // The window is looked at once a frame, after the frame's wait: input that came during
        // the wait counts in this frame, and a close ends the loop before the frame runs.
        if (!ProcessWindowMessages()) return;
        if (FlipPending != 0) {
            FlipScreen();
            NoteGameFrameShown();
            frame_shown_ = true;
        }
        // The start held the sound font's read so that it would not slow the first frame: it
        // begins once the first pass is over and its frame, if it drew one, is on the screen.
        if (passes < 2 && ++passes == 2) ReleaseMidiFontRead();
        UpdateInput();
        if (ReplayMode() && ReplayFinished()) {
            SetReplayMode(false);
            SetReplayFinished(false);
            game.control.RunState = 0;
            CloseMessageWindow();
            CloseChoiceWindow();
            return;
        }
        auto& stamps = game.control.FrameTimestamps;
        for (size_t i = stamps.size() - 1; i > 0; --i) stamps[i] = stamps[i - 1];
        stamps[0] = NowMicroseconds();
        RunFrame();
        if (game.control.RunState == -1) return;
        HandleHotKeys();
        CountFrame(true);
        if (game.control.RunState == 1) {
            FrameInterval = NormalFrameInterval;
            // A replay plays fast while the decide button is held (faster still with the sub
            // button), and the cancel button ends it.
            if (ReplayMode() && input.DeviceButtons[kButtonDecide] != 0)
                FrameInterval = input.DeviceButtons[kButtonSub] != 0 ? 1 : 5;
            if (ReplayMode() && input.DeviceButtons[kButtonCancel] != 0) {
                SetReplayMode(true);
                SetReplayFinished(true);
            }
            continue;
        }
        LeaveRunningState();
        return;
    }
}

void GameScreen::LeaveRunningState() {
    CloseMessageWindow();
    CloseChoiceWindow();
    StopMidi();
    StopSe(0);
    ReleaseSounds(true);
}

void GameScreen::ReplayKeptMusic(int kind) {
    GameState& game = Game();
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
            AppendSoundEntry(kind, n, name, bgm ? state.BgmValues : state.BgsValues);
            LoadKeptSoundByName(kind, n, name);
            (bgm ? control.AppendedBgm : control.AppendedBgs) += 1;
            number = n;
        }
    }
    PlaySound(kind, number, kResetMusicFadeFrames, 0, -1);
}

void GameScreen::RunResetFrame() {
    GameState& game = Game();
    SystemControl& control = game.control;
    control.StringInputOpen = 0;
    game.state.StringInputState = -1;
    CloseChoiceWindow();
    ReleaseGraphCache();
    RebuildSceneSprites();
    LoadChoiceSkin();
    CloseMessageWindow();
    LoadMessageSkin();

    kept_bgm_ = game.state.BgmNumber;
    kept_bgs_ = game.state.BgsNumber;
    control.ResetFlag = 0;
    game.run.StopEventsThisFrame = false;
    game.state.BgmNumber = -100;
    game.state.BgsNumber = -100;
    ReplayKeptMusic(0);
    ReplayKeptMusic(1);

    PointDatabases();
    if (!LoadGameCommonEvents()) {
        // The loader reported the file; the game cannot go on without its common events.
        EndGameWithFailure();
        return;
    }
    // Common events run precompiled, on the live variable store (taken again at every load).
    PrecompileCommonEvents(GameVariables());
    if (control.MapReload != 0) CurrentMap().ReloadMapTiles(CurrentMap().MapId);
    InitMainInterpreter();
    game.run.ResetFrameUpdate = true;
    UpdateMap(true);
    game.run.ResetFrameUpdate = false;
    if (control.ScreenClearRequest != 0) {
        ClearDrawScreen();
        FlipScreen();
        control.ScreenClearRequest = 0;
    }
}

void GameScreen::RunUpdates() {
    GameState& game = Game();
    const bool newer = game.globals.DataVersion > 230;
    UpdateMap(false);
    if (newer) {
        Player().UpdatePlayer(false, true);
        UpdateSceneMapLayers();
        PollDownload();
    }
    RunMainInterpreter();
    RunCommonEventTriggers();
    if (const FrameWatch& watch = FrameWatchers(); watch.AfterCommonEvents)
        watch.AfterCommonEvents();
}

void GameScreen::RunFrame() {
    GameState& game = Game();
    SystemControl& control = game.control;
    if (CurrentMap().MapId == -1) TransferToTargetMap();
    if (control.RunState == -1) return;
    if (control.ResetFlag != 0) {
        RunResetFrame();
        if (control.RunState == -1) return;
    }
    game.state.FrameCounter = (game.state.FrameCounter + 1) % 10'000'000;
    if (control.TileSetChanged != 0) {
        control.TileSetChanged = 0;
        RefreshSceneTileRenderer();
        if (game.state.TileListMode == 1) LoadSceneTileImages();
    }

    const bool newer = game.globals.DataVersion > 230;
    RunUpdates();
    // A loaded save, a reset or the end of the game ends the frame here: nothing is drawn.
    if (game.run.StopEventsThisFrame || control.ResetFlag != 0 || control.RunState == -1) return;
    Player().UpdatePlayer(true, !newer);
    if (control.TransferPending != 0) TransferToTargetMap();
    UpdateChoiceWindow();
    UpdateMessageWindow();
    UpdatePictures();
    UpdateSound();
    UpdateSystemControl();
    UpdateScreenEffects();
    if (!newer) {
        UpdateSceneMapLayers();
        PollDownload();
    }
    FlushSaveSlots();
    control.FrameTimestamps[0] = NowMicroseconds() - control.FrameTimestamps[0];
    UpdateSceneTileViewOrigin();
    if (control.GraphicsChanged != 0) LoadSceneSpriteGraphics();
    FlipPending = 0;
    if (DrawThisFrame != 0 && control.Transition.DrawingSuspended == 0) DrawFrame();
    // The debug window's clicks are handled where the frame asks whether it wants a refresh.
    if (DebugWindowWantsRefresh()) RefreshDebugWindow();
}

void GameScreen::DrawFrame() {
    GameState& game = Game();
    SystemControl& control = game.control;
    FlipPending = 1;
    const int64_t start = NowMicroseconds();
    BeginFrameDrawing();
    ApplyScreenFilters(0);
    ClearDrawScreen();
    SkipAccumulator = 0.0f;
    SetDrawSampling(0);
    if (!control.Transition.WholeScreen()) {
        ApplyScreenTone(false, false);
        if (game.state.MapDisplayOn != 0)
            DrawCurrentMapScreen();
        else
            DrawHeldScreen();
        ApplyScreenTone(true, false);
        ApplyScreenTone(false, true);
        SetDrawSampling(game.globals.DrawFilterMode);
        ApplyScreenFilters(1);
        if (CaptureScreenshotImage(1) == 1) RefreshPictureImagesNamed("<MAP_SCREENSHOT>");
        DrawPictureLayer(0);
        ApplyScreenTone(false, true);
        DrawMessageWindow();
        DrawChoiceWindow();
        DrawPictureLayer(1);
        SetDrawSampling(0);
        DrawScreenFlash();
        DrawTransition();
        DrawMainStringInput();
        DrawParallelPageStringInputs();
        DrawCommonEventStringInputs();
    } else {
        DrawTransition();
    }
    UpdateWindowTitle(game.state.GetFrameSkipFactor());
    ApplyScreenFilters(2);
    FinishFrameDrawing();
    control.GraphicsChanged = 0;
    control.DrawTime = NowMicroseconds() - start;
}

void GameScreen::TransferToTargetMap() {
    GameState& game = Game();
    SystemControl& control = game.control;
    control.TransferPending = 0;
    bool map_changed = false;
    if (CurrentMap().MapId != control.TargetMap) {
        ReleaseSounds(false);
        SetUpMap(control.TargetMap);
        if (control.RunState == -1) {
            // The map could not be loaded (its loader said why): the game ends as a failure.
            EndGameWithFailure();
            return;
        }
        CurrentMap().StartMapMusic();
        map_changed = true;
    }
    Player().PlacePlayerAndCenter(control.TargetX, control.TargetY);
    Player().ResetWalkPattern();
    CurrentMap().EventRefreshRequested = 1;
    // The player's shadow is taken afresh: the next update sets it from its system value and the
    // next draw loads its image again.
    Player().LoadedShadow = -1;
    UpdateMap(false);
    if (map_changed) {
        ReleaseGraphCache();
        RebuildSceneSprites();
    }
    Player().GatherFollowers();
}
