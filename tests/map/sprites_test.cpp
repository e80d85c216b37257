// Character sprites: sheet layouts and cell choice, opacity, blend, translucent foot, shadow,
// flash, zoom, and sheets that cannot serve their pattern count.

#include <gtest/gtest.h>

#include "core/game_state.h"
#include "data/database/database.h"
#include "data/settings/game_settings.h"
#include "kit/gfx/graphics.h"
#include "map/sprites/character_sprite.h"
#include "map/tiles/tile_map_renderer.h"
#include "presentation/effects/screen_mask.h"
#include "presentation/services/presentation_services.h"
#include "scene_fixture.h"

namespace map_draw_test {
namespace {

// Fixture for the sprite tests: each test starts on a 10 x 8 map, and Draw always passes
// frame_.Map with false as the last argument, so every test draws through the same call.
class SpritesTest : public MapDrawTest {
  protected:
    void SetUp() override {
        MapDrawTest::SetUp();
        MakeMap(10, 8);
    }
    void Draw(CharacterSprite& sprite, SceneCharacter& c) {
        sprite.DrawCharacterSprite(c, frame_.Map, false);
    }
};

// Checks the number of cells across and down a sheet for each graphic kind. For every kind, an
// eight-direction sheet has twice as many cells across as a four-direction one (6 against 3, 8
// against 4, 12 against 6). Every layout has four cells down.
TEST_F(SpritesTest, CellsAcrossByKindAndDirections) {
    struct Case {
        const char* sheet;
        int kind;
        bool eight;
        int across;
    };
    const Case cases[] = {
        {"Chara/Hero.png", 0, true, 6},   {"Chara/WideT.png", 1, true, 8},
        {"Chara/Hero.png", 2, true, 12},  {"Chara/Hero.png", 0, false, 3},
        {"Chara/WideT.png", 1, false, 4}, {"Chara/Hero.png", 2, false, 6},
    };
    // Each case uses a fresh character and sprite, so cell counts from an earlier sheet cannot
    // carry over.
    for (const Case& c : cases) {
        SceneCharacter ch = Character(c.sheet, 100, 100);
        ch.GraphicKind = c.kind;
        ch.EightDirectionSheet = c.eight;
        CharacterSprite sprite;
        // LoadSpriteGraphics must run before SpriteCellCount or ChooseCell, because the counts
        // come from the loaded sheet and the character's kind and direction flag.
        sprite.LoadSpriteGraphics(ch, frame_.Map, CurrentDrawSettings(), true);
        EXPECT_EQ(sprite.SpriteCellCount(0), c.across) << c.sheet << " " << c.kind << c.eight;
        EXPECT_EQ(sprite.SpriteCellCount(1), 4);
    }
}

TEST_F(SpritesTest, CellChoice) {
    struct Case {
        int kind;
        bool eight;
        int direction, pattern;
        bool animating;
        int cell;
    };
    const Case cases[] = {
        {0, true, 2, 1, false, 2},  {0, true, 4, 0, false, 7},  {0, true, 8, 2, false, 21},
        {0, true, 1, 1, false, 5},  {0, true, 3, 0, false, 10}, {0, true, 9, 2, false, 24},
        {0, false, 3, 1, false, 2}, {0, false, 7, 1, false, 8}, {0, false, 9, 0, false, 10},
        {1, true, 2, 1, false, 1},  {1, true, 2, 1, true, 3},   {1, true, 7, 0, true, 22},
        {2, true, 6, 1, false, 26}, {2, true, 6, 1, true, 29},  {2, true, 9, 0, true, 46},
        {2, false, 4, 2, true, 12},
    };
    // A new sprite is loaded for each case, so the expected cell depends only on kind, sheet
    // layout, direction, pattern and animating flag. Kinds 1 and 2 show that the same direction
    // and pattern give a different cell once Animating is set (1 against 3, 26 against 29).
    for (const Case& c : cases) {
        SceneCharacter ch = Character("Chara/Hero.png", 100, 100);
        ch.GraphicKind = c.kind;
        ch.EightDirectionSheet = c.eight;
        ch.Direction = c.direction;
        ch.Pattern = c.pattern;
        ch.Animating = c.animating;
        CharacterSprite sprite;
        sprite.LoadSpriteGraphics(ch, frame_.Map, CurrentDrawSettings(), true);
        EXPECT_EQ(sprite.ChooseCell(ch, 3), c.cell)
            << "kind " << c.kind << " eight " << c.eight << " d " << c.direction << " q "
            << c.pattern << " anim " << c.animating;
    }
    // A sheet named with a trailing $ holds a single cell across. Direction 8 with pattern 2,
    // which on other sheets picks a later cell, gives cell 1 here.
    SceneCharacter door = Character("Chara/Door$.png", 100, 100);
    door.Direction = 8;
    door.Pattern = 2;
    CharacterSprite sprite;
    sprite.LoadSpriteGraphics(door, frame_.Map, CurrentDrawSettings(), true);
    EXPECT_EQ(sprite.ChooseCell(door, 3), 1);
    EXPECT_EQ(sprite.SpriteCellCount(0), 1);
}

// A character set to be masked is drawn through the screen mask, which here holds everything
// back; one that is not is drawn past it.
TEST_F(SpritesTest, AMaskedCharacterIsDrawnThroughTheScreenMask) {
    // The screen mask is reset before the test and again after it, so a filled mask does not leak
    // into later tests.
    TheScreenMask() = ScreenMask{};
    FillScreenMask(1);
    for (const bool masked : {true, false}) {
        SCOPED_TRACE(masked);
        // The target is cleared on each pass so the floor pixel is read fresh. Otherwise the
        // unmasked pass would compare against what the masked pass left behind.
        kit::Gfx().ClearTarget();
        const uint32_t floor = Pixel(100, 90);
        SceneCharacter ch = Character("Chara/Hero.png", 100, 100);
        ch.MaskEnabled = masked;
        CharacterSprite sprite;
        Draw(sprite, ch);
        SetMaskEnabled(0);  // as the next unmasked drawing switches it
        // When the mask holds everything back, the pixel above the foot stays as it was; an
        // unmasked draw changes it.
        EXPECT_EQ(Pixel(100, 90) == floor, masked);
    }
    TheScreenMask() = ScreenMask{};
}

// With the software mode flag set, full opacity is drawn at 254, and the graphics state is left in
// alpha blending with that parameter.
TEST_F(SpritesTest, SoftwareModeCapsOpacity) {
    Game().globals.SoftwareModeFlag = 1;
    SceneCharacter ch = Character("Chara/Hero.png", 100, 100);
    CharacterSprite sprite;
    Draw(sprite, ch);
    EXPECT_EQ(sprite.DrawOpacity, 254);
    EXPECT_EQ(kit::Gfx().State().blend, kit::BlendMode::kAlpha);
    EXPECT_EQ(kit::Gfx().State().blend_param, 254);
}

// Draws the same character twice, plain and flashing, and compares one body pixel between the two
// draws.
TEST_F(SpritesTest, FlashBrightensOneChannel) {
    SceneCharacter ch = Character("Chara/Hero.png", 100, 100);
    CharacterSprite plain_sprite;
    Draw(plain_sprite, ch);
    const uint32_t plain = Pixel(100, 90);  // the body
    kit::Gfx().ClearTarget();
    // The flash colour packs red in bits 16 to 23, so this is (200, 100, 100).
    ch.FlashColour = (200 << 16) | (100 << 8) | 100;
    ch.FlashRemaining = ch.FlashTotal = 10;
    CharacterSprite sprite;
    Draw(sprite, ch);
    const uint32_t flashed = Pixel(100, 90);
    // The mask keeps the green and blue bytes, which the flash leaves as they were; only red
    // changes, and it saturates at 255.
    EXPECT_EQ(flashed & 0x00FFFF, plain & 0x00FFFF);
    EXPECT_EQ((flashed >> 16) & 0xFF, 255u);
    // The brightness goes back to what it was.
    EXPECT_EQ(kit::Gfx().State().bright_r, 255);
}

// The sprite's blend mode and opacity over a grey floor (200, 200, 200): one body pixel of the
// sheet (220, 60, 60), above the foot and in the translucent foot.
TEST_F(SpritesTest, BlendModeAndOpacityGiveTheDocumentedPixel) {
    struct Case {
        const char* what;
        int32_t blend, opacity;
        bool foot;
        uint32_t body, foot_body;
    };
    const Case cases[] = {
        {"plain", 0, 255, false, Rgb(220, 60, 60), Rgb(220, 60, 60)},
        // alpha 128: S * 128 / 255 + D * 127 / 255
        {"alpha", 0, 128, false, Rgb(210, 130, 130), Rgb(210, 130, 130)},
        // the foot at 255 / 3 = 85: S * 85 / 255 + D * 170 / 255
        {"translucent foot", 0, 255, true, Rgb(220, 60, 60), Rgb(206, 153, 153)},
        // add: D + S * 100 / 255, saturating
        {"add", 1, 100, false, Rgb(255, 224, 224), Rgb(255, 224, 224)},
        {"subtract", 2, 255, false, Rgb(0, 140, 140), Rgb(0, 140, 140)},
        // multiply with alpha: D * (255 - A + S) / 255
        {"multiply", 3, 255, false, Rgb(173, 47, 47), Rgb(173, 47, 47)},
        {"multiply at half", 3, 128, false, Rgb(186, 123, 123), Rgb(186, 123, 123)},
        // the foot of an added sprite adds a third
        {"add with foot", 1, 255, true, Rgb(255, 255, 255), Rgb(255, 220, 220)},
    };
    // Worked alpha case: red 220 * 128 / 255 + 200 * 127 / 255 = 110.4 + 99.6 = 210, and green 60
    // * 128 / 255 + 99.6 is about 130. For the foot at 85: 220 * 85 / 255 + 200 * 170 / 255 is
    // about 206.7, truncated to 206.
    for (const Case& c : cases) {
        // The blend mode is reset before painting the grey floor, because the previous case's
        // sprite draw may have left an add, subtract or multiply state that would tint the box.
        kit::Gfx().SetBlendMode(kit::BlendMode::kNone, 255);
        kit::Gfx().DrawBox(0, 0, 320, 240, kit::MakeColour(200, 200, 200), true);
        SceneCharacter ch = Character("Chara/Hero.png", 100, 100);
        ch.BlendMode = c.blend;
        ch.Opacity = c.opacity;
        ch.FootTranslucent = c.foot;
        CharacterSprite sprite;
        // Add at 100: red 200 + 220 * 100 / 255 = 286 saturates to 255, and green 200 + 60 * 100 /
        // 255 rounds to 224. With a foot, the foot adds only a third: 200 + 60 / 3 = 220.
        Draw(sprite, ch);
        // Cell rows 15 (above the foot) and 25 (inside the lowest 16 pixels).
        EXPECT_EQ(Pixel(100, 100 - 32 + 15), c.body) << c.what;
        EXPECT_EQ(Pixel(100, 100 - 32 + 25), c.foot_body) << c.what;
    }
}

TEST_F(SpritesTest, SheetsThatCannotServeTheirPatternsDrawNothing) {
    // A sheet name with no file behind it, and an empty name, must each leave the whole area
    // around the character untouched.
    for (const char* name : {"Chara/Missing.png", ""}) {
        kit::Gfx().ClearTarget();
        SceneCharacter ch = Character(name, 100, 100);
        ch.Direction = 8;
        ch.Pattern = 2;
        CharacterSprite sprite;
        Draw(sprite, ch);
        // The checked box, x 80 to 119 and y 60 to 109, surrounds the character at (100, 100);
        // 0xFF000000 is the cleared target.
        for (int y = 60; y < 110; ++y)
            for (int x = 80; x < 120; ++x) ASSERT_EQ(Pixel(x, y), 0xFF000000u) << name;
    }
    // A sheet too small for six cells a row gets cells of 2 x 4 pixels and nothing beyond.
    {
        kit::Gfx().ClearTarget();
        SceneCharacter ch = Character("Chara/Small.png", 100, 100);
        CharacterSprite sprite;
        Draw(sprite, ch);
        // The sheet is too small for six cells a row, so the cells shrink to 2 pixels wide and 4
        // high instead of failing.
        EXPECT_EQ(sprite.CellWidth, 2);
        EXPECT_EQ(sprite.CellHeightFull, 4);
        for (int y = 60; y < 110; ++y)
            for (int x = 80; x < 120; ++x)
                if (x < 99 || x > 100 || y < 96 || y > 99) {
                    ASSERT_EQ(Pixel(x, y), 0xFF000000u) << x << "," << y;
                }
    }
    // A pattern far beyond the sheet reads nothing outside it.
    SceneCharacter ch = Character("Chara/Hero.png", 100, 100);
    // Pattern 40 lies far past the last column of the sheet. The body pixel stays cleared, so no
    // pixels are read from outside the image.
    ch.Pattern = 40;
    ch.Direction = 8;
    CharacterSprite sprite;
    Draw(sprite, ch);
    EXPECT_EQ(Pixel(100, 90), 0xFF000000u);
}

TEST_F(SpritesTest, OverlayOfAnotherCellSizeIsReportedAndSkipped) {
    SceneCharacter ch = Character("Chara/Hero.png", 100, 100);
    ch.ExtraGraphics = {"Chara/Door$.png", "Chara/Hero.png"};
    CharacterSprite sprite;
    Draw(sprite, ch);
    ASSERT_EQ(sprite.Overlays.size(), 2u);
    // The Door$ sheet's cells differ in size from the base sheet, so its overlay keeps image -1,
    // and LastErrorText names the file. The matching Hero overlay is loaded.
    EXPECT_EQ(sprite.Overlays[0].image, -1);
    EXPECT_NE(sprite.Overlays[1].image, -1);
    EXPECT_NE(Game().control.LastErrorText.find("Door$.png"), std::string::npos);
}

TEST_F(SpritesTest, NothingWithoutAMapOrOffScreen) {
    SceneCharacter ch = Character("Chara/Hero.png", 100, 100);
    // MapId -1 stands for no map, and drawing then leaves the target untouched.
    frame_.Map.MapId = -1;
    CharacterSprite sprite;
    Draw(sprite, ch);
    EXPECT_EQ(Pixel(100, 90), 0xFF000000u);
    frame_.Map.MapId = 1;
    // The same sprite object is reused for an off-screen position and then for zero opacity. The
    // final check covers both, because neither may change the body pixel.
    ch.ScreenX = -500;
    Draw(sprite, ch);
    ch.ScreenX = 100;
    ch.Opacity = 0;
    Draw(sprite, ch);
    EXPECT_EQ(Pixel(100, 90), 0xFF000000u);
}

// Golden frames: the sprites on a plain tile floor.
class SpriteGoldens : public SpritesTest {
  protected:
    void Floor() {
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 8; ++y) SetTile(0, x, y, 7);
        TileMapRenderer tiles;
        // DrawMarkers[0] is set the same way the tile tests do before a first DrawTileLayers call.
        Game().control.DrawMarkers[0] = -99999;
        tiles.SetViewOrigin(0, 0);
        // Pass 0 draws the floor. The blend mode is then reset so each sprite drawn afterwards
        // starts from an opaque state.
        tiles.DrawTileLayers(frame_.Map, 0, 0);
        kit::Gfx().SetBlendMode(kit::BlendMode::kNone, 255);
    }
};

TEST_F(SpriteGoldens, ThreePatternSheetEveryCell) {
    Floor();
    // Rows: the eight directions; columns: the three patterns, standing and moving.
    const int directions[8] = {2, 4, 6, 8, 1, 3, 7, 9};
    for (int i = 0; i < 8; ++i)
        for (int q = 0; q < 3; ++q) {
            SceneCharacter ch =
                Character("Chara/Hero.png", 20 + q * 30 + (i / 4) * 150, 40 + (i % 4) * 50);
            ch.Direction = directions[i];
            ch.Pattern = q;
            CharacterSprite sprite;
            Draw(sprite, ch);
        }
    ExpectFrameMatchesGolden("sprites_three_patterns");
}

TEST_F(SpriteGoldens, FivePatternSheet) {
    // Five patterns per direction: the 240 x 128 sheet is read as 24 x 32 cells, 10 across and 4
    // down.
    GameSettings().Bytes[kPatternsPerDirection] = 5;
    dir_.Write("Chara/Hero5.png", Png(240, 128, [](int x, int y) {
                   const int col = x / 24;
                   const int lx = x % 24, ly = y % 32;
                   // Each cell is transparent outside columns 4 to 19 and above row 6. Its colour
                   // varies with cell column and sheet row, so every drawn cell can be told apart
                   // in the golden.
                   if (lx < 4 || lx > 19 || ly < 6) return 0u;
                   return Rgb(40 * col % 255, 200 - 50 * (y / 32), 120);
               }));
    Floor();
    for (int q = 0; q < 5; ++q)
        for (int i = 0; i < 2; ++i) {
            SceneCharacter ch = Character("Chara/Hero5.png", 30 + q * 40, 60 + i * 60);
            ch.Direction = i == 0 ? 2 : 3;
            ch.Pattern = q;
            CharacterSprite sprite;
            Draw(sprite, ch);
        }
    ExpectFrameMatchesGolden("sprites_five_patterns");
}

TEST_F(SpriteGoldens, ShadowFootFlashAndZoom) {
    // System database type 9, data 0: the shadow file.
    Database& db = SystemDB();
    // Type 9 only exists once the database has at least 10 types, and data 0 needs a data count of
    // one.
    SetDbTypeCount(db, 14);
    SetDbDataCount(db, 9, 1);
    DbSetString(db, 9, 0, 0, "System/Shadow.png");
    Floor();
    // A shadow at rest and lifted.
    SceneCharacter a = Character("Chara/Hero.png", 40, 80);
    a.ShadowNumber = 0;
    CharacterSprite sa;
    Draw(sa, a);
    SceneCharacter b = Character("Chara/Hero.png", 80, 80);
    b.ShadowNumber = 0;
    // The lifted character is drawn 16 pixels higher (ScreenY 64 against 80), matching its Height
    // of 16, while still asking for shadow 0.
    b.Height = 16;
    b.ScreenY = 64;
    CharacterSprite sb;
    Draw(sb, b);
    // A translucent foot.
    SceneCharacter c = Character("Chara/Hero.png", 130, 80);
    c.FootTranslucent = true;
    CharacterSprite sc;
    Draw(sc, c);
    // A flash of (200, 100, 100) half way, and a darkening loop colour.
    SceneCharacter d = Character("Chara/Hero.png", 180, 80);
    d.FlashColour = (200 << 16) | (100 << 8) | 100;
    // Five of ten frames remain, so the flash is drawn half way through.
    d.FlashRemaining = 5;
    d.FlashTotal = 10;
    CharacterSprite sd;
    Draw(sd, d);
    SceneCharacter e = Character("Chara/Hero.png", 230, 80);
    e.LoopColour = (100 << 16) | (40 << 8) | 100;
    e.LoopPeriod = 20;
    e.LoopPhase = 0;
    CharacterSprite se;
    Draw(se, e);
    // Add, subtract and multiply blends, and half opacity.
    const int blends[4] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i) {
        SceneCharacter f = Character("Chara/Hero.png", 40 + i * 50, 150);
        f.BlendMode = blends[i];
        // Only the last character, drawn with blend 0, is set to half opacity.
        if (i == 3) f.Opacity = 128;
        CharacterSprite sf;
        Draw(sf, f);
    }
    ExpectFrameMatchesGolden("sprites_effects");

    // The same character with its shadow at zoom 200 about (160, 120), on the zoomed floor.
    kit::Gfx().ClearTarget();
    // The view is zoomed about the screen centre, and the floor is drawn again so the tiles and
    // the sprite share the same zoom.
    frame_.Map.ZoomPercent = 200;
    frame_.Map.ZoomX = 160;
    frame_.Map.ZoomY = 120;
    Floor();
    SceneCharacter z = Character("Chara/Hero.png", 150, 130);
    z.ShadowNumber = 0;
    CharacterSprite sz;
    Draw(sz, z);
    ExpectFrameMatchesGolden("sprites_zoom200");
}

}  // namespace
}  // namespace map_draw_test
