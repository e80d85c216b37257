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
    p.QueuedArgs.push_back(std::move(args));
    std::vector<std::string> texts{std::move(text)};
    if (Game().globals.TestPlayFlag != 0 && DebugWindowIsOpen())
        texts.push_back(LogPictureWatch(p, watch_type));
    p.QueuedTexts.push_back(std::move(texts));
}

// Before a move sets new targets, the value shown now becomes the start of the new change.
void RefreshStartValues(Picture& p) {
    p.TickPictureFrames();
    if (p.FramesLeft <= 0) {
        StartFromTargets(p, p.CornerMode);
    } else {
        const int32_t left = p.FramesLeft, total = std::max(p.Frames, 1);
        auto now = [&](double target, double start) {
            return std::trunc(target + (start - target) * left / total);
        };
        if (p.CornerMode) {
            for (size_t i = 0; i < 4; ++i) {
                p.StartCornerX[i] = now(p.CornerX[i], p.StartCornerX[i]);
                p.StartCornerY[i] = now(p.CornerY[i], p.StartCornerY[i]);
            }
        } else {
            p.StartX = now(p.X, p.StartX);
            p.StartY = now(p.Y, p.StartY);
        }
        p.StartOpacity = Shown(p.Opacity, p.StartOpacity, left, total);
        p.StartAngle = Shown(p.Angle, p.StartAngle, left, total);
        p.StartRed = Shown(p.Red, p.StartRed, left, total);
        p.StartGreen = Shown(p.Green, p.StartGreen, left, total);
        p.StartBlue = Shown(p.Blue, p.StartBlue, left, total);
        p.StartZoomX = p.ZoomX + (p.StartZoomX - p.ZoomX) * left / total;
        p.StartZoomY = p.ZoomY + (p.StartZoomY - p.ZoomY) * left / total;
    }
    p.StartOrigin = p.Origin;
}

void SetMoveTargets(Picture& p, const MoveArgs& a) {
    if (!KeepsValue(a.pattern)) p.Pattern = a.pattern;
    if (!KeepsValue(a.opacity)) p.Opacity = a.opacity;
    if (a.blend != PictureBlend::kKeep) p.Blend = a.blend;
    if (!KeepsValue(a.zoom_x) && !KeepsValue(a.zoom_y)) {
        p.ZoomX = a.zoom_x;
        p.ZoomY = a.zoom_y;
    }
    if (!KeepsValue(a.angle)) p.Angle = a.angle;
    if (!KeepsColour(a.colour)) {
        const std::array<int32_t, 3> c = ColourOffsets(a.colour);
        p.Red = c[0];
        p.Green = c[1];
        p.Blue = c[2];
    }
}

// The pattern check of a move; false after the message.
bool MovePatternFits(Picture& p) {
    if (p.IsStringPicture) {
        p.Text.MeasureText(&p.CellWidth, &p.CellHeight);
        return true;
    }
    if (p.IsShapePicture) return true;
    return CheckPatternFits(p);
}

std::vector<int32_t> MoveQueueEntry(int32_t kind, const MoveArgs& a) {
    return {a.delay,  kind,     a.pattern, a.opacity, int32_t(a.blend),  a.frames,
            a.zoom_x, a.zoom_y, a.angle,   a.colour,  a.relative ? 1 : 0};
}

MoveArgs MoveFromQueue(const std::vector<int32_t>& q, size_t at) {
    MoveArgs a;
    a.pattern = q[at];
    a.opacity = q[at + 1];
    a.blend = PictureBlend(q[at + 2]);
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
    a.blend = PictureBlend(q[at++]);
    a.placement = ShowPlacement(q[at++]);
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
            if (q.size() != 17) return;
            {
                ShowArgs a = ShowFromQueue(q, at, true, true);
                a.kind = ShowKind(kind);
                a.name = text;
                ShowPicture(p, a);
            }
            return;
        case kQueuedString:
            if (q.size() != 15) return;
            {
                ShowArgs a = ShowFromQueue(q, at, false, true);
                a.name = text;
                ShowStringPicture(p, a);
            }
            return;
        case kQueuedCornerShow:
            if (q.size() != 23) return;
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
    if (p.QueuedArgs.empty()) return;
    const int32_t ticks = Game().globals.TicksPerFrame;
    for (size_t i = 0; i < p.QueuedArgs.size();) {
        if (p.QueuedArgs[i].empty() || p.QueuedArgs[i][0] > 0) {
            if (!p.QueuedArgs[i].empty()) p.QueuedArgs[i][0] -= ticks;
            ++i;
            continue;
        }
        // The entry leaves the queue before it runs: a show it runs may queue again.
        std::vector<int32_t> args = std::move(p.QueuedArgs[i]);
        std::vector<std::string> texts =
            i < p.QueuedTexts.size() ? std::move(p.QueuedTexts[i]) : std::vector<std::string>();
        p.QueuedArgs.erase(p.QueuedArgs.begin() + std::ptrdiff_t(i));
        if (i < p.QueuedTexts.size())
            p.QueuedTexts.erase(p.QueuedTexts.begin() + std::ptrdiff_t(i));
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
    if (!p.CornerMode) {
        p.X = a.relative ? p.StartX + a.x : a.x;
        p.Y = a.relative ? p.StartY + a.y : a.y;
    } else if (a.relative) {
        for (size_t i = 0; i < 4; ++i) {
            p.CornerX[i] = p.StartCornerX[i] + a.x;
            p.CornerY[i] = p.StartCornerY[i] + a.y;
        }
    } else {
        double sx = 0, sy = 0;
        for (size_t i = 0; i < 4; ++i) {
            sx += p.StartCornerX[i];
            sy += p.StartCornerY[i];
        }
        const double cx = std::trunc(sx * 0.25), cy = std::trunc(sy * 0.25);
        for (size_t i = 0; i < 4; ++i) {
            p.CornerX[i] = p.StartCornerX[i] + (a.x - cx);
            p.CornerY[i] = p.StartCornerY[i] + (a.y - cy);
        }
    }
    SetMoveTargets(p, a);
    if (!MovePatternFits(p)) return;
    p.FramesLeft = p.Frames = a.frames;
}

void MovePictureCorners(Picture& p, const std::array<int32_t, 8>& corners, const MoveArgs& a) {
    if (a.delay >= 1) {
        std::vector<int32_t> entry = MoveQueueEntry(kQueuedCornerMove, a);
        entry.insert(entry.begin() + 2, corners.begin(), corners.end());
        Queue(p, std::move(entry), "", 1);
        return;
    }
    if (p.IsStringPicture || p.IsShapePicture) {
        MoveArgs moved = a;
        moved.x = corners[0];
        moved.y = corners[1];
        MovePicture(p, moved);
        return;
    }
    if (!p.CornerMode) {
        auto h = [](int32_t o, double w) {
            return (o == 1 || o == 5 || o == 6) ? w / 2 : (o == 3 || o == 4) ? w : 0.0;
        };
        auto v = [](int32_t o, double hgt) {
            return o == 1 ? hgt / 2 : (o == 2 || o == 4 || o == 6) ? hgt : 0.0;
        };
        const double tw = p.CellWidth * p.ZoomX / 100, th = p.CellHeight * p.ZoomY / 100;
        const double t_left = p.X - h(p.Origin, tw), t_top = p.Y - v(p.Origin, th);
        double left = t_left, top = t_top, width = tw, height = th;
        if (p.FramesLeft != -1) {
            const double sw = p.StartCellWidth * p.StartZoomX / 100,
                         sh = p.StartCellHeight * p.StartZoomY / 100;
            const double s_left = p.StartX - h(p.StartOrigin, sw),
                         s_top = p.StartY - v(p.StartOrigin, sh);
            const double k = double(std::max(p.FramesLeft, 0)) / std::max(p.Frames, 1);
            left = t_left + (s_left - t_left) * k;
            top = t_top + (s_top - t_top) * k;
            width = (p.ZoomX + (p.StartZoomX - p.ZoomX) * k) * p.CellWidth / 100;
            height = (p.ZoomY + (p.StartZoomY - p.ZoomY) * k) * p.CellHeight / 100;
        }
        const double r = Game().globals.WindowScale == 1 ? 0.5 : 0.0;
        const double L = std::trunc(left), T = std::trunc(top), R = std::trunc(left + width + r),
                     B = std::trunc(top + height + r);
        p.CornerX = p.StartCornerX = {L, R, L, R};
        p.CornerY = p.StartCornerY = {T, T, B, B};
        p.ScreenLeft = L;
        p.ScreenRight = R;
        p.ScreenTop = T;
        p.ScreenBottom = B;
        p.CornerMode = 1;
    }
    RefreshStartValues(p);
    for (size_t i = 0; i < 4; ++i) {
        p.CornerX[i] = (a.relative ? p.StartCornerX[i] : 0) + corners[2 * i];
        p.CornerY[i] = (a.relative ? p.StartCornerY[i] : 0) + corners[2 * i + 1];
    }
    SetMoveTargets(p, a);
    if (!MovePatternFits(p)) {
        p.CornerMode = 0;
        return;
    }
    p.FramesLeft = p.Frames = a.frames;
    p.CornerMode = 1;
}

void ErasePicture(Picture& p, int32_t frames, int32_t delay, int32_t colour) {
    if (delay >= 1) {
        Queue(p, {delay, kQueuedErase, frames, colour}, "", 2);
        return;
    }
    if (p.Erasing) return;
    p.FramesLeft = p.Frames = frames;
    p.StartRed = p.Red;
    p.StartGreen = p.Green;
    p.StartBlue = p.Blue;
    if (!KeepsColour(colour)) {
        const std::array<int32_t, 3> c = ColourOffsets(colour);
        p.Red = c[0];
        p.Green = c[1];
        p.Blue = c[2];
    }
    p.Erasing = 1;
    if (frames <= 0) {
        ClearPictureFilterCopy(p);
        p.Erased = 1;
        p.Image = p.PreviousImage = 0;
    }
}

void DiscardPicture(Picture& p) {
    MarkImagePurgeCandidate(0, p.Number, p.FileName);
    ClearPictureFilterCopy(p);
    p.Erased = 1;
    p.NotShown = 1;
    p.Image = p.PreviousImage = 0;
}

void UpdatePicture(Picture& p) {
    RunDueCommands(p);
    if (p.IsStringPicture) p.Text.AdvanceTextReveal();
    StepPictureEffects(p);
    StepPictureMovie(p);
    if (p.Erasing) {
        p.FramesLeft -= Game().globals.TicksPerFrame;
        if (p.FramesLeft <= 0) DiscardPicture(p);
    } else {
        p.TickPictureFrames();
    }
}

void StartFromTargets(Picture& p, bool corners) {
    if (corners) {
        p.StartCornerX = p.CornerX;
        p.StartCornerY = p.CornerY;
    } else {
        p.StartX = p.X;
        p.StartY = p.Y;
    }
    p.StartPattern = p.Pattern;
    p.StartOpacity = p.Opacity;
    p.StartBlend = p.Blend;
    p.StartAngle = p.Angle;
    p.StartZoomX = p.ZoomX;
    p.StartZoomY = p.ZoomY;
    p.StartRed = p.Red;
    p.StartGreen = p.Green;
    p.StartBlue = p.Blue;
}

std::string LogPictureWatch(const Picture& p, int32_t type) {
    const std::map<int32_t, int32_t>& watched = DebugWatches().PictureWatchSet;
    if (!DebugWindowIsOpen() || watched.empty() || watched.count(p.Number) == 0) return {};
    static constexpr const char* kKinds[] = {"New", "Move", "Delete"};
    std::string kind = type >= 0 && type <= 2 ? LookupMessageText(kKinds[type]) : std::string();
    kind += "/" + LookupMessageText("D");
    return FormatMessageText(LookupMessageText("# PictureWatch=> %d <%s>"), {p.Number, kind}) +
           "\r\n    " + FormatOriginSuffix();
}
