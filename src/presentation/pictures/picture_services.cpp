// The picture services the frame and the image cache call: clearing the list, the list step,
// the layers, the kept screen captures and the reloads after a device change.

#include <algorithm>
#include <cctype>

#include "core/game_state.h"
#include "core/imagecache/image_cache.h"
#include "core/startup/subsystem_hooks.h"
#include "kit/gfx/graphics.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_changes.h"
#include "presentation/pictures/picture_image.h"
#include "presentation/pictures/picture_movie.h"
#include "presentation/pictures/picture_range.h"
#include "presentation/pictures/picture_screenshots.h"
#include "presentation/services/presentation_services.h"
#include "presentation/transition/screen_transition.h"

namespace {

// The capture slots of SystemState::ScreenshotSizes.
constexpr size_t kMapShotSoft = 0;
constexpr size_t kScreenShotSoft = 1;
constexpr size_t kMapShotRequest = 2;
constexpr size_t kScreenShotRequest = 3;
constexpr size_t kScreenShotTaken = 4;
constexpr size_t kMapShotTaken = 5;

std::string Upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Copies the drawing screen into the kept copy `soft` (made on first use) and makes the shown
// image anew from it.
void Capture(int32_t& soft, int32_t& image) {
    kit::Graphics& gfx = kit::Gfx();
    const RuntimeGlobals& g = Game().globals;
    if (soft < 0 || !gfx.GetImageSize(soft, nullptr, nullptr))
        soft = gfx.CreateScreen(g.ScreenWidth, g.ScreenHeight, false);
    CaptureDrawScreen(soft);
    if (image >= 0) gfx.DeleteImage(image);
    image = gfx.CreateScreen(g.ScreenWidth, g.ScreenHeight, false);
    gfx.CopyImage(image, soft);
}

// Makes the shown image anew from the kept copy. The old one is deleted: the pictures' views
// of it keep its pixels until they take the new one (CutPictureCells).
void Remake(int32_t soft, int32_t& image) {
    kit::Graphics& gfx = kit::Gfx();
    int w = 0, h = 0;
    if (soft < 0 || !gfx.GetImageSize(soft, &w, &h)) return;
    if (image >= 0) gfx.DeleteImage(image);
    image = gfx.DeriveImage(soft, 0, 0, w, h);
}

}  // namespace

void ClearPictures(bool free_images) {
    LivePictures().ClearPictures(free_images);
}

void UpdatePictures() {
    UpdatePictureList(LivePictures());
}

void DrawPictureLayer(int layer) {
    DrawPictureLayerOf(LivePictures(), layer);
}

void RequestScreenshot() {
    Game().state.ScreenshotSizes[kScreenShotRequest] = 1;
}

void RequestMapScreenshot() {
    Game().state.ScreenshotSizes[kMapShotRequest] = 1;
}

int32_t TakeScreenshotCapture(int32_t kind) {
    SystemState& s = Game().state;
    std::array<int32_t, 6>& c = s.ScreenshotSizes;
    switch (kind) {
        case 2:
            if (s.ScreenshotImage == -1 ||
                (c[kScreenShotRequest] == 1 && c[kScreenShotTaken] == 0)) {
                Capture(c[kScreenShotSoft], s.ScreenshotImage);
                c[kScreenShotRequest] = 0;
                c[kScreenShotTaken] = 1;
                return 1;
            }
            return 0;
        case 1:
            if (s.MapScreenshotImage == -1 || (c[kMapShotRequest] == 1 && c[kMapShotTaken] == 0)) {
                Capture(c[kMapShotSoft], s.MapScreenshotImage);
                c[kMapShotRequest] = 0;
                c[kMapShotTaken] = 1;
                return 1;
            }
            return 0;
        case 99:
            Remake(c[kMapShotSoft], s.MapScreenshotImage);
            Remake(c[kScreenShotSoft], s.ScreenshotImage);
            return 0;
        default:
            return 0;
    }
}

void ClearScreenshotTakenMarks() {
    std::array<int32_t, 6>& c = Game().state.ScreenshotSizes;
    c[kScreenShotTaken] = 0;
    c[kMapShotTaken] = 0;
}

int CaptureScreenshotImage(int kind) {
    return TakeScreenshotCapture(kind);
}

void DeleteCaptureCopies() {
    SystemState& s = Game().state;
    std::array<int32_t, 6>& c = s.ScreenshotSizes;
    kit::Graphics& gfx = kit::Gfx();
    for (size_t slot : {kMapShotSoft, kScreenShotSoft}) {
        if (c[slot] >= 0) gfx.DeleteImage(c[slot]);
        c[slot] = -1;
    }
    // The shown captures go with every other image right after; no handle may outlive them.
    s.MapScreenshotImage = -1;
    s.ScreenshotImage = -1;
}

namespace {

// Drops a picture's filtered copy but keeps its filter list, to be applied again to the image
// that replaces the one the copy was made from.
void DropFilteredCopy(Picture& p) {
    if (p.filteredImage == -1) return;
    std::vector<std::vector<int32_t>> filters = std::move(p.filters);
    ClearPictureFilters(p);
    p.filters = std::move(filters);
}

// Loads a picture's image again with its cell layout (a shape keeps its own divisions), keeps a
// cut-out's cell at the cut-out's size, and applies its filters once more to a new copy.
void ReloadPictureImage(Picture& p) {
    DropFilteredCopy(p);
    if (p.isShapePicture) {
        const int32_t w = p.divisionsX, h = p.divisionsY;
        LoadPictureImage(p, 3, 3, p.fileName);
        p.divisionsX = w;
        p.divisionsY = h;
    } else {
        LoadPictureImage(p, p.divisionsX, p.divisionsY, p.fileName);
        if (p.cropped) {
            p.cellWidth = std::min(p.cellWidth, p.cropWidth);
            p.cellHeight = std::min(p.cellHeight, p.cropHeight);
        }
    }
    for (const std::vector<int32_t>& filter : p.filters) ApplyPictureFilters(p, filter);
}

}  // namespace

void RefreshPictureImagesNamed(const std::string& name) {
    DropCachedImagesNamed(name);
    const std::string key = Upper(name);
    for (Picture& p : LivePictures().pictures) {
        if (p.isStringPicture || Upper(p.fileName) != key) continue;
        ReloadPictureImage(p);
    }
}

void RestartPictureMovies() {
    for (Picture& p : LivePictures().pictures)
        if (p.isMovie) p.movieStateSaved = 1;
}

void ReloadPictureImages() {
    for (Picture& p : LivePictures().pictures) {
        if (p.isStringPicture || p.fileName.empty()) continue;
        if (p.sourceKind >= 1) {
            // A capture has no file to read again: the picture takes the capture made anew.
            DropFilteredCopy(p);
            CutPictureCells(p);
            for (const std::vector<int32_t>& filter : p.filters) ApplyPictureFilters(p, filter);
        } else if (!p.fileName.starts_with("<")) {
            ReloadPictureImage(p);
        }
    }
}
