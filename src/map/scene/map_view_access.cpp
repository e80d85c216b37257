/*
 * Lets the live system values read and set the current map's scroll and size, ask whether the
 * player is moving, and rebuild the scene's fog or panorama. The scene is reached through
 * CurrentMapScene, so before it exists the rebuilds do nothing.
 */
#include "map/scene/map_view_access.h"

#include "map/current_map/game_current_map.h"
#include "map/layers/backdrop_layer.h"
#include "map/player/game_player.h"
#include "map/scene/map_scene.h"
#include "map/scene/scene_feed.h"

namespace {

void RebuildBackdrop(bool fog) {
    MapScene* scene = CurrentMapScene();
    if (scene == nullptr) return;
    // The chosen layer rebuilds from a SceneMap filled from the current map at this moment.
    BackdropLayer* layer = fog ? scene->Fog.get() : scene->Panorama.get();
    if (layer == nullptr) return;
    SceneMap map;
    FillSceneMap(map);
    layer->SetByNumber(map);
}

}  // namespace

bool CurrentMapView(MapViewExtent& view) {
    const Game_CurrentMap& map = CurrentMap();
    if (map.MapId < 0) return false;
    view.scroll_x = map.MapScrollX;
    view.scroll_y = map.MapScrollY;
    view.width = map.MapWidth();
    view.height = map.MapHeight();
    view.loop_horizontal = map.LoopHorizontal != 0;
    view.loop_vertical = map.LoopVertical != 0;
    return true;
}

void SetMapViewScroll(int32_t scroll_x, int32_t scroll_y) {
    Game_CurrentMap& map = CurrentMap();
    map.MapScrollX = scroll_x;
    map.MapScrollY = scroll_y;
}

bool PlayerIsMoving() {
    return Player().IsCharacterMoving();
}

void RebuildFogByNumber() {
    RebuildBackdrop(true);
}

void RebuildPanoramaByNumber() {
    RebuildBackdrop(false);
}
