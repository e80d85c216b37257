#pragma once

// The player's settings file "Game.ini" in the program folder: window mode, software drawing,
// sound, frame skip, proxy, screenshots, the F12 reset, the display, the older graphics back end
// and the clipboard features, and the start mark that shows a start that never finished.

#include <cstdint>
#include <string>

struct GameIniSettings {
    int32_t Start = 0;
    int32_t SoftModeFlag = 0;
    int32_t WindowModeFlag = 1;
    int32_t SEandBGM = 3;
    int32_t FrameSkip = 0;
    std::string Proxy;
    std::string ProxyPort;
    int32_t ScreenShotFlag = 1;
    int32_t F12_Reset = 1;
    int32_t Display_Number = 0;
    int32_t Old_DirectX_Use = 0;
    int32_t ClipBoard_Use = 1;
    int32_t MainText_to_ClipBoard = 0;
    int32_t SelectedText_to_ClipBoard_F2 = 0;
    // The General MIDI sound font to play MIDI music with (empty: the system's default). Not a
    // key of the template: written back on a line of its own only when set.
    std::string SoundFont;
};

// Parses the text of a "Game.ini". Keys that are missing take their defaults.
GameIniSettings ParseGameIni(std::string text);

// The text written to "Game.ini" for `settings` in the message language, with "\n" still as
// single line feeds (the writer turns them into CR LF).
std::string FormatGameIni(const GameIniSettings& settings);

// Reads "Game.ini" of the program folder into the game state: `Start` and `FrameSkip` go to the
// outputs, `SoftModeFlag` and `WindowModeFlag` to the software-mode flag and the window mode,
// every key to the kept settings. A missing or unreadable file, or a name that is no regular
// file (a FIFO, a device), gives every default. Returns 1.
int ReadGameIni(int32_t& start, int32_t& soft_mode_flag, int32_t& window_mode_flag,
                int32_t& se_and_bgm, int32_t& frame_skip);

// Writes "Game.ini" with `start` and `frame_skip` and the current values of every other key.
// False after a message box when the file cannot be written.
bool WriteGameIni(int32_t start, int32_t frame_skip);

// The file name, below the program folder.
inline constexpr const char* kGameIniName = "Game.ini";
