#pragma once

// The seam between the kit and the machine it runs on. Everything the kit needs from outside
// (a window to show finished frames in, events, clocks, raw input, the clipboard, message boxes,
// the shell) goes through one Backend. Two implementations exist: the SDL backend for players and
// the headless backend for tests, which works on memory, a virtual clock and scripted input.
//
// All pixels are drawn by the kit's own renderer; a backend only shows finished frames.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/textentry/text_entry.h"

namespace kit {

// A finished frame: 32-bit pixels laid out as a8r8g8b8 (alpha in the top byte, blue in the low
// byte: the same layout as pixman's a8r8g8b8), rows `stride_bytes` apart. The alpha byte is
// ignored when presenting: a frame is always shown opaque.
struct FrameView {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride_bytes = 0;
};

// A rectangle of a frame, in its pixels.
struct FrameRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// How a presented frame stands to the one before it.
struct FrameChange {
    static constexpr int kMostRects = 8;
    // Names the frame (0: unnamed), so that the next can say it differs from it only in part.
    uint64_t id = 0;
    // When not 0: the frame is the one of that name with only the first `rect_count`
    // rectangles of `rects` drawn again, and a window that still holds that frame may take
    // only those. Any other window, or one holding another frame, takes the whole frame.
    uint64_t since = 0;
    int rect_count = 0;
    std::array<FrameRect, kMostRects> rects{};
};

// How a frame is scaled into a window whose size differs from the drawing screen.
enum class ScaleFilter { kNearest, kBilinear };

struct WindowSettings {
    std::string title;       // UTF-8
    int screen_width = 640;  // drawing-screen size in pixels
    int screen_height = 480;
    double window_scale = 1.0;  // window size = drawing screen x this rate
    bool resizable = true;
    bool fullscreen = false;  // frameless window covering the display, frame letterboxed
    ScaleFilter filter = ScaleFilter::kNearest;
};

// Buttons offered by a message box and the answer it gave.
enum class MessageBoxButtons { kOk, kOkCancel, kYesNo };
enum class MessageBoxAnswer { kOk, kCancel, kYes, kNo };

// Number of keys in the raw keyboard state; indexes are SDL scan codes (SDL_Scancode values).
constexpr int kScanCodeCount = 512;

struct KeyboardState {
    std::array<uint8_t, kScanCodeCount> down{};  // 1 = held
};

// Mouse button bits as the runtime reads them.
constexpr uint32_t kMouseLeft = 1;
constexpr uint32_t kMouseRight = 2;
constexpr uint32_t kMouseMiddle = 4;

struct MouseState {
    // Position in drawing-screen pixels: the window's scaling and letterboxing are undone, and
    // positions outside the window are reported too (negative or beyond the screen size).
    int x = 0;
    int y = 0;
    uint32_t buttons = 0;  // kMouseLeft | kMouseRight | kMouseMiddle
    bool inside = false;   // the pointer is over the window's drawing area
};

// Counts that follow SDL's game-controller model (SDL_CONTROLLER_BUTTON_MAX, _AXIS_MAX).
constexpr int kPadButtonCount = 21;
constexpr int kPadAxisCount = 6;
constexpr int kMaxPads = 4;

// Indexes into PadState::axes, in SDL's order.
enum PadAxis { kPadLeftX, kPadLeftY, kPadRightX, kPadRightY, kPadTriggerLeft, kPadTriggerRight };

// A rectangle in desktop coordinates (pixels).
struct DesktopRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const DesktopRect&) const = default;
};

// One finger on a touch screen, in drawing-screen pixels.
struct TouchPoint {
    int64_t id = 0;
    int x = 0;
    int y = 0;
    float pressure = 0;
};

struct PadState {
    bool connected = false;
    std::string name;  // instance name, UTF-8
    int type = 0;      // SDL_GameControllerType value (0 = unknown)
    // Indexed by SDL_GameControllerButton: A, B, X, Y, Back, Guide, Start, LeftStick,
    // RightStick, LeftShoulder, RightShoulder, DPad Up/Down/Left/Right, Misc1, Paddles 1-4,
    // Touchpad. 1 = held.
    std::array<uint8_t, kPadButtonCount> buttons{};
    // Sticks -32768..32767 (down and right positive); triggers 0..32767.
    std::array<int16_t, kPadAxisCount> axes{};
};

// A left-button press in the tool window, in its client pixels.
struct ToolWindowClick {
    int x = 0;
    int y = 0;
    bool operator==(const ToolWindowClick&) const = default;
};

// What the user did in the tool window (see Backend::TakeToolWindowInput).
struct ToolWindowInput {
    std::vector<ToolWindowClick> clicks;
    int wheel = 0;  // notches, positive = away from the user
    bool close_requested = false;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // --- Window -------------------------------------------------------------------------
    // Opens (or reopens with new settings) the window. False when no window can be made.
    virtual bool OpenWindow(const WindowSettings& settings) = 0;
    virtual void CloseWindow() = 0;
    virtual bool IsWindowOpen() const = 0;
    // Changes the drawing-screen size; the window follows at the current scale.
    virtual void ResizeScreen(int width, int height) = 0;
    virtual void SetWindowScale(double scale) = 0;
    virtual double GetWindowScale() const = 0;
    virtual void SetResizable(bool resizable) = 0;
    virtual void SetFullscreen(bool fullscreen) = 0;
    virtual void SetScaleFilter(ScaleFilter filter) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // The window has the input focus.
    virtual bool IsWindowActive() const = 0;
    // Shows a finished frame. Frames smaller or larger than the screen are scaled to the window.
    virtual void Present(const FrameView& frame) = 0;
    // The same, for a frame that may differ from the one presented before only in part.
    virtual void PresentChange(const FrameView& frame, const FrameChange& /*change*/) {
        Present(frame);
    }
    // The next frame is the one last presented, unchanged: a window that still shows it needs
    // no new copy of its pixels (it shows it again by itself when exposed, resized or switched
    // to full screen). False when there is no frame to show again; the caller presents it then.
    virtual bool ShowLastFrameAgain() { return false; }
    // Handles pending window-system events and refreshes the raw input state. Returns false once
    // the window was asked to close (and keeps returning false).
    virtual bool PumpEvents() = 0;

    // Window frame: a plain frame with a title bar, or none at all.
    virtual void SetBorderless(bool /*borderless*/) {}
    // Position of the window's top-left corner on the desktop.
    virtual DesktopRect GetWindowRect() const { return {}; }
    virtual void MoveWindow(int /*x*/, int /*y*/) {}
    virtual void MaximizeWindow() {}
    virtual void RestoreWindow() {}
    virtual bool IsWindowMaximized() const { return false; }
    // The displays' rectangles, in the order the system lists them.
    virtual std::vector<DesktopRect> Displays() const { return {{0, 0, 1920, 1080}}; }
    // Index into Displays() of the display under the mouse pointer (0 when unknown).
    virtual int DisplayUnderPointer() const { return 0; }
    // Keeps the pointer inside a rectangle of drawing-screen pixels; null releases it.
    virtual void ConfineMouse(const DesktopRect* /*area*/) {}

    // --- Tool window ----------------------------------------------------------------------
    // One small window of the program's own beside the main one (the test-play debug window).
    // The program draws all of its pixels; what the user does in it (clicks, wheel turns, the
    // close box) is kept for the program and never reaches the game's input.
    // Opens it at a desktop position with a client area of rect's size (reopening moves it).
    virtual bool OpenToolWindow(const std::string& /*title*/, const DesktopRect& /*rect*/) {
        return false;
    }
    virtual void CloseToolWindow() {}
    virtual bool IsToolWindowOpen() const { return false; }
    // Shows a finished picture of the whole client area (unscaled).
    virtual void PresentToolWindow(const FrameView& /*frame*/) {}
    // What happened in the tool window since the last call.
    virtual ToolWindowInput TakeToolWindowInput() { return {}; }
    // Gives the input focus back to the main window.
    virtual void FocusMainWindow() {}

    // --- Clock --------------------------------------------------------------------------
    // Monotonic clocks from an arbitrary origin. Both come from the same source.
    virtual int64_t Milliseconds() = 0;
    virtual int64_t Microseconds() = 0;
    virtual void SleepMilliseconds(int64_t ms) = 0;
    // Sleeps until Microseconds() reaches `deadline` (returns at once when it has). The frame
    // loop sleeps to its frame's time by this, so that no wait is rounded to whole milliseconds.
    virtual void SleepUntilMicroseconds(int64_t deadline) {
        const int64_t left = deadline - Microseconds();
        if (left > 0) SleepMilliseconds((left + 999) / 1000);
    }
    // Waits until a window-system event is pending or `ms` milliseconds have passed, whichever
    // comes first; the event is left for PumpEvents. A backend that cannot wait on its events
    // sleeps the whole time.
    virtual void WaitForEvents(int64_t ms) { SleepMilliseconds(ms); }
    // Calendar time: seconds since 1970-01-01 UTC.
    virtual int64_t WallClockSeconds() = 0;

    // --- Raw input (as of the last PumpEvents) -------------------------------------------
    virtual const KeyboardState& Keyboard() const = 0;
    virtual MouseState Mouse() const = 0;
    // Wheel rotation in notches since the last call (positive = away from the user); the
    // count is reset by reading it.
    virtual int TakeWheel() = 0;
    // Moves the pointer to a drawing-screen position.
    virtual void WarpMouse(int x, int y) = 0;
    virtual void ShowCursor(bool shown) = 0;
    virtual bool IsCursorShown() const = 0;
    // Pad `index` (0-based); a pad that is not there reports connected = false.
    virtual PadState Pad(int index) const = 0;

    // Fingers on a touch screen now.
    virtual std::vector<TouchPoint> Touches() const { return {}; }
    // Ends one read of the input; the reader calls it once it has read everything of one
    // update. Keys, mouse buttons and pad buttons show each read at most one change against
    // the read before, in the order the changes came: a tap between two reads shows as held
    // at one read (it is not lost), and a key held at one read, let go and pressed again before
    // the next shows as up at that read and as held at the one after (the press is not lost).
    virtual void EndInputRead() {}

    // --- Text input ---------------------------------------------------------------------
    // Starts or stops text entry (and the system's input method). While it runs, typed text,
    // the input method's composition and the editing keys are kept, in order, until taken.
    virtual void SetTextInput(bool on) = 0;
    // Where the text being typed lies on the drawing screen, so that the input method places
    // its candidate window beside it.
    virtual void SetTextInputArea(int x, int y, int width, int height) = 0;
    virtual std::vector<TextInputEvent> TakeTextInput() = 0;

    // --- System -------------------------------------------------------------------------
    // Modal message box. A backend that cannot show one writes caption and text to standard
    // error and answers as if the first button was pressed.
    virtual MessageBoxAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                                            MessageBoxButtons buttons) = 0;
    // Clipboard text (UTF-8); empty when there is none or it cannot be read.
    virtual std::string GetClipboardText() = 0;
    // False when the clipboard cannot be written.
    virtual bool SetClipboardText(const std::string& text) = 0;
    // Opens an address with the user's default program. False on failure.
    virtual bool OpenUrl(const std::string& url) = 0;
    // Opens a file with the user's default program for it. False on failure.
    virtual bool OpenFile(const std::string& /*path*/) { return false; }
    // Starts the program again with the given arguments (argv[0] included). The caller ends
    // the current process afterwards. False when the new process could not be started.
    virtual bool RequestRestart(const std::vector<std::string>& argv) = 0;
    // English name of the system's language ("Japanese", "English", ...).
    virtual std::string SystemLanguageName() = 0;
    // Bits per pixel of the display (16, 24 or 32).
    virtual int DisplayColorDepth() = 0;
    // The video driver that shows nothing, taken because the environment names no display;
    // empty otherwise. The start tells the player so once it has found a game to play, so that
    // a start that finds none says nothing about playing.
    virtual std::string UnseenVideoDriver() const { return {}; }
};

// The process-wide backend. SetBackend replaces (and destroys) the previous one. When none was
// set, CurrentBackend installs a headless backend, so library code and tests always have one.
void SetBackend(std::unique_ptr<Backend> backend);
Backend& CurrentBackend();

}  // namespace kit
