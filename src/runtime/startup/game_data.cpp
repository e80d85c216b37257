/*
 * Links the start-up to the core's data. It loads Game.dat into the shared settings record and
 * copies its slots into the GameSettingsView the rest of the runtime reads. It also reloads the
 * variable database, reads the sound-list counts and the start position from the system database,
 * and rebuilds the records each start needs.
 */
#include "runtime/startup/game_data.h"

#include "core/game_state.h"
#include "data/database/database.h"
#include "data/database/database_file.h"
#include "data/settings/game_settings.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "map/current_map/map_records.h"
#include "map/player/game_player.h"

namespace {

// The system database's type that holds the start position.
constexpr int32_t kStartPositionType = 7;

const std::string& DataFolder() {
    return Game().globals.DataFolderPath;
}

}  // namespace

bool LoadGameSettingsInto(const std::string& path, bool warn, GameSettingsView& view) {
    GameSettingsRecord& settings = GameSettings();
    const int version = Game().globals.ProgramVersion;
    // The record gets its defaults once; later reads keep what a file does not hold.
    if (settings.Bytes.empty()) ResetGameSettings(settings, version);
    // The view is filled even when the read fails, so it then shows the defaults or whatever the
    // record held before.
    const bool read =
        LoadGameSettings(settings, path, warn, version, Game().globals.SystemLanguageName);
    FillGameSettingsView(settings, view);
    return read;
}

void FillGameSettingsView(const GameSettingsRecord& s, GameSettingsView& view) {
    // Values are copied as they stand; none is range-checked here.
    view.GameWidth = s.Short(kGameWidthSlot);
    view.GameHeight = s.Short(kGameHeightSlot);
    view.ChipSizeSetting = s.Byte(kChipSizeSetting);
    view.FrameRateSetting = s.Byte(kFrameRateSetting);
    view.DataVersion = s.Short(kDataVersionSlot);
    view.CustomScreenSizeFlag = s.Byte(kCustomScreenSizeFlag);
    view.Magnification = s.Byte(kWindowMagnification);
    view.DrawFilterSetting = s.Byte(kDrawFilterSetting);
    view.BackgroundRunSetting = s.Byte(kRunWhileInactive);
    view.UseMidiSetting = s.Byte(kUseMidiSetting);
    view.MidiDeviceSetting = s.Byte(kMidiDeviceSetting);
    view.LoadingFadeBits = s.Byte(kLoadingScreenFades);
    view.GaugeX = s.Short(kLoadingGaugeXSlot);
    view.GaugeY = s.Short(kLoadingGaugeYSlot);
    view.TextIsUtf8 = s.IsGameDataUtf8 == 1;
    view.GameTitle = s.Text(kGameTitleSlot);
    view.TitleAddition = s.Text(kTitlePlusSlot);
    view.LoadingBackground = s.Text(kLoadingBackgroundSlot);
    view.LoadingGauge = s.Text(kLoadingGaugeSlot);
    view.StartupTitleTemplate = s.Text(kStartupTitleTemplateSlot);
    view.WindowTitleTemplate = s.Text(kWindowTitleTemplateSlot);
    // The six hot-key permissions lie in consecutive byte slots.
    for (size_t i = 0; i < view.HotKeyPermissions.size(); ++i)
        view.HotKeyPermissions[i] = s.Byte(kHotKeyWindowSize + i);
}

DataLoadStatus ReloadVariableDatabase() {
    // The database is replaced first, so a failed load leaves a fresh database rather than the
    // previous contents.
    ReplaceWithFreshDatabase(VariableDB(), kVariableDb);
    return LoadDatabase(VariableDB(), DataFolder(), kVariableDbBaseName);
}

std::array<int32_t, 3> SoundListDataCounts() {
    // Data counts of system database types 1, 2 and 3, in that order.
    return {DbDataCount(SystemDB(), 1), DbDataCount(SystemDB(), 2), DbDataCount(SystemDB(), 3)};
}

StartPosition GameStartPosition() {
    Database& db = SystemDB();
    // Entry 0 of type 7 supplies the map from field 0, x from field 1 and y from field 2.
    return StartPosition{DbGetInt(db, kStartPositionType, 0, 0),
                         DbGetInt(db, kStartPositionType, 0, 1),
                         DbGetInt(db, kStartPositionType, 0, 2)};
}

void ReplaceGameObjects() {
    // Map records are replaced first, then the player's graphic file is set from the settings,
    // then the interpreter records are replaced.
    ReplaceMapRecords();
    Player().GraphicFile = GameSettings().Text(kPlayerGraphicFileSlot);
    ReplaceInterpreterRecords();
}
