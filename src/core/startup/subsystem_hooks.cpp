#include "core/startup/subsystem_hooks.h"

#include <filesystem>
#include <system_error>

#include "core/errors/error_screen.h"
#include "core/game_state.h"

namespace {

// Without an archive reader the only data a game can have is a folder: the folder named like
// the archive without its extension. An archive file is reported as unreadable.
int ProbeFolderOnly(const std::string& archive_path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_regular_file(fs::u8path(archive_path), error)) return -2;
    const size_t dot = archive_path.find_last_of('.');
    const size_t slash = archive_path.find_last_of('/');
    std::string folder = archive_path;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        folder = archive_path.substr(0, dot);
    if (fs::is_directory(fs::u8path(folder), error)) return 0;
    return -1;
}

SubsystemHooks MakeDefaults() {
    SubsystemHooks hooks;
    hooks.LoadGameSettings = [](const std::string&, bool, GameSettingsView&) { return false; };
    hooks.ProbeArchiveFile = ProbeFolderOnly;
    hooks.DrawErrorBox = DrawErrorBoxOverKit;
    return hooks;
}

}  // namespace

SubsystemHooks& Hooks() {
    static SubsystemHooks hooks = MakeDefaults();
    return hooks;
}

void ResetHooks() {
    Hooks() = MakeDefaults();
}
