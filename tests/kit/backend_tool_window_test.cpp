// The tool window beside the main window (the debug window of test play): what the program
// draws is shown there, and what the user does in it reaches the program, never the game's
// input. The headless backend keeps its picture; the SDL backend runs on its dummy driver with
// synthetic events addressed to each window.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "kit/backend/headless_backend.h"
#include "kit/backend/sdl_backend.h"
#include "support/screenless_sdl.h"

namespace {

// A 3 x 2 picture with padding after each row.
std::vector<uint32_t> Picture() {
    return {0xFF112233, 0xFF445566, 0xFF778899, 0xDEADBEEF,
            0xFFAABBCC, 0xFFDDEEFF, 0xFF000000, 0xDEADBEEF};
}

TEST(HeadlessToolWindow, KeepsThePictureAndHandsOverWhatTheUserDid) {
    kit::HeadlessBackend backend;
    std::vector<uint32_t> pixels = Picture();
    // Nothing is shown or handed over while the window is closed.
    backend.PresentToolWindow({pixels.data(), 3, 2, 16});
    backend.ClickToolWindow(1, 1);
    EXPECT_EQ(backend.ToolWindowPresentCount(), 0u);
    EXPECT_TRUE(backend.TakeToolWindowInput().clicks.empty());

    ASSERT_TRUE(backend.OpenToolWindow("tool", {700, 20, 3, 2}));
    EXPECT_EQ(backend.ToolWindowRect(), (kit::DesktopRect{700, 20, 3, 2}));
    EXPECT_EQ(backend.ToolWindowTitle(), "tool");
    backend.PresentToolWindow({pixels.data(), 3, 2, 16});
    EXPECT_EQ(backend.ToolWindowFrame(),
              (std::vector<uint32_t>{0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFDDEEFF,
                                     0xFF000000}));
    EXPECT_EQ(backend.ToolWindowFrameWidth(), 3);

    backend.ClickToolWindow(2, 1);
    backend.TurnToolWindowWheel(-2);
    backend.CloseToolWindowByUser();
    const kit::ToolWindowInput input = backend.TakeToolWindowInput();
    EXPECT_EQ(input.clicks, (std::vector<kit::ToolWindowClick>{{2, 1}}));
    EXPECT_EQ(input.wheel, -2);
    EXPECT_TRUE(input.close_requested);
    // Taken once.
    EXPECT_FALSE(backend.TakeToolWindowInput().close_requested);
    // The game's window is not affected.
    EXPECT_TRUE(backend.PumpEvents());
    EXPECT_EQ(backend.Mouse().buttons, 0u);

    backend.CloseToolWindow();
    EXPECT_FALSE(backend.IsToolWindowOpen());
}

void PushWindowEvent(uint32_t window_id, SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window_id;
    event.window.event = static_cast<Uint8>(what);
    SDL_PushEvent(&event);
}

void PushClick(uint32_t window_id, int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = window_id;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void PushKey(uint32_t window_id, SDL_Scancode code, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window_id;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    SDL_PushEvent(&event);
}

void PushWheel(uint32_t window_id, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = window_id;
    event.wheel.y = y;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}

TEST(SdlToolWindow, ShowsItsPictureAndKeepsItsEventsFromTheGame) {
    auto backend = test_support::StartScreenlessSdl();
    if (!backend) GTEST_SKIP() << "SDL cannot start a screenless video driver here";
    kit::WindowSettings settings;
    settings.screen_width = 40;
    settings.screen_height = 30;
    if (!backend->OpenWindow(settings)) GTEST_SKIP() << "no window: " << SDL_GetError();
    ASSERT_TRUE(backend->OpenToolWindow("tool", {100, 0, 3, 2}));
    ASSERT_TRUE(backend->IsToolWindowOpen());
    const uint32_t tool = backend->ToolWindowId();
    ASSERT_NE(tool, 0u);

    std::vector<uint32_t> pixels = Picture();
    backend->PresentToolWindow({pixels.data(), 3, 2, 16});
    int w = 0, h = 0;
    const std::vector<uint32_t> shown = backend->ReadToolWindowPixels(&w, &h);
    if (!shown.empty()) {
        ASSERT_GE(w, 3);
        ASSERT_GE(h, 2);
        EXPECT_EQ(shown[0] & 0xFFFFFF, 0x112233u);
        EXPECT_EQ(shown[static_cast<size_t>(w) + 1] & 0xFFFFFF, 0xDDEEFFu);
    }

    // A click, a wheel turn and a key typed in the tool window are the tool window's.
    PushClick(tool, 2, 1);
    PushWheel(tool, 1);
    PushKey(tool, SDL_SCANCODE_RETURN, true);
    ASSERT_TRUE(backend->PumpEvents());
    EXPECT_EQ(backend->Mouse().buttons & kit::kMouseLeft, 0u);
    EXPECT_EQ(backend->Keyboard().down[SDL_SCANCODE_RETURN], 0);
    EXPECT_EQ(backend->TakeWheel(), 0);
    kit::ToolWindowInput input = backend->TakeToolWindowInput();
    EXPECT_EQ(input.clicks, (std::vector<kit::ToolWindowClick>{{2, 1}}));
    EXPECT_EQ(input.wheel, 1);

    // A key held in the game is released even when the release reaches the tool window.
    PushKey(0, SDL_SCANCODE_A, true);
    ASSERT_TRUE(backend->PumpEvents());
    backend->EndInputRead();
    EXPECT_EQ(backend->Keyboard().down[SDL_SCANCODE_A], 1);
    PushKey(tool, SDL_SCANCODE_A, false);
    ASSERT_TRUE(backend->PumpEvents());
    backend->EndInputRead();
    EXPECT_EQ(backend->Keyboard().down[SDL_SCANCODE_A], 0);

    // Its close box closes nothing of the game: the program decides.
    PushWindowEvent(tool, SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(backend->PumpEvents());
    EXPECT_TRUE(backend->TakeToolWindowInput().close_requested);
    EXPECT_TRUE(backend->IsToolWindowOpen());
    backend->CloseToolWindow();
    EXPECT_FALSE(backend->IsToolWindowOpen());
    EXPECT_EQ(backend->ToolWindowId(), 0u);
    EXPECT_TRUE(backend->PumpEvents());
}

}  // namespace
