#pragma once

// Shared set-up of the map drawing tests: a game state with a 32-pixel chip, generated art
// (tile set, autotiles, character sheets, shadow, panorama, fog) written as PNG files into a
// temporary data folder, a map record to draw, and the golden-frame comparison.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "data/map/map_data.h"
#include "map/scene/scene_frame.h"
#include "map/tiles/tile_map_renderer.h"
#include "support/temp_dir.h"

namespace map_draw_test {

// A PNG file of w x h; `pixel` gives straight a8r8g8b8 values.
std::string Png(int w, int h, const std::function<uint32_t(int, int)>& pixel);

// Opaque straight colour.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The art every test can use, written by the fixture:
//  "Tiles/Base.png": 8 x 4 chips of 32 pixels; chip n is filled with a colour of its own and
//      carries a dark mark in its top-left corner whose width is (n mod 8) + 2 pixels.
//  "Tiles/Water.png": an autotile of 3 frames (96 x 160): piece row d of frame f is a colour of
//      its own; each 16-pixel quarter has a light dot at its centre.
//  "Chara/Hero.png": 3 patterns, 8 directions: 6 x 4 cells of 24 x 32, a figure whose colour
//      tells the direction row and whose band tells the cell column.
//  "Chara/Walker4.png": the same on a 4-direction sheet (3 x 4 cells).
//  "Chara/Door$.png": one cell of 32 x 32.
//  "Chara/WideT.png": kind 1 with 3 patterns, 8 directions: 8 x 4 cells of 24 x 32.
//  "Chara/Small.png": 12 x 16, too small for its pattern count.
//  "System/Shadow.png": 6 x 4 cells of 24 x 8, a half-transparent dark ellipse.
//  "Picture/Sky.png": 320 x 240 panorama of bands with a red 8 x 8 square at its origin;
//      "Picture/Mist.png": 320 x 240 fog.
class MapDrawTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Sets up a map of w x h tiles, every cell empty, using the fixture's tile set.
    void MakeMap(int w, int h);
    // Puts `value` at (x, y) of `layer`.
    void SetTile(int layer, int x, int y, int32_t value) {
        map_.TileAt(layer, x, y) = value;
        MarkLayersChanged(map_);
    }
    // Sets the tile flags of tile-set index `index`.
    void SetFlags(int index, int32_t flags);
    // A character with the given sheet standing with its centre and bottom at (x, y).
    SceneCharacter Character(const std::string& sheet, int x, int y) const;

    // Compares the back buffer with tests/map/data/<name>.png (PELTA_UPDATE_GOLDENS=1 writes).
    void ExpectFrameMatchesGolden(const std::string& name);
    // One frame of the three tile passes, with no characters between them.
    void DrawAllTilePasses(TileMapRenderer& tiles);
    uint32_t Pixel(int x, int y) const;

    test_support::TempDir dir_;
    MapData map_;
    std::vector<int32_t> flags_;
    SceneFrame frame_;
};

}  // namespace map_draw_test
