/*
 * Runs once per drawn frame through UpdateWindowTitle. It counts drawn frames to get a per-second
 * rate, then uses TitleInfoMode to choose between writing the game's title, a timed test-play line
 * or a short frame-rate line. It also draws the replay time and, in test play, the F8 overlay.
 * Values that must survive between frames live in WindowTitleState, taken from the game state.
 * LayOutTitleOverlay only places texts, so placement depends on nothing but its arguments.
 */
#include "runtime/title/window_title.h"

#include <algorithm>
#include <cstdio>

#include "core/datafile/message_format.h"
#include "core/frame/frame_clock.h"
#include "core/frame/kit_link.h"
#include "core/game_state.h"
#include "core/input/input_state.h"
#include "core/text/debug_font.h"
#include "core/text/text_encoding.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/scoped_draw_state.h"
#include "kit/input/input.h"
#include "messages/message_dictionary.h"
#include "messages/message_language.h"
#include "runtime/title/title_overlay.h"
#include "save/services/save_services.h"

namespace {

// The maximum number of symbols UpdateTimeText appends after the time, however long the update
// took.
constexpr int kBarSymbolLimit = 21;

std::string Number(int64_t value) {
    return std::to_string(value);
}

// Clamps the mode into 0..2, so an out-of-range mode shows the first or last text. Unlike
// TestPlaySkipText, the result goes through the message dictionary.
std::string ShortSkipText(int32_t mode) {
    static const char* const kTexts[3] = {"高スペック用/なめらか", "中スペック用/ノーマル",
                                          "低スペック用/ガクガク"};
    return LookupMessageText(kTexts[std::clamp(mode, 0, 2)]);
}

std::string TestPlaySkipText(int32_t mode) {
    static const char* const kTexts[3] = {"NoSkip", "Skipx2", "Skipx3"};
    return kTexts[std::clamp(mode, 0, 2)];
}

// Times are in microseconds and are shown as whole milliseconds plus one tenth digit: 12345 gives
// 12 and 3, that is "12.3ms". The update time is the largest frame timestamp, and the command
// figure is the largest of the five samples.
void WriteTestPlayLine(WindowTitleState& t) {
    GameState& game = Game();
    const SystemControl& control = game.control;
    const int64_t d = std::max<int64_t>(0, control.DrawTime);
    int64_t u = 0;
    for (int64_t v : control.FrameTimestamps) u = std::max(u, v);
    int64_t c = 0;
    for (int32_t v : t.CommandSamples) c = std::max<int64_t>(c, v);
    const kit::MouseState mouse = kit::ReadMouse();
    int mx = mouse.x, my = mouse.y;
    if (game.globals.WindowScale >= 2) {
        mx /= game.globals.WindowScale;
        my /= game.globals.WindowScale;
    }
    const std::string format = LookupMessageText(
        "FPS[描画%d=%I64d.%I64dms<%s>/内部%d]ﾏｳｽX%d Y%d/ｽﾌﾟﾗｲﾄ%d枚 [(%d.%dk)Ev処理]=%s");
    const std::string line =
        FormatMessageText(format, {t.DrawnRate, Number(d / 1000), Number((d % 1000) / 100),
                                   TestPlaySkipText(game.state.FrameSkipMode), CountFrame(false),
                                   mx, my, kit::Gfx().ImageCount(), Number(c / 1000),
                                   Number((c % 1000) / 100), UpdateTimeText(u)});
    SetWindowTitle(line);
}

// Returns without writing when mode, drawn rate, run rate and skip mode all match the values last
// written. The stored values change only after a write.
void WriteShortLine(WindowTitleState& t, int32_t mode) {
    GameState& game = Game();
    const int32_t run_rate = CountFrame(false);
    const int32_t skip = game.state.FrameSkipMode;
    if (mode == t.LastMode && t.DrawnRate == t.LastDrawnRate && run_rate == t.LastRunRate &&
        skip == t.LastSkipMode)
        return;
    const SystemControl& control = game.control;
    const std::string hint =
        game.settings.HotKeyPermissions[1] >= 1 ? LookupMessageText("(F5で変更)") : "";
    std::string line;
    // The cursor-lock part appears only when the game enables mouse confinement; its ON/OFF
    // follows the player's setting.
    if (control.MouseConfinementGame == 1) {
        const std::string format =
            LookupMessageText("[描画FPS%d/内部FPS%d] [%s%s]　 F8:情報変更 / F9:カーソルロック[%s]");
        line = FormatMessageText(format, {t.DrawnRate, run_rate, ShortSkipText(skip), hint,
                                          control.MouseConfinementPlayer == 1 ? "ON" : "OFF"});
    } else {
        const std::string format = LookupMessageText("[描画FPS%d/内部FPS%d] [%s%s]　 F8:情報変更");
        line = FormatMessageText(format, {t.DrawnRate, run_rate, ShortSkipText(skip), hint});
    }
    SetWindowTitle(line);
    t.LastMode = mode;
    t.LastDrawnRate = t.DrawnRate;
    t.LastRunRate = run_rate;
    t.LastSkipMode = skip;
}

void DrawReplayTime() {
    DrawDebugText(530, 460, ReplayTimeText(PlayedReplayFrames()));
}

// Darkens the whole screen with 180-alpha black and draws the upper texts. It then adds a
// 120-alpha box from y 300 down, under the picture numbers. Each box has its own scoped draw
// state, so the blend is back to plain before any text is drawn.
void DrawOverlay() {
    GameState& game = Game();
    const int32_t width = game.globals.ScreenWidth;
    const int32_t height = game.globals.ScreenHeight;
    kit::Graphics& gfx = kit::Gfx();
    {
        const kit::ScopedDrawState plain(kit::ScopedDrawState::OnLeave::kPlainBlend);
        gfx.SetBlendMode(kit::BlendMode::kAlpha, 180);
        gfx.DrawBox(0, 0, width, height, kit::MakeColour(0, 0, 0), true);
    }
    SetDebugFont();
    const TitleOverlayLayout layout =
        LayOutTitleOverlay(GatherTitleOverlayData(), gfx.ImageCount(), width, DebugTextWidth);
    // The debug font draws in white whatever colour the layout names.
    for (const OverlayText& text : layout.upper) DrawDebugText(text.x, text.y, text.text);
    {
        const kit::ScopedDrawState plain(kit::ScopedDrawState::OnLeave::kPlainBlend);
        gfx.SetBlendMode(kit::BlendMode::kAlpha, 120);
        gfx.DrawBox(0, 300, width, height, kit::MakeColour(0, 0, 0), true);
    }
    for (const OverlayText& text : layout.lower) DrawDebugText(text.x, text.y, text.text);
}

}  // namespace

// Negative counts become 0. At 60 frames a second there are 216000 frames an hour and 3600 a
// minute; 3720 frames give 00:01:02.
std::string ReplayTimeText(int32_t frames) {
    const int32_t f = std::max(0, frames);
    char text[32];
    std::snprintf(text, sizeof text, "%.2i:%.2i:%.2i", f / 216000, (f % 216000) / 3600,
                  (f % 3600) / 60);
    return text;
}

TitleOverlayLayout LayOutTitleOverlay(const TitleOverlayData& data, int32_t sprite_count,
                                      int32_t width,
                                      const std::function<int(const std::string&)>& text_width) {
    TitleOverlayLayout layout;
    const kit::Colour white = kit::MakeColour(255, 255, 255);
    const kit::Colour heading = kit::MakeColour(255, 120, 120);
    auto upper = [&](int x, int y, std::string text, kit::Colour colour) {
        layout.upper.push_back({x, y, std::move(text), colour});
    };
    upper(0, 0,
          FormatMessageText(LookupMessageText("[デバッグデータ]　　[ピクチャ %d(画像数%d)] "
                                              "ｽﾌﾟﾗｲﾄ数 %d / [音声数 %d]/ 現在マップ %d"),
                            {data.picture_count, data.image_cache_count, sprite_count,
                             data.sound_count, data.map_number}),
          white);
    int y = 22;
    upper(0, y, LookupMessageText("[実行中並列コモン]"), heading);
    // Entries step 60 pixels from a start that is further right for a non-zero message language.
    // Once x passes width - 50, the next entry begins a new row at x 0.
    int x = MessageLanguage() != 0 ? 160 : 120;
    for (const auto& entry : data.running_common_events) {
        upper(x, y, FormatMessageText("%d(%d),", {entry[0], entry[1]}), white);
        x += 60;
        if (x > width - 50) {
            x = 0;
            y += 12;
        }
    }
    y += 15;
    upper(0, y, LookupMessageText("[実行中イベント]"), heading);
    x = 120;
    const std::string format = LookupMessageText("<%s%s%s%s %d行>");
    for (size_t i = 0; i < data.interpreter_chain.size(); ++i) {
        const OverlayInterpreter& it = data.interpreter_chain[i];
        // Every fourth interpreter after the first starts a new row at x 10. Within a row, x
        // advances by the measured width of the text, including its arrow.
        if (i > 0 && i % 4 == 0) {
            x = 10;
            y += 12;
        }
        std::string text = FormatMessageText(
            format, {it.map_event >= 0 ? "Ev" : "",
                     it.map_event >= 0 ? Number(it.map_event) : std::string(),
                     it.common_event >= 0 ? LookupMessageText(" ｺﾓﾝ") : std::string(),
                     it.common_event >= 0 ? Number(it.common_event) : std::string(),
                     it.waits_for_child ? it.line - 1 : it.line});
        if (i + 1 < data.interpreter_chain.size()) text += " -> ";
        const int advance = text_width(text);
        upper(x, y, std::move(text), white);
        x += advance;
    }
    y += 22;
    upper(0, y, LookupMessageText("[読込ピクチャ]"), heading);
    for (const std::string& name : data.image_cache_names) upper(0, y += 12, name, white);
    y += 12;
    upper(0, y, LookupMessageText("[読込サウンド]"), heading);
    for (const std::string& name : data.sound_names) upper(0, y += 12, name, white);
    // The sprite names form a separate column at x 320 from y 76, independent of the left column's
    // y.
    upper(320, 62, LookupMessageText("[読込スプライト]"), heading);
    int sy = 76;
    for (const std::string& name : data.sprite_names) {
        upper(320, sy, name, white);
        sy += 12;
    }
    x = 0;
    y = 322;
    // Ten picture numbers per row, 60 pixels apart, starting at y 322 inside the darker band.
    for (size_t i = 0; i < data.picture_numbers.size(); ++i) {
        if (i > 0 && i % 10 == 0) {
            x = 0;
            y += 12;
        }
        layout.lower.push_back({x, y, FormatMessageText("%d,", {data.picture_numbers[i]}), white});
        x += 60;
    }
    return layout;
}

std::string GameWindowTitle() {
    const GameState& game = Game();
    // A title the game set wins outright. Otherwise the template, or the default when it is empty,
    // has its three tags replaced.
    if (!game.state.TitleText.empty()) return game.state.TitleText;
    std::string title = game.settings.WindowTitleTemplate;
    if (title.empty())
        title = LookupMessageText("<TITLE><TITLE_PLUS>　 <SOFT>　 F4:画面変更 / F8:情報変更");
    const std::string soft =
        game.globals.SoftwareModeFlag >= 1 ? LookupMessageText("【ソフトウェアモード】") : "";
    title = ReplaceAll(title, "<TITLE>", game.settings.GameTitle);
    title = ReplaceAll(title, "<TITLE_PLUS>", game.settings.TitleAddition);
    return ReplaceAll(title, "<SOFT>", soft);
}

// Appends one symbol per whole millisecond i: a bar for each of the first ten, a square for every
// third i from 10 to 25, and a star for every fifth above that. For 31000 µs this gives "31.0ms",
// ten bars, squares at 12, 15, 18, 21 and 24, and a star at 30.
std::string UpdateTimeText(int64_t micros) {
    const int64_t u = std::max<int64_t>(0, micros);
    std::string text = Number(u / 1000) + "." + Number((u % 1000) / 100) + "ms";
    const std::string square = LookupMessageText("■");
    const std::string star = LookupMessageText("★");
    int added = 0;
    for (int64_t i = 0; i < u / 1000 && added < kBarSymbolLimit; ++i) {
        if (i < 10) {
            text += "|";
            ++added;
        } else if (i <= 25) {
            if (i % 3 == 0) {
                text += square;
                ++added;
            }
        } else if (i % 5 == 0) {
            text += star;
            ++added;
        }
    }
    return text;
}

void UpdateWindowTitle(float) {
    GameState& game = Game();
    WindowTitleState& t = game.Part<WindowTitleState>();
    // The first call opens a one-second window. Every call counts a frame, and after 1000 ms the
    // count becomes DrawnRate and starts again.
    const int64_t now = NowMilliseconds();
    if (!t.Started) {
        t.Started = true;
        t.BaseMs = now;
    }
    ++t.DrawnCounter;
    if (now - t.BaseMs >= 1000) {
        t.DrawnRate = t.DrawnCounter;
        t.DrawnCounter = 0;
        t.BaseMs = now;
    }
    if (ReplayMode()) DrawReplayTime();

    const bool test = game.globals.TestPlayFlag == 1;
    int32_t& mode = game.control.TitleInfoMode;
    // Mode 0 rewrites the game title only when it is entered from another mode. -10 forces the
    // rewrite and becomes 0; -11 becomes 1 only in test play.
    if ((mode == 0 && t.PreviousMode != 0) || mode == -10) {
        SetWindowTitle(GameWindowTitle());
        mode = 0;
        // The next information line is written whatever it showed before.
        t.LastMode = -1;
    } else if ((mode == 1 || mode == -11) && test) {
        mode = 1;
        // The command counter goes into a five-slot ring each frame, and the test-play line is
        // written when the drawn counter is a multiple of five.
        t.CommandSamples[t.SampleIndex] = game.control.CommandCounter;
        t.SampleIndex = (t.SampleIndex + 1) % static_cast<int32_t>(t.CommandSamples.size());
        if (t.DrawnCounter % 5 == 0) WriteTestPlayLine(t);
    } else if ((mode == 1 || mode == -11) && !test) {
        WriteShortLine(t, mode);
    }

    if (test && Input().FunctionHeld[8] != 0) DrawOverlay();
    game.state.DrawnFrameRate = t.DrawnRate;
    t.PreviousMode = mode;
}
