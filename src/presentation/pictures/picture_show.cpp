// The three show operations: an image, shape or frame at a position; an image by its four
// corners; a string picture.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "core/imagecache/image_cache.h"
#include "interpreter/debug/debug_watch.h"
#include "kit/gfx/graphics.h"
#include "map/current_map/game_current_map.h"
#include "messages/message_dictionary.h"
#include "presentation/effects/picture_filters.h"
#include "presentation/pictures/picture_changes.h"
#include "presentation/pictures/picture_errors.h"
#include "presentation/pictures/picture_image.h"
#include "presentation/pictures/picture_movie.h"
#include "presentation/pictures/picture_screenshots.h"
#include "presentation/services/presentation_services.h"

namespace {

constexpr int32_t kFollowsScroll = 0x100;
constexpr int32_t kTiledWindow = 0x200;
constexpr int32_t kMaxSprites = 32000;

std::string Msg(std::string_view japanese) {
    return LookupMessageText(japanese);
}

void Refuse(Picture& p) {
    p.erased = 1;
}

// Divisions of a show that is not in shape mode; false when the show is refused.
bool CheckDivisions(Picture& p, int32_t& width, int32_t& height) {
    if (width < 1 || height < 1) {
        if (Game().globals.TestPlayFlag != 0)
            ShowErrorScreen(
                true,
                FormatMessageText(
                    Msg("[ﾃｽﾄ時専用ｴﾗｰ] ﾋﾟｸﾁｬ %d が分割数(ｻｲｽﾞ)0以下です！ > 横%d 縦%d"),
                    {p.number, width, height}),
                Msg("ディレイを使用していた場合は↓と位置が変わることがあります"),
                FormatProcessingLocation());
        width = std::max(width, 1);
        height = std::max(height, 1);
    }
    const int64_t cells = int64_t(width) * height;
    if (cells >= kMaxPictureCells) {
        ShowErrorScreen(
            true,
            FormatMessageText(Msg("【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d"),
                              {p.number, width, height}),
            Msg("このピクチャは表示されません。分割数は1万個以内にしてください！"),
            FormatProcessingLocation());
        Refuse(p);
        return false;
    }
    if (kit::Gfx().ImageCount() + cells >= kMaxSprites) {
        ShowErrorScreen(true,
                        Msg("総スプライト数が32000を超えました！　これ以上は正常に表示されません。"
                            "表示中のピクチャや、ピクチャの分割数を減らしてください"),
                        FormatProcessingLocation(), "");
        Refuse(p);
        return false;
    }
    return true;
}

// The map scroll in pixels (quarter pixels / 4, toward zero).
std::pair<int32_t, int32_t> ScrollPixels() {
    const Game_CurrentMap& map = CurrentMap();
    return {map.MapScrollX / 4, map.MapScrollY / 4};
}

// Adds or removes the map scroll of a position as the picture starts or stops following it.
void FollowScroll(Picture& p, int32_t options, bool relative, int32_t& x, int32_t& y) {
    const auto [sx, sy] = ScrollPixels();
    if ((options & kFollowsScroll) != 0) {
        if (!(relative && p.followsScroll == 1)) {
            x += sx;
            y += sy;
        }
        p.followsScroll = 1;
    } else if (p.followsScroll == 1) {
        p.followsScroll = 0;
        if (relative) {
            x -= sx;
            y -= sy;
        }
    }
}

double Present(double target, double start, int32_t left, int32_t total) {
    return target + (start - target) * left / total;
}
int32_t PresentInt(int32_t target, int32_t start, int32_t left, int32_t total) {
    return target + (start - target) * left / total;
}

// Where the position lies on the cell for an origin (keeps a picture in place when its
// origin changes).
std::pair<int32_t, int32_t> OriginOffset(int32_t origin, int32_t w, int32_t h) {
    switch (origin) {
        case 1:
            return {w / 2, h / 2};
        case 2:
            return {0, h};
        case 3:
            return {w, 0};
        case 4:
            return {w, h};
        case 5:
            return {w / 2, 0};
        case 6:
            return {w / 2, h};
        default:
            return {0, 0};
    }
}

void CorrectForOriginChange(Picture& p, int32_t new_origin) {
    const auto [ax, ay] = OriginOffset(p.origin, p.cellWidth, p.cellHeight);
    const auto [bx, by] = OriginOffset(new_origin, p.cellWidth, p.cellHeight);
    const float dx = float(ax - bx) * float(p.startZoomX / 100),
                dy = float(ay - by) * float(p.startZoomY / 100);
    p.startX -= int32_t(dx);
    p.startY -= int32_t(dy);
}

void SetColourTargets(Picture& p, int32_t colour) {
    if ((colour & kKeepColour) != 0) return;
    const std::array<int32_t, 3> c = ColourOffsets(colour);
    p.red = c[0];
    p.green = c[1];
    p.blue = c[2];
}

void CopyColourStarts(Picture& p, int32_t colour) {
    if ((colour & kKeepColour) != 0) return;
    p.startRed = p.red;
    p.startGreen = p.green;
    p.startBlue = p.blue;
}

// Step 11 of a show: the new targets.
void SetShowTargets(Picture& p, const ShowArgs& a) {
    if (a.pattern != kKeepValue) p.pattern = a.pattern;
    if (a.opacity != kKeepValue) p.opacity = a.opacity;
    if (a.zoom_x != kKeepValue) p.zoomX = a.zoom_x;
    if (a.zoom_y != kKeepValue) p.zoomY = a.zoom_y;
    if (a.angle != kKeepValue) p.angle = a.angle;
    if ((a.options & 15) != kKeepBlend) p.blend = a.options & 15;
    p.origin = int16_t(a.origin);
    SetColourTargets(p, a.colour);
}

// Starts of the continuous values: the value shown now while a change runs, else the targets.
void RefreshShowStarts(Picture& p, bool corners) {
    if (p.framesLeft > 0) {
        const int32_t left = p.framesLeft, total = std::max(p.frames, 1);
        if (corners) {
            for (size_t i = 0; i < 4; ++i) {
                p.startCornerX[i] =
                    std::trunc(Present(p.cornerX[i], p.startCornerX[i], left, total));
                p.startCornerY[i] =
                    std::trunc(Present(p.cornerY[i], p.startCornerY[i], left, total));
            }
        } else {
            p.startX = std::trunc(Present(p.x, p.startX, left, total));
            p.startY = std::trunc(Present(p.y, p.startY, left, total));
        }
        p.startZoomX = Present(p.zoomX, p.startZoomX, left, total);
        p.startZoomY = Present(p.zoomY, p.startZoomY, left, total);
        p.startAngle = p.angle + int32_t((p.startAngle - p.angle) * left / total);
        p.startRed = PresentInt(p.red, p.startRed, left, total);
        p.startGreen = PresentInt(p.green, p.startGreen, left, total);
        p.startBlue = PresentInt(p.blue, p.startBlue, left, total);
    } else {
        if (corners) {
            p.startCornerX = p.cornerX;
            p.startCornerY = p.cornerY;
        } else {
            p.startX = p.x;
            p.startY = p.y;
        }
        p.startPattern = p.pattern;
        p.startOpacity = p.opacity;
        p.startBlend = p.blend;
        p.startZoomX = p.zoomX;
        p.startZoomY = p.zoomY;
        p.startAngle = p.angle;
        p.startRed = p.red;
        p.startGreen = p.green;
        p.startBlue = p.blue;
    }
}

// Numbers of a cut-out tag are kept within this many pixels of the image's corner: far beyond
// any image, and near enough that their differences and the cut-out's edges fit in 32 bits.
constexpr long kCutOutLimit = 1'000'000;

// A cut-out tag "<CUT/Xa-b/Yc-d>" at the start of a name; the name after it is returned.
std::string ReadCutOut(Picture& p, const std::string& name) {
    auto number_at = [&](size_t at) {
        if (at >= name.size()) return 0;
        const long n = std::strtol(name.c_str() + at, nullptr, 10);
        return int32_t(std::clamp(n, -kCutOutLimit, kCutOutLimit));
    };
    size_t at = 6;
    const int32_t x1 = number_at(at);
    at = name.find('-', at + 1);
    const int32_t x2 = at == std::string::npos ? 0 : number_at(at + 1);
    at = name.find("/Y", at == std::string::npos ? 6 : at);
    const int32_t y1 = at == std::string::npos ? 0 : number_at(at + 2);
    at = at == std::string::npos ? at : name.find('-', at + 3);
    const int32_t y2 = at == std::string::npos ? 0 : number_at(at + 1);
    p.cropX = x1;
    p.cropWidth = x2 - x1;
    p.cropY = y1;
    p.cropHeight = y2 - y1;
    p.cropped = 1;
    const size_t close = name.find('>');
    return close == std::string::npos ? name : name.substr(close + 1);
}

void ClampCutOut(Picture& p) {
    if (!p.cropped) return;
    p.cropX = std::min(p.cropX, p.cellWidth - 1);
    p.cropY = std::min(p.cropY, p.cellHeight - 1);
    p.cropWidth = std::min(p.cropWidth, std::max(p.cellWidth - p.cropX, 1));
    p.cropHeight = std::min(p.cropHeight, std::max(p.cellHeight - p.cropY, 1));
    p.cellWidth = std::min(p.cropWidth, p.cellWidth);
    p.cellHeight = std::min(p.cropHeight, p.cellHeight);
}

// The image of an image-mode show; false when the show is refused.
bool LoadShownImage(Picture& p, int32_t width, int32_t height, std::string& name) {
    if (name.size() >= 14 && name.starts_with("<CUT/X")) name = ReadCutOut(p, name);
    if (name.starts_with("<SCREENSHOT>")) {
        p.sourceKind = 2;
        RequestScreenshot();
        if (TakeScreenshotCapture(2) == 1) RefreshPictureImagesNamed(name);
        LoadPictureImage(p, width, height, name);
    } else {
        // The map capture the picture shows now is taken again after the next map scene, and
        // the picture then takes the new one.
        if (name.starts_with("<MAP_SCREENSHOT>")) {
            p.sourceKind = 1;
            RequestMapScreenshot();
        }
        if (!LoadPictureImage(p, width, height, name)) {
            Refuse(p);
            return false;
        }
    }
    ClampCutOut(p);
    return true;
}

// The shape keyword of a shape-mode name; false when no keyword matches (the show is refused).
bool ReadShapeKeyword(Picture& p, const std::string& name) {
    bool outline_allowed = true;
    if (name.starts_with("<SQUARE>")) {
        p.shapeType = 0;
    } else if (name.starts_with("<LINE>")) {
        p.shapeType = 1;
        outline_allowed = false;
    } else if (name.starts_with("<CIRCLE>")) {
        p.shapeType = 2;
    } else if (name.starts_with("<TRI-")) {
        p.shapeType = 3;
        const std::string direction = name.substr(5);
        if (direction.starts_with("DOWN>"))
            p.shapeParam = 1;
        else if (direction.starts_with("LEFT>"))
            p.shapeParam = 2;
        else if (direction.starts_with("RIGHT>"))
            p.shapeParam = 3;
        else if (direction.starts_with("UP>"))
            p.shapeParam = 4;
        else
            ShowErrorScreen(
                true,
                Msg("[ピクチャ表示] <TRI-?\?\?>で入力可能な?\?\?は DOWN,LEFT,RIGHT,UP のみです"),
                name, FormatProcessingLocation());
    } else if (name.size() == 15 && (name.starts_with("<GRADX-") || name.starts_with("<GRADY-"))) {
        p.shapeType = name[5] == 'X' ? 4 : 5;
        const std::string digits = name.substr(7, 3) + name.substr(11, 3);
        p.shapeParam = int32_t(std::strtol(digits.c_str(), nullptr, 10));
        outline_allowed = false;
    } else {
        ShowErrorScreen(true, Msg("[ピクチャ表示]対応する図形モードがありません　＞　") + name,
                        Msg("選択例一覧=>[<SQUARE><LINE><TRI-?\?>(?\?=UP/DOWN/LEFT/RIGHT) "
                            "<CIRCLE><GRADX-999-000><GRADY-911-119>]"),
                        FormatProcessingLocation());
        Refuse(p);
        return false;
    }
    p.shapeFilled = outline_allowed && name.find("FRAME") != std::string::npos ? 0 : 1;
    return true;
}

// Step 7: the cache bookkeeping of a new name.
void TakeName(Picture& p, const std::string& name, bool leave_corner_mode) {
    if (p.fileName != name) {
        MarkImagePurgeCandidate(0, p.number, p.cacheName);
        if (leave_corner_mode && p.cornerMode == 1) {
            p.cornerMode = 0;
            for (size_t i = 0; i < 4; ++i) {
                if (p.framesLeft > 0) {
                    const int32_t left = p.framesLeft, total = std::max(p.frames, 1);
                    p.startCornerX[i] =
                        std::trunc(Present(p.cornerX[i], p.startCornerX[i], left, total));
                    p.startCornerY[i] =
                        std::trunc(Present(p.cornerY[i], p.startCornerY[i], left, total));
                } else {
                    p.startCornerX[i] = p.cornerX[i];
                    p.startCornerY[i] = p.cornerY[i];
                }
            }
            double sx = 0, sy = 0;
            for (size_t i = 0; i < 4; ++i) {
                sx += p.startCornerX[i];
                sy += p.startCornerY[i];
            }
            p.x = p.startX = sx / 4;
            p.y = p.startY = sy / 4;
        }
    }
    p.fileName = name;
    p.cacheName = p.fileName;
    MarkImagePurgeCandidate(-1, p.number, p.cacheName);
}

std::vector<int32_t> QueueEntry(const ShowArgs& a) {
    return {a.delay,   int32_t(a.kind), a.width,   a.height,          a.x,      a.y,
            a.pattern, a.opacity,       a.options, a.frames,          a.zoom_x, a.zoom_y,
            a.angle,   a.origin,        a.colour,  a.relative ? 1 : 0};
}

void QueueShow(Picture& p, std::vector<int32_t> entry, const std::string& text) {
    p.queuedArgs.push_back(std::move(entry));
    std::vector<std::string> texts{text};
    if (Game().globals.TestPlayFlag != 0 && DebugWindowIsOpen())
        texts.push_back(LogPictureWatch(p, 0));
    p.queuedTexts.push_back(std::move(texts));
}

}  // namespace

void ShowPicture(Picture& p, const ShowArgs& a) {
    if (a.delay >= 1) {
        QueueShow(p, QueueEntry(a), a.name);
        return;
    }
    const bool shape_mode = a.kind == ShowKind::kShape;
    p.erased = p.notShown = p.erasing = 0;
    p.isStringPicture = 0;
    p.isShapePicture = shape_mode ? 1 : 0;
    p.shapeFilled = 1;
    p.sourceKind = -1;
    p.cropped = 0;
    p.reloadPending = 0;
    ClearPictureFilterCopy(p);
    p.nearestSampling = Game().state.CrispPictureScaling;
    int32_t width = a.width, height = a.height;
    if (!shape_mode && !CheckDivisions(p, width, height)) return;
    int32_t x = a.x, y = a.y;
    FollowScroll(p, a.options, a.relative, x, y);
    p.tiledWindow = (a.options & kTiledWindow) != 0 ? 1 : 0;
    p.previousImage = p.image;

    std::string name = a.name;
    if (shape_mode) {
        p.cornerMode = 0;
        if (name.starts_with("<")) {
            if (!ReadShapeKeyword(p, name)) return;
        } else if (!LoadPictureImage(p, 3, 3, name)) {
            Refuse(p);
            return;
        }
        p.divisionsX = width;
        p.divisionsY = height;
    } else if (!LoadShownImage(p, width, height, name)) {
        return;
    }
    RestartPictureMovie(p);
    TakeName(p, name, true);
    p.TickPictureFrames();
    if (p.cornerMode == 0) {
        RefreshShowStarts(p, false);
        p.startOrigin = p.origin;
        p.x = x + (a.relative ? p.startX : 0);
        p.y = y + (a.relative ? p.startY : 0);
        if (p.previousImage != 0) CorrectForOriginChange(p, a.origin);
    } else {
        RefreshShowStarts(p, true);
        p.startOrigin = p.origin;
        double sx = 0, sy = 0;
        for (size_t i = 0; i < 4; ++i) {
            sx += p.startCornerX[i];
            sy += p.startCornerY[i];
        }
        const double dx = a.relative ? x : x - std::trunc(sx / 4);
        const double dy = a.relative ? y : y - std::trunc(sy / 4);
        for (size_t i = 0; i < 4; ++i) {
            p.cornerX[i] = p.startCornerX[i] + dx;
            p.cornerY[i] = p.startCornerY[i] + dy;
        }
    }
    SetShowTargets(p, a);
    if (p.previousImage == 0) {
        p.startAngle = a.angle == kKeepValue ? 0 : a.angle;
        p.startX = x;
        p.startY = y;
        p.startPattern = a.pattern;
        p.startOpacity = 0;
        p.startBlend = a.options & 15;
        p.startZoomX = p.zoomX;
        p.startZoomY = p.zoomY;
        CopyColourStarts(p, a.colour);
    }
    p.startOrigin = p.origin;
    p.startCellWidth = p.cellWidth;
    p.startCellHeight = p.cellHeight;
    if (!shape_mode && !CheckPatternFits(p)) return;
    p.loopShiftX = p.loopShiftY = 0;
    p.framesLeft = p.frames = a.frames;
}

void ShowFilePicture(Picture& p, const ShowCornerArgs& c) {
    const ShowArgs& a = c.show;
    if (a.delay >= 1) {
        std::vector<int32_t> entry{a.delay, int32_t(ShowKind::kCorners), a.width, a.height};
        entry.insert(entry.end(), c.corners.begin(), c.corners.end());
        entry.insert(entry.end(), {a.pattern, a.opacity, a.options, a.frames, a.zoom_x, a.zoom_y,
                                   a.angle, a.origin, a.colour, a.relative ? 1 : 0});
        QueueShow(p, std::move(entry), a.name);
        return;
    }
    p.erased = p.notShown = p.erasing = 0;
    p.isStringPicture = p.isShapePicture = 0;
    p.shapeType = -1;
    p.sourceKind = -1;
    p.cropped = 0;
    p.reloadPending = 0;
    p.nearestSampling = Game().state.CrispPictureScaling;
    if (p.cornerMode == 0) {
        p.cornerX = p.startCornerX = {p.screenLeft, p.screenRight, p.screenLeft, p.screenRight};
        p.cornerY = p.startCornerY = {p.screenTop, p.screenTop, p.screenBottom, p.screenBottom};
    }
    int32_t width = a.width, height = a.height;
    if (!CheckDivisions(p, width, height)) return;
    std::array<int32_t, 8> points = c.corners;
    for (size_t i = 0; i < 4; ++i) {
        int32_t x = points[2 * i], y = points[2 * i + 1];
        const uint8_t follows = p.followsScroll;
        FollowScroll(p, a.options, a.relative, x, y);
        if (i < 3) p.followsScroll = follows;  // every corner sees the same starting state
        points[2 * i] = x;
        points[2 * i + 1] = y;
    }
    p.previousImage = p.image;
    ClearPictureFilterCopy(p);
    std::string name = a.name;
    if (!LoadShownImage(p, width, height, name)) return;
    TakeName(p, name, false);
    p.TickPictureFrames();
    RefreshShowStarts(p, true);
    p.startOrigin = p.origin;
    for (size_t i = 0; i < 4; ++i) {
        p.cornerX[i] = points[2 * i] + (a.relative ? p.startCornerX[i] : 0);
        p.cornerY[i] = points[2 * i + 1] + (a.relative ? p.startCornerY[i] : 0);
    }
    if (p.previousImage != 0) CorrectForOriginChange(p, a.origin);
    if (a.pattern != kKeepValue) p.pattern = a.pattern;
    if (a.opacity != kKeepValue) p.opacity = a.opacity;
    if ((a.options & 15) != kKeepBlend) p.blend = a.options & 15;
    if (Game().globals.DataVersion >= 312) {
        p.angle = 0;
        p.zoomX = p.zoomY = 100.0;
    } else {
        if (a.angle != kKeepValue) p.angle = a.angle;
        if (a.zoom_x != kKeepValue) p.zoomX = a.zoom_x;
        if (a.zoom_y != kKeepValue) p.zoomY = a.zoom_y;
    }
    p.origin = int16_t(a.origin);
    SetColourTargets(p, a.colour);
    if (p.previousImage == 0) {
        for (size_t i = 0; i < 4; ++i) {
            p.cornerX[i] = p.startCornerX[i] = points[2 * i];
            p.cornerY[i] = p.startCornerY[i] = points[2 * i + 1];
        }
        p.startPattern = a.pattern;
        p.startBlend = a.options & 15;
        p.startZoomX = p.zoomX;
        p.startZoomY = p.zoomY;
        p.startOpacity = 0;
        p.startAngle = a.angle == kKeepValue ? 0 : a.angle;
        CopyColourStarts(p, a.colour);
    }
    p.startOrigin = p.origin;
    p.startCellWidth = p.cellWidth;
    p.startCellHeight = p.cellHeight;
    if (!CheckPatternFits(p)) return;
    p.cornerMode = 1;
    p.loopShiftX = p.loopShiftY = 0;
    p.framesLeft = p.frames = a.frames;
}

void ShowStringPicture(Picture& p, const ShowArgs& a) {
    if (a.delay >= 1) {
        QueueShow(p,
                  {a.delay, 1, a.x, a.y, a.pattern, a.opacity, a.options, a.frames, a.zoom_x,
                   a.zoom_y, a.angle, a.origin, a.colour, a.relative ? 1 : 0},
                  a.name);
        return;
    }
    p.erased = p.notShown = p.erasing = 0;
    p.isStringPicture = 1;
    p.isShapePicture = 0;
    p.shapeType = -1;
    p.shapeFilled = 1;
    ClearPictureFilterCopy(p);
    p.sourceKind = -1;
    p.cropped = 0;
    p.reloadPending = 0;
    p.nearestSampling = Game().state.CrispPictureScaling;
    int32_t x = a.x, y = a.y;
    FollowScroll(p, a.options, a.relative, x, y);
    TextRenderer& r = p.textRenderer;
    r.InstantReveal = false;
    r.SourceText = a.name;
    r.PreparedText.clear();
    r.NearestSampling = p.nearestSampling;
    r.SetTextErrorOrigin();
    if (!p.cacheName.empty()) MarkImagePurgeCandidate(1, -1, p.cacheName);
    p.cacheName.clear();
    p.fileName.clear();
    p.previousImage = p.image = 0;
    p.TickPictureFrames();
    RefreshShowStarts(p, false);
    if (p.framesLeft <= 0) p.startOpacity = 0;
    p.startOrigin = p.origin;
    p.x = x + (a.relative ? p.startX : 0);
    p.y = y + (a.relative ? p.startY : 0);
    SetShowTargets(p, a);
    p.startPattern = a.pattern;
    p.startBlend = a.options & 15;
    p.startAngle = p.angle;
    p.startOpacity = 0;
    p.startX = x;
    p.startY = y;
    p.startZoomX = p.zoomX;
    p.startZoomY = p.zoomY;
    p.startOrigin = p.origin;
    CopyColourStarts(p, a.colour);
    p.framesLeft = p.frames = a.frames;
    r.OriginX = float(p.startX);
    r.OriginY = float(p.startY);
    p.startCellWidth = p.cellWidth;
    p.startCellHeight = p.cellHeight;
    r.RevealSpeed = Game().state.PictureTextSpeed;
    int32_t width = 0, height = 0;
    r.MeasureText(&width, &height);
    p.cellWidth = p.startCellWidth = width;
    p.cellHeight = p.startCellHeight = height;
    p.loopShiftX = p.loopShiftY = 0;
}
