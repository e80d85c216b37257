#include "presentation/pictures/picture_changes.h"

#include <algorithm>
#include <cmath>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "core/imagecache/image_cache.h"
#include "core/text/text_encoding.h"
#include "interpreter/debug/debug_watch.h"
#include "messages/message_dictionary.h"
#include "presentation/effects/picture_effects.h"
#include "presentation/effects/picture_filters.h"
#include "presentation/pictures/picture_errors.h"
#include "presentation/pictures/picture_movie.h"

namespace {

// Queue kinds.
constexpr int32_t kQueuedShow = int32_t(ShowKind::kImage);
constexpr int32_t kQueuedString = 1;
constexpr int32_t kQueuedMove = 2;
constexpr int32_t kQueuedErase = 3;
constexpr int32_t kQueuedShape = int32_t(ShowKind::kShape);
constexpr int32_t kQueuedCornerShow = int32_t(ShowKind::kCorners);
constexpr int32_t kQueuedCornerMove = 6;

int32_t Shown(int32_t target, int32_t start, int32_t left, int32_t total) {
    // Most values do not change in a move: skip the division for them.
    if (start == target) return target;
    return target + (start - target) * left / total;
}

void Queue(Picture& p, std::vector<int32_t> args, std::string text, int32_t watch_type) {
    p.queuedArgs.push_back(std::move(args));
    std::vector<std::string> texts{std::move(text)};
    if (Game().globals.TestPlayFlag != 0 && DebugWindowIsOpen())
        texts.push_back(LogPictureWatch(p, watch_type));
    p.queuedTexts.push_back(std::move(texts));
}

// Before a move sets new targets, the value shown now becomes the start of the new change.
void RefreshStartValues(Picture& p) {
    p.TickPictureFrames();
    if (p.framesLeft <= 0) {
        if (p.cornerMode) {
            p.startCornerX = p.cornerX;
            p.startCornerY = p.cornerY;
        } else {
            p.startX = p.x;
            p.startY = p.y;
        }
        p.startPattern = p.pattern;
        p.startOpacity = p.opacity;
        p.startBlend = p.blend;
        p.startAngle = p.angle;
        p.startZoomX = p.zoomX;
        p.startZoomY = p.zoomY;
        p.startRed = p.red;
        p.startGreen = p.green;
        p.startBlue = p.blue;
    } else {
        const int32_t left = p.framesLeft, total = std::max(p.frames, 1);
        auto now = [&](double target, double start) {
            return std::trunc(target + (start - target) * left / total);
        };
        if (p.cornerMode) {
            for (size_t i = 0; i < 4; ++i) {
                p.startCornerX[i] = now(p.cornerX[i], p.startCornerX[i]);
                p.startCornerY[i] = now(p.cornerY[i], p.startCornerY[i]);
            }
        } else {
            p.startX = now(p.x, p.startX);
            p.startY = now(p.y, p.startY);
        }
        p.startOpacity = Shown(p.opacity, p.startOpacity, left, total);
        p.startAngle = Shown(p.angle, p.startAngle, left, total);
        p.startRed = Shown(p.red, p.startRed, left, total);
        p.startGreen = Shown(p.green, p.startGreen, left, total);
        p.startBlue = Shown(p.blue, p.startBlue, left, total);
        p.startZoomX = p.zoomX + (p.startZoomX - p.zoomX) * left / total;
        p.startZoomY = p.zoomY + (p.startZoomY - p.zoomY) * left / total;
    }
    p.startOrigin = p.origin;
}

void SetMoveTargets(Picture& p, const MoveArgs& a) {
    if (a.pattern != kKeepValue) p.pattern = a.pattern;
    if (a.opacity != kKeepValue) p.opacity = a.opacity;
    if (a.blend != kKeepBlend) p.blend = a.blend;
    if (a.zoom_x != kKeepValue && a.zoom_y != kKeepValue) {
        p.zoomX = a.zoom_x;
        p.zoomY = a.zoom_y;
    }
    if (a.angle != kKeepValue) p.angle = a.angle;
    if ((a.colour & kKeepColour) == 0) {
        const std::array<int32_t, 3> c = ColourOffsets(a.colour);
        p.red = c[0];
        p.green = c[1];
        p.blue = c[2];
    }
}

// The pattern check of a move; false after the message.
bool MovePatternFits(Picture& p) {
    if (p.isStringPicture) {
        p.textRenderer.MeasureText(&p.cellWidth, &p.cellHeight);
        return true;
    }
    if (p.isShapePicture) return true;
    return CheckPatternFits(p);
}

std::vector<int32_t> MoveQueueEntry(int32_t kind, const MoveArgs& a) {
    return {a.delay,  kind,     a.pattern, a.opacity, a.blend,           a.frames,
            a.zoom_x, a.zoom_y, a.angle,   a.colour,  a.relative ? 1 : 0};
}

MoveArgs MoveFromQueue(const std::vector<int32_t>& q, size_t at) {
    MoveArgs a;
    a.pattern = q[at];
    a.opacity = q[at + 1];
    a.blend = q[at + 2];
    a.frames = q[at + 3];
    a.zoom_x = q[at + 4];
    a.zoom_y = q[at + 5];
    a.angle = q[at + 6];
    a.colour = q[at + 7];
    a.relative = q[at + 8] != 0;
    return a;
}

ShowArgs ShowFromQueue(const std::vector<int32_t>& q, size_t& at, bool with_size,
                       bool with_position) {
    ShowArgs a;
    if (with_size) {
        a.width = q[at++];
        a.height = q[at++];
    }
    if (with_position) {
        a.x = q[at++];
        a.y = q[at++];
    }
    a.pattern = q[at++];
    a.opacity = q[at++];
    a.options = q[at++];
    a.frames = q[at++];
    a.zoom_x = q[at++];
    a.zoom_y = q[at++];
    a.angle = q[at++];
    a.origin = q[at++];
    a.colour = q[at++];
    a.relative = q[at++] != 0;
    return a;
}

// Runs one due entry; entries of an unknown kind or of the wrong length run nothing.
void RunQueued(Picture& p, const std::vector<int32_t>& q, const std::string& text) {
    const int32_t kind = q.size() >= 2 ? q[1] : -1;
    size_t at = 2;
    switch (kind) {
        case kQueuedShow:
        case kQueuedShape:
            if (q.size() != 16) return;
            {
                ShowArgs a = ShowFromQueue(q, at, true, true);
                a.kind = ShowKind(kind);
                a.name = text;
                ShowPicture(p, a);
            }
            return;
        case kQueuedString:
            if (q.size() != 14) return;
            {
                ShowArgs a = ShowFromQueue(q, at, false, true);
                a.name = text;
                ShowStringPicture(p, a);
            }
            return;
        case kQueuedCornerShow:
            if (q.size() != 22) return;
            {
                ShowCornerArgs a;
                a.show.width = q[at++];
                a.show.height = q[at++];
                for (int32_t& c : a.corners) c = q[at++];
                a.show = [&] {
                    ShowArgs s = ShowFromQueue(q, at, false, false);
                    s.width = a.show.width;
                    s.height = a.show.height;
                    return s;
                }();
                a.show.kind = ShowKind::kCorners;
                a.show.name = text;
                ShowFilePicture(p, a);
            }
            return;
        case kQueuedMove:
            if (q.size() != 13) return;
            {
                MoveArgs a = MoveFromQueue(q, 4);
                a.x = q[2];
                a.y = q[3];
                MovePicture(p, a);
            }
            return;
        case kQueuedErase:
            if (q.size() != 4) return;
            ErasePicture(p, q[2], 0, q[3]);
            return;
        case kQueuedCornerMove:
            if (q.size() != 19) return;
            {
                std::array<int32_t, 8> corners{};
                for (size_t i = 0; i < 8; ++i) corners[i] = q[2 + i];
                MovePictureCorners(p, corners, MoveFromQueue(q, 10));
            }
            return;
        default:
            return;
    }
}

void RunDueCommands(Picture& p) {
    if (p.queuedArgs.empty()) return;
    const int32_t ticks = Game().globals.TicksPerFrame;
    for (size_t i = 0; i < p.queuedArgs.size();) {
        if (p.queuedArgs[i].empty() || p.queuedArgs[i][0] > 0) {
            if (!p.queuedArgs[i].empty()) p.queuedArgs[i][0] -= ticks;
            ++i;
            continue;
        }
        // The entry leaves the queue before it runs: a show it runs may queue again.
        std::vector<int32_t> args = std::move(p.queuedArgs[i]);
        std::vector<std::string> texts =
            i < p.queuedTexts.size() ? std::move(p.queuedTexts[i]) : std::vector<std::string>();
        p.queuedArgs.erase(p.queuedArgs.begin() + std::ptrdiff_t(i));
        if (i < p.queuedTexts.size())
            p.queuedTexts.erase(p.queuedTexts.begin() + std::ptrdiff_t(i));
        RunQueued(p, args, texts.empty() ? std::string() : texts[0]);
        if (Game().globals.TestPlayFlag != 0 && DebugWindowIsOpen() && texts.size() > 1 &&
            !texts[1].empty()) {
            Game().globals.DebugLogText += Utf8ToCodePage(CurrentLocaleName(), texts[1]) + "\r\n";
            RequestDebugWindowRefresh();
        }
    }
}

}  // namespace

std::array<int32_t, 3> ColourOffsets(int32_t colour) {
    const int32_t r = colour / 65536, g = (colour % 65536) / 256, b = colour % 256;
    auto offset = [](int32_t c) { return int32_t((c - 100) * 2.55); };
    return {offset(r), offset(g), offset(b)};
}

void MovePicture(Picture& p, const MoveArgs& a) {
    if (a.delay >= 1) {
        std::vector<int32_t> entry = MoveQueueEntry(kQueuedMove, a);
        entry.insert(entry.begin() + 2, {a.x, a.y});
        Queue(p, std::move(entry), "", 1);
        return;
    }
    RefreshStartValues(p);
    if (!p.cornerMode) {
        p.x = a.relative ? p.startX + a.x : a.x;
        p.y = a.relative ? p.startY + a.y : a.y;
    } else if (a.relative) {
        for (size_t i = 0; i < 4; ++i) {
            p.cornerX[i] = p.startCornerX[i] + a.x;
            p.cornerY[i] = p.startCornerY[i] + a.y;
        }
    } else {
        double sx = 0, sy = 0;
        for (size_t i = 0; i < 4; ++i) {
            sx += p.startCornerX[i];
            sy += p.startCornerY[i];
        }
        const double cx = std::trunc(sx * 0.25), cy = std::trunc(sy * 0.25);
        for (size_t i = 0; i < 4; ++i) {
            p.cornerX[i] = p.startCornerX[i] + (a.x - cx);
            p.cornerY[i] = p.startCornerY[i] + (a.y - cy);
        }
    }
    SetMoveTargets(p, a);
    if (!MovePatternFits(p)) return;
    p.framesLeft = p.frames = a.frames;
}

void MovePictureCorners(Picture& p, const std::array<int32_t, 8>& corners, const MoveArgs& a) {
    if (a.delay >= 1) {
        std::vector<int32_t> entry = MoveQueueEntry(kQueuedCornerMove, a);
        entry.insert(entry.begin() + 2, corners.begin(), corners.end());
        Queue(p, std::move(entry), "", 1);
        return;
    }
    if (p.isStringPicture || p.isShapePicture) {
        MoveArgs moved = a;
        moved.x = corners[0];
        moved.y = corners[1];
        MovePicture(p, moved);
        return;
    }
    if (!p.cornerMode) {
        auto h = [](int32_t o, double w) {
            return (o == 1 || o == 5 || o == 6) ? w / 2 : (o == 3 || o == 4) ? w : 0.0;
        };
        auto v = [](int32_t o, double hgt) {
            return o == 1 ? hgt / 2 : (o == 2 || o == 4 || o == 6) ? hgt : 0.0;
        };
        const double tw = p.cellWidth * p.zoomX / 100, th = p.cellHeight * p.zoomY / 100;
        const double t_left = p.x - h(p.origin, tw), t_top = p.y - v(p.origin, th);
        double left = t_left, top = t_top, width = tw, height = th;
        if (p.framesLeft != -1) {
            const double sw = p.startCellWidth * p.startZoomX / 100,
                         sh = p.startCellHeight * p.startZoomY / 100;
            const double s_left = p.startX - h(p.startOrigin, sw),
                         s_top = p.startY - v(p.startOrigin, sh);
            const double k = double(std::max(p.framesLeft, 0)) / std::max(p.frames, 1);
            left = t_left + (s_left - t_left) * k;
            top = t_top + (s_top - t_top) * k;
            width = (p.zoomX + (p.startZoomX - p.zoomX) * k) * p.cellWidth / 100;
            height = (p.zoomY + (p.startZoomY - p.zoomY) * k) * p.cellHeight / 100;
        }
        const double r = Game().globals.WindowScale == 1 ? 0.5 : 0.0;
        const double L = std::trunc(left), T = std::trunc(top), R = std::trunc(left + width + r),
                     B = std::trunc(top + height + r);
        p.cornerX = p.startCornerX = {L, R, L, R};
        p.cornerY = p.startCornerY = {T, T, B, B};
        p.screenLeft = L;
        p.screenRight = R;
        p.screenTop = T;
        p.screenBottom = B;
        p.cornerMode = 1;
    }
    RefreshStartValues(p);
    for (size_t i = 0; i < 4; ++i) {
        p.cornerX[i] = (a.relative ? p.startCornerX[i] : 0) + corners[2 * i];
        p.cornerY[i] = (a.relative ? p.startCornerY[i] : 0) + corners[2 * i + 1];
    }
    SetMoveTargets(p, a);
    if (!MovePatternFits(p)) {
        p.cornerMode = 0;
        return;
    }
    p.framesLeft = p.frames = a.frames;
    p.cornerMode = 1;
}

void ErasePicture(Picture& p, int32_t frames, int32_t delay, int32_t colour) {
    if (delay >= 1) {
        Queue(p, {delay, kQueuedErase, frames, colour}, "", 2);
        return;
    }
    if (p.erasing) return;
    p.framesLeft = p.frames = frames;
    p.startRed = p.red;
    p.startGreen = p.green;
    p.startBlue = p.blue;
    if ((colour & kKeepColour) == 0) {
        const std::array<int32_t, 3> c = ColourOffsets(colour);
        p.red = c[0];
        p.green = c[1];
        p.blue = c[2];
    }
    p.erasing = 1;
    if (frames <= 0) {
        ClearPictureFilterCopy(p);
        p.erased = 1;
        p.image = p.previousImage = 0;
    }
}

void DiscardPicture(Picture& p) {
    MarkImagePurgeCandidate(0, p.number, p.fileName);
    ClearPictureFilterCopy(p);
    p.erased = 1;
    p.notShown = 1;
    p.image = p.previousImage = 0;
}

void UpdatePicture(Picture& p) {
    RunDueCommands(p);
    if (p.isStringPicture) p.textRenderer.AdvanceTextReveal();
    StepPictureEffects(p);
    StepPictureMovie(p);
    if (p.erasing) {
        p.framesLeft -= Game().globals.TicksPerFrame;
        if (p.framesLeft <= 0) DiscardPicture(p);
    } else {
        p.TickPictureFrames();
    }
}

std::string LogPictureWatch(const Picture& p, int32_t type) {
    const std::map<int32_t, int32_t>& watched = DebugWatches().PictureWatchSet;
    if (!DebugWindowIsOpen() || watched.empty() || watched.count(p.number) == 0) return {};
    static constexpr const char* kKinds[] = {"New", "Move", "Delete"};
    std::string kind = type >= 0 && type <= 2 ? LookupMessageText(kKinds[type]) : std::string();
    kind += "/" + LookupMessageText("D");
    return FormatMessageText(LookupMessageText("# PictureWatch=> %d <%s>"), {p.number, kind}) +
           "\r\n    " + FormatOriginSuffix();
}
