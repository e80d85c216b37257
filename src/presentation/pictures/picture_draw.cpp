/*
 * Draws one picture. PictureViewOf gathers the window scale, the screen size and the data version,
 * and for a picture that follows the scroll also the map's scroll, pixel size and loops.
 * ComputePictureGeometry turns the record and that view into a placement. DrawPicture sets the
 * mask, sampling, blend and brightness, then calls DrawPass once, and a second time with an
 * additive blend when the geometry asks for it. DrawPass sends a text to its kept composed text
 * and a shape to DrawPictureShape, and draws images through the kit's quad, stretched or rotated
 * draws, multiplying game pixels by the window scale.
 */
#include "presentation/pictures/picture_draw.h"

#include <algorithm>

#include "core/game_state.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/owned_image.h"
#include "kit/gfx/scoped_draw_state.h"
#include "map/current_map/game_current_map.h"
#include "presentation/pictures/picture_draw_cache.h"
#include "presentation/pictures/picture_geometry.h"
#include "presentation/services/presentation_services.h"

namespace {

// By PictureBlend, kNormal to kInvert.
constexpr kit::BlendMode kPictureBlendModes[] = {
    kit::BlendMode::kAlpha, kit::BlendMode::kAdd, kit::BlendMode::kSubtract,
    kit::BlendMode::kMultiplyAlpha, kit::BlendMode::kInvertedSource};

// One pass of the picture with the blend state already set.
void DrawPass(const Picture& p, const PictureGeometry& geo, int32_t scale, int32_t data_version) {
    kit::Graphics& gfx = kit::Gfx();
    switch (geo.placement) {
        case PicturePlacement::kText:
            KeptPictureText(p.Number).Draw(p.Text, geo.text_x, geo.text_y, geo.text_angle,
                                           geo.text_scale_x, geo.text_scale_y);
            return;
        case PicturePlacement::kShape:
            DrawPictureShape(p, geo.left, geo.top, geo.right, geo.bottom, geo.angle);
            return;
        default:
            break;
    }
    // The pattern counts from 1. Finish marks an image visible only when the pattern is at least 1
    // and no more than the cell count, so this index stays inside Cells.
    int32_t cell = p.Cells[size_t(geo.pattern - 1)];
    // A cut-out is a view made for this draw alone.
    kit::OwnedImage cropped;
    if (p.Cropped) {
        // The derived image belongs to `cropped` and is freed when DrawPass returns. If no image
        // comes back, the whole cell is drawn.
        cropped.Reset(gfx.DeriveImage(cell, p.CropX, p.CropY, p.CropWidth, p.CropHeight));
        if (cropped.has_image()) cell = cropped.get();
    }
    const std::array<double, 4>& qx = geo.quad_x;
    const std::array<double, 4>& qy = geo.quad_y;
    switch (geo.placement) {
        case PicturePlacement::kCorners:
            // The quad goes to the kit in the order top-left, top-right, bottom-right,
            // bottom-left, so index 3 is passed before index 2.
            gfx.DrawImageQuad(qx[0] * scale, qy[0] * scale, qx[1] * scale, qy[1] * scale,
                              qx[3] * scale, qy[3] * scale, qx[2] * scale, qy[2] * scale, cell,
                              true);
            break;
        case PicturePlacement::kStatic:
            // The edges are truncated to whole game pixels before they are scaled.
            gfx.DrawImageStretched(int(geo.left) * scale, int(geo.top) * scale,
                                   int(geo.right) * scale, int(geo.bottom) * scale, cell, true);
            break;
        default:
            // From data version 230 on, the image turns about its cell centre with separate x and
            // y zooms. Below that, one zoom (old_zoom, a percentage) serves both axes.
            if (data_version >= 230) {
                gfx.DrawImageRotatedAbout(geo.left * scale, geo.top * scale, geo.centre_x,
                                          geo.centre_y, geo.zoom_scale_x, geo.zoom_scale_y,
                                          geo.angle, cell, true);
            } else {
                gfx.DrawImageRotated(geo.left * scale, geo.top * scale, geo.old_zoom * 0.01 * scale,
                                     geo.angle, cell, true);
            }
            break;
    }
}

}  // namespace

PictureView PictureViewOf(const Picture& p) {
    const RuntimeGlobals& g = Game().globals;
    PictureView view;
    view.scale = g.WindowScale;
    view.screen_width = g.ScreenWidth;
    view.screen_height = g.ScreenHeight;
    view.data_version = g.DataVersion;
    view.software_mode = g.SoftwareModeFlag == 1;
    // Only a picture that follows the scroll reads the map. The others keep the view's defaults
    // for every map field.
    if (p.FollowsScroll) {
        const Game_CurrentMap& map = CurrentMap();
        view.map_scroll_x = map.MapScrollX;
        view.map_scroll_y = map.MapScrollY;
        // The map's size is in pixels, its chips times the chip size; for example, 20 chips of 16
        // make 320.
        view.map_width = map.MapWidth() * g.ChipSize;
        view.map_height = map.MapFile.Head.Height * g.ChipSize;
        view.loops_horizontally = map.LoopHorizontal != 0;
        view.loops_vertically = map.LoopVertical != 0;
    }
    return view;
}

PictureGeometry PlacePicture(const Picture& p) {
    return ComputePictureGeometry(p, PictureViewOf(p));
}

void DrawPicture(const Picture& p) {
    // Erased and hidden pictures are skipped before any geometry is worked out.
    if (p.Erased || p.NotShown) return;
    const PictureView view = PictureViewOf(p);
    const PictureGeometry geo = ComputePictureGeometry(p, view);
    if (!geo.visible) return;

    kit::Graphics& gfx = kit::Gfx();
    SetMaskEnabled(p.UseMask);
    // A picture leaves the plain blend and full brightness behind, and the game's sampling when
    // it asked for its own.
    kit::ScopedDrawState plain(kit::ScopedDrawState::OnLeave::kPlainBlendAndBrightness);
    if (p.NearestSampling == 1) {
        gfx.SetSampling(kit::Sampling::kNearest);
        plain.LeaveSampling(Game().globals.DrawFilterMode == 1 ? kit::Sampling::kBilinear
                                                               : kit::Sampling::kNearest);
    }
    const int32_t blend = int32_t(p.Blend);
    // A blend outside 0 to 4 falls back to the plain alpha blend.
    const kit::BlendMode mode =
        blend >= 0 && blend <= 4 ? kPictureBlendModes[blend] : kit::BlendMode::kAlpha;
    gfx.SetBlendMode(mode, geo.opacity);
    // A picture below 0 is drawn inside the map scene, and the screen tone's pass over the
    // finished scene darkens it with the rest: a factor of its own here would darken it twice.
    gfx.SetBrightness(geo.brightness[0], geo.brightness[1], geo.brightness[2]);
    DrawPass(p, geo, view.scale, view.data_version);
    // The first pass multiplies by a brightness capped at 255, so it can only darken. The additive
    // pass adds the positive part of the colour on top, which lightens the picture.
    if (geo.additive) {
        gfx.SetBrightness(geo.additive_brightness[0], geo.additive_brightness[1],
                          geo.additive_brightness[2]);
        gfx.SetBlendMode(kit::BlendMode::kAdd, geo.additive_opacity);
        DrawPass(p, geo, view.scale, view.data_version);
    }
}
