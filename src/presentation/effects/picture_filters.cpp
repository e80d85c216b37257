/*
 * Gives a picture its own image to filter and runs the pixel filters on it. ApplyPictureFilter
 * first calls MakeFilteredCopy. While FilteredImage is -1, that keeps the unfiltered image and
 * cells, makes the copy and cuts cells from it. The filter then edits the copy's pixels, so later
 * requests build on earlier ones. ClearPictureFilterCopy drops the copy and its cells and puts the
 * kept image and cells back.
 */
#include "presentation/effects/picture_filters.h"

#include <algorithm>

#include "core/game_state.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/scoped_draw_state.h"
#include "presentation/effects/pixel_filters.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_image.h"

// A non-negative hue becomes a turn of -180..179: 270 gives 450 % 360 - 180 = -90.
int RelativePictureHue(int32_t hue) {
    return ((hue % 360) + 180) % 360 - 180;
}

int PictureBlurWidth(int32_t p1) {
    return p1 <= 7 ? 8 : (p1 <= 11 ? 16 : 32);
}

// Up to 16 the strength is p1 x (p1 + 1) x 10, and it is 0 for p1 of 0 or less, which the blur
// skips: p1 = 4 gives 4 x 5 x 10 = 200.
int PictureBlurStrength(int32_t p1) {
    const int64_t s = std::clamp(p1, 0, 16);
    return int(s * (int64_t(p1) + 1) * 10);
}

namespace {

// A cropped picture keeps one cell holding the whole image. Otherwise the image is cut row by row
// into a grid of CellWidth by CellHeight cells, 3 by 3 for shape pictures.
void CutCells(Picture& p) {
    kit::Graphics& gfx = kit::Gfx();
    p.Cells.clear();
    if (p.Cropped) {
        p.Cells.push_back(gfx.DeriveImage(p.Image, 0, 0, p.ImageWidth, p.ImageHeight));
        KeepPictureImage(p.Cells.back());
        return;
    }
    const int across = p.IsShapePicture ? 3 : p.DivisionsX,
              down = p.IsShapePicture ? 3 : p.DivisionsY;
    for (int y = 0; y < down; ++y)
        for (int x = 0; x < across; ++x) {
            p.Cells.push_back(gfx.DeriveImage(p.Image, x * p.CellWidth, y * p.CellHeight,
                                              p.CellWidth, p.CellHeight));
            KeepPictureImage(p.Cells.back());
        }
}

// A copy of the picture's image drawn into a screen of its own.
int CopyOfImage(const Picture& p, bool with_alpha) {
    kit::Graphics& gfx = kit::Gfx();
    const int copy = gfx.CreateScreen(p.ImageWidth, p.ImageHeight, with_alpha);
    KeepPictureImage(copy);
    const kit::ScopedDrawState keep;
    if (gfx.SetDrawTarget(copy)) {
        // No blending and full brightness, so the image is drawn into the new screen as it is
        // rather than blended or tinted.
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        gfx.SetBrightness(255, 255, 255);
        gfx.DrawImage(0, 0, p.Image, true);
    }
    return copy;
}

void MakeFilteredCopy(Picture& p) {
    if (p.FilteredImage != -1) return;
    const bool software = Game().globals.SoftwareModeFlag != 0;
    // In software mode, a non-shape picture with SourceKind below 1 is loaded again from FileName
    // outside the cache instead of copied. The loaded image and its cells are then the filtered
    // ones.
    if (software && p.SourceKind < 1 && p.ShapeType < 0) {
        p.UnfilteredImage = p.Image;
        p.UnfilteredCells = p.Cells;
        const int across = p.IsShapePicture ? 3 : p.DivisionsX;
        const int down = p.IsShapePicture ? 3 : p.DivisionsY;
        LoadPictureImageUncached(p, across, down, p.FileName);
        p.FilteredImage = p.Image;
        return;
    }
    p.FilteredImage = CopyOfImage(p, !software);
    p.UnfilteredImage = p.Image;
    p.Image = p.FilteredImage;
    if (software) {
        // A screenshot copy: its cells are given up (those of the image cache stay with it for
        // the other pictures that show them); clearing leaves it without cells until they are
        // cut again.
        for (int cell : p.Cells) DropPictureImage(cell);
        p.Cells.clear();
        p.UnfilteredCells.clear();
    } else {
        p.UnfilteredCells = p.Cells;
    }
    CutCells(p);
}

}  // namespace

void ApplyPictureFilter(Picture& p, const std::vector<int32_t>& request) {
    if (p.ShapeType >= 0 || p.IsStringPicture) return;
    MakeFilteredCopy(p);
    // Values missing from a short request read as 0. Kind 4 and unknown kinds leave the pixels as
    // they are, but the copy has already been made.
    const auto value = [&](size_t i) { return i < request.size() ? request[i] : 0; };
    const kit::WritablePixelRows rows = kit::Gfx().EditPixels(p.Image);
    switch (value(0)) {
        case 0:
            FilterHsb(rows, HueType::kRelative, RelativePictureHue(value(1)), value(2), value(3));
            break;
        case 1:
            FilterHsb(rows, HueType::kAbsolute, value(1), value(2), value(3));
            break;
        case 2:
            FilterGaussianBlur(rows, PictureBlurWidth(value(1)), PictureBlurStrength(value(1)));
            break;
        case 3:
            FilterInvert(rows);
            break;
        case 5:
            FilterLevels(rows, value(1), value(2), value(3), value(4));
            break;
        default:
            break;
    }
}

void ClearPictureFilterCopy(Picture& p) {
    // Undoes nothing unless a filtered copy exists. The picture's Filters list is emptied along
    // with the copy.
    if (p.FilteredImage == -1) return;
    for (int cell : p.Cells) DropPictureImage(cell);
    DropPictureImage(p.FilteredImage);
    p.Image = p.UnfilteredImage;
    p.Cells = p.UnfilteredCells;
    p.FilteredImage = -1;
    p.UnfilteredImage = -1;
    p.UnfilteredCells.clear();
    p.Filters.clear();
}
