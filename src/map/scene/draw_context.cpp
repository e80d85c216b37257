/*
 * Builds one MapDrawSettings from the game's globals, settings and state, flooring the values that
 * are divided by or counted with, so a zero or unset value never reaches them.
 */
#include "map/scene/draw_context.h"

#include <algorithm>

#include "core/game_state.h"
#include "data/settings/game_settings.h"

MapDrawSettings CurrentDrawSettings() {
    const GameState& game = Game();
    MapDrawSettings s;
    s.ChipSize = std::max(2, game.globals.ChipSize);
    s.ChipSizeSetting = game.settings.ChipSizeSetting;
    s.WindowScale = std::max(1, game.globals.WindowScale);
    s.ScreenWidth = game.globals.ScreenWidth;
    s.ScreenHeight = game.globals.ScreenHeight;
    // WindowScale is at least 1 here, so this division is sound: a 1280-pixel screen at scale 2
    // gives a 640-pixel view.
    s.ViewWidth = s.ScreenWidth / s.WindowScale;
    s.ViewHeight = s.ScreenHeight / s.WindowScale;
    s.PatternCount = std::max<int32_t>(1, GameSettings().Byte(kPatternsPerDirection));
    s.ShadowsOn = GameSettings().Byte(kShadowSetting) == 1;
    s.SoftwareMode = game.globals.SoftwareModeFlag != 0 ? 1 : 0;
    s.SpriteYOffset = game.state.SpriteYOffset;
    s.TileListMode = game.state.TileListMode;
    s.SmoothZoom = game.state.SmoothZoomedMap;
    s.ZoomedView = game.state.ZoomedOutMapDisplay;
    s.TileMapMasked = game.state.TileMapMasked;
    s.TicksPerFrame = std::max(1, game.globals.TicksPerFrame);
    return s;
}
