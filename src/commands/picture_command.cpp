#include "commands/picture_command.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/game_state.h"
#include "interpreter/debug/debug_watch.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/text/message_text.h"
#include "messages/message_dictionary.h"
#include "presentation/pictures/picture_keep_values.h"
#include "presentation/pictures/picture_range.h"
#include "presentation/pictures/picture_request.h"

namespace {

// Bits of the command's flags (the second argument).
constexpr int32_t kRangeFlag = 1 << 24;
constexpr int32_t kFollowsScrollFlag = 1 << 25;
constexpr int32_t kCornerFormFlag = 1 << 26;
constexpr int32_t kTiledWindowFlag = 1 << 27;
// A colour argument with this bit takes its channels from arguments 16 to 18.
constexpr int32_t kColourByChannelsFlag = 1 << 25;

using Operation = PictureRequest::Operation;
using Form = PictureRequest::Form;

// The watch line of each watched number of the range, before the operation runs.
void WriteWatchLines(const PictureRequest& r) {
    if (!DebugWindowIsOpen()) return;
    static constexpr const char* kNames[] = {"New", "Move", "Delete", "Delay Reset"};
    std::string name = LookupMessageText(kNames[size_t(r.operation)]);
    if (r.operation != Operation::kClearQueue && r.delay >= 1)
        name += "(" + LookupMessageText("D") + std::to_string(r.delay) + ")";
    if (WritePictureWatchLines(r.first, r.last, name)) RequestDebugWindowRefresh();
}

}  // namespace

bool PictureCommand(Game_EventInterpreter& in) {
    const auto& args = in.CurrentCommand->IntArgs;
    const size_t count = args.size();
    const auto arg = [&](size_t i) { return i < count ? args[i] : 0; };
    const auto operand = [&](size_t i) { return in.GetOperandValue(arg(i)); };
    const int32_t flags = arg(1);
    PictureRequest r;
    const int32_t operation = flags & 15;
    if (operation > 3) return true;
    r.operation = Operation(operation);
    const int32_t source = (flags >> 4) & 15;
    const bool corner_form = (flags & kCornerFormFlag) != 0;
    const bool ranged = (flags & kRangeFlag) != 0;
    r.relative = ((flags >> 16) & 15) == 1;
    r.origin = (flags >> 12) & 15;

    if ((r.operation == Operation::kShow || r.operation == Operation::kMove) && count > 13) {
        r.colour = arg(13);
        if ((r.colour & kColourByChannelsFlag) != 0) {
            auto channel = [&](size_t i) { return std::clamp(operand(i), 0, 200); };
            r.colour = channel(16) * 65536 + channel(17) * 256 + channel(18);
        }
    }
    if ((r.operation == Operation::kShow || r.operation == Operation::kMove) && count > 14)
        r.delay = operand(14);
    if (r.operation == Operation::kShow || r.operation == Operation::kMove) {
        switch ((flags >> 20) & 15) {
            case 0:
                r.zoom_x = r.zoom_y = operand(10);
                break;
            case 1:
                r.zoom_y = operand(10);
                break;
            case 2:
                r.zoom_x = operand(10);
                break;
            case 3:
                r.zoom_x = operand(10);
                r.zoom_y = operand(19);
                break;
            case 4:
                r.zoom_x = r.zoom_y = kKeepValue;
                break;
            default:
                break;
        }
    }
    if (r.operation == Operation::kErase) {
        if (count >= 5) r.delay = operand(4);
        r.colour = kKeepColour;
    }
    r.first = r.last = operand(2);
    if (ranged) {
        if ((r.operation == Operation::kShow || r.operation == Operation::kMove) && count >= 16)
            r.last = operand(15);
        else if (r.operation == Operation::kErase && count >= 7)
            r.last = operand(6);
        else if (r.operation == Operation::kClearQueue && count >= 4)
            r.last = operand(3);
        if (r.first > r.last) std::swap(r.first, r.last);
    }

    if (r.operation == Operation::kShow || r.operation == Operation::kMove) {
        r.frames = operand(3);
        r.pattern = operand(6);
        r.opacity = operand(7);
        r.x = operand(8);
        r.y = operand(9);
        r.angle = operand(11);
        if (corner_form) {
            r.corners = {r.x,         r.y,         operand(20), operand(21),
                         operand(22), operand(23), operand(24), operand(25)};
        }
    } else if (r.operation == Operation::kErase) {
        r.frames = operand(3);
    }
    r.blend = PictureBlend((flags >> 8) & 15);
    if (r.operation == Operation::kShow) {
        r.divisions_x = operand(4);
        r.divisions_y = operand(5);
        if ((flags & kTiledWindowFlag) != 0)
            r.placement = ShowPlacement::kTiledWindow;
        else if ((flags & kFollowsScrollFlag) != 0)
            r.placement = ShowPlacement::kFollowsScroll;
        const std::string text = in.CurrentCommand->StringArgs.empty()
                                     ? std::string()
                                     : std::string(in.CurrentCommand->StringArgs[0]);
        switch (source) {
            case 0:
            case 3:
                r.name = text;
                break;
            case 1:
                r.name = DecodeMessageTextOneLine(in.GetOperandString(arg(12)));
                break;
            case 4:
                r.name = DecodeMessageText(in.GetOperandString(arg(12)));
                break;
            case 2:
                r.name = ExpandMessageText(text, in.MapEventId(), in.CommonEventId(), in.MapId);
                break;
            default:
                return true;  // other sources show nothing
        }
        if (source == 2) {
            r.form = Form::kText;
        } else if (source >= 3) {
            r.form = Form::kShape;
        } else if (corner_form) {
            r.form = Form::kCorners;
            r.zoom_x = r.zoom_y = r.angle = kKeepValue;
        }
    } else if (r.operation == Operation::kMove) {
        if (corner_form) {
            r.form = Form::kCorners;
            r.zoom_x = r.zoom_y = r.angle = kKeepValue;
        }
    }
    WriteWatchLines(r);
    RunPictureRequest(LivePictures(), r);
    return true;
}
