#include "commands/system_command.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "commands/file_commands.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/text/message_text.h"
#include "save/services/save_services.h"

namespace {

enum SystemSubCode : int32_t {
    kRestart = 14,
    kMakeFolder = 16,
    kScreenshot = 17,
    kCopy = 18,
    kTileImageSetting = 20,
};

constexpr int kScreenshotQuality = 95;

// Ends the run the ordinary way (saves, images, sounds and fonts released, "Game.ini" written);
// the player then starts its own executable again.
void RequestRestart(Game_EventInterpreter& in) {
    Interpreters().RestartRequested = true;
    Game().control.RunState = -1;
    in.EndCommandList();
}

// A decimal number at the start of `text` (blanks and a sign allowed); 0 when there is none.
int32_t DecimalOf(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// The text of `rest` up to `separator`; `rest` keeps what follows it (nothing when it is
// missing).
std::string TakeUntil(std::string& rest, const std::string& separator) {
    const size_t at = rest.find(separator);
    std::string part = rest.substr(0, at);
    rest = at == std::string::npos ? std::string() : rest.substr(at + separator.size());
    return part;
}

void ShowFormatError(const std::string& line1) {
    ShowErrorScreen(false, line1, FormatProcessingLocation(), "");
}

}  // namespace

bool ApplyTileImageSetting(const std::string& text) {
    SystemState& state = Game().state;
    if (text == "RESET") {
        state.TileImageNames.clear();
        for (std::vector<int32_t>& list : state.TileLists) list.clear();
        return true;
    }
    if (text.find("=>") == std::string::npos) return false;
    std::string rest = text;
    const std::string name = TakeUntil(rest, "=>");
    const int32_t k = DecimalOf(TakeUntil(rest, ","));
    const int32_t a = DecimalOf(TakeUntil(rest, ","));
    const int32_t b = DecimalOf(TakeUntil(rest, "/"));
    const int32_t c = DecimalOf(TakeUntil(rest, ","));
    const int32_t d = DecimalOf(TakeUntil(rest, ","));
    if (k <= 0 || k >= 100000) return true;  // k of 0 or less names no entry
    const size_t i = size_t(k) + 1;
    if (state.TileImageNames.size() < i + 1) state.TileImageNames.resize(i + 1);
    for (std::vector<int32_t>& list : state.TileLists)
        if (list.size() < i + 1) list.resize(i + 1, 0);
    state.TileImageNames[i] = name;
    state.TileLists[0][i] = a;
    state.TileLists[1][i] = b;
    state.TileLists[2][i] = std::max(1, c);
    state.TileLists[3][i] = std::max(1, d);
    Game().control.TileSetChanged = 1;
    return true;
}

bool RestartGame(Game_EventInterpreter& in) {
    FlushSaveSlots();
    RequestRestart(in);
    return false;
}

bool RunSystemCommand(Game_EventInterpreter& in) {
    const int32_t sub_code = CommandArg(*in.CurrentCommand, 1);
    const std::string raw(CommandText(*in.CurrentCommand, 0));
    auto expanded = [&] {
        return ExpandMessageText(raw, in.ThisMapEventId, in.ThisCommonEventId, in.MapId);
    };
    switch (sub_code) {
        case kRestart:
            // Unlike 1001 the pending saves are not written first (the shutdown still writes
            // them, so nothing is lost).
            RequestRestart(in);
            return false;
        case kMakeFolder:
            MakeFolderInGame(raw);
            break;
        case kScreenshot:
            // A failure is not reported.
            SaveScreenshotInGame(expanded(), ScreenshotFormat::kJpeg, kScreenshotQuality, false);
            break;
        case kCopy: {
            std::string rest = expanded();
            if (rest.find(">>") == std::string::npos) {
                ShowFormatError("[Copy Error] Not found \">>\"");
                break;
            }
            const std::string source = TakeUntil(rest, ">>");
            CopyFileInGame(source, rest, false);
            break;
        }
        case kTileImageSetting:
            if (!ApplyTileImageSetting(expanded()))
                ShowFormatError("[MapSetting Error] Not found \"=>\"");
            break;
        default:
            break;
    }
    return true;
}
