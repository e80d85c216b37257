/*
 * Takes a screenshot and holds the game until the player responds. TakeScreenshotAndWait sets the
 * window title, names the file from the local time and writes the current draw target as a PNG
 * into the program folder. It then draws a green band with the file name, flips it and polls input
 * every 16 ms. Closing the window stops the run, F11 or F12 hands control to HandleHotKeys, and
 * decide, Escape or a mouse button ends the wait.
 */
#include "runtime/hotkeys/screenshot.h"

#include <cmath>
#include <cstdio>

#include "core/frame/kit_link.h"
#include "core/game_state.h"
#include "core/input/input_state.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_codec.h"
#include "kit/gfx/scoped_draw_state.h"
#include "kit/system/clock.h"
#include "messages/message_dictionary.h"
#include "runtime/hotkeys/hot_keys.h"
#include "runtime/hotkeys/notice_text.h"

namespace {

constexpr int kWaitPassMs = 16;
constexpr int kNoticeFontSize = 12;

void DrawNotice(const std::string& file_name) {
    const GameState& game = Game();
    const RuntimeGlobals& g = game.globals;
    // Sizes are worked out at scale 1 and multiplied back by s; a window scale below 1 counts as
    // 1.
    const int s = g.WindowScale >= 1 ? g.WindowScale : 1;
    const int w = g.ScreenWidth / s;
    const int h = g.ScreenHeight / s;
    kit::Graphics& gfx = kit::Gfx();
    {
        const kit::ScopedDrawState plain(kit::ScopedDrawState::OnLeave::kPlainBlend);
        gfx.SetBlendMode(kit::BlendMode::kAlpha, 180);
        // The band runs from 40% to 60% of the height: h 480 at s 1 gives y 192 to 288.
        gfx.DrawBox(0, static_cast<int>(std::floor(h * 0.4 * s)), w * s,
                    static_cast<int>(std::floor(h * 0.6 * s)), kit::MakeColour(0, 90, 0), true);
    }
    int offset = 0;
    // With 16-pixel chips the text moves up 10 pixels per scale step, and only at scales 1 and 2.
    if (g.ChipSize == 16 && s == 1) offset = -10;
    if (g.ChipSize == 16 && s == 2) offset = -20;
    const kit::Colour white = kit::MakeColour(255, 255, 255);
    const std::string taken = LookupMessageText("スクリーンショットを撮影しました");
    // Example: h 480 at s 1 gives y1 = floor(228.57) = 228 and y2 = floor(252.63) = 252, before
    // the offset is added. Each line is centred by subtracting half its measured width.
    const int y1 = offset + static_cast<int>(std::floor(h / 2.1)) * s;
    const int y2 = offset + static_cast<int>(std::floor(h / 1.9)) * s;
    DrawNoticeText((w / 2) * s - NoticeTextWidth(taken, kNoticeFontSize) / 2, y1, taken, white,
                   kNoticeFontSize);
    DrawNoticeText((w / 2) * s - NoticeTextWidth(file_name, kNoticeFontSize) / 2, y2, file_name,
                   white, kNoticeFontSize);
    FlipScreen();
}

}  // namespace

std::string ScreenshotFileName(int year, int month, int day, int hour, int minute, int second) {
    char name[80];
    // %02d pads every field after the year to two digits, so within a year the names sort by time
    // taken.
    std::snprintf(name, sizeof name, "ScreenShot_%d_%02d%02d_%02d_%02d_%02d.png", year, month, day,
                  hour, minute, second);
    return name;
}

bool WriteScreenshot(const std::string& path) {
    kit::Graphics& gfx = kit::Gfx();
    const GameState& game = Game();
    kit::PixelRows rows = gfx.Pixels(gfx.DrawTarget());
    if (rows.pixels == nullptr) return false;
    // The image has the drawing screen's size and no alpha channel.
    rows.width = std::min(rows.width, game.globals.ScreenWidth);
    rows.height = std::min(rows.height, game.globals.ScreenHeight);
    rows.with_alpha = false;
    return kit::WritePngFile(path, rows);
}

void TakeScreenshotAndWait() {
    GameState& game = Game();
    SetWindowTitle(LookupMessageText("スクリーンショット撮影中です、しばらくお待ち下さい"));
    const kit::DateTime now = kit::LocalNow();
    const std::string name =
        ScreenshotFileName(now.year, now.month, now.day, now.hour, now.minute, now.second);
    // A failed write is not reported: the notice still shows.
    WriteScreenshot(game.globals.ProgramFolder + name);
    DrawNotice(name);

    for (;;) {
        SleepMilliseconds(kWaitPassMs);
        if (!ProcessWindowMessages()) {
            // With the command counter at its per-frame limit and RunState at -1, the frame loop,
            // which runs only while the run state is 1, ends.
            game.control.CommandCounter = kCommandLimitPerFrame;
            game.control.RunState = -1;
            return;
        }
        UpdateInput();
        const InputState& in = Input();
        // F11 and F12 are tested by held state and handled at once. The nested HandleHotKeys call
        // starts no new screenshot, because InScreenshotWait is still set.
        if (in.FunctionHeld[12] != 0 || in.FunctionHeld[11] != 0) {
            HandleHotKeys();
            return;
        }
        if (in.ButtonsPressed[kButtonDecide] != 0 || in.EscapePressed != 0 ||
            in.MousePressed[0] != 0 || in.MousePressed[1] != 0) {
            game.control.TitleInfoMode = game.globals.TestPlayFlag == 1 ? -11 : -10;
            return;
        }
    }
}
