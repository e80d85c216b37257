#pragma once

// A backend without a screen, for tests and CI. Frames go to memory, time moves only when the
// program sleeps or reads the clock, input follows a script, and everything the program asks of
// the outside world (message boxes, URLs, restarts, the clipboard) is recorded for the test.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/backend/backend.h"

namespace kit {

// Input state scheduled for a frame (see HeadlessBackend::ScheduleInput).
struct ScriptedInput {
    KeyboardState keys;
    MouseState mouse;
    int wheel = 0;  // added to the wheel count when applied
    std::array<PadState, kMaxPads> pads{};
    std::vector<TouchPoint> touches;
    bool active = true;         // window focus
    bool close_window = false;  // the user closes the window
};

struct MessageBoxRecord {
    std::string caption;
    std::string text;
    MessageBoxButtons buttons;
    MessageBoxAnswer answer;
    std::string window_title;  // the main window's title while the box was shown
};

class HeadlessBackend : public Backend {
  public:
    // Every read of the clock moves it on by this much, so that loops that wait by watching the
    // clock come to an end.
    static constexpr int64_t kClockStepMicros = 10;
    // Default calendar time at virtual time 0: 2024-01-01 00:00:00 UTC.
    static constexpr int64_t kDefaultWallClockBase = 1704067200;

    HeadlessBackend();

    // --- Backend ------------------------------------------------------------------------
    bool OpenWindow(const WindowSettings& settings) override;
    void CloseWindow() override;
    bool IsWindowOpen() const override { return window_open_; }
    void ResizeScreen(int width, int height) override;
    void SetWindowScale(double scale) override { settings_.window_scale = scale; }
    double GetWindowScale() const override { return settings_.window_scale; }
    void SetResizable(bool resizable) override { settings_.resizable = resizable; }
    void SetFullscreen(bool fullscreen) override { settings_.fullscreen = fullscreen; }
    void SetScaleFilter(ScaleFilter filter) override { settings_.filter = filter; }
    void SetTitle(const std::string& title) override { settings_.title = title; }
    bool IsWindowActive() const override { return active_; }
    void Present(const FrameView& frame) override;
    // Takes the whole frame like Present, and keeps what it was told of the change.
    void PresentChange(const FrameView& frame, const FrameChange& change) override;
    // Counts as a presented frame (PresentCount, OnPresent) without copying its pixels again.
    bool ShowLastFrameAgain() override;
    bool PumpEvents() override;
    void SetBorderless(bool borderless) override { borderless_ = borderless; }
    DesktopRect GetWindowRect() const override;
    void MoveWindow(int x, int y) override;
    void MaximizeWindow() override { maximized_ = true; }
    void RestoreWindow() override { maximized_ = false; }
    bool IsWindowMaximized() const override { return maximized_; }
    std::vector<DesktopRect> Displays() const override { return displays_; }
    int DisplayUnderPointer() const override { return display_under_pointer_; }
    void ConfineMouse(const DesktopRect* area) override;

    bool OpenToolWindow(const std::string& title, const DesktopRect& rect) override;
    void CloseToolWindow() override;
    bool IsToolWindowOpen() const override { return tool_open_; }
    void PresentToolWindow(const FrameView& frame) override;
    ToolWindowInput TakeToolWindowInput() override;
    void FocusMainWindow() override { active_ = true; }

    int64_t Milliseconds() override;
    int64_t Microseconds() override;
    void SleepMilliseconds(int64_t ms) override;
    // Moves the virtual clock to the deadline, plus the wake-up lateness set; counts as slept
    // (SleptMilliseconds, rounded down).
    void SleepUntilMicroseconds(int64_t deadline) override;
    int64_t WallClockSeconds() override;

    const KeyboardState& Keyboard() const override { return keys_; }
    MouseState Mouse() const override { return mouse_; }
    int TakeWheel() override;
    void WarpMouse(int x, int y) override;
    void ShowCursor(bool shown) override { cursor_shown_ = shown; }
    bool IsCursorShown() const override { return cursor_shown_; }
    PadState Pad(int index) const override;
    std::vector<TouchPoint> Touches() const override { return touches_; }
    void SetTextInput(bool on) override;
    void SetTextInputArea(int x, int y, int width, int height) override {
        text_input_area_ = {x, y, width, height};
    }
    std::vector<TextInputEvent> TakeTextInput() override;

    MessageBoxAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                                    MessageBoxButtons buttons) override;
    bool OpenFile(const std::string& path) override;
    std::string GetClipboardText() override { return clipboard_; }
    bool SetClipboardText(const std::string& text) override;
    bool OpenUrl(const std::string& url) override;
    bool RequestRestart(const std::vector<std::string>& argv) override;
    std::string SystemLanguageName() override { return language_; }
    int DisplayColorDepth() override { return color_depth_; }

    // --- Script -------------------------------------------------------------------------
    // Input that takes effect at the first PumpEvents after `frame` frames were presented
    // (frame 0 = before the first Present). Later entries for the same frame replace earlier
    // ones. The state stays until another entry replaces it.
    void ScheduleInput(uint64_t frame, const ScriptedInput& input);
    // Immediate changes to the current input state (seen without a PumpEvents).
    void SetKey(int scan_code, bool down);
    void SetMouse(int x, int y, uint32_t buttons, bool inside = true);
    void AddWheel(int notches) { wheel_ += notches; }
    void SetPad(int index, const PadState& pad);
    void SetActive(bool active) { active_ = active; }
    void SetTouches(const std::vector<TouchPoint>& touches) { touches_ = touches; }
    // Text typed while text input runs (dropped when it does not, as a system would). Editing
    // keys (Return, Escape, Backspace, ...) pressed by SetKey or a schedule arrive here too.
    void TypeText(const TextInputEvent& event);
    bool IsTextInputOn() const { return text_input_on_; }
    // The area last given for the input method's candidate window.
    DesktopRect TextInputArea() const { return text_input_area_; }
    void SetDisplays(const std::vector<DesktopRect>& displays, int under_pointer) {
        displays_ = displays;
        display_under_pointer_ = under_pointer;
    }
    // The next PumpEvents reports the window closed.
    void RequestClose() { close_requested_ = true; }

    // The user acts in the tool window: a left click at a client position, wheel notches
    // (positive away from the user), the close box. Seen by the next TakeToolWindowInput.
    void ClickToolWindow(int x, int y) { tool_input_.clicks.push_back({x, y}); }
    void TurnToolWindowWheel(int notches) { tool_input_.wheel += notches; }
    void CloseToolWindowByUser() { tool_input_.close_requested = true; }
    // Answers for coming message boxes, used in order; when none is left a box is answered
    // with its first button (OK or Yes).
    void QueueMessageBoxAnswer(MessageBoxAnswer answer) { answers_.push_back(answer); }
    void SetClipboardContent(const std::string& text) { clipboard_ = text; }
    // Makes clipboard writes fail, as when another program holds the clipboard.
    void SetClipboardWritable(bool writable) { clipboard_writable_ = writable; }
    void SetSystemLanguageName(const std::string& name) { language_ = name; }
    void SetDisplayColorDepth(int bits) { color_depth_ = bits; }
    void SetWallClockBase(int64_t seconds) { wall_clock_base_ = seconds; }
    // Moves virtual time without a sleep.
    void AdvanceMicroseconds(int64_t us) { now_us_ += us; }
    // A sleep to a deadline wakes this much after it, as a real system's timer does.
    void SetWakeLatenessMicroseconds(int64_t us) { wake_lateness_us_ = us; }
    // Called after every Present with the number of frames presented so far, as a display would
    // show them: a test sees each frame the moment it reaches the screen.
    void OnPresent(std::function<void(uint64_t count)> watcher) {
        on_present_ = std::move(watcher);
    }
    // Called at the start of every PumpEvents with the number of pumps so far: a test acts on the
    // window's events the way a user would between two of them.
    void OnPump(std::function<void(uint64_t count)> watcher) { on_pump_ = std::move(watcher); }

    // --- What happened ------------------------------------------------------------------
    const WindowSettings& Settings() const { return settings_; }
    uint64_t PresentCount() const { return present_count_; }
    // Of those, the frames shown again unchanged (ShowLastFrameAgain).
    uint64_t RepeatCount() const { return repeat_count_; }
    // What the last frame presented was told to differ in from the one before (PresentChange);
    // nothing (since 0) for a frame given by Present.
    const FrameChange& LastChange() const { return last_change_; }
    uint64_t PumpCount() const { return pump_count_; }
    // The last presented frame, packed (stride = width), alpha as given.
    const std::vector<uint32_t>& LastFrame() const { return last_frame_; }
    int LastFrameWidth() const { return last_frame_width_; }
    int LastFrameHeight() const { return last_frame_height_; }
    uint32_t LastFramePixel(int x, int y) const;
    // The tool window as last presented: title, desktop rectangle and picture (packed, stride =
    // width). The picture stays after the window is closed, until it is opened again.
    const std::string& ToolWindowTitle() const { return tool_title_; }
    const DesktopRect& ToolWindowRect() const { return tool_rect_; }
    const std::vector<uint32_t>& ToolWindowFrame() const { return tool_frame_; }
    int ToolWindowFrameWidth() const { return tool_frame_width_; }
    int ToolWindowFrameHeight() const { return tool_frame_height_; }
    uint64_t ToolWindowPresentCount() const { return tool_present_count_; }
    // Files handed to OpenFile, in order (recorded, not opened).
    const std::vector<std::string>& OpenedFiles() const { return opened_files_; }
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return message_boxes_; }
    const std::vector<std::string>& OpenedUrls() const { return opened_urls_; }
    const std::vector<std::vector<std::string>>& Restarts() const { return restarts_; }
    bool IsBorderless() const { return borderless_; }
    // The area the pointer is kept in, if any.
    const std::optional<DesktopRect>& MouseConfinement() const { return confinement_; }
    // Total virtual time slept, in milliseconds.
    int64_t SleptMilliseconds() const { return slept_ms_.load(); }

  private:
    void ApplyScheduledInput();
    // A key going down while text input runs also edits the text, as on a real keyboard.
    void ReportEditingKey(int scan_code);

    bool text_input_on_ = false;
    std::vector<TextInputEvent> typed_;
    DesktopRect text_input_area_;

    WindowSettings settings_;
    bool window_open_ = false;
    bool active_ = true;
    bool closed_ = false;
    bool close_requested_ = false;
    bool cursor_shown_ = true;
    bool borderless_ = false;
    bool maximized_ = false;
    int window_x_ = 0;
    int window_y_ = 0;
    std::vector<DesktopRect> displays_{{0, 0, 1920, 1080}};
    int display_under_pointer_ = 0;
    std::optional<DesktopRect> confinement_;

    uint64_t present_count_ = 0;

    uint64_t repeat_count_ = 0;
    FrameChange last_change_;
    uint64_t pump_count_ = 0;
    std::function<void(uint64_t)> on_present_;
    std::function<void(uint64_t)> on_pump_;
    std::vector<uint32_t> last_frame_;
    int last_frame_width_ = 0;
    int last_frame_height_ = 0;

    // Worker threads may read the clock while the main thread sleeps.
    std::atomic<int64_t> now_us_{0};
    std::atomic<int64_t> slept_ms_{0};
    int64_t wake_lateness_us_ = 0;
    int64_t wall_clock_base_ = kDefaultWallClockBase;

    KeyboardState keys_;
    MouseState mouse_;
    int wheel_ = 0;
    std::array<PadState, kMaxPads> pads_{};
    std::vector<TouchPoint> touches_;
    std::map<uint64_t, ScriptedInput> schedule_;

    std::vector<MessageBoxAnswer> answers_;
    size_t next_answer_ = 0;
    std::vector<MessageBoxRecord> message_boxes_;
    std::string clipboard_;
    bool clipboard_writable_ = true;
    std::vector<std::string> opened_urls_;
    std::vector<std::string> opened_files_;
    bool tool_open_ = false;
    std::string tool_title_;
    DesktopRect tool_rect_;
    std::vector<uint32_t> tool_frame_;
    int tool_frame_width_ = 0;
    int tool_frame_height_ = 0;
    uint64_t tool_present_count_ = 0;
    ToolWindowInput tool_input_;

    std::vector<std::vector<std::string>> restarts_;
    std::string language_ = "English";
    int color_depth_ = 32;
};

// Installs a fresh headless backend as the current one and returns it.
HeadlessBackend& UseHeadlessBackend();

}  // namespace kit
