/*
 * Holds the connected LiveWorld behind a function-local pointer that starts at a stateless neutral
 * world, so TheLiveWorld has a world to return before any connection is made. ConnectLiveWorld
 * turns null back into the neutral world rather than storing it.
 */
#include "interpreter/variables/live_world.h"

namespace {

// Nothing above the interpreter exists: no map, no pictures, no fonts made, no download.
class NeutralWorld final : public LiveWorld {
  public:
    bool CurrentMapView(MapViewExtent&) override { return false; }
    void SetMapViewScroll(int32_t, int32_t) override {}
    bool PlayerIsMoving() override { return false; }
    void RebuildFogByNumber() override {}
    void RebuildPanoramaByNumber() override {}
    void SetFontFace(int32_t, const std::string&) override {}
    void ClearFontCache() override {}
    void ConfineMouse(int) override {}
    std::string PictureText(int32_t) override { return "<<NotFound>>"; }
    void CancelDownload() override {}
};

NeutralWorld& Neutral() {
    static NeutralWorld world;
    return world;
}

LiveWorld*& Connected() {
    static LiveWorld* world = &Neutral();
    return world;
}

}  // namespace

void ConnectLiveWorld(LiveWorld* world) {
    Connected() = world != nullptr ? world : &Neutral();
}

LiveWorld& TheLiveWorld() {
    return *Connected();
}
