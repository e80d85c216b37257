#pragma once

// The map the player is on: the map file in memory, a copy of its tile set with the tile flags
// that decide passability, the map events, the view scroll, the map shake and zoom, the loop
// mode and the frame counter. One instance lives in the game state (CurrentMap()).
//
// Tile-set index of a cell: a chip number n below 100000 gives n + 32; an autotile value v of
// 100000 and more gives v / 100000 - 1 (100000 is the empty autotile, index 0).

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/map/map_data.h"
#include "data/tileset/tileset.h"
#include "map/current_map/map_characters.h"

class SaveStream;

// Bits of a tile flag word.
constexpr int32_t kTileBlocksDown = 0x01;
constexpr int32_t kTileBlocksLeft = 0x02;
constexpr int32_t kTileBlocksRight = 0x04;
constexpr int32_t kTileBlocksUp = 0x08;
constexpr int32_t kTileAboveCharacters = 0x10;
constexpr int32_t kTileQuarterMode = 0x20;
constexpr int32_t kTileTranslucentFoot = 0x40;
constexpr int32_t kTileCounter = 0x80;
constexpr int32_t kTileDefersBelow = 0x200;

class Game_CurrentMap {
  public:
    Game_CurrentMap();

    void ResetCurrentMap();
    // Loads map n: its file named by the map settings, its tile set, events, loop mode and
    // panorama settings. A map that cannot be loaded ends the game (RunState -1).
    void SetupMap(int32_t n);
    // Sets up map n from a map already in memory (SetupMap after loading its file).
    void SetupMapFromData(int32_t n, MapData map);
    // Replaces only the tile layers by those of map n's file; RunState -1 on failure.
    void ReloadMapTiles(int32_t n);
    void StartMapMusic();
    void RefreshAllEventPages();

    int32_t MapWidth() const { return MapFile.Head.Width; }
    int32_t MapHeight() const { return MapFile.Head.Height; }
    // True when the layers hold the cells the head's size promises.
    bool HasTiles() const;

    // ---- tile queries (positions in half tiles)
    int32_t MapTileIndex(int32_t x, int32_t y, int layer) const;
    bool IsInsideMap(int32_t x, int32_t y, bool tall) const;
    bool IsTilePassable(int32_t x, int32_t y, int32_t d, int32_t step, bool tall) const;
    bool IsCellPassable(int32_t x, int32_t y) const;
    bool IsFootTranslucent(int32_t x, int32_t y) const;
    bool IsCounterCell(int32_t x, int32_t y) const;
    int32_t TileTagAt(int32_t x, int32_t y) const;

    // ---- view scroll (quarter pixels)
    void StartMapScroll(int32_t dx, int32_t dy, int32_t speed);
    bool IsMapScrolling() const { return ScrollRemainingX > 0 || ScrollRemainingY > 0; }
    void ScrollMapDown(int32_t a);
    void ScrollMapLeft(int32_t a);
    void ScrollMapRight(int32_t a);
    void ScrollMapUp(int32_t a);
    void CenterViewOn(int32_t x, int32_t y);

    // ---- shake and zoom
    void StartScreenShake(int32_t amplitude, int32_t speed, int32_t axis, int32_t frames);
    void StopScreenShake();
    void StartMapZoom(int32_t x, int32_t y, int32_t percent, int32_t frames);

    // ---- per frame
    void UpdateMap();
    void UpdateScroll();
    void UpdateShake();
    void UpdateZoom();

    // ---- save section
    bool SaveCurrentMap(SaveStream& stream) const;
    // With `tiles_read_already`, the tile layers an earlier read of the same bytes gave, the
    // section's tiles are taken from there (the vector receives the map's old layers) instead of
    // being read again.
    bool LoadCurrentMap(SaveStream& stream, bool reload_map,
                        std::vector<int32_t>* tiles_read_already = nullptr);

    // ---- fields
    Tileset CurrentTileset;
    MapData MapFile;
    int32_t MapId = -1;
    int32_t MapScrollX = 0;
    int32_t MapScrollY = 0;
    int32_t ScrollDirectionX = 4;
    int32_t ScrollDirectionY = 8;
    int32_t ScrollRemainingX = 0;
    int32_t ScrollRemainingY = 0;
    int32_t ScrollStepX = 4;
    int32_t ScrollStepY = 4;
    std::string TileImageName;
    std::array<std::string, 31> AutotileNames;
    uint8_t EventRefreshRequested = 0;
    std::vector<uint8_t> TileTags;
    std::vector<int32_t> TileFlags;
    std::vector<int32_t> TileFlagsAtSetup;
    std::vector<Game_Event> MapEvents;
    int32_t FrameCounter = 0;
    uint8_t LoopHorizontal = 0;
    uint8_t LoopVertical = 0;
    int32_t ShakePixelsX = 0;
    int32_t ShakePixelsY = 0;
    int32_t MapShakeAmplitudeX = 0;
    int32_t MapShakeSpeedX = 0;
    int32_t MapShakeAmplitudeY = 0;
    int32_t MapShakeSpeedY = 0;
    int32_t MapShakeFramesX = 0;
    int32_t MapShakeFramesY = 0;
    int32_t MapShakeValueX = 0;
    int32_t MapShakeValueY = 0;
    int32_t MapShakeSignX = 1;
    int32_t MapShakeSignY = 1;
    std::vector<int32_t> KeptMapInts;
    TilesetList Tilesets;
    int32_t ZoomTargetX = 0;
    int32_t ZoomStartX = 0;
    int32_t ZoomTargetY = 0;
    int32_t ZoomStartY = 0;
    int32_t ZoomTargetPercent = 100;
    int32_t ZoomStartPercent = 100;
    int32_t ZoomTotalFrames = 0;
    int32_t ZoomRemainingFrames = 0;
    int32_t ZoomX = 0;
    int32_t ZoomY = 0;
    int32_t ZoomPercent = 100;
    std::map<std::string, int32_t> MapEventNameIndex;

  private:
    int32_t TileIndexOfCode(int32_t code) const;
    int32_t FlagsOf(int32_t index) const;
    bool IsColumnPassable(int32_t fx, int32_t fy, int32_t x, int32_t y, int32_t d,
                          int32_t step) const;
    void ApplyMapSettings(int32_t n);
};

// The current map of the running game.
Game_CurrentMap& CurrentMap();

// The view size in pixels (the screen divided by the window scale).
int32_t ViewWidth();
int32_t ViewHeight();
// The chip size in pixels that the map arithmetic uses (never below 2).
int32_t MapChipSize();
