/*
 * Runs the message window frame by frame. Each update counts down the open delay, reveals text,
 * and then opens, waits for the player or closes the window; each draw shows the key-wait cursor
 * and the revealed text. Opening takes the pending text from the control records: BeginMessageText
 * hands it to the renderer, and PlaceMessageWindow sets the renderer's origin. Closing clears that
 * text and releases the waiting interpreter. A window position of -1 means a default place derived
 * from the screen size.
 */
#include "presentation/windows/message_window.h"

#include <algorithm>

#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "interpreter/waits/window_waiters.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/owned_image.h"
#include "presentation/services/presentation_services.h"
#include "presentation/windows/window_input.h"
#include "presentation/windows/window_skin.h"

namespace {

// The data version from which a message keeps the open delay in force when its command ran.
constexpr int32_t kOpenDelayKeptVersion = 315;

int32_t MessageWindowX() {
    return Game().state.MessageWindowX;
}
int32_t MessageWindowY() {
    return Game().state.MessageWindowY;
}

// Draws one frame of the key-wait cursor, centred on the pause cursor's x. Each frame lasts 5
// updates. For example, with 3 frames and a 30-pixel-high image, counter 12 gives frame 2 and
// pieces 10 high, so source rows 20..29 are drawn.
void DrawWaitCursor(MessageWindow& w) {
    const RuntimeGlobals& g = Game().globals;
    const SystemState& s = Game().state;
    kit::Graphics& gfx = kit::Gfx();
    if (g.SoftwareModeFlag != 0) {
        gfx.SetBlendMode(kit::BlendMode::kAlpha, 254);
    } else {
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    }
    const int32_t frames = std::max(1, w.WaitCursorFrames);
    const int32_t f = w.WaitCursorCounter / 5;
    const int32_t h = w.WaitCursorHeight / frames;
    const int32_t width = w.WaitCursorWidth;
    const int32_t left = s.PauseCursorX - width / 2;
    const int32_t scale = g.WindowScale;
    const int32_t window_y = MessageWindowY();
    int32_t top = 0;
    // With no window position, the cursor sits at 14.2/15 of the screen height. Otherwise it
    // follows the window's y plus the pause cursor's offset, held between 0 and 14.5/15 of the
    // screen height.
    if (window_y == -1) {
        top = int32_t(g.ScreenHeight * 14.2 / 15);
        if (scale <= 1) {
            gfx.DrawImagePart(left, top, 0, f * h, width, h, w.WaitCursorImage.get(), true);
            return;
        }
        const int32_t bottom = (h + int32_t(g.ChipSize * 14.2)) * scale;
        const kit::OwnedImage part(gfx.DeriveImage(w.WaitCursorImage.get(), 0, f * h, width, h));
        gfx.DrawImageStretched(left * scale, top, (left + width) * scale, bottom, part.get(), true);
        return;
    }
    int32_t y = window_y + s.PauseCursorY;
    y = std::min(y, int32_t(g.ScreenHeight * 14.5 / 15));
    y = std::max(y, 0);
    if (scale <= 1) {
        gfx.DrawImagePart(left, y, 0, f * h, width, h, w.WaitCursorImage.get(), true);
        return;
    }
    const kit::OwnedImage part(gfx.DeriveImage(w.WaitCursorImage.get(), 0, f * h, width, h));
    gfx.DrawImageStretched(left * scale, y * scale, (left + width) * scale,
                           y * scale + w.WaitCursorHeight * scale / frames, part.get(), true);
}

}  // namespace

MessageWindow& TheMessageWindow() {
    return Game().Part<MessageWindow>();
}

// A set position is multiplied by the window scale. With -1, x is a twentieth of half the screen
// width (a 640-wide screen gives 16), and y is 9.5/15 of the screen height.
void PlaceMessageWindow() {
    MessageWindow& w = TheMessageWindow();
    const RuntimeGlobals& g = Game().globals;
    const int32_t x =
        MessageWindowX() == -1 ? (g.ScreenWidth / 2) / 20 : MessageWindowX() * g.WindowScale;
    const int32_t y = MessageWindowY() == -1 ? int32_t(g.ScreenHeight * 9.5 / 15)
                                             : MessageWindowY() * g.WindowScale;
    w.Renderer.OriginX = float(x);
    w.Renderer.OriginY = float(y);
    w.IsPlaced = 1;
}

// An empty pending text leaves the renderer's current source in place. Data versions from 315 on
// take the open delay kept with the command; older ones take the system message wait.
void BeginMessageText() {
    MessageWindow& w = TheMessageWindow();
    GameState& game = Game();
    w.Renderer.RevealSpeed = double(float(game.state.MessageSpeed));
    if (!game.control.Windows.MessageText.empty()) {
        w.Renderer.PreparedText.clear();
        w.Renderer.SourceText = game.control.Windows.MessageText;
    }
    w.OpenDelay = game.globals.DataVersion >= kOpenDelayKeptVersion
                      ? game.control.Windows.MessageOpenDelay
                      : game.state.MessageWait;
    DrawText(w.Renderer, false);
}

void FreeMessageSkin() {
    MessageWindow& w = TheMessageWindow();
    w.WaitCursorImage.Reset();
    w.WaitCursorLoaded = false;
}

// Closes and unplaces the window, then reloads the cursor from skin entry 0. A missing entry or
// file leaves WaitCursorLoaded false and the size 0 by 0, so no cursor is drawn. The frame count
// stays at least 1 for the divisions.
void LoadMessageSkin() {
    MessageWindow& w = TheMessageWindow();
    kit::Graphics& gfx = kit::Gfx();
    FreeMessageSkin();
    w.OpenDelay = 0;
    w.IsOpen = false;
    w.ShowWaitCursor = false;
    w.IsPlaced = 0;
    const WindowSkinEntry cursor = ReadWindowSkinEntry(0);
    w.WaitCursorFrames = std::max(1, cursor.frames);
    w.WaitCursorImage.Reset(LoadGraphFile(1, 1, nullptr, false, cursor.name));
    w.WaitCursorLoaded = w.WaitCursorImage.has_image();
    w.Renderer.MarkColorTableDirty();
    w.WaitCursorWidth = 0;
    w.WaitCursorHeight = 0;
    if (w.WaitCursorLoaded)
        gfx.GetImageSize(w.WaitCursorImage.get(), &w.WaitCursorWidth, &w.WaitCursorHeight);
    w.WaitCursorCounter = 0;
}

// Both texts are cleared so the next update does not reopen the window. The waiter is released
// only when its state is not -1.
void CloseMessageWindow() {
    MessageWindow& w = TheMessageWindow();
    SystemControl& control = Game().control;
    w.ShowWaitCursor = false;
    w.Renderer.SourceText.clear();
    w.IsOpen = false;
    if (control.Windows.MessageWaiterState != -1) ReleaseMessageWaiter();
    control.Windows.MessageText.clear();
    SetMessageWaiter(-1, nullptr);
    control.Windows.WindowOpen = 0;
    control.Windows.ChoicesFollowMessage = 0;
    control.Windows.ChoicesClosedAfterMessage = 0;
}

// During the open delay, only the countdown runs, and the window is placed on its last step. Once
// the window is open, a continue mark closes it unless choices follow. A key wait holds until
// decide, cancel or a click in windows. Full text closes on confirm or auto-close; when choices
// follow, it waits instead for the choice window to report its close.
void UpdateMessageWindow() {
    MessageWindow& w = TheMessageWindow();
    GameState& game = Game();
    SystemControl& control = game.control;
    const WindowPresses presses = ReadWindowPresses();
    const bool mouse_confirms = game.state.MouseInWindows == 1 && presses.mouse_left;
    const bool confirm = presses.decide || presses.cancel || mouse_confirms;
    control.Windows.MessageComplete = 0;
    control.Windows.MessageShown = w.IsOpen ? 1 : 0;
    w.WaitCursorCounter = (w.WaitCursorCounter + 1) % (std::max(1, w.WaitCursorFrames) * 5);
    if (w.OpenDelay > 0) {
        w.OpenDelay -= 1;
        if (w.OpenDelay == 0) PlaceMessageWindow();
        return;
    }
    w.Renderer.AdvanceTextReveal();
    if (w.IsOpen) {
        const bool choices_follow = control.Windows.ChoicesFollowMessage != 0;
        if (!choices_follow && control.Windows.MessageContinueMark != 0) {
            CloseMessageWindow();
            return;
        }
        if (w.Renderer.KeyWaiting) {
            w.ShowWaitCursor = true;
            if (confirm) w.Renderer.KeyWaiting = false;
            return;
        }
        if (!w.Renderer.IsTextFullyShown()) return;
        control.Windows.MessageComplete = 1;
        w.ShowWaitCursor = true;
        if (!choices_follow) {
            if (confirm || w.Renderer.AutoClose) CloseMessageWindow();
            return;
        }
        w.ShowWaitCursor = false;
        if (control.Windows.ChoicesClosedAfterMessage != 0) CloseMessageWindow();
        return;
    }
    // Pending text opens the window at once. With no text, a placed but closed window is marked
    // unplaced.
    if (!control.Windows.MessageText.empty()) {
        w.IsOpen = true;
        control.Windows.WindowOpen = 1;
        BeginMessageText();
        PlaceMessageWindow();
        w.IsPlaced = 1;
    } else if (w.IsPlaced == 1) {
        w.IsPlaced = 0;
        control.Windows.WindowOpen = 0;
    }
}

void DrawMessageWindow() {
    MessageWindow& w = TheMessageWindow();
    // The cursor goes first; the text waits for the open delay to run out.
    if (w.WaitCursorLoaded && w.ShowWaitCursor && w.WaitCursorImage.has_image()) DrawWaitCursor(w);
    if (w.OpenDelay <= 0) {
        kit::Gfx().SetBlendMode(kit::BlendMode::kNone, 255);
        DrawText(w.Renderer, true);
    }
}
