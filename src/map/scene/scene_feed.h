#pragma once

// Fills the map scene's frame record from the current map, the player, the followers and the
// map events, and writes back what the sprites decided (cell sizes, the loaded shadow, the
// overlays seen).

#include <cstddef>
#include <cstdint>

class Game_Character;
struct SceneCharacter;
struct SceneFrame;
struct SceneMap;

// The map part alone (what the tile renderer reads).
void FillSceneMap(SceneMap& map);
void FillSceneFrame(SceneFrame& frame);
// The same for a drawn frame: of the map events only what sorts them into the rows
// (PlacementOnly); the scene completes those it draws.
void FillSceneFrameToDraw(SceneFrame& frame);
// Fills the rest of the record of map event `index` from the current map.
void CompleteSceneEvent(size_t index, SceneCharacter& event);
// Writes back what the sprites decided; records left PlacementOnly are skipped.
void WriteBackSceneFrame(const SceneFrame& frame);

// The frame loop's steps on the current map scene, each over a frame record filled afresh from
// the map and its characters and written back afterwards. Nothing happens while no scene exists.
void RebuildSceneSprites();
void LoadSceneSpriteGraphics();
// Loads one character's sprite images now rather than at its next draw (a graphic an event
// command has just named, so that a file that cannot be read is reported by that command).
// Nothing for a character the scene has no sprite for yet: its first draw loads them.
void LoadCharacterSpriteGraphics(Game_Character& character);
void UpdateSceneMapLayers();
void RefreshSceneTileRenderer();
void LoadSceneTileImages();
// The tile renderer's view follows the map's scroll (in quarter pixels).
void UpdateSceneTileViewOrigin();

// The autotile query of the variable command's map-position facts: kind, value, x and y in half
// tiles, layer and flag, answered from the current map by the tile renderer that drew last (the
// scene's own before any drew, the map's codes alone without a scene).
int32_t SceneAutotilePiece(int kind, int32_t value, int32_t x, int32_t y, int layer, int flag);
