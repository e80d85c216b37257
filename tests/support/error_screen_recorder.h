#pragma once

// Collects what reaches the real error screen while it lives: the game is made to run (run
// state 1), so the screen shows every error instead of keeping it quiet, and the recorder stands
// in for the display and the player at the error box (core/errors/error_box.h). A report keeps
// the `flush` the screen's opening was given and the three lines it drew. The error log goes to
// a folder of the recorder's own when the game names no program folder. For test targets that
// link the core.

#include <string>
#include <vector>

#include "core/errors/error_box.h"
#include "core/game_state.h"
#include "support/temp_dir.h"

namespace test_support {

struct ErrorScreenRecorder {
    struct Report {
        bool flush;
        std::string line1, line2, line3;
    };
    std::vector<Report> reports;

    ErrorScreenRecorder() {
        GameState& game = Game();
        saved_run_state_ = game.control.RunState;
        saved_program_folder_ = game.globals.ProgramFolder;
        Arm();
        ErrorBoxReport& box = ErrorBox();
        box.Opening = [this](bool flush) { opening_flush_ = flush; };
        box.Draw = [this](const std::string& l1, const std::string& l2, const std::string& l3) {
            reports.push_back({opening_flush_, l1, l2, l3});
        };
        box.Wait = [] {};
    }
    ~ErrorScreenRecorder() {
        ResetErrorBox();
        GameState& game = Game();
        game.control.RunState = saved_run_state_;
        if (game.globals.ProgramFolder == log_folder_.path().string() + "/")
            game.globals.ProgramFolder = saved_program_folder_;
    }
    // Makes the game run again, for a test that resets the game's records after the recorder
    // was made.
    void Arm() {
        GameState& game = Game();
        game.control.RunState = 1;
        if (game.globals.ProgramFolder.empty())
            game.globals.ProgramFolder = log_folder_.path().string() + "/";
    }
    ErrorScreenRecorder(const ErrorScreenRecorder&) = delete;
    ErrorScreenRecorder& operator=(const ErrorScreenRecorder&) = delete;

  private:
    TempDir log_folder_;
    bool opening_flush_ = false;
    int32_t saved_run_state_ = 0;
    std::string saved_program_folder_;
};

}  // namespace test_support
