#pragma once

// The panorama behind everything of the map and the fog over it: one image each, at least a
// screen in size, tiled with wrap-around and scrolled by its own speed, optionally by a fraction
// of the map's scroll, and shaken with the map. The settings live in SystemState (saved with
// the game); a layer rebuilds itself from them whenever they change or the scene is rebuilt.

#include <cstdint>
#include <string>

#include "map/scene/scene_frame.h"

class BackdropLayer {
  public:
    enum class Kind { kPanorama, kFog };
    explicit BackdropLayer(Kind kind);

    // Rebuilds the layer from its number (-1 none, -2 the file setting, n a system
    // database entry of type 13).
    void SetByNumber(const SceneMap& map);
    // Reads the file setting (file name, then optionally x speed, y speed and the follow
    // divisor on lines of their own) and loads its image.
    void LoadFromFileSetting(const SceneMap& map);
    // The per-frame scroll.
    void Update(const SceneMap& map);
    // Draws the layer (rebuilding or reloading it first when its settings ask for it).
    void Draw(const SceneMap& map);

    // Fields in the order of the record.
    int32_t SettingSeen = -1;
    int32_t Image = -1;  // image cache entry
    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;
    int32_t OffsetX = 0;  // 1/8 pixel
    int32_t OffsetY = 0;
    int32_t AccumulatedX = 0;  // 1/8 pixel
    int32_t AccumulatedY = 0;

  private:
    int32_t& Number() const;
    int32_t& SpeedX() const;
    int32_t& SpeedY() const;
    int32_t& FollowDivisor() const;
    uint8_t& ReloadRequest() const;
    bool TakeImage(const std::string& file);

    Kind kind_;
};

// A map's panorama setting, written into SystemState for the layer to follow: a number (-1 none,
// n a system database entry of type 13), or (number -2) a file setting with its speeds and
// follow divisor, whose image is loaded again when `reload` is set; an empty file name gives no
// panorama.
void SetPanoramaSetting(int32_t number, const std::string& file, int32_t speed_x, int32_t speed_y,
                        int32_t divisor, bool reload);
