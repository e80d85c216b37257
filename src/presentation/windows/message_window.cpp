#include "presentation/windows/message_window.h"

#include <algorithm>

#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "interpreter/commands/message_commands.h"
#include "kit/gfx/graphics.h"
#include "presentation/services/presentation_services.h"
#include "presentation/windows/window_input.h"
#include "presentation/windows/window_skin.h"

namespace {

// The data version from which a message keeps the open delay in force when its command ran.
constexpr int32_t kOpenDelayKeptVersion = 315;

int32_t MessageWindowX() {
    return Game().state.window_settings[1];
}
int32_t MessageWindowY() {
    return Game().state.window_settings[2];
}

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
    const int32_t left = s.pause_cursor_x - width / 2;
    const int32_t scale = g.WindowScale;
    const int32_t window_y = MessageWindowY();
    int32_t top = 0;
    if (window_y == -1) {
        top = int32_t(g.ScreenHeight * 14.2 / 15);
        if (scale <= 1) {
            gfx.DrawImagePart(left, top, 0, f * h, width, h, w.WaitCursorImage, true);
            return;
        }
        const int32_t bottom = (h + int32_t(g.ChipSize * 14.2)) * scale;
        const int part = gfx.DeriveImage(w.WaitCursorImage, 0, f * h, width, h);
        gfx.DrawImageStretched(left * scale, top, (left + width) * scale, bottom, part, true);
        gfx.DeleteImage(part);
        return;
    }
    int32_t y = window_y + s.pause_cursor_y;
    y = std::min(y, int32_t(g.ScreenHeight * 14.5 / 15));
    y = std::max(y, 0);
    if (scale <= 1) {
        gfx.DrawImagePart(left, y, 0, f * h, width, h, w.WaitCursorImage, true);
        return;
    }
    const int part = gfx.DeriveImage(w.WaitCursorImage, 0, f * h, width, h);
    gfx.DrawImageStretched(left * scale, y * scale, (left + width) * scale,
                           y * scale + w.WaitCursorHeight * scale / frames, part, true);
    gfx.DeleteImage(part);
}

}  // namespace

MessageWindow& TheMessageWindow() {
    return Game().Part<MessageWindow>();
}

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

void BeginMessageText() {
    MessageWindow& w = TheMessageWindow();
    GameState& game = Game();
    w.Renderer.RevealSpeed = double(float(game.state.message_timing[0]));
    if (!game.control.message_text.empty()) {
        w.Renderer.PreparedText.clear();
        w.Renderer.SourceText = game.control.message_text;
    }
    w.OpenDelay = game.globals.DataVersion >= kOpenDelayKeptVersion
                      ? game.control.message_font_value
                      : game.state.message_timing[2];
    DrawText(w.Renderer, false);
}

void FreeMessageSkin() {
    MessageWindow& w = TheMessageWindow();
    if (w.WaitCursorImage != -1) kit::Gfx().DeleteImage(w.WaitCursorImage);
    w.WaitCursorImage = -1;
    w.WaitCursorLoaded = false;
}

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
    w.WaitCursorImage = LoadGraphFile(1, 1, nullptr, false, cursor.name);
    if (w.WaitCursorImage < 0) w.WaitCursorImage = -1;
    w.WaitCursorLoaded = w.WaitCursorImage != -1;
    w.Renderer.MarkColorTableDirty();
    w.WaitCursorWidth = 0;
    w.WaitCursorHeight = 0;
    if (w.WaitCursorLoaded)
        gfx.GetImageSize(w.WaitCursorImage, &w.WaitCursorWidth, &w.WaitCursorHeight);
    w.WaitCursorCounter = 0;
}

void CloseMessageWindow() {
    MessageWindow& w = TheMessageWindow();
    SystemControl& control = Game().control;
    w.ShowWaitCursor = false;
    w.Renderer.SourceText.clear();
    w.IsOpen = false;
    if (control.message_waiter_state != -1) ReleaseMessageWaiter();
    control.message_text.clear();
    SetMessageWaiter(-1, nullptr);
    control.window_open = 0;
    control.message_or_choice_mark = {0, 0};
}

void UpdateMessageWindow() {
    MessageWindow& w = TheMessageWindow();
    GameState& game = Game();
    SystemControl& control = game.control;
    const WindowPresses presses = ReadWindowPresses();
    const bool mouse_confirms = game.state.mouse_in_windows == 1 && presses.mouse_left;
    const bool confirm = presses.decide || presses.cancel || mouse_confirms;
    control.message_state_byte = 0;
    control.message_shown = w.IsOpen ? 1 : 0;
    w.WaitCursorCounter = (w.WaitCursorCounter + 1) % (std::max(1, w.WaitCursorFrames) * 5);
    if (w.OpenDelay > 0) {
        w.OpenDelay -= 1;
        if (w.OpenDelay == 0) PlaceMessageWindow();
        return;
    }
    w.Renderer.AdvanceTextReveal();
    if (w.IsOpen) {
        const bool choices_follow = control.message_or_choice_mark[0] != 0;
        if (!choices_follow && control.message_continue_mark != 0) {
            CloseMessageWindow();
            return;
        }
        if (w.Renderer.KeyWaiting) {
            w.ShowWaitCursor = true;
            if (confirm) w.Renderer.KeyWaiting = false;
            return;
        }
        if (!w.Renderer.IsTextFullyShown()) return;
        control.message_state_byte = 1;
        w.ShowWaitCursor = true;
        if (!choices_follow) {
            if (confirm || w.Renderer.AutoClose) CloseMessageWindow();
            return;
        }
        w.ShowWaitCursor = false;
        if (control.message_or_choice_mark[1] != 0) CloseMessageWindow();
        return;
    }
    if (!control.message_text.empty()) {
        w.IsOpen = true;
        control.window_open = 1;
        BeginMessageText();
        PlaceMessageWindow();
        w.IsPlaced = 1;
    } else if (w.IsPlaced == 1) {
        w.IsPlaced = 0;
        control.window_open = 0;
    }
}

void DrawMessageWindow() {
    MessageWindow& w = TheMessageWindow();
    if (w.WaitCursorLoaded && w.ShowWaitCursor && w.WaitCursorImage != -1) DrawWaitCursor(w);
    if (w.OpenDelay <= 0) {
        kit::Gfx().SetBlendMode(kit::BlendMode::kNone, 255);
        DrawText(w.Renderer, true);
    }
}
