#include "kit/backend/sdl_backend.h"

#include <SDL.h>
#include <spawn.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "kit/backend/software_rasterizer.h"
#include "kit/backend/view_mapping.h"
#include "kit/system/open_url.h"
#include "kit/system/stop_signal.h"
#include "kit/system/system_info.h"

extern char** environ;

namespace kit {

namespace {

bool IsScreenlessDriver(const char* driver) {
    return driver != nullptr &&
           (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

// Whether the driver list `names` (SDL_VIDEODRIVER: one name, or several separated by commas)
// names `driver`.
bool NamesDriver(const char* names, const char* driver) {
    if (names == nullptr) return false;
    const std::string_view wanted = driver;
    std::string_view rest = names;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        if (name.size() == wanted.size() &&
            SDL_strncasecmp(name.data(), wanted.data(), name.size()) == 0)
            return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

// The format frames are handed to the renderer in. Frames are ARGB words shown opaque; where
// the window keeps the same words without alpha (XRGB, as X windows of depth 24 do), the frame
// goes in the window's own format, so that the software renderer copies it to the window instead
// of converting every pixel (a conversion cost about twelve times the copy).
Uint32 FrameTextureFormat(SDL_Window* window) {
    return SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888
                                                                      : SDL_PIXELFORMAT_ARGB8888;
}

// The mouse buttons read, in the order of the backend's queues and bits (kMouseLeft, kMouseRight,
// kMouseMiddle are 1 << index).
constexpr int kMouseButtons[3] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
static_assert(kMouseLeft == 1 && kMouseRight == 2 && kMouseMiddle == 4);

// The queue index of an SDL mouse button; -1 for a button not read.
int MouseButtonIndex(int sdl_button) {
    for (int i = 0; i < 3; ++i)
        if (kMouseButtons[i] == sdl_button) return i;
    return -1;
}

// The system's monotonic clock in microseconds.
int64_t MonotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// The OpenGL renderer string of a renderer that draws through OpenGL (SDL leaves its context
// current once made); empty for any other renderer.
std::string GlRendererOf(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        SDL_strncmp(info.name, "opengl", 6) != 0 || SDL_GL_GetCurrentContext() == nullptr)
        return "";
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

void WriteBoxToStderr(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Create(SdlStartFailure* failure) {
    // An input method's composition of any length arrives whole (in editing events of their
    // own) instead of being cut to the fixed buffer of the plain editing event.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // A click on a window that does not have the focus (the debug window's buttons while the
    // game has it, or the game while the debug window has it) acts as well as focusing it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        // SDL gives no text at all when it could not make room for one (memory ran out).
        const char* error = SDL_GetError();
        if (failure) failure->sdl_error = error != nullptr ? error : "";
        return nullptr;
    }
    // Where the display the environment names cannot be reached (a broken or busy display
    // server), SDL goes on with a driver that shows nothing and the game would play unseen. A
    // screenless driver is taken then only when it was asked for by name; on a machine that
    // names no display at all, it stays SDL's choice.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (IsScreenlessDriver(driver) && !NamesDriver(SDL_GetHint(SDL_HINT_VIDEODRIVER), driver)) {
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* display = SDL_getenv(variable);
            if (display == nullptr || *display == '\0') continue;
            if (failure) {
                failure->display_variable = variable;
                failure->display = display;
            }
            SDL_Quit();
            return nullptr;
        }
    }
    // SDL looks at the pads when the backend asks (pad_watch.h), not at every read of events.
    SDL_SetHintWithPriority(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0", SDL_HINT_DEFAULT);
    // Pads are optional: a machine without the controller subsystem still plays by keyboard.
    const bool pads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    std::unique_ptr<SdlBackend> backend(new SdlBackend());
    if (pads) {
        backend->pad_folders_ =
            std::make_unique<DeviceFolderWatch>(std::vector<std::string>{"/dev", "/dev/input"});
        backend->pad_looks_ = PadLookSchedule(backend->pad_folders_->Watching());
    }
    // Nothing else would tell the player why no window shows (UnseenVideoDriver).
    if (IsScreenlessDriver(driver) && !NamesDriver(SDL_GetHint(SDL_HINT_VIDEODRIVER), driver))
        backend->unseen_driver_ = driver;
    backend->clock_origin_ = MonotonicMicroseconds();
    backend->waits_on_events_ = !IsScreenlessDriver(SDL_GetCurrentVideoDriver());
    return backend;
}

SdlBackend::~SdlBackend() {
    CloseToolWindow();
    CloseWindow();
    for (auto*& pad : pads_) {
        if (pad) SDL_GameControllerClose(pad);
        pad = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

bool SdlBackend::OpenWindow(const WindowSettings& settings) {
    CloseWindow();
    settings_ = settings;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int w =
        std::max(1, static_cast<int>(std::lround(settings.screen_width * settings.window_scale)));
    const int h =
        std::max(1, static_cast<int>(std::lround(settings.screen_height * settings.window_scale)));
    window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window_ == nullptr) return false;
    // The runtime paces its own frames: no vertical sync.
    // Screenless drivers have nothing to accelerate; skipping the accelerated renderer there
    // also avoids loading the graphics stack, which is slow to start.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver != "offscreen" && driver != "dummy") {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        // A software rasterizer draws the frame's texture to the window on the processor, on
        // several threads, at some times the cost of SDL's own copy; a renderer the user names
        // is kept.
        if (renderer_ != nullptr && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr &&
            IsSoftwareRasterizer(GlRendererOf(renderer_))) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            // Nor should the window's own surface go through that rasterizer, as SDL has it by
            // default.
            SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        }
    }
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    software_window_ = RendererName() == "software";
    window_id_ = SDL_GetWindowID(window_);
    SDL_AddEventWatch(&SdlBackend::WatchWindowEvents, this);
    closed_ = false;
    active_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    // SDL starts text input with its video; left running, a system input method would take
    // the keys the game reads. It runs only while a text entry asks for it.
    if (!text_input_on_) SDL_StopTextInput();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    return true;
}

void SdlBackend::CloseWindow() {
    SDL_DelEventWatch(&SdlBackend::WatchWindowEvents, this);
    window_id_ = 0;
    window_frame_ = 0;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    texture_width_ = texture_height_ = 0;
    has_frame_ = false;
    texture_frame_ = 0;
    confinement_known_ = false;
}

void SdlBackend::ApplyWindowSize() {
    if (!window_ || settings_.fullscreen) return;
    const int w =
        std::max(1, static_cast<int>(std::lround(settings_.screen_width * settings_.window_scale)));
    const int h = std::max(
        1, static_cast<int>(std::lround(settings_.screen_height * settings_.window_scale)));
    SDL_SetWindowSize(window_, w, h);
}

void SdlBackend::ResizeScreen(int width, int height) {
    settings_.screen_width = width;
    settings_.screen_height = height;
    ApplyWindowSize();
}

void SdlBackend::SetWindowScale(double scale) {
    if (scale <= 0) return;
    settings_.window_scale = scale;
    ApplyWindowSize();
}

void SdlBackend::SetResizable(bool resizable) {
    settings_.resizable = resizable;
    if (window_) SDL_SetWindowResizable(window_, resizable ? SDL_TRUE : SDL_FALSE);
}

void SdlBackend::SetFullscreen(bool fullscreen) {
    settings_.fullscreen = fullscreen;
    if (!window_) return;
    SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullscreen) ApplyWindowSize();
    // At once, though no new frame may come while the game stands still.
    if (has_frame_ && DrawLastFrame()) SDL_RenderPresent(renderer_);
}

void SdlBackend::SetScaleFilter(ScaleFilter filter) {
    settings_.filter = filter;
    ApplyTextureFilter();
    // At once, though no new frame may come while the game stands still.
    if (texture_ && has_frame_ && DrawLastFrame()) SDL_RenderPresent(renderer_);
}

void SdlBackend::ApplyTextureFilter() {
    if (!texture_) return;
    SDL_SetTextureScaleMode(texture_, settings_.filter == ScaleFilter::kBilinear
                                          ? SDL_ScaleModeLinear
                                          : SDL_ScaleModeNearest);
}

void SdlBackend::SetTitle(const std::string& title) {
    settings_.title = title;
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

bool SdlBackend::IsWindowActive() const {
    return window_ != nullptr && active_;
}

int SdlBackend::WatchWindowEvents(void* backend, SDL_Event* event) {
    auto& self = *static_cast<SdlBackend*>(backend);
    if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) {
        self.window_frame_ = 0;
        return 0;
    }
    if (event->type != SDL_WINDOWEVENT || event->window.windowID != self.window_id_) return 0;
    switch (event->window.event) {
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_TAKE_FOCUS:
        case SDL_WINDOWEVENT_HIT_TEST:
            break;
        default:
            // Shown, exposed, resized, or another change of the window: its surface may be a
            // new one, or hold what the window system put there.
            self.window_frame_ = 0;
            break;
    }
    return 0;
}

bool SdlBackend::DrawLastFrame() {
    window_frame_ = 0;
    if (!renderer_) return false;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (!has_frame_ || !texture_) {
        SDL_RenderClear(renderer_);
        return true;
    }
    int out_w = 0, out_h = 0, win_w = 0, win_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    SDL_GetWindowSize(window_, &win_w, &win_h);
    if (out_w <= 0 || out_h <= 0) return false;
    if (software_window_ && out_w == texture_width_ && out_h == texture_height_)
        window_frame_ = texture_frame_;
    // Keep the frame's shape: scale to fit and centre, bars around it. A frame that fills the
    // window leaves no bar to clear: on the software renderer the clear is a fill of the whole
    // window for nothing.
    const ViewRect fit = FitFrame(out_w, out_h, texture_width_, texture_height_);
    if (fit.x > 0 || fit.y > 0 || fit.width < out_w || fit.height < out_h)
        SDL_RenderClear(renderer_);
    SDL_Rect dst{fit.x, fit.y, fit.width, fit.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    // The mouse speaks window coordinates, which differ from output pixels on scaled displays.
    const double to_window_x = win_w > 0 ? static_cast<double>(win_w) / out_w : 1.0;
    const double to_window_y = win_h > 0 ? static_cast<double>(win_h) / out_h : 1.0;
    view_x_ = static_cast<int>(dst.x * to_window_x);
    view_y_ = static_cast<int>(dst.y * to_window_y);
    view_w_ = std::max(1, static_cast<int>(dst.w * to_window_x));
    view_h_ = std::max(1, static_cast<int>(dst.h * to_window_y));
    return true;
}

void SdlBackend::Present(const FrameView& frame) {
    PresentChange(frame, FrameChange{});
}

void SdlBackend::PresentChange(const FrameView& frame, const FrameChange& change) {
    if (!renderer_ || frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0 ||
        frame.stride_bytes < frame.width * 4) {
        return;
    }
    if (!texture_ || texture_width_ != frame.width || texture_height_ != frame.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, FrameTextureFormat(window_),
                                     SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
        if (!texture_) {
            texture_width_ = texture_height_ = 0;
            return;
        }
        texture_width_ = frame.width;
        texture_height_ = frame.height;
        texture_frame_ = 0;
        // Frames are shown opaque whatever their alpha byte holds.
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        ApplyTextureFilter();
    }
    const bool in_part = change.since != 0 && change.since == texture_frame_ &&
                         RectsLieInside(change, frame.width, frame.height);
    if (in_part) {
        // The texture holds the frame this one was drawn over: only the parts drawn again are
        // new.
        for (int i = 0; i < change.rect_count; ++i) {
            const FrameRect& part = change.rects[size_t(i)];
            const SDL_Rect rect{part.x, part.y, part.width, part.height};
            const auto* first = reinterpret_cast<const uint8_t*>(frame.pixels) +
                                size_t(part.y) * size_t(frame.stride_bytes) + size_t(part.x) * 4;
            SDL_UpdateTexture(texture_, &rect, first, frame.stride_bytes);
        }
    } else {
        SDL_UpdateTexture(texture_, nullptr, frame.pixels, frame.stride_bytes);
    }
    texture_frame_ = change.id;
    has_frame_ = true;
    if (in_part && window_frame_ == change.since) {
        // SDL's software renderer draws on the window's surface, which keeps its pixels from
        // one present to the next until the window changes (the watch of its events forgets
        // the frame then): the parts alone are copied, the rest of the surface holds the frame
        // they were drawn over. A copy of the whole texture cost about as much as drawing a
        // town's changed frame.
        for (int i = 0; i < change.rect_count; ++i) {
            const FrameRect& part = change.rects[size_t(i)];
            const SDL_Rect rect{part.x, part.y, part.width, part.height};
            SDL_RenderCopy(renderer_, texture_, &rect, &rect);
        }
        SDL_RenderPresent(renderer_);
        window_frame_ = change.id;
        return;
    }
    if (DrawLastFrame()) SDL_RenderPresent(renderer_);
}

bool SdlBackend::RectsLieInside(const FrameChange& change, int width, int height) {
    if (change.rect_count <= 0 || change.rect_count > FrameChange::kMostRects) return false;
    for (int i = 0; i < change.rect_count; ++i) {
        const FrameRect& r = change.rects[size_t(i)];
        if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.x > width - r.width ||
            r.y > height - r.height)
            return false;
    }
    return true;
}

bool SdlBackend::ShowLastFrameAgain() {
    // The window keeps showing the texture; events that spoil it draw it again (PumpEvents).
    return renderer_ != nullptr && has_frame_ && texture_ != nullptr;
}

std::string SdlBackend::RendererName() const {
    SDL_RendererInfo info{};
    if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0) return "";
    return info.name != nullptr ? info.name : "";
}

std::vector<uint32_t> SdlBackend::ReadWindowPixels(int* width, int* height) {
    std::vector<uint32_t> pixels;
    *width = *height = 0;
    if (!renderer_ || !DrawLastFrame()) return pixels;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w <= 0 || h <= 0) return pixels;
    pixels.resize(static_cast<size_t>(w) * h);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) !=
        0) {
        return {};
    }
    SDL_RenderPresent(renderer_);
    *width = w;
    *height = h;
    return pixels;
}

void SdlBackend::OpenPad(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    for (auto* pad : pads_) {
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;
    }
    for (int i = 0; i < kMaxPads; ++i) {
        if (pads_[i] == nullptr) {
            pads_[i] = SDL_GameControllerOpen(device_index);
            for (PressQueue& button : pad_queues_[i]) button.Clear();
            return;
        }
    }
}

int SdlBackend::PadIndex(int instance_id) const {
    for (int i = 0; i < kMaxPads; ++i) {
        if (pads_[i] &&
            SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads_[i])) == instance_id)
            return i;
    }
    return -1;
}

void SdlBackend::ClosePad(int instance_id) {
    for (int i = 0; i < kMaxPads; ++i) {
        SDL_GameController* pad = pads_[i];
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == instance_id) {
            SDL_GameControllerClose(pad);
            pads_[i] = nullptr;
            for (PressQueue& button : pad_queues_[i]) button.Clear();
        }
    }
}

void SdlBackend::UpdatePadButtons() {
    for (int i = 0; i < kMaxPads; ++i) {
        SDL_GameController* pad = pads_[i];
        if (pad == nullptr || !SDL_GameControllerGetAttached(pad)) continue;
        for (int b = 0; b < kPadButtonCount && b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
            pad_queues_[i][b].Set(
                SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b)) != 0);
        }
    }
}

void SdlBackend::UpdateMouse() {
    int wx = 0, wy = 0;
    Uint32 buttons = 0;
    bool inside = false;
    if (window_ && SDL_GetMouseFocus() == window_) {
        buttons = SDL_GetMouseState(&wx, &wy);
        inside = true;
    } else if (window_) {
        // Outside the window the position still counts (the runtime hides its cursor there).
        int gx = 0, gy = 0, px = 0, py = 0;
        buttons = SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(window_, &px, &py);
        wx = gx - px;
        wy = gy - py;
        // A press that starts outside the window is no click in the game.
        bool any_held = false;
        for (const PressQueue& button : mouse_queues_) any_held |= button.Newest();
        if (!any_held) buttons = 0;
    }
    WindowToScreen(wx, wy, &mouse_.x, &mouse_.y);
    int sw = 0, sh = 0;
    ScreenSize(&sw, &sh);
    for (int i = 0; i < 3; ++i) mouse_queues_[i].Set((buttons & SDL_BUTTON(kMouseButtons[i])) != 0);
    mouse_.inside = inside && mouse_.x >= 0 && mouse_.y >= 0 && mouse_.x < sw && mouse_.y < sh;
}

bool SdlBackend::PumpEvents() {
    if (pad_folders_) {
        const bool changed = pad_folders_->TakeChange();
        bool open = false;
        for (const auto* pad : pads_) open = open || pad != nullptr;
        if (pad_looks_.Due(open, changed)) SDL_GameControllerUpdate();
    }
    SDL_Event event;
    bool redraw = false;
    while (SDL_PollEvent(&event)) HandleEvent(event, &redraw);
    if (redraw && DrawLastFrame()) SDL_RenderPresent(renderer_);
    UpdateMouse();
    UpdatePadButtons();
    ComposeInput();
    return !closed_;
}

void SdlBackend::HandleEvent(SDL_Event& event, bool* redraw) {
    switch (event.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event.window, redraw);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // A renderer on a graphics device may lose its textures' pixels: the next frame
            // is taken whole.
            texture_frame_ = 0;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKeyEvent(event.key);
            break;
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_TEXTEDITING_EXT:
            HandleTextEvent(event);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            HandleMouseButtonEvent(event.button);
            break;
        case SDL_MOUSEWHEEL:
            HandleWheelEvent(event.wheel);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            HandlePadButtonEvent(event.cbutton);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            OpenPad(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            ClosePad(event.cdevice.which);
            break;
        default:
            break;
    }
}

void SdlBackend::HandleWindowEvent(const SDL_WindowEvent& event, bool* redraw) {
    if (IsToolWindowEvent(event.windowID)) {
        if (event.event == SDL_WINDOWEVENT_CLOSE)
            tool_input_.close_requested = true;
        else if (event.event == SDL_WINDOWEVENT_EXPOSED && DrawToolWindow())
            SDL_RenderPresent(tool_renderer_);
        return;
    }
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            active_ = true;
            // The window system may have let the pointer go while the window was away, moved
            // or resized: the game's next confinement is handed over whatever it was.
            confinement_known_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            active_ = false;
            break;
        case SDL_WINDOWEVENT_MOVED:
            confinement_known_ = false;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            confinement_known_ = false;
            *redraw = true;
            break;
        default:
            break;
    }
}

void SdlBackend::HandleKeyEvent(const SDL_KeyboardEvent& event) {
    const int code = event.keysym.scancode;
    if (code < 0 || code >= kScanCodeCount) return;
    const bool down = event.type == SDL_KEYDOWN;
    // Keys typed into the tool window are not the game's; a release always is, so that no key
    // stays held when the focus moved while it was down.
    if (down && IsToolWindowEvent(event.windowID)) return;
    // The system's auto-repeat is no new press.
    if (event.repeat == 0) {
        PressQueue& queue = key_queues_[code];
        const bool was_settled = queue.Settled();
        queue.Set(down);
        if (was_settled && !queue.Settled()) busy_keys_.push_back(static_cast<uint16_t>(code));
    }
    if (!down || !text_input_on_) return;
    const TextInputEvent::Key key = EditingKeyOfScanCode(event.keysym.scancode);
    if (key != TextInputEvent::Key::kNone)
        typed_.push_back({TextInputEvent::Kind::kKey, {}, 0, key});
}

void SdlBackend::HandleTextEvent(SDL_Event& event) {
    switch (event.type) {
        case SDL_TEXTINPUT:
            if (text_input_on_)
                typed_.push_back({TextInputEvent::Kind::kTyped, event.text.text, 0, {}});
            break;
        case SDL_TEXTEDITING:
            if (text_input_on_) {
                typed_.push_back({TextInputEvent::Kind::kEditing,
                                  event.edit.text,
                                  event.edit.start,
                                  {},
                                  event.edit.length});
            }
            break;
        case SDL_TEXTEDITING_EXT:
            if (text_input_on_ && event.editExt.text != nullptr) {
                typed_.push_back({TextInputEvent::Kind::kEditing,
                                  event.editExt.text,
                                  event.editExt.start,
                                  {},
                                  event.editExt.length});
            }
            // The event owns its text.
            SDL_free(event.editExt.text);
            break;
        default:
            break;
    }
}

void SdlBackend::HandleMouseButtonEvent(const SDL_MouseButtonEvent& event) {
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    if (IsToolWindowEvent(event.windowID)) {
        if (down && event.button == SDL_BUTTON_LEFT)
            tool_input_.clicks.push_back({event.x, event.y});
        return;
    }
    const int index = MouseButtonIndex(event.button);
    if (index >= 0) mouse_queues_[index].Set(down);
}

void SdlBackend::HandleWheelEvent(const SDL_MouseWheelEvent& event) {
    const int notches = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    if (IsToolWindowEvent(event.windowID))
        tool_input_.wheel += notches;
    else
        wheel_ += notches;
}

void SdlBackend::HandlePadButtonEvent(const SDL_ControllerButtonEvent& event) {
    const int index = PadIndex(event.which);
    if (index >= 0 && event.button < kPadButtonCount)
        pad_queues_[index][event.button].Set(event.type == SDL_CONTROLLERBUTTONDOWN);
}

void SdlBackend::ComposeInput() {
    // A settled key shows what keys_ holds for it: it was written while the key was busy, and a
    // queue that settles at a read goes on showing what it showed.
    for (const uint16_t code : busy_keys_) keys_.down[code] = key_queues_[code].Shown() ? 1 : 0;
    mouse_.buttons = 0;
    for (int i = 0; i < 3; ++i)
        if (mouse_queues_[i].Shown()) mouse_.buttons |= 1u << i;
}

void SdlBackend::SetTextInput(bool on) {
    if (on == text_input_on_) return;
    text_input_on_ = on;
    typed_.clear();
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void SdlBackend::SetTextInputArea(int x, int y, int width, int height) {
    // Told every drawn frame; the input method hears only of a move.
    const DesktopRect area{x, y, width, height};
    if (!window_ || area == text_input_area_) return;
    text_input_area_ = area;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ScreenToWindow(x, y, &x0, &y0);
    ScreenToWindow(x + width, y + height, &x1, &y1);
    SDL_Rect rect{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    SDL_SetTextInputRect(&rect);
}

std::vector<TextInputEvent> SdlBackend::TakeTextInput() {
    std::vector<TextInputEvent> taken;
    taken.swap(typed_);
    return taken;
}

void SdlBackend::EndInputRead() {
    // A settled queue's read changes nothing: only the busy keys are read. One that settles
    // at its read goes on showing what it showed (the change it took is the one it showed), so
    // it leaves the list with keys_ right for it.
    size_t kept = 0;
    for (const uint16_t code : busy_keys_) {
        PressQueue& queue = key_queues_[code];
        queue.Read();
        if (!queue.Settled()) busy_keys_[kept++] = code;
    }
    busy_keys_.resize(kept);
    for (PressQueue& button : mouse_queues_) button.Read();
    // A pad's queues are cleared when it goes: those of a slot with no pad are settled.
    for (int i = 0; i < kMaxPads; ++i) {
        if (pads_[i] == nullptr) continue;
        for (PressQueue& button : pad_queues_[i]) button.Read();
    }
    ComposeInput();
}

int64_t SdlBackend::Microseconds() {
    return MonotonicMicroseconds() - clock_origin_;
}

int64_t SdlBackend::Milliseconds() {
    return Microseconds() / 1000;
}

void SdlBackend::SleepMilliseconds(int64_t ms) {
    if (ms > 0) SDL_Delay(static_cast<Uint32>(std::min<int64_t>(ms, 0x7FFFFFFF)));
}

void SdlBackend::SleepUntilMicroseconds(int64_t deadline) {
    // The deadline is a time of the system's monotonic clock (the one Microseconds() reads):
    // however late this thread gets to sleep, it wakes at the deadline, not a whole wait later.
    const int64_t at = clock_origin_ + deadline;
    timespec wake{};
    wake.tv_sec = static_cast<time_t>(at / 1'000'000);
    wake.tv_nsec = static_cast<long>(at % 1'000'000) * 1000;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
    }
}

void SdlBackend::WaitForEvents(int64_t ms) {
    if (ms <= 0) return;
    // Without a window system (the screenless drivers) SDL would look for events every
    // millisecond; there are none to wait for.
    if (!waits_on_events_) {
        SleepMilliseconds(ms);
        return;
    }
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<int64_t>(ms, 0x7FFFFFFF)));
}

int64_t SdlBackend::WallClockSeconds() {
    return static_cast<int64_t>(std::time(nullptr));
}

int SdlBackend::TakeWheel() {
    int w = wheel_;
    wheel_ = 0;
    return w;
}

void SdlBackend::WarpMouse(int x, int y) {
    if (!window_) return;
    int wx = 0, wy = 0;
    ScreenToWindow(x, y, &wx, &wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
}

void SdlBackend::ScreenSize(int* w, int* h) const {
    *w = std::max(1, texture_width_ > 0 ? texture_width_ : settings_.screen_width);
    *h = std::max(1, texture_height_ > 0 ? texture_height_ : settings_.screen_height);
}

void SdlBackend::ViewSize(int* w, int* h) const {
    int sw = 0, sh = 0;
    ScreenSize(&sw, &sh);
    *w = view_w_ > 0 ? view_w_
                     : std::max(1, static_cast<int>(std::lround(sw * settings_.window_scale)));
    *h = view_h_ > 0 ? view_h_
                     : std::max(1, static_cast<int>(std::lround(sh * settings_.window_scale)));
}

void SdlBackend::WindowToScreen(int64_t wx, int64_t wy, int* x, int* y) const {
    int sw = 0, sh = 0;
    ScreenSize(&sw, &sh);
    ViewRect view{view_x_, view_y_, 1, 1};
    ViewSize(&view.width, &view.height);
    kit::WindowToScreen(view, sw, sh, wx, wy, x, y);
}

void SdlBackend::ScreenToWindow(int x, int y, int* wx, int* wy) const {
    int sw = 0, sh = 0;
    ScreenSize(&sw, &sh);
    ViewRect view{view_x_, view_y_, 1, 1};
    ViewSize(&view.width, &view.height);
    kit::ScreenToWindow(view, sw, sh, x, y, wx, wy);
}

void SdlBackend::SetBorderless(bool borderless) {
    if (window_) SDL_SetWindowBordered(window_, borderless ? SDL_FALSE : SDL_TRUE);
}

DesktopRect SdlBackend::GetWindowRect() const {
    DesktopRect r;
    if (!window_) return r;
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GetWindowSize(window_, &r.width, &r.height);
    return r;
}

void SdlBackend::MoveWindow(int x, int y) {
    if (window_) SDL_SetWindowPosition(window_, x, y);
}

void SdlBackend::MaximizeWindow() {
    if (window_) SDL_MaximizeWindow(window_);
}

void SdlBackend::RestoreWindow() {
    if (window_) SDL_RestoreWindow(window_);
}

bool SdlBackend::IsWindowMaximized() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
}

std::vector<DesktopRect> SdlBackend::Displays() const {
    std::vector<DesktopRect> out;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

int SdlBackend::DisplayUnderPointer() const {
    int gx = 0, gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    const std::vector<DesktopRect> displays = Displays();
    int best = 0;
    int64_t best_distance = -1;
    for (size_t i = 0; i < displays.size(); ++i) {
        const DesktopRect& d = displays[i];
        // Distance from the pointer to the display's rectangle (0 inside it).
        const int64_t dx = gx < d.x ? d.x - gx : gx >= d.x + d.width ? gx - (d.x + d.width - 1) : 0;
        const int64_t dy = gy < d.y               ? d.y - gy
                           : gy >= d.y + d.height ? gy - (d.y + d.height - 1)
                                                  : 0;
        const int64_t distance = dx * dx + dy * dy;
        if (best_distance < 0 || distance < best_distance) {
            best = static_cast<int>(i);
            best_distance = distance;
        }
    }
    return best;
}

void SdlBackend::ConfineMouse(const DesktopRect* area) {
    if (!window_) return;
    SDL_Rect rect{0, 0, 0, 0};  // empty: free
    if (area != nullptr) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ScreenToWindow(area->x, area->y, &x0, &y0);
        ScreenToWindow(area->x + area->width, area->y + area->height, &x1, &y1);
        rect = SDL_Rect{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    }
    // The game asks every frame; each hand-over talks to the window system (two reads of the
    // display on X), so an area that holds already is not handed over again.
    const DesktopRect held{rect.x, rect.y, rect.w, rect.h};
    if (confinement_known_ && held == confinement_) return;
    SDL_SetWindowMouseRect(window_, area != nullptr ? &rect : nullptr);
    confinement_ = held;
    confinement_known_ = true;
    ++confinements_handed_over_;
}

std::vector<TouchPoint> SdlBackend::Touches() const {
    std::vector<TouchPoint> out;
    if (!window_) return out;
    int win_w = 0, win_h = 0;
    SDL_GetWindowSize(window_, &win_w, &win_h);
    const int devices = SDL_GetNumTouchDevices();
    for (int d = 0; d < devices; ++d) {
        SDL_TouchID device = SDL_GetTouchDevice(d);
        const int fingers = SDL_GetNumTouchFingers(device);
        for (int f = 0; f < fingers; ++f) {
            SDL_Finger* finger = SDL_GetTouchFinger(device, f);
            if (!finger) continue;
            TouchPoint point;
            point.id = static_cast<int64_t>(finger->id);
            point.pressure = finger->pressure;
            // Finger positions are fractions of the window.
            WindowToScreen(static_cast<int64_t>(std::floor(finger->x * win_w)),
                           static_cast<int64_t>(std::floor(finger->y * win_h)), &point.x, &point.y);
            out.push_back(point);
        }
    }
    return out;
}

void SdlBackend::ShowCursor(bool shown) {
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

bool SdlBackend::IsCursorShown() const {
    return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

PadState SdlBackend::Pad(int index) const {
    PadState out;
    if (index < 0 || index >= kMaxPads || pads_[index] == nullptr) return out;
    SDL_GameController* pad = pads_[index];
    if (!SDL_GameControllerGetAttached(pad)) return out;
    out.connected = true;
    const char* name = SDL_GameControllerName(pad);
    out.name = name ? name : "";
    out.type = static_cast<int>(SDL_GameControllerGetType(pad));
    for (int b = 0; b < kPadButtonCount; ++b)
        out.buttons[b] = pad_queues_[index][b].Shown() ? 1 : 0;
    for (int a = 0; a < kPadAxisCount && a < SDL_CONTROLLER_AXIS_MAX; ++a) {
        out.axes[a] = SDL_GameControllerGetAxis(pad, static_cast<SDL_GameControllerAxis>(a));
    }
    return out;
}

MessageBoxAnswer SdlBackend::ShowMessageBox(const std::string& caption, const std::string& text,
                                            MessageBoxButtons buttons) {
    SDL_MessageBoxButtonData data[2] = {};
    int count = 1;
    MessageBoxAnswer answers[2] = {MessageBoxAnswer::kOk, MessageBoxAnswer::kCancel};
    switch (buttons) {
        case MessageBoxButtons::kOk:
            data[0] = {
                SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                0, "OK"};
            break;
        case MessageBoxButtons::kOkCancel:
            data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "OK"};
            data[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "Cancel"};
            count = 2;
            break;
        case MessageBoxButtons::kYesNo:
            data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "Yes"};
            data[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "No"};
            answers[0] = MessageBoxAnswer::kYes;
            answers[1] = MessageBoxAnswer::kNo;
            count = 2;
            break;
    }
    // Every box is copied to standard error too (a player started from a terminal keeps it).
    // Without a screen no one could answer it: the copy is all, and the game goes on.
    WriteBoxToStderr(caption, text);
    if (IsScreenlessDriver(SDL_GetCurrentVideoDriver())) return answers[0];
    // Asked to stop by a signal, the player has no one in front of it to answer: the copy is
    // all, and the box gives its escape answer, as when it is closed.
    if (StopSignal() != 0) return answers[count - 1];
    // The kit's own box first: it needs nothing of the display but a window, and its fonts show
    // every script a game's messages use. SDL's box is the second choice.
    std::vector<std::string> labels;
    for (int i = 0; i < count; ++i) labels.push_back(data[i].text);
    std::string own_failure;
    const int chosen = ShowOwnMessageBox(caption, text, labels, &own_failure);
    if (chosen >= 0) return answers[std::clamp(chosen, 0, count - 1)];
    SDL_MessageBoxData box = {};
    box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = nullptr;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = count;
    box.buttons = data;
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        // No box could show: the copy above is all the player sees, and this says why.
        std::fprintf(stderr, "pelta: the message box could not be shown (%s; %s)\n",
                     own_failure.c_str(), SDL_GetError());
        return answers[0];
    }
    if (pressed < 0) pressed = count - 1;  // closed without a button: the escape answer
    return answers[std::clamp(pressed, 0, count - 1)];
}

std::string SdlBackend::GetClipboardText() {
    if (!SDL_HasClipboardText()) return "";
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

bool SdlBackend::SetClipboardText(const std::string& text) {
    return SDL_SetClipboardText(text.c_str()) == 0;
}

bool SdlBackend::OpenUrl(const std::string& url) {
    return OpenUrlWithDesktop(url);
}

bool SdlBackend::OpenFile(const std::string& path) {
    return OpenFileWithDesktop(path);
}

bool SdlBackend::IsToolWindowEvent(uint32_t window_id) const {
    return tool_window_ != nullptr && window_id == SDL_GetWindowID(tool_window_);
}

uint32_t SdlBackend::ToolWindowId() const {
    return tool_window_ ? SDL_GetWindowID(tool_window_) : 0;
}

bool SdlBackend::OpenToolWindow(const std::string& title, const DesktopRect& rect) {
    const int w = std::max(1, rect.width);
    const int h = std::max(1, rect.height);
    if (tool_window_ != nullptr) {
        SDL_SetWindowTitle(tool_window_, title.c_str());
        SDL_SetWindowPosition(tool_window_, rect.x, rect.y);
        SDL_SetWindowSize(tool_window_, w, h);
        return true;
    }
    tool_window_ = SDL_CreateWindow(title.c_str(), rect.x, rect.y, w, h,
                                    SDL_WINDOW_SHOWN | SDL_WINDOW_SKIP_TASKBAR);
    if (tool_window_ == nullptr) return false;
    // A small window redrawn now and then: the software renderer is enough everywhere.
    tool_renderer_ = SDL_CreateRenderer(tool_window_, -1, SDL_RENDERER_SOFTWARE);
    if (tool_renderer_ == nullptr) {
        CloseToolWindow();
        return false;
    }
    tool_input_ = {};
    return true;
}

void SdlBackend::CloseToolWindow() {
    if (tool_texture_) SDL_DestroyTexture(tool_texture_);
    if (tool_renderer_) SDL_DestroyRenderer(tool_renderer_);
    if (tool_window_) SDL_DestroyWindow(tool_window_);
    tool_texture_ = nullptr;
    tool_renderer_ = nullptr;
    tool_window_ = nullptr;
    tool_texture_width_ = tool_texture_height_ = 0;
    tool_input_ = {};
}

bool SdlBackend::DrawToolWindow() {
    if (!tool_renderer_) return false;
    SDL_SetRenderDrawColor(tool_renderer_, 0, 0, 0, 255);
    SDL_RenderClear(tool_renderer_);
    if (tool_texture_) {
        SDL_Rect dst{0, 0, tool_texture_width_, tool_texture_height_};
        SDL_RenderCopy(tool_renderer_, tool_texture_, nullptr, &dst);
    }
    return true;
}

void SdlBackend::PresentToolWindow(const FrameView& frame) {
    if (!tool_renderer_ || frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0 ||
        frame.stride_bytes < frame.width * 4) {
        return;
    }
    if (!tool_texture_ || tool_texture_width_ != frame.width ||
        tool_texture_height_ != frame.height) {
        if (tool_texture_) SDL_DestroyTexture(tool_texture_);
        tool_texture_ = SDL_CreateTexture(tool_renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
        if (!tool_texture_) {
            tool_texture_width_ = tool_texture_height_ = 0;
            return;
        }
        tool_texture_width_ = frame.width;
        tool_texture_height_ = frame.height;
        SDL_SetTextureBlendMode(tool_texture_, SDL_BLENDMODE_NONE);
    }
    SDL_UpdateTexture(tool_texture_, nullptr, frame.pixels, frame.stride_bytes);
    if (DrawToolWindow()) SDL_RenderPresent(tool_renderer_);
}

std::vector<uint32_t> SdlBackend::ReadToolWindowPixels(int* width, int* height) {
    std::vector<uint32_t> pixels;
    *width = *height = 0;
    if (!DrawToolWindow()) return pixels;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(tool_renderer_, &w, &h);
    if (w <= 0 || h <= 0) return pixels;
    pixels.resize(static_cast<size_t>(w) * h);
    if (SDL_RenderReadPixels(tool_renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             w * 4) != 0) {
        return {};
    }
    SDL_RenderPresent(tool_renderer_);
    *width = w;
    *height = h;
    return pixels;
}

ToolWindowInput SdlBackend::TakeToolWindowInput() {
    ToolWindowInput taken;
    std::swap(taken, tool_input_);
    return taken;
}

void SdlBackend::FocusMainWindow() {
    if (window_) SDL_RaiseWindow(window_);
}

bool SdlBackend::RequestRestart(const std::vector<std::string>& argv) {
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) return false;
    exe[n] = '\0';
    std::vector<char*> args;
    std::vector<std::string> copy = argv;
    if (copy.empty()) copy.push_back(exe);
    for (std::string& arg : copy) args.push_back(arg.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    return ::posix_spawn(&pid, exe, nullptr, nullptr, args.data(), environ) == 0;
}

std::string SdlBackend::SystemLanguageName() {
    return HostLanguageName();
}

int SdlBackend::DisplayColorDepth() {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
    return ColorDepthFromFormat(SDL_BITSPERPIXEL(mode.format), SDL_BYTESPERPIXEL(mode.format));
}

std::string SdlBackend::VideoDriver() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

}  // namespace kit
