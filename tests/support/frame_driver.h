#pragma once

// The frame driver plays a game in a test: it writes the game that a gamebuild description
// names into a temporary folder (completed to a whole game unless asked otherwise), starts the
// runtime there on the headless backend (the same start-up and frame loop as the player, with the
// subsystems wired as the player wires them), runs a number of frames and stops; afterwards the
// game's records are still there to be read.
//
//   test_support::FrameDriver game(description);   // {"common_events": {...}, "maps": [...]}
//   game.Run(3);                                   // start-up, then three frames
//   EXPECT_EQ(game.Variable(2000000), 42);
//
// Errors that the game shows on its error screen are recorded (and confirmed at once) instead
// of waiting for a key. Scripted input goes through Backend().ScheduleInput before Run. One
// driver runs one game once; the game's records are global, so drivers must not overlap.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "kit/backend/headless_backend.h"
#include "support/temp_dir.h"

namespace test_support {

// One error-screen appearance: its three lines as shown.
struct ShownError {
    std::string line1;
    std::string line2;
    std::string line3;
};

// Calls into a run, with the frame's number from 1: before the frame's updates (after the
// start-up for frame 1) and after the frame's interpreters ran.
struct FrameCallbacks {
    std::function<void(int frame)> before_frame;
    std::function<void(int frame)> after_frame;
};

struct FrameDriverOptions {
    // Frames per second the game runs at; 0 takes the game's settings (60 without them).
    int frame_rate = 0;
    // Arguments of the runtime's command line (for example "Test_Of_Main").
    std::vector<std::string> arguments;
    // Adds what the description lacks of a whole game (CompleteGame in support/game_fixture.h):
    // settings, databases, common events, tile sets and a start map.
    bool complete = true;
    // Files placed below the game folder before the description is written (images and the
    // like), so that folders packed into archives take them along: relative path -> bytes.
    std::map<std::string, std::string> files{};
    // Runs the common events as loaded instead of precompiled as the player runs them.
    bool plain_common_events = false;
};

class FrameDriver {
  public:
    explicit FrameDriver(const nlohmann::json& description, FrameDriverOptions options = {});
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // The backend the game will run on (scripted input, message-box answers, recorded output).
    kit::HeadlessBackend& Backend() { return *backend_; }

    // Starts the runtime and runs `frames` frames. Returns the runtime's result: 0 after a game
    // that ran, -1 when the start failed. The hooks are wired by Run.
    int Run(int frames, FrameCallbacks callbacks = {});
    int Run(int frames, std::function<void(int frame)> after_frame) {
        return Run(frames, FrameCallbacks{{}, std::move(after_frame)});
    }

    // --- reading back
    int32_t Variable(int32_t id) const;
    std::string StringVariable(int32_t id) const;
    // Frames run so far.
    int FramesRun() const { return frames_run_; }
    const std::vector<ShownError>& Errors() const { return errors_; }
    // The errors shown, without those of graphic files the test game does not have.
    std::vector<ShownError> ErrorsBesideMissingGraphics() const;
    // A file below the game folder ("" when it does not exist).
    std::string ReadFile(const std::string& relative) const;
    const std::filesystem::path& GameFolder() const { return folder_.path(); }
    // The path of a file below the game folder (for tests that change the written game).
    std::filesystem::path PathOf(const std::string& relative) const {
        return folder_.path() / relative;
    }

  private:
    TempDir folder_;
    FrameDriverOptions options_;
    kit::HeadlessBackend* backend_ = nullptr;
    int frames_run_ = 0;
    std::string previous_folder_;
    std::vector<ShownError> errors_;
};

}  // namespace test_support
