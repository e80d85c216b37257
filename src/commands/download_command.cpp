/*
 * Handles the open-address-or-download command. The address, file name and POST text are expanded
 * with value codes only. The address and POST text are moved to the locale's code page unless the
 * options and the game data both keep them UTF-8. Target -4 opens an http or https address in the
 * browser and stops there. Any other target needs a file path that stays below the program folder,
 * after which a DownloadRequest is filled and handed to StartDownload, with the interpreter's wait
 * flag when asked.
 */
#include "commands/download_command.h"

#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/files/safe_path.h"
#include "core/game_state.h"
#include "core/text/text_encoding.h"
#include "data/settings/game_settings.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/text/message_text.h"
#include "kit/backend/backend.h"
#include "messages/message_dictionary.h"
#include "net/services/download_services.h"

namespace {

// Integer 1.
constexpr int32_t kToStringVariable = 1 << 0;
constexpr int32_t kWaitForEnd = 1 << 1;
// Integer 3.
constexpr int32_t kAddressKeepsUtf8 = 1 << 1;
constexpr int32_t kEncodeQuery = 1 << 2;
constexpr int32_t kSendPost = 1 << 4;
constexpr int32_t kPostKeepsUtf8 = 1 << 5;
constexpr int32_t kEncodePost = 1 << 6;
constexpr int32_t kReceivedTextIsUtf8 = 1 << 8;

// The target that opens the address in the browser.
constexpr int32_t kBrowserTarget = -4;

std::string ExpandValueCodes(Game_EventInterpreter& in, std::string_view text) {
    ExpandOptions options;
    options.value_codes_only = true;
    return ExpandMessageText(std::string(text), in.MapEventId(), in.CommonEventId(), in.MapId,
                             options);
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

void Report(const std::string& line1, const std::string& line2) {
    ShowErrorScreen(true, line1, line2, FormatProcessingLocation());
}

}  // namespace

bool OpenUrlOrDownload(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    const int32_t flags = CommandArg(command, 1);
    const bool has_options = command.IntArgs.size() > 3;
    const int32_t options = has_options ? CommandArg(command, 3) : 0;
    const bool data_is_utf8 = IsGameDataUtf8() != 0;
    // A text stays UTF-8 only when the options integer exists, its bit is set and the game data is
    // UTF-8.
    const auto keeps_utf8 = [&](int32_t bit) {
        return has_options && (options & bit) && data_is_utf8;
    };

    std::string address = ExpandValueCodes(in, CommandText(command, 0));
    const std::string file = DecodeMessageText(ExpandValueCodes(in, CommandText(command, 1)));

    int32_t target = CommandArg(command, 2);
    // Targets 1'600'000 to 1'699'999 are rewritten with the common event id. For example,
    // 1'600'005 in common event 3 becomes 15'000'305.
    if (target >= 1'600'000 && target <= 1'699'999) {
        target = 15'000'000 + in.CommonEventId() * 100 + target % 100;
    }
    if (!keeps_utf8(kAddressKeepsUtf8)) address = Utf8ToCodePage(CurrentLocaleName(), address);

    DownloadRequest request;
    // Received text is read from the code page unless its UTF-8 bit and UTF-8 game data both hold.
    request.from_code_page = !keeps_utf8(kReceivedTextIsUtf8);
    if (has_options) {
        // Only the part after the first '?' is URL-encoded: "a?b c" keeps "a?" and encodes "b c".
        const size_t query = address.find('?');
        if ((options & kEncodeQuery) && query != std::string::npos) {
            address = address.substr(0, query + 1) + UrlEncode(address.substr(query + 1));
        }
        // POST needs its bit and a third string argument. Its text is expanded, decoded, converted
        // and then, if its bit is set, URL-encoded, in that order.
        if ((options & kSendPost) && command.StringArgs.size() >= 3) {
            request.post = true;
            std::string post = DecodeMessageText(ExpandValueCodes(in, CommandText(command, 2)));
            if (!keeps_utf8(kPostKeepsUtf8)) post = Utf8ToCodePage(CurrentLocaleName(), post);
            if (options & kEncodePost) post = UrlEncode(post);
            request.post_text = std::move(post);
        }
    }

    // The browser target checks only the address prefix, not the file path, and never starts a
    // download.
    if (target == kBrowserTarget) {
        if (StartsWith(address, "http://") || StartsWith(address, "https://")) {
            kit::CurrentBackend().OpenUrl(address);
        } else {
            Report(
                LookupMessageText("【ダウンロード】「http://」または「https://」から始まるURL以外を"
                                  "開くことはできません。"),
                address);
        }
        return true;
    }

    // Downloads need a file path below the program folder, even when the result goes only into a
    // string variable.
    if (!IsSafeRelativePath(file) || !StaysInsideFolderOnDisk(Game().globals.ProgramFolder, file)) {
        Report(LookupMessageText(
                   "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
               file);
        return true;
    }
    request.url = std::move(address);
    request.path = file;
    request.memory_only = (flags & kToStringVariable) != 0;
    request.target = target;
    request.map_event_id = in.MapEventId();
    request.common_event_id = in.CommonEventId();
    request.map_id = in.MapId;
    // With the wait bit, the interpreter's WaitingForDownload field is handed over; otherwise no
    // flag is passed.
    int32_t* wait_flag = (flags & kWaitForEnd) ? &in.WaitingForDownload : nullptr;
    // A failed start is reported with the address as written in the command, before expansion.
    if (!StartDownload(request, wait_flag)) {
        Report(LookupMessageText(
                   "前のインターネット接続が未終了です、以下のURLに接続できませんでした"),
               std::string(CommandText(command, 0)));
    }
    return true;
}
