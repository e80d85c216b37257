// The SDL backend on a real X display (run by tests/e2e/backend_on_display.sh under a virtual
// display of its own, which has no graphics card: its OpenGL, where it has one, is a software
// rasterizer). Elsewhere these tests skip themselves.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kit/backend/sdl_backend.h"
#include "support/per_test_watchdog.h"

namespace {

bool OnVirtualDisplay() {
    return ::getenv("PELTA_TEST_ON_VIRTUAL_DISPLAY") != nullptr;
}

// The backend on the display; a failure to reach it fails the test there. Reaching the display is
// a step of the test (see AwaitDisplay).
std::unique_ptr<kit::SdlBackend> StartOnDisplay() {
    ::unsetenv("SDL_VIDEODRIVER");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    kit::SdlStartFailure failure;
    auto backend = kit::SdlBackend::Create(&failure);
    EXPECT_NE(backend, nullptr) << failure.sdl_error << failure.display_variable << "="
                                << failure.display;
    if (backend) {
        EXPECT_EQ(backend->VideoDriver(), "x11");
        test_support::TestGoesOn();
    }
    return backend;
}

kit::WindowSettings SmallWindow() {
    kit::WindowSettings settings;
    settings.title = "pelta display test";
    settings.screen_width = 4;
    settings.screen_height = 2;
    settings.window_scale = 2.0;
    return settings;
}

// Opens the backend's window; a window opened is a step of the test (see AwaitDisplay).
bool OpenOnDisplay(kit::SdlBackend& backend, const kit::WindowSettings& settings) {
    const bool opened = backend.OpenWindow(settings);
    if (opened) test_support::TestGoesOn();
    return opened;
}

// The small window (8 x 4 pixels) shows `expected(x, y)` at each pixel, alpha aside. A window read
// back is a step of the test (see AwaitDisplay).
template <typename Expected>
void ExpectSmallWindowShows(kit::SdlBackend& backend, Expected expected) {
    int w = 0, h = 0;
    const std::vector<uint32_t> shown = backend.ReadWindowPixels(&w, &h);
    test_support::TestGoesOn();
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(shown[size_t(y * w + x)] & 0xFFFFFF, expected(x, y) & 0xFFFFFF)
                << x << "," << y;
}

// The window shows its frames through SDL's own copy to the window, not through the software
// rasterizer, and shows them right: scaled by two, the padding after each row left out.
TEST(SdlBackendOnDisplay, ASoftwareRasterizerGivesWayToSdlsOwnCopy) {
    if (!OnVirtualDisplay()) GTEST_SKIP() << "runs on a virtual display of its own";
    auto backend = StartOnDisplay();
    ASSERT_NE(backend, nullptr);
    ASSERT_TRUE(OpenOnDisplay(*backend, SmallWindow())) << SDL_GetError();
    EXPECT_EQ(backend->RendererName(), "software");

    const std::vector<uint32_t> pixels = {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                          0x12345678, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000,
                                          0xFFFF0000, 0x12345678};
    backend->Present({pixels.data(), 4, 2, 5 * 4});
    ExpectSmallWindowShows(*backend,
                           [&](int x, int y) { return pixels[size_t(y / 2 * 5 + x / 2)]; });
    backend->CloseWindow();
}

// The window is cleared only where a frame leaves bars: a frame of another shape after one that
// filled the window has black bars, not what the window showed before.
TEST(SdlBackendOnDisplay, BarsBesideAFrameOfAnotherShapeAreBlack) {
    if (!OnVirtualDisplay()) GTEST_SKIP() << "runs on a virtual display of its own";
    auto backend = StartOnDisplay();
    ASSERT_NE(backend, nullptr);
    ASSERT_TRUE(OpenOnDisplay(*backend, SmallWindow())) << SDL_GetError();
    const std::vector<uint32_t> white(8, 0xFFFFFFFF);
    backend->Present({white.data(), 4, 2, 4 * 4});
    const std::vector<uint32_t> red(4, 0xFFFF0000);
    backend->Present({red.data(), 2, 2, 2 * 4});
    // The square frame is scaled by two into the middle of the 8 x 4 window.
    ExpectSmallWindowShows(*backend, [](int x, int) { return x >= 2 && x < 6 ? 0xFF0000u : 0u; });
    backend->CloseWindow();
}

// A frame told to differ from the one the window holds only in a rectangle gives the window that
// rectangle alone; any other frame is taken whole: one told to differ from another frame than
// the window holds, one whose rectangle does not lie inside it, and the first after the window
// was opened again.
TEST(SdlBackendOnDisplay, AChangedRectangleAloneIsTakenOverTheFrameTheWindowHolds) {
    if (!OnVirtualDisplay()) GTEST_SKIP() << "runs on a virtual display of its own";
    auto backend = StartOnDisplay();
    ASSERT_NE(backend, nullptr);
    ASSERT_TRUE(OpenOnDisplay(*backend, SmallWindow())) << SDL_GetError();
    // Each frame is one colour, with the rectangle (1, 1)-(3, 2) in another.
    struct Step {
        const char* what;
        uint32_t outside, inside;
        kit::FrameChange change;
        bool reopen;
        uint32_t shown_outside;
    };
    const Step steps[] = {
        {"the first frame", 0xFFFFFFFF, 0xFFFFFFFF, {1, 0, 0, {}}, false, 0xFFFFFF},
        {"a change over the frame held",
         0xFF00FF00,
         0xFFFF0000,
         {2, 1, 1, {{{1, 1, 2, 1}}}},
         false,
         0xFFFFFF},
        {"a change over another frame",
         0xFF0000FF,
         0xFFFF0000,
         {3, 1, 1, {{{1, 1, 2, 1}}}},
         false,
         0x0000FF},
        {"a rectangle reaching outside",
         0xFF00FF00,
         0xFFFF0000,
         {4, 3, 1, {{{3, 1, 2, 1}}}},
         false,
         0x00FF00},
        {"an empty rectangle",
         0xFF0000FF,
         0xFF0000FF,
         {5, 4, 1, {{{1, 1, 0, 1}}}},
         false,
         0x0000FF},
        {"after the window opened again",
         0xFFFFFF00,
         0xFFFF0000,
         {6, 5, 1, {{{1, 1, 2, 1}}}},
         true,
         0xFFFF00},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.reopen) {
            backend->CloseWindow();
            ASSERT_TRUE(OpenOnDisplay(*backend, SmallWindow())) << SDL_GetError();
        }
        std::vector<uint32_t> pixels(8, step.outside);
        pixels[5] = pixels[6] = step.inside;
        backend->PresentChange({pixels.data(), 4, 2, 4 * 4}, step.change);
        ExpectSmallWindowShows(*backend, [&](int x, int y) {
            const bool inside = x / 2 >= 1 && x / 2 < 3 && y / 2 == 1;
            return inside ? step.inside : step.shown_outside;
        });
    }
    backend->CloseWindow();
}

// The window opened last, found by its title among SDL's windows.
SDL_Window* SmallWindowOfSdl() {
    SDL_Window* found = nullptr;
    for (Uint32 id = 1; id < 1000; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (window != nullptr && std::string(SDL_GetWindowTitle(window)) == SmallWindow().title)
            found = window;
    }
    return found;
}

// The game confines the mouse, or frees it, at every frame. The area goes to the window system
// only when it changes, or when the window came back (focus, a move, a new size) and may have
// lost it; each hand-over costs reads of the display.
TEST(SdlBackendOnDisplay, AMouseConfinementIsHandedOverOnlyWhenItChanges) {
    if (!OnVirtualDisplay()) GTEST_SKIP() << "runs on a virtual display of its own";
    auto backend = StartOnDisplay();
    ASSERT_NE(backend, nullptr);
    ASSERT_TRUE(OpenOnDisplay(*backend, SmallWindow())) << SDL_GetError();
    SDL_Window* window = SmallWindowOfSdl();
    ASSERT_NE(window, nullptr);
    const int before = backend->ConfinementsHandedOver();
    const auto handed = [&] { return backend->ConfinementsHandedOver() - before; };
    backend->ConfineMouse(nullptr);
    backend->ConfineMouse(nullptr);
    EXPECT_EQ(handed(), 1);
    EXPECT_EQ(SDL_GetWindowMouseRect(window), nullptr);

    // The whole screen, then its left half, in window pixels (the window is scaled by two).
    const kit::DesktopRect screen{0, 0, 4, 2};
    const kit::DesktopRect left{0, 0, 2, 2};
    backend->ConfineMouse(&screen);
    backend->ConfineMouse(&screen);
    EXPECT_EQ(handed(), 2);
    const SDL_Rect* held = SDL_GetWindowMouseRect(window);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ((std::vector<int>{held->x, held->y, held->w, held->h}),
              (std::vector<int>{0, 0, 8, 4}));
    backend->ConfineMouse(&left);
    EXPECT_EQ(handed(), 3);
    held = SDL_GetWindowMouseRect(window);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->w, 4);

    for (Uint8 came_back :
         {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_SIZE_CHANGED}) {
        SCOPED_TRACE(int(came_back));
        const int handed_before = handed();
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = came_back;
        event.window.windowID = SDL_GetWindowID(window);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        backend->PumpEvents();
        backend->ConfineMouse(&left);
        backend->ConfineMouse(&left);
        EXPECT_EQ(handed(), handed_before + 1);
    }
    backend->ConfineMouse(nullptr);
    EXPECT_EQ(SDL_GetWindowMouseRect(window), nullptr);
    backend->CloseWindow();
}

// What the display shows of the window `window`, `width` x `height` pixels from its top left
// corner, red, green and blue in the low three bytes: read from the screen the virtual display
// keeps in a file (an XWD image, under_x.sh). Empty when it cannot be read. Only the window's
// rows are read: the screen is megabytes, and the tests ask many times while they wait.
std::vector<uint32_t> DisplayShows(SDL_Window* window, int width, int height) {
    const char* folder = ::getenv("UNDER_X_SCREEN_DIR");
    if (folder == nullptr) return {};
    std::ifstream file(std::string(folder) + "/Xvfb_screen0", std::ios::binary);
    const auto word = [](const uint8_t* b, bool big) {
        return big ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
                   : uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
    };
    uint8_t header[100];
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return {};
    const size_t pixels_start =
        size_t(word(header, true)) + size_t(word(header + 19 * 4, true)) * 12;
    const size_t bytes_per_line = word(header + 12 * 4, true);
    const bool big = word(header + 7 * 4, true) != 0;
    int left = 0, top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    if (left < 0 || top < 0) return {};
    std::vector<uint8_t> row(size_t(width) * 4);
    std::vector<uint32_t> shown;
    for (int y = 0; y < height; ++y) {
        file.seekg(
            std::streamoff(pixels_start + size_t(top + y) * bytes_per_line + size_t(left) * 4));
        if (!file.read(reinterpret_cast<char*>(row.data()), std::streamsize(row.size()))) return {};
        for (int x = 0; x < width; ++x) shown.push_back(word(&row[size_t(x) * 4], big) & 0xFFFFFF);
    }
    return shown;
}

// Waits up to a hundred looks, a tenth of a second apart, for the display to show `expected` in
// the window; what it shows then. A frame shown is a step of the test: the program's bound on a
// test starts again, so a test of many frames on a busy machine, where the display server gets
// little of the processor, is not taken for one that hangs.
std::vector<uint32_t> AwaitDisplay(SDL_Window* window, int width, int height,
                                   const std::vector<uint32_t>& expected) {
    std::vector<uint32_t> shown;
    for (int i = 0; i < 100; ++i) {
        shown = DisplayShows(window, width, height);
        if (shown == expected) {
            test_support::TestGoesOn();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return shown;
}

// A frame whose every pixel differs from its neighbours, `seed` apart from any other.
std::vector<uint32_t> PatternFrame(int width, int height, uint32_t seed) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(0xFF000000u | (uint32_t(x * 37 + y * 11 + seed) % 256) << 16 |
                             (uint32_t(y * 53 + x + seed * 3) % 256) << 8 |
                             uint32_t(x * y + seed * 7) % 256);
    return pixels;
}

// `frame` with the pixels of `changed` inside the rectangles of `change`.
std::vector<uint32_t> ChangedIn(std::vector<uint32_t> frame, const std::vector<uint32_t>& changed,
                                const kit::FrameChange& change, int width) {
    for (int i = 0; i < change.rect_count; ++i) {
        const kit::FrameRect& r = change.rects[size_t(i)];
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                frame[size_t(y * width + x)] = changed[size_t(y * width + x)];
    }
    return frame;
}

std::vector<uint32_t> Opaque(std::vector<uint32_t> pixels) {
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// The frame x 2 each way, as the display shows it in a window twice its size.
std::vector<uint32_t> Doubled(const std::vector<uint32_t>& frame, int width, int height) {
    std::vector<uint32_t> doubled;
    for (int y = 0; y < height * 2; ++y)
        for (int x = 0; x < width * 2; ++x)
            doubled.push_back(frame[size_t(y / 2 * width + x / 2)] & 0xFFFFFF);
    return doubled;
}

// Paints the window's own surface over with one colour behind the backend's back, so that what
// a later frame does not copy to the window shows.
void PaintWindow(SDL_Window* window, uint8_t r, uint8_t g, uint8_t b) {
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    ASSERT_NE(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, r, g, b, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

kit::WindowSettings WindowOfSize(int width, int height, double scale, bool resizable) {
    kit::WindowSettings settings = SmallWindow();
    settings.screen_width = width;
    settings.screen_height = height;
    settings.window_scale = scale;
    settings.resizable = resizable;
    return settings;
}

// Three changes apart, one at the frame's corner.
kit::FrameChange ThreeParts(uint64_t id, uint64_t since) {
    kit::FrameChange change;
    change.id = id;
    change.since = since;
    change.rect_count = 3;
    change.rects[0] = {3, 4, 10, 7};
    change.rects[1] = {40, 20, 6, 12};
    change.rects[2] = {52, 40, 12, 8};
    return change;
}

constexpr int kFrameWidth = 64, kFrameHeight = 48;

// A frame changed in parts, shown in a window of its own size on SDL's software renderer, is
// copied to the window in those parts alone: the window's surface keeps the rest of the frame
// before, and the display shows exactly the whole frame, frame after frame. What was on the
// surface outside the parts stays there (painted over here behind the backend's back).
TEST(SdlBackendOnDisplay, AFrameChangedInPartsIsShownByCopyingThePartsAlone) {
    if (!OnVirtualDisplay()) GTEST_SKIP() << "runs on a virtual display of its own";
    auto backend = StartOnDisplay();
    ASSERT_NE(backend, nullptr);
    ASSERT_TRUE(OpenOnDisplay(*backend, WindowOfSize(kFrameWidth, kFrameHeight, 1.0, false)))
        << SDL_GetError();
    ASSERT_EQ(backend->RendererName(), "software");
    SDL_Window* window = SmallWindowOfSdl();
    ASSERT_NE(window, nullptr);
    const int w = kFrameWidth, h = kFrameHeight;

    std::vector<uint32_t> shown = PatternFrame(w, h, 1);
    backend->PresentChange({shown.data(), w, h, w * 4}, {1, 0, 0, {}});
    EXPECT_EQ(AwaitDisplay(window, w, h, Opaque(shown)), Opaque(shown)) << "the first frame";
    for (uint64_t id = 2; id <= 4; ++id) {
        SCOPED_TRACE(id);
        const kit::FrameChange change = ThreeParts(id, id - 1);
        // The frame handed over holds other pixels outside the parts too: only the parts are
        // the frame's.
        const std::vector<uint32_t> frame = ChangedIn(PatternFrame(w, h, uint32_t(id) * 40),
                                                      PatternFrame(w, h, uint32_t(id)), change, w);
        backend->PresentChange({frame.data(), w, h, w * 4}, change);
        shown = ChangedIn(shown, frame, change, w);
        EXPECT_EQ(AwaitDisplay(window, w, h, Opaque(shown)), Opaque(shown));
    }

    PaintWindow(window, 255, 0, 255);
    const kit::FrameChange change = ThreeParts(5, 4);
    const std::vector<uint32_t> frame = PatternFrame(w, h, 5);
    backend->PresentChange({frame.data(), w, h, w * 4}, change);
    const std::vector<uint32_t> expected =
        ChangedIn(std::vector<uint32_t>(size_t(w * h), 0xFF00FF), Opaque(frame), change, w);
    EXPECT_EQ(AwaitDisplay(window, w, h, expected), expected) << "the painted window";
    shown = ChangedIn(shown, frame, change, w);

    // An event of the window that may leave its surface another (queued, whoever pumps it)
    // makes the next frame go whole; the pointer, the focus, a move or another window's event
    // do not.
    struct Event {
        const char* what;
        uint32_t type;
        uint8_t window_event;
        bool other_window;
        bool whole;
    };
    const Event events[] = {
        {"the focus gained", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, false, false},
        {"a move", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MOVED, false, false},
        {"the pointer coming", SDL_WINDOWEVENT, SDL_WINDOWEVENT_ENTER, false, false},
        {"another window exposed", SDL_WINDOWEVENT, SDL_WINDOWEVENT_EXPOSED, true, false},
        {"exposed", SDL_WINDOWEVENT, SDL_WINDOWEVENT_EXPOSED, false, true},
        {"shown", SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN, false, true},
        {"restored", SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, false, true},
        {"the renderer's targets reset", SDL_RENDER_TARGETS_RESET, 0, false, true},
    };
    uint64_t id = 6;
    for (const Event& e : events) {
        SCOPED_TRACE(e.what);
        PaintWindow(window, 255, 0, 255);
        SDL_Event event{};
        event.type = e.type;
        event.window.event = e.window_event;
        event.window.windowID = SDL_GetWindowID(window) + (e.other_window ? 1000 : 0);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        const kit::FrameChange next = ThreeParts(id, id - 1);
        const std::vector<uint32_t> pixels = PatternFrame(w, h, uint32_t(id));
        backend->PresentChange({pixels.data(), w, h, w * 4}, next);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        shown = ChangedIn(shown, pixels, next, w);
        const std::vector<uint32_t> want =
            e.whole ? Opaque(shown)
                    : ChangedIn(std::vector<uint32_t>(size_t(w * h), 0xFF00FF), Opaque(pixels),
                                next, w);
        EXPECT_EQ(AwaitDisplay(window, w, h, want), want);
        ++id;
    }
    backend->CloseWindow();
}

// The window takes the whole frame where its surface may not hold the frame before, pixel for
// pixel: a window twice the frame's size; a window resized and brought back to its size (its
// surface made anew, and nothing shown since, not even by the backend's own handling of the
// window's events); a frame of another size than the texture's.
TEST(SdlBackendOnDisplay, AFrameChangedInPartsIsShownWholeWhereTheWindowMayHoldAnother) {
    if (!OnVirtualDisplay()) GTEST_SKIP() << "runs on a virtual display of its own";
    auto backend = StartOnDisplay();
    ASSERT_NE(backend, nullptr);
    const int w = kFrameWidth, h = kFrameHeight;
    const std::vector<uint32_t> first = PatternFrame(w, h, 1), second = PatternFrame(w, h, 2);

    {
        SCOPED_TRACE("a scaled window");
        ASSERT_TRUE(OpenOnDisplay(*backend, WindowOfSize(w, h, 2.0, false))) << SDL_GetError();
        SDL_Window* window = SmallWindowOfSdl();
        ASSERT_NE(window, nullptr);
        backend->PresentChange({first.data(), w, h, w * 4}, {1, 0, 0, {}});
        PaintWindow(window, 255, 0, 255);
        backend->PresentChange({second.data(), w, h, w * 4}, ThreeParts(2, 1));
        const std::vector<uint32_t> expected =
            Doubled(ChangedIn(first, second, ThreeParts(2, 1), w), w, h);
        EXPECT_EQ(AwaitDisplay(window, w * 2, h * 2, expected), expected);
        backend->CloseWindow();
    }
    {
        SCOPED_TRACE("a window resized between two frames");
        ASSERT_TRUE(OpenOnDisplay(*backend, WindowOfSize(w, h, 1.0, true))) << SDL_GetError();
        SDL_Window* window = SmallWindowOfSdl();
        ASSERT_NE(window, nullptr);
        backend->PresentChange({first.data(), w, h, w * 4}, {1, 0, 0, {}});
        ASSERT_EQ(AwaitDisplay(window, w, h, Opaque(first)), Opaque(first));
        for (const auto& [width, height] : {std::pair{w + 30, h + 20}, std::pair{w, h}}) {
            SDL_SetWindowSize(window, width, height);
            int now_w = 0, now_h = 0;
            for (int i = 0; i < 100 && (now_w != width || now_h != height); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                SDL_PumpEvents();
                SDL_GetWindowSize(window, &now_w, &now_h);
            }
            ASSERT_EQ(now_w, width);
            ASSERT_EQ(now_h, height);
        }
        backend->PresentChange({second.data(), w, h, w * 4}, ThreeParts(2, 1));
        const std::vector<uint32_t> expected =
            Opaque(ChangedIn(first, second, ThreeParts(2, 1), w));
        EXPECT_EQ(AwaitDisplay(window, w, h, expected), expected);
        // The frames after it are taken in part again.
        PaintWindow(window, 255, 0, 255);
        const std::vector<uint32_t> third = PatternFrame(w, h, 3);
        backend->PresentChange({third.data(), w, h, w * 4}, ThreeParts(3, 2));
        const std::vector<uint32_t> painted = ChangedIn(
            std::vector<uint32_t>(size_t(w * h), 0xFF00FF), Opaque(third), ThreeParts(3, 2), w);
        EXPECT_EQ(AwaitDisplay(window, w, h, painted), painted);
        backend->CloseWindow();
    }
    {
        SCOPED_TRACE("another renderer than SDL's software one");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        const bool opened = OpenOnDisplay(*backend, WindowOfSize(w, h, 1.0, false));
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        ASSERT_TRUE(opened) << SDL_GetError();
        if (backend->RendererName() != "software") {
            SDL_Window* window = SmallWindowOfSdl();
            ASSERT_NE(window, nullptr);
            backend->PresentChange({first.data(), w, h, w * 4}, {1, 0, 0, {}});
            PaintWindow(window, 255, 0, 255);
            backend->PresentChange({second.data(), w, h, w * 4}, ThreeParts(2, 1));
            const std::vector<uint32_t> expected =
                Opaque(ChangedIn(first, second, ThreeParts(2, 1), w));
            EXPECT_EQ(AwaitDisplay(window, w, h, expected), expected);
        }
        backend->CloseWindow();
    }
    {
        SCOPED_TRACE("a frame of another size");
        ASSERT_TRUE(OpenOnDisplay(*backend, WindowOfSize(w, h, 1.0, false))) << SDL_GetError();
        SDL_Window* window = SmallWindowOfSdl();
        ASSERT_NE(window, nullptr);
        backend->PresentChange({first.data(), w, h, w * 4}, {1, 0, 0, {}});
        PaintWindow(window, 255, 0, 255);
        // Half as wide, told to differ from the frame before in a rectangle inside both.
        const int half = w / 2;
        const std::vector<uint32_t> narrow = PatternFrame(half, h, 4);
        kit::FrameChange change{2, 1, 1, {}};
        change.rects[0] = {3, 4, 10, 7};
        backend->PresentChange({narrow.data(), half, h, half * 4}, change);
        // Shown at its size in the middle, black bars beside it.
        std::vector<uint32_t> expected(size_t(w * h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < half; ++x)
                expected[size_t(y * w + x + half / 2)] = narrow[size_t(y * half + x)] & 0xFFFFFF;
        EXPECT_EQ(AwaitDisplay(window, w, h, expected), expected);
        backend->CloseWindow();
    }
}

// A renderer named by the user (SDL's hint, or its environment variable) is the one taken.
TEST(SdlBackendOnDisplay, TheRendererTheUserNamesIsKept) {
    if (!OnVirtualDisplay()) GTEST_SKIP() << "runs on a virtual display of its own";
    auto backend = StartOnDisplay();
    ASSERT_NE(backend, nullptr);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    const bool opened = OpenOnDisplay(*backend, SmallWindow());
    const std::string renderer = opened ? backend->RendererName() : "";
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    ASSERT_TRUE(opened) << SDL_GetError();
    if (renderer == "software") GTEST_SKIP() << "this display has no OpenGL at all";
    EXPECT_EQ(renderer, "opengl");
}

}  // namespace
