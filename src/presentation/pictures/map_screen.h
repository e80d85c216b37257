#pragma once

// The map as the screen shows it: the map scene's drawing steps with the pictures that lie
// behind the map between them, each step begun at full brightness (the screen tone goes over
// the finished scene).

class MapScene;
struct SceneFrame;

// The panorama, the pictures of layer -2, the lower tiles, the pictures of layer -1, then the
// characters, the upper tiles and the fog.
void DrawMapScreen(MapScene& scene, SceneFrame& frame);
// The same for the running game's scene, over a frame record filled from the current map and
// its characters and written back afterwards. Nothing while no scene exists.
void DrawCurrentMapScreen();
