// The picture services the frame loop and the image reload after a device change call: clearing
// the list, the list step, the layers, the kept screen captures and the reloads.

#include <algorithm>
#include <cctype>

#include "core/game_state.h"
#include "core/imagecache/image_cache.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/owned_image.h"
#include "presentation/effects/picture_filters.h"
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

// The kept captures' images, per capture slot (kMapShotSoft, kScreenShotSoft): the copy of the
// drawing screen and the image pictures show, made from the copy. SystemState names them for the
// game; they are owned here, so that a SystemState replaced by a fresh one (a load) does not
// leave them behind: what the record no longer names is given up at the next capture.
struct KeptCaptures {
    std::array<kit::OwnedImage, 2> Copies;
    std::array<kit::OwnedImage, 2> Shown;
};

KeptCaptures& Kept() {
    return Game().Part<KeptCaptures>();
}

void ForgetUnnamed(kit::OwnedImage& image, int32_t named) {
    if (image.get() != named) image.Reset();
}

// Copies the drawing screen into a new kept copy for the slot and makes the shown image
// `shown_field` names anew as a view of the copy's pixels. A capture is one screen-size buffer
// (the first frame of every start takes the map's): the copy is new at every capture, so the
// pictures that still show the last one keep its pixels (their image holds them) until they
// take the new one, as a separate shown image would.
void Capture(size_t slot, int32_t& shown_field) {
    kit::Graphics& gfx = kit::Gfx();
    const RuntimeGlobals& g = Game().globals;
    int32_t& copy_field = Game().state.ScreenshotSizes[slot];
    kit::OwnedImage& copy = Kept().Copies[slot];
    kit::OwnedImage& shown = Kept().Shown[slot];
    ForgetUnnamed(copy, copy_field);
    ForgetUnnamed(shown, shown_field);
    copy.Reset();
    copy.Reset(gfx.CreateScreen(g.ScreenWidth, g.ScreenHeight, false));
    copy_field = copy.get();
    CaptureDrawScreen(copy.get());
    shown.Reset();
    shown.Reset(gfx.DeriveImage(copy.get(), 0, 0, g.ScreenWidth, g.ScreenHeight));
    shown_field = shown.get();
}

// Makes the slot's shown image anew from its kept copy. The old one is deleted: the pictures'
// views of it keep its pixels until they take the new one (CutPictureCells).
void Remake(size_t slot, int32_t& shown_field) {
    kit::Graphics& gfx = kit::Gfx();
    kit::OwnedImage& copy = Kept().Copies[slot];
    kit::OwnedImage& shown = Kept().Shown[slot];
    ForgetUnnamed(copy, Game().state.ScreenshotSizes[slot]);
    ForgetUnnamed(shown, shown_field);
    int w = 0, h = 0;
    if (!copy.has_image() || !gfx.GetImageSize(copy.get(), &w, &h)) return;
    shown.Reset();
    shown.Reset(gfx.DeriveImage(copy.get(), 0, 0, w, h));
    shown_field = shown.get();
}

// Captures into the slot when it holds no capture yet, or when a capture was asked for and none
// was taken since; 1 when it captured.
int32_t CaptureWhenAsked(size_t slot, size_t request, size_t taken, int32_t& shown_field) {
    std::array<int32_t, 6>& c = Game().state.ScreenshotSizes;
    if (shown_field != -1 && !(c[request] == 1 && c[taken] == 0)) return 0;
    Capture(slot, shown_field);
    c[request] = 0;
    c[taken] = 1;
    return 1;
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
    switch (kind) {
        case 2:
            return CaptureWhenAsked(kScreenShotSoft, kScreenShotRequest, kScreenShotTaken,
                                    s.ScreenshotImage);
        case 1:
            return CaptureWhenAsked(kMapShotSoft, kMapShotRequest, kMapShotTaken,
                                    s.MapScreenshotImage);
        case 99:
            Remake(kMapShotSoft, s.MapScreenshotImage);
            Remake(kScreenShotSoft, s.ScreenshotImage);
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
    Kept() = KeptCaptures{};
    for (size_t slot : {kMapShotSoft, kScreenShotSoft}) s.ScreenshotSizes[slot] = -1;
    s.MapScreenshotImage = -1;
    s.ScreenshotImage = -1;
}

namespace {

// Drops a picture's filtered copy but keeps its filter list, to be applied again to the image
// that replaces the one the copy was made from.
void DropFilteredCopy(Picture& p) {
    if (p.FilteredImage == -1) return;
    std::vector<std::vector<int32_t>> filters = std::move(p.Filters);
    ClearPictureFilterCopy(p);
    p.Filters = std::move(filters);
}

// Loads a picture's image again with its cell layout (a shape keeps its own divisions), keeps a
// cut-out's cell at the cut-out's size, and applies its filters once more to a new copy.
void ReloadPictureImage(Picture& p) {
    DropFilteredCopy(p);
    if (p.IsShapePicture) {
        const int32_t w = p.DivisionsX, h = p.DivisionsY;
        LoadPictureImage(p, 3, 3, p.FileName);
        p.DivisionsX = w;
        p.DivisionsY = h;
    } else {
        LoadPictureImage(p, p.DivisionsX, p.DivisionsY, p.FileName);
        if (p.Cropped) {
            p.CellWidth = std::min(p.CellWidth, p.CropWidth);
            p.CellHeight = std::min(p.CellHeight, p.CropHeight);
        }
    }
    for (const std::vector<int32_t>& filter : p.Filters) ApplyPictureFilter(p, filter);
}

}  // namespace

void RefreshPictureImagesNamed(const std::string& name) {
    DropCachedImagesNamed(name);
    const std::string key = Upper(name);
    for (Picture& p : LivePictures().Pictures) {
        if (p.IsStringPicture || Upper(p.FileName) != key) continue;
        ReloadPictureImage(p);
    }
}

void RestartPictureMovies() {
    for (Picture& p : LivePictures().Pictures)
        if (p.IsMovie) p.MovieStateSaved = 1;
}

void ReloadPictureImages() {
    for (Picture& p : LivePictures().Pictures) {
        if (p.IsStringPicture || p.FileName.empty()) continue;
        if (p.SourceKind >= 1) {
            // A capture has no file to read again: the picture takes the capture made anew.
            DropFilteredCopy(p);
            CutPictureCells(p);
            for (const std::vector<int32_t>& filter : p.Filters) ApplyPictureFilter(p, filter);
        } else if (!p.FileName.starts_with("<")) {
            ReloadPictureImage(p);
        }
    }
}
