/*
 * Drives the start-up loading screen and window title. DrawLoadingScreen takes one int: -1000
 * loads the background and gauge images the settings name, -999 frees them, and -100 to 200 draws
 * one step; any other value does nothing. In a step, negative values fade in from black, 0 to 100
 * fill the gauge, and values above 100 fade to black. The images and the blank-frame bookkeeping
 * sit in Game().loading_screen, so each step draws what the last -1000 call loaded.
 * SetStartupTitle builds the title from the settings' templates, with a four-box progress gauge.
 */
#include "runtime/startup/loading_screen.h"

#include <cstdlib>
#include <span>

#include "core/datafile/message_format.h"
#include "core/frame/kit_link.h"
#include "core/game_state.h"
#include "core/text/debug_font.h"
#include "core/text/text_encoding.h"
#include "kit/files/file_layer.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/scoped_draw_state.h"
#include "messages/message_dictionary.h"

namespace {

// Replaces every "<RAND" n ">" tag by random mod n + 1, so that one image of n is chosen.
std::string ReplaceRandomTags(std::string name, int32_t random_value) {
    // Example: "bg<RAND3>.png" with a random value of 7 gives 7 % 3 + 1 = 2, so "bg2.png". A
    // non-positive or unparsable n gives 1, and an unclosed tag stops the scan. The scan resumes
    // after the inserted digits, so they are never scanned again.
    size_t at = 0;
    while ((at = name.find("<RAND", at)) != std::string::npos) {
        const size_t close = name.find('>', at);
        if (close == std::string::npos) break;
        const std::string digits = name.substr(at + 5, close - at - 5);
        const long n = std::strtol(digits.c_str(), nullptr, 10);
        const std::string pick = n > 0 ? std::to_string(random_value % n + 1) : std::string("1");
        name.replace(at, close - at + 1, pick);
        at += pick.size();
    }
    return name;
}

// An unreadable file or an image that won't decode returns an empty image and leaves width and
// height untouched.
kit::OwnedImage LoadImageFile(const std::string& path, int32_t& width, int32_t& height) {
    std::optional<std::string> bytes = kit::ReadWholeFile(path);
    if (!bytes) return kit::OwnedImage();
    kit::Graphics& gfx = kit::Gfx();
    kit::OwnedImage image(gfx.LoadImageFromMemory(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size())));
    if (image.has_image()) gfx.GetImageSize(image.get(), &width, &height);
    return image;
}

void LoadImages(LoadingScreenState& screen) {
    const GameState& game = Game();
    // Seeded from the millisecond clock. The single draw is used for every <RAND> tag in the
    // background name.
    std::srand(static_cast<unsigned>(NowMilliseconds()));
    screen.RandomValue = std::rand();
    std::string errors;
    if (!game.settings.LoadingBackground.empty()) {
        const std::string name =
            ReplaceRandomTags(game.settings.LoadingBackground, screen.RandomValue);
        // Paths are built from the data folder name plus the name from the settings.
        screen.Background = LoadImageFile(game.globals.DataFolderName + name,
                                          screen.BackgroundWidth, screen.BackgroundHeight);
        if (!screen.Background.has_image())
            errors +=
                FormatMessageText(LookupMessageText("%s が見つかりません"), {name}) + "\r\n\r\n";
    }
    if (!game.settings.LoadingGauge.empty()) {
        std::string name = game.settings.LoadingGauge;
        // <LIGHT> anywhere in the gauge name switches the gauge to additive blending and is
        // removed before the file is looked up.
        if (name.find("<LIGHT>") != std::string::npos) {
            screen.GaugeAddBlend = true;
            name = ReplaceAll(name, "<LIGHT>", "");
        }
        screen.Gauge = LoadImageFile(game.globals.DataFolderName + name, screen.GaugeWidth,
                                     screen.GaugeHeight);
        if (!screen.Gauge.has_image())
            errors +=
                FormatMessageText(LookupMessageText("%s が見つかりません"), {name}) + "\r\n\r\n";
    }
    // Missing images are listed on screen for 1.5 s, and loading goes on without them.
    if (!errors.empty()) {
        DrawDebugText(10, 120, errors);
        FlipScreen();
        SleepMilliseconds(1500);
    }
}

void FreeImages(LoadingScreenState& screen) {
    screen.Background.Reset();
    screen.Gauge.Reset();
    screen.GaugeWidth = 0;
    screen.GaugeHeight = 0;
}

void DrawStep(LoadingScreenState& screen, int value) {
    const GameState& game = Game();
    kit::Graphics& gfx = kit::Gfx();
    // Without an image a step draws black on black, whatever its fade or gauge value: once the
    // back buffer shows that and nothing has drawn on it since, a step only flips, which hands
    // the window nothing new (a full-screen present per gauge step otherwise).
    const bool blank =
        !screen.Background.has_image() && !(value >= 0 && value <= 100 && screen.Gauge.has_image());
    if (blank && screen.BlankRenderer == gfx.Serial() &&
        screen.BlankBackBufferChanges == gfx.BackBufferChanges()) {
        gfx.Flip();
        return;
    }
    const int s = game.globals.WindowScale > 0 ? game.globals.WindowScale : 1;
    gfx.ClearTarget();
    {
        const kit::ScopedDrawState plain(kit::ScopedDrawState::OnLeave::kPlainBlend);
        gfx.SetBlendMode(kit::BlendMode::kAlpha, 255);
        if (screen.Background.has_image())
            gfx.DrawImageStretched(0, 0, screen.BackgroundWidth * s, screen.BackgroundHeight * s,
                                   screen.Background.get(), true);
        if (value >= 0 && value <= 100 && screen.Gauge.has_image()) {
            gfx.SetBlendMode(screen.GaugeAddBlend ? kit::BlendMode::kAdd : kit::BlendMode::kAlpha,
                             255);
            // The gauge width grows linearly: a 200-pixel gauge at value 35 draws its left 70
            // pixels, and value 0 draws nothing.
            const int w = screen.GaugeWidth * value / 100;
            const int x = game.settings.GaugeX;
            const int y = game.settings.GaugeY;
            if (w > 0)
                gfx.DrawImagePartStretched(x * s, y * s, (x + w) * s, (y + screen.GaugeHeight) * s,
                                           0, 0, w, screen.GaugeHeight, screen.Gauge.get(), true);
        } else if (value < 0 && (game.settings.LoadingFadeBits & 1) != 0) {
            // Only when fade bit 1 is set. Alpha runs from 255 at -100 down to 2 at -1 (1*255/100
            // = 2), so the screen fades in from black as the value climbs towards 0.
            gfx.SetBlendMode(kit::BlendMode::kAlpha, -value * 255 / 100);
            gfx.DrawBox(0, 0, game.globals.ScreenWidth, game.globals.ScreenHeight,
                        kit::MakeColour(0, 0, 0), true);
        } else if (value > 100 && (game.settings.LoadingFadeBits & 2) != 0) {
            // Only when fade bit 2 is set: alpha is 127 at 150, and at 200 the screen is fully
            // black.
            gfx.SetBlendMode(kit::BlendMode::kAlpha, (value - 100) * 255 / 100);
            gfx.DrawBox(0, 0, game.globals.ScreenWidth, game.globals.ScreenHeight,
                        kit::MakeColour(0, 0, 0), true);
        }
    }
    gfx.Flip();
    // A blank step records the renderer serial and the back-buffer change count it left. A serial
    // of 0 marks the step as not blank, so the next blank step redraws in full.
    screen.BlankRenderer = blank ? gfx.Serial() : 0;
    screen.BlankBackBufferChanges = gfx.BackBufferChanges();
}

std::string ReplaceTitleTags(std::string text, bool soft_tag) {
    const GameState& game = Game();
    text = ReplaceAll(text, "<TITLE>", game.settings.GameTitle);
    text = ReplaceAll(text, "<TITLE_PLUS>", game.settings.TitleAddition);
    // With soft_tag false, <SOFT> is simply dropped. With it true, <SOFT> is filled only in
    // software mode.
    if (!soft_tag)
        text = ReplaceAll(text, "<SOFT>", "");
    else
        text = ReplaceAll(text, "<SOFT>",
                          game.globals.SoftwareModeFlag == 1
                              ? LookupMessageText("【ソフトウェアモード】")
                              : std::string());
    return text;
}

}  // namespace

void DrawLoadingScreen(int value) {
    LoadingScreenState& screen = Game().loading_screen;
    if (value == -1000) {
        LoadImages(screen);
    } else if (value == -999) {
        FreeImages(screen);
    } else if (value >= -100 && value <= 200) {
        DrawStep(screen, value);
    }
}

bool LoadingScreenShowsImages() {
    const LoadingScreenState& screen = Game().loading_screen;
    return screen.Background.has_image() || screen.Gauge.has_image();
}

void SetStartupTitle(int stage) {
    GameState& game = Game();
    LoadingScreenState& screen = game.loading_screen;
    const char* default_template = "<TITLE><TITLE_PLUS>　 <SOFT>　 F4:画面変更 / F8:情報変更";
    std::string text;
    // Templates from the settings are used only when the game text is UTF-8; otherwise text stays
    // empty and the built-in defaults below apply.
    if (game.settings.TextIsUtf8) {
        // Stage -1 sets the final window title, with <SOFT> dropped, and returns without touching
        // the gauge.
        if (stage == -1) {
            std::string tmpl = game.settings.WindowTitleTemplate.empty()
                                   ? LookupMessageText(default_template)
                                   : game.settings.WindowTitleTemplate;
            SetWindowTitle(ReplaceTitleTags(tmpl, false));
            return;
        }
        text = ReplaceTitleTags(game.settings.StartupTitleTemplate, true);
        if (text.find("<GUAGE>") != std::string::npos) screen.TitleGaugeMode = 1;
    }
    if (text.empty()) {
        if (stage == -1) {
            SetWindowTitle(ReplaceTitleTags(LookupMessageText(default_template), false));
            return;
        }
        text = LookupMessageText("起動中です、初期化処理を行っています") + " <GUAGE>" + "  <SOFT>";
        screen.TitleGaugeMode = 1;
    }
    if (screen.TitleGaugeMode == 1) {
        std::string gauge;
        // Stage n fills the first n of the four boxes: stage 2 gives two filled and two empty, and
        // stage 4 or more fills all four.
        for (int i = 0; i < 4; ++i) gauge += LookupMessageText(i < stage ? "■ " : "□ ");
        text = ReplaceAll(text, "<GUAGE>", gauge);
        // In gauge mode <SOFT> is filled here. A template's <SOFT> was already replaced by
        // ReplaceTitleTags, so this only affects the built-in default text.
        text = ReplaceAll(text, "<SOFT>",
                          game.globals.SoftwareModeFlag == 1
                              ? LookupMessageText("【ソフトウェアモード】")
                              : std::string());
    }
    SetWindowTitle(text);
    // Window messages are processed straight away, so the window takes the new title while
    // start-up work holds the loop.
    ProcessWindowMessages();
}
