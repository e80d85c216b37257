#pragma once

// The player's backend: an SDL window showing each finished frame through one streaming texture.
// It also runs without a display under SDL's "offscreen" and "dummy" video drivers.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kit/backend/backend.h"
#include "kit/backend/pad_watch.h"
#include "kit/backend/press_queue.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct _SDL_GameController;
union SDL_Event;
struct SDL_WindowEvent;
struct SDL_KeyboardEvent;
struct SDL_MouseButtonEvent;
struct SDL_MouseWheelEvent;
struct SDL_ControllerButtonEvent;

namespace kit {

// Why the SDL backend could not start: the display the environment names could not be reached
// (`display_variable` "DISPLAY" or "WAYLAND_DISPLAY", and its value), or else SDL failed in its
// own words (`sdl_error`).
struct SdlStartFailure {
    std::string display_variable;
    std::string display;
    std::string sdl_error;
};

class SdlBackend : public Backend {
  public:
    // Starts SDL's video, event and game-controller parts. Null (with the reason in `failure`)
    // when SDL cannot start with any video driver.
    static std::unique_ptr<SdlBackend> Create(SdlStartFailure* failure);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool OpenWindow(const WindowSettings& settings) override;
    void CloseWindow() override;
    bool IsWindowOpen() const override { return window_ != nullptr; }
    void ResizeScreen(int width, int height) override;
    void SetWindowScale(double scale) override;
    double GetWindowScale() const override { return settings_.window_scale; }
    void SetResizable(bool resizable) override;
    void SetFullscreen(bool fullscreen) override;
    void SetScaleFilter(ScaleFilter filter) override;
    void SetTitle(const std::string& title) override;
    bool IsWindowActive() const override;
    void Present(const FrameView& frame) override;
    void PresentChange(const FrameView& frame, const FrameChange& change) override;
    bool ShowLastFrameAgain() override;
    bool PumpEvents() override;
    void SetBorderless(bool borderless) override;
    DesktopRect GetWindowRect() const override;
    void MoveWindow(int x, int y) override;
    void MaximizeWindow() override;
    void RestoreWindow() override;
    bool IsWindowMaximized() const override;
    std::vector<DesktopRect> Displays() const override;
    int DisplayUnderPointer() const override;
    void ConfineMouse(const DesktopRect* area) override;

    bool OpenToolWindow(const std::string& title, const DesktopRect& rect) override;
    void CloseToolWindow() override;
    bool IsToolWindowOpen() const override { return tool_window_ != nullptr; }
    void PresentToolWindow(const FrameView& frame) override;
    ToolWindowInput TakeToolWindowInput() override;
    void FocusMainWindow() override;

    int64_t Milliseconds() override;
    int64_t Microseconds() override;
    void SleepMilliseconds(int64_t ms) override;
    void SleepUntilMicroseconds(int64_t deadline) override;
    void WaitForEvents(int64_t ms) override;
    int64_t WallClockSeconds() override;

    const KeyboardState& Keyboard() const override { return keys_; }
    MouseState Mouse() const override { return mouse_; }
    int TakeWheel() override;
    void WarpMouse(int x, int y) override;
    void ShowCursor(bool shown) override;
    bool IsCursorShown() const override;
    PadState Pad(int index) const override;
    std::vector<TouchPoint> Touches() const override;
    void EndInputRead() override;
    void SetTextInput(bool on) override;
    void SetTextInputArea(int x, int y, int width, int height) override;
    std::vector<TextInputEvent> TakeTextInput() override;

    MessageBoxAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                                    MessageBoxButtons buttons) override;
    std::string GetClipboardText() override;
    bool SetClipboardText(const std::string& text) override;
    bool OpenUrl(const std::string& url) override;
    bool OpenFile(const std::string& path) override;
    bool RequestRestart(const std::vector<std::string>& argv) override;
    std::string SystemLanguageName() override;
    std::string UnseenVideoDriver() const override { return unseen_driver_; }
    int DisplayColorDepth() override;

    // The SDL video driver in use ("x11", "wayland", "offscreen", "dummy", ...).
    std::string VideoDriver() const;
    // The SDL renderer showing the window ("opengl", "software", ...); empty without a window.
    std::string RendererName() const;
    // Reads back what the window shows now (drawing-screen pixels scaled to the window), as
    // a8r8g8b8 rows of the window's output width. For tests; empty when it cannot be read.
    std::vector<uint32_t> ReadWindowPixels(int* width, int* height);

    // Reads back what the tool window shows now. For tests; empty when it cannot be read.
    std::vector<uint32_t> ReadToolWindowPixels(int* width, int* height);
    // SDL's id of the tool window (0 when it is closed), for tests that push events to it.
    uint32_t ToolWindowId() const;
    // The mouse confinements handed to SDL so far. For tests.
    int ConfinementsHandedOver() const { return confinements_handed_over_; }

  private:
    SdlBackend() = default;
    void ApplyWindowSize();
    void UpdateMouse();
    // Drawing-screen pixels <-> window coordinates, through the frame's place in the window.
    void WindowToScreen(int64_t wx, int64_t wy, int* x, int* y) const;
    void ScreenToWindow(int x, int y, int* wx, int* wy) const;
    void ScreenSize(int* w, int* h) const;
    void ViewSize(int* w, int* h) const;
    void OpenPad(int device_index);
    void ClosePad(int instance_id);
    int PadIndex(int instance_id) const;
    // Matches the pads' button queues to SDL's state of the buttons.
    void UpdatePadButtons();
    // keys_ and mouse_.buttons as the next read sees them.
    void ComposeInput();
    // PumpEvents' handling of one event, by its family. `redraw` is set when the window must
    // show its frame again.
    void HandleEvent(SDL_Event& event, bool* redraw);
    void HandleWindowEvent(const SDL_WindowEvent& event, bool* redraw);
    void HandleKeyEvent(const SDL_KeyboardEvent& event);
    // Typed text and the input method's composition; frees the text a long composition owns.
    void HandleTextEvent(SDL_Event& event);
    void HandleMouseButtonEvent(const SDL_MouseButtonEvent& event);
    void HandleWheelEvent(const SDL_MouseWheelEvent& event);
    void HandlePadButtonEvent(const SDL_ControllerButtonEvent& event);
    // Draws the frame the texture holds over the whole window, bars around it, and notes
    // whether the window's surface now holds it unscaled (window_frame_).
    bool DrawLastFrame();
    // Every rectangle of the change lies inside a frame of the size given, and there is one.
    static bool RectsLieInside(const FrameChange& change, int width, int height);
    // SDL calls it as each event is queued, whoever pumped it: a change of the window forgets
    // the frame its surface holds before any frame can be shown in part over it.
    static int WatchWindowEvents(void* backend, SDL_Event* event);
    // The texture scales as the settings' filter says.
    void ApplyTextureFilter();
    // The message box drawn by the kit in a window of its own (sdl_box_window.cpp): the index
    // of the button chosen, or -1 (with why in `failure`) when it could not be shown.
    int ShowOwnMessageBox(const std::string& caption, const std::string& text,
                          const std::vector<std::string>& labels, std::string* failure);

    WindowSettings settings_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texture_width_ = 0;
    int texture_height_ = 0;
    bool has_frame_ = false;
    // The name of the frame the texture holds (FrameView::id), 0 when it holds none for sure.
    uint64_t texture_frame_ = 0;
    // The renderer is SDL's software renderer, which draws on the window's own surface.
    bool software_window_ = false;
    // The name of the frame the window's surface holds whole, unscaled, 0 when it holds none
    // for sure: a frame changed in part over it may copy only its parts to the window.
    uint64_t window_frame_ = 0;
    // SDL's id of the window, for the watch of its events.
    uint32_t window_id_ = 0;
    // Where the frame lands inside the window, in window pixels.
    int view_x_ = 0, view_y_ = 0, view_w_ = 0, view_h_ = 0;
    bool closed_ = false;
    bool text_input_on_ = false;
    DesktopRect text_input_area_;
    std::vector<TextInputEvent> typed_;
    bool active_ = false;

    // Keys, mouse buttons and pad buttons are followed through their events (which also carry
    // synthetic events that a test pushes), each in a queue that gives every read its state
    // (press_queue.h). The mouse buttons and the pad buttons are then matched to SDL's own state
    // of them, which also holds changes whose events reached no window of this program (a
    // button let go outside the window). keys_, mouse_ and Pad() show what the next read sees.
    std::array<PressQueue, kScanCodeCount> key_queues_;
    KeyboardState keys_;
    // The scan codes whose queues hold changes not yet read. Only their reads can differ from
    // the read before, so a read of the input looks at these alone instead of every queue (a
    // frame with no key touched looks at none).
    std::vector<uint16_t> busy_keys_;
    std::array<PressQueue, 3> mouse_queues_;  // left, right, middle
    MouseState mouse_;
    int wheel_ = 0;
    _SDL_GameController* pads_[kMaxPads] = {};
    // When SDL looks at the pads (pad_watch.h); null without SDL's controller part.
    std::unique_ptr<DeviceFolderWatch> pad_folders_;
    PadLookSchedule pad_looks_{false};
    // The mouse confinement SDL holds, in window pixels (an empty rectangle: none), once one
    // was handed over.
    bool confinement_known_ = false;
    DesktopRect confinement_;
    int confinements_handed_over_ = 0;
    std::array<std::array<PressQueue, kPadButtonCount>, kMaxPads> pad_queues_;
    // Microseconds() counts from this reading of the system's monotonic clock.
    int64_t clock_origin_ = 0;
    // The video driver can wait for window events (it has a window system to hear from).
    bool waits_on_events_ = false;
    std::string unseen_driver_;
    // The tool window: its own renderer and the last picture shown in it.
    SDL_Window* tool_window_ = nullptr;
    SDL_Renderer* tool_renderer_ = nullptr;
    SDL_Texture* tool_texture_ = nullptr;
    int tool_texture_width_ = 0;
    int tool_texture_height_ = 0;
    ToolWindowInput tool_input_;
    bool DrawToolWindow();
    // Whether an event's window is the tool window.
    bool IsToolWindowEvent(uint32_t window_id) const;
};

}  // namespace kit
