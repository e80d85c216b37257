#pragma once

// The game's basic settings from "Game.dat": numbered byte, short and text slots that the other
// subsystems read by number. One record exists for the whole run, kept with the game state
// (Game()); ResetGameSettings gives it its defaults once, and every LoadGameSettings overwrites
// the slots its file holds and keeps the rest.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Byte slots (signed 8-bit).
enum GameSettingsByteSlot : size_t {
    kChipSizeSetting = 0,
    kCharacterSheetDirections = 1,
    kInputDirections = 2,
    kUseMidiSetting = 3,
    kFrameRateSetting = 4,
    kShadowSetting = 5,
    kMidiDeviceSetting = 6,
    kPatternsPerDirection = 7,
    kWholeTileStep = 8,
    kTallFootprint = 9,
    kTextSpacingSetting = 10,
    kLineSpacingSetting = 11,
    kChoiceLineSpacingSetting = 12,
    kFontSmoothingSetting = 14,
    kCodePageSetting = 17,
    kDrawFilterSetting = 18,
    kRunWhileInactive = 19,
    kMessageLanguageSetting = 20,
    kCustomScreenSizeFlag = 21,
    kHotKeyWindowSize = 22,
    kHotKeyFrameSkip = 23,
    kHotKeyTitleInfo = 24,
    kHotKeyFullScreen = 25,
    kHotKeyReset = 26,
    kHotKeyScreenshot = 27,
    kWindowMagnification = 32,
    kLoadingScreenFades = 33,
    kPlainPatternCycle = 34,
};

// Short slots (signed 16-bit). Move speed s is in slots 2s + 1 (player and followers) and
// 2s + 2 (other characters).
enum GameSettingsShortSlot : size_t {
    kPlayerSpeedSlot0 = 1,
    kEventSpeedSlot0 = 2,
    kDataVersionSlot = 15,
    kGameWidthSlot = 16,
    kGameHeightSlot = 17,
    kEditorVersionSlot = 18,
    kLoadingGaugeXSlot = 19,
    kLoadingGaugeYSlot = 20,
};

// Text slots (UTF-8).
enum GameSettingsTextSlot : size_t {
    kGameTitleSlot = 0,
    kStartupTextSlot = 1,
    kAssembledTextSlot = 2,
    kFontFaceSlot0 = 3,  // 3 to 6: faces of font slots 0 to 3
    kPlayerGraphicFileSlot = 7,
    kTitlePlusSlot = 8,
    kLoadingBackgroundSlot = 9,
    kLoadingGaugeSlot = 10,
    kStartupTitleTemplateSlot = 11,
    kWindowTitleTemplateSlot = 12,
};

struct GameSettingsRecord {
    std::vector<int8_t> Bytes;
    std::vector<int16_t> Shorts;
    std::vector<std::string> Texts;
    // -1 until a file was read, then 1 for UTF-8 texts and 0 for code-page texts.
    int IsGameDataUtf8 = -1;

    // A slot beyond the list reads as 0 (or the empty text).
    int8_t Byte(size_t slot) const { return slot < Bytes.size() ? Bytes[slot] : 0; }
    int16_t Short(size_t slot) const { return slot < Shorts.size() ? Shorts[slot] : 0; }
    const std::string& Text(size_t slot) const;
};

// The one record of the run (empty lists until ResetGameSettings; a reset of the game state
// empties it again).
GameSettingsRecord& GameSettings();

// Sizes the lists to 35 bytes, 22 shorts and 13 texts and writes the defaults. The editor
// version slot defaults to `program_version` (major x 100 + minor).
void ResetGameSettings(GameSettingsRecord& settings, int program_version);
inline void ResetGameSettings(int program_version) {
    ResetGameSettings(GameSettings(), program_version);
}

// Reads "Game.dat" at `path` into `settings`; sets the message dictionary's code-page index and
// message language: the game's choice, or English under a system language other than Japanese
// (LanguageAfterReinitialisation with `system_language_name`; an empty name leaves the game's
// choice). `warn` shows the message boxes for a file that cannot be read and for data of a newer
// editor than `program_version`. False when the file cannot be read or is damaged.
bool LoadGameSettings(GameSettingsRecord& settings, std::string_view path, bool warn,
                      int program_version, std::string_view system_language_name = {});
inline bool LoadGameSettings(std::string_view path, bool warn, int program_version) {
    return LoadGameSettings(GameSettings(), path, warn, program_version);
}

// The data version of the game (short slot 15): behaviour that changed between editor versions
// is chosen by comparing it with fixed thresholds.
inline int16_t DataVersion() {
    return GameSettings().Short(kDataVersionSlot);
}
inline int IsGameDataUtf8() {
    return GameSettings().IsGameDataUtf8;
}

// The program's file name as the message table's keys write it, and the name the messages
// shown give the program in its place.
inline constexpr std::string_view kProgramFileName = "Pelta.exe";
inline constexpr std::string_view kProgramName = "pelta";
