/*
 * Prepares every map drawing test. SetUp resets the global game state, error box and settings,
 * selects a headless 320 x 240 graphics backend and points the data and program folders at a
 * temporary directory. It then writes the generated PNG art into that directory. MakeMap builds an
 * empty map and links frame_.Map to map_ and flags_ by pointer, so both must outlive any drawing
 * of frame_. Pixel, DrawAllTilePasses and the golden comparison all read the global graphics
 * object's back buffer, and TearDown releases the image cache before resetting the state again.
 */
#include "scene_fixture.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/errors/error_box.h"
#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "data/database/database.h"
#include "data/settings/game_settings.h"
#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_codec.h"
#include "support/golden_image.h"

namespace map_draw_test {

// Each callback value is straight a8r8g8b8; it is split into channels and premultiplied before
// encoding, with rows packed at w * 4 bytes, so 0x80000000 becomes half-transparent black.
std::string Png(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixel(x, y);
            pixels[size_t(y) * w + x] =
                kit::PremultipliedPixel((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24);
        }
    kit::PixelRows rows{pixels.data(), w, h, w * 4, true};
    std::vector<uint8_t> bytes = kit::EncodePng(rows);
    return std::string(bytes.begin(), bytes.end());
}

namespace {

// Chip n takes palette entry n mod 8, darkened by 20 per full group of 8 with each channel clamped
// at 0: chip 13 takes entry 5, (160, 70, 70), and gives (140, 50, 50).
uint32_t ChipColour(int n) {
    static const uint32_t palette[8] = {Rgb(70, 140, 60),  Rgb(150, 120, 70), Rgb(90, 90, 110),
                                        Rgb(180, 160, 90), Rgb(60, 100, 160), Rgb(160, 70, 70),
                                        Rgb(120, 60, 140), Rgb(200, 200, 200)};
    const uint32_t base = palette[n % 8];
    const int shade = (n / 8) * 20;
    auto ch = [&](int shift) { return uint32_t(std::max(0, int((base >> shift) & 0xFF) - shade)); };
    return Rgb(ch(16), ch(8), ch(0));
}

// For a 24 x 32 cell, the head is a circle of radius 5.28 around (12, 9.6), and the body spans x
// 4..19 and y 15..30. The black band starts at y 17 and is 2 * (col + 1) rows tall, so column 2
// covers y 17..22. Everything else returns 0, fully transparent.
uint32_t SheetPixel(int x, int y, int cw, int ch) {
    const int col = x / cw, row = y / ch, lx = x % cw, ly = y % ch;
    static const uint32_t rows[4] = {Rgb(220, 60, 60), Rgb(60, 180, 60), Rgb(60, 90, 220),
                                     Rgb(220, 200, 40)};
    // A head and a body with a transparent surround.
    const double hx = lx - cw / 2.0 + 0.5, hy = ly - ch * 0.3;
    if (hx * hx + hy * hy < (cw * 0.22) * (cw * 0.22)) return Rgb(250, 220, 190);
    if (lx >= cw / 5 && lx < cw - cw / 5 && ly >= ch * 0.45 && ly < ch - 1) {
        // A band whose height tells the column.
        if (ly >= ch * 0.45 + 2 && ly < ch * 0.45 + 2 + 2 * (col + 1)) return Rgb(20, 20, 20);
        return rows[row % 4];
    }
    return 0;
}

}  // namespace

void MapDrawTest::SetUp() {
    Game().ResetAll();
    ResetErrorBox();
    ResetGameSettings(300);
    kit::UseHeadlessBackend();
    kit::ResetGfx(320, 240);
    GameState& game = Game();
    game.globals.DataFolderPath = dir_.path().string() + "/";
    game.globals.ProgramFolder = dir_.path().string() + "/";
    game.globals.ChipSize = 32;
    game.settings.ChipSizeSetting = 32;
    game.globals.ScreenWidth = 320;
    game.globals.ScreenHeight = 240;
    game.globals.WindowScale = 1;
    game.control.RunState = 1;
    ErrorBox().Wait = [] {};  // the player confirms at once

    // The 256 x 128 sheet holds 8 x 4 chips numbered row by row, each with a dark right and bottom
    // edge. Chip 12 sits at row 1, column 4, and its top mark is 6 pixels wide.
    dir_.Write("Tiles/Base.png", Png(256, 128, [](int x, int y) {
                   const int n = (y / 32) * 8 + x / 32, lx = x % 32, ly = y % 32;
                   if (ly < 3 && lx < (n % 8) + 2) return Rgb(10, 10, 10);
                   if (lx == 31 || ly == 31) return Rgb(30, 30, 30);
                   return ChipColour(n);
               }));
    // There are three 32-pixel-wide frames and five 32-pixel-tall pieces, and the colour changes
    // with both.
    dir_.Write("Tiles/Water.png", Png(96, 160, [](int x, int y) {
                   const int frame = x / 32, piece = y / 32, qx = x % 16, qy = y % 16;
                   if (qx >= 7 && qx <= 8 && qy >= 7 && qy <= 8) return Rgb(255, 255, 255);
                   return Rgb(40 + 50 * piece, 60 + 60 * frame, 200 - 30 * piece);
               }));
    dir_.Write("Chara/Hero.png",
               Png(144, 128, [](int x, int y) { return SheetPixel(x, y, 24, 32); }));
    dir_.Write("Chara/Walker4.png",
               Png(72, 128, [](int x, int y) { return SheetPixel(x, y, 24, 32); }));
    dir_.Write("Chara/WideT.png",
               Png(192, 128, [](int x, int y) { return SheetPixel(x, y, 24, 32); }));
    dir_.Write("Chara/Door$.png", Png(32, 32, [](int x, int y) {
                   return (x < 2 || x > 29 || y < 2) ? Rgb(90, 50, 20) : Rgb(150, 100, 50);
               }));
    dir_.Write("Chara/Small.png", Png(12, 16, [](int, int) { return Rgb(255, 0, 255); }));
    // Cells are 24 x 8 and filled with alpha 0x80 inside an ellipse of semi-axes 11 and about 3.5.
    dir_.Write("System/Shadow.png", Png(144, 32, [](int x, int y) {
                   const double dx = (x % 24) - 11.5, dy = (y % 8) - 3.5;
                   return dx * dx / 121 + dy * dy / 12 < 1 ? 0x80000000u : 0u;
               }));
    dir_.Write("Picture/Sky.png", Png(320, 240, [](int x, int y) {
                   if (x < 8 && y < 8) return Rgb(255, 0, 0);  // marks the image's origin
                   return Rgb(40 + y / 4, 80 + y / 4, 160 + (x / 40 % 2) * 40);
               }));
    dir_.Write("Picture/Mist.png", Png(320, 240, [](int x, int y) {
                   return ((x / 16 + y / 16) % 2) ? 0x60FFFFFFu : 0x20FFFFFFu;
               }));
}

void MapDrawTest::TearDown() {
    ReleaseGraphCache();
    Game().ResetAll();
    ResetErrorBox();
}

void MapDrawTest::MakeMap(int w, int h) {
    map_ = MapData{};
    map_.Head.Width = w;
    map_.Head.Height = h;
    InitMapLayers(map_);
    // The flags start as 64 zeroed entries; SetFlags grows the vector when a test needs a higher
    // index.
    flags_.assign(32 + 32, 0);
    SceneMap& m = frame_.Map;
    m.MapId = 1;
    m.Tiles = &map_;
    m.Width = w;
    m.Height = h;
    m.TileFlags = &flags_;
    m.TileImageName = "Tiles/Base.png";
    m.AutotileNames = {};
    m.AutotileNames[0] = "Tiles/Water.png";
    // Followers start absent, so only the player and the events are drawn unless a test sets them.
    for (auto& f : frame_.Followers) f.Present = false;
}

void MapDrawTest::SetFlags(int index, int32_t flags) {
    if (flags_.size() <= size_t(index)) flags_.resize(size_t(index) + 1, 0);
    flags_[size_t(index)] = flags;
}

SceneCharacter MapDrawTest::Character(const std::string& sheet, int x, int y) const {
    SceneCharacter c;
    c.GraphicFile = sheet;
    // A name containing "TX.png" gets kind 2, "T.png" gets 1 and "$.png" gets -1, so WideT.png
    // becomes 1, Door$.png becomes -1 and Hero.png becomes 0.
    c.GraphicKind = sheet.find("TX.png") != std::string::npos  ? 2
                    : sheet.find("T.png") != std::string::npos ? 1
                    : sheet.find("$.png") != std::string::npos ? -1
                                                               : 0;
    c.ScreenX = x;
    c.ScreenY = y;
    c.BaseScreenY = y;
    c.ShadowNumber = 255;
    return c;
}

uint32_t MapDrawTest::Pixel(int x, int y) const {
    kit::PixelRows rows = kit::Gfx().Pixels(kit::Gfx().BackBuffer());
    // stride_bytes / 4 turns the byte stride into pixels, and alpha is forced to 0xFF so
    // comparisons ignore it.
    return rows.pixels[size_t(y) * (rows.stride_bytes / 4) + x] | 0xFF000000u;
}

void MapDrawTest::DrawAllTilePasses(TileMapRenderer& tiles) {
    kit::Gfx().ClearTarget();
    Game().control.DrawMarkers[0] = -99999;
    // Scroll values count four units per pixel (the tests set 4 * pixels), so dividing by 4 gives
    // the view origin in pixels.
    tiles.SetViewOrigin(frame_.Map.ScrollX / 4, frame_.Map.ScrollY / 4);
    tiles.DrawTileLayers(frame_.Map, 0, 0);
    // Pass 1 runs once per row from -1 through Height, covering the rows just outside both map
    // edges; passes 0 and 2 run once each.
    for (int row = -1; row <= frame_.Map.Height; ++row) tiles.DrawTileLayers(frame_.Map, 1, row);
    tiles.DrawTileLayers(frame_.Map, 2, 0);
}

void MapDrawTest::ExpectFrameMatchesGolden(const std::string& name) {
    // The golden is read from the test data directory, and the frame actually drawn is written
    // beside the build output.
    test_support::ExpectFrameMatchesGolden(
        kit::Gfx().Pixels(kit::Gfx().BackBuffer()),
        std::string(PELTA_TEST_DATA_DIR) + "/" + name + ".png",
        std::string(PELTA_BINARY_DIR) + "/" + name + ".actual.png");
}

}  // namespace map_draw_test
