/*
 * Gives the interpreter's LiveWorld as a single function-local World. Each override forwards to a
 * map-view, presentation or download function, and PictureText reads the live pictures. Through
 * this interface the variable layer acts on those subsystems without depending on them directly.
 */
#include "runtime/wiring/game_live_world.h"

#include "map/scene/map_view_access.h"
#include "net/services/download_services.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_range.h"
#include "presentation/services/presentation_services.h"

namespace {

class World final : public LiveWorld {
  public:
    bool CurrentMapView(MapViewExtent& view) override { return ::CurrentMapView(view); }
    void SetMapViewScroll(int32_t scroll_x, int32_t scroll_y) override {
        ::SetMapViewScroll(scroll_x, scroll_y);
    }
    bool PlayerIsMoving() override { return ::PlayerIsMoving(); }
    void RebuildFogByNumber() override { ::RebuildFogByNumber(); }
    void RebuildPanoramaByNumber() override { ::RebuildPanoramaByNumber(); }
    void SetFontFace(int32_t slot, const std::string& face) override { ::SetFontFace(slot, face); }
    void ClearFontCache() override { ::ClearFontCache(); }
    void ConfineMouse(int mode) override { ::ConfineMouse(mode); }
    std::string PictureText(int32_t number) override {
        return GetPictureText(LivePictures(), number);
    }
    void CancelDownload() override { ::CancelDownload(); }
};

}  // namespace

// Built on the first call; every call returns the same object.
LiveWorld& GameLiveWorld() {
    static World world;
    return world;
}
