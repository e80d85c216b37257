#include "presentation/effects/picture_filters.h"

#include <algorithm>

#include "core/game_state.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/scoped_draw_state.h"
#include "presentation/effects/pixel_filters.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_image.h"

int RelativePictureHue(int32_t hue) {
    return ((hue % 360) + 180) % 360 - 180;
}

int PictureBlurWidth(int32_t p1) {
    return p1 <= 7 ? 8 : (p1 <= 11 ? 16 : 32);
}

int PictureBlurStrength(int32_t p1) {
    const int64_t s = std::clamp(p1, 0, 16);
    return int(s * (int64_t(p1) + 1) * 10);
}

namespace {

void CutCells(Picture& p) {
    kit::Graphics& gfx = kit::Gfx();
    p.cells.clear();
    if (p.cropped) {
        p.cells.push_back(gfx.DeriveImage(p.image, 0, 0, p.imageWidth, p.imageHeight));
        KeepPictureImage(p.cells.back());
        return;
    }
    const int across = p.isShapePicture ? 3 : p.divisionsX,
              down = p.isShapePicture ? 3 : p.divisionsY;
    for (int y = 0; y < down; ++y)
        for (int x = 0; x < across; ++x) {
            p.cells.push_back(gfx.DeriveImage(p.image, x * p.cellWidth, y * p.cellHeight,
                                              p.cellWidth, p.cellHeight));
            KeepPictureImage(p.cells.back());
        }
}

// A copy of the picture's image drawn into a screen of its own.
int CopyOfImage(const Picture& p, bool with_alpha) {
    kit::Graphics& gfx = kit::Gfx();
    const int copy = gfx.CreateScreen(p.imageWidth, p.imageHeight, with_alpha);
    KeepPictureImage(copy);
    const kit::ScopedDrawState keep;
    if (gfx.SetDrawTarget(copy)) {
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        gfx.SetBrightness(255, 255, 255);
        gfx.DrawImage(0, 0, p.image, true);
    }
    return copy;
}

void MakeFilteredCopy(Picture& p) {
    if (p.filteredImage != -1) return;
    const bool software = Game().globals.SoftwareModeFlag != 0;
    if (software && p.sourceKind < 1 && p.shapeType < 0) {
        p.unfilteredImage = p.image;
        p.unfilteredCells = p.cells;
        const int across = p.isShapePicture ? 3 : p.divisionsX;
        const int down = p.isShapePicture ? 3 : p.divisionsY;
        LoadPictureImageUncached(p, across, down, p.fileName);
        p.filteredImage = p.image;
        return;
    }
    p.filteredImage = CopyOfImage(p, !software);
    p.unfilteredImage = p.image;
    p.image = p.filteredImage;
    if (software) {
        // A screenshot copy: its cells are given up (those of the image cache stay with it for
        // the other pictures that show them); clearing leaves it without cells until they are
        // cut again.
        for (int cell : p.cells) DropPictureImage(cell);
        p.cells.clear();
        p.unfilteredCells.clear();
    } else {
        p.unfilteredCells = p.cells;
    }
    CutCells(p);
}

}  // namespace

void ApplyPictureFilter(Picture& p, const std::vector<int32_t>& request) {
    if (p.shapeType >= 0 || p.isStringPicture) return;
    if (p.sourceKind == 1 && p.reloadPending == 1) {
        p.pendingFilters.push_back(request);
        return;
    }
    MakeFilteredCopy(p);
    const auto value = [&](size_t i) { return i < request.size() ? request[i] : 0; };
    const kit::WritablePixelRows rows = kit::Gfx().EditPixels(p.image);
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
    if (p.filteredImage == -1) return;
    for (int cell : p.cells) DropPictureImage(cell);
    DropPictureImage(p.filteredImage);
    p.image = p.unfilteredImage;
    p.cells = p.unfilteredCells;
    p.filteredImage = -1;
    p.unfilteredImage = -1;
    p.unfilteredCells.clear();
    p.filters.clear();
}
