/*
 * Runs the test-play debug window. CreateDebugWindow opens the backend's tool window beside the
 * main one and resets the record. Once per frame, DebugWindowWantsRefresh drains the window's
 * input and scrolls and redraws. RefreshDebugWindow rebuilds the record's lines from the log's
 * tail. PresentDebugWindow draws only from the record, so every change to lines or scroll passes
 * through ClampScroll first.
 */
#include "presentation/testplay/debug_window.h"

#include <algorithm>

#include "core/errors/error_screen.h"
#include "core/files/file_utils.h"
#include "core/game_state.h"
#include "core/text/debug_font.h"
#include "core/text/text_encoding.h"
#include "interpreter/text/message_text.h"
#include "kit/backend/backend.h"
#include "messages/message_dictionary.h"
#include "presentation/testplay/debug_window_layout.h"

namespace layout = debug_window_layout;

namespace {

constexpr const char* kCaption = "デバッグウィンドウ";
constexpr const char* kLogFileName = "DebugLog.txt";

// The log's text split at its line breaks (CR LF, or a lone LF); a final break opens no line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Example: "a\r\nb\n" gives "a" (the CR is dropped), then "b"; start then equals the size and
    // the loop ends. An empty text gives no lines, and "\n\n" gives two empty ones.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.push_back(text.substr(start, stop - start));
        start = end + 1;
    }
    return lines;
}

int LastFirstLine(const DebugWindowRecord& window) {
    // Zero whenever every line fits, so the top line never goes negative.
    return std::max(0, static_cast<int>(window.Lines.size()) - layout::kVisibleLines);
}

int LastScrollX(const DebugWindowRecord& window) {
    // The text's width plus padding on both sides, less the area's width; zero when the text fits.
    return std::max(0, window.TextWidth + 2 * layout::kTextPadding - layout::kTextWidth);
}

void ClampScroll(DebugWindowRecord& window) {
    // Both upper bounds are at least 0, so std::clamp always gets lo <= hi.
    window.FirstLine = std::clamp(window.FirstLine, 0, LastFirstLine(window));
    window.ScrollX = std::clamp(window.ScrollX, 0, LastScrollX(window));
}

bool Inside(int x, int y, int left, int top, int width, int height) {
    return x >= left && y >= top && x < left + width && y < top + height;
}

// A click on one of the scroll bars: the arrows step, the track pages.
bool ScrollByClick(DebugWindowRecord& window, int x, int y) {
    using namespace layout;
    if (Inside(x, y, kVBarX, kTextTop, kScrollBar, kTextHeight)) {
        // The track pages by which half of the track was clicked, not by where the thumb is.
        // Positions may leave their range here, and the caller clamps them.
        if (y < kTextTop + kScrollBar)
            window.FirstLine -= 1;
        else if (y >= kTextTop + kTextHeight - kScrollBar)
            window.FirstLine += 1;
        else if (y < kTextTop + kTextHeight / 2)
            window.FirstLine -= kVisibleLines;
        else
            window.FirstLine += kVisibleLines;
        return true;
    }
    if (Inside(x, y, kTextLeft, kHBarY, kTextWidth, kScrollBar)) {
        if (x < kTextLeft + kScrollBar)
            window.ScrollX -= kHorizontalStep;
        else if (x >= kTextLeft + kTextWidth - kScrollBar)
            window.ScrollX += kHorizontalStep;
        else if (x < kTextLeft + kTextWidth / 2)
            window.ScrollX -= kTextWidth;
        else
            window.ScrollX += kTextWidth;
        return true;
    }
    return false;
}

}  // namespace

DebugWindowRecord& DebugWindowState() {
    return Game().Part<DebugWindowRecord>();
}

std::string DebugLogTail(std::string_view log) {
    // Example: a 2500-byte log shows bytes 500 to 2499; a shorter log is shown whole.
    const size_t start = log.size() > kDebugLogShownBytes ? log.size() - kDebugLogShownBytes : 0;
    return UnescapeBackslashTokens(std::string(log.substr(start)));
}

std::string DebugLogFileText(std::string_view log) {
    return UnescapeBackslashTokens(ReplaceAll(log, "\r\n", "\n"));
}

DebugWindowPlace PlaceDebugWindow(int main_x, int main_y, int main_width, int monitor_right) {
    // Example: main_x 100 and width 640 give 742; a monitor right edge of 1920 caps it at 1720, so
    // 742 stays.
    int x = main_x + main_width + 2;
    // A monitor that was not found at start-up (no width) would push the window far to the left.
    if (monitor_right > 0) x = std::min(x, monitor_right - 200);
    return {x, main_y};
}

void CreateDebugWindow() {
    GameState& game = Game();
    DebugLogWindow& log_window = DebugLogWindowState();
    // In full screen the game covers the display; a window beside it could not be seen.
    if (log_window.Open || game.globals.WindowMode == 0) return;
    kit::Backend& backend = kit::CurrentBackend();
    ScreenRect& monitor = game.globals.StartupMonitorRect;
    // An all-zero rectangle means no monitor is recorded yet. If the pointer's display is not
    // found, it stays zero and PlaceDebugWindow sets no limit.
    if (monitor.right == 0 && monitor.left == 0) {
        // The monitor under the pointer, recorded once, the first time the window opens.
        const std::vector<kit::DesktopRect> displays = backend.Displays();
        const int under = backend.DisplayUnderPointer();
        if (under >= 0 && under < static_cast<int>(displays.size())) {
            const kit::DesktopRect& d = displays[static_cast<size_t>(under)];
            monitor = {d.x, d.y, d.x + d.width, d.y + d.height};
        }
    }
    const kit::DesktopRect main = backend.GetWindowRect();
    const DebugWindowPlace place = PlaceDebugWindow(main.x, main.y, main.width, monitor.right);
    // When the tool window fails to open, nothing is reset and Open stays false.
    if (!backend.OpenToolWindow(kCaption, {place.x, place.y, layout::kWidth, layout::kHeight}))
        return;
    backend.FocusMainWindow();
    DebugWindowState() = DebugWindowRecord{};
    game.globals.DebugLogText.clear();
    // Open must be true before the draw below, since PresentDebugWindow does nothing while the
    // window is closed.
    log_window.Open = true;
    log_window.RefreshRequested = true;
    PresentDebugWindow();
}

void DestroyDebugWindow() {
    DebugLogWindow& log_window = DebugLogWindowState();
    // Closing a window that is already closed does nothing.
    if (!log_window.Open) return;
    log_window.Open = false;
    kit::CurrentBackend().CloseToolWindow();
}

bool DebugWindowWantsRefresh() {
    DebugWindowRecord& window = DebugWindowState();
    if (DebugWindowIsOpen()) {
        const kit::ToolWindowInput input = kit::CurrentBackend().TakeToolWindowInput();
        // The close box wins: the wheel and any clicks in the same batch are dropped.
        if (input.close_requested) {
            DestroyDebugWindow();
        } else {
            bool scrolled = false;
            if (input.wheel != 0) {
                // A positive wheel value moves toward earlier lines, kWheelLines per step.
                window.FirstLine -= input.wheel * layout::kWheelLines;
                scrolled = true;
            }
            bool save = false;
            for (const kit::ToolWindowClick& click : input.clicks) {
                if (Inside(click.x, click.y, layout::kButtonX, layout::kButtonY,
                           layout::kButtonWidth, layout::kButtonHeight)) {
                    // Many clicks on the button still save once.
                    save = true;
                } else if (ScrollByClick(window, click.x, click.y)) {
                    scrolled = true;
                }
            }
            // Every scrolling click is applied first, then the result is clamped and drawn once.
            if (scrolled) {
                ClampScroll(window);
                PresentDebugWindow();
            }
            if (save) SaveDebugLog();
        }
    }
    // Read even when the window is closed, so a request left over from the log's writers still
    // reaches the frame.
    return DebugLogWindowState().RefreshRequested;
}

void RefreshDebugWindow() {
    // Cleared before the open check, so a closed window does not keep asking for a refresh.
    DebugLogWindowState().RefreshRequested = false;
    if (!DebugWindowIsOpen()) return;
    DebugWindowRecord& window = DebugWindowState();
    const std::string tail =
        CodePageToUtf8(CurrentLocaleName(), DebugLogTail(Game().globals.DebugLogText));
    window.Lines = SplitLines(tail);
    window.TextWidth = 0;
    for (const std::string& line : window.Lines)
        window.TextWidth = std::max(window.TextWidth, DebugTextWidth(line));
    // The horizontal position stays where the user left it; the text shows its last line.
    window.FirstLine = LastFirstLine(window);
    // This also pulls ScrollX back when the new text is narrower than before.
    ClampScroll(window);
    PresentDebugWindow();
}

void SaveDebugLog() {
    GameState& game = Game();
    // The folder is joined without adding a separator, so it must already end with one.
    const std::string path = game.globals.ProgramFolder + kLogFileName;
    // A file that could not be written has been reported (a message box); nothing was saved,
    // so nothing is opened and no success is announced.
    if (!WriteTextFile(DebugLogFileText(game.globals.DebugLogText), path)) return;
    kit::CurrentBackend().OpenFile(path);
    ShowErrorScreen(
        false, LookupMessageText("デバッグウィンドウの内容をDebugLog.txtにセーブしました"), "", "");
}
