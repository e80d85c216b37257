/*
 * Sets up one busy map scene for the map-drawing benchmarks on top of the shared game state. The
 * BusyMap constructor resets that state and selects the headless backend. It then writes generated
 * PNG images into a temporary folder of its own, fills a three-layer map and its tile flags, and
 * places a player and 149 event characters. Last it sets a panorama, a fog and a laid-out message,
 * then builds the owned MapScene's sprites from the frame. The destructor frees the scene,
 * releases the image cache and deletes the folder.
 */
#pragma once

// The busy map of the map-drawing benchmark: three tile layers with animated autotiles and
// above-character tiles, 150 characters, a panorama, a fog and a three-line message, set up in
// a temporary data folder. Shared by the benchmarks that draw over it.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "data/map/map_data.h"
#include "data/settings/game_settings.h"
#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_codec.h"
#include "map/scene/map_scene.h"
#include "presentation/fonts/font_cache.h"
#include "presentation/text/text_renderer.h"

namespace bench_support {

// Writes a PNG of straight 0xAARRGGBB pixels.
inline void WritePng(const std::filesystem::path& path, int w, int h,
                     const std::function<uint32_t(int, int)>& pixel) {
    // Converts each straight pixel from the callback to premultiplied form; the mist's 0x60FFFFFF
    // passes alpha 0x60 with red, green and blue 0xFF.
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixel(x, y);
            pixels[size_t(y) * w + x] =
                kit::PremultipliedPixel((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24);
        }
    std::filesystem::create_directories(path.parent_path());
    kit::WritePngFile(path.string(), kit::PixelRows{pixels.data(), w, h, w * 4, true});
}

struct BusyMap {
    std::filesystem::path dir;
    MapData map;
    std::vector<int32_t> flags;
    SceneFrame frame;
    TextRenderer message;
    MapScene* scene = nullptr;
    std::unique_ptr<MapScene> owned;

    BusyMap(int width, int height, const std::string& folder = "pelta_bench_map_draw") {
        // One folder per process: two benchmarks running at once must not delete each other's
        // images.
        dir = std::filesystem::temp_directory_path() / (folder + "-" + std::to_string(getpid()));
        // Resets come first; every global set below would be lost if they ran after.
        Game().ResetAll();
        ResetGameSettings(300);
        kit::UseHeadlessBackend();
        kit::ResetGfx(width, height);
        GameState& game = Game();
        // Ends in a slash, since the image names given later are relative, like Tiles/Base.png.
        game.globals.DataFolderPath = dir.string() + "/";
        game.globals.ChipSize = 32;
        game.settings.ChipSizeSetting = 32;
        game.globals.ScreenWidth = width;
        game.globals.ScreenHeight = height;
        game.globals.WindowScale = 1;
        // 256 by 512 pixels is 8 by 16 chips of 32, numbered n = 0..127 by rows; x = 70, y = 100
        // gives n = 3 * 8 + 2 = 26.
        WritePng(dir / "Tiles/Base.png", 256, 512, [](int x, int y) {
            const int n = (y / 32) * 8 + x / 32;
            if (n >= 40 && (x % 32 < 8 || y % 32 < 8)) return 0u;  // chips with holes
            return 0xFF000000u | uint32_t((n * 37) % 256 << 16 | (x * 3 % 256) << 8 | y % 256);
        });
        for (int a = 0; a < 4; ++a)
            WritePng(dir / ("Tiles/Auto" + std::to_string(a) + ".png"), 96, 160, [a](int x, int y) {
                return 0xFF000000u | uint32_t((x * 2 + a * 40) % 256 << 16 | y % 256 << 8 | 128);
            });
        WritePng(dir / "Chara/Hero.png", 144, 192, [](int x, int y) {
            // The sheet is 6 by 4 cells of 24 by 48; each cell is transparent in its outer four
            // columns at each side and its top ten rows.
            const int lx = x % 24, ly = y % 48;
            if (lx < 4 || lx > 19 || ly < 10) return 0u;
            return 0xFF000000u | uint32_t(x << 16 | y << 8 | 200);
        });
        WritePng(dir / "Picture/Sky.png", width, height,
                 [](int x, int y) { return 0xFF000000u | uint32_t(y % 256 << 8 | x % 256); });
        WritePng(dir / "Picture/Mist.png", width, height,
                 [](int x, int y) { return ((x / 16 + y / 16) % 2) ? 0x60FFFFFFu : 0x20FFFFFFu; });

        // The map is ten chips larger than the screen each way: 640 by 480 gives 30 by 25 chips.
        const int w = width / 32 + 10, h = height / 32 + 10;
        map.Head.Width = w;
        map.Head.Height = h;
        InitMapLayers(map);
        // One entry per Base.png chip (128) after 32 leading entries, as the loops below index
        // chip i at i + 32.
        flags.assign(32 + 128, 0);
        for (int i = 40; i < 48; ++i) flags[size_t(i) + 32] = 0x100;  // fences, by rows
        for (int i = 48; i < 56; ++i) flags[size_t(i) + 32] = 0x10;   // roofs
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                map.TileAt(0, x, y) = (x * 7 + y * 3) % 32;
                // Every third diagonal gets a value and the rest stay empty; x = 5, y = 1 gives
                // 200000 + 100000 + 1234 = 301234.
                map.TileAt(1, x, y) =
                    (x + y) % 3 == 0 ? 200000 + (x % 4) * 100000 + 1234 % 5000 : kEmptyTile;
                // Every fifth column uses chips 40 to 55, the chips drawn with holes and given the
                // flags set above.
                map.TileAt(2, x, y) = (x % 5 == 0) ? 40 + (y % 16) : kEmptyTile;
            }
        // The frame keeps pointers to this object's map and flags, so the BusyMap must outlive any
        // drawing of the frame.
        SceneMap& m = frame.Map;
        m.MapId = 1;
        m.Tiles = &map;
        m.Width = w;
        m.Height = h;
        m.TileFlags = &flags;
        m.TileImageName = "Tiles/Base.png";
        for (int a = 0; a < 4; ++a)
            m.AutotileNames[size_t(a)] = "Tiles/Auto" + std::to_string(a) + ".png";
        m.ScrollX = 4 * 37;
        m.ScrollY = 4 * 21;
        // Direction cycles 2, 4, 6, 8 and pattern 0, 1, 2 with i; i = 5 gives direction 4 and
        // pattern 2, and every tenth one passes through.
        auto character = [](int x, int y, int i) {
            SceneCharacter c;
            c.GraphicFile = "Chara/Hero.png";
            c.ScreenX = x;
            c.ScreenY = c.BaseScreenY = y;
            c.Direction = 2 + 2 * (i % 4);
            c.Pattern = i % 3;
            c.ShadowNumber = 255;
            c.PassThrough = i % 10 == 0;
            return c;
        };
        frame.Player = character(width / 2, height / 2, 0);
        for (auto& f : frame.Followers) f.Present = false;
        // 149 events plus the player make 150 characters; x runs from 20 to width - 21 and y from
        // 50 to height - 1.
        for (int i = 0; i < 149; ++i)
            frame.Events.push_back(
                character(20 + (i * 97) % (width - 40), 50 + (i * 61) % (height - 50), i));
        game.state.PanoramaValues = {-2, 8, 4};
        game.state.PanoramaFile = "Picture/Sky.png";
        game.state.FogValues = {-2, 16, 8, 0, 96};
        game.state.FogFile = "Picture/Mist.png";
        GameSettings().Texts[kFontFaceSlot0] = "MS Gothic";
        game.globals.DataVersion = 250;
        game.state.TextSize = 22;
        ChooseDefaultFonts();
        message.InstantReveal = true;
        message.OriginX = 40;
        message.OriginY = height - 140;
        message.SourceText =
            "村長「ようこそ、旅の方。この村は山の向こうにある\n"
            "古い遺跡のおかげで栄えてきました。\n"
            "北へ進めば遺跡に着きます。」";
        // Laid out once here, after InstantReveal and the text are set.
        DrawText(message, false);
        owned = std::make_unique<MapScene>();
        scene = owned.get();
        // Sprites are built only after every frame field above is set.
        scene->RebuildSceneSprites(frame);
    }
    ~BusyMap() {
        // The scene goes before the image cache is released, and the folder is removed last; the
        // error_code form of remove_all reports failure in `ignored` instead of throwing from the
        // destructor.
        owned.reset();
        ReleaseGraphCache();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

}  // namespace bench_support
