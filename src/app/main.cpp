// The player: started in the game's folder, plays the game of its data folder.
//   pelta [Test_Of_Main] [-f DataFolder] [Use_Debug_Window]

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "app/hook_census.h"
#include "core/datafile/message_format.h"
#include "core/errors/out_of_memory.h"
#include "core/game_state.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "kit/audio/midi.h"
#include "kit/backend/sdl_backend.h"
#include "kit/system/exit_off_game_thread.h"
#include "kit/system/stop_signal.h"
#include "kit/system/system_info.h"
#include "kit/system/thread_start.h"
#include "kit/text/face_registry.h"
#include "messages/message_dictionary.h"
#include "messages/message_language.h"
#include "runtime/startup/restart.h"
#include "runtime/startup/run_game.h"
#include "runtime/wiring/runtime_wiring.h"
#include "sound/services/sound_services.h"

namespace {

int PlayGame(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
    // Made first, so that memory that runs out anywhere after this still ends the player with
    // its message and status 1.
    PrepareOutOfMemoryExit();
    kit::CheckExitsOffTheGameThread();
    try {
        return PlayGame(argc, argv);
    } catch (const std::bad_alloc&) {
        EndProcessOutOfMemory();
    }
}

namespace {

// Why no window could be opened, as a line of the error output.
std::string WindowFailureLine(const kit::SdlStartFailure& failure) {
    if (!failure.display_variable.empty()) {
        return FormatMessageText(
            LookupMessageText(
                "pelta: ウィンドウを開けません: 表示先 %s=\"%s\" に接続できませんでした\n"),
            {failure.display_variable, failure.display});
    }
    return FormatMessageText(LookupMessageText("pelta: ウィンドウを開けません: %s\n"),
                             {failure.sdl_error});
}

int PlayGame(int argc, char** argv) {
    // A connection closed under the player (the display's, when its window is killed) makes a
    // write to it fail, which the display library reports, instead of ending the process by a
    // signal before anything is saved or closed.
    std::signal(SIGPIPE, SIG_IGN);
    // A kill, Ctrl+C or a closed terminal closes the game as its close button does, so that it
    // shuts down in order and writes its settings; SDL leaves signals that have a handler alone.
    kit::CatchStopSignals();
    // What the player says before it reads the game's settings is in the system's language, as
    // the start chooses it first; its reports are wired before its first thread, which says
    // them too.
    SetMessageLanguage(LanguageForSystem(kit::HostLanguageName()));
    WireSubsystems();
    // The font configuration is read on a thread that gives way to the game's, so the frames
    // before the first text (the fonts are chosen at the first) do not wait for it; it is ready,
    // or waited for, when a font is made. Without a thread it is read when the first font is.
    std::jthread font_config;
    if (!kit::StartThread(font_config, [] { kit::ReadFontConfigAhead(); }))
        kit::ReportNoThread(kit::WithoutThread::kFontConfigurationReadAtTheFirstFont);
    kit::SdlStartFailure failure;
    std::unique_ptr<kit::SdlBackend> backend = kit::SdlBackend::Create(&failure);
    if (!backend) {
        std::fputs(WindowFailureLine(failure).c_str(), stderr);
        return 1;
    }
    kit::SetBackend(std::move(backend));
#ifdef PELTA_CHECK_WIRING_AT_START
    // A debug build names every hook the wiring forgot before the game starts.
    PrintWiringReport(CheckWiring(), stderr);
#endif
    // Sound goes to the SDL audio device (opened at the start unless Game.ini turns sound off).
    ChooseSoundOutput(kit::AudioOutputKind::kSdl);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = ShutdownGame(RunGame(arguments));
    // Read before the records go: the run ended cleanly on a restart command.
    const bool restart = status == 0 && Interpreters().RestartRequested;
    const std::string program_folder = Game().globals.ProgramFolder;
    // Everything that must be written is written (the saves, "Game.ini", the logs). A sound font
    // still being read is not waited for, nor is anything else the process would wait for on its
    // way out while that read runs (its library may hold a lock the exit needs): the process ends
    // here, at once, whatever the read waits on.
    if (!restart && kit::MidiFontStillLoading()) {
        std::fflush(nullptr);
        _exit(status);
    }
    // The game's records go first, while the kit they hand their images back to still lives;
    // then the window and SDL.
    Game().ResetAll();
    kit::SetBackend(nullptr);
    if (restart) {
        // The same program starts again in place of this one.
        const std::string why = RestartProgram(argv, program_folder);
        std::fprintf(stderr, "pelta: %s\n", why.c_str());
        return 1;
    }
    return status;
}

}  // namespace
