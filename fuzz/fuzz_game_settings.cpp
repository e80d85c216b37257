// Feeds outside bytes to the "Game.dat" reader, through a file as the game reads it.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "data/settings/game_settings.h"
#include "kit/backend/headless_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_game_settings_" + std::to_string(getpid()) + ".dat";
    static bool quiet = [] {
        kit::UseHeadlessBackend();
        return true;
    }();
    (void)quiet;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    GameSettingsRecord settings;
    ResetGameSettings(settings, 300);
    LoadGameSettings(settings, path, true, 300);
    return 0;
}
