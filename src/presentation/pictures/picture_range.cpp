/*
 * Carries out the picture commands that span a range of numbers, answers the queries about one
 * picture, and runs the per-frame list step and the layer draw. Each function works on one
 * PictureList whose Pictures are kept in ascending Number. FindPicture gives the position where a
 * number stands or would be inserted. The range show and the list step rebuild the index once,
 * after their insertions or removals. The range walks, the copy and the lookup by number leave
 * ScratchIndex at the position they found.
 */
#include "presentation/pictures/picture_range.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/first_error_stop.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "core/imagecache/image_cache.h"
#include "core/input/input_state.h"
#include "map/current_map/game_current_map.h"
#include "messages/message_dictionary.h"
#include "presentation/effects/picture_effects.h"
#include "presentation/effects/picture_filters.h"
#include "presentation/pictures/picture_changes.h"
#include "presentation/pictures/picture_draw.h"
#include "presentation/pictures/picture_draw_cache.h"
#include "presentation/pictures/picture_movie.h"
#include "presentation/pictures/picture_screenshots.h"
#include "presentation/services/presentation_services.h"

namespace {

// A range spanning this many numbers or more only brings up the warning screen; the show still
// runs over the whole range.
constexpr int32_t kRangeWarning = 10000;

void RecordShown(Picture& p) {
    const RunControl& run = Game().run;
    p.ShownMapId = CurrentMap().MapId;
    p.ShownMapEventId = run.RunningMapEventId;
    p.ShownCommonEventId = run.RunningCommonEventId;
    p.ShownLine = run.RunningLine;
}

void RecordMoved(Picture& p) {
    const RunControl& run = Game().run;
    p.MovedMapId = CurrentMap().MapId;
    p.MovedMapEventId = run.RunningMapEventId;
    p.MovedCommonEventId = run.RunningCommonEventId;
    p.MovedLine = run.RunningLine;
}

// Shows on every number of the range, inserting the records that are missing.
template <typename Show>
void ShowOverRange(PictureList& list, int32_t first, int32_t last, Show&& show) {
    // The spans are taken in 64 bits so that, for example, first = INT32_MIN and last = INT32_MAX
    // cannot overflow; both orders are checked.
    if (int64_t(last) - first >= kRangeWarning || int64_t(first) - last >= kRangeWarning) {
        ShowErrorScreen(true,
                        LookupMessageText("[ピクチャ表示] 10000枚以上のピクチャを同時表示しようと"
                                          "しています！　クラッシュの危険性があります！"),
                        std::to_string(first) + " - " + std::to_string(last),
                        FormatProcessingLocation());
    }
    // A picture that cannot be shown (its file missing, say) ends the range.
    const FirstErrorStop stop;
    size_t i = size_t(list.FindPicture(first));
    // n is 64-bit so that last = INT32_MAX ends the loop instead of wrapping. i moves with n: each
    // number either already stands at i or is inserted there. Example: numbers {1, 5} and range
    // 3..5 give {1, 3, 5}, then {1, 3, 4, 5}, then 5 is shown in place.
    for (int64_t n = first; n <= last && !stop.Reached(); ++n, ++i) {
        list.IndexedCount = int32_t(list.Pictures.size());
        if (i >= list.Pictures.size() || list.Pictures[i].Number != n) {
            list.Pictures.insert(list.Pictures.begin() + std::ptrdiff_t(i), Picture());
            list.Pictures[i].Number = int32_t(n);
        }
        show(list.Pictures[i]);
        RecordShown(list.Pictures[i]);
    }
    // Rebuilt once, after the loop, because every insertion shifted the positions behind it.
    list.RebuildPictureIndex();
}

// Calls `change` on every existing picture of the range, in ascending number.
template <typename Change>
void WalkRange(PictureList& list, int32_t first, int32_t last, Change&& change) {
    // Starts at first's position and stops at the first number above last. Records are never
    // inserted, so the index needs no rebuild.
    list.ScratchIndex = list.FindPicture(first);
    for (size_t i = size_t(list.ScratchIndex);
         i < list.Pictures.size() && list.Pictures[i].Number <= last; ++i)
        change(list.Pictures[i]);
}

// The angle at the mouse between two vectors, with the lengths truncated as the hit test has
// always counted them.
double AngleBetween(double ax, double ay, double bx, double by) {
    // A vector shorter than one pixel truncates to length 0 and counts as angle 0. The clamp keeps
    // acos defined when truncation pushes the ratio past 1.
    const double lengths = std::trunc(std::hypot(bx, by)) * std::trunc(std::hypot(ax, ay));
    if (lengths == 0) return 0;
    return std::acos(std::clamp((ax * bx + ay * by) / lengths, -1.0, 1.0));
}

// A point inside a convex polygon sees its edges sweep a full turn, 2π ≈ 6.2832. The threshold is
// 2π minus 0.05, to absorb rounding; a point outside sums to less.
bool AngleSumInside(const double* xs, const double* ys, int count, double mx, double my) {
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        sum += AngleBetween(xs[i] - mx, ys[i] - my, xs[j] - mx, ys[j] - my);
    }
    return sum > 6.233185307;
}

// The edges are inclusive, and each pair is ordered first, so the box may be given with its edges
// either way round.
bool InsideBox(double left, double right, double top, double bottom, double mx, double my) {
    return mx >= std::min(left, right) && mx <= std::max(left, right) &&
           my >= std::min(top, bottom) && my <= std::max(top, bottom);
}

// Whether the mouse is over the picture where it stands now. A picture drawn by its corners is
// tested against them; every other picture (a text or a shape too) against its box.
int32_t MouseOver(const Picture& p, int32_t angle_shown) {
    if (p.Erased || p.NotShown) return 0;
    const PictureGeometry placed = PlacePicture(p);
    const double mx = Input().MouseX, my = Input().MouseY;
    const int32_t offset = p.AngleOffset.Shown(0);
    // The angle is in tenths of a degree: 900 gives 900 · π / 1800 = π/2.
    const double theta = (angle_shown + offset) * 3.1415926535 / 1800;
    const bool corners = p.CornerMode && placed.has_screen_corners;
    // Quadrilateral Q0 top-left, Q1 top-right, Q2 bottom-right, Q3 bottom-left from the slots
    // the geometry fills (X: tl, bl, tr, br; Y: tl, tr, bl, br).
    const std::array<double, 4>& sx = placed.screen_corner_x;
    const std::array<double, 4>& sy = placed.screen_corner_y;
    const double qx[4] = {sx[0], sx[2], sx[3], sx[1]};
    const double qy[4] = {sy[0], sy[1], sy[3], sy[2]};
    const double left = placed.screen_left, right = placed.screen_right;
    const double top = placed.screen_top, bottom = placed.screen_bottom;
    // Only data version 230 and later tests the exact shape, and never for a shape picture. Older
    // data and shape pictures fall through to the box tests below.
    if (Game().globals.DataVersion >= 230 && !p.IsShapePicture && (corners || theta != 0)) {
        if (corners) {
            // Two splits of the quadrilateral, one along the diagonal Q0–Q2 and one along Q1–Q3.
            // Each triangle is convex, so the angle-sum test holds for it, and a concave
            // quadrilateral is still covered by the correct split.
            static constexpr int kTriangles[4][3] = {{0, 2, 3}, {0, 1, 2}, {1, 2, 3}, {3, 0, 1}};
            for (const auto& t : kTriangles) {
                const double xs[3] = {qx[t[0]], qx[t[1]], qx[t[2]]};
                const double ys[3] = {qy[t[0]], qy[t[1]], qy[t[2]]};
                if (AngleSumInside(xs, ys, 3, mx, my)) return 1;
            }
            return 0;
        }
        if (theta != 0) {
            // The box is rotated about its centre, truncated to whole pixels, by the same θ the
            // hit test uses.
            const double cx = std::trunc((left + right) * 0.5);
            const double cy = std::trunc((top + bottom) * 0.5);
            const double bx[4] = {left, right, right, left};
            const double by[4] = {top, top, bottom, bottom};
            double xs[4], ys[4];
            const double c = std::cos(theta), s = std::sin(theta);
            for (int i = 0; i < 4; ++i) {
                const double dx = bx[i] - cx, dy = by[i] - cy;
                xs[i] = cx + dx * c - dy * s;
                ys[i] = cy + dx * s + dy * c;
            }
            return AngleSumInside(xs, ys, 4, mx, my) ? 1 : 0;
        }
    }
    if (corners) {
        // Without the exact test, a corner picture is tested against the truncated bounding box of
        // its four corners.
        const double l = std::trunc(*std::min_element(qx, qx + 4));
        const double r = std::trunc(*std::max_element(qx, qx + 4));
        const double t = std::trunc(*std::min_element(qy, qy + 4));
        const double b = std::trunc(*std::max_element(qy, qy + 4));
        return InsideBox(l, r, t, b, mx, my) ? 1 : 0;
    }
    return InsideBox(left, right, top, bottom, mx, my) ? 1 : 0;
}

// The whole map widths by which a picture following the scroll of a looping map is moved back
// onto the screen where it stands now (0, 0 for every other picture).
std::array<int32_t, 2> LoopShiftNow(const Picture& p) {
    // The shift is only computed when the picture follows the scroll and the map loops on some
    // axis.
    if (!p.FollowsScroll) return {0, 0};
    const Game_CurrentMap& map = CurrentMap();
    if (map.LoopHorizontal == 0 && map.LoopVertical == 0) return {0, 0};
    const PictureGeometry placed = PlacePicture(p);
    return {placed.loop_shift_x, placed.loop_shift_y};
}

}  // namespace

void RunPictureRequest(PictureList& list, const PictureRequest& r) {
    if (r.operation == PictureRequest::Operation::kClearQueue) {
        // Both vectors are cleared together, so that QueuedArgs and QueuedTexts stay the same
        // length.
        WalkRange(list, r.first, r.last, [](Picture& p) {
            p.QueuedArgs.clear();
            p.QueuedTexts.clear();
        });
        return;
    }
    const PictureChange change = ChangeFor(r);
    if (r.operation == PictureRequest::Operation::kShow) {
        ShowOverRange(list, r.first, r.last, [&](Picture& p) { change(p, r); });
    } else if (r.operation == PictureRequest::Operation::kMove) {
        WalkRange(list, r.first, r.last, [&](Picture& p) {
            change(p, r);
            // Only a move records where it came from; an erase only applies the change.
            RecordMoved(p);
        });
    } else {
        WalkRange(list, r.first, r.last, [&](Picture& p) { change(p, r); });
    }
}

void PictureEffectRange(PictureList& list, int32_t first, int32_t last, int32_t code, int32_t p1,
                        int32_t p2, int32_t p3, int32_t frames) {
    // Code 15 copies and 16 moves; neither reaches the per-picture walk.
    if (code == 15 || code == 16) {
        CopyPictureToRange(list, first, last, p1, code == 16);
        return;
    }
    WalkRange(list, first, last, [&](Picture& p) {
        if (code == 1001)
            p.UseMask = 1;
        else if (code == 1002)
            p.UseMask = 0;
        else
            SetPictureEffect(p, code, p1, p2, p3, frames);
    });
}

void CopyPictureToRange(PictureList& list, int32_t first, int32_t last, int32_t source, bool move) {
    if (list.Pictures.empty()) return;
    // FindPicture can return the list size, so the position is clamped to the last record before
    // its number is checked.
    list.ScratchIndex = std::min(list.FindPicture(source), int32_t(list.Pictures.size()) - 1);
    list.RebuildPictureIndex();
    const size_t at = size_t(list.ScratchIndex);
    if (list.Pictures[at].Number != source) return;
    // Copying a picture onto its own single number would change nothing.
    if (source == first && first == last) return;
    // The copy is taken before a move erases the source record.
    Picture copy = list.Pictures[at];
    if (move) {
        ClearPictureFilterCopy(list.Pictures[at]);
        list.Pictures.erase(list.Pictures.begin() + std::ptrdiff_t(at));
        list.RebuildPictureIndex();
    }
    int64_t n = std::llabs(int64_t(last) - first) + 1;
    int32_t k = 0;
    // Starts one place before first's position, but not below 0. The loop bound i <= size lets a
    // copy be appended at the end.
    size_t i = size_t(std::max(list.FindPicture(first) - 1, 0));
    list.RebuildPictureIndex();
    while (n > 0 && i <= list.Pictures.size()) {
        const int32_t number = first + k;
        // At each position, a record holding the number is overwritten. A record past last or at
        // least first makes room by insertion. A smaller number is stepped over. Example: {2, 7}
        // copied onto 5..6 skips 2, then inserts 5 and 6 before 7.
        if (i < list.Pictures.size() && list.Pictures[i].Number == number) {
            ClearPictureFilterCopy(list.Pictures[i]);
            list.Pictures[i] = copy;
        } else if (i == list.Pictures.size() || list.Pictures[i].Number > last ||
                   list.Pictures[i].Number >= first) {
            list.Pictures.insert(list.Pictures.begin() + std::ptrdiff_t(i), copy);
        } else {
            ++i;
            continue;
        }
        Picture& placed = list.Pictures[i];
        placed.Number = number;
        // A filtered source passes its unfiltered image to each copy, and the copy's own filters
        // are applied again.
        if (copy.FilteredImage != -1) {
            // The copy gets a filtered copy of its own, made from the unfiltered image.
            placed.Image = copy.UnfilteredImage;
            placed.Cells = copy.UnfilteredCells;
            placed.FilteredImage = -1;
            placed.UnfilteredImage = -1;
            placed.UnfilteredCells.clear();
            for (const std::vector<int32_t>& filter : placed.Filters)
                ApplyPictureFilter(placed, filter);
        }
        RecordShown(placed);
        ++k;
        --n;
        ++i;
    }
}

int32_t GetPictureProperty(Picture& p, int32_t code) {
    // left is clamped to at least 0 and total to at least 1, so the tween divisions never divide
    // by zero.
    const int32_t left = std::max(p.FramesLeft, 0), total = std::max(p.Frames, 1);
    int32_t sx = 0, sy = 0;
    if (p.FollowsScroll) {
        sx = CurrentMap().MapScrollX / 4;
        sy = CurrentMap().MapScrollY / 4;
    }
    const double zoom_x = ValueShownNow(p.ZoomX, p.StartZoomX, left, total);
    const double zoom_y = ValueShownNow(p.ZoomY, p.StartZoomY, left, total);
    // A tween's shown value is target + (start − target) · left / total. Example: opacity 255 from
    // 0 with 15 of 30 frames left gives 255 − 127 = 128.
    const int32_t angle = p.Angle + (p.StartAngle - p.Angle) * left / total;
    auto corner_sum = [&](const std::array<double, 4>& target, const std::array<double, 4>& start) {
        int32_t s = 0;
        for (size_t i = 0; i < 4; ++i)
            s = int32_t(s + ValueShownNow(target[i], start[i], left, total));
        return s;
    };
    switch (code) {
        case 0: {
            const int32_t shift = LoopShiftNow(p)[0];
            // In corner mode the position is the average of the four corners, the sum truncated to
            // int32 at each step.
            if (p.CornerMode) return corner_sum(p.CornerX, p.StartCornerX) / 4 + shift - sx;
            return int32_t(ValueShownNow(p.X, p.StartX, left, total) - sx + shift);
        }
        case 1: {
            const int32_t shift = LoopShiftNow(p)[1];
            if (p.CornerMode) return corner_sum(p.CornerY, p.StartCornerY) / 4 + shift - sy;
            return int32_t(ValueShownNow(p.Y, p.StartY, left, total) - sy + shift);
        }
        case 2:
            // A shape picture's divisions are its size in pixels, scaled by the zoom percentage:
            // 64 at zoom 150 gives 96.
            return p.IsShapePicture ? int32_t(p.DivisionsX * p.ZoomX / 100) : p.CellWidth;
        case 3:
            return p.IsShapePicture ? int32_t(p.DivisionsY * p.ZoomY / 100) : p.CellHeight;
        case 4:
            return p.Pattern;
        case 5:
            return p.Opacity + (p.StartOpacity - p.Opacity) * left / total;
        case 6:
            return angle;
        case 7:
            // Zoom x is returned unless it is exactly 100; then zoom y is returned.
            return int32_t(zoom_x == 100.0 ? zoom_y : zoom_x);
        case 8:
            return MouseOver(p, angle);
        case 9:
            // An erasing picture counts as gone once its frames have run out.
            return (p.Erased || (p.Erasing && p.FramesLeft <= 0)) ? 0 : 1;
        case 10:
            if (!p.IsStringPicture) return -1;
            return p.Text.IsRevealAtEnd() ? 1 : 0;
        case 11:
            return int32_t(zoom_x);
        case 12:
            return int32_t(zoom_y);
        case 21:
            return MoviePicturePosition(p);
        case 22:
            return MoviePictureLength(p);
        default:
            break;
    }
    if (code >= 13 && code <= 20) {
        if (!p.CornerMode) return -1;
        // Codes 13..20 map in pairs onto the corners, even for x and odd for y: 13 is x0, 14 is
        // y0, 20 is y3. The loop shift is not added here.
        const size_t corner = size_t(code - 13) / 2;
        if ((code - 13) % 2 == 0)
            return int32_t(ValueShownNow(p.CornerX[corner], p.StartCornerX[corner], left, total) -
                           sx);
        return int32_t(ValueShownNow(p.CornerY[corner], p.StartCornerY[corner], left, total) - sy);
    }
    return -1;
}

int32_t GetPicturePropertyByNumber(PictureList& list, int32_t number, int32_t code) {
    list.ScratchIndex = list.FindPicture(number);
    // A missing picture answers 0 for code 9 (exists) and -1 for every other code.
    if (list.Pictures.empty()) return code == 9 ? 0 : -1;
    const size_t at = size_t(std::min(list.ScratchIndex, int32_t(list.Pictures.size()) - 1));
    if (list.Pictures[at].Number != number) return code == 9 ? 0 : -1;
    return GetPictureProperty(list.Pictures[at], code);
}

std::string GetPictureText(PictureList& list, int32_t number) {
    const size_t at = size_t(list.FindPicture(number));
    if (at >= list.Pictures.size() || list.Pictures[at].Number != number) return "<<NotFound>>";
    const Picture& p = list.Pictures[at];
    return p.IsStringPicture ? p.Text.SourceText : p.FileName;
}

std::string PointedPictureText(PictureList& list) {
    // The walk goes in reverse so that the highest number under the mouse wins. Erased and
    // non-string pictures are skipped.
    for (auto it = list.Pictures.rbegin(); it != list.Pictures.rend(); ++it) {
        if (!it->IsStringPicture || it->Erased) continue;
        if (GetPictureProperty(*it, 8) == 1) return it->Text.SourceText;
    }
    return {};
}

void UpdatePictureList(PictureList& list) {
    // The capture-taken marks last one frame: the list step, which runs once in every frame's
    // update, clears them.
    ClearScreenshotTakenMarks();
    // The movies move on before any picture's step reads their position back.
    AdvancePictureMovies();
    std::vector<Picture>& pictures = list.Pictures;
    size_t run_start = 0;
    bool run_open = false;
    for (size_t i = 0; i < pictures.size(); ++i) {
        UpdatePicture(pictures[i]);
        // An erased picture with delayed commands stays in the list, so that a delayed show can
        // still run.
        if (pictures[i].Erased && pictures[i].QueuedArgs.empty()) {
            if (!run_open) run_start = i;
            run_open = true;
        } else if (run_open) {
            pictures.erase(pictures.begin() + std::ptrdiff_t(run_start),
                           pictures.begin() + std::ptrdiff_t(i));
            // After the run [run_start, i) is erased, the picture that closed it stands at
            // run_start. The loop's ++i steps past it, so no picture is updated twice.
            i = run_start;
            run_open = false;
        }
    }
    if (run_open) pictures.erase(pictures.begin() + std::ptrdiff_t(run_start), pictures.end());
    list.RebuildPictureIndex();
    // The callback answers true while some picture, other than an erased one numbered `releasing`,
    // still uses the file `name`.
    PurgeImageCache([&list](const std::string& name, int32_t releasing) {
        for (const Picture& p : list.Pictures) {
            if (p.FileName != name) continue;
            if (p.Number == releasing && p.Erased) continue;
            return true;
        }
        return false;
    });
}

void DrawPictureLayerOf(PictureList& list, int32_t layer) {
    // An unknown layer keeps low 0 and high -1, so it draws nothing. The bounds are 64-bit so that
    // INT32_MIN and INT32_MAX compare without overflow.
    int64_t low = 0, high = -1;
    switch (layer) {
        case -2:
            low = INT32_MIN;
            high = -100000;
            break;
        case -1:
            low = -99999;
            high = -1;
            break;
        case 0:
            low = 0;
            high = 99999;
            break;
        case 1:
            low = 100000;
            high = INT32_MAX;
            break;
        default:
            break;
    }
    for (const Picture& p : list.Pictures)
        if (p.Number >= low && p.Number <= high) DrawPicture(p);
    SetMaskEnabled(-1);
    AgePictureDrawCache();
}
