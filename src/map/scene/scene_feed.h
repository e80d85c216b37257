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

// Connects the frame loop's scene entries (create, rebuild, update, draw) to the scene.
void WireMapSceneHooks(SubsystemHooks& hooks);
