/*
 * Loads and draws one map character's sprite from its frame record. LoadSpriteGraphics reloads the
 * sheet (or a tile-set chip), the shadow and the overlays through the image cache only when the
 * record's graphic, shadow number or overlay list changed, and writes the cell size and loaded
 * shadow back into the record. DrawCharacterSprite calls it first, then picks the cell, sets the
 * mask switch, culls against the view and draws the shadow and then the body in up to two passes,
 * with a translucent foot strip drawn apart. Fields such as Cell, DrawX and DrawOpacity keep the
 * last draw's results between calls. ScreenMapping and DrawPart carry view pixels through the map
 * zoom and the window scale.
 */
#include "map/sprites/character_sprite.h"

#include <algorithm>
#include <cmath>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/imagecache/graph_cache.h"
#include "core/screen/screen_mask_record.h"
#include "data/database/database.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/scoped_draw_state.h"
#include "messages/message_dictionary.h"

namespace {

// Where a rectangle of the view (game pixels, before zoom) lands on the drawing screen.
struct ScreenMapping {
    // The defaults are the identity: zoom 100 and scale 1 leave every point where it is.
    double zoom = 100, zoom_x = 0, zoom_y = 0, scale = 1;
    // A point moves away from the zoom centre in proportion to the zoom above 100 and is then
    // scaled; e.g. zoom 200, zoom_x 160 and x 200 give 240, and scale 2 makes it 480.
    double X(double x) const { return (x + (x - zoom_x) * (zoom - 100) / 100) * scale; }
    double Y(double y) const { return (y + (y - zoom_y) * (zoom - 100) / 100) * scale; }
    bool Plain() const { return zoom == 100 && scale == 1; }
};

// Draws the part (sx, sy, w, h) of `image` with its top-left at view point (x, y), stretched to
// (x2, y2) when the size differs.
void DrawPart(int32_t image, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x, int32_t y,
              int32_t x2, int32_t y2, const ScreenMapping& m) {
    // An image of -1 or an empty part draws nothing.
    if (image == -1 || w <= 0 || h <= 0) return;
    kit::Graphics& gfx = kit::Gfx();
    // The unstretched draw is used only when the mapping is the identity and the destination is
    // exactly the part's size; otherwise both corners are mapped and floored separately.
    if (m.Plain() && x2 - x == w && y2 - y == h) {
        gfx.DrawImagePart(x, y, sx, sy, w, h, image, true);
        return;
    }
    gfx.DrawImagePartStretched(static_cast<int>(std::floor(m.X(x))),
                               static_cast<int>(std::floor(m.Y(y))),
                               static_cast<int>(std::floor(m.X(x2))),
                               static_cast<int>(std::floor(m.Y(y2))), sx, sy, w, h, image, true);
}

// Modes 1 to 3 choose add, subtract and multiply; any other mode is opaque when plain and
// alpha-blended otherwise.
kit::BlendMode KitBlend(int32_t mode, bool plain) {
    switch (mode) {
        case 1:
            return kit::BlendMode::kAdd;
        case 2:
            return kit::BlendMode::kSubtract;
        case 3:
            return kit::BlendMode::kMultiplyAlpha;
        default:
            return plain ? kit::BlendMode::kNone : kit::BlendMode::kAlpha;
    }
}

// One 8-bit channel; the draw reads shifts 16, 8 and 0.
int32_t Component(int32_t colour, int shift) {
    return (colour >> shift) & 0xFF;
}

}  // namespace

// A tile graphic counts as one cell across and one row; kind 2 answers the Cell last chosen by a
// draw, any other kind 0.
int32_t CharacterSprite::SpriteCellCount(int kind) const {
    switch (kind) {
        case 0:
            return IsTileGraphic() ? 1 : CellsAcross;
        case 1:
            return IsTileGraphic() ? 1 : 4;
        case 2:
            return Cell;
        default:
            return 0;
    }
}

void CharacterSprite::LoadSpriteGraphics(SceneCharacter& ch, const SceneMap& map,
                                         const MapDrawSettings& s, bool force) {
    // The kind matters only for a file sheet, so a changed GraphicKind with a tile graphic or an
    // empty name does not reload.
    const bool reload =
        force || !Loaded || ch.TileGraphic != LoadedTileGraphic ||
        ch.GraphicFile != LoadedGraphicName ||
        (ch.TileGraphic == -1 && !ch.GraphicFile.empty() && ch.GraphicKind != LoadedKind);
    // The pattern count sets a sheet's width: with p = 3 a row has 6 cells for kind 0, 8 for kind
    // 1 and 12 for kind 2.
    const int32_t p = s.PatternCount;
    if (reload) {
        Loaded = true;
        LoadedTileGraphic = ch.TileGraphic;
        LoadedGraphicName = ch.GraphicFile;
        // Hidden is cleared on each reload and set again only when the sheet fails to load.
        Hidden = 0;
        if (ch.TileGraphic == -1) {
            LoadedKind = 0;
            CellsAcross = 2 * p;
            SheetImage = -1;
            // An empty name loads nothing and zeroes the cell sizes, which ends the draw before
            // anything is drawn.
            if (ch.GraphicFile.empty()) {
                ShadowImage = -1;
                CellWidth = CellHeightFull = HalfCellWidth = CellHeight = 0;
            } else {
                LoadedKind = ch.GraphicKind;
                int32_t across = LoadedKind == 1 ? 2 * p + 2 : (LoadedKind == 2 ? 4 * p : 2 * p);
                // A four-direction sheet has half the columns, e.g. 3 for kind 0 with p = 3.
                if (!ch.EightDirectionSheet) across /= 2;
                if (LoadedKind == -1) across = 1;
                // The clamp keeps the divisions below from dividing by zero when p is 0.
                across = std::max(1, across);
                CellsAcross = across;
                const int32_t rows = LoadedKind == -1 ? 1 : 4;
                if (LoadDividedGraph(across, rows, 0, ch.GraphicFile)) {
                    SheetImage = FindGraph(ch.GraphicFile);
                    int width = 0, height = 0;
                    kit::Gfx().GetImageSize(GraphHandle(SheetImage, 0), &width, &height);
                    // Any remainder is dropped: a 100-pixel-wide sheet with 6 cells across gives
                    // cells 16 wide.
                    CellWidth = width / across;
                    CellHeightFull = height / rows;
                } else {
                    Hidden = 1;
                    CellWidth = CellHeightFull = 0;
                }
                HalfCellWidth = CellWidth / 2;
                CellHeight = CellHeightFull;
            }
        } else {
            // A tile graphic is one chip of the tile-set image, read 8 cells a row; Cell is the
            // graphic plus one because cells are 1-based.
            const int32_t chip = s.ChipSize;
            SheetImage = LoadDividedGraph(chip, chip, 1, map.TileImageName)
                             ? FindGraph(map.TileImageName)
                             : -1;
            Cell = ch.TileGraphic + 1;
            CellsAcross = 8;
            CellWidth = CellHeightFull = CellHeight = chip;
            HalfCellWidth = chip / 2;
            ShadowImage = -1;
        }
        // The record gets the full cell height, which the scene writes back.
        ch.CellWidth = CellWidth;
        ch.CellHeight = CellHeightFull;
    }
    // LoadedShadow takes the number before any load is tried, so a shadow that cannot be loaded is
    // not tried again each frame.
    if (ch.TileGraphic == -1 && (reload || ch.ShadowNumber != ch.LoadedShadow)) {
        ch.LoadedShadow = ch.ShadowNumber;
        // A shadow sheet has four rows and 2p cells across for eight directions, p for four.
        ShadowCellsAcross = std::max(1, ch.EightDirectionSheet ? 2 * p : p);
        ShadowImage = -1;
        // A shadow number the system database does not hold draws no shadow.
        if (ch.ShadowNumber != 255 && s.ShadowsOn && ch.ShadowNumber >= 0 &&
            ch.ShadowNumber < DbDataCount(SystemDB(), 9)) {
            const std::string name = DbGetString(SystemDB(), 9, ch.ShadowNumber, 0);
            if (LoadDividedGraph(ShadowCellsAcross, 4, 0, name)) {
                ShadowImage = FindGraph(name);
                int width = 0, height = 0;
                kit::Gfx().GetImageSize(GraphHandle(ShadowImage, 0), &width, &height);
                ShadowHalfWidth = width / ShadowCellsAcross / 2;
                ShadowHeight = height / 4;
            }
        }
    }
    // Clearing the flag here is the record's "out" half of ExtraGraphicsChanged.
    if (reload || ch.ExtraGraphicsChanged != 0) {
        ch.ExtraGraphicsChanged = 0;
        Overlays.clear();
        // Overlays are cut on the base sheet's grid and drawn at its cell, so they must match its
        // cell size.
        const int32_t rows = LoadedKind == -1 ? 1 : 4;
        for (const std::string& name : ch.ExtraGraphics) {
            Overlay overlay;
            overlay.name = name;
            if (!name.empty() && LoadDividedGraph(CellsAcross, rows, 0, name)) {
                const int32_t entry = FindGraph(name);
                int width = 0, height = 0;
                kit::Gfx().GetImageSize(GraphHandle(entry, 0), &width, &height);
                overlay.cell_width = width / std::max(1, CellsAcross);
                overlay.cell_height = height / rows;
                // A mismatched, empty or unloadable overlay keeps image -1 and is skipped when
                // drawn; each name still gets an entry, so Overlays stays parallel to
                // ExtraGraphics.
                if (overlay.cell_width == CellWidth && overlay.cell_height == CellHeightFull) {
                    overlay.image = entry;
                } else {
                    ShowErrorScreen(
                        false,
                        FormatMessageText(
                            LookupMessageText("重ねキャラチップのサイズがベースと異なります！ > "
                                              "横%d 縦%d (ベース %d x %d)"),
                            {overlay.cell_width, overlay.cell_height, CellWidth, CellHeightFull}),
                        name, "");
                }
            }
            Overlays.push_back(std::move(overlay));
        }
    }
}

namespace {

// The 1-based cell of a sheet of `kind` with `a` cells a row for direction d and pattern q.
int32_t CellFor(int32_t kind, int32_t a, bool eight, int32_t d, int32_t q, bool anim, int32_t p) {
    // Even directions, and every direction of a four-direction sheet, use the first half of a row:
    // 2 is row 0, 4 row 1, 6 row 2, 8 row 3. E.g. kind 0, a = 6, d = 4, q = 1 gives 6 + 1 + 1 = 8.
    if (!eight || d % 2 == 0) {
        const int32_t r = (d - 2) / 2;
        switch (kind) {
            case 1:
                // Kind 1 shows the row's first cell while still and cell q + 2 while animating.
                return r * a + (anim ? q + 2 : 1);
            case 2:
                // The animated cells follow the still ones; the offset is p, which equals a / 2
                // for a four-direction sheet of 2p cells.
                return r * a + (anim ? (eight ? p : a / 2) : 0) + q + 1;
            default:
                return r * a + q + 1;
        }
    }
    // Diagonals use the second half of a row: 1 is row 0, 3 row 1, 7 row 2, 9 row 3.
    const int32_t r = (d == 1 || d == 3) ? (d - 1) / 2 : (d - 3) / 2;
    switch (kind) {
        case 1:
            return r * a + a / 2 + (anim ? q + 2 : 1);
        case 2:
            return r * a + a / 2 + (anim ? a / 4 : 0) + q + 1;
        default:
            return r * a + a / 2 + q + 1;
    }
}

}  // namespace

// A tile graphic shows its own chip, kind -1 its only cell.
int32_t CharacterSprite::ChooseCell(const SceneCharacter& ch, int32_t p) const {
    if (IsTileGraphic()) return LoadedTileGraphic + 1;
    if (LoadedKind == -1) return 1;
    int32_t cell = CellFor(LoadedKind, CellsAcross, ch.EightDirectionSheet, ch.Direction,
                           ch.Pattern, ch.Animating, p);
    // ForcedCell replaces the computed cell only inside the sheet's four rows; 0 or a value past
    // them keeps it.
    if (ch.ForcedCell > 0 && ch.ForcedCell < CellsAcross * 4) cell = ch.ForcedCell;
    return cell;
}

// Takes the frame's draw settings from CurrentDrawSettings.
void CharacterSprite::DrawCharacterSprite(SceneCharacter& ch, const SceneMap& map,
                                          bool graphics_changed) {
    DrawCharacterSprite(ch, map, CurrentDrawSettings(), graphics_changed);
}

void CharacterSprite::DrawCharacterSprite(SceneCharacter& ch, const SceneMap& map,
                                          const MapDrawSettings& s, bool graphics_changed) {
    // An absent character or a missing map returns before loading, so images change only when the
    // sprite is drawn on a map.
    if (!ch.Present || map.MapId == -1) return;
    LoadSpriteGraphics(ch, map, s, graphics_changed);
    if (Hidden != 0) return;
    // Set for every sprite, so each is drawn through the mask or not whatever the sprite before
    // chose.
    SetMaskEnabled(ch.MaskEnabled ? 1 : 0);
    Cell = ChooseCell(ch, s.PatternCount);
    if (ShadowImage != -1) {
        // The shadow follows the plain rule whatever the sheet's kind.
        ShadowCell = std::clamp(CellFor(0, ShadowCellsAcross, ch.EightDirectionSheet, ch.Direction,
                                        ch.Pattern, ch.Animating, s.PatternCount),
                                1, ShadowCellsAcross * 4);
    }
    // These are set before the opacity and view checks, so they hold this frame's values even when
    // nothing is drawn.
    DrawX = ch.ScreenX + map.ShakePixelsX;
    DrawY = ch.ScreenY + map.ShakePixelsY;
    DrawBaseY = ch.BaseScreenY + map.ShakePixelsY;
    DrawPriorityValue = ch.AlwaysOnTop ? 999 : 0;
    // E.g. opacity 255, SoftwareMode 55 and fade offset -100 give 100; 0 or below draws nothing,
    // above 255 is cut to 255.
    int32_t o = std::min(ch.Opacity, 255 - s.SoftwareMode) + ch.FadeOffsetNow;
    if (o <= 0) return;
    o = std::min(o, 255);
    DrawOpacity = o;
    DrawBlend = ch.BlendMode;
    const bool foot = ch.FootTranslucent;
    const int32_t sheet = GraphHandle(SheetImage, 0);
    if (sheet == -1 || CellWidth <= 0 || CellHeightFull <= 0) return;

    ScreenMapping m;
    m.zoom = map.ZoomPercent;
    m.zoom_x = map.ZoomX;
    m.zoom_y = map.ZoomY;
    m.scale = s.WindowScale;
    {
        // The zoom formula without the window scale; the sprite is skipped when its box lies more
        // than a chip past the left, right or bottom edge, or its base more than four chips above
        // the top.
        const double z = map.ZoomPercent;
        const double x = DrawX + (DrawX - map.ZoomX) * (z - 100) / 100;
        const double y = DrawY + (DrawY - map.ZoomY) * (z - 100) / 100;
        const double base = DrawBaseY + (DrawBaseY - map.ZoomY) * (z - 100) / 100;
        const double w = CellWidth * z / 100, h = CellHeightFull * z / 100;
        const int32_t chip = s.ChipSize;
        if (!(x + w >= -chip && x - w <= s.ViewWidth + chip && base >= -4 * chip &&
              y - h <= s.ViewHeight + chip))
            return;
    }
    kit::Graphics& gfx = kit::Gfx();
    // Back to the tone's brightness on leaving; the blend mode stays as set.
    const kit::ScopedDrawState tone(kit::ScopedDrawState::OnLeave::kRestoreBrightness);
    const int32_t y_offset = s.SpriteYOffset;
    const int32_t plain_blend_mode = ch.BlendMode;
    // Full opacity without a translucent foot draws opaque.
    const bool plain = o == 255 && !foot;

    // Shadow, centred on the character, shrinking toward its centre while it is lifted.
    if (ShadowImage != -1 && s.ShadowsOn) {
        const int32_t shadow = GraphHandle(ShadowImage, 0);
        // A negative height counts as 0. E.g. height 40 with ShadowHalfWidth 16 narrows each side
        // by 10 and lowers each edge by 5, leaving the shadow 12 wide and 10 shorter.
        const int32_t lift = std::max(0, ch.Height);
        const int32_t narrow = std::min(lift / 4, ShadowHalfWidth * 4 / 5);
        const int32_t lower = std::min(lift / 8, ShadowHalfWidth / 2);
        const int32_t sw = ShadowHalfWidth * 2, sh = ShadowHeight;
        const int32_t sx = sw * ((ShadowCell - 1) % ShadowCellsAcross);
        const int32_t sy = sh * ((ShadowCell - 1) / ShadowCellsAcross);
        gfx.SetBlendMode(KitBlend(plain_blend_mode, plain), o);
        DrawPart(shadow, sx, sy, sw, sh, DrawX - ShadowHalfWidth + narrow,
                 DrawBaseY - sh + lower + y_offset, DrawX + ShadowHalfWidth - narrow,
                 DrawBaseY - lower + y_offset, m);
    }

    // Flash and loop colour: a darker first pass, then an added second one.
    bool second_pass = false;
    int32_t shift[3] = {0, 0, 0};
    if (ch.FlashRemaining > 0 || ch.LoopPeriod > 0) {
        // Both weights are thousandths: f the flash left, l the loop's weight, where kind 0 gives
        // 750 for period 60 and phase 15, and other kinds reuse f.
        const int32_t f = ch.FlashRemaining * 1000 / std::max(1, ch.FlashTotal);
        int32_t l = f;
        if (ch.LoopKind == 0)
            l = std::abs(ch.LoopPhase - ch.LoopPeriod) * 1000 / std::max(1, ch.LoopPeriod);
        else if (ch.LoopKind == 1)
            l = (ch.LoopPeriod - ch.LoopPhase) * 1000 / std::max(1, ch.LoopPeriod);
        for (int i = 0; i < 3; ++i) {
            const int bit = 16 - 8 * i;
            const int32_t c_loop = Component(ch.LoopColour, bit);
            const int32_t c_flash = Component(ch.FlashColour, bit);
            // A channel of 100 is neutral; the integer part is taken before the 2.55 scale, e.g.
            // flash channel 200 at f 500 gives 50, then 127.
            const double flash_part = std::trunc(((c_flash - 100) * f / 1000) * 2.55);
            shift[i] =
                static_cast<int32_t>(std::trunc(((c_loop - 100) * l / 1000) * 2.55 + flash_part));
        }
        // The first pass darkens by the negative shifts only; brightening is left to the second
        // pass.
        gfx.SetBrightness(std::max(0, 255 + std::min(0, shift[0])),
                          std::max(0, 255 + std::min(0, shift[1])),
                          std::max(0, 255 + std::min(0, shift[2])));
        second_pass = shift[0] > 0 || shift[1] > 0 || shift[2] > 0;
    }

    // E.g. cell 8 with 6 across reads column 1, row 1.
    const int32_t sx = CellWidth * ((Cell - 1) % std::max(1, CellsAcross));
    const int32_t sy = CellHeightFull * ((Cell - 1) / std::max(1, CellsAcross));
    const int32_t left = DrawX - HalfCellWidth, top = DrawY - CellHeightFull + y_offset;
    // The foot strip is up to half a chip high, never more than the cell.
    const int32_t foot_h = foot ? std::min(s.ChipSize / 2, CellHeightFull) : 0;
    const int32_t upper_h = CellHeightFull - foot_h;
    // Each loaded overlay is drawn over the same rows from the same source cell.
    auto draw_cells = [&](int32_t from_row, int32_t rows) {
        if (rows <= 0) return;
        DrawPart(sheet, sx, sy + from_row, CellWidth, rows, left, top + from_row, left + CellWidth,
                 top + from_row + rows, m);
        for (const Overlay& overlay : Overlays)
            if (overlay.image != -1)
                DrawPart(GraphHandle(overlay.image, 0), sx, sy + from_row, CellWidth, rows, left,
                         top + from_row, left + CellWidth, top + from_row + rows, m);
    };
    auto draw_body = [&](kit::BlendMode foot_mode, int foot_value, kit::BlendMode upper_mode,
                         int upper_value) {
        if (foot_h > 0) {
            gfx.SetBlendMode(foot_mode, foot_value);
            draw_cells(upper_h, foot_h);
        }
        gfx.SetBlendMode(upper_mode, upper_value);
        draw_cells(0, upper_h);
    };
    const kit::BlendMode mode = KitBlend(plain_blend_mode, plain);
    // The foot is drawn at a third of the opacity, e.g. 85 for 255.
    draw_body(mode, o / 3, mode, o);
    if (second_pass) {
        // The second pass adds the positive shifts as brightness, at full strength except the
        // upper part of a translucent-foot character, which follows the opacity.
        gfx.SetBrightness(std::clamp(shift[0], 0, 255), std::clamp(shift[1], 0, 255),
                          std::clamp(shift[2], 0, 255));
        draw_body(kit::BlendMode::kAdd, 255, kit::BlendMode::kAdd, foot ? o : 255);
    }
}
