#pragma once

// The drawing object of the map: the sprites of the player, the five followers and every map
// event, the tile renderer, the panorama and the fog, and the row lists that sort characters
// into screen rows. Each drawn frame draws the panorama, the pictures behind the map, the tiles
// below the characters, the characters row by row with the rows of upper tiles between them,
// the remaining upper tiles and the fog, so characters lower on the screen cover those above.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "map/layers/backdrop_layer.h"
#include "map/scene/scene_frame.h"
#include "map/sprites/character_sprite.h"
#include "map/tiles/tile_map_renderer.h"

// Sprite codes of the row lists.
constexpr int32_t kPlayerCode = -10;
constexpr int32_t kFirstFollowerCode = -11;  // -11 .. -15 followers 1..5
constexpr int32_t kTileRowCodeBase = -1000;  // -1000 - n: tile row n
constexpr int32_t kEndOfRows = -1;

// The characters sorted into screen rows of RowHeight pixels, in three lists drawn one after the
// other: pass-through characters, the others, and those always on top. Only the rows that hold a
// character are kept: the walk goes from one to the next, and in the list of ordinary characters
// gives the tile rows between them.
struct SpriteRowLists {
    // A character's sprite code in a row of a list; Order keeps the order of placing within a
    // row.
    struct Placed {
        int32_t List;
        int32_t Row;
        int32_t Order;
        int32_t Code;
    };
    // By list, row and order of placing.
    std::vector<Placed> Characters;
    // Room for sorting many of them, kept from frame to frame.
    std::vector<Placed> SortSpace;
    std::vector<int32_t> SortStarts;
    // Rows a list has (characters placed beyond them are not drawn).
    int32_t RowCount = 0;
    // The walk: the list it is in, the first row whose tile row it has not given yet, and the
    // next character.
    int32_t CurrentList = 0;
    int32_t CurrentRow = 0;
    size_t NextCharacter = 0;
    int32_t RowHeight = 4;  // pixels
    int32_t TopRow = 0;
    int32_t Bound = 0;  // tile rows below which characters are placed
    int32_t RowsToVisit = 0;
    int32_t RowsPerTile = 8;  // R
    int32_t ChipSize = 32;
};

class MapScene {
  public:
    MapScene();

    // New sprites for the player, the followers and every map event, their images loaded;
    // the tile renderer, panorama and fog start afresh.
    void RebuildSceneSprites(SceneFrame& frame);
    // Reloads the sprites' images when the graphics-changed flag is set.
    void LoadSpriteGraphics(SceneFrame& frame);
    void BuildSpriteRows(const SceneFrame& frame);
    void BuildSpriteRows(const SceneFrame& frame, const MapDrawSettings& s);
    int32_t NextRowSprite(int32_t start_y);
    // The map's three drawing steps, in this order; the screen draws the pictures behind the
    // map and sets the tone between them. The lower tiles step is false when the drawing ends
    // there (the tile images could not be had).
    void DrawPanorama(const SceneFrame& frame);
    bool DrawLowerTiles(SceneFrame& frame);
    // Characters row by row with the rows of upper tiles between them, the remaining upper tiles
    // and the fog; each character at the brightness set when the rows begin.
    void DrawCharactersAndUpperTiles(SceneFrame& frame);
    // The three steps with nothing between them: the map alone.
    void DrawMapScene(SceneFrame& frame);
    void UpdateMapLayers(const SceneFrame& frame);

    CharacterSprite PlayerSprite;
    std::array<CharacterSprite, 5> FollowerSprites;
    TileMapRenderer Tiles;
    std::unique_ptr<BackdropLayer> Panorama;
    std::unique_ptr<BackdropLayer> Fog;
    std::vector<CharacterSprite> EventSprites;
    SpriteRowLists Rows;

  private:
    void DrawCode(int32_t code, SceneFrame& frame, const MapDrawSettings& s, bool graphics_changed);
    int32_t map_height_ = 0;
    bool loop_vertical_ = false;
};

// The scene of the running game (null until the game screen made it).
MapScene* CurrentMapScene();
void CreateMapScene();
void DestroyMapScene();
