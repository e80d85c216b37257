#pragma once

// The run-time control record that a saved game does not keep: the run state, the pending map
// transfer, the reset flag, the per-frame command count, frame timing, the state the message,
// choice and string-input windows and the screen transitions share with the interpreter, mouse
// confinement and the per-kind sound-list counts. Every start and every return to the title
// replaces it by a freshly built one.
//
// Owners: the core (start-up, frame loop, hot keys, error screen) keeps the run state, the
// timing and the reset and reload flags; the transfer commands and the map keep the pending
// transfer; the screen transition (Transition) and the windows (Windows) have owners of their
// own, named in their headers; the sound code keeps the sound-list counts and values; the
// system values read and write the fields they expose. A load sets only the reset and reload
// flags and clears the running interpreter.

#include <array>
#include <cstdint>
#include <string>

#include "core/system/screen_transition_state.h"
#include "core/system/window_control.h"
#include "kit/gfx/owned_image.h"

class InterpreterView;
class TileMapRenderer;

struct SystemControl {
    // `data_version` is the data version of the game's settings (0 before any were read).
    explicit SystemControl(int32_t data_version = 0) { ResetSystemControl(data_version); }

    // Sets the fields that every reset returns to their first values.
    void ResetSystemControl(int32_t data_version);
    // Per-kind counts of the sound lists: the system database's data counts of types 1, 2 and 3
    // less 10, and no appended entries.
    void ResetSoundListCounts(int32_t bgm_data_count, int32_t bgs_data_count,
                              int32_t se_data_count);

    // 1 running, 0 return to the title requested, -1 quit requested.
    int32_t RunState = 0;
    WindowControl Windows;
    ScreenTransitionState Transition;
    // Common event reserved for the main interpreter by command 211, -1 none.
    int32_t RequestedCommonEvent = -1;
    // A map transfer waits for TransferToTargetMap, to this map and position (half tiles).
    uint8_t TransferPending = 0;
    int32_t TargetMap = 0;
    int32_t TargetX = 0;
    int32_t TargetY = 0;
    // A loaded save or a data reload waits for the reset frame; the error screen stays silent.
    uint8_t ResetFlag = 0;
    // Drawn instead of the map while the map display is off (command 177 captures it). Owned by
    // the record: replacing the record deletes it.
    kit::OwnedImage HeldScreen;
    // 0 the game's title, 1 the frame-rate line, -10 / -11 write the one or the other once.
    int32_t TitleInfoMode = 0;
    uint8_t TileSetChanged = 0;
    // Start times of the last five frames (µs), newest first; after a frame's update the newest
    // holds that update's duration instead.
    std::array<int64_t, 5> FrameTimestamps{};
    int64_t DrawTime = 0;
    // The system's platform id, read by the font code (2: an NT-style system).
    int32_t SystemPlatformId = 2;
    // A character graphic changed: the next drawn frame reloads the sprite graphics.
    uint8_t GraphicsChanged = 0;
    // 1 while a string-input box of the string command is open.
    int32_t StringInputOpen = 0;
    uint8_t MidiPaused = 0;
    // System values 75 (1: the date and time values give UTC) and 83 (seconds added).
    int32_t ClockMode = 0;
    int32_t ClockOffset = 0;
    // The system database's sound counts less 10; numbers at or above them name sounds
    // appended by file name, counted per kind.
    int32_t BgmCount = 0;
    int32_t BgsCount = 0;
    int32_t SeCount = 0;
    int32_t AppendedBgm = 0;
    int32_t AppendedBgs = 0;
    int32_t AppendedSe = 0;
    uint8_t PanoramaMark = 0;
    uint8_t FogMark = 0;
    int32_t BgmValue = 0;
    int32_t BgsValue = 0;
    // Event commands run in this frame; 5,000,000 stops every interpreter for the frame.
    int32_t CommandCounter = 0;
    // 1: the text renderer takes its older variant (data of the oldest editors).
    int32_t OldTextVariant = 0;
    int32_t LastByNameVolume = 100;
    // The player's switch and the game's request: the cursor is confined when both are 1.
    int32_t MouseConfinementPlayer = 1;
    int32_t MouseConfinementGame = 0;
    // The HTTP status of the last download's answer (system value 51).
    int32_t LastHttpStatus = 0;
    // The download's progress as system values 43 to 48 read it: bytes received, bytes
    // announced (-1 for none), bytes per second, seconds since the start, seconds left, state.
    std::array<int32_t, 6> DownloadProgress{0, 0, 0, 0, 0, -1};
    // A loaded save found the map changed: the reset frame reloads the map's tiles.
    uint8_t MapReload = 0;
    std::string LastErrorText;
    // The tile renderer's cache of non-empty cells is valid; the tile commands clear it.
    uint8_t CellCacheValid = 1;
    const InterpreterView* RunningInterpreter = nullptr;
    // The tile renderer that drew last (command 124 reads its autotile entries).
    const TileMapRenderer* TileDrawingRenderer = nullptr;
    // Milliseconds the frame loop still has to sleep.
    int32_t WaitDebt = 0;
    // Screen positions the tile renderer records while drawing rows (-99999 none).
    std::array<int32_t, 6> DrawMarkers{};
    int32_t PlayClockBase = 0;
    int32_t ScreenClearRequest = 0;
};

// Limit of event commands in one frame.
constexpr int32_t kCommandLimitPerFrame = 5'000'000;
