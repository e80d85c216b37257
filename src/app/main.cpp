// The player: started in the game's folder, plays the game of its data folder.
//   pelta [Test_Of_Main] [-f DataFolder] [Use_Debug_Window]

#include <cstdio>
#include <string>
#include <vector>

#include "app/runtime_wiring.h"
#include "core/startup/run_game.h"
#include "kit/backend/sdl_backend.h"

int main(int argc, char** argv) {
    std::string error;
    std::unique_ptr<kit::SdlBackend> backend = kit::SdlBackend::Create(&error);
    if (!backend) {
        std::fprintf(stderr, "pelta: cannot open a window: %s\n", error.c_str());
        return 1;
    }
    kit::SetBackend(std::move(backend));
    WireSubsystems();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return ShutdownGame(RunGame(arguments));
}
