// The three shows: an image, shape or frame at a position; an image by its four
// corners; a string picture.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "core/imagecache/image_cache.h"
#include "kit/gfx/graphics.h"
#include "map/current_map/game_current_map.h"
#include "messages/message_dictionary.h"
#include "presentation/effects/picture_filters.h"
#include "presentation/pictures/picture_changes.h"
#include "presentation/pictures/picture_draw.h"
#include "presentation/pictures/picture_errors.h"
#include "presentation/pictures/picture_image.h"
#include "presentation/pictures/picture_movie.h"
#include "presentation/pictures/picture_screenshots.h"
#include "presentation/services/presentation_services.h"

namespace {

// The graphics' current image count plus a new picture's cells must stay below this.
constexpr int32_t kMaxSprites = 32000;

std::string Msg(std::string_view japanese) {
    return LookupMessageText(japanese);
}

// A refused show only marks the picture erased. The fields already set by the show keep their new
// values.
void Refuse(Picture& p) {
    p.Erased = 1;
}

// Divisions of a show that is not in shape mode; false when the show is refused.
bool CheckDivisions(Picture& p, int32_t& width, int32_t& height) {
    // Divisions below 1 are reported only in test play, but they are always raised to 1 and the
    // show goes on. For example, 0 × 3 becomes 1 × 3.
    if (width < 1 || height < 1) {
        if (Game().globals.TestPlayFlag != 0)
            ShowErrorScreen(
                true,
                FormatMessageText(
                    Msg("[ﾃｽﾄ時専用ｴﾗｰ] ﾋﾟｸﾁｬ %d が分割数(ｻｲｽﾞ)0以下です！ > 横%d 縦%d"),
                    {p.Number, width, height}),
                Msg("ディレイを使用していた場合は↓と位置が変わることがあります"),
                FormatProcessingLocation());
        width = std::max(width, 1);
        height = std::max(height, 1);
    }
    // The product is taken in 64 bits so that huge divisions cannot overflow before the limit
    // check.
    const int64_t cells = int64_t(width) * height;
    if (cells >= kMaxPictureCells) {
        ShowErrorScreen(
            true,
            FormatMessageText(Msg("【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d"),
                              {p.Number, width, height}),
            Msg("このピクチャは表示されません。分割数は1万個以内にしてください！"),
            FormatProcessingLocation());
        Refuse(p);
        return false;
    }
    // For example, with 31,990 images already made, a show of 10 cells reaches 32,000 and is
    // refused.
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
    // Integer division truncates toward zero, so −7 quarter pixels give −1.
    return {map.MapScrollX / 4, map.MapScrollY / 4};
}

// Adds or removes the map scroll of a position as the picture starts or stops following it.
void FollowScroll(Picture& p, ShowPlacement placement, bool relative, int32_t& x, int32_t& y) {
    const auto [sx, sy] = ScrollPixels();
    if (placement == ShowPlacement::kFollowsScroll) {
        // A relative move of a picture that already follows the scroll adds its offset to a start
        // that holds the scroll already, so the scroll is not added twice. For example, an
        // absolute x of 100 under a 40-pixel scroll is stored as 140.
        if (!(relative && p.FollowsScroll == 1)) {
            x += sx;
            y += sy;
        }
        p.FollowsScroll = 1;
    } else if (p.FollowsScroll == 1) {
        p.FollowsScroll = 0;
        // When a picture stops following the scroll, a relative offset drops the scroll, while an
        // absolute position is taken as screen pixels.
        if (relative) {
            x -= sx;
            y -= sy;
        }
    }
}

// Where the position lies on the cell for an origin (keeps a picture in place when its
// origin changes).
std::pair<int32_t, int32_t> OriginOffset(int32_t origin, int32_t w, int32_t h) {
    // These give the anchor's place within the cell. Origin 1 is the centre, 2 the bottom-left, 3
    // the top-right, 4 the bottom-right, 5 the top centre, 6 the bottom centre, and any other
    // value the top-left.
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
    const auto [ax, ay] = OriginOffset(p.Origin, p.CellWidth, p.CellHeight);
    const auto [bx, by] = OriginOffset(new_origin, p.CellWidth, p.CellHeight);
    // The start moves by the old anchor minus the new one, scaled by the start zoom, and the
    // result is truncated to int. For example, a 64-wide cell going from origin 0 to 1 gives ax −
    // bx = −32, so at zoom 100 StartX grows by 32 and the position now names the centre.
    const float dx = float(ax - bx) * float(p.StartZoomX / 100),
                dy = float(ay - by) * float(p.StartZoomY / 100);
    p.StartX -= int32_t(dx);
    p.StartY -= int32_t(dy);
}

void CopyColourStarts(Picture& p, int32_t colour) {
    // Unless the request keeps the colour, the colour change starts from the colour shown now.
    if (KeepsColour(colour)) return;
    p.StartRed = p.Red;
    p.StartGreen = p.Green;
    p.StartBlue = p.Blue;
}

// The new targets of a show.
void SetShowTargets(Picture& p, const PictureRequest& a) {
    // Fields whose request value is the keep marker stay as they are. The origin and the colour
    // targets are always set.
    if (!KeepsValue(a.pattern)) p.Pattern = a.pattern;
    if (!KeepsValue(a.opacity)) p.Opacity = a.opacity;
    if (!KeepsValue(a.zoom_x)) p.ZoomX = a.zoom_x;
    if (!KeepsValue(a.zoom_y)) p.ZoomY = a.zoom_y;
    if (!KeepsValue(a.angle)) p.Angle = a.angle;
    if (a.blend != PictureBlend::kKeep) p.Blend = a.blend;
    p.Origin = int16_t(a.origin);
    SetColourTargets(p, a.colour);
}

// The starts of a picture that was blank before the show (or is a text): it fades in from
// opacity 0 with its other values at the new ones. The positions are the caller's.
void StartFadingIn(Picture& p, const PictureRequest& a) {
    p.StartPattern = a.pattern;
    p.StartOpacity = 0;
    p.StartBlend = a.blend;
    // A fading-in picture starts unturned when the request keeps the angle.
    p.StartAngle = KeepsValue(a.angle) ? 0 : a.angle;
    p.StartZoomX = p.ZoomX;
    p.StartZoomY = p.ZoomY;
    CopyColourStarts(p, a.colour);
}

// Numbers of a cut-out tag are kept within this many pixels of the image's corner: far beyond
// any image, and near enough that their differences and the cut-out's edges fit in 32 bits.
constexpr long kCutOutLimit = 1'000'000;

// A cut-out tag "<CUT/Xa-b/Yc-d>" at the start of a name; the name after it is returned.
std::string ReadCutOut(Picture& p, const std::string& name) {
    // An index past the end reads as 0. The strtol call reads an optional sign and the digits that
    // follow, and the result is clamped to ±kCutOutLimit.
    auto number_at = [&](size_t at) {
        if (at >= name.size()) return 0;
        const long n = std::strtol(name.c_str() + at, nullptr, 10);
        return int32_t(std::clamp(n, -kCutOutLimit, kCutOutLimit));
    };
    size_t at = 6;
    const int32_t x1 = number_at(at);
    // The searches start one character past each number's start, so that a minus sign leading the
    // number is not taken for the separator. For example, "<CUT/X10-50/Y0-32>pic" gives crop 10,0,
    // size 40 × 32, and the name "pic". A missing part reads as 0.
    at = name.find('-', at + 1);
    const int32_t x2 = at == std::string::npos ? 0 : number_at(at + 1);
    at = name.find("/Y", at == std::string::npos ? 6 : at);
    const int32_t y1 = at == std::string::npos ? 0 : number_at(at + 2);
    at = at == std::string::npos ? at : name.find('-', at + 3);
    const int32_t y2 = at == std::string::npos ? 0 : number_at(at + 1);
    p.CropX = x1;
    p.CropWidth = x2 - x1;
    p.CropY = y1;
    p.CropHeight = y2 - y1;
    p.Cropped = 1;
    const size_t close = name.find('>');
    // Without a '>', the whole name, tag included, is used as the file name.
    return close == std::string::npos ? name : name.substr(close + 1);
}

void ClampCutOut(Picture& p) {
    if (!p.Cropped) return;
    // This keeps the cut-out inside the loaded cell. The corner is pulled inside, and the size
    // shrinks to what remains but never below 1. For example, a 64-wide cell with CropX 60 and
    // CropWidth 40 gets width 4, and the cell becomes 4 wide.
    p.CropX = std::min(p.CropX, p.CellWidth - 1);
    p.CropY = std::min(p.CropY, p.CellHeight - 1);
    p.CropWidth = std::min(p.CropWidth, std::max(p.CellWidth - p.CropX, 1));
    p.CropHeight = std::min(p.CropHeight, std::max(p.CellHeight - p.CropY, 1));
    p.CellWidth = std::min(p.CropWidth, p.CellWidth);
    p.CellHeight = std::min(p.CropHeight, p.CellHeight);
}

// The image of an image-mode show; false when the show is refused.
bool LoadShownImage(Picture& p, int32_t width, int32_t height, std::string& name) {
    if (name.size() >= 14 && name.starts_with("<CUT/X")) name = ReadCutOut(p, name);
    // The whole-screen capture is asked for and taken at once, unless one was already taken this
    // frame. A new capture renews every picture showing it. A failed load here does not refuse the
    // show.
    if (name.starts_with("<SCREENSHOT>")) {
        p.SourceKind = 2;
        RequestScreenshot();
        if (TakeScreenshotCapture(2) == 1) RefreshPictureImagesNamed(name);
        LoadPictureImage(p, width, height, name);
    } else {
        // The map capture the picture shows now is taken again after the next map scene, and
        // the picture then takes the new one.
        if (name.starts_with("<MAP_SCREENSHOT>")) {
            p.SourceKind = 1;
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
        p.ShapeType = 0;
    } else if (name.starts_with("<LINE>")) {
        p.ShapeType = 1;
        outline_allowed = false;
    } else if (name.starts_with("<CIRCLE>")) {
        p.ShapeType = 2;
    } else if (name.starts_with("<TRI-")) {
        p.ShapeType = 3;
        // An unknown direction is reported but does not refuse the show. ShapeParam keeps its
        // earlier value, and values outside 1 to 4 draw nothing.
        const std::string direction = name.substr(5);
        if (direction.starts_with("DOWN>"))
            p.ShapeParam = 1;
        else if (direction.starts_with("LEFT>"))
            p.ShapeParam = 2;
        else if (direction.starts_with("RIGHT>"))
            p.ShapeParam = 3;
        else if (direction.starts_with("UP>"))
            p.ShapeParam = 4;
        else
            ShowErrorScreen(
                true,
                Msg("[ピクチャ表示] <TRI-?\?\?>で入力可能な?\?\?は DOWN,LEFT,RIGHT,UP のみです"),
                name, FormatProcessingLocation());
    } else if (name.size() == 15 && (name.starts_with("<GRADX-") || name.starts_with("<GRADY-"))) {
        // For a 15-character name such as "<GRADY-911-119>", characters 7–9 and 11–13 are joined
        // into 911119. Leading zeros are lost in the number and restored by GradientDigits.
        p.ShapeType = name[5] == 'X' ? 4 : 5;
        const std::string digits = name.substr(7, 3) + name.substr(11, 3);
        p.ShapeParam = int32_t(std::strtol(digits.c_str(), nullptr, 10));
        outline_allowed = false;
    } else {
        ShowErrorScreen(true, Msg("[ピクチャ表示]対応する図形モードがありません　＞　") + name,
                        Msg("選択例一覧=>[<SQUARE><LINE><TRI-?\?>(?\?=UP/DOWN/LEFT/RIGHT) "
                            "<CIRCLE><GRADX-999-000><GRADY-911-119>]"),
                        FormatProcessingLocation());
        Refuse(p);
        return false;
    }
    // "FRAME" anywhere in the name draws an outline, except for lines and gradients, which stay
    // flagged filled.
    p.ShapeFilled = outline_allowed && name.find("FRAME") != std::string::npos ? 0 : 1;
    return true;
}

// The cache bookkeeping of a new name.
void TakeName(Picture& p, const std::string& name, bool leave_corner_mode) {
    if (p.FileName != name) {
        // The old cache name is handed back before the new one is taken. A picture moving from
        // corner mode to a position show starts at the centre of its shown corners.
        MarkImagePurgeCandidate(0, p.Number, p.CacheName);
        if (leave_corner_mode && p.CornerMode == 1) {
            p.CornerMode = 0;
            StartCornersFromShown(p);
            const auto [cx, cy] = StartCornersCentre(p);
            p.X = p.StartX = cx;
            p.Y = p.StartY = cy;
        }
    }
    p.FileName = name;
    p.CacheName = p.FileName;
    MarkImagePurgeCandidate(-1, p.Number, p.CacheName);
}

}  // namespace

void ShowPicture(Picture& p, const PictureRequest& a) {
    const bool shape_mode = a.form == PictureRequest::Form::kShape;
    // The previous image is recorded before loading, so a zero there later means the picture was
    // blank before this show. That choice decides between fading in and correcting for an origin
    // change.
    p.Erased = p.NotShown = p.Erasing = 0;
    p.IsStringPicture = 0;
    p.IsShapePicture = shape_mode ? 1 : 0;
    p.ShapeFilled = 1;
    p.SourceKind = -1;
    p.Cropped = 0;
    ClearPictureFilterCopy(p);
    p.NearestSampling = Game().state.CrispPictureScaling;
    int32_t width = a.divisions_x, height = a.divisions_y;
    // In shape mode the divisions skip the cell checks and are stored unchanged after loading,
    // because any image there is cut 3 × 3.
    if (!shape_mode && !CheckDivisions(p, width, height)) return;
    int32_t x = a.x, y = a.y;
    FollowScroll(p, a.placement, a.relative, x, y);
    p.TiledWindow = a.placement == ShowPlacement::kTiledWindow ? 1 : 0;
    p.PreviousImage = p.Image;

    std::string name = a.name;
    if (shape_mode) {
        p.CornerMode = 0;
        if (name.starts_with("<")) {
            if (!ReadShapeKeyword(p, name)) return;
        } else if (!LoadPictureImage(p, 3, 3, name)) {
            Refuse(p);
            return;
        }
        p.DivisionsX = width;
        p.DivisionsY = height;
    } else if (!LoadShownImage(p, width, height, name)) {
        return;
    }
    RestartPictureMovie(p);
    TakeName(p, name, true);
    p.TickPictureFrames();
    if (p.CornerMode == 0) {
        StartFromValuesShown(p, false);
        p.StartOrigin = p.Origin;
        // A relative show moves the target by the offset from the start values just taken from
        // what is shown.
        p.X = x + (a.relative ? p.StartX : 0);
        p.Y = y + (a.relative ? p.StartY : 0);
        if (p.PreviousImage != 0) CorrectForOriginChange(p, a.origin);
    } else {
        StartFromValuesShown(p, true);
        p.StartOrigin = p.Origin;
        MoveCornerTargetsTo(p, x, y, a.relative);
    }
    SetShowTargets(p, a);
    // A picture that was blank starts at the requested position and fades in there instead of
    // moving.
    if (p.PreviousImage == 0) {
        StartFadingIn(p, a);
        p.StartX = x;
        p.StartY = y;
    }
    p.StartOrigin = p.Origin;
    p.StartCellWidth = p.CellWidth;
    p.StartCellHeight = p.CellHeight;
    if (!shape_mode && !CheckPatternFits(p)) return;
    // The frame count is set only when the pattern fits the cells.
    p.FramesLeft = p.Frames = a.frames;
}

void ShowCornerPicture(Picture& p, const PictureRequest& a) {
    p.Erased = p.NotShown = p.Erasing = 0;
    p.IsStringPicture = p.IsShapePicture = 0;
    p.ShapeType = -1;
    p.SourceKind = -1;
    p.Cropped = 0;
    p.NearestSampling = Game().state.CrispPictureScaling;
    // A picture entering corner mode starts from the box it is shown in now, with its corners in
    // the order top-left, top-right, bottom-left, bottom-right.
    if (p.CornerMode == 0) {
        // The corners start from the box the picture is shown in now.
        const PictureGeometry now = PlacePicture(p);
        p.CornerX =
            p.StartCornerX = {now.screen_left, now.screen_right, now.screen_left, now.screen_right};
        p.CornerY =
            p.StartCornerY = {now.screen_top, now.screen_top, now.screen_bottom, now.screen_bottom};
    }
    int32_t width = a.divisions_x, height = a.divisions_y;
    if (!CheckDivisions(p, width, height)) return;
    std::array<int32_t, 8> points = a.corners;
    for (size_t i = 0; i < 4; ++i) {
        int32_t x = points[2 * i], y = points[2 * i + 1];
        const uint8_t follows = p.FollowsScroll;
        FollowScroll(p, a.placement, a.relative, x, y);
        // The state is restored after each of the first three corners, so the change made by the
        // fourth call is the one that stays.
        if (i < 3) p.FollowsScroll = follows;  // every corner sees the same starting state
        points[2 * i] = x;
        points[2 * i + 1] = y;
    }
    p.PreviousImage = p.Image;
    ClearPictureFilterCopy(p);
    std::string name = a.name;
    if (!LoadShownImage(p, width, height, name)) return;
    TakeName(p, name, false);
    p.TickPictureFrames();
    StartFromValuesShown(p, true);
    p.StartOrigin = p.Origin;
    for (size_t i = 0; i < 4; ++i) {
        // Relative corners offset the start corners one by one.
        p.CornerX[i] = points[2 * i] + (a.relative ? p.StartCornerX[i] : 0);
        p.CornerY[i] = points[2 * i + 1] + (a.relative ? p.StartCornerY[i] : 0);
    }
    if (p.PreviousImage != 0) CorrectForOriginChange(p, a.origin);
    SetShowTargets(p, a);
    // Data of version 312 and later shows a picture by its corners unturned and unzoomed.
    if (Game().globals.DataVersion >= 312) {
        p.Angle = 0;
        p.ZoomX = p.ZoomY = 100.0;
    }
    // A picture that was blank appears at its target corners with no movement, fading in from
    // opacity 0.
    if (p.PreviousImage == 0) {
        StartFadingIn(p, a);
        for (size_t i = 0; i < 4; ++i) {
            p.CornerX[i] = p.StartCornerX[i] = points[2 * i];
            p.CornerY[i] = p.StartCornerY[i] = points[2 * i + 1];
        }
    }
    p.StartOrigin = p.Origin;
    p.StartCellWidth = p.CellWidth;
    p.StartCellHeight = p.CellHeight;
    if (!CheckPatternFits(p)) return;
    // Corner mode is entered only once the pattern fits. A refused pattern leaves the previous
    // mode.
    p.CornerMode = 1;
    p.FramesLeft = p.Frames = a.frames;
}

void ShowStringPicture(Picture& p, const PictureRequest& a) {
    p.Erased = p.NotShown = p.Erasing = 0;
    p.IsStringPicture = 1;
    p.IsShapePicture = 0;
    p.ShapeType = -1;
    p.ShapeFilled = 1;
    ClearPictureFilterCopy(p);
    p.SourceKind = -1;
    p.Cropped = 0;
    p.NearestSampling = Game().state.CrispPictureScaling;
    int32_t x = a.x, y = a.y;
    FollowScroll(p, a.placement, a.relative, x, y);
    TextRenderer& r = p.Text;
    r.InstantReveal = false;
    r.SourceText = a.name;
    r.PreparedText.clear();
    r.NearestSampling = p.NearestSampling;
    r.SetTextErrorOrigin();
    // A text picture has no image: its cached name is handed back and both names are cleared.
    if (!p.CacheName.empty()) MarkImagePurgeCandidate(1, -1, p.CacheName);
    p.CacheName.clear();
    p.FileName.clear();
    p.PreviousImage = p.Image = 0;
    p.TickPictureFrames();
    StartFromValuesShown(p, false);
    if (p.FramesLeft <= 0) p.StartOpacity = 0;
    p.StartOrigin = p.Origin;
    p.X = x + (a.relative ? p.StartX : 0);
    p.Y = y + (a.relative ? p.StartY : 0);
    SetShowTargets(p, a);
    StartFadingIn(p, a);
    p.StartAngle = p.Angle;  // a kept angle too
    p.StartX = x;
    p.StartY = y;
    p.StartOrigin = p.Origin;
    p.FramesLeft = p.Frames = a.frames;
    // The text is laid out from the start position.
    r.OriginX = float(p.StartX);
    r.OriginY = float(p.StartY);
    p.StartCellWidth = p.CellWidth;
    p.StartCellHeight = p.CellHeight;
    r.RevealSpeed = Game().state.PictureTextSpeed;
    int32_t width = 0, height = 0;
    r.MeasureText(&width, &height);
    // The cell size is the measured text, and it is set for both start and target so that no size
    // change is animated.
    p.CellWidth = p.StartCellWidth = width;
    p.CellHeight = p.StartCellHeight = height;
}
