/*
 * Dispatches the function-key and screenshot hot keys once per call. HandleHotKeys reads the
 * pressed flags from the input state and checks each one against test play, the Game.ini switches
 * and the game's permission bytes. It then calls a helper that changes the window through the kit
 * backend, reloads data, resets the game or copies text. The window-size and full-screen keys make
 * the same three-way choice between real full screen, a maximised window and a scaled window.
 * HotKeyState, kept in the game state, carries the Windows-key restore flag and a guard that stops
 * the screenshot wait from starting again when it calls back into HandleHotKeys.
 */
#include "runtime/hotkeys/hot_keys.h"

#include "core/frame/frame_clock.h"
#include "core/frame/kit_link.h"
#include "core/frame/window_modes.h"
#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "core/input/input_state.h"
#include "core/text/text_encoding.h"
#include "interpreter/text/message_text.h"
#include "kit/backend/backend.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/scoped_draw_state.h"
#include "kit/input/input.h"
#include "messages/message_dictionary.h"
#include "net/services/download_services.h"
#include "presentation/fonts/font_cache.h"
#include "presentation/pictures/picture_range.h"
#include "presentation/services/presentation_services.h"
#include "presentation/testplay/debug_window.h"
#include "presentation/testplay/picture_details_view.h"
#include "presentation/testplay/variable_viewer.h"
#include "runtime/hotkeys/notice_text.h"
#include "runtime/hotkeys/reload_game_data.h"
#include "runtime/hotkeys/screenshot.h"

namespace {

// Indexes into GameSettingsView::HotKeyPermissions.
enum Permission { kWindowSize = 0, kFrameSkip, kTitleInfo, kFullScreen, kReset, kScreenshot };

// A nonzero byte enables the key. The enum value is the index, so the enum's order must follow the
// consecutive permission slots that FillGameSettingsView copies.
bool Allowed(Permission p) {
    return Game().settings.HotKeyPermissions[p] != 0;
}

bool TestPlay() {
    return Game().globals.TestPlayFlag == 1;
}

// Window modes 0 and -1 both count as real full screen; every other value is handled as a window.
bool RealFullScreen() {
    const int32_t mode = Game().globals.WindowMode;
    return mode == 0 || mode == -1;
}

void ShowCursorBySetting() {
    kit::SetMouseCursorShown(Game().state.MouseCursorShown != 0);
}

// The bordered window at a magnification.
void SetWindowedScale(double scale) {
    kit::Backend& backend = kit::CurrentBackend();
    backend.SetBorderless(false);
    backend.SetWindowScale(scale);
}

// A window whose top lies above the display comes down to its top edge.
void KeepWindowTopOnScreen() {
    kit::Backend& backend = kit::CurrentBackend();
    const kit::DesktopRect rect = backend.GetWindowRect();
    if (rect.y < 0) backend.MoveWindow(rect.x, 0);
}

// In real full screen this only sets the scale back to 1. A maximised window is restored at scale
// 1. Any other window steps its scale up by one while the display's client area can hold it, and
// is maximised once it can't.
void WindowSizeKey() {
    const GameState& game = Game();
    if (RealFullScreen()) {
        kit::CurrentBackend().SetWindowScale(1.0);
        KeepWindowTopOnScreen();
    } else if (WindowIsMaximised()) {
        RestoreWindowFromMaximised();
        SetWindowedScale(1.0);
        KeepWindowTopOnScreen();
        ShowCursorBySetting();
    } else {
        // The +0.01 stops a scale stored as, say, 1.999 from truncating to 1. Example: a 640x480
        // screen at scale 2 needs width >= 640*3.01 = 1926.4 and height >= 1444.8 to reach scale
        // 3; a 1920x1080 display fails that test, so the window is maximised instead.
        const int r = static_cast<int>(kit::CurrentBackend().GetWindowScale() + 0.01);
        int width = 0, height = 0;
        DisplayClientSize(width, height);
        if (width >= game.globals.ScreenWidth * (r + 1.01) &&
            height >= game.globals.ScreenHeight * (r + 1.01)) {
            RestoreWindowFromMaximised();
            SetWindowedScale(r + 1.0);
            KeepWindowTopOnScreen();
        } else {
            MaximiseWindow();
        }
        ShowCursorBySetting();
    }
    ConfineMouse(-1);  // -1: the current setting
}

// Every branch leaves WindowMode at 1, so a second press after leaving real full screen moves on
// to maximising rather than going back to full screen.
void FullScreenKey() {
    RuntimeGlobals& g = Game().globals;
    if (RealFullScreen()) {
        kit::CurrentBackend().SetFullscreen(false);
        // On leaving real full screen, drawing is pointed back at the back buffer before the
        // window is rescaled.
        kit::Gfx().SetDrawTarget(kit::Gfx().BackBuffer());
        ShowCursorBySetting();
        SetWindowedScale(1.0);
        g.WindowMode = 1;
    } else if (WindowIsMaximised()) {
        RestoreWindowFromMaximised();
        SetWindowedScale(1.0);
        g.WindowMode = 1;
    } else {
        MaximiseWindow();
        g.WindowMode = 1;
    }
}

void ReloadDataKey() {
    GameState& game = Game();
    const RuntimeGlobals& g = game.globals;
    // A window scale below 1 counts as 1, so the divisions below never divide by zero. ScreenWidth
    // / scale * scale rounds down to a multiple of the scale: 645 at scale 2 gives 644.
    const int scale = g.WindowScale >= 1 ? g.WindowScale : 1;
    kit::Graphics& gfx = kit::Gfx();
    {
        // The scoped state restores plain blending when the block ends, so the 180-alpha darkening
        // does not carry over into the notice text.
        const kit::ScopedDrawState plain(kit::ScopedDrawState::OnLeave::kPlainBlend);
        gfx.SetBlendMode(kit::BlendMode::kAlpha, 180);
        gfx.DrawBox(0, 0, g.ScreenWidth / scale * scale, g.ScreenHeight / scale * scale,
                    kit::MakeColour(0, 0, 0), true);
    }
    struct Line {
        int y;
        const char* text;
    };
    static constexpr Line kLines[] = {
        {150,
         "【注意】テストプレイ時はShiftを押しながらF11で全画面化になります（【非テストプレイ時】"
         "ならF11だけで全画面化です！）"},
        {168, "・マップファイル"},
        {186, "・タイルセット設定"},
        {204, "・ユーザデータベース・システムデータベース"},
        {222, "・コモンイベント"},
        {249, "以上のファイルを最新版に更新しています。"},
        {294, "※可変データベースは更新されませんのでご注意下さい。"},
    };
    // Each line goes through LookupMessageText first and is drawn at x 50 as 10-pixel text.
    for (const Line& line : kLines)
        DrawNoticeText(50, line.y, LookupMessageText(line.text), kit::MakeColour(200, 200, 255),
                       10);
    // The notice is flipped to the screen before the reload, so it stays visible while
    // ReloadGameData blocks.
    FlipScreen();
    ReloadGameData();
    // Both flags are set only after ReloadGameData returns, so whatever reads them sees the
    // reloaded data.
    game.control.ResetFlag = 1;
    game.control.ScreenClearRequest = 1;
}

// The screen is blacked out and flipped first. Then the download is cancelled and the graph cache,
// fonts and pictures are dropped before RunState becomes 0, which ends the frame loop, since that
// loop only runs while the run state is 1.
void ResetKey() {
    GameState& game = Game();
    game.globals.ResetHistory = 1;
    kit::Graphics& gfx = kit::Gfx();
    // No blending at 255 makes the black box replace the frame instead of darkening it.
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    gfx.DrawBox(0, 0, game.globals.ScreenWidth, game.globals.ScreenHeight, kit::MakeColour(0, 0, 0),
                true);
    FlipScreen();
    CancelDownload();
    ReleaseGraphCache();
    ClearFontCache();
    ClearPictures(true);
    LoadIconList();
    game.control.RunState = 0;
    game.control.ResetFlag = 1;
}

// Works in two steps. A Windows-key press only sets the flag. On a later call, once the window is
// active again and WindowMode is 0, the scale is set back to 1 and the cursor setting is applied
// again. The check runs before the press is recorded, so a press is acted on no earlier than the
// next call.
void WindowsKey() {
    HotKeyState& keep = Game().Part<HotKeyState>();
    const InputState& in = Input();
    if (keep.RestoreAfterWindowsKey != 0 && kit::CurrentBackend().IsWindowActive() &&
        Game().globals.WindowMode == 0) {
        kit::CurrentBackend().SetWindowScale(1.0);
        ShowCursorBySetting();
        keep.RestoreAfterWindowsKey = 0;
    }
    if (in.WindowsPressed != 0) keep.RestoreAfterWindowsKey = 1;
}

// Needs an active window, Game.ini's ScreenShotFlag and the screenshot permission. After that,
// either the input state's print flag or the live key state (with the print key enabled in
// KeyEnableFlags) triggers it.
bool ScreenshotWanted() {
    const GameState& game = Game();
    const InputState& in = Input();
    if (!kit::CurrentBackend().IsWindowActive() || game.ini.ScreenShotFlag == 0 ||
        !Allowed(kScreenshot))
        return false;
    // The print key as the system sees it right now (SDL's PrintScreen).
    constexpr int kSdlPrintScreen = 70;
    return in.PrintHeld != 0 ||
           (kit::IsKeyDown(kSdlPrintScreen) && in.KeyEnableFlags[scan::kPrintScreen] != 0);
}

}  // namespace

// The pressed array is indexed by function-key number. Keys are checked in a fixed order, and
// several of them may act in the same call.
void HandleHotKeys() {
    GameState& game = Game();
    InputState& in = Input();
    const auto& pressed = in.FunctionPressed;
    const bool test = TestPlay();

    if (pressed[2] && game.ini.SelectedText_to_ClipBoard_F2 == 1) CopySelectedTextToClipboard();
    if (pressed[3] && test) {
        if (DebugWindowIsOpen())
            DestroyDebugWindow();
        else
            CreateDebugWindow();
    }
    if (pressed[4] && Allowed(kWindowSize)) WindowSizeKey();
    // Frame skip cycles 0, 1, 2, then back to 0.
    if (pressed[5] && Allowed(kFrameSkip)) SetFrameSkipMode((game.state.FrameSkipMode + 1) % 3);
    if (pressed[8] && Allowed(kTitleInfo))
        game.control.TitleInfoMode = (game.control.TitleInfoMode + 1) % 2;
    if (pressed[7] && test) ShowPictureInspector();
    // F9 toggles the player's confinement only when the game allows confinement; it then reapplies
    // the confinement and sets TitleInfoMode to -10. In test play the same key also opens the
    // variable viewer below.
    if (pressed[9] && game.control.MouseConfinementGame != 0) {
        game.control.MouseConfinementPlayer = 1 - game.control.MouseConfinementPlayer;
        ConfineMouse(-1);
        game.control.TitleInfoMode = -10;
    }
    if (pressed[9] && test) ShowVariableViewer();
    // In test play, full screen needs Shift+F11 and ignores the permission, while F11 without
    // Shift reloads the data. Outside test play, F11 alone toggles full screen when allowed.
    const bool full_screen =
        test ? (in.ShiftHeld != 0 && pressed[11]) : (pressed[11] && Allowed(kFullScreen));
    if (full_screen) FullScreenKey();
    if (pressed[11] && in.ShiftHeld == 0 && test) ReloadDataKey();
    if (pressed[12] && game.ini.F12_Reset != 0 && Allowed(kReset)) ResetKey();
    WindowsKey();

    HotKeyState& keep = game.Part<HotKeyState>();
    // InScreenshotWait stops the nested HandleHotKeys call, made from the wait on F11 or F12, from
    // starting a second screenshot.
    if (!keep.InScreenshotWait && ScreenshotWanted()) {
        keep.InScreenshotWait = true;
        TakeScreenshotAndWait();
        // Cleared once the wait returns, including when it returned because the window closed.
        game.Part<HotKeyState>().InScreenshotWait = false;
    }
}

// Needs both the F2 switch and clipboard use at 1 or more. A choice result from 0 to 9 picks that
// entry of the last choice; any other value falls back to the text of the picture under the
// pointer. Empty text copies nothing, and the text goes through StripMessageText before it is set.
void CopySelectedTextToClipboard() {
    const GameState& game = Game();
    if (game.ini.SelectedText_to_ClipBoard_F2 < 1 || game.ini.ClipBoard_Use < 1) return;
    const int32_t choice = game.control.Windows.ChoiceResult;
    std::string text;
    if (choice >= 0 && choice <= 9)
        text = game.control.Windows.LastChoices[choice];
    else
        text = PointedPictureText(LivePictures());
    if (text.empty()) return;
    SetClipboardText(StripMessageText(text));
}
