// The SDL backend on a real X display (run by tests/e2e/backend_on_display.sh under a virtual
// display of its own, which has no graphics card: its OpenGL, where it has one, is a software
// rasterizer). Elsewhere these tests skip themselves.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/backend/sdl_backend.h"

namespace {

bool OnVirtualDisplay() {
    return ::getenv("PELTA_TEST_ON_VIRTUAL_DISPLAY") != nullptr;
}

// The backend on the display; a failure to reach it fails the test there.
std::unique_ptr<kit::SdlBackend> StartOnDisplay() {
    ::unsetenv("SDL_VIDEODRIVER");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto backend = kit::SdlBackend::Create(&error);
    EXPECT_NE(backend, nullptr) << error;
    if (backend) {
        EXPECT_EQ(backend->VideoDriver(), "x11");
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

// The small window (8 x 4 pixels) shows `expected(x, y)` at each pixel, alpha aside.
template <typename Expected>
void ExpectSmallWindowShows(kit::SdlBackend& backend, Expected expected) {
    int w = 0, h = 0;
    const std::vector<uint32_t> shown = backend.ReadWindowPixels(&w, &h);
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
    ASSERT_TRUE(backend->OpenWindow(SmallWindow())) << SDL_GetError();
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
    ASSERT_TRUE(backend->OpenWindow(SmallWindow())) << SDL_GetError();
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
    ASSERT_TRUE(backend->OpenWindow(SmallWindow())) << SDL_GetError();
    // Each frame is one colour, with the rectangle (1, 1)-(3, 2) in another.
    struct Step {
        const char* what;
        uint32_t outside, inside;
        kit::FrameChange change;
        bool reopen;
        uint32_t shown_outside;
    };
    const Step steps[] = {
        {"the first frame", 0xFFFFFFFF, 0xFFFFFFFF, {1, 0, 0, 0, 0, 0}, false, 0xFFFFFF},
        {"a change over the frame held",
         0xFF00FF00,
         0xFFFF0000,
         {2, 1, 1, 1, 2, 1},
         false,
         0xFFFFFF},
        {"a change over another frame",
         0xFF0000FF,
         0xFFFF0000,
         {3, 1, 1, 1, 2, 1},
         false,
         0x0000FF},
        {"a rectangle reaching outside",
         0xFF00FF00,
         0xFFFF0000,
         {4, 3, 3, 1, 2, 1},
         false,
         0x00FF00},
        {"an empty rectangle", 0xFF0000FF, 0xFF0000FF, {5, 4, 1, 1, 0, 1}, false, 0x0000FF},
        {"after the window opened again",
         0xFFFFFF00,
         0xFFFF0000,
         {6, 5, 1, 1, 2, 1},
         true,
         0xFFFF00},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.reopen) {
            backend->CloseWindow();
            ASSERT_TRUE(backend->OpenWindow(SmallWindow())) << SDL_GetError();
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
    ASSERT_TRUE(backend->OpenWindow(SmallWindow())) << SDL_GetError();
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

// A renderer named by the user (SDL's hint, or its environment variable) is the one taken.
TEST(SdlBackendOnDisplay, TheRendererTheUserNamesIsKept) {
    if (!OnVirtualDisplay()) GTEST_SKIP() << "runs on a virtual display of its own";
    auto backend = StartOnDisplay();
    ASSERT_NE(backend, nullptr);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    const bool opened = backend->OpenWindow(SmallWindow());
    const std::string renderer = opened ? backend->RendererName() : "";
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    ASSERT_TRUE(opened) << SDL_GetError();
    if (renderer == "software") GTEST_SKIP() << "this display has no OpenGL at all";
    EXPECT_EQ(renderer, "opengl");
}

}  // namespace
