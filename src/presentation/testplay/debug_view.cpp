/*
 * Lets a test-play view take over the screen. The constructor copies the frame just drawn.
 * BeginPage, Text, Show and Poll then run in the view's own loop: each page redraws that copy
 * under a translucent black box and writes text over it. The destructor copies the frame back so
 * the game's picture returns.
 */
#include "presentation/testplay/debug_view.h"

#include "core/frame/kit_link.h"
#include "core/game_state.h"
#include "core/input/input_state.h"
#include "core/text/debug_font.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/scoped_draw_state.h"

namespace {

constexpr int kPollMs = 16;
constexpr int kBoxOpacity = 190;

}  // namespace

DebugViewScreen::DebugViewScreen() {
    kit::Graphics& gfx = kit::Gfx();
    const int back = gfx.BackBuffer();
    int width = 0, height = 0;
    // If the size cannot be read, or the screen cannot be made, the view runs without a copy:
    // BeginPage draws only the box and the destructor puts nothing back.
    if (!gfx.GetImageSize(back, &width, &height)) return;
    copy_.Reset(gfx.CreateScreen(width, height, false));
    if (!copy_.has_image()) return;
    gfx.CopyImage(copy_.get(), back);
    SetDebugFont();
}

DebugViewScreen::~DebugViewScreen() {
    // The copy itself goes with the view.
    kit::Graphics& gfx = kit::Gfx();
    if (copy_.has_image()) gfx.CopyImage(gfx.BackBuffer(), copy_.get());
}

void DebugViewScreen::BeginPage() {
    kit::Graphics& gfx = kit::Gfx();
    gfx.SetDrawTarget(gfx.BackBuffer());
    gfx.SetBrightness(255, 255, 255);
    // The copy is drawn unblended at full brightness so it lands exactly as the game left it.
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    if (copy_.has_image()) gfx.DrawImage(0, 0, copy_.get(), false);
    // Plain blending returns when BeginPage ends, so the alpha blend below holds only for the box
    // and never leaks into the text.
    const kit::ScopedDrawState plain(kit::ScopedDrawState::OnLeave::kPlainBlend);
    gfx.SetBlendMode(kit::BlendMode::kAlpha, kBoxOpacity);
    gfx.DrawBox(0, 0, gfx.ScreenWidth(), gfx.ScreenHeight(), kit::MakeColour(0, 0, 0), true);
}

void DebugViewScreen::Text(int x, int y, const std::string& text, kit::Colour colour) {
    DrawDebugTextInColour(x, y, text, colour);
}

void DebugViewScreen::Show() {
    FlipScreen();
}

bool DebugViewScreen::Poll() {
    SleepMilliseconds(kPollMs);
    if (!ProcessWindowMessages()) {
        // The run state of -1 tells the main loop to end once the view returns.
        Game().control.RunState = -1;
        return false;
    }
    UpdateInput();
    return true;
}
