#pragma once

// Fills the map scene's frame record from the current map, the player, the followers and the
// map events, and writes back what the sprites decided (cell sizes, the loaded shadow, the
// overlays seen).

struct SceneFrame;
struct SceneMap;
struct SubsystemHooks;

// The map part alone (what the tile renderer reads).
void FillSceneMap(SceneMap& map);
void FillSceneFrame(SceneFrame& frame);
void WriteBackSceneFrame(const SceneFrame& frame);

// The frame loop's steps on the current map scene, each over a frame record filled afresh from
// the map and its characters and written back afterwards. Nothing happens while no scene exists.
void RebuildSceneSprites();
void LoadSceneSpriteGraphics();
void UpdateSceneMapLayers();
void RefreshSceneTileRenderer();
void LoadSceneTileImages();
void DrawCurrentMapScene();
// The tile renderer's view follows the map's scroll (in quarter pixels).
void UpdateSceneTileViewOrigin();

// Connects the frame loop's scene entries (create, rebuild, update, draw) to the scene.
void WireMapSceneHooks(SubsystemHooks& hooks);
