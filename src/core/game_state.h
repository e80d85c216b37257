#pragma once

// The one place that holds every game global. The core's own records are members; the records
// of the subsystems above the core (the databases, the variable store, the map, ...) register
// themselves as parts on first use. ResetAll() puts every one of them back to its freshly built
// state, so one call resets the whole game (tests use it between cases).
//
// Replacing a record by a freshly built one assigns a new object to it member by member, so the
// record keeps its address: a reference taken once stays valid across starts and resets.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/config/game_ini.h"
#include "core/frame/frame_clock.h"
#include "core/startup/loading_screen_state.h"
#include "core/system/system_control.h"
#include "core/system/system_state.h"

struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The settings the start-up derives and keeps for the whole run. Owner: the start-up and the
// re-initialisation write it; the frame loop, the hot keys and a failed map load set the flags
// and the frame-skip setting they keep; everyone else reads.
struct RuntimeGlobals {
    std::string ProgramFolder;             // with a trailing "/"
    std::string DataFolderName = "Data/";  // relative to ProgramFolder
    std::string DataFolderPath;            // ProgramFolder + DataFolderName
    std::string ArchiveExtension = ".zorv";
    std::vector<std::string> PreloadedArchives;
    std::vector<std::u16string> PrivateFonts;
    int32_t TestPlayFlag = 0;
    int32_t TestOptionFlags = 0;  // bit 0: "Game_PosErrorStop.txt" lies next to the program
    int32_t ProgramVersion = 0;
    std::string CommandLineText;
    // The command line split into tokens (the first 50, each at most 255 bytes).
    std::vector<std::string> CommandLineTokens;
    std::string SystemLanguageName;
    int32_t ChipSize = 32;
    int32_t WindowScale = 1;
    int32_t ScreenWidth = 640;
    int32_t ScreenHeight = 480;
    int32_t TicksPerFrame = 1;
    int32_t WindowMode = 1;  // 1 windowed, 0 full screen
    int32_t SoftwareModeFlag = 0;
    ScreenRect StartupMonitorRect;
    int32_t MidiAvailable = 0;
    std::string StartupClipboardText;
    int32_t BackgroundRunFlag = 0;
    int32_t DrawFilterMode = 0;
    std::string DebugLogText;
    // The data version of the game's settings; behaviour that changed between editor versions
    // is chosen by comparing it with fixed thresholds.
    int32_t DataVersion = 0;
    // The kit reported that the window is closing; nothing more is run.
    bool WindowCloseRequested = false;
    // The frame-skip mode that outlives resets: "Game.ini" `FrameSkip` at start-up, then the
    // player's choice; every SystemState reset takes its mode from it.
    int32_t FrameSkipSetting = 0;
    // The start-up or a re-initialisation failed (a message said why); the process ends with a
    // failure status.
    bool StartupFailed = false;
    // "Game.ini" was read by this start: only then may the shut-down write it back. A start that
    // fails before (no game in the folder, an absolute data folder) leaves the player's settings
    // as they are and writes none into a folder that holds no game.
    bool GameIniRead = false;
    // How the game last returned to the title: 0 not at all, 1 the F12 key, 2 a command.
    int32_t ResetHistory = 0;
};

// The interpreters' run control that the frame loop shares with them: the running location
// (the command being run, -1 for none) and the flags that end a frame's event processing.
// Owner: the interpreter and the map events write the location; the frame loop and the save
// code set the flags.
struct RunControl {
    int32_t RunningMapEventId = -1;
    int32_t RunningCommonEventId = -1;
    int32_t RunningLine = -1;
    // Set when a frame must stop running events (a saved game was loaded): the frame ends
    // after the interpreters, undrawn.
    bool StopEventsThisFrame = false;
    // Set while the reset frame runs its map update.
    bool ResetFrameUpdate = false;
};

// The values of the game's settings ("Game.dat") that the start-up, the frame loop and the
// loading screen read. The settings loader fills it each time it reads "Game.dat"; no one else
// writes it.
struct GameSettingsView {
    int32_t GameWidth = 640;
    int32_t GameHeight = 480;
    int32_t ChipSizeSetting = 32;
    int32_t FrameRateSetting = 60;
    int32_t DataVersion = 0;
    int32_t CustomScreenSizeFlag = 0;
    int32_t Magnification = 1;         // byte slot 32
    int32_t DrawFilterSetting = 0;     // byte slot 18: 1 bilinear
    int32_t BackgroundRunSetting = 0;  // byte slot 19
    int32_t UseMidiSetting = 0;
    int32_t MidiDeviceSetting = 0;
    int32_t LoadingFadeBits = 0;  // byte slot 33: bit 0 fade in, bit 1 fade out
    int32_t GaugeX = 0;           // short slot 19
    int32_t GaugeY = 0;           // short slot 20
    bool TextIsUtf8 = true;
    std::string GameTitle;             // text slot 0
    std::string TitleAddition;         // text slot 8
    std::string LoadingBackground;     // text slot 9
    std::string LoadingGauge;          // text slot 10
    std::string StartupTitleTemplate;  // text slot 11
    std::string WindowTitleTemplate;   // text slot 12
    // Byte slots 22..27: one permission per hot key (window size, frame skip, title
    // information, full screen, reset to the title, screenshot).
    std::array<int32_t, 6> HotKeyPermissions{1, 1, 1, 1, 1, 1};
};

class GameState {
  public:
    GameState();
    ~GameState();
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    RuntimeGlobals globals;
    GameIniSettings ini;
    GameSettingsView settings;
    SystemControl control;
    SystemState state;
    RunControl run;
    FrameClock frame_clock;
    LoadingScreenState loading_screen;

    // The record of type T that a subsystem above the core keeps here, built on first use.
    // T must be default-constructible and assignable.
    template <typename T>
    [[gnu::always_inline]] T& Part();

    // Replaces the part of type T (when it exists) by a freshly built one.
    template <typename T>
    void ReplacePart() {
        Part<T>() = T{};
    }

    // Puts every record and every part back to its freshly built state.
    void ResetAll();

  private:
    struct PartHolderBase {
        virtual ~PartHolderBase() = default;
        virtual void Reset() = 0;
    };
    template <typename T>
    struct PartHolder final : PartHolderBase {
        T value{};
        void Reset() override { value = T{}; }
    };
    static size_t NextPartSlot();
    template <typename T>
    static size_t PartSlot() {
        static const size_t slot = NextPartSlot();
        return slot;
    }

    // Builds the part of type T in `slot` on its first use.
    template <typename T>
    [[gnu::noinline]] T& BuildPart(size_t slot);

    std::vector<std::unique_ptr<PartHolderBase>> parts_;
};

// Inline: the interpreter reaches its records through here for every command. A part, once
// built, keeps its place for the whole run (replacing or resetting it assigns in place).
template <typename T>
inline T& GameState::Part() {
    const size_t slot = PartSlot<T>();
    if (slot < parts_.size() && parts_[slot]) [[likely]]
        return static_cast<PartHolder<T>*>(parts_[slot].get())->value;
    return BuildPart<T>(slot);
}

template <typename T>
T& GameState::BuildPart(size_t slot) {
    if (slot >= parts_.size()) parts_.resize(slot + 1);
    if (!parts_[slot]) parts_[slot] = std::make_unique<PartHolder<T>>();
    return static_cast<PartHolder<T>*>(parts_[slot].get())->value;
}

// The game (inline for the same reason as Part).
inline GameState& Game() {
    static GameState game;
    return game;
}

// The part of type T, looked up at the first call alone (a part keeps its place for the whole
// run). For the records the interpreter reaches on every command: the first lookup is a call of
// its own, so what a caller inlines is one test and one read.
template <typename T>
[[gnu::noinline]] T& LookUpPart() {
    return Game().Part<T>();
}
template <typename T>
inline T& KeptPart() {
    static T& part = LookUpPart<T>();
    return part;
}

// The basis of SystemState's first values as the game state holds it now.
SystemStateBasis CurrentSystemStateBasis();
