/*
 * Turns the integer arguments of command 150 into one PictureRequest and hands it to the live
 * picture list. PictureArgs wraps the argument list so that a missing argument reads as 0 and
 * Operand resolves an argument through the interpreter. PictureCommand splits the flag word and
 * fills the request in a fixed order: look (colour, delay, zoom), picture numbers, place, and for
 * a show what is shown. TakeCornerForm runs after ReadLook and ReadPlace, so it overrides the zoom
 * and angle they read. Watch lines for the debug window are written just before RunPictureRequest
 * carries the request out.
 */
#include "commands/picture_command.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/game_state.h"
#include "data/storage/int_list.h"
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
    // Indexed by the operation's number, which PictureCommand limits to 0..3 before building a
    // request, so every index is in range.
    static constexpr const char* kNames[] = {"New", "Move", "Delete", "Delay Reset"};
    std::string name = LookupMessageText(kNames[size_t(r.operation)]);
    // A queue clear never shows a delay. Any other operation with a delay of 1 or more gets "(",
    // the looked-up "D", the number and ")"; for example, delay 30 adds the looked-up "D" followed
    // by 30 inside brackets.
    if (r.operation != Operation::kClearQueue && r.delay >= 1)
        name += "(" + LookupMessageText("D") + std::to_string(r.delay) + ")";
    // The refresh is requested only when WritePictureWatchLines returns true.
    if (WritePictureWatchLines(r.first, r.last, name)) RequestDebugWindowRefresh();
}

// The command's arguments: a missing one reads as 0, an operand as the value it names.
struct PictureArgs {
    Game_EventInterpreter& in;
    const IntList& args;
    size_t count() const { return args.size(); }
    // Reading past the list yields 0 instead of indexing out of range.
    int32_t Arg(size_t i) const { return i < args.size() ? args[i] : 0; }
    // A missing argument therefore resolves as operand 0, not as a plain 0.
    int32_t Operand(size_t i) const { return in.GetOperandValue(Arg(i)); }
};

bool ShowsOrMoves(const PictureRequest& r) {
    return r.operation == Operation::kShow || r.operation == Operation::kMove;
}

// The colour, the delay and the zoom of a show or a move.
void ReadLook(const PictureArgs& a, int32_t flags, PictureRequest& r) {
    // The colour is argument 13 and is read only when the command has at least 14 arguments;
    // otherwise the request keeps its default colour.
    if (a.count() > 13) {
        r.colour = a.Arg(13);
        if ((r.colour & kColourByChannelsFlag) != 0) {
            auto channel = [&](size_t i) { return std::clamp(a.Operand(i), 0, 200); };
            // Each channel is clamped to 0..200, so it fits in one byte, and the whole word, flag
            // bit included, is replaced. For example, channels 200, 100 and 0 give 200*65536 +
            // 100*256 + 0 = 13132800.
            r.colour = channel(16) * 65536 + channel(17) * 256 + channel(18);
        }
    }
    if (a.count() > 14) r.delay = a.Operand(14);
    // Bits 20..23 pick the zoom mode. Mode 0 sets both axes from 10, mode 1 only y, mode 2 only x,
    // mode 3 takes x from 10 and y from 19, and mode 4 keeps both. Modes 5..15 leave the request's
    // defaults.
    switch ((flags >> 20) & 15) {
        case 0:
            r.zoom_x = r.zoom_y = a.Operand(10);
            break;
        case 1:
            r.zoom_y = a.Operand(10);
            break;
        case 2:
            r.zoom_x = a.Operand(10);
            break;
        case 3:
            r.zoom_x = a.Operand(10);
            r.zoom_y = a.Operand(19);
            break;
        case 4:
            r.zoom_x = r.zoom_y = kKeepValue;
            break;
        default:
            break;
    }
}

// The first and last picture numbers; a range's last number sits where its operation keeps it.
void ReadNumbers(const PictureArgs& a, bool ranged, PictureRequest& r) {
    // First and last start equal, so a request without the range bit covers exactly one picture
    // number.
    r.first = r.last = a.Operand(2);
    if (!ranged) return;
    // The last number sits at argument 15 for show and move, 6 for erase and 3 for a queue clear.
    // When that argument is absent, the range stays a single number.
    if (ShowsOrMoves(r) && a.count() >= 16)
        r.last = a.Operand(15);
    else if (r.operation == Operation::kErase && a.count() >= 7)
        r.last = a.Operand(6);
    else if (r.operation == Operation::kClearQueue && a.count() >= 4)
        r.last = a.Operand(3);
    // Reversed bounds are accepted: 10 and 3 become the range 3..10.
    if (r.first > r.last) std::swap(r.first, r.last);
}

// The frames, pattern, opacity, place, angle and corners of a show or a move.
void ReadPlace(const PictureArgs& a, bool corner_form, PictureRequest& r) {
    r.frames = a.Operand(3);
    r.pattern = a.Operand(6);
    r.opacity = a.Operand(7);
    r.x = a.Operand(8);
    r.y = a.Operand(9);
    r.angle = a.Operand(11);
    if (corner_form) {
        // The first corner is the place from arguments 8 and 9; the other three corners come in
        // pairs from arguments 20..25.
        r.corners = {r.x,           r.y,           a.Operand(20), a.Operand(21),
                     a.Operand(22), a.Operand(23), a.Operand(24), a.Operand(25)};
    }
}

void TakeCornerForm(PictureRequest& r) {
    r.form = Form::kCorners;
    // Corner form overwrites the zoom and angle that ReadLook and ReadPlace read with kKeepValue.
    r.zoom_x = r.zoom_y = r.angle = kKeepValue;
}

// What a show shows: its divisions, placement, name and form. False when its source shows
// nothing.
bool ReadShown(const PictureArgs& a, int32_t flags, bool corner_form, PictureRequest& r) {
    Game_EventInterpreter& in = a.in;
    r.divisions_x = a.Operand(4);
    r.divisions_y = a.Operand(5);
    // The tiled-window bit wins when both placement bits are set; with neither bit set, the
    // placement stays the request's default.
    if ((flags & kTiledWindowFlag) != 0)
        r.placement = ShowPlacement::kTiledWindow;
    else if ((flags & kFollowsScrollFlag) != 0)
        r.placement = ShowPlacement::kFollowsScroll;
    const std::string text = in.CurrentCommand->StringArgs.empty()
                                 ? std::string()
                                 : std::string(in.CurrentCommand->StringArgs[0]);
    // Bits 4..7 choose the source. Sources 0 and 3 take text 0 as written, 1 takes the one-line
    // decoded string operand of argument 12, 4 takes the same operand fully decoded, and 2 expands
    // text 0 with the running event's ids. Sources 5..15 return false.
    const int32_t source = (flags >> 4) & 15;
    switch (source) {
        case 0:
        case 3:
            r.name = text;
            break;
        case 1:
            r.name = DecodeMessageTextOneLine(in.GetOperandString(a.Arg(12)));
            break;
        case 4:
            r.name = DecodeMessageText(in.GetOperandString(a.Arg(12)));
            break;
        case 2:
            r.name = ExpandMessageText(text, in.MapEventId(), in.CommonEventId(), in.MapId);
            break;
        default:
            return false;
    }
    // Sources 0 and 1 keep the default form unless the corner bit is set.
    if (source == 2)
        r.form = Form::kText;
    else if (source >= 3)
        r.form = Form::kShape;
    else if (corner_form)
        TakeCornerForm(r);
    return true;
}

}  // namespace

bool PictureCommand(Game_EventInterpreter& in) {
    const PictureArgs a{in, in.CurrentCommand->IntArgs};
    const int32_t flags = a.Arg(1);
    const int32_t operation = flags & 15;
    // Operations 4..15 end the command with true and do nothing.
    if (operation > 3) return true;
    PictureRequest r;
    r.operation = Operation(operation);
    const bool corner_form = (flags & kCornerFormFlag) != 0;
    // Only the exact value 1 in bits 16..19 makes the request relative.
    r.relative = ((flags >> 16) & 15) == 1;
    r.origin = (flags >> 12) & 15;

    if (ShowsOrMoves(r)) ReadLook(a, flags, r);
    if (r.operation == Operation::kErase) {
        if (a.count() >= 5) r.delay = a.Operand(4);
        // An erase keeps the picture's colour and reads its delay from argument 4 when at least 5
        // arguments exist.
        r.colour = kKeepColour;
    }
    ReadNumbers(a, (flags & kRangeFlag) != 0, r);
    if (ShowsOrMoves(r))
        ReadPlace(a, corner_form, r);
    else if (r.operation == Operation::kErase)
        r.frames = a.Operand(3);
    // Bits 8..11 choose the blend for every operation, including erase and queue clear.
    r.blend = PictureBlend((flags >> 8) & 15);
    if (r.operation == Operation::kShow) {
        if (!ReadShown(a, flags, corner_form, r)) return true;  // other sources show nothing
    } else if (r.operation == Operation::kMove && corner_form) {
        TakeCornerForm(r);
    }
    WriteWatchLines(r);
    // The command always returns true, whether the request runs or is skipped.
    RunPictureRequest(LivePictures(), r);
    return true;
}
