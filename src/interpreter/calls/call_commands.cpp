/*
 * Runs the event commands that call or reserve map events and common events. A target below
 * 500,000 names a map event page (-1 the map event running the interpreter), 500,000 to 599,999 a
 * common event by number, and 600,000 and up a common event relative to the caller's. After the
 * lookup and the depth checks, a call replaces the interpreter's children with one new child, one
 * call level deeper. For a common event, StartCommonEventCall first copies the number and text
 * arguments into the event's self variables and records where its return value goes.
 * CallCommonEventByName finds the event through the name index or an extra common file, and
 * ReserveEventCommand only records a start request.
 */
#include "interpreter/calls/call_commands.h"

#include <string>
#include <utility>
#include <vector>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "data/common/common_event.h"
#include "interpreter/calls/extra_common_files.h"
#include "interpreter/interpreter/event_world.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/text/message_text.h"
#include "interpreter/variables/variable_ids.h"
#include "interpreter/variables/variable_store.h"
#include "messages/message_dictionary.h"

namespace {

using namespace variable_ids;

constexpr int32_t kCommonTargetBase = 500'000;
// From here up a target counts from the caller's common event, with 600,100 naming that event
// itself.
constexpr int32_t kRelativeCommonTargetBase = 600'000;
constexpr int32_t kRelativeCommonTargetSelf = 600'100;
// Set in argument 2 when the call stores the event's return value.
constexpr uint32_t kReturnValueBit = 1u << 24;
// Set in argument 2 of a call by name when the name goes through message expansion first.
constexpr uint32_t kExpandNameBit = 1u << 8;

bool TestPlay() {
    return Game().globals.TestPlayFlag != 0;
}

int32_t CommonEventCount() {
    return int32_t(GameCommonEvents().Events.size());
}

// The name is shown only when `id` indexes the list; otherwise it is empty.
void ReportDepthRefused(int32_t id) {
    const CommonEventList& list = GameCommonEvents();
    const std::string name =
        id >= 0 && size_t(id) < list.Events.size() ? list.Events[size_t(id)].Name : std::string();
    ShowErrorScreen(true,
                    LookupMessageText("【エラー】コモンイベント呼び出しが500階層を超えたため、以下"
                                      "のイベントは呼び出されませんでした。"),
                    FormatMessageText(LookupMessageText("コモンイベント %d [%s]"), {id, name}),
                    FormatProcessingLocation());
}

// A new child of `in`, set up to run `commands`.
Game_EventInterpreter& AppendChild(Game_EventInterpreter& in,
                                   const std::vector<EventCommand>* commands, int32_t map_event,
                                   int32_t common_event) {
    // Clearing first destroys any earlier child, so the new one is the only child and the
    // reference to it stays valid.
    in.Children.clear();
    in.Children.emplace_back();
    Game_EventInterpreter& child = in.Children.back();
    child.SetupInterpreter(commands, map_event, common_event);
    child.Parent = &in;
    child.IsParallel = in.IsParallel;
    // The depth checks of the callers read this count.
    child.CallDepth = in.CallDepth + 1;
    return child;
}

// Steps shared by the common-event forms of 210 and 300: the arguments, the child and the
// return value. `id` is a valid common event.
void StartCommonEventCall(Game_EventInterpreter& in, int32_t id) {
    const EventCommand& command = *in.CurrentCommand;
    const uint32_t word = uint32_t(CommandArg(command, 2));
    const int32_t numbers = int32_t(word & 15);
    // Bits 0-3 count the number arguments, bits 4-7 the text arguments, bits 12 up flag expanded
    // texts, and bit 24 asks for a return value. For example, 0x01001021 gives one number
    // (argument 3), an expanded text 0 (command text 1), text 1 from argument 5, and the receiver
    // in argument 6.
    const int32_t texts = int32_t((word >> 4) & 15);
    VariableStore& store = GameVariables();
    // Each common event owns 100 self variables from kCommonSelfBase + id * 100: numbers go to
    // slots 0 up, texts to slots 5 up.
    const int32_t self_base = kCommonSelfBase + id * 100;
    for (int32_t i = 0; i < numbers; ++i) {
        store.StoreVariable(self_base + i, in.GetOperandValue(CommandArg(command, size_t(3 + i))));
    }
    for (int32_t j = 0; j < texts; ++j) {
        std::string text;
        if ((word >> (12 + j)) & 1) {
            text = ExpandMessageText(store, std::string(CommandText(command, size_t(1 + j))),
                                     in.MapEventId(), in.CommonEventId(), in.MapId);
        } else {
            text = in.GetOperandString(CommandArg(command, size_t(3 + numbers + j)));
        }
        store.StoreStringVariable(self_base + 5 + j, nullptr, text);
    }

    const CommonEvent& event = GameCommonEvents().Events[size_t(id)];
    // The child runs the event's command list where it is stored and keeps the caller's map event
    // id.
    Game_EventInterpreter& child = AppendChild(in, &event.Commands, in.MapEventId(), id);
    child.IsMain = in.IsMain;

    // Cleared before the checks below, so a call without a return value keeps nothing from an
    // earlier call.
    in.ReturnTarget = 0;
    in.ReturnSource = 0;
    const int32_t slot = event.ReturnVariable;
    // A slot outside 0 to 99 would name another common event's variables: no return.
    if ((word & kReturnValueBit) == 0 || slot < 0 || slot > 99) return;
    const int32_t receiver = CommandArg(command, size_t(3 + numbers + texts));
    const MappedVariableId mapped =
        MapRelativeForStore(receiver, in.MapEventId(), in.CommonEventId());
    // The child is already set up, so the called event still runs, only without a return value.
    if (mapped.mapping == RelativeMapping::NoMapEvent) {
        ShowErrorScreen(
            true,
            FormatMessageText(LookupMessageText("マップEvのセルフ変数に格納しようとしましたが、"
                                                "呼出元マップEvがありませんでした => %d"),
                              {receiver}),
            FormatProcessingLocation(), "");
        return;
    }
    // For id 3 and slot 2 the source is kCommonSelfBase + 302; the target is the receiver after
    // relative mapping.
    in.ReturnSource = self_base + slot;
    in.ReturnTarget = mapped.id;
}

void CallMapEvent(Game_EventInterpreter& in, int32_t target) {
    const EventCommand& command = *in.CurrentCommand;
    const int32_t id = target == -1 ? in.MapEventId() : target;
    // The message below shows this page number one higher.
    const int32_t page = in.GetOperandValue(CommandArg(command, 2));
    std::vector<EventCommand> commands;
    // The page's commands are copied here and then moved into the child, which runs its own list.
    if (id < 0 || !TheEventWorld().CopyMapEventPage(id, page, commands)) {
        if (TestPlay()) {
            ShowErrorScreen(
                true, LookupMessageText("【テストプレイ専用エラー】"),
                FormatMessageText(
                    LookupMessageText("存在しないマップEv%d,ページ%dを呼び出そうとしました"),
                    {target, page + 1}),
                "");
        }
        return;
    }
    // The depth is checked after the lookup, so a missing page is reported first.
    if (in.CallDepth > kCallDepthLimit) {
        ShowErrorScreen(true,
                        LookupMessageText("【エラー】コモンイベント呼び出しが500階層を超えたため、"
                                          "以下のイベントは呼び出されませんでした。"),
                        FormatProcessingLocation(), "");
        return;
    }
    // An empty page still gets one end-of-list command, so the child's list is never empty.
    if (commands.empty()) {
        commands.emplace_back();
        commands.back().IntArgs = {kEndOfCommandList};
    }
    in.Children.clear();
    in.Children.emplace_back();
    Game_EventInterpreter& child = in.Children.back();
    // Moved before SetupInterpreter, which gets a pointer to the child's own list, with -1 as the
    // common event id.
    child.OwnCommands = std::move(commands);
    child.SetupInterpreter(&child.OwnCommands, id, -1);
    child.Parent = &in;
    child.IsParallel = in.IsParallel;
    // Counted for the depth limit only: a called map event is never the main interpreter's own
    // work.
    child.CallDepth = in.CallDepth + 1;
    in.ReturnTarget = 0;
    in.ReturnSource = 0;
}

}  // namespace

// Gives -1 below 500,000. A relative target is clamped to the list: from common event 7, 600,098
// gives 5, and 600,105 gives 12, or the last index if there are fewer events.
int32_t CommonEventTarget(const Game_EventInterpreter& in, int32_t target) {
    if (target < kCommonTargetBase) return -1;
    if (target < kRelativeCommonTargetBase) return target - kCommonTargetBase;
    const int64_t id = int64_t(in.CommonEventId()) + target - kRelativeCommonTargetSelf;
    const int64_t last = int64_t(CommonEventCount()) - 1;
    return int32_t(id < 0 ? 0 : (id > last ? last : id));
}

// Returns true in every case, including refused and missing calls.
bool CallEvent(Game_EventInterpreter& in) {
    const int32_t target = in.GetOperandValue(CommandArg(*in.CurrentCommand, 1));
    if (target < kCommonTargetBase) {
        CallMapEvent(in, target);
        return true;
    }
    const int32_t id = CommonEventTarget(in, target);
    if (id < 0 || id >= CommonEventCount()) {
        // A missing event is reported only in test play; otherwise the command does nothing.
        if (TestPlay()) {
            ShowErrorScreen(
                true, LookupMessageText("【テストプレイ専用エラー】"),
                FormatMessageText(LookupMessageText("存在しないコモンEv%dを呼び出そうとしました"),
                                  {target}),
                "");
        }
        return true;
    }
    if (in.CallDepth > kCallDepthLimit) {
        ReportDepthRefused(id);
        return true;
    }
    StartCommonEventCall(in, id);
    return true;
}

// Records a start instead of calling. A later common-event request overwrites an earlier one, and
// a negative map target, -1 included, is dropped.
bool ReserveEventCommand(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    const int32_t target = in.GetOperandValue(CommandArg(command, 1));
    if (target >= kCommonTargetBase) {
        const int32_t id = CommonEventTarget(in, target);
        // A common event the list does not hold is not reserved.
        if (id >= 0 && id < CommonEventCount()) Game().control.RequestedCommonEvent = id;
        return true;
    }
    const int32_t page = in.GetOperandValue(CommandArg(command, 2));
    if (target >= 0) TheEventWorld().RequestMapEventStart(target, page);
    return true;
}

bool CallCommonEventByName(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    const uint32_t word = uint32_t(CommandArg(command, 2));
    std::string name(CommandText(command, 0));
    if ((word & kExpandNameBit) != 0) {
        name =
            ExpandMessageText(GameVariables(), name, in.MapEventId(), in.CommonEventId(), in.MapId);
    }
    int32_t id = -1;
    const CommonEventList& list = GameCommonEvents();
    // A name containing ".common" anywhere goes to CallExtraCommonFile, and its id is checked like
    // an index entry. A name missing from the index does nothing.
    if (name.find(".common") == std::string::npos) {
        const auto found = list.CommonEventNameIndex.find(name);
        if (found == list.CommonEventNameIndex.end()) return true;
        id = found->second;
    } else {
        id = CallExtraCommonFile(in, name);
    }
    // An index entry left from before a reload of the common events names nothing.
    if (id < 0 || id >= CommonEventCount()) return true;
    // Above kNamedCallDepthLimit the call is refused. Above kCallDepthLimit only a warning is
    // shown, and the call still starts.
    if (in.CallDepth > kNamedCallDepthLimit) {
        ReportDepthRefused(id);
        return true;
    }
    if (in.CallDepth > kCallDepthLimit) {
        ShowErrorScreen(true,
                        LookupMessageText("コモン挿入：500階層以上呼び出そうとしています！処理を見"
                                          "直してください。"),
                        FormatProcessingLocation(), "");
    }
    StartCommonEventCall(in, id);
    return true;
}
