#include "kit/gfx/frame_region.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "kit/gfx/frame_record.h"

namespace kit {

namespace {

// Far past any screen, and far from the ends of an int, so that a box of it can still be moved.
constexpr int64_t kFar = int64_t{1} << 30;
constexpr PixelBox kEverywhere{-int(kFar), -int(kFar), int(kFar), int(kFar)};

int Clamped(int64_t v) {
    return int(std::clamp(v, -kFar, kFar));
}

PixelBox BoxOf(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    return {Clamped(std::min(x1, x2)), Clamped(std::min(y1, y2)), Clamped(std::max(x1, x2)),
            Clamped(std::max(y1, y2))};
}

// The whole pixels about real points, one pixel more on every side: a sampled edge (bilinear
// sampling, a pixel whose centre lies inside) never reaches further.
PixelBox BoxAboutPoints(std::initializer_list<double> xs, std::initializer_list<double> ys) {
    double min_x = std::numeric_limits<double>::infinity(), max_x = -min_x;
    double min_y = min_x, max_y = -min_x;
    for (double x : xs) {
        if (!std::isfinite(x)) return kEverywhere;
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
    }
    for (double y : ys) {
        if (!std::isfinite(y)) return kEverywhere;
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
    }
    const auto at = [](double v) { return int64_t(std::clamp(v, -double(kFar), double(kFar))); };
    return BoxOf(at(std::floor(min_x)) - 1, at(std::floor(min_y)) - 1, at(std::ceil(max_x)) + 1,
                 at(std::ceil(max_y)) + 1);
}

PixelBox Union(const PixelBox& a, const PixelBox& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

PixelBox Intersection(const PixelBox& a, const PixelBox& b) {
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

bool ReadsStore(const CallContent& call, const CallExtra* extra, uint64_t store) {
    return call.source_ref.store == store || (extra && extra->mask_ref.store == store);
}

bool HasExtra(const CallContent& call) {
    return call.kind == DrawKind::kMasked || call.kind == DrawKind::kPixelPass;
}

// The index of the first call on the screen at or after `from`, or the list's size.
size_t FirstOnScreen(const std::vector<DrawOp>& ops, size_t from, size_t to, uint64_t screen) {
    for (; from < to; ++from)
        if (ops[from].target_ref.store == screen) return from;
    return to;
}

}  // namespace

PixelBox CallReach(const CallContent& call, const CallExtra* extra) {
    const auto& i = call.ints;
    const auto& r = call.reals;
    const int64_t w = call.source_ref.width, h = call.source_ref.height;
    switch (call.kind) {
        case DrawKind::kClear:
            return BoxOf(0, 0, call.target_ref.width, call.target_ref.height);
        case DrawKind::kPixelPass:
            return extra ? BoxOf(0, 0, call.target_ref.width, call.target_ref.height) : kEverywhere;
        case DrawKind::kImage:
        case DrawKind::kMasked:
            return BoxOf(i[0], i[1], int64_t{i[0]} + w, int64_t{i[1]} + h);
        case DrawKind::kImagePart:
            // Only the part of the rectangle inside the image is drawn, where it would have been.
            if (i[4] <= 0 || i[5] <= 0) return {};
            return BoxOf(i[0], i[1], int64_t{i[0]} + i[4], int64_t{i[1]} + i[5]);
        case DrawKind::kBox:
            return BoxOf(i[0], i[1], i[2], i[3]);
        case DrawKind::kTiled:
        case DrawKind::kPartStretched:
            return BoxAboutPoints({double(i[0]), double(i[2])}, {double(i[1]), double(i[3])});
        case DrawKind::kLine:
        case DrawKind::kEllipse: {
            // A line from point to point, or an ellipse about its centre by its radii.
            const bool line = call.kind == DrawKind::kLine;
            const double x1 = line ? i[0] : double(i[0]) - std::abs(double(i[2]));
            const double y1 = line ? i[1] : double(i[1]) - std::abs(double(i[3]));
            const double x2 = line ? i[2] : double(i[0]) + std::abs(double(i[2]));
            const double y2 = line ? i[3] : double(i[1]) + std::abs(double(i[3]));
            return BoxAboutPoints({x1, x2}, {y1, y2});
        }
        case DrawKind::kTriangle:
            return BoxAboutPoints({double(i[0]), double(i[2]), double(i[4])},
                                  {double(i[1]), double(i[3]), double(i[5])});
        case DrawKind::kStretched:
            return BoxAboutPoints({r[0], r[2]}, {r[1], r[3]});
        case DrawKind::kQuad:
            return BoxAboutPoints({r[0], r[2], r[4], r[6]}, {r[1], r[3], r[5], r[7]});
        case DrawKind::kRotatedAbout: {
            // However it turns, no point of the image lies further from its centre point than
            // the farthest corner.
            const double far_x =
                std::max(std::abs(r[2]), std::abs(double(w) - r[2])) * std::abs(r[4]);
            const double far_y =
                std::max(std::abs(r[3]), std::abs(double(h) - r[3])) * std::abs(r[5]);
            const double reach = std::hypot(far_x, far_y);
            return BoxAboutPoints({r[0] - reach, r[0] + reach}, {r[1] - reach, r[1] + reach});
        }
    }
    return kEverywhere;
}

bool DrawsTheSameMoved(const CallContent& call, const CallExtra* extra) {
    switch (call.kind) {
        case DrawKind::kClear:
        case DrawKind::kImage:
        case DrawKind::kImagePart:
        case DrawKind::kBox:
            return true;
        case DrawKind::kPixelPass:
            return extra && extra->pass_own_pixel;
        default:
            return false;
    }
}

int64_t FrameRegion::Area() const {
    int64_t area = 0;
    for (const PixelBox& box : boxes) area += box.Area();
    return area;
}

void JoinBox(std::vector<PixelBox>& boxes, PixelBox box) {
    if (box.Empty()) return;
    // Each rectangle drawn apart costs a pass over the frame's calls, a clear and the calls that
    // reach both drawn twice, and a copy to the window of its own: about what drawing and
    // showing a thousand pixels more costs.
    constexpr int64_t kNearPixels = 1024;
    for (size_t i = 0; i < boxes.size();) {
        const PixelBox& other = boxes[i];
        const PixelBox both = Union(box, other);
        if (box.Overlaps(other) || both.Area() <= box.Area() + other.Area() + kNearPixels) {
            box = both;
            boxes[i] = boxes.back();
            boxes.pop_back();
            // The grown box may now meet one it passed.
            i = 0;
            continue;
        }
        ++i;
    }
    boxes.push_back(box);
    if (boxes.size() > size_t(kMostChangedBoxes)) {
        PixelBox all;
        for (const PixelBox& b : boxes) all = Union(all, b);
        boxes.assign(1, all);
    }
}

bool ChangedRegion(const FrameCalls& calls, uint64_t screen, int width, int height,
                   FrameRegion& region) {
    const std::vector<DrawOp>& now = calls.ops();
    const std::vector<DrawOp>& before = calls.Replaced();
    const size_t from = std::min(calls.ReplacedFrom(), now.size());
    const auto extra_now = [&](const DrawOp& op) {
        return HasExtra(op) ? &calls.ExtraOf(op) : nullptr;
    };
    const auto extra_before = [&](const DrawOp& op) {
        return HasExtra(op) ? &calls.ReplacedExtraOf(op) : nullptr;
    };
    region.boxes.clear();

    // Both frames start the screen from a clear: a pixel no differing call reaches then goes
    // through the same calls from the same value in both.
    const size_t first_now = FirstOnScreen(now, 0, now.size(), screen);
    if (first_now == now.size() || now[first_now].kind != DrawKind::kClear) return false;
    if (first_now >= from) {
        const size_t first_before = FirstOnScreen(before, 0, before.size(), screen);
        if (first_before == before.size() || before[first_before].kind != DrawKind::kClear)
            return false;
    }

    const PixelBox on_screen{0, 0, width, height};
    const size_t end = std::max(now.size(), from + before.size());
    for (size_t at = from; at < end; ++at) {
        const DrawOp* a = at < now.size() ? &now[at] : nullptr;
        const DrawOp* b = at - from < before.size() ? &before[at - from] : nullptr;
        const CallExtra* a_extra = a ? extra_now(*a) : nullptr;
        const CallExtra* b_extra = b ? extra_before(*b) : nullptr;
        if (a && b && SameCall(*a, *b) && (!a_extra || *a_extra == *b_extra)) continue;
        for (const auto& [call, extra] : {std::pair{a, a_extra}, std::pair{b, b_extra}}) {
            if (!call) continue;
            // Another image's pixels change what every later draw of it shows, wherever.
            if (call->target_ref.store != screen) return false;
            JoinBox(region.boxes, Intersection(CallReach(*call, extra), on_screen));
        }
    }

    // What the calls write must depend on each pixel's own value alone, and the calls must not
    // read the screen: otherwise a pixel outside the part depends on pixels inside it.
    for (const auto* list : {&now, &before}) {
        const bool is_now = list == &now;
        for (const DrawOp& op : *list) {
            const CallExtra* extra = is_now ? extra_now(op) : extra_before(op);
            if (ReadsStore(op, extra, screen)) return false;
            if (op.kind == DrawKind::kPixelPass && op.target_ref.store == screen &&
                !DrawsTheSameMoved(op, extra))
                return false;
        }
    }

    if (region.boxes.empty()) return true;
    // Every entry is written: the list keeps its room from frame to frame.
    region.reaches.resize(now.size());
    for (size_t at = 0; at < now.size(); ++at) {
        const DrawOp& op = now[at];
        if (op.target_ref.store != screen) {
            region.reaches[at] = {};
            continue;
        }
        const CallExtra* extra = extra_now(op);
        const PixelBox reach = CallReach(op, extra);
        region.reaches[at] = reach;
        if (DrawsTheSameMoved(op, extra)) continue;
        for (const PixelBox& box : region.boxes)
            if (reach.Overlaps(box)) return false;
    }
    return true;
}

}  // namespace kit
