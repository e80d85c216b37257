/*
 * Drives a game for a test. The constructor writes the extra files and the game description into
 * the driver's temporary folder and picks the headless backend. Run resets the global game records
 * and error box, wires the subsystems, installs the error-screen and frame hooks, and starts the
 * runtime. The readers then query the global variable store. Frames are counted in the
 * AfterCommonEvents hook, which asks the backend to close once enough frames ran. The destructor
 * restores the current folder and clears the globals and hooks, since they outlive the driver.
 */
#include "support/frame_driver.h"

#include <fstream>
#include <sstream>

#include "core/errors/error_box.h"
#include "core/game_state.h"
#include "game_description.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/precompiler/common_event_accelerator.h"
#include "interpreter/variables/variable_store.h"
#include "kit/files/host_files.h"
#include "runtime/frame/frame_watch.h"
#include "runtime/startup/run_game.h"
#include "runtime/wiring/runtime_wiring.h"
#include "support/game_fixture.h"

namespace test_support {

FrameDriver::FrameDriver(const nlohmann::json& description, FrameDriverOptions options)
    : options_(std::move(options)) {
    for (const auto& [relative, bytes] : options_.files) {
        const std::filesystem::path file = folder_.path() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // With complete set, each top-level key the description lacks is taken from SmallGame;
    // otherwise the description is written exactly as given.
    nlohmann::json game = options_.complete ? CompleteGame(description) : description;
    // The frame rate is the settings' byte slot 4, as a game sets it.
    if (options_.frame_rate > 0) game["settings"]["set_bytes"]["4"] = options_.frame_rate;
    gamebuild::WriteGame(game, folder_.path(), folder_.path());
    backend_ = &kit::UseHeadlessBackend();
}

FrameDriver::~FrameDriver() {
    // The start-up makes the game folder the current folder.
    if (!previous_folder_.empty()) kit::SetCurrentFolder(previous_folder_);
    Game().ResetAll();
    ResetErrorBox();
    FrameWatchers() = FrameWatch{};
}

int FrameDriver::Run(int frames, FrameCallbacks callbacks) {
    // Resetting first keeps an earlier test's records and error-box hooks out of this run.
    Game().ResetAll();
    ResetErrorBox();
    kit::SetProgramFolder(folder_.path().string() + "/");
    // Only the first Run records the current folder, so the destructor returns to the folder from
    // before any start-up.
    if (previous_folder_.empty()) previous_folder_ = kit::CurrentFolder();
    WireSubsystems();
    if (options_.plain_common_events) CommonEventPrecompiler().On = false;
    ErrorBox().Draw = [this](const std::string& l1, const std::string& l2, const std::string& l3) {
        errors_.push_back({l1, l2, l3});
    };
    ErrorBox().Wait = [] {};  // the player confirms at once
    FrameWatch& watch = FrameWatchers();
    // The coming frame's number is frames_run_ + 1, because the count rises only after the common
    // events.
    watch.BeforeMapUpdate = [this, before = callbacks.before_frame] {
        if (before) before(frames_run_ + 1);
    };
    watch.AfterCommonEvents = [this, frames, after_frame = callbacks.after_frame] {
        ++frames_run_;
        if (after_frame) after_frame(frames_run_);
        // With frames 3, the third call makes frames_run_ 3 and asks the backend to close.
        if (frames_run_ >= frames) backend_->RequestClose();
    };
    // A count of 0 or less asks to close before the first frame, so only the start-up runs.
    if (frames <= 0) backend_->RequestClose();
    return RunGame(options_.arguments);
}

int32_t FrameDriver::Variable(int32_t id) const {
    return GameVariables().ReadVariable(id);
}

std::string FrameDriver::StringVariable(int32_t id) const {
    return GameVariables().ReadStringVariable(id);
}

std::vector<ShownError> FrameDriver::ErrorsBesideMissingGraphics() const {
    std::vector<ShownError> errors;
    for (const auto& e : errors_)
        if (e.line1.rfind("LoadGraphic", 0) != 0) errors.push_back(e);
    return errors;
}

std::string FrameDriver::ReadFile(const std::string& relative) const {
    std::ifstream in(folder_.path() / relative, std::ios::binary);
    // A missing or unreadable file gives an empty string, the same as an empty file.
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace test_support
