#include "interpreter/calls/extra_common_files.h"

#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/files/safe_path.h"
#include "core/game_state.h"
#include "core/text/text_encoding.h"
#include "data/common/common_event.h"
#include "interpreter/interpreter/event_world.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/precompiler/common_event_accelerator.h"
#include "interpreter/variables/variable_store.h"
#include "kit/files/file_layer.h"
#include "messages/message_dictionary.h"

// Growing the list moves the common events; their command lists keep their storage only when
// the move does not copy them.
static_assert(std::is_nothrow_move_constructible_v<CommonEvent>);

namespace {

void VisitWithChildren(Game_EventInterpreter& in,
                       const std::function<void(Game_EventInterpreter&)>& visit) {
    visit(in);
    for (Game_EventInterpreter& child : in.Children) VisitWithChildren(child, visit);
}

// The interpreters that run a common event's list straight from the list (not a copy), with the
// common event each runs.
std::vector<std::pair<Game_EventInterpreter*, size_t>> ListUsers(const CommonEventList& list) {
    std::map<const std::vector<EventCommand>*, size_t> index;
    for (size_t i = 0; i < list.Events.size(); ++i) index.emplace(&list.Events[i].Commands, i);
    std::vector<std::pair<Game_EventInterpreter*, size_t>> users;
    ForEachInterpreter([&](Game_EventInterpreter& in) {
        const auto found = index.find(in.CommandList);
        if (found != index.end()) users.emplace_back(&in, found->second);
    });
    return users;
}

void ReportError(const std::string& line1, const std::string& line2) {
    ShowErrorScreen(true, line1, line2, FormatProcessingLocation());
}

// Gives every new common event its self variables.
void SizeCommonSelfTables(int32_t start, int32_t count) {
    VariableStore& store = GameVariables();
    for (int32_t i = start; i < count; ++i) {
        if (size_t(i) < store.CommonSelfNumbers.size()) {
            store.CommonSelfNumbers[size_t(i)].assign(VariableStore::kCommonSelfNumberCount, 0);
        } else {
            store.CommonSelfNumbers.resize(
                size_t(i) + 1, std::vector<int32_t>(VariableStore::kCommonSelfNumberCount, 0));
        }
        if (size_t(i) < store.CommonSelfStrings.size()) {
            store.CommonSelfStrings[size_t(i)].assign(VariableStore::kCommonSelfTextCount,
                                                      std::string());
        } else {
            store.CommonSelfStrings.resize(
                size_t(i) + 1, std::vector<std::string>(VariableStore::kCommonSelfTextCount));
        }
    }
}

}  // namespace

void ForEachInterpreter(const std::function<void(Game_EventInterpreter&)>& visit) {
    VisitWithChildren(MainInterpreter(), visit);
    for (CommonEventTrigger& trigger : Interpreters().CommonEventTriggers) {
        for (Game_EventInterpreter& in : trigger.Interpreter) VisitWithChildren(in, visit);
    }
    TheEventWorld().ForEachMapInterpreter(
        [&](Game_EventInterpreter& in) { VisitWithChildren(in, visit); });
}

int32_t CallExtraCommonFile(Game_EventInterpreter& in, const std::string& name) {
    if (in.IsMain == 0) {
        ShowErrorScreen(true,
                        LookupMessageText(
                            "【エラー】並列イベント中では.commonファイルの読み込みはできません。"),
                        FormatProcessingLocation(), "");
        return -1;
    }
    if (Game().globals.TestPlayFlag != 0) {
        ReportError(LookupMessageText("【テストプレイ専用メッセージ】.commonファイル読み込み機能"
                                      "は2.00でサポート対象外になりました。"),
                    LookupMessageText("正常動作は保証できませんのでご了承ください"));
    }
    CommonEventList& list = GameCommonEvents();
    const auto known = list.CommonEventNameIndex.find(name);
    // An entry from before a reload of the common events may lie beyond the list: load again.
    if (known != list.CommonEventNameIndex.end() && known->second >= 0 &&
        size_t(known->second) < list.Events.size()) {
        return known->second;
    }
    if (!IsSafeRelativePath(name) || !StaysInsideFolderOnDisk(Game().globals.ProgramFolder, name)) {
        ShowErrorScreen(true,
                        LookupMessageText("エラー：ゲームフォルダ外部にはファイル出力/読込はできま"
                                          "せん([./]も使えません)"),
                        name, FormatProcessingLocation());
        return -1;
    }
    if (!kit::FileExists(name)) return -1;

    const int32_t start = int32_t(list.Events.size());
    const auto users = ListUsers(list);
    const int32_t count = LoadExtraCommonEvents(list, name, start);
    if (count < 0) {
        // A damaged file may have added some of its events: the list goes back to what it was.
        ResizeCommonEventList(list, start);
    }
    // The list may have moved: every interpreter that runs a common event straight from it
    // is pointed at the list again (the commands themselves kept their storage).
    for (const auto& [user, index] : users) user->CommandList = &list.Events[index].Commands;
    if (count < 0) {
        ReportError(
            FormatMessageText(LookupMessageText("コモンイベントファイル \"%s\"が破損しています。"),
                              {name}),
            "");
        return -1;
    }
    const int32_t end = int32_t(list.Events.size());
    SizeCommonSelfTables(start, end);
    list.CommonEventNameIndex.Set(name, start);
    list.CommonFileIndex[name] = start;
    for (int32_t i = start; i < start + count && i < end; ++i) {
        const std::string& event_name = list.Events[size_t(i)].Name;
        if (!event_name.empty()) list.CommonEventNameIndex.Set(event_name, i);
    }
    PrecompileCommonEvents(GameVariables());
    return start;
}
