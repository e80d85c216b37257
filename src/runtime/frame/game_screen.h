#pragma once

// The game screen: built once by the start-up and kept until the main loop ends. It holds the
// map scene and the message and choice windows (built and destroyed through their subsystems),
// the frame-pacing state, and the handlers of the run states. Its frame loop paces frames in
// ticks of 16.6 ms, decides which frames are drawn, flips the previous frame, reads input, runs
// one frame and counts it.

#include <array>
#include <cstdint>

class GameScreen {
  public:
    // Builds the map scene, the message window and the choice window.
    GameScreen();
    // Destroys the choice window, the message window, then the map scene.
    ~GameScreen();
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    // Reloads the window skins, makes the mask screen anew and switches drawing through it off.
    void ResetGameScreen();
    // Runs the handler of the current run state: 1 runs the frame loop, others do nothing.
    void CallRunStateHandler();
    // The frame loop; returns when the run state is no longer 1 or the window closes.
    void RunFrameLoop();
    // One frame: the pending transfer, the reset frame, the updates, the drawing.
    void RunFrame();
    // Performs the pending map transfer.
    void TransferToTargetMap();

    // Pacing state, readable by tests and the window title.
    uint8_t DrawThisFrame = 0;
    float SkipAccumulator = 0.0f;
    int64_t LastFrameTick = 0;
    int32_t FrameInterval = 16;
    int32_t NormalFrameInterval = 16;
    int32_t ThreeFrameInterval = 49;
    std::array<int32_t, 3> FrameDurations{16, 16, 16};
    int64_t LastFrameMicros = 0;
    // The time the full-rate pacing waited for this frame; 0 when it did not wait for one.
    int64_t PacedDeadlineMicros = 0;
    uint8_t FlipPending = 0;

  private:
    // Paces one pass; false when the window closed while waiting.
    bool PaceFrame(int32_t& lateness, int32_t& skipped);
    void RunResetFrame();
    void ReplayKeptMusic(int kind);
    void RunUpdates();
    void DrawFrame();
    void LeaveRunningState();

    // A frame of the game was flipped to the screen (in any run of the frame loop).
    bool frame_shown_ = false;
    // The music numbers the reset frame keeps while it replays them.
    int32_t kept_bgm_ = -1;
    int32_t kept_bgs_ = -1;
};
