/*
 * Draws the map scene's steps with picture layers -2 and -1 between them, resetting the screen
 * tone before each step; the current-scene form fills the shared frame record first and writes it
 * back after.
 */
#include "presentation/pictures/map_screen.h"

#include "core/game_state.h"
#include "map/scene/map_scene.h"
#include "map/scene/scene_feed.h"
#include "map/scene/scene_frame.h"
#include "presentation/effects/screen_effects.h"
#include "presentation/services/presentation_services.h"

void DrawMapScreen(MapScene& scene, SceneFrame& frame) {
    ApplyScreenTone(false, false);
    scene.DrawPanorama(frame);
    DrawPictureLayer(-2);
    ApplyScreenTone(false, false);
    // When the lower tiles report false, the draw stops here, so layer -1, the characters and the
    // upper tiles are not drawn.
    if (!scene.DrawLowerTiles(frame)) return;
    DrawPictureLayer(-1);
    ApplyScreenTone(false, false);
    scene.DrawCharactersAndUpperTiles(frame);
}

void DrawCurrentMapScreen() {
    MapScene* scene = CurrentMapScene();
    if (scene == nullptr) return;
    SceneFrame& frame = Game().Part<SceneFrame>();
    FillSceneFrameToDraw(frame);
    DrawMapScreen(*scene, frame);
    WriteBackSceneFrame(frame);
}
