#include "presentation/pictures/picture_queue.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/game_state.h"
#include "interpreter/debug/debug_watch.h"
#include "messages/message_dictionary.h"
#include "presentation/pictures/picture_changes.h"

namespace {

using Operation = PictureRequest::Operation;
using Form = PictureRequest::Form;

// The kind of a saved entry, its second number.
enum class QueuedKind : int32_t {
    kShow = 0,
    kStringShow = 1,
    kMove = 2,
    kErase = 3,
    kShapeShow = 4,
    kCornerShow = 5,
    kCornerMove = 6,
};

// The saved numbers of each kind: [delay, kind, ...]
//   kShow, kShapeShow: divisions x, y; x, y; then the show's tail        17 numbers
//   kStringShow: x, y; then the show's tail                              15
//   kCornerShow: divisions x, y; the eight corners; then the show's tail 23
//   kMove: x, y; then the move's tail                                    13
//   kCornerMove: the eight corners; then the move's tail                 19
//   kErase: frames, colour                                                4
// The show's tail: pattern, opacity, blend, placement, frames, zoom x, zoom y, angle, origin,
// colour, relative. The move's tail: pattern, opacity, blend, frames, zoom x, zoom y, angle,
// colour, relative.

QueuedKind KindOf(const PictureRequest& r) {
    if (r.operation == Operation::kErase) return QueuedKind::kErase;
    if (r.operation == Operation::kMove)
        return r.form == Form::kCorners ? QueuedKind::kCornerMove : QueuedKind::kMove;
    switch (r.form) {
        case Form::kShape:
            return QueuedKind::kShapeShow;
        case Form::kCorners:
            return QueuedKind::kCornerShow;
        case Form::kText:
            return QueuedKind::kStringShow;
        case Form::kImage:
            break;
    }
    return QueuedKind::kShow;
}

std::vector<int32_t> Encode(const PictureRequest& r) {
    const QueuedKind kind = KindOf(r);
    std::vector<int32_t> q{r.delay, int32_t(kind)};
    if (kind == QueuedKind::kErase) {
        q.insert(q.end(), {r.frames, r.colour});
        return q;
    }
    if (kind == QueuedKind::kShow || kind == QueuedKind::kShapeShow ||
        kind == QueuedKind::kCornerShow)
        q.insert(q.end(), {r.divisions_x, r.divisions_y});
    if (kind == QueuedKind::kCornerShow || kind == QueuedKind::kCornerMove)
        q.insert(q.end(), r.corners.begin(), r.corners.end());
    else
        q.insert(q.end(), {r.x, r.y});
    const int32_t relative = r.relative ? 1 : 0;
    if (r.operation == Operation::kShow) {
        q.insert(q.end(), {r.pattern, r.opacity, int32_t(r.blend), int32_t(r.placement), r.frames,
                           r.zoom_x, r.zoom_y, r.angle, r.origin, r.colour, relative});
    } else {
        q.insert(q.end(), {r.pattern, r.opacity, int32_t(r.blend), r.frames, r.zoom_x, r.zoom_y,
                           r.angle, r.colour, relative});
    }
    return q;
}

// The request of a due entry (its delay 0); nothing for an unknown kind or a wrong length.
std::optional<PictureRequest> Decode(const std::vector<int32_t>& q, const std::string& text) {
    if (q.size() < 2) return std::nullopt;
    const QueuedKind kind = QueuedKind(q[1]);
    size_t expected = 0;
    PictureRequest r;
    switch (kind) {
        case QueuedKind::kShow:
            expected = 17;
            break;
        case QueuedKind::kShapeShow:
            expected = 17;
            r.form = Form::kShape;
            break;
        case QueuedKind::kStringShow:
            expected = 15;
            r.form = Form::kText;
            break;
        case QueuedKind::kCornerShow:
            expected = 23;
            r.form = Form::kCorners;
            break;
        case QueuedKind::kMove:
            expected = 13;
            r.operation = Operation::kMove;
            break;
        case QueuedKind::kCornerMove:
            expected = 19;
            r.operation = Operation::kMove;
            r.form = Form::kCorners;
            break;
        case QueuedKind::kErase:
            expected = 4;
            r.operation = Operation::kErase;
            break;
        default:
            return std::nullopt;
    }
    if (q.size() != expected) return std::nullopt;
    size_t at = 2;
    if (kind == QueuedKind::kErase) {
        r.frames = q[at++];
        r.colour = q[at++];
        return r;
    }
    if (kind == QueuedKind::kShow || kind == QueuedKind::kShapeShow ||
        kind == QueuedKind::kCornerShow) {
        r.divisions_x = q[at++];
        r.divisions_y = q[at++];
    }
    if (r.form == Form::kCorners) {
        for (int32_t& c : r.corners) c = q[at++];
    } else {
        r.x = q[at++];
        r.y = q[at++];
    }
    r.pattern = q[at++];
    r.opacity = q[at++];
    r.blend = PictureBlend(q[at++]);
    if (r.operation == Operation::kShow) r.placement = ShowPlacement(q[at++]);
    r.frames = q[at++];
    r.zoom_x = q[at++];
    r.zoom_y = q[at++];
    r.angle = q[at++];
    if (r.operation == Operation::kShow) r.origin = q[at++];
    r.colour = q[at++];
    r.relative = q[at++] != 0;
    if (r.operation == Operation::kShow) r.name = text;
    return r;
}

// The origin line of a watched picture's queued command, written to the debug log when the
// command runs; empty unless the debug window is open and the picture's number is watched.
std::string WatchLine(const Picture& p, Operation operation) {
    const std::map<int32_t, int32_t>& watched = DebugWatches().PictureWatchSet;
    if (!DebugWindowIsOpen() || watched.empty() || watched.count(p.Number) == 0) return {};
    static constexpr const char* kKinds[] = {"New", "Move", "Delete"};
    std::string kind = LookupMessageText(kKinds[size_t(operation)]);
    kind += "/" + LookupMessageText("D");
    return PictureWatchLine(p.Number, kind);
}

}  // namespace

void QueuePictureRequest(Picture& p, const PictureRequest& r) {
    p.QueuedArgs.push_back(Encode(r));
    std::vector<std::string> texts{r.operation == Operation::kShow ? r.name : std::string()};
    if (Game().globals.TestPlayFlag != 0 && DebugWindowIsOpen())
        texts.push_back(WatchLine(p, r.operation));
    p.QueuedTexts.push_back(std::move(texts));
}

void RunDuePictureRequests(Picture& p) {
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
        if (const std::optional<PictureRequest> request =
                Decode(args, texts.empty() ? std::string() : texts[0]))
            ChangePicture(p, *request);
        if (Game().globals.TestPlayFlag != 0 && DebugWindowIsOpen() && texts.size() > 1 &&
            !texts[1].empty()) {
            AppendDebugLogLine(texts[1]);
            RequestDebugWindowRefresh();
        }
    }
}
