#include "core/errors/error_screen.h"

#include "core/errors/error_box.h"
#include "core/errors/error_log.h"
#include "core/errors/message_box.h"
#include "core/frame/kit_link.h"
#include "core/game_state.h"
#include "core/input/input_state.h"
#include "core/text/text_encoding.h"
#include "messages/message_dictionary.h"

namespace {

// Passes a held confirm button must stay held before it leaves the error.
constexpr int kHeldPassesToLeave = 10;
constexpr int kWaitPassMs = 16;

// What the debug log keeps of an error: its lines and where it happened, in the game's code page.
void AppendToDebugLog(const std::string& l1, const std::string& l2, const std::string& l3) {
    GameState& game = Game();
    std::string text = l1 + "\r\n" + l2 + "\r\n" + l3 + " -->[";
    if (game.run.RunningMapEventId != -1)
        text += "MapEv" + IntToText(game.run.RunningMapEventId) + "/";
    if (game.run.RunningCommonEventId != -1)
        text +=
            ReplaceAll(LookupMessageText("ｺﾓﾝ%d/"), "%d", IntToText(game.run.RunningCommonEventId));
    text += ReplaceAll(LookupMessageText("%d行]"), "%d", IntToText(game.run.RunningLine));
    text += "\r\n";
    game.globals.DebugLogText += Utf8ToCodePage(CurrentLocaleName(), text);
}

// Only the newest errors are kept for the box: the one that ends a start is reported last.
constexpr size_t kUnshownErrorsKept = 3;

// Errors reported while the error screen stays quiet (during the start-up, a re-initialisation
// or a reset), each as its lines joined by CR LF, newest last.
struct UnshownErrors {
    std::vector<std::string> Texts;
};

struct ErrorCount {
    uint64_t Reported = 0;
};

std::vector<std::string>& KeptErrors() {
    return Game().Part<UnshownErrors>().Texts;
}

void KeepUnshownError(const std::string& l1, const std::string& l2, const std::string& l3) {
    std::string text = l1;
    for (const std::string* line : {&l2, &l3}) {
        if (!line->empty()) text += "\r\n" + *line;
    }
    std::vector<std::string>& kept = KeptErrors();
    if (kept.size() >= kUnshownErrorsKept) kept.erase(kept.begin());
    kept.push_back(std::move(text));
}

// Stops every interpreter for the rest of the frame and ends the game.
void EndGameFromErrorScreen() {
    SystemControl& control = Game().control;
    control.CommandCounter = kCommandLimitPerFrame;
    control.RunState = -1;
}

ErrorBoxReport CoreErrorBox() {
    ErrorBoxReport report;
    report.Opening = [](bool) {};
    report.Draw = DrawErrorBoxOverKit;
    report.Wait = [] { WaitForErrorConfirmation(); };
    return report;
}

}  // namespace

void StripProgramFolder(const std::string& folder, std::string& line1, std::string& line2,
                        std::string& line3) {
    if (folder.empty()) return;
    size_t at = line1.find(folder);
    if (at != std::string::npos) line1 = line1.substr(at + folder.size());
    if (line2.starts_with(folder)) line2.erase(0, folder.size());
    if (line3.starts_with(folder)) line3.erase(0, folder.size());
}

void ForgetUnshownErrors() {
    KeptErrors().clear();
}

void ShowUnshownErrors() {
    std::vector<std::string>& kept = KeptErrors();
    if (kept.empty()) return;
    std::string text;
    for (const std::string& error : kept) text += (text.empty() ? "" : "\r\n\r\n") + error;
    kept.clear();
    ShowMessageBox("Error!", text, MessageBoxButtons::Ok);
}

size_t ErrorLineSplitPoint(const std::string& line) {
    size_t at = line.size() / 2;
    while (at > 0 && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) --at;
    return at;
}

uint64_t ReportedErrorCount() {
    return Game().Part<ErrorCount>().Reported;
}

ErrorBoxReport& ErrorBox() {
    // Wiring between the libraries: it holds no game state.
    static ErrorBoxReport report = CoreErrorBox();
    return report;
}

void ResetErrorBox() {
    ErrorBox() = CoreErrorBox();
}

ErrorWaitEnd WaitForErrorConfirmation() {
    int held_passes = 0;
    for (;;) {
        if (!ProcessWindowMessages() || !ProcessWindowMessages()) {
            EndGameFromErrorScreen();
            return ErrorWaitEnd::kWindowClosed;
        }
        UpdateInput();
        const InputState& in = Input();
        if (in.FunctionHeld[11] != 0 || in.FunctionHeld[12] != 0) return ErrorWaitEnd::kResetKeys;
        if (in.ButtonsPressed[kButtonDecide] != 0 || in.MousePressed[0] != 0)
            return ErrorWaitEnd::kConfirmed;
        if (in.Buttons[kButtonDecide] != 0 || in.MouseHeld[0] != 0) {
            if (++held_passes > kHeldPassesToLeave) return ErrorWaitEnd::kConfirmed;
        } else {
            held_passes = 0;
        }
        SleepMilliseconds(kWaitPassMs);
    }
}

void ShowErrorScreen(bool flush, std::string line1, std::string line2, std::string line3) {
    GameState& game = Game();
    ++game.Part<ErrorCount>().Reported;
    if (game.control.ResetFlag != 0 || game.control.RunState <= 0) {
        KeepUnshownError(line1, line2, line3);
        return;
    }
    // Copied: a report may replace the table while it runs.
    const ErrorBoxReport box = ErrorBox();
    box.Opening(flush);
    StripProgramFolder(game.globals.ProgramFolder, line1, line2, line3);
    WriteErrorLog(line1);
    WriteErrorLog(line2);
    WriteErrorLog(line3);
    WriteErrorLog(kErrorLogSeparator);
    if (WindowClosing() || game.control.RunState == -1) {
        EndGameFromErrorScreen();
        return;
    }
    box.Draw(line1, line2, line3);
    FlipScreen();
    AppendToDebugLog(line1, line2, line3);
    game.control.LastErrorText = line1 + "\n" + line2 + "\n" + line3;
    box.Wait();
}
